// The frame's shape: the size rule for each aspect, refitting to an
// orientation, and the turn's way round.
#include "ostra_frame_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(OstraFrameGeometry, the_size_rule_follows_the_aspect_in_single_precision)
{
    // In portrait the width leads and the given height of 10 is ignored: 4/3 * 57/64 = 1.1875, so
    // 300 wide becomes 356.25 high.
    t_rect r{0, 0, 300, 10};
    ostra_frame_oksize(1, 0, 1, &r); // 4:3, portrait, web adjusted
    float ratio = 4.0f / 3.0f;
    ratio *= 57.0f / 64.0f;
    EXPECT_EQ(r.width, 300);
    EXPECT_DOUBLE_EQ(r.height, 300 * ratio);

    // A free aspect has no ratio, only limits: 5 is raised to 20 and 3000 is cut to 2048, while
    // 100 by 70 passes unchanged.
    r = {0, 0, 5, 3000};
    ostra_frame_oksize(OSTRA_ASPECT_FREE, 0, 1, &r);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 2048);
    r = {0, 0, 100, 70};
    ostra_frame_oksize(OSTRA_ASPECT_FREE, 1, 1, &r);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 70);

    // In landscape the height leads: 91 high gives a width of about 128, whatever the 10 was.
    r = {0, 0, 10, 91};
    ostra_frame_oksize(OSTRA_ASPECT_APP, 1, 1, &r); // the app's ratio is never adjusted
    // The quotient is rounded to float before it is widened. Dividing in double would differ by
    // more than this comparison tolerates.
    EXPECT_DOUBLE_EQ(r.width, 91 * double(128.0f / 91.0f));
    EXPECT_EQ(r.height, 91);
}

TEST(OstraFrameGeometry, ratios_by_aspect)
{
    // Aspects 6 and 9 give 0, meaning no fixed ratio. The web factor is 64/57 in orientation 1 and
    // its inverse in orientation 0; orientation 2 gets none even with web set.
    struct {
        long aspect, orientation, web;
        float ratio;
    } cases[] = {
        {0, 1, 0, 128.0f / 91.0f}, {1, 1, 0, 4.0f / 3.0f}, {2, 1, 0, 3.0f / 2.0f}, {3, 1, 0, 8.0f / 5.0f},
        {4, 1, 0, 17.0f / 10.0f},  {5, 1, 0, 16.0f / 9.0f}, {6, 1, 0, 0.0f},       {5, 1, 1, 16.0f / 9.0f * (64.0f / 57.0f)},
        {5, 0, 1, 16.0f / 9.0f * (57.0f / 64.0f)}, {5, 2, 1, 16.0f / 9.0f}, {9, 1, 0, 0.0f},
    };
    for (auto c : cases)
        EXPECT_FLOAT_EQ(ostra_frame_ratio(c.aspect, c.orientation, c.web), c.ratio) << c.aspect << " " << c.orientation;
}

TEST(OstraFrameGeometry, refitting_turns_the_box_then_sets_its_proportions)
{
    t_rect r{0, 0, 400, 300};
    // 400 by 300 is first turned to 300 by 400; the long side of 400 then stays and the width
    // becomes 400 / (4/3), about 300.
    ostra_frame_refit(1, 0, 0, &r); // wider than tall in portrait: turned
    EXPECT_EQ(r.height, 400);
    EXPECT_DOUBLE_EQ(r.width, 400 / double(4.0f / 3.0f));
    r = {0, 0, 300, 400};
    ostra_frame_refit(1, 1, 0, &r);
    EXPECT_EQ(r.width, 400);
    EXPECT_DOUBLE_EQ(r.height, 400 / double(4.0f / 3.0f));
    r = {0, 0, 300, 400};
    // With a free aspect the box is left alone, although it is taller than wide in landscape.
    ostra_frame_refit(OSTRA_ASPECT_FREE, 1, 0, &r);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 400);
}

TEST(OstraFrameGeometry, a_device_orientation_turns_only_a_box_the_other_way)
{
    t_rect wide{0, 0, 1024, 768};
    EXPECT_FALSE(ostra_frame_refit_device(3, &wide));
    // The refused call before left the box at 1024 by 768. Turning swaps the sides, then moves 40
    // from height to width: 808 by 984.
    EXPECT_TRUE(ostra_frame_refit_device(1, &wide));
    EXPECT_DOUBLE_EQ(wide.width, 768 + 40);
    EXPECT_DOUBLE_EQ(wide.height, 1024 - 40);
    t_rect tall{0, 0, 768, 1024};
    // Orientations 1 and 2 want a tall box, 3 and 4 a wide one, and 0 changes nothing.
    EXPECT_FALSE(ostra_frame_refit_device(2, &tall));
    EXPECT_FALSE(ostra_frame_refit_device(0, &tall));
    EXPECT_TRUE(ostra_frame_refit_device(4, &tall));
    EXPECT_DOUBLE_EQ(tall.width, 1024 + 40);
    EXPECT_DOUBLE_EQ(tall.height, 768 - 40);
}

TEST(OstraFrameGeometry, turns_take_the_short_way)
{
    EXPECT_EQ(ostra_frame_target_turn(2), 0.5);
    EXPECT_EQ(ostra_frame_target_turn(3), 0.25);
    EXPECT_EQ(ostra_frame_target_turn(4), 0.75);
    EXPECT_EQ(ostra_frame_target_turn(1), 0.0);
    // The end may lie outside 0 to 1 so that the path is short: from 0.75 to 0 runs forward a
    // quarter to 1.0, and from 0 to 0.75 runs back a quarter to -0.25. From 0.25 to 0.75 is
    // exactly half a turn and keeps its target.
    EXPECT_EQ(ostra_frame_turn_end(0.75, 0.0), 1.0);
    EXPECT_EQ(ostra_frame_turn_end(0.25, 0.75), 0.75);
    EXPECT_EQ(ostra_frame_turn_end(0.0, 0.75), -0.25);
    EXPECT_EQ(ostra_frame_turn_end(0.5, 0.25), 0.25);
    EXPECT_EQ(ostra_frame_smoothstep(-1), 0);
    EXPECT_EQ(ostra_frame_smoothstep(0.5), 0.5);
    EXPECT_EQ(ostra_frame_smoothstep(2), 1);
    // Exactly 1.0 is kept rather than folded to 0; values beyond the range are folded, as 1.25 to
    // 0.25.
    EXPECT_EQ(ostra_frame_wrap(1.0), 1.0);
    EXPECT_DOUBLE_EQ(ostra_frame_wrap(-0.25), 0.75);
    EXPECT_DOUBLE_EQ(ostra_frame_wrap(1.25), 0.25);
}

} // namespace
