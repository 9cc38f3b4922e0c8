#pragma once
// An affine transform: three axis rows and a translation row (points are row vectors).
#include "host/Box3.h"
#include "host/Point3.h"

class Matrix3 {
public:
    Point3 row[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

    Matrix3() = default;
    static Matrix3 Identity() { return {}; }
    static Matrix3 Translation(const Point3& t) {
        Matrix3 m;
        m.row[3] = t;
        return m;
    }
    static Matrix3 Scale(const Point3& s) {
        Matrix3 m;
        m.row[0] = {s.x, 0, 0};
        m.row[1] = {0, s.y, 0};
        m.row[2] = {0, 0, s.z};
        return m;
    }
    const Point3& GetRow(int i) const { return row[i]; }
    void SetRow(int i, const Point3& p) { row[i] = p; }
    Point3 GetTrans() const { return row[3]; }
    void SetTrans(const Point3& p) { row[3] = p; }

    Point3 PointTransform(const Point3& p) const {
        return row[0] * p.x + row[1] * p.y + row[2] * p.z + row[3];
    }
    Point3 VectorTransform(const Point3& p) const { return row[0] * p.x + row[1] * p.y + row[2] * p.z; }
    Matrix3 operator*(const Matrix3& b) const;  // this first, then b
    Matrix3 Inverse() const;
};

inline Point3 operator*(const Point3& p, const Matrix3& m) { return m.PointTransform(p); }
// The box of the eight transformed corners.
Box3 TransformBox(const Box3& box, const Matrix3& m);
