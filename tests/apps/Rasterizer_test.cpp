// The preview's thumbnails draw what the mesh says: its specified normals shade it (smooth where
// they differ), the side facing the camera is lit and the back of a face shows tinted.
#include <gtest/gtest.h>

#include <QImage>
#include <set>
#include <string>

#include "apps/korvane/Rasterizer.h"

namespace {

// The camera's axes as the thumbnail view sets them up: it looks along forward.
const Point3 kForward = Point3(0.55f, 0.75f, -0.45f).Normalize();
const Point3 kRight = CrossProd(kForward, Point3(0, 0, 1)).Normalize();
const Point3 kUp = CrossProd(kRight, kForward);

// One triangle across the view, facing the camera or (back) turned away from it.
Mesh Facing(bool back) {
    Mesh m;
    m.setNumVerts(3);
    m.verts[0] = kRight * -1.0f - kUp, m.verts[1] = kRight - kUp, m.verts[2] = kUp;
    m.setNumFaces(1);
    if (back)
        m.faces[0].setVerts(0, 2, 1);
    else
        m.faces[0].setVerts(0, 1, 2);
    return m;
}

// Each corner a normal of its own, tilted from the face's towards one side.
void TiltCornerNormals(Mesh& m, float sign) {
    MeshNormalSpec* normalSpec = m.SpecifyNormals();
    normalSpec->SetNumNormals(3);
    const Point3 toward = kForward * -sign;
    normalSpec->Normal(0) = (toward - kRight * 0.8f).Normalize();
    normalSpec->Normal(1) = (toward + kRight * 0.8f).Normalize();
    normalSpec->Normal(2) = (toward + kUp * 0.8f).Normalize();
    normalSpec->SetNumFaces(1);
    normalSpec->Face(0) = MeshNormalFace{{0, 1, 2}, MeshNormalFace::kSpecified};
    if (sign < 0) std::swap(normalSpec->Face(0).n[1], normalSpec->Face(0).n[2]);
}

struct Drawn {
    std::set<QRgb> colors;  // of the triangle's pixels
    QRgb center = 0;
};

Drawn Draw(const Mesh& m) {
    ThumbnailView view;
    view.bounds = m.getBoundingBox();
    QImage image(64, 64, QImage::Format_RGB32);
    RenderThumbnail(m, view, image);
    Drawn drawn;
    const QRgb background = view.background.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u))
                drawn.colors.insert(image.pixel(x, y));
    drawn.center = image.pixel(32, 36);
    return drawn;
}

TEST(Rasterizer, ShadesWithTheMeshsNormals) {
    Mesh flat = Facing(false), smooth = flat;
    TiltCornerNormals(smooth, 1.0f);
    const Drawn plain = Draw(flat), shaded = Draw(smooth);
    ASSERT_FALSE(plain.colors.empty());
    EXPECT_EQ(plain.colors.size(), 1u) << "without normals of its own a face is flat";
    EXPECT_GT(shaded.colors.size(), 20u)
        << "normals that differ from corner to corner shade smoothly";
}

TEST(Rasterizer, BackFacesAreTintedAndFrontFacesLit) {
    for (const bool normals : {false, true}) {
        const std::string name = normals ? "specified normals" : "face normals";
        Mesh front = Facing(false), back = Facing(true);
        if (normals) TiltCornerNormals(front, 1.0f), TiltCornerNormals(back, -1.0f);
        const QRgb f = Draw(front).center, b = Draw(back).center;
        // The view's colour is warm (red > green > blue); the back's tint is purple.
        EXPECT_GT(qRed(f), qBlue(f)) << name;
        EXPECT_GT(qGreen(f), qBlue(f)) << name;
        EXPECT_GT(qBlue(b), qGreen(b)) << name << ": the back is tinted";
        EXPECT_GT(qRed(b), qGreen(b)) << name;
    }
}

// A normal that faces away from the light leaves the lit side dark but for the ambient part.
TEST(Rasterizer, OnlyTheLitSideIsBright) {
    Mesh toward = Facing(false), away = toward;
    for (Mesh* m : {&toward, &away}) {
        MeshNormalSpec* normalSpec = m->SpecifyNormals();
        normalSpec->SetNumNormals(1);
        normalSpec->Normal(0) = m == &toward ? kForward * -1.0f : kForward;
        normalSpec->SetNumFaces(1);
        normalSpec->Face(0) = MeshNormalFace{{0, 0, 0}, MeshNormalFace::kSpecified};
    }
    const QRgb lit = Draw(toward).center, unlit = Draw(away).center;
    EXPECT_GT(qRed(lit), 2 * qRed(unlit));
    EXPECT_GT(qRed(unlit), 0) << "the ambient part stays";
}

}  // namespace
