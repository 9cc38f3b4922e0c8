/*
 * Keeps a transform in a shared script value and gives scripts its parts, products, comparison and
 * text. Reads go through MatrixOf, which checks the value's tag before casting its data and fails
 * the script on another kind. Setting a row copies the transform into a fresh value, while the
 * identity function writes into the shared one. Rotation and scale parts, and the turns about one
 * axis, are worked out by the functions of Rotations. AddMatrixFunctions puts the script functions
 * into a table for the interpreter.
 */
#include "host/script/scene/Matrices.h"

#include <cmath>

#include "host/script/scene/Rotations.h"

namespace mxs {

namespace {

// A transform as a value. Its holders share it: identity changes it for all of them, as append
// changes a string; a part set (m.row1 = p) makes a new one.
struct MatrixValue : SharedData {
    Matrix3 tm;
};

// Marks a host value as a matrix, and ClassOf hands the same text to scripts as the class name. It
// must differ from the tags of other host values, or the cast below would read the wrong struct.
const wchar_t* const kMatrixText = L"Matrix3";

// The result is writable and refers to the data that the value's holders share. The tag check must
// stay ahead of the cast, which checks nothing itself.
Matrix3& SharedMatrixOf(const Value& v) {
    if (!IsMatrix(v)) WrongType(v, L"Matrix3");
    return static_cast<MatrixValue&>(*v.ref).tm;
}

// The row a part names: row1 ... row4, translation (row 4); -1 for none.
int MatrixRow(const std::wstring& key) {
    // The size test comes first so that key[3] exists. row1 gives L'1' - L'1' = 0 and row4 gives
    // 3; row5 falls through to the next line and ends as -1.
    if (key.size() == 4 && key.compare(0, 3, L"row") == 0 && key[3] >= L'1' && key[3] <= L'4') return key[3] - L'1';
    return key == L"translation" || key == L"pos" ? 3 : -1;
}

Vector3 ToVector(const Point3& p) { return {p.x, p.y, p.z}; }

Point3 PointArg(const Value& v) {
    if (v.kind != Value::Kind::Point3) WrongType(v, L"Point3");
    return Point3(v.p.x, v.p.y, v.p.z);
}

// A turn about one axis (0 x, 1 y, 2 z) by degrees.
Value AxisTurn(int axis, const Value& degrees, const wchar_t* caller) {
    // Two angles stay 0, so their turns are identities in EulerMatrix: axis 2 with 90 degrees
    // gives {0, 0, 90}, which takes the x axis to [0,1,0].
    double turn[3] = {0, 0, 0};
    turn[axis] = NumberArg(degrees);
    if (!std::isfinite(turn[axis])) Interpreter::Fail(std::wstring(caller) + L": not a finite number: " + PrintForm(degrees));
    return MatrixValueOf(EulerMatrix(turn));
}

// Compares with a default Matrix3, which is the identity; matrix3 1 and the identity function rely
// on the same default.
bool IsIdentity(const Matrix3& tm) {
    const Matrix3 identity;
    for (int row = 0; row < 4; ++row)
        if (!(tm.row[row] == identity.row[row])) return false;
    return true;
}

}  // namespace

bool IsMatrix(const Value& v) { return v.kind == Value::Kind::HostValue && v.Text() == kMatrixText; }

// Copies tm into new shared data, so later changes to the caller's matrix do not reach the value.
Value MatrixValueOf(const Matrix3& tm) {
    auto* data = new MatrixValue;
    Value v = Value::Shared(Value::Kind::HostValue, data);
    data->text = kMatrixText;
    data->tm = tm;
    return v;
}

// The reference points into the shared data: it lasts while some value holds that data, and a
// later identity call shows through it.
const Matrix3& MatrixOf(const Value& v) { return SharedMatrixOf(v); }

// The keys are compared as lower case. translationpart reads the same translation as row4, but
// WithMatrixPart knows just the row names, so the three names ending in part can be read and not
// set.
std::optional<Value> MatrixPart(const Value& m, const std::wstring& key) {
    const int row = MatrixRow(key);
    if (row >= 0) return Value::Point(ToVector(MatrixOf(m).GetRow(row)));
    if (key == L"translationpart") return Value::Point(ToVector(MatrixOf(m).GetTrans()));
    if (key == L"rotationpart") return QuatOfMatrix(MatrixOf(m));
    if (key == L"scalepart") return Value::Point(ToVector(ScaleOfMatrix(MatrixOf(m))));
    return std::nullopt;
}

std::optional<Value> WithMatrixPart(const Value& m, const std::wstring& key, const Value& part) {
    const int row = MatrixRow(key);
    if (row < 0) return std::nullopt;
    // Works on a copy, so other holders of m keep their rows; the caller has to store the returned
    // value for the change to count.
    Matrix3 tm = MatrixOf(m);
    tm.SetRow(row, PointArg(part));
    return MatrixValueOf(tm);
}

std::wstring DescribeMatrix(const Value& m) {
    std::wstring out = L"(matrix3";
    for (int row = 0; row < 4; ++row) out += L" " + PrintForm(Value::Point(ToVector(MatrixOf(m).GetRow(row))));
    return out + L")";
}

std::optional<Value> MatrixArithmetic(Op op, const Value& a, const Value& b) {
    if (op != Op::Mul || !IsMatrix(b)) return std::nullopt;
    if (IsMatrix(a)) return MatrixValueOf(MatrixOf(a) * MatrixOf(b));
    // The point is the left operand and the translation applies: [1,0,0] * transMatrix [5,0,0]
    // gives [6,0,0]. A matrix times a point gets no result here.
    if (a.kind == Value::Kind::Point3) return Value::Point(ToVector(MatrixOf(b).PointTransform(PointArg(a))));
    return std::nullopt;
}

bool EqualMatrices(const Value& a, const Value& b) {
    if (!IsMatrix(a) || !IsMatrix(b)) return false;
    for (int row = 0; row < 4; ++row)
        if (!(MatrixOf(a).row[row] == MatrixOf(b).row[row])) return false;
    return true;
}

void AddMatrixFunctions(BuiltinTable& t) {
    // matrix3 1 (identity), matrix3 0 (zero), matrix3 row1 row2 row3 row4 (points)
    t.push_back({L"matrix3", 1, 4, L"", [](Interpreter&, const CallArguments& a) {
                     Matrix3 tm;
                     // The table lets one to four arguments through, so two or three must be
                     // turned away below, before the loop reads positional[3].
                     if (a.positional.size() == 1) {
                         const int which = IntArg(a.positional[0]);
                         if (which != 0 && which != 1) Interpreter::Fail(L"matrix3: 0 or 1, or four rows");
                         if (which == 0)
                             for (int row = 0; row < 4; ++row) tm.SetRow(row, Point3(0, 0, 0));
                         return MatrixValueOf(tm);
                     }
                     if (a.positional.size() != 4) Interpreter::Fail(L"matrix3: 0 or 1, or four rows");
                     for (int row = 0; row < 4; ++row) tm.SetRow(row, PointArg(a.positional[row]));
                     return MatrixValueOf(tm);
                 }});
    // identity m: m becomes the identity, for every holder of it; the node a transform came
    // from keeps its own.
    t.push_back({L"identity", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     // Writes through the reference instead of making a value, then returns the
                     // argument itself, so the result shares its data too.
                     SharedMatrixOf(a.positional[0]) = Matrix3();
                     return a.positional[0];
                 }});
    t.push_back({L"isIdentity", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return Value::Bool(IsIdentity(MatrixOf(a.positional[0])));
                 }});
    t.push_back({L"inverse", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     const Matrix3& tm = MatrixOf(a.positional[0]);
                     // The determinant of the three axis rows; translation has no part in it. Axes
                     // stretched by 2, 3 and 4 give 24, and a flattened axis gives 0, which fails
                     // the script before Inverse is asked to divide by it.
                     const float det = DotProd(tm.row[0], CrossProd(tm.row[1], tm.row[2]));
                     if (!(det != 0.0f) || !std::isfinite(det))
                         Interpreter::Fail(L"inverse: the matrix has no inverse: " + DescribeMatrix(a.positional[0]));
                     return MatrixValueOf(tm.Inverse());
                 }});
    t.push_back({L"transMatrix", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return MatrixValueOf(Matrix3::Translation(PointArg(a.positional[0])));
                 }});
    t.push_back({L"scaleMatrix", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     return MatrixValueOf(Matrix3::Scale(PointArg(a.positional[0])));
                 }});
    t.push_back({L"rotateXMatrix", 1, 1, L"",
                 [](Interpreter&, const CallArguments& a) { return AxisTurn(0, a.positional[0], L"rotateXMatrix"); }});
    t.push_back({L"rotateYMatrix", 1, 1, L"",
                 [](Interpreter&, const CallArguments& a) { return AxisTurn(1, a.positional[0], L"rotateYMatrix"); }});
    t.push_back({L"rotateZMatrix", 1, 1, L"",
                 [](Interpreter&, const CallArguments& a) { return AxisTurn(2, a.positional[0], L"rotateZMatrix"); }});
}

}  // namespace mxs
