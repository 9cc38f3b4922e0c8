// Viewport labels placed apart: a box that would cover one placed before it moves down below it.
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

}  // namespace
