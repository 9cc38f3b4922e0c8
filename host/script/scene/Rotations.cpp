/*
 * Keeps rotations as shared script values, either Euler angles in degrees or a quaternion, and
 * converts both through a rotation matrix. RotationMatrix turns either form into axis rows, and
 * QuatOfMatrix and EulerOfMatrix go back from rows once Unscaled has taken their lengths out.
 * WithRotation and WithScale use the same pieces to replace one part of a node's transform and
 * keep the rest. The script functions check that numbers are finite before storing them in a
 * rotation. Setting a part makes a new value, so other holders keep the old numbers.
 */
#include "host/script/scene/Rotations.h"

#include <cmath>
#include <algorithm>
#include <cwchar>

#include "host/INode.h"
#include "host/script/scene/SceneBinding.h"

namespace mxs {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One struct serves both kinds, and the text set by MakeRotation tells them apart. Code that reads
// q must know the kind first, since the same slots hold degrees in one and sines and cosines of
// half angles in the other.
struct RotationValue : SharedData {
    double q[4] = {0, 0, 0, 1};  // eulerAngles: x y z in degrees; quat: x y z w
};

const wchar_t* const kEulerText = L"EulerAngles";
const wchar_t* const kQuatText = L"Quat";

bool IsEuler(const Value& v) { return v.kind == Value::Kind::HostValue && v.Text() == kEulerText; }
bool IsQuat(const Value& v) { return v.kind == Value::Kind::HostValue && v.Text() == kQuatText; }

// The cast is unchecked: the value must already have passed IsEuler, IsQuat or IsRotation. The
// pointer reads the shared data and lasts no longer than it.
const double* PartsOf(const Value& v) { return static_cast<const RotationValue&>(*v.ref).q; }

// Euler callers leave w at 0, and DescribeRotation and RotationPart do not show it for that kind.
Value MakeRotation(const wchar_t* text, double x, double y, double z, double w = 0) {
    auto* data = new RotationValue;
    Value v = Value::Shared(Value::Kind::HostValue, data);
    data->text = text;
    data->q[0] = x, data->q[1] = y, data->q[2] = z, data->q[3] = w;
    return v;
}

// A matrix entry; what rounding leaves of an exact zero (cos 90) is zero.
float Entry(double v) { return std::abs(v) < 1e-12 ? 0.0f : float(v); }

// The rotation matrix of a quaternion, taken as unit (rows: the images of the axes).
Matrix3 QuatMatrix(const double* q) {
    // Scripts may store a quat of any length, so it is brought to length 1 here: (0, 0, 2, 2) has
    // length 2.83 and becomes (0, 0, 0.707, 0.707), a quarter turn about z. The test is written as
    // !(norm > 0) so that an undefined length fails as well.
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(norm > 0) || !std::isfinite(norm)) Interpreter::Fail(L"No rotation in a quat of length 0");
    const double x = q[0] / norm, y = q[1] / norm, z = q[2] / norm, w = q[3] / norm;
    Matrix3 m;
    // With that quarter turn the first row is (1 - 2 * 0.5, 2 * 0.5, 0) = (0, 1, 0): the x axis
    // lands on y.
    m.row[0] = Point3(Entry(1 - 2 * (y * y + z * z)), Entry(2 * (x * y + w * z)), Entry(2 * (x * z - w * y)));
    m.row[1] = Point3(Entry(2 * (x * y - w * z)), Entry(1 - 2 * (x * x + z * z)), Entry(2 * (y * z + w * x)));
    m.row[2] = Point3(Entry(2 * (x * z + w * y)), Entry(2 * (y * z - w * x)), Entry(1 - 2 * (x * x + y * y)));
    return m;
}

Matrix3 RotationMatrix(const Value& v) {
    if (IsQuat(v)) return QuatMatrix(PartsOf(v));
    if (IsEuler(v)) return EulerMatrix(PartsOf(v));
    WrongType(v, L"Quat");
}

// The axes of tm with their lengths taken out (a zero axis stays zero).
Matrix3 Unscaled(const Matrix3& tm) {
    // Row 3 keeps the default of zero, so the translation is dropped; WithScale puts it back from
    // tm.
    Matrix3 m;
    for (int i = 0; i < 3; ++i) {
        const float length = tm.row[i].Length();
        // A row (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The zero case is kept apart to
        // avoid dividing by 0, which would spread undefined numbers through the angles.
        m.row[i] = length > 0 ? tm.row[i] / length : tm.row[i];
    }
    return m;
}

Value EulerOfMatrix(const Matrix3& tm) {
    const Matrix3 m = Unscaled(tm);
    // In the product x, then y, then z, the first row is (cos b cos c, cos b sin c, -sin b), so
    // its z gives the y angle by itself. Rounding can push it slightly past 1, where asin is
    // undefined, hence the clamp.
    const double sinB = std::clamp(-double(m.row[0].z), -1.0, 1.0);
    double a = 0, c = 0;
    // Near a quarter turn of y, cos b nears 0 and both atan2 calls would work on rounding noise.
    // The limit is about 0.08 degrees away from 90.
    if (std::abs(sinB) < 0.999999) {
        a = std::atan2(m.row[1].z, m.row[2].z);
        c = std::atan2(m.row[0].y, m.row[0].x);
    } else {  // y turned a quarter: x and z turn about one axis, all of it given to x
        // With c taken as 0 the second row is (sin a sin b, cos a, sin a cos b). sin b is 1 or -1
        // here, so multiplying by it once more leaves sin a with the right sign.
        a = std::atan2(m.row[1].x * sinB, m.row[1].y);
    }
    return MakeRotation(kEulerText, a * 180 / kPi, std::asin(sinB) * 180 / kPi, c * 180 / kPi);
}

std::wstring PartText(double v) {
    if (std::abs(v) < 5e-7) v = 0;  // no -4.37114e-08 for a turn that is whole
    wchar_t text[64];
    // %g keeps six significant digits, so 45.0000001 prints as 45; the printed text can be less
    // exact than the stored number.
    std::swprintf(text, 64, L"%g", v);
    return text;
}

Point3 PointArg(const Value& v) {
    if (v.kind != Value::Kind::Point3) WrongType(v, L"Point3");
    return Point3(v.p.x, v.p.y, v.p.z);
}

// A number of a rotation: an infinite or undefined one would turn every vertex to nowhere.
double FiniteArg(const Value& v, const wchar_t* caller) {
    const double number = NumberArg(v);
    if (!std::isfinite(number)) Interpreter::Fail(std::wstring(caller) + L": not a finite number: " + PrintForm(v));
    return number;
}

// The quat of a turn by an angle in degrees about an axis; caller names the function.
Value AxisAngleQuat(const Value& degrees, const Value& axis, const wchar_t* caller) {
    // Half the angle goes into the quat: 90 degrees about [0,0,2] has the unit axis [0,0,1] and
    // gives (0, 0, 0.707, 0.707). The length test must come before Normalize, as a zero axis has
    // no direction.
    const double angle = FiniteArg(degrees, caller) * kPi / 180;
    const Point3 direction = PointArg(axis);
    if (direction.Length() == 0) Interpreter::Fail(std::wstring(caller) + L": the axis is [0,0,0]");
    const Point3 unit = direction.Normalize();
    const double s = std::sin(angle / 2);
    return MakeRotation(kQuatText, unit.x * s, unit.y * s, unit.z * s, std::cos(angle / 2));
}

}  // namespace

Matrix3 EulerMatrix(const double* degrees) {
    // Each of the three matrices starts as the identity, so just the two rows that its turn moves
    // are filled. By 90 degrees about x, row 1 becomes (0, 0, 1): y goes to z. Entry makes the
    // tiny cosine an exact 0.
    const double a = degrees[0] * kPi / 180, b = degrees[1] * kPi / 180, c = degrees[2] * kPi / 180;
    Matrix3 rx, ry, rz;
    rx.row[1] = Point3(0, Entry(std::cos(a)), Entry(std::sin(a)));
    rx.row[2] = Point3(0, Entry(-std::sin(a)), Entry(std::cos(a)));
    ry.row[0] = Point3(Entry(std::cos(b)), 0, Entry(-std::sin(b)));
    ry.row[2] = Point3(Entry(std::sin(b)), 0, Entry(std::cos(b)));
    rz.row[0] = Point3(Entry(std::cos(c)), Entry(std::sin(c)), 0);
    rz.row[1] = Point3(Entry(-std::sin(c)), Entry(std::cos(c)), 0);
    // Points are row vectors, so the leftmost factor acts first. Another order would give another
    // rotation, and EulerOfMatrix reads its angles from this one.
    return rx * ry * rz;
}

bool IsRotation(const Value& v) { return IsEuler(v) || IsQuat(v); }

// Finds the largest usable part of the quat first and divides the others by it, so the divisor
// stays well away from 0. The signs of the differences match the row layout of QuatMatrix and must
// change together with it.
Value QuatOfMatrix(const Matrix3& tm) {
    const Matrix3 m = Unscaled(tm);
    const double m00 = m.row[0].x, m01 = m.row[0].y, m02 = m.row[0].z;
    const double m10 = m.row[1].x, m11 = m.row[1].y, m12 = m.row[1].z;
    const double m20 = m.row[2].x, m21 = m.row[2].y, m22 = m.row[2].z;
    double x, y, z, w;
    const double trace = m00 + m11 + m22;
    if (trace > 0) {
        // For a quarter turn about z the trace is 1, so s = 0.5 / sqrt(2) = 0.354, w = 0.25 / s =
        // 0.707 and z = (1 - -1) * s = 0.707.
        const double s = 0.5 / std::sqrt(trace + 1);
        w = 0.25 / s, x = (m12 - m21) * s, y = (m20 - m02) * s, z = (m01 - m10) * s;
    } else if (m00 >= m11 && m00 >= m22) {
        // Taken when w is small or 0 and x is the largest part. A half turn about x has the
        // diagonal 1, -1, -1, so s = 2 * sqrt(4) = 4, x = 1 and w = 0; the next two branches do
        // the same for y and z.
        const double s = 2 * std::sqrt(1 + m00 - m11 - m22);
        w = (m12 - m21) / s, x = 0.25 * s, y = (m10 + m01) / s, z = (m20 + m02) / s;
    } else if (m11 >= m22) {
        const double s = 2 * std::sqrt(1 + m11 - m00 - m22);
        w = (m20 - m02) / s, x = (m10 + m01) / s, y = 0.25 * s, z = (m21 + m12) / s;
    } else {
        const double s = 2 * std::sqrt(1 + m22 - m00 - m11);
        w = (m01 - m10) / s, x = (m20 + m02) / s, y = (m21 + m12) / s, z = 0.25 * s;
    }
    if (w < 0) x = -x, y = -y, z = -z, w = -w;  // one of the two quats of a rotation: w >= 0
    return MakeRotation(kQuatText, x, y, z, w);
}

// Lengths carry no sign, so an axis that points the opposite way gives the same factor.
Point3 ScaleOfMatrix(const Matrix3& tm) { return Point3(tm.row[0].Length(), tm.row[1].Length(), tm.row[2].Length()); }

Matrix3 WithRotation(const Matrix3& tm, const Value& rotation) {
    const Point3 scale = ScaleOfMatrix(tm);
    Matrix3 m = RotationMatrix(rotation);
    // The new rows have length 1, so multiplying by the old lengths restores the scale. The rows
    // come out at right angles to each other, even if those of tm were not.
    for (int i = 0; i < 3; ++i) m.row[i] = m.row[i] * scale[i];
    m.row[3] = tm.row[3];
    return m;
}

Matrix3 WithScale(const Matrix3& tm, const Point3& scale) {
    // The old lengths go first, so scale replaces them instead of multiplying them. An axis of
    // length 0 has no direction left and stays zero whatever its factor.
    Matrix3 m = Unscaled(tm);
    for (int i = 0; i < 3; ++i) m.row[i] = m.row[i] * scale[i];
    m.row[3] = tm.row[3];
    return m;
}

std::optional<Value> RotationPart(const Value& v, const std::wstring& key) {
    // Read before the kind is known, so v must be a rotation; GetProperty tests that first.
    const double* q = PartsOf(v);
    if (key == L"x" || key == L"y" || key == L"z" || (key == L"w" && IsQuat(v))) {
        // x, y and z follow each other as characters, giving 0, 1 and 2; w comes before x and
        // needs its own case.
        const int n = key == L"w" ? 3 : key[0] - L'x';
        return Value::Float(q[n]);
    }
    if (IsQuat(v) && (key == L"angle" || key == L"axis")) {
        // w is the cosine of half the angle: 0.707 gives 45 degrees, and doubling makes the angle
        // 90. The clamp keeps acos defined for a w outside -1 to 1.
        const double half = std::acos(std::clamp(q[3], -1.0, 1.0));
        const double s = std::sin(half);
        if (key == L"angle") return Value::Float(2 * half * 180 / kPi);
        if (s < 1e-9) return Value::Point({0, 0, 1});  // no turn: any axis
        return Value::Point({float(q[0] / s), float(q[1] / s), float(q[2] / s)});
    }
    return std::nullopt;
}

std::optional<Value> WithRotationPart(const Value& v, const std::wstring& key, const Value& part) {
    if (!(key == L"x" || key == L"y" || key == L"z" || (key == L"w" && IsQuat(v)))) return std::nullopt;
    const double number = FiniteArg(part, IsQuat(v) ? L"quat" : L"eulerAngles");
    const double* q = PartsOf(v);
    // The change goes into a copy, unlike identity on a matrix, so variables that share the old
    // rotation do not change.
    Value changed = MakeRotation(IsQuat(v) ? kQuatText : kEulerText, q[0], q[1], q[2], q[3]);
    static_cast<RotationValue&>(*changed.ref).q[key == L"w" ? 3 : key[0] - L'x'] = number;
    return changed;
}

std::wstring DescribeRotation(const Value& v) {
    const double* q = PartsOf(v);
    if (IsEuler(v)) return L"(eulerAngles " + PartText(q[0]) + L" " + PartText(q[1]) + L" " + PartText(q[2]) + L")";
    return L"(quat " + PartText(q[0]) + L" " + PartText(q[1]) + L" " + PartText(q[2]) + L" " + PartText(q[3]) + L")";
}

void AddRotationFunctions(BuiltinTable& t) {
    t.push_back({L"eulerAngles", 3, 3, L"", [](Interpreter&, const CallArguments& a) {
                     return MakeRotation(kEulerText, FiniteArg(a.positional[0], L"eulerAngles"),
                                         FiniteArg(a.positional[1], L"eulerAngles"), FiniteArg(a.positional[2], L"eulerAngles"));
                 }});
    // quat x y z w, or quat angle axis (degrees).
    t.push_back({L"quat", 2, 4, L"", [](Interpreter&, const CallArguments& a) {
                     // Two arguments mean angle and axis, four mean the parts themselves, stored
                     // without bringing them to length 1. The table allows three as well, so that
                     // count is refused here.
                     if (a.positional.size() == 2) return AxisAngleQuat(a.positional[0], a.positional[1], L"quat");
                     if (a.positional.size() != 4) Interpreter::Fail(L"quat: an angle and an axis, or x y z w");
                     return MakeRotation(kQuatText, FiniteArg(a.positional[0], L"quat"), FiniteArg(a.positional[1], L"quat"),
                                         FiniteArg(a.positional[2], L"quat"), FiniteArg(a.positional[3], L"quat"));
                 }});
    t.push_back({L"quatToEuler", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     if (!IsQuat(a.positional[0])) WrongType(a.positional[0], L"Quat");
                     return EulerOfMatrix(RotationMatrix(a.positional[0]));
                 }});
    t.push_back({L"eulerToQuat", 1, 1, L"", [](Interpreter&, const CallArguments& a) {
                     if (!IsEuler(a.positional[0])) WrongType(a.positional[0], L"EulerAngles");
                     return QuatOfMatrix(RotationMatrix(a.positional[0]));
                 }});
    // rotate node rotation, or rotate node angle axis: the node's axes turn about its pivot.
    t.push_back({L"rotate", 2, 3, L"", [](Interpreter& in, const CallArguments& a) {
                     // The turn is worked out before the loop, so a bad rotation or a zero axis
                     // fails the script before a node has moved.
                     const Matrix3 turn = RotationMatrix(a.positional.size() == 2 ? a.positional[1]
                                                                                  : AxisAngleQuat(a.positional[1], a.positional[2], L"rotate"));
                     for (INode* node : NodeArgs(a.positional[0])) {
                         Matrix3 tm = node->GetNodeTM(in.Time());
                         // Just the three axis rows are turned, so the translation in row 3 stays
                         // and the node turns in place. The turn applies after the node's own
                         // rotation, which means about the world's axes.
                         for (int i = 0; i < 3; ++i) tm.row[i] = turn.VectorTransform(tm.row[i]);
                         node->SetNodeTM(in.Time(), tm);
                     }
                     return a.positional[0];
                 }});
    // scale node factors: the node's axes stretch by the factors of a point.
    t.push_back({L"scale", 2, 2, L"", [](Interpreter& in, const CallArguments& a) {
                     const Point3 by = PointArg(a.positional[1]);
                     for (INode* node : NodeArgs(a.positional[0])) {
                         Matrix3 tm = node->GetNodeTM(in.Time());
                         // Multiplies the present lengths along the node's own axes: factor 2 on
                         // an axis of length 3 gives 6. Setting node.scale, by contrast, replaces
                         // the length.
                         for (int i = 0; i < 3; ++i) tm.row[i] = tm.row[i] * by[i];
                         node->SetNodeTM(in.Time(), tm);
                     }
                     return a.positional[0];
                 }});
}

}  // namespace mxs
