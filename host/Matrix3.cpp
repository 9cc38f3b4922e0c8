/*
 * Composes and inverts affine transforms and carries boxes through them.
 */
#include "host/Matrix3.h"

Matrix3 Matrix3::operator*(const Matrix3& b) const {
    Matrix3 m;
    // Axis rows are directions, so b's translation must not reach them; only the translation row
    // is a point.
    for (int i = 0; i < 3; ++i) m.row[i] = b.VectorTransform(row[i]);
    m.row[3] = b.PointTransform(row[3]);
    return m;
}

Matrix3 Matrix3::Inverse() const {
    const Point3 &a = row[0], &b = row[1], &c = row[2];
    const float det = DotProd(a, CrossProd(b, c));
    Matrix3 m;
    // A singular matrix yields the identity.
    if (det == 0.0f) return m;
    const float inv = 1.0f / det;
    // Columns of the inverse are the cross products of the rows.
    const Point3 c0 = CrossProd(b, c) * inv, c1 = CrossProd(c, a) * inv, c2 = CrossProd(a, b) * inv;
    m.row[0] = {c0.x, c1.x, c2.x};
    m.row[1] = {c0.y, c1.y, c2.y};
    m.row[2] = {c0.z, c1.z, c2.z};
    // Undoes the translation in the inverted axes: scale 2 with translation (4,0,0) gives
    // (-2,0,0).
    m.row[3] = -m.VectorTransform(row[3]);
    return m;
}

Box3 TransformBox(const Box3& box, const Matrix3& m) {
    Box3 out;
    if (box.IsEmpty()) return out;
    // The bits of i choose min or max per axis: 5 takes max x, min y, max z.
    for (int i = 0; i < 8; ++i) {
        const Point3 corner(i & 1 ? box.pmax.x : box.pmin.x, i & 2 ? box.pmax.y : box.pmin.y,
                            i & 4 ? box.pmax.z : box.pmin.z);
        out += m.PointTransform(corner);
    }
    return out;
}
