// The language as pipeline scripts use it: one row per idiom, grouped, with what it writes to the
// listener. Rows that need the scene use the Korvane class of the loaded plug-in.
#include "tests/script/ScriptTestSupport.h"

namespace {

// Holds the script language to exact listener output: a row has a name, a script and the full text
// it must write, errors included. Each table becomes a suite of one parameterized test, which runs
// the row's script, compares the output and checks that success was reported just when no error is
// expected. In this first table, a name assigned inside a function is a new local unless a global
// of that name exists: y = 3 leaves the outer y undefined, while total += n takes the global total
// from 0 to 2 and then 5.
const Snippet kFunctions[] = {
    {"Positional", "fn add a b = a + b\nprint (add 2 3)", "5\n"},
    {"FunctionKeyword", "function twice x = x * 2\nprint (twice 4)", "8\n"},
    {"KeywordDefault", "fn greet who greeting:\"Hello\" = greeting + \", \" + who\nprint (greet \"Ann\")\n"
                       "print (greet \"Bob\" greeting:\"Hi\")",
     "\"Hello, Ann\"\n\"Hi, Bob\"\n"},
    {"NoParameters", "fn one = 1\nprint (one())", "1\n"},
    {"Return", "fn sign x = (if x < 0 do return -1; 1)\nprint (sign -5)\nprint (sign 5)", "-1\n1\n"},
    {"Recursion", "fn fact n = if n <= 1 then 1 else n * fact (n - 1)\nprint (fact 10)", "3628800\n"},
    {"LocalHidesGlobal", "x = 10\nfn f = (local x = 5; x)\nprint (f())\nprint x", "5\n10\n"},
    {"Global", "fn setIt = (global shared = 7)\nsetIt()\nprint shared", "7\n"},
    {"ImplicitLocalInFunction", "fn f = (y = 3; y)\nf()\nprint y", "undefined\n"},
    {"AssignsAnExistingGlobal", "total = 0\nfn add n = total += n\nadd 2; add 3\nprint total", "5\n"},
    {"FunctionsOfABlockSeeEachOther", "(\n  local base = 10\n  fn a = base + 1\n  fn b = a() * 2\n  print (b())\n)",
     "22\n"},
    {"LocalOfOneIterationIsGoneInTheNext", "x = \"g\"\nfor i = 1 to 2 do (print x; local x = i; print x)\nprint x",
     "\"g\"\n1\n\"g\"\n2\n\"g\"\n"},
    {"EachCallHasItsOwnLocals", "fn f n = (if n > 0 do (local y = n; f (n - 1); print y))\nf 3", "1\n2\n3\n"},
    {"FunctionIsAValue", "fn sq x = x * x\nf = sq\nprint (f 3)\nprint (classOf sq)", "9\nMAXScriptFunction\n"},
};

// Loops have values: exit with i * 100 at i = 4 makes the whole for worth 400. A range stops
// before it passes its limit, so 10 to 1 by -4 gives 10, 6 and 2, as -2 would be past 1. The do
// loop tests after its body, so i drops from 5 to 4 although 4 > 10 is false. A case without a
// subject takes the first true branch: for k = 3, k > 5 fails and k > 1 gives "mid". An empty
// throw() inside a catch raises the caught error again, here after the cleanup text is printed.
const Snippet kControl[] = {
    {"While", "i = 0\nwhile i < 3 do i += 1\nprint i", "3\n"},
    {"DoWhile", "i = 5\ndo i -= 1 while i > 10\nprint i", "4\n"},
    {"ExitWith", "r = for i = 1 to 10 do (if i == 4 do exit with i * 100)\nprint r", "400\n"},
    {"ExitFromWhile", "i = 0\nwhile true do (i += 1; if i == 3 do exit)\nprint i", "3\n"},
    {"Continue", "s = 0\nfor i = 1 to 5 do (if mod i 2 == 0 do continue; s += i)\nprint s", "9\n"},
    {"ForInRange", "s = \"\"\nfor i in 1 to 3 do s += i as string\nprint s", "\"123\"\n"},
    {"ForBy", "for i = 10 to 1 by -4 do print i", "10\n6\n2\n"},
    {"ForFloat", "for f = 0.0 to 1.0 by 0.5 do print f", "0.0\n0.5\n1.0\n"},
    {"ForWhereCollect", "print (for i in 1 to 6 where mod i 2 == 0 collect i * i)", "#(4, 16, 36)\n"},
    {"ForInArrayCollect", "print (for v in #(3, 1, 2) collect v + 1)", "#(4, 2, 3)\n"},
    {"ForInString", "for c in \"ab\" do print c", "\"a\"\n\"b\"\n"},
    {"LoopVariableIsLocal", "i = \"mine\"\nfor i = 1 to 3 do ()\nprint i", "\"mine\"\n"},
    {"CaseOf", "k = 2\nprint (case k of (1: \"one\"; 2: \"two\"; default: \"many\"))", "\"two\"\n"},
    {"CaseDefault", "print (case 9 of (1: \"one\"\n  default: \"other\"))", "\"other\"\n"},
    {"CaseOnNames", "print (case #b of (#a: 1; #b: 2))", "2\n"},
    {"CaseOfWithoutSubject", "k = 3\nprint (case of (k > 5: \"big\"; k > 1: \"mid\"; default: \"small\"))", "\"mid\"\n"},
    {"IfDo", "if 1 < 2 do print \"yes\"", "\"yes\"\n"},
    {"IfWithoutElseIsUndefined", "print (if false then 1)", "undefined\n"},
    {"TryCatchOnError", "try (print \"a\"; undefined.x; print \"b\") catch print \"caught\"", "\"a\"\n\"caught\"\n"},
    {"TryWithoutError", "try print \"fine\" catch print \"never\"", "\"fine\"\n"},
    {"Throw", "try throw \"boom\" catch print (getCurrentException())", "\"-- Runtime error: boom\"\n"},
    {"ThrowWithValue", "try throw \"bad\" 3 catch print (getCurrentException())", "\"-- Runtime error: bad 3\"\n"},
    {"RethrowAfterCleanup", "try (try throw \"inner\" catch (print \"cleanup\"; throw())) catch print (getCurrentException())",
     "\"cleanup\"\n\"-- Runtime error: inner\"\n"},
    {"CurrentExceptionOfAHostError", "try (k = Korvane(); k.fn.Reload 1) catch print (getCurrentException())",
     "\"-- Runtime error: Argument count error: Reload wanted 0, got 1\"\n"},
    {"UncaughtThrow", "throw \"stop here\"\nprint 1", "-- Runtime error: stop here\n--  In line 1: throw \"stop here\"\n"},
};

// The compound row stays in integers: 5 + 2 = 7, 7 - 1 = 6, 6 * 3 = 18, 18 / 2 = 9. Power binds
// tighter than multiplication, so 2 * 3 ^ 2 is 18, and mod gives a float even for integers. The
// left operand is read before the right one runs: with x = 1, x + (x = 5) is 6 and not 10. A loop
// over a string walks the text it had at the start, so adding c to a ends at "abab" instead of
// going on for ever. An integer sum that overflows is an error, but a literal too large for an
// integer becomes a float.
const Snippet kValues[] = {
    {"AsString", "print (12 as string)\nprint (1.5 as string)\nprint (#abc as string)", "\"12\"\n\"1.5\"\n\"abc\"\n"},
    {"AsInteger", "print (\"42\" as integer + 1)\nprint (3.7 as integer)\nprint (\"x\" as integer)", "43\n3\nundefined\n"},
    {"AsFloat", "print (\"2.5\" as float)\nprint (3 as float)", "2.5\n3.0\n"},
    {"AsName", "print (\"abc\" as name)", "#abc\n"},
    {"CompoundAssignment", "a = 5; a += 2; a -= 1; a *= 3; a /= 2\nprint a", "9\n"},
    {"CompoundOnAProperty", "k = Korvane()\nk.scale += 1\nprint k.scale", "2.0\n"},
    {"CompoundOnAnElement", "a = #(1, 2)\na[2] *= 10\nprint a", "#(1, 20)\n"},
    {"Mod", "print (mod 7 3)\nprint (mod 7.5 2)", "1.0\n1.5\n"},
    {"Power", "print (2 ^ 10)\nprint (2.0 ^ 0.5)\nprint (2 ^ -1)\nprint (2 * 3 ^ 2)", "1024\n1.41421\n0.5\n18\n"},
    {"NameLiterals", "print #foo\nprint (#foo == #FOO)\nprint (classOf #a)", "#foo\ntrue\nName\n"},
    {"Point3", "p = [1, 2, 3.5]\nprint p\nprint p.x\nprint (p + [1, 1, 1])\nprint (p * 2)\nprint (classOf p)",
     "[1,2,3.5]\n1.0\n[2,3,4.5]\n[2,4,7]\nPoint3\n"},
    {"VerbatimString", "print @\"c:\\temp\\new\"", "\"c:\\\\temp\\\\new\"\n"},
    {"StringIndex", "print \"abc\"[2]\ns = \"xyz\"\nprint s[3]", "\"b\"\n\"z\"\n"},
    {"TypeNamesAreValues",
     "print (classOf \"s\" == String)\nprint (classOf 1 == Integer)\nprint (classOf 1.0 == Float)\n"
     "print (classOf #() == Array)\nprint (classOf [0,0,0] == Point3)\nprint (classOf 1 == Float)",
     "true\ntrue\ntrue\ntrue\ntrue\nfalse\n"},
    {"IsKindOf", "print (isKindOf 3 Number)\nprint (isKindOf \"s\" String)\nprint (isKindOf 3 String)", "true\ntrue\nfalse\n"},
    {"SuperClassOf", "print (superClassOf 3)\nprint (superClassOf \"s\")\nprint (superClassOf (Korvane()))",
     "Number\nValue\nGeometryClass\n"},
    {"NotBindsLooserThanComparison", "print (not 1 == 2)\nprint (not 1 < 2 and true)", "true\nfalse\n"},
    {"EscapedPercentInFormat", "format \"50\\%\\n\"\nformat \"%\\% of %\\n\" 10 \"all\"", "50%\n10% of all\n"},
    {"IntegerOverflowIsAnError", "print (2147483647 + 1)",
     "-- Runtime error: Integer overflow: 2147483647 + 1\n--  In line 1: print (2147483647 + 1)\n"},
    {"LargeIntegerLiteralIsAFloat", "print 3000000000", "3e+09\n"},
    {"TimeArithmetic", "print (10f + 5)\nprint (2.5f * 2)", "15f\n5f\n"},
    {"StringCopiesKeepTheirText", "a = \"ab\"\nb = a\nb += \"c\"\nprint a\nprint b\nfor c in a do a += c\nprint a",
     "\"ab\"\n\"abc\"\n\"abab\"\n"},
    {"LeftOperandBeforeTheRight", "x = 1\nprint (x + (x = 5))\nprint x\ns = \"a\"\nprint (s + (s += \"b\"))", "6\n5\n\"aab\"\n"},
};

const Snippet kLibrary[] = {
    {"Append", "a = #()\nappend a 1; append a \"b\"\nprint a", "#(1, \"b\")\n"},
    {"AppendIfUnique", "a = #(1)\nprint (appendIfUnique a 1)\nprint (appendIfUnique a 2)\nprint a", "false\ntrue\n#(1, 2)\n"},
    {"InsertAndDelete", "a = #(1, 2, 3)\ninsertItem 0 a 1\ndeleteItem a 3\nprint a", "#(0, 1, 3)\n"},
    {"FindItem", "print (findItem #(\"a\", \"b\") \"b\")\nprint (findItem #(1) 5)", "2\n0\n"},
    {"Sort", "print (sort #(3, 1, 2))\nprint (sort #(\"b\", \"a\"))", "#(1, 2, 3)\n#(\"a\", \"b\")\n"},
    {"MakeUniqueArray", "print (makeUniqueArray #(1, 2, 1, 3, 2))", "#(1, 2, 3)\n"},
    {"Join", "a = #(1)\njoin a #(2, 3)\nprint a", "#(1, 2, 3)\n"},
    {"ArraysAreShared", "a = #(1)\nb = a\nappend b 2\nprint a\nc = copy a\nappend c 3\nprint a", "#(1, 2)\n#(1, 2)\n"},
    // A string literal gives a new string each time it runs, whatever receives it.
    {"AppendToALiteralGivenToAFunction", "fn f s = (append s \"x\"; s)\nfor i = 1 to 3 do print (f \"a\")",
     "\"ax\"\n\"ax\"\n\"ax\"\n"},
    {"AppendToALiteralGivenToABuiltin", "for i = 1 to 2 do (s = append \"a\" \"b\"; print s)\n"
                                        "for i = 1 to 2 do (a = #(); append a \"c\"; append a[1] \"+\"; print a)",
     "\"ab\"\n\"ab\"\n#(\"c+\")\n#(\"c+\")\n"},
    {"Substring", "print (substring \"shot0001\" 5 4)\nprint (substring \"shot0001\" 5 -1)", "\"0001\"\n\"0001\"\n"},
    {"FindString", "print (findString \"Shot_A\" \"_a\")\nprint (findString \"abc\" \"z\")", "5\nundefined\n"},
    {"FilterString", "print (filterString \"a,b;;c\" \",;\")\nprint (filterString \"a,,b\" \",\" splitEmptyTokens:true)",
     "#(\"a\", \"b\", \"c\")\n#(\"a\", \"\", \"b\")\n"},
    {"MatchPattern", "print (matchPattern \"Shot01.obj\" pattern:\"shot*.OBJ\")\n"
                     "print (matchPattern \"Shot01.obj\" pattern:\"shot*\" ignoreCase:false)",
     "true\nfalse\n"},
    {"UpperAndLower", "print (toUpper \"abc\")\nprint (toLower \"ABC\")", "\"ABC\"\n\"abc\"\n"},
    {"Stricmp", "print (stricmp \"abc\" \"ABC\")\nprint (stricmp \"a\" \"b\")", "0\n-1\n"},
    {"Replace", "print (replace \"shot0001\" 1 4 \"take\")", "\"take0001\"\n"},
    {"Trim", "print (trimLeft \"  x \")\nprint (trimRight \"  x \")\nprint (trimRight \"x--\" \"-\")",
     "\"x \"\n\"  x\"\n\"x\"\n"},
    {"FormattedPrint", "print (formattedPrint 3.14159 format:\"6.2f\")\nprint (formattedPrint 7 format:\"03d\")",
     "\"  3.14\"\n\"007\"\n"},
    {"FileNameParts", "p = \"/data/shots/shot0001.obj\"\nprint (getFilenameFile p)\nprint (getFilenameType p)\n"
                      "print (getFilenamePath p)\nprint (filenameFromPath p)",
     "\"shot0001\"\n\".obj\"\n\"/data/shots/\"\n\"shot0001.obj\"\n"},
    {"AppendPath", "print (pathConfig.appendPath \"/data\" \"shots\")\nprint (pathConfig.appendPath \"/data/\" \"/a.obj\")",
     "\"/data/shots\"\n\"/data/a.obj\"\n"},
    {"Math", "print (abs -3)\nprint (abs -2.5)\nprint (floor 2.7)\nprint (ceil 2.1)\nprint (sqrt 16)",
     "3\n2.5\n2.0\n3.0\n4.0\n"},
    {"RandomWithSeed", "seed 5\na = random 1 100\nseed 5\nprint (a == random 1 100)\nr = random 2.0 3.0\nprint (r >= 2.0 and r <= 3.0)",
     "true\ntrue\n"},
    {"TimeStamp", "print (classOf (timeStamp()))", "Integer\n"},
    {"StringStream", "ss = stringStream \"\"\nformat \"%-%\" 1 2 to:ss\nprint (ss as string)", "\"1-2\"\n"},
    {"Execute", "print (execute \"1 + 2\")\nexecute \"made = 5\"\nprint made", "3\n5\n"},
    {"ExecuteError", "execute \"undefined.x\"",
     "-- Runtime error: Unknown property: \"x\" in undefined\n--  In line 1: execute \"undefined.x\"\n"},
    {"WithRedrawOffAndUndo", "with redraw off (print 1)\nundo off (print 2)\nundo \"step\" on print 3\nundo on", "1\n2\n3\n"},
};

// The numbered names hold only if no Korvane node is in the scene when a row starts. In the
// wildcard row the third node is called Other, so $Korvane* counts 2; $korv*1 finds Korvane001
// because matching ignores case, and a pattern without a match gives an empty collection, not
// undefined. After delete the variable still refers to the node, which then reports itself as
// deleted. The playbackRate check asks for a position above 0, so it needs the property to be
// listed but not at a fixed place.
const Snippet kScene[] = {
    {"PropertyFunctions",
     "k = Korvane()\nprint (hasProperty k \"scale\")\nprint (hasProperty k #nonsense)\nprint (getProperty k #scale)\n"
     "setProperty k \"scale\" 2.5\nprint k.scale\nprint (findItem (getPropNames k) #playbackRate > 0)",
     "true\nfalse\n1.0\n2.5\ntrue\n"},
    {"ValidAndDeletedNodes", "k = Korvane()\nprint (isValidNode k)\ndelete k\nprint (isValidNode k)\nprint (isDeleted k)\n"
                             "print (isValidNode 3)",
     "true\nfalse\ntrue\nfalse\n"},
    {"Selection", "a = Korvane(); b = Korvane()\nprint selection.count\nselect b\nprint selection[1].name", "0\n\"Korvane002\"\n"},
    {"Wildcards", "Korvane(); Korvane()\nx = Korvane name:\"Other\"\nprint ($Korvane*).count\n"
                  "print (for n in $korv*1 collect n.name)\nprint $Nothing*",
     "2\n#(\"Korvane001\")\n#()\n"},
    {"Position", "k = Korvane()\nk.pos = [1, 2, 3]\nprint k.pos\nprint k.pos.z\nprint k", "[1,2,3]\n3.0\n$Korvane:Korvane001 @ [1.000000,2.000000,3.000000]\n"},
    {"FrameRateAndRange", "print frameRate\nprint animationRange\nprint animationRange.end\n"
                          "animationRange = interval 10 20\nprint animationRange.start",
     "30\n(interval 0f 100f)\n100f\n10f\n"},
    {"CurrentTimeFollowsAtTime", "print currentTime\nat time 7 print currentTime\nsliderTime = 3\nprint currentTime",
     "0f\n7f\n3f\n"},
    {"NoSceneFileYet", "print maxFilePath\nprint maxFileName", "\"\"\n\"\"\n"},
};

// Wrong results that scripts got silently before, and errors that now say what went wrong.
const Snippet kCorrected[] = {
    {"UnknownNameFailsBeforeItsArguments", "k = Korvane()\ntry (subStr (k.scale = 5.0) 1 2) catch ()\nprint k.scale",
     "1.0\n"},
    {"UnknownCallNamesTheFunction", "x = getSomething 1",
     "-- Type error: Call needs function or class, got: undefined (getSomething)\n--  In line 1: x = getSomething 1\n"},
    {"UnsupportedNameIsNoUndefined", "messageBox \"hi\"",
     "-- Runtime error: Not supported by this host: messageBox\n--  In line 1: messageBox \"hi\"\n"},
    {"UndoOffRunsItsBody", "k = Korvane()\nundo off (k.scale = 2.0)\nprint k.scale", "2.0\n"},
    {"TimeOutOfRangeLiteral", "print 1\nprint 99999999f", "1\n-- Syntax error: time out of range: 99999999f\n--  In line 2: print 99999999f\n"},
    {"TimeOutOfRangeArithmetic", "print (10000000f * 10000)",
     "-- Runtime error: Time out of range: 1e+11f\n--  In line 1: print (10000000f * 10000)\n"},
    {"AtTimeOutOfRange", "at time 1e12 print 1",
     "-- Runtime error: Time out of range: 1e+12\n--  In line 1: at time 1e12 print 1\n"},
    {"MissingInterfaceArgument", "k = Korvane()\nk.fn.LoadCache()",
     "-- Runtime error: Argument count error: LoadCache wanted 1, got 0\n--  In line 2: k.fn.LoadCache()\n"},
    {"ScriptFunctionArgumentCount", "fn f a = a\nf 1 2", "-- Runtime error: Argument count error: f wanted 1, got 2\n--  In line 2: f 1 2\n"},
    {"ByteOrderMark", "\xEF\xBB\xBFprint \"bom\"", "\"bom\"\n"},
    {"UnsupportedSyntaxAtItsLine", "print 1\nutility u \"U\" (button b \"B\")",
     "1\n-- Syntax error: at utility, expected <expression> (utility is not supported by this host)\n"
     "--  In line 2: utility u \"U\" (button b \"B\")\n"},
    {"EndOfScriptAtTheLineOfItsLastToken", "print 1\nprint (\n\n",
     "1\n-- Syntax error: at end of script, expected )\n--  In line 2: print (\n"},
    {"ExitOutsideALoop", "exit", "-- Runtime error: exit outside of a loop\n--  In line 1: exit\n"},
    {"ReturnOutsideAFunction", "return 1", "-- Runtime error: return outside of a function\n--  In line 1: return 1\n"},
};

// WithParamInterface adds only GetParam to the fixture. TestWithParam would bring in
// ::testing::Test a second time, next to the one that ScriptTest already has, and make its members
// ambiguous.
class LanguageSnippet : public ScriptTest, public ::testing::WithParamInterface<Snippet> {};

TEST_P(LanguageSnippet, WritesTheExpectedListenerOutput) {
    const Snippet& s = GetParam();
    EXPECT_EQ(Run(s.script), s.output) << s.script;
    EXPECT_EQ(lastOk, std::string(s.output).find("\n--  In line ") == std::string::npos);
}

TEST_F(ScriptTest, ShowPropertiesListsTheParametersWithTheirTypes) {
    const std::string out = Run("k = Korvane()\nshowProperties k");
    // Searching for single lines instead of comparing the whole text leaves the order of the
    // parameters open and lets others be added without breaking this test.
    EXPECT_NE(out.find("  .filename : String\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  .scale : Float\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  .enabled : BooleanClass\n"), std::string::npos) << out;
}

// The row's name becomes the end of the test's name, as in
// Functions/LanguageSnippet.WritesTheExpectedListenerOutput/Positional. GoogleTest accepts only
// letters, digits and underscores there, and a name must not occur twice in one table.
auto Name = [](const ::testing::TestParamInfo<Snippet>& info) { return std::string(info.param.name); };
// A table's rows run only through a line like this one, so a new table needs its own. The prefix
// keeps equal row names in different tables apart.
INSTANTIATE_TEST_SUITE_P(Functions, LanguageSnippet, ::testing::ValuesIn(kFunctions), Name);
INSTANTIATE_TEST_SUITE_P(Control, LanguageSnippet, ::testing::ValuesIn(kControl), Name);
INSTANTIATE_TEST_SUITE_P(Values, LanguageSnippet, ::testing::ValuesIn(kValues), Name);
INSTANTIATE_TEST_SUITE_P(Library, LanguageSnippet, ::testing::ValuesIn(kLibrary), Name);
INSTANTIATE_TEST_SUITE_P(Scene, LanguageSnippet, ::testing::ValuesIn(kScene), Name);
INSTANTIATE_TEST_SUITE_P(Corrected, LanguageSnippet, ::testing::ValuesIn(kCorrected), Name);

}  // namespace
