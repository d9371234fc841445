#include "platform/Placement.h"

#include <gtest/gtest.h>

TEST(Placement, CentredWhereItFitsAndNeverAboveOrLeftOfTheWorkArea)
{
    struct TCase {
        QRect workArea;
        QSize outer;
        QPoint expected;
    };
    const TCase cases[] = {
        // A desktop with room to spare, with a panel on top and one on the left.
        {{0, 0, 1280, 1024}, {465, 549}, {407, 237}},
        {{0, 27, 1920, 1053}, {465, 549}, {727, 279}},
        {{48, 0, 1232, 1024}, {465, 549}, {431, 237}},
        // Exactly the work area's size.
        {{0, 0, 465, 549}, {465, 549}, {0, 0}},
        // A 1366 x 768 screen at twice the scale: 683 x 384 logical pixels,
        // less a 16-pixel top panel. Too low for the window: its title bar
        // goes to the top of the work area, not above the screen.
        {{0, 16, 683, 368}, {475, 578}, {104, 16}},
        // Too narrow and too low.
        {{0, 16, 400, 284}, {475, 578}, {0, 16}},
        // A second screen to the right of the first.
        {{1280, 0, 800, 600}, {475, 578}, {1442, 11}},
    };
    for (const TCase& c : cases) {
        const QPoint placed = PlaceOnWorkArea(c.workArea, c.outer);
        EXPECT_EQ(placed, c.expected) << c.workArea.width() << "x" << c.workArea.height() << " at " << c.workArea.x()
                                      << "," << c.workArea.y();
        EXPECT_TRUE(c.workArea.contains(placed)) << "title bar off the work area";
    }
}
