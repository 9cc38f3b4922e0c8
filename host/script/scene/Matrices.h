#pragma once
// Transforms as values (matrix3): three axis rows and a translation row, points as row vectors
// (p * m moves p by m; a * b is a first, then b). Their parts (row1 ... row4, translation,
// rotationpart, scalepart), their arithmetic and the functions that make and change them.
#include <optional>
#include <string>

#include "host/Matrix3.h"
#include "host/script/BuiltinSupport.h"

namespace mxs {

bool IsMatrix(const Value& v);
// A transform as a value, and the transform of one; fails the script for other values.
Value MatrixValueOf(const Matrix3& tm);
const Matrix3& MatrixOf(const Value& v);

// A part of a matrix by its key (lower case); none for other names.
std::optional<Value> MatrixPart(const Value& m, const std::wstring& key);
// The matrix with a row set, for the language to assign back (m.row4 = p); none for other names.
std::optional<Value> WithMatrixPart(const Value& m, const std::wstring& key, const Value& part);
// (matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])
std::wstring DescribeMatrix(const Value& m);
// matrix * matrix, point * matrix; none for other operands or operators.
std::optional<Value> MatrixArithmetic(Op op, const Value& a, const Value& b);
// Two matrices with equal rows.
bool EqualMatrices(const Value& a, const Value& b);

// matrix3, identity, isIdentity, inverse, transMatrix, scaleMatrix, rotateXMatrix,
// rotateYMatrix, rotateZMatrix.
void AddMatrixFunctions(BuiltinTable& table);

}  // namespace mxs
