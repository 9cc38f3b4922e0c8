// Malformed and hostile scripts: each ends with its error and the line it is in, and none crashes
// or hangs the program. The inputs that crashed or hung it before have their own rows.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Interrupter.h"
#include "platform/Path.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

struct Hostile {
    const char* name;
    const char* script;
    // All that the script writes, not just its error: ReadAMissingFile prints "undefined" before
    // it fails, and that line belongs to the row.
    const char* output;
};

// googletest finds this overload through the type of its argument. Without it a failing row would
// be shown as the raw bytes of the struct, which are just pointers.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

const Hostile kMalformed[] = {
    {"UnterminatedString", "print \"abc",
     "-- Syntax error: unterminated string\n--  In line 1: print \"abc\n"},
    {"UnknownEscape", "print \"a\\qb\"",
     "-- Syntax error: unknown escape: \\q\n--  In line 1: print \"a\\qb\"\n"},
    {"UnexpectedCharacter", "print 1 ~ 2",
     "-- Syntax error: unexpected character: ~\n--  In line 1: print 1 ~ 2\n"},
    {"UnclosedArray", "a = #(1, 2",
     "-- Syntax error: at end of script, expected )\n--  In line 1: a = #(1, 2\n"},
    {"PointWithTwoCoordinates", "p = [1, 2]",
     "-- Syntax error: at ], expected , (a point has three coordinates)\n--  In line 1: p = [1, 2]\n"},
    {"ForWithoutEnd", "for i = 1 to do print i",
     "-- Syntax error: at do, expected <factor>\n--  In line 1: for i = 1 to do print i\n"},
    {"CaseWithoutParentheses", "case 1 of 1: 2",
     "-- Syntax error: at 1, expected (\n--  In line 1: case 1 of 1: 2\n"},
    {"FunctionWithoutName", "fn = 3",
     "-- Syntax error: at =, expected <function name>\n--  In line 1: fn = 3\n"},
    {"TryWithoutCatch", "try print 1\nprint 2",
     "-- Syntax error: at print, expected catch\n--  In line 2: print 2\n"},
    {"DoubleEquals", "x = = 2",
     "-- Syntax error: at =, expected <factor>\n--  In line 1: x = = 2\n"},
    {"AssignToALiteral", "3 = x",
     "-- Syntax error: at =, expected <end of expression>\n--  In line 1: 3 = x\n"},
    {"LocalWithoutName", "local = 3",
     "-- Syntax error: at =, expected <variable name>\n--  In line 1: local = 3\n"},
    {"RolloutIsUnsupported", "rollout r \"R\" (button b \"B\")",
     "-- Syntax error: at rollout, expected <expression> (rollout is not supported by this host)\n--  In line 1: rollout r \"R\" (button b \"B\")\n"},
    {"ZeroIndex", "a = #(1)\nprint a[0]",
     "-- Runtime error: Array index out of bounds: 0\n--  In line 2: print a[0]\n"},
    {"FloatIndex", "print #(1)[1.5]",
     "-- Runtime error: Unable to convert: 1.5 to type: Integer\n--  In line 1: print #(1)[1.5]\n"},
    {"StringIndexPastEnd", "print \"abc\"[10]",
     "-- Runtime error: String index out of bounds: 10\n--  In line 1: print \"abc\"[10]\n"},
    {"HugeIndex", "a = #()\na[100000000] = 1",
     "-- Runtime error: Array index too large: 100000000\n--  In line 2: a[100000000] = 1\n"},
    // Doubled fourteen times to 16384 characters, then each of them replaced by all of them.
    {"SubstituteBeyondTheLongestString", "s = \"x\"\nfor i = 1 to 14 do s += s\nt = substituteString s \"x\" s",
     "-- Runtime error: String too long: substituteString would make 268435456 characters (at most 134217728)\n"
     "--  In line 3: t = substituteString s \"x\" s\n"},
    // 2^26 + 1 characters (256 MiB) twice would pass the longest string.
    {"ConcatenationBeyondTheLongestString", "s = \"x\"\nfor i = 1 to 26 do s += s\ns += \"x\"\nt = s + s",
     "-- Runtime error: String too long: \"+\" would make 134217730 characters (at most 134217728)\n--  In line 4: t = s + s\n"},
    {"AppendBeyondTheLongestString", "s = \"x\"\nfor i = 1 to 26 do s += s\ns += \"x\"\ns += s",
     "-- Runtime error: String too long: \"+\" would make 134217730 characters (at most 134217728)\n--  In line 4: s += s\n"},
    {"DivideByZero", "print (1 / 0)",
     "-- Runtime error: Divide by zero\n--  In line 1: print (1 / 0)\n"},
    {"FloatDivideByZero", "print (1.0 / 0)",
     "-- Runtime error: Divide by zero\n--  In line 1: print (1.0 / 0)\n"},
    {"ModByZero", "print (mod 1 0)",
     "-- Runtime error: Divide by zero\n--  In line 1: print (mod 1 0)\n"},
    {"CallUndefined", "undefined()",
     "-- Type error: Call needs function or class, got: undefined\n--  In line 1: undefined()\n"},
    {"ConvertToPoint", "print (3 as Point3)",
     "-- Runtime error: Unable to convert: 3 to type: Point3\n--  In line 1: print (3 as Point3)\n"},
    {"WrongConversionType", "print (3 as 4)",
     "-- Runtime error: Unable to convert: 3 to type: 4\n--  In line 1: print (3 as 4)\n"},
    {"ZeroStep", "for i = 1 to 5 by 0 do ()",
     "-- Runtime error: Loop step of zero\n--  In line 1: for i = 1 to 5 by 0 do ()\n"},
    {"LoopOverANumber", "for x in 5 do ()",
     "-- Runtime error: Unable to convert: 5 to type: Array\n--  In line 1: for x in 5 do ()\n"},
    {"NotOnANumber", "print (not 3)",
     "-- Runtime error: Unable to convert: 3 to type: Boolean\n--  In line 1: print (not 3)\n"},
    {"IfOnAString", "if \"yes\" then 1",
     "-- Runtime error: Unable to convert: \"yes\" to type: Boolean\n--  In line 1: if \"yes\" then 1\n"},
    {"ReadAMissingFile", "f = openFile \"/no/such/file\"\nprint f\nreadLine f",
     "undefined\n-- Runtime error: Unable to convert: undefined to type: FileStream\n--  In line 3: readLine f\n"},
    // /dev/full fails every write as a full disk does: at the close that flushes a short text, at
    // the write itself for one longer than the stream's buffer.
    {"CloseOnAFullDisk", "f = createFile \"/dev/full\"\nformat \"x\" to:f\nclose f",
     "-- Runtime error: Unable to close file: /dev/full (No space left on device)\n--  In line 3: close f\n"},
    {"WriteOnAFullDisk", "s = \"\"\nfor i = 1 to 20000 do s += \"x\"\nf = createFile \"/dev/full\"\nformat s to:f",
     "-- Runtime error: Unable to write to file: /dev/full (No space left on device)\n--  In line 4: format s to:f\n"},
    {"SortMixed", "sort #(1, \"a\")",
     "-- Runtime error: Unable to compare: 1 and \"a\"\n--  In line 1: sort #(1, \"a\")\n"},
    {"UnknownKeyword", "print 1 into:2",
     "-- Runtime error: Unexpected keyword argument: into: for print\n--  In line 1: print 1 into:2\n"},
    {"UnknownKeywordOfAScriptFunction", "fn f a = a\nf 1 b:2",
     "-- Runtime error: Unexpected keyword argument: b: for f\n--  In line 2: f 1 b:2\n"},
    {"ThrowOutsideCatch", "throw()",
     "-- Runtime error: throw() outside of a catch\n--  In line 1: throw()\n"},
    {"InvalidFormattedPrint", "formattedPrint 1 format:\"%n\"",
     "-- Runtime error: Invalid format: \"%n\"\n--  In line 1: formattedPrint 1 format:\"%n\"\n"},
    {"FrameRateZero", "frameRate = 0",
     "-- Runtime error: Value out of range: 0 for frameRate (1 to 4800)\n--  In line 1: frameRate = 0\n"},
    {"SetPropertyOfANumber", "x = 3\nx.y = 2",
     "-- Runtime error: Unknown property: \"y\" in 3\n--  In line 2: x.y = 2\n"},
    {"NegateAString", "print (-\"a\")",
     "-- Runtime error: Unable to convert: \"a\" to type: Number\n--  In line 1: print (-\"a\")\n"},
    {"IntegerMinimumNegated", "print (-(-2147483647 - 1))",
     "-- Runtime error: Integer overflow: -(-2147483648)\n--  In line 1: print (-(-2147483647 - 1))\n"},
    {"PowerOverflow", "print (3 ^ 40)",
     "-- Runtime error: Integer overflow: 3 ^ 40\n--  In line 1: print (3 ^ 40)\n"},
    {"ExecuteSyntaxError", "execute \"x = )\"",
     "-- Runtime error: Syntax error in execute: at ), expected <factor>\n--  In line 1: execute \"x = )\"\n"},
    {"TinyFloatStep", "for i = 1.0 to 2.0 by 1e-30 do ()",
     "-- Runtime error: Loop step too small: 1e-30 does not change 1.0\n--  In line 1: for i = 1.0 to 2.0 by 1e-30 do ()\n"},
    {"RunawayRecursion", "fn down n = down (n + 1)\ndown 0",
     "-- Runtime error: Stack overflow: down called too deeply\n--  In line 1: fn down n = down (n + 1)\n"},
    {"ContinueOutsideALoop", "continue",
     "-- Runtime error: continue outside of a loop\n--  In line 1: continue\n"},
};

// ScriptTest is a googletest fixture already, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second ::testing::Test base.
class MalformedScript : public ScriptTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(MalformedScript, EndsWithItsErrorLine) {
    // The whole output is compared, so a script that went on after its error and printed more
    // would fail here as well. The script is added to the message because the row itself is shown
    // by its name alone.
    EXPECT_EQ(Run(GetParam().script), GetParam().output) << GetParam().script;
    // An error must also count as a failed run, not just appear in the text. lastOk speaks of the
    // latest Run, so it has to be read before another one.
    EXPECT_FALSE(lastOk);
}

// The row's name becomes part of the test's name. googletest takes letters, digits and underscores
// there and wants no name twice in a suite, so a new row needs a unique name without spaces.
INSTANTIATE_TEST_SUITE_P(Table, MalformedScript, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// Builds the long inputs of the table below, which would be unreadable as literals. Zero or a
// negative count gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The numbers in the rows follow from their chains. LongSum is 1 plus 100000 ones. In
// LongChainInAFunctionCalledTwice the function adds its argument 20001 times, so 1 gives 20001 and
// 2 gives 40002. Each link of LongChainOfMixedOperators takes 10 to 20, 10, 11 and back to 10,
// which holds only if the operators are applied from left to right.
struct CrashCase {
    const char* name;
    // Strings that own their text, unlike the pointers of Hostile, because many rows are put
    // together with Repeat when the table is initialized.
    std::string script;
    // Where a row ends in an error this quotes the script's whole line again, however long, so the
    // expected text is built from the same Repeat calls as the script. Change both together.
    std::string output;
};

// A failing row is named rather than dumped; the scripts themselves can be hundreds of thousands
// of characters long.
void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }

// Inputs that crashed or hung the program before.
const CrashCase kCrashCases[] = {
    {"CyclicArrayPrintsAMarker", "a = #(1, 2)\na[3] = a\nprint a\nb = #(a, a)\nprint b",
     "#(1, 2, #(...))\n#(#(1, 2, #(...)), #(1, 2, #(...)))\n"},
    {"DeeplyNestedArraysAreFreed", "b = #()\nfor i = 1 to 200000 do b = #(b)\nprint \"built\"\nb = undefined\nprint \"freed\"",
     "\"built\"\n\"freed\"\n"},
    {"DeeplyNestedArraysPrintAMarker", "b = #()\nfor i = 1 to 200000 do b = #(b)\ns = b as string\nprint (findString s \"#(...)\" > 0)",
     "true\n"},
    {"TinyFloatStepEnds", "for i = 1.0 to 2.0 by 1e-30 do ()",
     "-- Runtime error: Loop step too small: 1e-30 does not change 1.0\n--  In line 1: for i = 1.0 to 2.0 by 1e-30 do ()\n"},
    {"LongStringConcatenation", "s = \"\"\nfor i = 1 to 200000 do s += \"x\"\nprint s.count", "200000\n"},
    {"LongStringConcatenationInABlock", "s = \"\"\nfor i = 1 to 200000 do (if true do s += \"xy\")\nprint s.count",
     "400000\n"},
    {"FrameOverflowIsNoWrap", "print 99999999f",
     "-- Syntax error: time out of range: 99999999f\n--  In line 1: print 99999999f\n"},
    {"DeepParentheses", Repeat("(", 100000) + "1" + Repeat(")", 100000),
     "-- Syntax error: expression nested too deeply\n--  In line 1: " + Repeat("(", 100000) + "1" + Repeat(")", 100000) + "\n"},
    {"LongNotChain", "print (" + Repeat("not ", 100000) + "true)",
     "-- Syntax error: expression nested too deeply\n--  In line 1: print (" + Repeat("not ", 100000) + "true)\n"},
    // Nor is a flat chain of + - * /: its links are walked in loops, in the order they are written.
    {"LongSum", "print (1" + Repeat(" + 1", 100000) + ")", "100001\n"},
    {"LongChainOfMixedOperators", "x = 10\nprint (x" + Repeat(" * 2 / 2 + 1 - 1", 30000) + ")", "10\n"},
    {"LongConcatenation", "s = \"a\"" + Repeat(" + \"b\"", 50000) + "\nprint s.count", "50001\n"},
    {"LongChainFailsAtItsLink", "print (1" + Repeat(" + 1", 50000) + " + \"x\"" + Repeat(" + 1", 50000) + ")",
     "-- Runtime error: Unable to convert: \"x\" to type: Number\n--  In line 1: print (1" + Repeat(" + 1", 50000) +
         " + \"x\"" + Repeat(" + 1", 50000) + ")\n"},
    {"LongChainInAFunctionCalledTwice", "fn f x = x" + Repeat(" + x", 20000) + "\nprint (f 1)\nprint (f 2)", "20001\n40002\n"},
    {"DeepRightOperands", "print (1 + " + Repeat("(1 + ", 100000) + "1" + Repeat(")", 100000) + ")",
     "-- Syntax error: expression nested too deeply\n--  In line 1: print (1 + " + Repeat("(1 + ", 100000) + "1" +
         Repeat(")", 100000) + ")\n"},
    // A flat chain of and or or is no nesting: it is kept as a shallow tree.
    {"LongAndChain", "print (true" + Repeat(" and true", 100000) + ")\nprint (true" + Repeat(" and true", 5000) + " and false)",
     "true\nfalse\n"},
    {"LongOrChainStopsAtItsFirstTrue", "print (false" + Repeat(" or false", 100000) + " or true" + Repeat(" or 1", 1000) + ")",
     "true\n"},
    {"LongOrChainFailsAtItsOperandInOrder", "x = false" + Repeat(" or false", 3000) + " or 5 or (1/0)",
     "-- Runtime error: Unable to convert: 5 to type: Boolean\n--  In line 1: x = false" + Repeat(" or false", 3000) +
         " or 5 or (1/0)\n"},
    {"LongArrayOfLiterals", "a = #(1" + Repeat(", 1", 100000) + ")\nprint a.count", "100001\n"},
    // A sum is evaluated down its tree: its chain is held to the depth the evaluator's stack takes.
    {"SumNearTheDepthLimit", "print (1" + Repeat("+1", 900) + ")", "901\n"},
    {"RecursionThroughExecute", "fn again = execute \"again()\"\nagain()",
     "-- Runtime error: Stack overflow: again called too deeply\n--  In line 1: fn again = execute \"again()\"\n"},
};

// The table draws a line between nesting and length. Parentheses, "not" and right operands in
// parentheses, 100000 deep, must be refused with "nested too deeply", while flat chains and array
// literals of that length must give their result. The "or" rows also fix the order of evaluation:
// the operands "or 1" behind the first true would fail to convert to Boolean if they were reached,
// and "or 5" must be reported before the division by zero behind it.
class CrashScript : public ScriptTest, public ::testing::WithParamInterface<CrashCase> {};

// Rows that succeed and rows that end in an error share this test, so lastOk is not checked and
// the output alone decides. In DeeplyNestedArraysAreFreed the proof is the second print: it is
// reached only if letting go of 200000 arrays, one inside the other, has not used up the stack.
TEST_P(CrashScript, EndsCleanly) { EXPECT_EQ(Run(GetParam().script), GetParam().output); }

// The suite is named Table like the one above; the fixture's name keeps the two sets of tests
// apart.
INSTANTIATE_TEST_SUITE_P(Table, CrashScript, ::testing::ValuesIn(kCrashCases),
                         [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, AScriptStopsAtItsInstructionBudgetAndTryCannotCatchIt) {
    mxs::Interpreter interpreter;
    interpreter.SetInstructionBudget(1000);
    // The loop has no end of its own, so the run can stop only through the budget. If the error
    // could be caught, the script would print "caught" and outcome.ok would be true.
    const auto outcome = interpreter.Run(L"try (while true do ()) catch print \"caught\"");
    EXPECT_FALSE(outcome.ok);
    // The line quoted is that of the loop inside the try, and the message carries the budget that
    // was set, 1000.
    EXPECT_EQ(platform::WideToUtf8(outcome.error),
              "-- Runtime error: the script ran longer than its budget of 1000 steps\n"
              "--  In line 1: try (while true do ()) catch print \"caught\"\n");
    EXPECT_TRUE(interpreter.Run(L"print 1").ok);  // each run has its own budget
}

// Interrupted from another thread, as the command line's signal is; the stop stays until its owner
// clears it.
TEST_F(ScriptTest, AnInterruptFromAnotherThreadEndsARunawayScript) {
    class Flag : public platform::Interrupter {
    public:
        bool WasInterrupted() override { return raised.load(); }
        // Atomic because the stopper thread writes it while the interpreter reads it on the test's
        // thread; a plain bool would be a data race.
        std::atomic<bool> raised{false};
    } stop;
    // Declared after stop, so it is destroyed first: the interpreter is given a pointer to the
    // flag, which has to stay valid for as long as scripts may run.
    mxs::Interpreter interpreter;
    interpreter.SetInterrupter(&stop);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.raised = true;
    });
    // The try is inside the loop with an empty catch. If an interrupt could be caught like other
    // errors, the catch would swallow it and the loop would go on for good.
    const auto outcome = interpreter.Run(L"i = 0\nwhile true do (try (i += 1) catch ())");
    // Joined before anything else is checked: destroying a thread that is still joinable ends the
    // whole program, and the thread uses stop by reference.
    stopper.join();
    EXPECT_EQ(platform::WideToUtf8(outcome.error),
              "-- Runtime error: ** interrupted **\n--  In line 2: while true do (try (i += 1) catch ())\n");
    // Cleared by hand because the interpreter does not reset the flag. The same interpreter must
    // then run again, which shows that an interrupt ends a run and not the interpreter.
    stop.raised = false;
    EXPECT_TRUE(interpreter.Run(L"print i").ok);
}

// A file stream writes its file when it is freed: a stream held by arrays that hold each other
// shows whether they were freed.
TEST_F(ScriptTest, ArraysThatHoldEachOtherAreFreedWithTheInterpreterEvenWhenNoVariableHoldsThem) {
    const std::wstring path = folder.Wide("cycle.txt");
    // The "?" stands for a file that cannot be read, so that a missing file is not mistaken for
    // one that was created but is still empty.
    auto written = [&] { return platform::ReadFileBytes(path).value_or("?"); };
    {
        // The inner block ends the interpreter's life at a known point, between the two looks at
        // the file.
        mxs::Interpreter interpreter;
        // a holds the stream and b, and b holds a. Once the three variables are undefined no
        // script can reach the arrays, yet each is still held by the other, so counting references
        // alone would never free them or the stream.
        ASSERT_TRUE(interpreter.Run(L"f = createFile @\"" + path + L"\"\nformat \"held\" to:f\n"
                                    L"a = #(f)\nb = #(a)\na[2] = b\na = undefined\nb = undefined\nf = undefined")
                        .ok);
        // The file exists but "held" is still in the stream's buffer: the stream is alive, kept by
        // the two arrays.
        EXPECT_EQ(written(), "");
    }
    // The stream is never closed by the script, so the text can have reached the file only because
    // the stream was freed along with the interpreter.
    EXPECT_EQ(written(), "held");
}

// Its text would pass the longest string: the script says so instead of the system running out of memory.
TEST_F(ScriptTest, AFileLongerThanTheLongestStringIsNotOpenedForReading) {
    const std::string path = folder.Path() + "/huge.txt";
    // resize_file works on an existing file, so a small one is written first.
    folder.Write("huge.txt");
    // 2^27 + 1 is 134217729 bytes, one more than the limit in the message. Setting the length
    // spares the test from writing that much data.
    std::filesystem::resize_file(path, (size_t(1) << 27) + 1);
    // The error comes from openFile itself, before the script asks for any of the text.
    EXPECT_EQ(Run("f = openFile @\"" + path + "\""),
              "-- Runtime error: File too large to read: " + path + " (more than 134217728 bytes)\n--  In line 1: f = openFile @\"" +
                  path + "\"\n");
}

TEST_F(ScriptTest, WritingFilesCanBeSwitchedOff) {
    mxs::Interpreter interpreter;
    interpreter.SetFileWriting(false);
    const std::wstring path = platform::Utf8ToWide(folder.Path() + "/x.txt");
    // Four ways to put something on the disk, three for a file and one for a folder. They share
    // one path, so the single look at the disk after the loop covers them all. A new script
    // function that writes belongs in this list.
    for (const std::wstring& call : {L"createFile @\"" + path + L"\"", L"openFile @\"" + path + L"\" mode:\"w\"",
                                     L"saveScene @\"" + path + L"\"", L"makeDir @\"" + path + L"\""})
        EXPECT_FALSE(interpreter.Run(call, {false, true}).ok) << platform::WideToUtf8(call);
    // A refused call is not enough: a file that was created and then reported as an error would
    // show up here.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/x.txt"));
}

}  // namespace
