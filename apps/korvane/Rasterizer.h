#pragma once
// A small software rasteriser for thumbnails: shaded triangles with a depth buffer into a QImage,
// no display needed. One view for all meshes of a sheet, so they compare frame to frame.
#include <QImage>

#include "host/Box3.h"
#include "host/Mesh.h"

struct ThumbnailView {
    Box3 bounds;  // what the view must show
    QColor color{200, 170, 110};
    QColor background{38, 40, 46};
};

// Renders mesh into image (already sized) from a three-quarter view above the bounds' front.
void RenderThumbnail(const Mesh& mesh, const ThumbnailView& view, QImage& image);
