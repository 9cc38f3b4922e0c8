#include "apps/studio/PlaceApart.h"

std::vector<QRectF> PlaceApart(const std::vector<QRectF>& boxes) {
    std::vector<QRectF> placed;
    placed.reserve(boxes.size());
    for (QRectF box : boxes) {
        // Each move clears one box below a placed one; moves only go down, so this ends.
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRectF& other : placed)
                if (box.intersects(other)) {
                    box.moveTop(other.bottom() + 1.0);
                    moved = true;
                }
        }
        placed.push_back(box);
    }
    return placed;
}
