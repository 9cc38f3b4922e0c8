#pragma once
// Texts drawn over the viewport where the objects put them: each box, in drawing order, moves
// down until it covers none placed before it, so no label hides another; and, within a few
// lines' height, until it crosses none of the lines drawn, so no label hides a line either (a
// label no drop of that size clears stays where the boxes alone leave it).
#include <QLineF>
#include <QRectF>
#include <vector>

std::vector<QRectF> PlaceApart(const std::vector<QRectF>& boxes,
                               const std::vector<QLineF>& lines = {});
