// Viewport labels placed apart: a box that would cover one placed before it moves down below it;
// one that would cross a line drawn moves down until it clears, within a few lines' height.
#include <gtest/gtest.h>

#include "apps/studio/PlaceApart.h"

namespace {

struct Row {
    const char* what;
    std::vector<QRectF> boxes, placed;
};

TEST(PlaceApart, ABoxThatCoversAnEarlierOneMovesBelowIt) {
    const QRectF a(10, 10, 40, 12);
    for (const Row& row : std::vector<Row>{
             {"none", {}, {}},
             {"apart stay", {a, QRectF(100, 10, 40, 12)}, {a, QRectF(100, 10, 40, 12)}},
             {"touching edges are apart", {a, QRectF(51, 10, 40, 12)}, {a, QRectF(51, 10, 40, 12)}},
             {"on top of each other", {a, a}, {a, QRectF(10, 23, 40, 12)}},
             {"three at one point", {a, a, a}, {a, QRectF(10, 23, 40, 12), QRectF(10, 36, 40, 12)}},
             {"a little lower still covers",
              {a, QRectF(30, 15, 40, 12)},
              {a, QRectF(30, 23, 40, 12)}},
             // Moved below the first, it meets the second and goes below that too.
             {"chain",
              {a, QRectF(10, 24, 40, 12), QRectF(20, 12, 10, 4)},
              {a, QRectF(10, 24, 40, 12), QRectF(20, 37, 10, 4)}},
         }) {
        EXPECT_EQ(PlaceApart(row.boxes), row.placed) << row.what;
    }
}

struct LineRow {
    const char* what;
    std::vector<QRectF> boxes;
    std::vector<QLineF> lines;
    std::vector<QRectF> placed;
};

TEST(PlaceApart, ABoxThatCrossesALineMovesDownUntilItClearsIt) {
    const QRectF a(10, 10, 40, 12);
    for (const LineRow& row : std::vector<LineRow>{
             {"a line apart", {a}, {QLineF(0, 0, 100, 0)}, {a}},
             {"a line through the box", {a}, {QLineF(0, 15, 100, 15)}, {QRectF(10, 16, 40, 12)}},
             {"a line on its edge", {a}, {QLineF(0, 10, 100, 10)}, {QRectF(10, 11, 40, 12)}},
             {"a line inside the box", {a}, {QLineF(20, 12, 30, 12)}, {QRectF(10, 13, 40, 12)}},
             // A tripod axis falling to the right across the text, as in a perspective view.
             {"a falling line", {a}, {QLineF(0, 0, 100, 30)}, {QRectF(10, 16, 40, 12)}},
             // Below the first box it would cross the line: it drops below that too.
             {"moved below a box onto a line",
              {a, a},
              {QLineF(0, 24, 100, 24)},
              {a, QRectF(10, 25, 40, 12)}},
             // No drop of a few lines clears a tall line: the box stays where the boxes leave it.
             {"a line it cannot clear", {a}, {QLineF(30, 0, 30, 200)}, {a}},
         }) {
        EXPECT_EQ(PlaceApart(row.boxes, row.lines), row.placed) << row.what;
    }
}

}  // namespace
