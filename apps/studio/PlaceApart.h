#pragma once
// Texts drawn over the viewport where the objects put them: each box, in drawing order, moves
// down until it covers none placed before it, so no label hides another.
#include <QRectF>
#include <vector>

std::vector<QRectF> PlaceApart(const std::vector<QRectF>& boxes);
