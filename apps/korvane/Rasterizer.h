#pragma once
// A small software rasteriser for thumbnails: shaded triangles with a depth buffer into a QImage,
// no display needed. One view for all meshes of a sheet, so they compare frame to frame. Faces
// are shaded with the mesh's specified normals (smooth across a face where they differ, the
// face's own normal at a corner without one); only the side facing the camera is lit, and the
// back of a face shows in a purple tint.
#include <QImage>
#include <vector>

#include "host/Box3.h"
#include "host/Mesh.h"

struct ThumbnailView {
    Box3 bounds;  // what the view must show
    QColor color{200, 170, 110};
    QColor background{38, 40, 46};
};

// What the faces show when the materials are on: the look of a face is byMaterialId[its material
// id % the count], a diffuse colour or a texture (which wins, looked up through the face's
// texture coordinates of channel 1, where the mesh has them).
struct FaceLooks {
    struct Look {
        QColor color;
        const QImage* texture = nullptr;  // the caller's; none: the colour
    };
    std::vector<Look> byMaterialId;
};

// Renders mesh into image (already sized) from a three-quarter view above the bounds' front, in
// the view's colour or with looks (may be none or empty).
void RenderThumbnail(const Mesh& mesh, const ThumbnailView& view, QImage& image,
                     const FaceLooks* looks = nullptr);
