#pragma once
// Rotations as values: eulerAngles (degrees about x, then y, then z) and quat (a unit
// quaternion x y z w, rotating by its angle about its axis, counter-clockwise seen from the
// axis' tip); the node's rotation and scale taken from and put into its transform; the rotate
// and scale functions.
#include <optional>
#include <string>

#include "host/Matrix3.h"
#include "host/script/BuiltinSupport.h"

namespace mxs {

bool IsRotation(const Value& v);
// The rotation of a transform's axes (their lengths taken out) as a quat, and the lengths.
Value QuatOfMatrix(const Matrix3& tm);
Point3 ScaleOfMatrix(const Matrix3& tm);
// The turn of degrees about x, then y, then z, each counter-clockwise seen from the axis' tip.
Matrix3 EulerMatrix(const double* degrees);
// tm with its axes turned to rotation (a quat or eulerAngles) or stretched to scale, the other
// part and the translation kept.
Matrix3 WithRotation(const Matrix3& tm, const Value& rotation);
Matrix3 WithScale(const Matrix3& tm, const Point3& scale);

// A part (x, y, z, w; angle and axis of a quat) of a rotation; none for other names.
std::optional<Value> RotationPart(const Value& v, const std::wstring& key);
// The rotation with a part set, for the language to assign back (q.w = 1).
std::optional<Value> WithRotationPart(const Value& v, const std::wstring& key, const Value& part);
std::wstring DescribeRotation(const Value& v);

// eulerAngles, quat, quatToEuler, eulerToQuat, rotate, scale.
void AddRotationFunctions(BuiltinTable& table);

}  // namespace mxs
