#include "apps/studio/PlaceApart.h"

#include <algorithm>

namespace {

// How far, in pixels, a box may drop to clear the lines.
constexpr double kMaxDrop = 36.0;

// Below every placed box it covers.
QRectF BelowPlaced(QRectF box, const std::vector<QRectF>& placed) {
    // Each move clears one box below a placed one; moves only go down, so this ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF& other : placed)
            if (box.intersects(other)) {
                box.moveTop(other.bottom() + 1.0);
                moved = true;
            }
    }
    return box;
}

bool Crosses(const QLineF& line, const QRectF& box) {
    if (box.contains(line.p1()) || box.contains(line.p2())) return true;
    const QLineF edges[4] = {{box.topLeft(), box.topRight()},
                             {box.topRight(), box.bottomRight()},
                             {box.bottomRight(), box.bottomLeft()},
                             {box.bottomLeft(), box.topLeft()}};
    return std::any_of(std::begin(edges), std::end(edges), [&line](const QLineF& edge) {
        return line.intersects(edge, nullptr) == QLineF::BoundedIntersection;
    });
}

bool CrossesAny(const std::vector<QLineF>& lines, const QRectF& box) {
    return std::any_of(lines.begin(), lines.end(),
                       [&box](const QLineF& line) { return Crosses(line, box); });
}

}  // namespace

std::vector<QRectF> PlaceApart(const std::vector<QRectF>& boxes, const std::vector<QLineF>& lines) {
    std::vector<QRectF> placed;
    placed.reserve(boxes.size());
    for (const QRectF& box : boxes) {
        QRectF at = BelowPlaced(box, placed);
        for (double drop = 1; drop <= kMaxDrop && CrossesAny(lines, at); ++drop) {
            const QRectF lower = BelowPlaced(box.translated(0, drop), placed);
            if (!CrossesAny(lines, lower)) at = lower;
        }
        placed.push_back(at);
    }
    return placed;
}
