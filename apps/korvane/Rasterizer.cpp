/*
 * Draws a mesh's triangles into a QImage on the CPU, with parallel projection and a depth buffer.
 * MakeCamera fits the view to the bounds the caller passes, not to the mesh, so meshes drawn with
 * equal bounds and image size share one scale. RenderThumbnail first projects the vertices to
 * pixel positions and depths, then visits each face's box of pixels, where three weights blend
 * depth, normal and texture coordinates from the corners. CornerNormal supplies the shading
 * normals, and the buffers live for one call only.
 */
#include "Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The three axes are unit length and perpendicular, so a dot product with one of them is a
// distance in scene units. scale turns that into pixels, and cx, cy is where center lands in the
// image.
struct Camera {
    Point3 right, up, forward, center;
    float scale;
    float cx, cy;
};

Camera MakeCamera(const Box3& bounds, int width, int height) {
    // Z is up in the host; look down at the front-left of the bounds.
    const Point3 forward = Point3(0.55f, 0.75f, -0.45f).Normalize();
    // The fixed forward direction is never parallel to Z, so this cross product cannot vanish.
    const Point3 right = CrossProd(forward, Point3(0, 0, 1)).Normalize();
    const Point3 up = CrossProd(right, forward);
    Camera cam{right, up, forward, bounds.IsEmpty() ? Point3() : bounds.Center(), 1.0f, width * 0.5f, height * 0.5f};
    float extent = 0.0f;
    if (!bounds.IsEmpty())
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the corner: i = 5 (binary 101) takes the maximum x, the minimum
            // y and the maximum z.
            const Point3 c(i & 1 ? bounds.pmax.x : bounds.pmin.x, i & 2 ? bounds.pmax.y : bounds.pmin.y,
                           i & 4 ? bounds.pmax.z : bounds.pmin.z);
            const Point3 d = c - cam.center;
            extent = std::max({extent, std::abs(DotProd(d, right)), std::abs(DotProd(d, up))});
        }
    // The farthest corner lands 45% of the shorter side from the middle, which leaves a margin.
    // For a 200 x 100 image and an extent of 5 the scale is 45 / 5 = 9 pixels a unit. Empty or
    // single-point bounds have no extent and take 1 instead of a division by zero.
    cam.scale = extent > 0 ? 0.45f * std::min(width, height) / extent : 1.0f;
    return cam;
}

// Corner k's shading normal: the mesh's specified normal there, else the face's own.
Point3 CornerNormal(const MeshNormalSpec* normals, int f, int k, const Point3& faceNormal) {
    if (!normals || f >= normals->GetNumFaces()) return faceNormal;
    const MeshNormalFace& face = normals->GetFaceArray()[f];
    const int id = face.n[k];
    // The id is checked before it indexes the normal array; the face count was checked above
    // because the normals may cover fewer faces than the mesh.
    if (!(face.flags & MeshNormalFace::kSpecified) || id < 0 || id >= normals->GetNumNormals()) return faceNormal;
    const Point3 n = normals->GetNormalArray()[id];
    const float length = n.Length();
    return length > 0.0f && std::isfinite(length) ? n / length : faceNormal;
}

// What the back of a face shows: inside-out faces stand out instead of passing for the outside.
constexpr float kBackTint[3] = {0.75f, 0.2f, 0.85f};

}  // namespace

void RenderThumbnail(const Mesh& mesh, const ThumbnailView& view, QImage& image, const FaceLooks* looks) {
    const int w = image.width(), h = image.height();
    image.fill(view.background);
    const Camera cam = MakeCamera(view.bounds, w, h);
    const int nv = mesh.getNumVerts();
    std::vector<float> sx(nv), sy(nv), sz(nv);
    for (int i = 0; i < nv; ++i) {
        const Point3 d = mesh.verts[i] - cam.center;
        sx[i] = cam.cx + DotProd(d, cam.right) * cam.scale;
        // Image rows count downwards, so up is subtracted.
        sy[i] = cam.cy - DotProd(d, cam.up) * cam.scale;
        // A larger value is farther away. Without perspective, depth varies linearly across a
        // triangle, so blending the corners' values is exact.
        sz[i] = DotProd(d, cam.forward);
    }
    // Infinity lets the first face at a pixel win. The cast comes before the product so that it is
    // computed in size_t, not int.
    std::vector<float> depth(size_t(w) * h, std::numeric_limits<float>::infinity());
    // Points from the surface to the light, which moves with the camera: behind the viewer, above
    // and a little to the right.
    const Point3 light = (cam.up * 0.6f - cam.forward + cam.right * 0.3f).Normalize();
    // Texture faces are looked up by the mesh's face index, so they count only when there are as
    // many of them as faces.
    const bool uvs = mesh.mapSupport(1) && mesh.getNumMapFaces(1) == mesh.getNumFaces();
    const UVVert* uvVerts = uvs ? mesh.mapVerts(1) : nullptr;
    const DWORD numUVs = uvs ? DWORD(mesh.getNumMapVerts(1)) : 0;
    const bool looked = looks && !looks->byMaterialId.empty();
    const MeshNormalSpec* normals = mesh.GetSpecifiedNormals();

    for (int fi = 0; fi < mesh.getNumFaces(); ++fi) {
        const Face& f = mesh.faces[fi];
        const DWORD a = f.v[0], b = f.v[1], c = f.v[2];
        if (a >= DWORD(nv) || b >= DWORD(nv) || c >= DWORD(nv)) continue;
        const float x0 = sx[a], y0 = sy[a], x1 = sx[b], y1 = sy[b], x2 = sx[c], y2 = sy[c];
        // Twice the signed area in pixels; its sign tells the winding on screen. Dividing by it
        // makes the weights of inside points positive for either winding, so back faces are drawn
        // too.
        const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
        if (area == 0.0f || !std::isfinite(area)) continue;
        // The box is clipped to the image; a face wholly outside it ends up with a minimum above
        // its maximum and is skipped.
        const int minX = std::max(0, int(std::floor(std::min({x0, x1, x2}))));
        const int maxX = std::min(w - 1, int(std::ceil(std::max({x0, x1, x2}))));
        const int minY = std::max(0, int(std::floor(std::min({y0, y1, y2}))));
        const int maxY = std::min(h - 1, int(std::ceil(std::max({y0, y1, y2}))));
        if (minX > maxX || minY > maxY) continue;

        const Point3 faceNormal =
            CrossProd(mesh.verts[b] - mesh.verts[a], mesh.verts[c] - mesh.verts[a]).Normalize();
        // The side the camera sees is lit; a face turned away shows its back, tinted.
        const bool back = DotProd(faceNormal, cam.forward) > 0.0f;
        const float side = back ? -1.0f : 1.0f;
        // Normals of a back face are flipped towards the viewer, where the light is; unflipped
        // they would mostly get just the ambient share.
        const Point3 n0 = CornerNormal(normals, fi, 0, faceNormal) * side,
                     n1 = CornerNormal(normals, fi, 1, faceNormal) * side,
                     n2 = CornerNormal(normals, fi, 2, faceNormal) * side;
        // Ids past the end wrap round: id 5 with three looks takes look 2.
        const FaceLooks::Look look =
            looked ? looks->byMaterialId[f.getMatID() % looks->byMaterialId.size()] : FaceLooks::Look{view.color};
        const auto shaded = [back](float r, float g, float b, float lambert) {
            // A quarter of the light is ambient, so faces turned from the light stay visible. A
            // lambert of 0.5 gives 0.625, and a channel of 0.8 then becomes 0.5, stored as 127.
            const float shade = 0.25f + 0.75f * std::max(0.0f, lambert);
            if (back) {
                r = r * 0.35f + kBackTint[0] * 0.65f, g = g * 0.35f + kBackTint[1] * 0.65f,
                b = b * 0.35f + kBackTint[2] * 0.65f;
            }
            return qRgb(int(std::min(1.0f, r * shade) * 255), int(std::min(1.0f, g * shade) * 255),
                        int(std::min(1.0f, b * shade) * 255));
        };
        const float red = float(look.color.redF()), green = float(look.color.greenF()),
                    blue = float(look.color.blueF());
        // The texture's corners, when the face shows one and has valid coordinates.
        const QImage* texture = nullptr;
        UVVert t0, t1, t2;
        if (look.texture && !look.texture->isNull() && uvs) {
            const TVFace& tf = mesh.mapFaces(1)[fi];
            // One index out of range leaves texture null, and the face is drawn in the look's
            // plain colour.
            if (tf.t[0] < numUVs && tf.t[1] < numUVs && tf.t[2] < numUVs) {
                texture = look.texture;
                t0 = uvVerts[tf.t[0]], t1 = uvVerts[tf.t[1]], t2 = uvVerts[tf.t[2]];
            }
        }
        const float inv = 1.0f / area;
        for (int y = minY; y <= maxY; ++y) {
            // Pixels are written as 32-bit QRgb values, so the caller's image must have a 32-bit
            // format.
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            const float py = y + 0.5f;
            for (int x = minX; x <= maxX; ++x) {
                const float px = x + 0.5f;
                // For corners (0,0), (4,0), (0,4) the area is 16, and the pixel centre (1.5,1.5)
                // gets w0 = (6.25 - 2.25) / 16 = 0.25, w1 = 6 / 16 = 0.375 and w2 = 0.375.
                const float w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) * inv;
                const float w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) * inv;
                const float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float z = w0 * sz[a] + w1 * sz[b] + w2 * sz[c];
                float& stored = depth[size_t(y) * w + x];
                // At equal depth the face drawn first stays.
                if (z < stored) {
                    stored = z;
                    Point3 n = n0 * w0 + n1 * w1 + n2 * w2;  // smooth where the file's normals are
                    const float length = n.Length();
                    // A blend of unit normals is usually shorter than one, hence the division;
                    // normals that cancel out leave ambient light only.
                    const float lambert = length > 0.0f ? DotProd(n, light) / length : 0.0f;
                    if (texture) {
                        // Wrapped as the viewport's textures repeat; v runs up the image.
                        const float u = w0 * t0.x + w1 * t1.x + w2 * t2.x, v = w0 * t0.y + w1 * t1.y + w2 * t2.y;
                        const int tw = texture->width(), th = texture->height();
                        // Subtracting the floor also wraps negative values: u = -0.25 becomes
                        // 0.75, column 3 of a texture 4 wide. In the next line v = 0 gives th,
                        // which the remainder brings back to row 0.
                        const int tx = int(std::floor((u - std::floor(u)) * tw)) % tw;
                        const int ty = int(std::floor((1.0f - (v - std::floor(v))) * th)) % th;
                        const QColor c = texture->pixelColor(std::max(0, tx), std::max(0, ty));
                        row[x] = shaded(float(c.redF()), float(c.greenF()), float(c.blueF()), lambert);
                    } else {
                        row[x] = shaded(red, green, blue, lambert);
                    }
                }
            }
        }
    }
}
