// Script snippets and what they write to the listener, errors included.
#include "tests/script/ScriptTestSupport.h"

namespace {

// Each output is the complete listener text, final newline included. Statements before a faulty
// line still run, even for a syntax error: "print 1", then "x = )", writes 1 and then the error
// with its line number and source. Some values need working out: 7 / 2 is integer division and
// gives 3, and keys of 1 at time 0 and 3 at time 10 read 2.0 at time 5. "at time 5f print
// sliderTime" gives 0f because the slider itself does not move.
const Snippet kSnippets[] = {
    {"Integers", "print 42\nprint -7\nprint (7 / 2)", "42\n-7\n3\n"},
    {"MinusBeforeANumberArgument", "a = 5\nprint (a - 1)\nprint (a-2)\nprint -2.5", "4\n3\n-2.5\n"},
    {"Floats", "print 0.5\nprint 2.0\nprint (1 + 0.25)\nprint 1e3", "0.5\n2.0\n1.25\n1000.0\n"},
    {"StringsWithEscapes", "print \"a\\\"b\\\\c\"\nformat \"tab\\there\\n\"", "\"a\\\"b\\\\c\"\ntab\there\n"},
    {"Booleans", "print true\nprint off\nprint (on == true)\nprint (not false)", "true\nfalse\ntrue\ntrue\n"},
    {"Undefined", "print undefined\nprint nothingYet", "undefined\nundefined\n"},
    {"FrameTimes", "print 12f\nprint (12f + 3)\nprint 2.5f", "12f\n15f\n2.5f\n"},
    {"VariablesIgnoreCase", "abc = 3; ABC = Abc + 1\nprint abc", "4\n"},
    {"Comments", "-- nothing here\nprint 1 -- but here\n/* block\ncomment */ print 2", "1\n2\n"},
    {"BlockValue", "x = (\n  a = 2\n  a * 5\n)\nprint x", "10\n"},
    {"Format", "format \"% of % is %\\n\" 1 \"two\" 0.5", "1 of two is 0.5\n"},
    {"ClassOf", "print (classOf 1)\nprint (classOf 1.0)\nprint (classOf \"s\")\nprint (classOf on)",
     "Integer\nFloat\nString\nBooleanClass\n"},
    {"Arrays", "a = #(1, \"b\", 3f)\nprint a\nprint a.count\nprint a[2]\nprint a[4]",
     "#(1, \"b\", 3f)\n3\n\"b\"\nundefined\n"},
    {"IfAndFor", "s = 0\nfor i = 1 to 4 do s = s + i\nif s == 10 then print \"ten\" else print \"not\"", "\"ten\"\n"},
    {"SliderTime", "sliderTime = 12\nprint sliderTime\nsliderTime = 3f\nprint sliderTime", "12f\n3f\n"},
    {"AtTime", "at time 5f print sliderTime", "0f\n"},
    {"PathFunctions",
     "print (filenameFromPath \"/data/shots/shot0001.obj\")\nprint (getFilenamePath \"/data/shots/shot0001.obj\")\n"
     "print (filenameFromPath \"c:\\\\shots\\\\a.obj\")\nprint (doesFileExist \"/no/such/file.obj\")",
     "\"shot0001.obj\"\n\"/data/shots/\"\n\"a.obj\"\nfalse\n"},
    {"CreateNamesNodesByCounter",
     "a = Korvane()\nb = Korvane()\nprint a.name\nprint b\nprint (classOf b)\nprint (classOf Korvane)",
     "\"Korvane001\"\n$Korvane:Korvane002 @ [0.000000,0.000000,0.000000]\nKorvane\nGeometryClass\n"},
    {"DollarIsTheLastCreatedOrSelected",
     "a = Korvane()\nb = Korvane()\nprint $.name\nselect a\nprint $.name\nprint $korvane002.name\nprint $nobody",
     "\"Korvane002\"\n\"Korvane001\"\n\"Korvane002\"\nundefined\n"},
    {"ObjectsAndGetNodeByName",
     "Korvane(); Korvane()\nprint objects.count\nprint objects[2].name\nprint (getNodeByName \"KORVANE001\")",
     "2\n\"Korvane002\"\n$Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n"},
    {"Delete", "a = Korvane()\ndelete a\nprint objects.count\nprint a", "0\n<Deleted scene node>\n"},
    {"ParameterDefaults",
     "k = Korvane()\nprint k.enabled\nprint k.freeMem\nprint k.playbackEnd\nprint k.iconSize\nprint k.filename\n"
     "print k.outOfRangeType",
     "true\n3\n100.0\n20.0\n\"\"\n3\n"},
    {"ParameterSetAndGet",
     "k = Korvane useCache:false\nk.freeMem = 7\nk.SCALE = 2\nprint k.useCache\nprint k.freeMem\nprint k.scale",
     "false\n7\n2.0\n"},
    {"RangeEdgesAreAccepted", "k = Korvane scale:-10000 freeMem:100 iconSize:0\nprint k.scale", "-10000.0\n"},
    {"AnimateOnSetsKeys",
     "k = Korvane()\nanimate on (at time 0 k.scale = 1; at time 10 k.scale = 3)\nat time 5 print k.scale\n"
     "sliderTime = 10\nprint k.scale",
     "2.0\n3.0\n"},
    {"InterfacesPrint", "k = Korvane()\nprint k.fn\nprint KorvaneAction\nprint (classOf k.fn)",
     "<MixinInterface:fn>\n<Interface:KorvaneAction>\nMixinInterface\n"},
    {"QuietMode", "quiet off\nprint 1\nquiet on", "1\n"},
    // errors
    {"SyntaxErrorStopsBeforeTheBadLine", "print 1\nx = )\nprint 2",
     "1\n-- Syntax error: at ), expected <factor>\n--  In line 2: x = )\n"},
    {"SyntaxErrorUnclosedBlock", "print 1\n(print 2",
     "1\n-- Syntax error: at end of script, expected )\n--  In line 2: (print 2\n"},
    {"SyntaxErrorUnterminatedString", "print \"abc", "-- Syntax error: unterminated string\n--  In line 1: print \"abc\n"},
    {"SyntaxErrorBadCharacter", "print 1 @ 2", "-- Syntax error: unexpected character: @\n--  In line 1: print 1 @ 2\n"},
    {"UnknownProperty", "k = Korvane()\nprint k.nonsense\nprint 2",
     "-- Runtime error: Unknown property: \"nonsense\" in $Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n"
     "--  In line 2: print k.nonsense\n"},
    {"MaterialsAreNoProperties", "k = Korvane()\nk.texmaps",
     "-- Runtime error: Unknown property: \"texmaps\" in $Korvane:Korvane001 @ [0.000000,0.000000,0.000000]\n"
     "--  In line 2: k.texmaps\n"},
    {"UnknownInterfaceFunction", "k = Korvane()\nk.fn.Rewind()",
     "-- Runtime error: Unknown property: \"Rewind\" in <MixinInterface:fn>\n--  In line 2: k.fn.Rewind()\n"},
    {"WrongTypeForAParameter", "k = Korvane()\nk.enabled = 1",
     "-- Runtime error: Unable to convert: 1 to type: Boolean\n--  In line 2: k.enabled = 1\n"},
    {"WrongTypeForAnArgument", "k = Korvane()\nk.fn.LoadCache 5",
     "-- Runtime error: Unable to convert: 5 to type: String\n--  In line 2: k.fn.LoadCache 5\n"},
    {"WrongTypeInArithmetic", "print (1 + \"a\")",
     "-- Runtime error: Unable to convert: \"a\" to type: Number\n--  In line 1: print (1 + \"a\")\n"},
    {"OutOfRange", "k = Korvane()\nk.scale = 10000.5",
     "-- Runtime error: Value out of range: 10000.5 for scale (-10000 to 10000)\n--  In line 2: k.scale = 10000.5\n"},
    {"OutOfRangeInAConstructor", "k = Korvane freeMem:-1",
     "-- Runtime error: Value out of range: -1 for freeMem (0 to 100)\n--  In line 1: k = Korvane freeMem:-1\n"},
    {"MissingArgument", "k = Korvane()\nk.fn.SaveCache()",
     "-- Runtime error: Argument count error: SaveCache wanted 1, got 0\n--  In line 2: k.fn.SaveCache()\n"},
    {"TooManyArguments", "k = Korvane()\nk.fn.Reload 1",
     "-- Runtime error: Argument count error: Reload wanted 0, got 1\n--  In line 2: k.fn.Reload 1\n"},
    {"CallOfANonFunction", "x = 3\nx 4",
     "-- Type error: Call needs function or class, got: 3 (x)\n--  In line 2: x 4\n"},
    {"DeletedNode", "k = Korvane()\ndelete k\nk.scale = 2",
     "-- Runtime error: Attempt to access deleted scene object\n--  In line 3: k.scale = 2\n"},
    {"ErrorInsideABlockNamesItsLine", "(\n  print 1\n  print undefined.x\n)",
     "1\n-- Runtime error: Unknown property: \"x\" in undefined\n--  In line 3: print undefined.x\n"},
};

// Joins the script fixture with a row of the table as parameter. Every row is a test of its own,
// with its own SetUp and TearDown, so it begins with an empty scene at time 0. That is why rows
// can expect the name Korvane001 whatever ran before them. The fixture's default constructor is
// used, so the OBJ importer is loaded.
class ScriptSnippet : public ScriptTest, public ::testing::WithParamInterface<Snippet> {};

TEST_P(ScriptSnippet, WritesTheExpectedListenerOutput) {
    const Snippet& s = GetParam();
    // Run has to come before the check of lastOk, which it sets. The script is added to the
    // message because a failure would otherwise show only the two outputs.
    EXPECT_EQ(Run(s.script), s.output) << s.script;
    // Whether a script should succeed is not stored in the row but derived from its expected
    // output: an error report contains "-- ", normal output must not. The row Integers expects
    // "-7", which has no second dash and so counts as success. The row Comments has "-- " in its
    // script, but only the output is searched. A new row that prints "-- " without failing would
    // break this rule.
    EXPECT_EQ(lastOk, std::string(s.output).find("-- ") == std::string::npos);
}

// The row's name becomes the last part of the test name, as in
// Table/ScriptSnippet.WritesTheExpectedListenerOutput/Integers, in place of the default index.
// GoogleTest therefore requires the names in the table to be unique and made of letters, digits
// and underscores, without spaces or dashes. ValuesIn copies the rows, but their pointers still
// refer to string literals, which live as long as the program.
INSTANTIATE_TEST_SUITE_P(Table, ScriptSnippet, ::testing::ValuesIn(kSnippets),
                         [](const ::testing::TestParamInfo<Snippet>& info) { return std::string(info.param.name); });

}  // namespace
