// Idioms of pipeline scripts that this host ran wrongly or not at all before: one row each with
// what it writes to the listener, and a row for each way it can fail.
#include "tests/script/ScriptTestSupport.h"

namespace {

const Snippet kMended[] = {
    {"KeywordDefaultOfAWord", "fn f a quiet:false = quiet\nprint (f 1)\nprint (f 1 quiet:true)\n"
                              "fn g on:on off:off none:undefined = #(on, off, none)\nprint (g())",
     "false\ntrue\n#(true, false, undefined)\n"},
    {"KeywordDefaultOfAVariable", "x = 7\nfn h a k:x = a + k\nprint (h 1)\nprint (h 1 k:2)", "8\n3\n"},
    // Names are case-blind, so a and A are one name: each parameter still has its slot (the
    // fuzzer found a call writing past the frame), and the last one is the name's.
    {"ParametersSharingAName", "fn add a A = a\nprint (add 2 3)\nfn k x x:1 = x\nprint (k 5)\nprint (k 5 x:7)",
     "3\n1\n7\n"},
    {"KeywordDefaultDeclaringALocal", "fn f a k:(local q = 2; q * a) = k\nprint (f 3)\nprint (f 3 k:1)", "6\n1\n"},
    {"KeywordWithoutDefaultIsUnsupplied", "fn g a k: = k\nprint (g 1)\nprint (classOf (g 1))\nprint ((g 1) == unsupplied)",
     "unsupplied\nUnsuppliedClass\ntrue\n"},
    {"PointComponentAssignment", "p = [1, 2, 3]\np.x = 5\nprint p\nq = p\nq.z = 0\nprint p\na = #([0,0,0])\na[1].y = 2\nprint a",
     "[5,2,3]\n[5,2,3]\n#([0,2,0])\n"},
    {"NodePositionComponent", "k = Korvane()\nk.pos.y = 4\nprint k.pos", "[0,4,0]\n"},
    {"NoNegativeZero", "print (-[3, 4, 0])\nprint (-0.0)\nprint (0.0 * -1)\nprint [-0.0, 1, 0]", "[-3,-4,0]\n0.0\n0.0\n[0,1,0]\n"},
    {"ArrayCountAssignment", "a = #(1, 2, 3)\na.count = 5\nprint a\na.count = 1\nprint a\nb = a\nb.count = 0\nprint a",
     "#(1, 2, 3, undefined, undefined)\n#(1)\n#()\n"},
    {"StringElementAssignment", "s = \"abc\"\ns[1] = \"S\"\nprint s\nt = s\nt[3] = \"!\"\nprint s\nprint t",
     "\"Sbc\"\n\"Sbc\"\n\"Sb!\"\n"},
    {"StringBuiltByPlus", "s = \"\"\nfor i = 1 to 3 do s = s + \"x\" + (i as string)\nprint s\nn = 1\nn = n + 2 + 3\nprint n",
     "\"x1x2x3\"\n6\n"},
    {"PlusKeepsTheOtherHolder", "a = \"ab\"\nb = a\nb = b + \"c\"\nprint a\nprint b", "\"ab\"\n\"abc\"\n"},
    {"SubstituteString", "print (substituteString \"a-b-c\" \"-\" \"--\")\nprint (substituteString \"aaa\" \"a\" \"\")",
     "\"a--b--c\"\n\"\"\n"},
    {"TimeLoops", "animationRange = interval 0 100\nfor t = 0f to 2f do print t\nfor t = animationRange.start to 10f by 5 do print t",
     "0f\n1f\n2f\n0f\n5f\n10f\n"},
    {"AppendOnAString", "s = \"ab\"\nt = s\nappend s \"c\"\nprint s\nprint t\nfor i = 1 to 2 do (u = \"x\"; append u \"y\"; print u)",
     "\"abc\"\n\"abc\"\n\"xy\"\n\"xy\"\n"},
    {"ReadValuesFromAStream", "ss = stringStream \"12 3.5 \\\"hi\\\" #shot true\"\n"
                              "print (for i = 1 to 5 collect readValue ss)\n"
                              "ss = stringStream \"a,b;c\"\nprint (readDelimitedString ss \",\")\nprint (readDelimitedString ss \";\")",
     "#(12, 3.5, \"hi\", #shot, true)\n\"a\"\n\"b\"\n"},
    {"RandomPoint", "seed 3\np = random [0,0,0] [1,2,3]\nprint (p.x >= 0 and p.x <= 1 and p.y <= 2 and p.z <= 3)", "true\n"},
    {"ProgressOfAScript", "print (progressStart \"baking\")\nprint (progressUpdate 50)\nprogressEnd()", "true\ntrue\n"},
    {"IntervalParts", "animationRange = interval 0 100\nr = animationRange\nr.start = 5f\nprint r\nprint animationRange", "(interval 5f 100f)\n(interval 0f 100f)\n"},
};

const Snippet kMath[] = {
    {"Constants", "print pi\nprint e\nprint (classOf pi)", "3.14159\n2.71828\nFloat\n"},
    {"Trigonometry", "print (sin 90)\nprint (tan 45)\nprint (asin 1)\nprint (acos 1)\nprint (atan 1)\nprint (atan2 1 -1)",
     "1.0\n1.0\n90.0\n0.0\n45.0\n135.0\n"},
    {"ExpAndLogs", "print (exp 0)\nprint (log e)\nprint (log10 1000)", "1.0\n1.0\n3.0\n"},
    {"Angles", "print (degToRad 180)\nprint (radToDeg pi)", "3.14159\n180.0\n"},
    {"PointMath", "print (length [3, 4, 0])\nprint (normalize [0, 0, 5])\nprint (dot [1, 2, 3] [4, 5, 6])\n"
                  "print (cross [1, 0, 0] [0, 1, 0])\nprint (distance [1, 1, 1] [4, 5, 1])",
     "5.0\n[0,0,1]\n32.0\n[0,0,1]\n5.0\n"},
    {"CloseEnough", "print (close_enough 1.0 1.0000001 10)\nprint (close_enough 1.0 1.001 10)", "true\nfalse\n"},
    {"Colors", "c = color 255 128 0\nprint c\nprint c.g\nc.r = 10\nprint c\nprint (classOf c)\nprint (c == color 10 128 0)",
     "(color 255 128 0)\n128.0\n(color 10 128 0)\nColor\ntrue\n"},
    {"HexLiterals", "print 0x1F\nprint 0xff\nprint 0x100000000", "31\n255\n4294967296L\n"},
    {"Bits", "print (bit.and 0x0F 0x3C)\nprint (bit.or 1 2)\nprint (bit.xor 3 1)\nprint (bit.shift 1 4)\n"
             "print (bit.shift 16 -2)\nprint (bit.get 5 1)\nprint (bit.get 5 2)\nprint (bit.set 0 3 true)\nprint (bit.set 7 1 false)",
     "12\n3\n2\n16\n4\ntrue\nfalse\n4\n6\n"},
    {"BitArrays", "b = #{1..3, 5}\nprint b\nprint #(b[2], b[4], b[99])\nb[4] = true\nprint b\nprint #(b.count, b.numberSet)\n"
                  "print (for i in b where i > 3 collect i)\nprint (b as array)\nprint (classOf b)\nx = 3\nprint #{x..x + 2}",
     "#{1..3, 5}\n#(true, false, false)\n#{1..5}\n#(5, 5)\n#(4, 5)\n#(1, 2, 3, 4, 5)\nBitArray\n#{3..5}\n"},
    {"BitArraySets", "print (#{1, 2} + #{4})\nprint (#{1..4} - #{2})\nprint (#{1..4} * #{3..9})\nprint (#{} == #{})\n"
                     "print (#{2} == #{1})\na = #{1}\nb = a\nb[2] = true\nc = copy a\nc[1] = false\nprint a",
     "#{1..2, 4}\n#{1, 3..4}\n#{3..4}\ntrue\nfalse\n#{1..2}\n"},
    {"Dictionaries", "d = Dictionary()\nd[#Shot] = 5\nd[#take] = \"a\"\nprint d\nprint #(d[#SHOT], d[#none], d.count)\nprint d.keys\n"
                     "putDictValue d #x 1\nprint (putDictValue d #x 2 putOnlyIfNew:true)\nprint (getDictValue d #x)\n"
                     "print (hasDictValue d #take)\nprint (removeDictValue d #take)\nprint (getDictKeys d)\nprint (classOf d)",
     "(Dictionary #name Shot:5 take:\"a\")\n#(5, undefined, 2)\n#(#Shot, #take)\nfalse\n1\ntrue\ntrue\n#(#Shot, #x)\nDictionary\n"},
    {"DictionaryKeyTypes", "s = Dictionary #string #(\"a\", 1) #(\"b\", 2)\nprint s\nprint s[\"a\"]\ni = Dictionary #integer\n"
                           "i[3] = \"three\"\nprint i\nprint #(s.type, i.type)\nd = Dictionary()\nd[#self] = d\nprint d\n"
                           "e = deepCopy s\ne[\"a\"] = 9\nprint s[\"a\"]",
     "(Dictionary #string \"a\":1 \"b\":2)\n1\n(Dictionary #integer 3:\"three\")\n#(#string, #integer)\n"
     "(Dictionary #name self:(...))\n1\n"},
    {"Integer64", "print (2147483647L + 1)\nprint (2147483647 as integer64 * 4)\nprint (classOf 5L)\n"
                  "print (\"12345678901\" as integer64)\nprint (5L == 5)\nprint (3000000000L > 2)\nprint (8L as integer + 1)",
     "2147483648L\n8589934588L\nInteger64\n12345678901L\ntrue\ntrue\n9\n"},
};

const Snippet kArrays[] = {
    {"QsortWithAComparison", "a = #(5, 3, 9, 1)\nfn byValue a b = a - b\nqsort a byValue\nprint a\n"
                             "fn backwards a b = b - a\nqsort a backwards\nprint a",
     "#(1, 3, 5, 9)\n#(9, 5, 3, 1)\n"},
    {"QsortHandsOnKeywords", "a = #(1, 9, 5, 3)\nfn near a b pivot: = abs (a - pivot) - abs (b - pivot)\nqsort a near pivot:4\nprint a",
     "#(5, 3, 1, 9)\n"},
    {"QsortPartOfAnArray", "a = #(4, 3, 2, 1)\nfn byValue a b = a - b\nqsort a byValue start:2 end:3\nprint a", "#(4, 2, 3, 1)\n"},
    {"DeepCopy", "a = #(#(1), 2)\nb = deepCopy a\nappend b[1] 5\nprint a\nprint b\nc = copy a\nappend c[1] 7\nprint a",
     "#(#(1), 2)\n#(#(1, 5), 2)\n#(#(1, 7), 2)\n"},
    {"DeepCopyOfACycle", "a = #(1)\nappend a a\nb = deepCopy a\nprint b\nprint (b[2] == b)", "#(1, #(...))\ntrue\n"},
    {"CopyNoMap", "a = #(1, 2)\nb = copy a #nomap\nappend b 3\nprint a", "#(1, 2)\n"},
};

const Snippet kStructs[] = {
    {"MembersDefaultsAndMethods",
     "struct Shot (name, frames = 0, fn describe = name + \":\" + frames as string, fn grow n = (frames += n; describe()))\n"
     "s = Shot \"a\" 10\nprint s\nprint (s.describe())\nprint (s.grow 5)\nprint s.frames\nprint (Shot name:\"b\")",
     "(Shot name:\"a\" frames:10)\n\"a:10\"\n\"a:15\"\n15\n(Shot name:\"b\" frames:0)\n"},
    {"OnCreate", "struct Log (lines = #(), on create do append lines \"made\")\nprint (Log()).lines\na = Log(); b = Log()\n"
                 "append a.lines \"a\"\nprint b.lines",
     "#(\"made\")\n#(\"made\")\n"},
    {"ClassOfAnInstance", "struct Pt (x)\nq = Pt 1\nprint (classOf q)\nprint (classOf q == Pt)\nprint (classOf Pt)",
     "#Struct:Pt(x)\ntrue\nStructDef\n"},
    {"InstancesAreShared", "struct P (x)\na = P 1\nb = a\nb.x = 2\nprint a.x", "2\n"},
    {"CopyAndDeepCopy", "struct Bag (items = #())\na = Bag()\nb = copy a\nc = deepCopy a\nappend a.items 1\n"
                        "print b.items\nprint c.items\nb.items = #(9)\nprint a.items",
     "#(1)\n#()\n#(1)\n"},
    {"MethodTakenFromItsInstance", "struct Pt (x, fn get = x)\nq = Pt 4\nf = q.get\nq.x = 5\nprint (f())", "5\n"},
    {"MethodsSeeTheLocalsAroundTheStruct", "(\n  local base = 100\n  struct P (x, fn total = x + base)\n  print ((P 1).total())\n)",
     "101\n"},
    {"Integer64Member", "struct Counter (total = 0L, fn add k = (total += k))\nc = Counter()\n"
                        "for i = 1 to 100000 do c.add i\nprint c.total",
     "5000050000L\n"},
    {"MappedFunction", "mapped fn show x = print x\nshow #(1, \"a\")\nshow 3\nr = #()\nmapped fn keep x into: = append into x\n"
                       "keep #(4, 5) into:r\nprint r",
     "1\n\"a\"\n3\n#(4, 5)\n"},
};

const Snippet kFailures[] = {
    {"BitIndexZero", "b = #{1}\nb[0]", "-- Runtime error: Bit index out of bounds: 0\n--  In line 2: b[0]\n"},
    {"BitOfANumber", "b = #{1}\nb[2] = 1", "-- Runtime error: Unable to convert: 1 to type: Boolean\n--  In line 2: b[2] = 1\n"},
    {"HugeBitArray", "b = #{1..100000000}", "-- Runtime error: Bit index too large: 100000000\n--  In line 1: b = #{1..100000000}\n"},
    {"UnclosedBitArray", "b = #{1, 2", "-- Syntax error: at end of script, expected }\n--  In line 1: b = #{1, 2\n"},
    {"DictionaryKeyOfTheWrongType", "s = Dictionary #string\ns[1] = 2",
     "-- Runtime error: Dictionary key: #string wanted, got 1\n--  In line 2: s[1] = 2\n"},
    {"DictionaryOfAnUnknownKeyType", "Dictionary #float",
     "-- Runtime error: Dictionary: keys are #name, #string or #integer, not #float\n--  In line 1: Dictionary #float\n"},
    {"ReadValueOfCode", "ss = stringStream \"print 1\"\nreadValue ss",
     "-- Runtime error: readValue: not a value: print\n--  In line 2: readValue ss\n"},
    {"AppendANumberToAString", "s = \"a\"\nappend s 1",
     "-- Runtime error: Unable to convert: 1 to type: String\n--  In line 2: append s 1\n"},
    {"StructWithAnUnknownMember", "struct P (x)\nq = P y:1",
     "-- Runtime error: Unexpected keyword argument: y: for P\n--  In line 2: q = P y:1\n"},
    {"StructWithTooManyArguments", "struct P (x)\nq = P 1 2",
     "-- Runtime error: Argument count error: P has fewer members than the 2 arguments given\n--  In line 2: q = P 1 2\n"},
    {"SettingAMethod", "struct P (x, fn get = x)\nq = P 1\nq.get = 2",
     "-- Runtime error: Cannot set a method: get of P\n--  In line 3: q.get = 2\n"},
    {"UnknownMember", "struct P (x)\n(P 1).y",
     "-- Runtime error: Unknown property: \"y\" in (P x:1)\n--  In line 2: (P 1).y\n"},
    {"MemberTwice", "struct P (x, x)",
     "-- Syntax error: at ), expected <member> (x is there twice)\n--  In line 1: struct P (x, x)\n"},
    {"StructWithoutParentheses", "struct P x",
     "-- Syntax error: at x, expected (\n--  In line 1: struct P x\n"},
    {"PlusOfAStringAndANumber", "s = \"a\"\ns = s + 1",
     "-- Runtime error: Unable to convert: \"a\" to type: Number\n--  In line 2: s = s + 1\n"},
    {"PartOfAValueNoVariableHolds", "[1,2,3].x = 4",
     "-- Runtime error: Cannot change a part of [1,2,3]: it is held by no variable\n--  In line 1: [1,2,3].x = 4\n"},
    {"PointComponentOfAString", "p = [1, 2, 3]\np.x = \"a\"",
     "-- Runtime error: Unable to convert: \"a\" to type: Number\n--  In line 2: p.x = \"a\"\n"},
    {"StringElementPastTheEnd", "s = \"ab\"\ns[3] = \"c\"",
     "-- Runtime error: String index out of bounds: 3\n--  In line 2: s[3] = \"c\"\n"},
    {"ArrayCountNegative", "a = #()\na.count = -1",
     "-- Runtime error: Array count out of range: -1\n--  In line 2: a.count = -1\n"},
    {"LogOfZero", "print (log 0)", "-- Runtime error: log has no number for this argument\n--  In line 1: print (log 0)\n"},
    {"LengthOfANumber", "length 3", "-- Runtime error: Unable to convert: 3 to type: Point3\n--  In line 1: length 3\n"},
    {"ColorOfAString", "color \"red\" 0 0",
     "-- Runtime error: Unable to convert: \"red\" to type: Number\n--  In line 1: color \"red\" 0 0\n"},
    {"BitPositionOutOfRange", "bit.get 1 33",
     "-- Runtime error: Bit position out of range: 33\n--  In line 1: bit.get 1 33\n"},
    {"BitsOfAFloat", "bit.and 1.5 1",
     "-- Runtime error: Unable to convert: 1.5 to type: Integer\n--  In line 1: bit.and 1.5 1\n"},
    {"HexWithoutDigits", "print 0x", "-- Syntax error: bad number: 0x\n--  In line 1: print 0x\n"},
    {"Integer64Overflow", "print (9223372036854775807L + 1)",
     "-- Runtime error: Integer64 overflow: 9223372036854775807 + 1\n--  In line 1: print (9223372036854775807L + 1)\n"},
    {"Integer64TooLargeForAnInteger", "(8589934592L as integer)",
     "-- Runtime error: Integer overflow: 8589934592L as integer\n--  In line 1: (8589934592L as integer)\n"},
    {"QsortComparisonGivesNoNumber", "fn cmp a b = \"x\"\nqsort #(2, 1) cmp",
     "-- Runtime error: qsort: the comparison gave \"x\", not a number\n--  In line 2: qsort #(2, 1) cmp\n"},
    {"TimeLoopStepOfZero", "for t = 0f to 1f by 0 do ()",
     "-- Runtime error: Loop step of zero\n--  In line 1: for t = 0f to 1f by 0 do ()\n"},
    {"RecursionThroughExecuteAlone", "global s = \"execute s\"\nexecute s",
     "-- Runtime error: Stack overflow: execute called too deeply\n--  In line 1: global s = \"execute s\"\n"},
};

class PipelineIdiom : public ScriptTest, public ::testing::WithParamInterface<Snippet> {};

TEST_P(PipelineIdiom, WritesTheExpectedListenerOutput) {
    const Snippet& s = GetParam();
    EXPECT_EQ(Run(s.script), s.output) << s.script;
    EXPECT_EQ(lastOk, std::string(s.output).find("\n--  In line ") == std::string::npos);
}

auto Name = [](const ::testing::TestParamInfo<Snippet>& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Mended, PipelineIdiom, ::testing::ValuesIn(kMended), Name);
INSTANTIATE_TEST_SUITE_P(Math, PipelineIdiom, ::testing::ValuesIn(kMath), Name);
INSTANTIATE_TEST_SUITE_P(Arrays, PipelineIdiom, ::testing::ValuesIn(kArrays), Name);
INSTANTIATE_TEST_SUITE_P(Structs, PipelineIdiom, ::testing::ValuesIn(kStructs), Name);
INSTANTIATE_TEST_SUITE_P(Failures, PipelineIdiom, ::testing::ValuesIn(kFailures), Name);

}  // namespace
