// The one rule every window's place goes through: a rectangle fitted to the
// screen's available area.

#include "ScreenPlacement.h"

#include <gtest/gtest.h>

namespace {

// Checks FitRectInto against a 1600 by 1000 area: a rectangle past an edge is moved back in, one
// larger than the area is cut to its size, and an empty area leaves it unchanged.
TEST(FitRectIntoTest, MovesAndShrinksARectangleIntoTheArea)
{
    const QRect area(0, 0, 1600, 1000);
    // For example, a rectangle at y 615 with height 400 ends at 1015, 15 past the bottom, so it
    // moves up to y 600 and keeps its size.
    const struct {
        const char *what;
        QRect rect;
        QRect fitted;
    } cases[] = {
        {"inside: unchanged", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"below: moved up", QRect(300, 615, 600, 400), QRect(300, 600, 600, 400)},
        {"right: moved left", QRect(1400, 10, 400, 300), QRect(1200, 10, 400, 300)},
        {"above and left: moved in", QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
        {"taller: shrunk to the height", QRect(0, 555, 500, 1100), QRect(0, 0, 500, 1000)},
        {"larger both ways", QRect(-10, -10, 2000, 1200), QRect(0, 0, 1600, 1000)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitRectInto(c.rect, area), c.fitted) << c.what;
    EXPECT_EQ(FitRectInto(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no area: left as it is";
}

} // namespace
