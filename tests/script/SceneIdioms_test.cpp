// What pipeline scripts ask of the host beyond the object's parameters: node properties and
// functions, folders and the environment, files and settings files, file names handed to the
// object's functions. One row each with what it writes, and a row for each way it can fail.
#include <filesystem>

#include "host/script/ObjectModel.h"
#include "platform/Path.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Each row is a name, a script and the exact listener text it must write. Matrices act on row
// vectors, so products read left to right. In MatrixOperators, [1,2,3] passes through the 90
// degree turn as 1*[0,1,0] + 2*[-1,0,0] + 3*[0,0,1] = [-2,1,3], which is the product's fourth row.
// The point [1,0,0] then gives [0,1,0] + [-2,1,3] = [-2,2,3]. Node names in the output count from
// Korvane001, so a row relies on starting with an empty scene.
const Snippet kNodes[] = {
    {"ParentAndChildren", "a = Korvane(); b = Korvane()\nprint b.parent\nb.parent = a\nprint b.parent.name\n"
                          "print (for c in a.children collect c.name)\nb.parent = undefined\nprint a.children",
     "undefined\n\"Korvane001\"\n#(\"Korvane002\")\n#()\n"},
    {"AppendToChildren", "k = Korvane(); j = Korvane()\nappend k.children j\nprint j.parent.name\nc = k.children\nappend c k.children[1]\n"
                         "print c.count\nappend #() k\nprint k.parent",
     "\"Korvane001\"\n1\nundefined\n"},
    {"MatrixOperators", "m = (transMatrix [1, 2, 3]) * (rotateZMatrix 90)\nprint m\nprint ([1, 0, 0] * m)\n"
                        "print #(m == (transMatrix [1, 2, 3]) * (rotateZMatrix 90), m != matrix3 1, (matrix3 1) == (transMatrix [0, 0, 0]))\n"
                        "k = Korvane()\nk.pos = [1, 2, 3]\nprint ([1, 1, 1] * (inverse k.transform))",
     "(matrix3 [0,1,0] [-1,0,0] [0,0,1] [-2,1,3])\n[-2,2,3]\n#(true, true, true)\n[0,-1,-2]\n"},
    {"HiddenAndFrozen", "k = Korvane()\nprint k.isHidden\nhide k\nprint k.isHidden\nunhide #(k)\nprint k.isHidden\n"
                        "k.isHidden = true\nk.isFrozen = true\nprint #(k.isHidden, k.isFrozen)",
     "false\ntrue\nfalse\n#(true, true)\n"},
    {"WireColor", "k = Korvane()\nk.wirecolor = color 10 20 30\nprint k.wirecolor\nk.wirecolor.g = 200\nprint k.wirecolor",
     "(color 10 20 30)\n(color 10 200 30)\n"},
    {"Move", "k = Korvane()\nmove k [1, 2, 3]\nmove #(k) [1, 0, 0]\nprint k.pos", "[2,2,3]\n"},
    {"UniqueName", "Korvane(); Korvane()\nprint (uniqueName \"Korvane\")\nprint (uniqueName \"Shot\")", "\"Korvane003\"\n\"Shot001\"\n"},
    {"GeometrySet", "Korvane(); Korvane()\nprint geometry.count\nprint (for o in geometry collect o.name)",
     "2\n#(\"Korvane001\", \"Korvane002\")\n"},
    // The scene's sets and a wildcard's nodes are arrays here: a mapped function runs for each node.
    {"MappedOverTheSceneSets", "mapped fn named o prefix = (o.name = prefix + o.name)\nk = Korvane(); j = Korvane(); l = Korvane()\n"
                               "j.parent = k\nselect #(k, j)\nnamed selection \"s_\"\nnamed geometry \"g_\"\nnamed objects \"o_\"\n"
                               "named $o_g_s_* \"w_\"\nnamed k.children \"c_\"\nnamed $ \"cur_\"\nnamed #() \"none\"\n"
                               "print (for o in objects collect o.name)",
     "#(\"w_o_g_s_Korvane001\", \"cur_c_w_o_g_s_Korvane002\", \"o_g_Korvane003\")\n"},
    {"PropertyOfEachNodeOfAWildcard", "Korvane(); Korvane()\n$Korvane*.scale = 2\nprint (for k in $Korvane* collect k.scale)",
     "#(2.0, 2.0)\n"},
    {"SceneTimeNames", "print TicksPerFrame\nprint (classOf localTime)", "160\nString\n"},
    {"PathParts", "print (pathConfig.removePathLeaf \"/data/shots/a.obj\")\nprint (pathConfig.stripPathToLeaf \"/data/shots/a.obj\")\n"
                  "print (pathConfig.isAbsolutePath \"shots/a.obj\")\nprint (pathConfig.isAbsolutePath @\"c:\\shots\")\n"
                  "print (pathConfig.convertPathToRelativeTo \"/data/shots/a.obj\" \"/data/renders\")",
     "\"/data/shots\"\n\"a.obj\"\nfalse\ntrue\n\"../shots/a.obj\"\n"},
    {"Transform", "k = Korvane()\nprint k.transform\nm = k.transform\nm.row4 = [1, 2, 3]\nprint k.pos\nk.transform = m\n"
                  "print k.pos\nk.transform.row4 = [5, 5, 5]\nprint #(k.pos, k.transform.translation)\nprint (classOf m == Matrix3)",
     "(matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])\n[0,0,0]\n[1,2,3]\n#([5,5,5], [5,5,5])\ntrue\n"},
    {"MatrixMakers", "print (matrix3 1)\nprint (matrix3 0)\nprint (matrix3 [2,0,0] [0,2,0] [0,0,2] [0,0,1])",
     "(matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])\n(matrix3 [0,0,0] [0,0,0] [0,0,0] [0,0,0])\n"
     "(matrix3 [2,0,0] [0,2,0] [0,0,2] [0,0,1])\n"},
    {"MatrixFunctions", "print (transMatrix [1, 2, 3])\nprint (scaleMatrix [2, 3, 4])\nprint (rotateXMatrix 90)\n"
                        "print (rotateYMatrix 90)\nprint (rotateZMatrix 90)\nprint (inverse (transMatrix [1, 2, 3]))\n"
                        "print (inverse (scaleMatrix [2, 4, 8]))\nprint #(isIdentity (matrix3 1), isIdentity (transMatrix [0, 0, 1]))",
     "(matrix3 [1,0,0] [0,1,0] [0,0,1] [1,2,3])\n(matrix3 [2,0,0] [0,3,0] [0,0,4] [0,0,0])\n"
     "(matrix3 [1,0,0] [0,0,1] [0,-1,0] [0,0,0])\n(matrix3 [0,0,-1] [0,1,0] [1,0,0] [0,0,0])\n"
     "(matrix3 [0,1,0] [-1,0,0] [0,0,1] [0,0,0])\n(matrix3 [1,0,0] [0,1,0] [0,0,1] [-1,-2,-3])\n"
     "(matrix3 [0.5,0,0] [0,0.25,0] [0,0,0.125] [0,0,0])\n#(true, false)\n"},
    // identity changes the matrix it is given, for each holder of it; the node keeps its transform.
    {"IdentityInPlace", "k = Korvane()\nk.pos = [1, 2, 3]\nm = k.transform\nn = m\nidentity m\n"
                        "print #(m.translation, n.translation, k.pos)\nidentity k.transform\nprint k.pos",
     "#([0,0,0], [0,0,0], [1,2,3])\n[1,2,3]\n"},
    {"InverseOfANodesTransform", "k = Korvane()\nrotate k (eulerAngles 0 0 90)\nk.pos = [1, 2, 3]\nprint (inverse k.transform)",
     "(matrix3 [0,-1,0] [1,0,0] [0,0,1] [-2,1,-3])\n"},
    {"RotateAndRotation", "k = Korvane()\nprint k.rotation\nrotate k (eulerAngles 0 0 90)\nprint k.rotation\n"
                          "print (quatToEuler k.rotation)\nprint k.transform\nk.pos = [1, 2, 3]\nrotate #(k) 90 [1, 0, 0]\n"
                          "print #(quatToEuler k.rotation, k.pos)\nk.rotation = eulerAngles 10 20 30\nprint (quatToEuler k.rotation)",
     "(quat 0 0 0 1)\n(quat 0 0 0.707107 0.707107)\n(eulerAngles 0 0 90)\n(matrix3 [0,1,0] [-1,0,0] [0,0,1] [0,0,0])\n"
     "#((eulerAngles 90 -90 0), [1,2,3])\n(eulerAngles 10 20 30)\n"},
    {"RotationValues", "q = quat 90 [0, 0, 1]\nprint q\nprint #(q.angle, q.axis, q.w, classOf q)\nq.w = 1\nprint q\n"
                       "e = eulerAngles 1 2 3\ne.z = 45\nprint #(e, e.z, classOf e)\nprint (eulerToQuat (eulerAngles 0 0 90))\n"
                       "print (quatToEuler (quat 0 0 0 1))",
     "(quat 0 0 0.707107 0.707107)\n#(90.0, [0,0,1], 0.707107, Quat)\n(quat 0 0 0.707107 1)\n"
     "#((eulerAngles 1 2 45), 45.0, EulerAngles)\n(quat 0 0 0.707107 0.707107)\n(eulerAngles 0 0 0)\n"},
    // A node's scale is its axes' lengths; .scale of a Korvane object stays the object's parameter.
    {"ScaleOfTheAxes", "k = Korvane()\nrotate k (eulerAngles 0 0 45)\nscale k [2, 3, 4]\n"
                       "print #(k.transform.scalepart, k.scale, quatToEuler k.transform.rotationpart, k.transform.translationpart)",
     "#([2,3,4], 1.0, (eulerAngles 0 0 45), [0,0,0])\n"},
    {"Layers", "k = Korvane(); j = Korvane()\nprint #(k.layer, k.layer.name, LayerManager.count)\n"
               "fx = LayerManager.newLayerFromName \"fx\"\nprint #(fx, LayerManager.newLayerFromName \"FX\", LayerManager.count)\n"
               "fx.addNode k\nprint #(k.layer.name, j.layer.name)\n(LayerManager.getLayerFromName \"0\").addNode #(k, j)\n"
               "add = (LayerManager.getLayerFromName \"Fx\").addNode\nadd j\n"
               "print #(k.layer.name, j.layer.name, LayerManager.getLayerFromName \"none\", classOf fx)",
     "#(<Layer:0>, \"0\", 1)\n#(<Layer:fx>, undefined, 2)\n#(\"fx\", \"0\")\n#(\"0\", \"fx\", undefined, LayerProperties)\n"},
    {"UserProperties", "k = Korvane()\nsetUserProp k \"shot\" \"sh010\"\nsetUserProp k #frames 24\nsetUserProp k \"ok\" true\n"
                       "setUserProp k \"scale\" 1.5\nsetUserProp k \"SHOT\" \"sh020\"\n"
                       "print #(getUserProp k \"shot\", getUserProp k \"frames\", getUserProp k #ok, getUserProp k \"scale\")\n"
                       "print (getUserProp k \"none\")\nprint (getUserPropBuffer k)\n"
                       "setUserPropBuffer k \"a = 1\\nb= x y \\n\"\nprint #(getUserProp k \"a\", getUserProp k \"b\")",
     "#(\"sh020\", 24, true, 1.5)\nundefined\n\"shot = sh020\\r\\nframes = 24\\r\\nok = true\\r\\nscale = 1.5\\r\\n\"\n#(1, \"x y\")\n"},
    {"FlushAStream", "f = createFile \"/dev/null\"\nformat \"x\" to:f\nflush f\nclose f\nprint 1", "1\n"},
    {"FilesWhereNoneCanBe", "print (copyFile \"/no/such/a.txt\" \"/tmp/b.txt\")\nprint (makeDir \"/proc/version/x\" all:true)\n"
                            "print (renameFile \"/no/such/a.txt\" \"/tmp/b.txt\")\nprint (getFileModDate \"/no/such/a.txt\")",
     "false\nfalse\nfalse\nundefined\n"},
    {"QuietHousekeeping", "clearListener()\ngc()\nfree #(1)\nwindows.processPostedMessages()\nsleep 0\nprint 1", "1\n"},
};

const Snippet kFailures[] = {
    {"ParentOfItsOwnChild", "a = Korvane(); b = Korvane()\nb.parent = a\na.parent = b",
     "-- Runtime error: Cannot make Korvane001 a child of itself or of its own child\n--  In line 3: a.parent = b\n"},
    {"MappedOverASetWithANumber", "mapped fn hideAll o = hide o\nk = Korvane()\nhideAll #(k, 3)",
     "-- Runtime error: Unable to convert: 3 to type: Node\n--  In line 1: mapped fn hideAll o = hide o\n"},
    {"AppendANumberToChildren", "k = Korvane()\nappend k.children 3",
     "-- Runtime error: Unable to convert: 3 to type: Node\n--  In line 2: append k.children 3\n"},
    {"AppendAParentToItsChildren", "k = Korvane(); j = Korvane()\nappend k.children j\nappend j.children k",
     "-- Runtime error: Cannot make Korvane001 a child of itself or of its own child\n--  In line 3: append j.children k\n"},
    {"MatrixPlusMatrix", "(matrix3 1) + (matrix3 1)",
     "-- Runtime error: Unable to convert: (matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0]) to type: Number\n"
     "--  In line 1: (matrix3 1) + (matrix3 1)\n"},
    {"ParentOfANumber", "a = Korvane()\na.parent = 3",
     "-- Runtime error: Unable to convert: 3 to type: Node\n--  In line 2: a.parent = 3\n"},
    {"WireColorOfAPoint", "a = Korvane()\na.wirecolor = [1, 2, 3]",
     "-- Runtime error: Unable to convert: [1,2,3] to type: Color\n--  In line 2: a.wirecolor = [1, 2, 3]\n"},
    {"HiddenOfANumber", "a = Korvane()\na.isHidden = 1",
     "-- Runtime error: Unable to convert: 1 to type: Boolean\n--  In line 2: a.isHidden = 1\n"},
    {"MoveByANumber", "a = Korvane()\nmove a 3", "-- Runtime error: Unable to convert: 3 to type: Point3\n--  In line 2: move a 3\n"},
    {"HideADeletedNode", "a = Korvane()\ndelete a\nhide a",
     "-- Runtime error: Attempt to access deleted scene object\n--  In line 3: hide a\n"},
    {"WildcardPropertyOutOfRange", "Korvane(); Korvane()\n$Korvane*.scale = 20000",
     "-- Runtime error: Value out of range: 20000 for scale (-10000 to 10000)\n--  In line 2: $Korvane*.scale = 20000\n"},
    {"TransformOfANumber", "k = Korvane()\nk.transform = 3",
     "-- Runtime error: Unable to convert: 3 to type: Matrix3\n--  In line 2: k.transform = 3\n"},
    {"MatrixRowOfANumber", "m = matrix3 1\nm.row1 = 2", "-- Runtime error: Unable to convert: 2 to type: Point3\n--  In line 2: m.row1 = 2\n"},
    {"MatrixOfThreeRows", "matrix3 [1,0,0] [0,1,0] [0,0,1]",
     "-- Runtime error: matrix3: 0 or 1, or four rows\n--  In line 1: matrix3 [1,0,0] [0,1,0] [0,0,1]\n"},
    {"InverseOfAFlatMatrix", "inverse (scaleMatrix [1, 0, 1])",
     "-- Runtime error: inverse: the matrix has no inverse: (matrix3 [1,0,0] [0,0,0] [0,0,1] [0,0,0])\n"
     "--  In line 1: inverse (scaleMatrix [1, 0, 1])\n"},
    {"TransMatrixOfANumber", "transMatrix 3", "-- Runtime error: Unable to convert: 3 to type: Point3\n--  In line 1: transMatrix 3\n"},
    {"RotateMatrixByAString", "rotateXMatrix \"a\"",
     "-- Runtime error: Unable to convert: \"a\" to type: Number\n--  In line 1: rotateXMatrix \"a\"\n"},
    {"RotateMatrixByInfinity", "rotateZMatrix (\"inf\" as float)",
     "-- Runtime error: rotateZMatrix: not a finite number: inf\n--  In line 1: rotateZMatrix (\"inf\" as float)\n"},
    {"IdentityOfAPoint", "identity [1, 2, 3]",
     "-- Runtime error: Unable to convert: [1,2,3] to type: Matrix3\n--  In line 1: identity [1, 2, 3]\n"},
    {"FlushOnAFullDisk", "f = createFile \"/dev/full\"\nformat \"x\" to:f\nflush f",
     "-- Runtime error: Unable to write to file: /dev/full (No space left on device)\n--  In line 3: flush f\n"},
    {"SettingsFileInAMissingFolder", "setINISetting \"/no/such/folder/s.ini\" \"a\" \"b\" 1",
     "-- Runtime error: Unable to write the settings file: /no/such/folder/s.ini\n"
     "--  In line 1: setINISetting \"/no/such/folder/s.ini\" \"a\" \"b\" 1\n"},
    {"FileSizeOfANumber", "getFileSize 3", "-- Runtime error: Unable to convert: 3 to type: String\n--  In line 1: getFileSize 3\n"},
    {"UniqueNameOfANumber", "uniqueName 3", "-- Runtime error: Unable to convert: 3 to type: String\n--  In line 1: uniqueName 3\n"},
    {"EnvironmentOfAName", "systemTools.getEnvVariable #HOME",
     "-- Runtime error: Unable to convert: #HOME to type: String\n--  In line 1: systemTools.getEnvVariable #HOME\n"},
    {"UnknownFolder", "getDir #nowhere", "-- Runtime error: getDir: no folder #nowhere on this host\n--  In line 1: getDir #nowhere\n"},
    {"RotationOfANumber", "k = Korvane()\nk.rotation = 3",
     "-- Runtime error: Unable to convert: 3 to type: Quat\n--  In line 2: k.rotation = 3\n"},
    {"RotationOfAZeroQuat", "k = Korvane()\nk.rotation = quat 0 0 0 0",
     "-- Runtime error: No rotation in a quat of length 0\n--  In line 2: k.rotation = quat 0 0 0 0\n"},
    {"RotateAboutNoAxis", "k = Korvane()\nrotate k 90 [0, 0, 0]",
     "-- Runtime error: rotate: the axis is [0,0,0]\n--  In line 2: rotate k 90 [0, 0, 0]\n"},
    {"RotateByAnAngleAlone", "k = Korvane()\nrotate k 90",
     "-- Runtime error: Unable to convert: 90 to type: Quat\n--  In line 2: rotate k 90\n"},
    {"QuatAboutNoAxis", "quat 90 [0, 0, 0]", "-- Runtime error: quat: the axis is [0,0,0]\n--  In line 1: quat 90 [0, 0, 0]\n"},
    {"EulerAnglesOfAnInfiniteNumber", "eulerAngles 0 (\"inf\" as float) 0",
     "-- Runtime error: eulerAngles: not a finite number: inf\n--  In line 1: eulerAngles 0 (\"inf\" as float) 0\n"},
    {"QuatOfThreeNumbers", "quat 1 2 3", "-- Runtime error: quat: an angle and an axis, or x y z w\n--  In line 1: quat 1 2 3\n"},
    {"ScaleByANumber", "k = Korvane()\nscale k 2", "-- Runtime error: Unable to convert: 2 to type: Point3\n--  In line 2: scale k 2\n"},
    {"QuatPartOfAString", "q = quat 0 0 0 1\nq.x = \"a\"",
     "-- Runtime error: Unable to convert: \"a\" to type: Number\n--  In line 2: q.x = \"a\"\n"},
    {"LayerOfAResetScene", "fx = LayerManager.newLayerFromName \"fx\"\nresetScene()\nfx.name",
     "-- Runtime error: Attempt to access deleted layer: fx\n--  In line 3: fx.name\n"},
    {"AddANumberToALayer", "(LayerManager.getLayerFromName \"0\").addNode 3",
     "-- Runtime error: Unable to convert: 3 to type: Node\n--  In line 1: (LayerManager.getLayerFromName \"0\").addNode 3\n"},
    {"AddNodeWithoutANode", "(LayerManager.getLayerFromName \"0\").addNode()",
     "-- Runtime error: Argument count error: addNode wanted 1, got 0\n--  In line 1: (LayerManager.getLayerFromName \"0\").addNode()\n"},
    {"UnknownLayerProperty", "k = Korvane()\nk.layer.colour",
     "-- Runtime error: Unknown property: \"colour\" in <Layer:0>\n--  In line 2: k.layer.colour\n"},
    {"LayerOfNoName", "LayerManager.newLayerFromName \"\"",
     "-- Runtime error: Not a layer name: \"\"\n--  In line 1: LayerManager.newLayerFromName \"\"\n"},
    {"UserPropKeyWithEquals", "k = Korvane()\nsetUserProp k \"a=b\" 1",
     "-- Runtime error: setUserProp: the key cannot be stored: \"a=b\"\n--  In line 2: setUserProp k \"a=b\" 1\n"},
    {"UserPropValueOfTwoLines", "k = Korvane()\nsetUserProp k \"a\" \"1\\n2\"",
     "-- Runtime error: setUserProp: the value cannot be stored: \"1\\n2\"\n--  In line 2: setUserProp k \"a\" \"1\\n2\"\n"},
    {"UserPropOfANumber", "getUserProp 3 \"a\"",
     "-- Runtime error: Unable to convert: 3 to type: Node\n--  In line 1: getUserProp 3 \"a\"\n"},
    {"FlushAClosedStream", "f = createFile \"/dev/null\"\nclose f\nflush f",
     "-- Runtime error: Stream is closed: /dev/null\n--  In line 3: flush f\n"},
    {"SleepTooLong", "sleep 1000", "-- Runtime error: sleep: seconds out of range (0 to 60)\n--  In line 1: sleep 1000\n"},
};

// Both tables run through this one fixture, so successes and failures are judged by the same body.
// ScriptTest supplies Run and lastOk.
class SceneIdiom : public ScriptTest, public ::testing::WithParamInterface<Snippet> {};

// Runs once for each row of both tables. A new case needs only a new row, as long as its expected
// text follows the error format the second check looks for.
TEST_P(SceneIdiom, WritesTheExpectedListenerOutput) {
    const Snippet& s = GetParam();
    // The comparison is exact, down to the final newline and number forms such as 2.0 against 2.
    // The script is streamed into the message so that a failing row shows what was run.
    EXPECT_EQ(Run(s.script), s.output) << s.script;
    // Whether the script should have succeeded is derived from the expected text, so rows need no
    // flag of their own. Text holding a line that starts with the "In line" marker means failure,
    // anything else success. This catches a script that writes the right output but ends in the
    // wrong state. It has to follow the Run above, whose outcome lastOk holds.
    EXPECT_EQ(lastOk, std::string(s.output).find("\n--  In line ") == std::string::npos);
}

// Gives each case its row's name in place of an index. GoogleTest wants these names unique within
// one instantiation and made of letters and digits, so a row's name must not hold spaces or
// punctuation.
auto Name = [](const ::testing::TestParamInfo<Snippet>& info) { return std::string(info.param.name); };
// The prefix becomes part of the full test name, as in
// Nodes/SceneIdiom.WritesTheExpectedListenerOutput/ParentAndChildren. It lets one table be
// filtered on its own and keeps equal row names in the two tables from clashing.
INSTANTIATE_TEST_SUITE_P(Nodes, SceneIdiom, ::testing::ValuesIn(kNodes), Name);
INSTANTIATE_TEST_SUITE_P(Failures, SceneIdiom, ::testing::ValuesIn(kFailures), Name);

// The operators on matrices, as the host gives them to the language: a op b where a matrix takes part.
struct MatrixOperation {
    const char* name;
    // Both operands are script source, each evaluated by itself. The operator between them is not
    // script: it goes to the host directly as an Op.
    const char* a;
    mxs::Op op;
    const char* b;
    const char* result;  // as printed; empty: no such operation
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MatrixOperation. Without it a failing case would show the struct as raw bytes, pointers
// included, instead of the row's name.
void PrintTo(const MatrixOperation& m, std::ostream* os) { *os << m.name; }

// Operand order matters. A point times a matrix is defined and takes in the translation: [1,0,0]
// gives the first row [2,0,0] plus the fourth row [0,0,5], so [2,0,5]. A matrix times a point has
// no answer, nor does a number times a matrix. What a script sees for such a case is in kFailures:
// MatrixPlusMatrix ends in a conversion error to Number.
const MatrixOperation kMatrixOperations[] = {
    {"MatrixTimesMatrixIsTheFirstThenTheSecond", "transMatrix [1, 2, 3]", mxs::Op::Mul, "rotateZMatrix 90",
     "(matrix3 [0,1,0] [-1,0,0] [0,0,1] [-2,1,3])"},
    {"PointTimesMatrixMovesThePoint", "[1, 0, 0]", mxs::Op::Mul, "matrix3 [2,0,0] [0,2,0] [0,0,2] [0,0,5]", "[2,0,5]"},
    {"MatrixTimesPointIsNone", "transMatrix [0, 0, 5]", mxs::Op::Mul, "[1, 0, 0]", ""},
    {"MatrixPlusMatrixIsNone", "matrix3 1", mxs::Op::Add, "matrix3 1", ""},
    {"NumberTimesMatrixIsNone", "2", mxs::Op::Mul, "matrix3 1", ""},
};

class MatrixArithmetic : public ScriptTest, public ::testing::WithParamInterface<MatrixOperation> {};

// Asks the object model for the result without the language's own operator handling in between.
// This tells an operation the host does not offer from one that the language turns into an error.
TEST_P(MatrixArithmetic, GivesTheHostsAnswer) {
    const MatrixOperation& m = GetParam();
    mxs::Interpreter interpreter;
    // One interpreter evaluates both operands, and last is the value of the final expression in
    // each text. Each operand must therefore be an expression that yields a value by itself.
    const mxs::Value a = interpreter.Run(platform::Utf8ToWide(m.a)).last, b = interpreter.Run(platform::Utf8ToWide(m.b)).last;
    // An empty optional means the host has no such operation. It is an ordinary answer and not an
    // exception, which is why no error is caught here.
    const std::optional<mxs::Value> result = mxs::Model().Arithmetic(m.op, a, b);
    // No result is mapped to the empty string, the table's mark for a missing operation, so one
    // comparison serves both kinds of row. Otherwise the value is compared in its printed form,
    // the same form the scripts in kNodes write.
    EXPECT_EQ(result ? platform::WideToUtf8(mxs::PrintForm(*result)) : "", m.result);
}

INSTANTIATE_TEST_SUITE_P(Table, MatrixArithmetic, ::testing::ValuesIn(kMatrixOperations),
                         [](const ::testing::TestParamInfo<MatrixOperation>& info) { return std::string(info.param.name); });

// Equality goes by content: the matrices compared come from separate calls, yet the unit matrix
// equals a translation by [0,0,0]. The type counts as well, since eulerAngles 0 0 0 is no turn at
// all and is still unequal to the unit matrix.
TEST_F(ScriptTest, MatricesAreEqualWhenTheirRowsAre) {
    mxs::Interpreter interpreter;
    auto value = [&](const wchar_t* text) { return interpreter.Run(text).last; };
    const mxs::Value identity = value(L"matrix3 1");
    EXPECT_TRUE(mxs::Model().Equal(identity, value(L"transMatrix [0, 0, 0]")));
    EXPECT_TRUE(mxs::Model().Equal(identity, identity));
    EXPECT_FALSE(mxs::Model().Equal(identity, value(L"matrix3 0")));
    EXPECT_FALSE(mxs::Model().Equal(identity, value(L"eulerAngles 0 0 0")));
    // Turns of 90 and -90 degrees have rows that differ only in sign, [0,1,0] and [-1,0,0] against
    // [0,-1,0] and [1,0,0]. A comparison by magnitude would wrongly call them equal.
    EXPECT_FALSE(mxs::Model().Equal(value(L"rotateZMatrix 90"), value(L"rotateZMatrix -90")));
}

// append on a node's children parents the node, as the language's append asks the host to.
TEST_F(ScriptTest, AppendingToANodesChildrenParentsTheNode) {
    // The same interpreter serves the whole test, because k, j and i are set in one Run and used
    // by name in later ones. A new interpreter for each snippet would not share those variables.
    mxs::Interpreter interpreter;
    auto value = [&](const wchar_t* text) { return interpreter.Run(text).last; };
    // An assertion that ends the test, since everything below needs the three nodes. The order of
    // creation fixes the names that the messages further down expect: k is Korvane001 and j is
    // Korvane002.
    ASSERT_TRUE(interpreter.Run(L"k = Korvane(); j = Korvane(); i = Korvane()").ok);
    // Fetched before anything is appended and kept for the rest of the test. When it is printed
    // later it must show j, so the value follows the node's present children and is not a list
    // frozen at this point.
    const mxs::Value children = value(L"k.children");
    EXPECT_TRUE(mxs::Model().Append(children, value(L"j")));
    EXPECT_TRUE(mxs::Model().Append(children, value(L"j")));  // once a child, it stays one
    // Two appends of the same node leave a count of 1, so a repeated append neither fails nor adds
    // a second entry.
    EXPECT_EQ(platform::WideToUtf8(mxs::PrintForm(value(L"#(j.parent.name, k.children.count)"))), "#(\"Korvane001\", 1)");
    EXPECT_EQ(platform::WideToUtf8(mxs::PrintForm(children)), platform::WideToUtf8(mxs::PrintForm(value(L"#(j)"))));
    // False means the host declines and has changed nothing, which leaves the append to the
    // language's own arrays. The check on i.parent confirms that no node was parented on the way.
    EXPECT_FALSE(mxs::Model().Append(value(L"#(k)"), value(L"i")));  // a plain array is no node's children
    EXPECT_EQ(platform::WideToUtf8(mxs::PrintForm(value(L"i.parent"))), "undefined");
    // The node j is already a child of k, so putting k under j would close a loop. The call must
    // throw, and ADD_FAILURE is reached only if it returns. Catching the error by hand rather than
    // expecting a throw lets the message be compared too.
    try {
        mxs::Model().Append(value(L"j.children"), value(L"k"));
        ADD_FAILURE() << "a cycle was made";
    } catch (const mxs::RuntimeError& e) {
        EXPECT_EQ(platform::WideToUtf8(e.message), "Cannot make Korvane001 a child of itself or of its own child");
    }
    // The number is built as a value and not evaluated from script, yet the message equals the one
    // in the AppendANumberToChildren row. The conversion check therefore sits in the host's Append
    // and not in the language's append.
    try {
        mxs::Model().Append(children, mxs::Value::Int(3));
        ADD_FAILURE() << "a number became a child";
    } catch (const mxs::RuntimeError& e) {
        EXPECT_EQ(platform::WideToUtf8(e.message), "Unable to convert: 3 to type: Node");
    }
}

// Files, folders and settings files in a folder of the test's own.
TEST_F(ScriptTest, FileAndSettingsFunctionsWorkOnRealFiles) {
    // Five bytes, which getFileSize below reports as 5L. A file that does not exist gives
    // undefined instead of a size of 0.
    folder.Write("a.txt", "12345");
    const std::string f = folder.Path();
    // The steps build on each other, so their order matters. The first copyFile makes b.txt and
    // the second returns false because b.txt is already there. The rename then moves it away, so
    // doesFileExist finds no b.txt. With getINISetting, fewer arguments ask for more: file,
    // section and key give a value, file and section give the key names, and the file alone gives
    // the section names. A missing key or a missing file both read as an empty string, without an
    // error.
    EXPECT_EQ(Run("p = @\"" + f + "\"\n"
                  "print (getFileSize (p + \"/a.txt\"))\nprint (getFileSize (p + \"/none.txt\"))\n"
                  "print (copyFile (p + \"/a.txt\") (p + \"/b.txt\"))\nprint (copyFile (p + \"/a.txt\") (p + \"/b.txt\"))\n"
                  "print (renameFile (p + \"/b.txt\") (p + \"/c.txt\"))\nprint (doesFileExist (p + \"/b.txt\"))\n"
                  "print (doesDirectoryExist p)\nprint (doesDirectoryExist (p + \"/a.txt\"))\n"
                  "print (classOf (getFileModDate (p + \"/a.txt\")))\nprint (getFileModDate (p + \"/none.txt\"))\n"
                  "print (makeDir (p + \"/x/y\") all:true)\nprint (doesDirectoryExist (p + \"/x/y\"))\n"
                  "ini = p + \"/s.ini\"\nsetINISetting ini \"Shots\" \"count\" 3\nsetINISetting ini \"Shots\" \"name\" \"a\"\n"
                  "setINISetting ini \"Other\" \"x\" 1.5\nsetINISetting ini \"Shots\" \"count\" 4\n"
                  "print (getINISetting ini \"Shots\" \"count\")\nprint (getINISetting ini \"Shots\")\n"
                  "print (getINISetting ini)\nprint (hasINISetting ini \"Shots\" \"name\")\nprint (hasINISetting ini \"None\")\n"
                  "print (getINISetting ini \"Shots\" \"missing\")\nprint (getINISetting (p + \"/none.ini\") \"a\" \"b\")\n"),
              "5L\nundefined\ntrue\nfalse\ntrue\nfalse\ntrue\nfalse\nString\nundefined\ntrue\ntrue\n"
              "\"4\"\n#(\"count\", \"name\")\n#(\"Shots\", \"Other\")\ntrue\nfalse\n\"\"\n\"\"\n");
    // Checks the bytes on disk and not only what the functions read back. Setting count a second
    // time replaced its value in place, so it still stands before name, and Shots still stands
    // before Other. If the file cannot be read, value_or turns that into an empty string and the
    // comparison fails normally.
    EXPECT_EQ(platform::ReadFileBytes(folder.Wide("s.ini")).value_or(""), "[Shots]\ncount=4\nname=a\n[Other]\nx=1.5\n");
}

// Uses an interpreter of its own because file writing is switched off per interpreter, before any
// script runs.
TEST_F(ScriptTest, SettingsFilesAreNotWrittenWhenWritingIsOff) {
    mxs::Interpreter interpreter;
    interpreter.SetFileWriting(false);
    const std::wstring ini = folder.Wide("s.ini");
    // Each call must end in an error, not merely return false. That tells the switch apart from a
    // missing source file: s.ini does not exist, and in the FilesWhereNoneCanBe row copyFile and
    // renameFile on a missing file just return false and the script goes on.
    for (const std::wstring& call : {L"setINISetting @\"" + ini + L"\" \"a\" \"b\" 1", L"copyFile @\"" + ini + L"\" \"x\"",
                                     L"renameFile @\"" + ini + L"\" \"x\""})
        EXPECT_FALSE(interpreter.Run(call, {false, true}).ok) << platform::WideToUtf8(call);
    // An error alone would not prove that nothing was written, so the disk is checked as well. Of
    // the three calls, setINISetting is the one that would have created this file.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/s.ini"));
}

// The mesh an object shows: a copy at the script's time, whatever the object does later.
TEST_F(ScriptTest, TheMeshAnObjectShowsAtTheScriptsTime) {
    // The files must exist before the script names the first of them. The sequence gives the
    // object a different shape at different times, which the vertex comparisons below depend on.
    WriteSequence(1, 3);
    // Vertex 3 is read three ways. The value a comes from m, taken before the slider moves, and b
    // from a fresh mesh at time 2, which lies further from the origin. The value c is a snapshot
    // at time 0 and equals a, so "at time" overrides the slider. Reading m again still gives a,
    // which shows that the move to time 2 did not touch the mesh already taken.
    EXPECT_EQ(Run("k = Korvane filename:\"" + Shot(1) + "\"\nm = k.mesh\nprint m\nprint (classOf m)\n"
                  "print #(getNumVerts m, getNumFaces m, m.numVerts, m.numFaces)\nprint (getFace m 1)\n"
                  "a = getVert m 3\nsliderTime = 2\nb = getVert k.mesh 3\nc = at time 0 getVert (snapshotAsMesh k) 3\n"
                  "print (length a < length b)\nprint (a == c)\nprint (a == getVert m 3)\n"),
              "TriMesh (3 vertices, 1 faces)\nTriMesh\n#(3, 1, 3, 1)\n[1,2,3]\ntrue\ntrue\ntrue\n");
    // The scene lasts from one Run to the next within a test, so the node made above is found
    // again by name. Indices start at 1: with three vertices, 4 is the first one past the end, and
    // the face index 0 in the next check is the one just before the first.
    EXPECT_EQ(Run("k = $Korvane001\nm = k.mesh\ngetVert m 4"),
              "-- Runtime error: Vertex index out of range: 4\n--  In line 3: getVert m 4\n");
    EXPECT_EQ(Run("getFace $Korvane001.mesh 0"), "-- Runtime error: Face index out of range: 0\n--  In line 1: getFace $Korvane001.mesh 0\n");
    // A node is not converted to its mesh on its own. The script has to ask for .mesh, as the
    // checks above do, or gets this conversion error.
    EXPECT_EQ(Run("getNumVerts $Korvane001"),
              "-- Runtime error: Unable to convert: $Korvane:Korvane001 @ [0.000000,0.000000,0.000000] to type: TriMesh\n"
              "--  In line 1: getNumVerts $Korvane001\n");
}

// User properties and layers are kept with the scene file.
TEST_F(ScriptTest, UserPropertiesAndLayersSurviveASavedScene) {
    const std::string scene = folder.Path() + "/props.kvs";
    // The layer count of 1 printed after resetScene shows that the FX layer was gone, so what is
    // read after loadScene can only come from the file. Only Korvane001 was given a property and a
    // layer. Korvane002 must come back with an empty buffer and on layer 0, which would reveal
    // data restored to the wrong node.
    EXPECT_EQ(Run("a = Korvane(); b = Korvane()\nsetUserProp a \"shot\" \"sh010\"\n"
                  "(LayerManager.newLayerFromName \"FX\").addNode a\nsaveScene @\"" + scene + "\"\n"
                  "resetScene()\nprint LayerManager.count\nloadScene @\"" + scene + "\"\n"
                  "print #(getUserProp $Korvane001 \"shot\", getUserPropBuffer $Korvane002)\n"
                  "print #($Korvane001.layer.name, $Korvane002.layer.name, LayerManager.count)"),
              "1\n#(\"sh010\", \"\")\n#(\"FX\", \"0\", 2)\n");
    GetCOREInterface()->SetCurFilePath(L"");  // the next test has no scene file yet
}

// A scene saved or loaded by a relative name is known by its whole path.
TEST_F(ScriptTest, ARelativeSceneNameIsKnownByItsWholePath) {
    // The working folder belongs to the whole process and not to this test, so it is kept here and
    // put back at the end.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    folder.MakeFolder("out");
    // Read back from the system instead of reusing folder.Path(), since the two may spell the same
    // folder differently, for instance when a symbolic link is resolved. The expected text must
    // match the spelling the host gets when it completes a relative name.
    const std::string here = std::filesystem::current_path().string();
    // The second name goes through "out/.." and must still give the same folder, so the path is
    // normalised as well as made absolute. Note the two forms: maxFilePath ends in a slash, while
    // getDir #scene does not.
    EXPECT_EQ(Run("Korvane()\nsaveScene \"out/a.kvs\"\nprint #(maxFilePath, maxFileName, getDir #scene)\n"
                  "loadScene \"out/../out/a.kvs\"\nprint maxFilePath"),
              "#(\"" + here + "/out/\", \"a.kvs\", \"" + here + "/out\")\n\"" + here + "/out/\"\n");
    // Reached even when the comparison above fails, because EXPECT_EQ lets the test go on. An
    // ASSERT there would leave later tests in this test's folder.
    std::filesystem::current_path(before);
    // Clears the scene's path for the tests that follow. FoldersAndTheEnvironment expects the
    // scene folder to equal the current one, which does not hold while the path of a saved scene
    // such as out/a.kvs is set.
    GetCOREInterface()->SetCurFilePath(L"");
}

TEST_F(ScriptTest, FoldersAndTheEnvironment) {
    // Sets the variable in this process, replacing any value it already has, so the result does
    // not depend on the shell that started the tests. The second name in the script is left unset
    // and must give undefined, not an empty string.
    setenv("KORVANE_SCRIPT_TEST", "set", 1);
    // With no scene file, getDir #scene falls back to the current folder, hence the comparison.
    // The temporary folder differs between machines, so only its type is checked.
    EXPECT_EQ(Run("print (systemTools.getEnvVariable \"KORVANE_SCRIPT_TEST\")\n"
                  "print (systemTools.getEnvVariable \"KORVANE_SCRIPT_TEST_NONE\")\n"
                  "print (sysInfo.currentDir == (getDir #scene))\nprint (classOf (getDir #temp))"),
              "\"set\"\nundefined\ntrue\nString\n");
}

}  // namespace
