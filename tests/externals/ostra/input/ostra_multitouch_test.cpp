// The multitouch box: the device's touch and gesture updates, applied to its
// input attributes, leave as outlet messages on the scheduler; only the
// touch that went down in a slot moves it; updates that do not fit are
// dropped; the box draws its regions and touches.
#include "ostra_multitouch.h"

#include "core/sched/timing/sched_testing.h"
#include "input_receiver.h"
#include "support/dispatch_recorder.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jgraphics.h"
#include "zov/outlet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::afloat;
using zov_test::along;
using zov_test::asym;

using ostra_test::new_receiver;

// Builds the eight atoms of a touch update: touch id, device, source name, slot number, phase, a
// fixed 9, then x and y. The 9 comes back unchanged in the output, so the tests can follow it.
std::vector<t_atom> touch(t_atom_long id, long number, long phase, double x = 0.25, double y = 0.5)
{
    return {along(id), asym("dev"), asym("pad"), along(number), along(phase), along(9), afloat(x), afloat(y)};
}

// Holds a box 200 by 150 made from a dictionary, with a receiver on its first outlet. Tests drive
// it through its attributes and look at the outlet messages, the stored touches or the drawn
// pixels.
class OstraMultitouchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sched_testing_begin();
        ostra_multitouch_initclass();
    }
    static void TearDownTestSuite() { sched_testing_end(); }
    void SetUp() override
    {
        x = reinterpret_cast<t_ostra_multitouch *>(
            fixture.make("ostra.multitouch", zov_test::box_dictionary({{"patching_rect", "0 0 200 150"}})));
        ASSERT_NE(x, nullptr);
        receiver = new_receiver();
        ASSERT_EQ(outlet_add(outlet_nth(x, 0), receiver), 0);
    }
    void TearDown() override
    {
        object_free(x);
        object_free(receiver);
    }
    // Sets one input attribute as the server would and returns each message that left because of
    // it, in order. The list is emptied first, so messages from earlier updates in the same test
    // do not count.
    std::vector<std::string> update(const char *attr, std::vector<t_atom> atoms)
    {
        ostra_test::g_received.clear();
        object_attr_setvalueof(x, gensym(attr), (long)atoms.size(), atoms.data());
        // Well past the output, which is due at once.
        sched_testing_advance(sched_testing_gettime() + 100);
        return ostra_test::g_received;
    }
    zov_test::patcher_fixture fixture;
    t_ostra_multitouch *x = nullptr;
    t_object *receiver = nullptr;
};

using lines = std::vector<std::string>;

// The steps build on each other: the slot's state after one update decides what the next one
// sends.
TEST_F(OstraMultitouchTest, touches_go_down_move_and_go_up)
{
    EXPECT_EQ(update("moved_touch", touch(5, 1, 1)), lines{}) << "no down yet for this source";
    // Slot 13 is refused while 12, on the next line, is taken.
    EXPECT_EQ(update("up_down_cancelled_touch", touch(5, 13, 0)), lines{});
    // The output has its own order: x, y, slot, state, the 9, source name. Phase 0 leaves as state
    // 1, and the id and device are left out.
    EXPECT_EQ(update("up_down_cancelled_touch", touch(5, 12, 0)), lines{"touch d0.25 d0.5 i12 i1 i9 s:pad"});
    // Slot 12 is held by id 5, so a move with id 6 does not match and sends nothing.
    EXPECT_EQ(update("moved_touch", touch(6, 12, 1, 0.75, 0.5)), lines{}) << "another touch's move";
    EXPECT_EQ(update("moved_touch", touch(5, 12, 0, 0.75, 0.5)), lines{}) << "not a move";
    // The same position goes through once both the id and the phase fit; phase 1 leaves as state
    // 2.
    EXPECT_EQ(update("moved_touch", touch(5, 12, 1, 0.75, 0.5)), lines{"touch d0.75 d0.5 i12 i2 i9 s:pad"});
    // Slots count from 1 and the array from 0, so slot 12 is entry 11. It keeps the id of the
    // touch that went down.
    EXPECT_EQ((*x->touches->sources.front().second)[11].id, 5);
    EXPECT_EQ(update("up_down_cancelled_touch", touch(5, 12, 1)), lines{}) << "a move on the down path";
    // Id 8 did not go down here, yet its phase 3 leaves as state 0 and ends the touch: an up is
    // not matched against the stored id as a move is.
    EXPECT_EQ(update("up_down_cancelled_touch", touch(8, 12, 3)), lines{"touch d0.25 d0.5 i12 i0 i9 s:pad"});
    // Id 0 marks a free slot.
    EXPECT_EQ((*x->touches->sources.front().second)[11].id, 0);
    std::vector<t_atom> short_update = touch(5, 1, 0);
    // Without y there are seven atoms, and the update is dropped even though it is otherwise a
    // valid down.
    short_update.pop_back();
    EXPECT_EQ(update("up_down_cancelled_touch", short_update), lines{});
}

TEST_F(OstraMultitouchTest, gestures_carry_their_values_and_the_source_name)
{
    // The id and device are left out and the source name moves behind the values, as for touches.
    EXPECT_EQ(update("tap", {along(1), asym("dev"), asym("pad"), along(2), afloat(0.5)}), lines{"tap i2 d0.5 s:pad"});
    // The swipe's number leaves as a direction word: 8 gives "down", while 3 has no direction and
    // gives "unknown".
    EXPECT_EQ(update("swipe", {along(1), asym("dev"), asym("pad"), along(3)}), lines{"swipe s:unknown s:pad"});
    EXPECT_EQ(update("swipe", {along(1), asym("dev"), asym("pad"), along(8)}), lines{"swipe s:down s:pad"});
    // Three atoms are the least a gesture needs; the values may be missing, the source name may
    // not.
    EXPECT_EQ(update("pinch", {along(1), asym("dev"), asym("pad")}), lines{"pinch s:pad"});
    EXPECT_EQ(update("pinch", {along(1), asym("dev")}), lines{});
    std::vector<t_atom> nine{along(1), asym("dev"), asym("pad")};
    // Six values and the name would make seven atoms out. Dropping the last value leaves 0 to 4
    // and the name, six in all, which fit.
    for (int i = 0; i < 6; ++i)
        nine.push_back(along(i));
    EXPECT_EQ(update("rotate", nine), lines{}) << "seven values do not fit";
    nine.pop_back();
    EXPECT_EQ(update("rotate", nine), lines{"rotate i0 i1 i2 i3 i4 s:pad"});
}

TEST_F(OstraMultitouchTest, there_is_always_at_least_one_region)
{
    for (const char *attr : {"hsegments", "vsegments"}) {
        // Zero and negative counts are raised to 1 rather than refused, so the attribute reads
        // back as 1 whatever it held before.
        for (t_atom_long set : {0, -3}) {
            object_attr_setlong(x, gensym(attr), set);
            EXPECT_EQ(object_attr_getlong(x, gensym(attr)), 1) << attr << " " << set;
        }
        object_attr_setlong(x, gensym(attr), 4);
        EXPECT_EQ(object_attr_getlong(x, gensym(attr)), 4) << attr;
    }
}

// The colour's default and its named default differ: the inspector and the
// object defaults take the named one.
TEST_F(OstraMultitouchTest, the_colour_carries_its_default_and_its_named_default)
{
    const struct {
        const char *attr_attr;
        std::vector<double> values;
    } cases[] = {{"default", {0.75, 0.75, 0.75, 0.2}}, {"defaultname", {0, 0, 0, 1}}};
    for (const auto &c : cases) {
        // A zero count and a null pointer ask the getter to allocate the atoms, which the loop has
        // to free after reading them.
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(object_attr_attr_getvalueof(x, gensym("color"), gensym(c.attr_attr), &ac, &av), ERR_NONE)
            << c.attr_attr;
        std::vector<double> got;
        for (long i = 0; i < ac; ++i)
            got.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
        EXPECT_EQ(got, c.values) << c.attr_attr;
    }
}

// The pixel colour at (x, y) of the box drawn over white.
t_jrgba pixel_at(t_ostra_multitouch *x, int px, int py)
{
    // The surface has the box's size, so box coordinates and pixel coordinates are the same. It is
    // filled with opaque white first, which gives translucent drawing a known ground: the darker
    // the pixel, the lower its red.
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 150);
    t_jgraphics *g = jgraphics_create(s);
    jgraphics_set_source_rgba(g, 1, 1, 1, 1);
    jgraphics_rectangle(g, 0, 0, 200, 150);
    jgraphics_fill(g);
    ostra_multitouch_draw(x, g, 200, 150);
    jgraphics_destroy(g);
    t_jrgba c;
    jgraphics_image_surface_get_pixel(s, px, py, &c);
    jgraphics_surface_destroy(s);
    return c;
}

TEST_F(OstraMultitouchTest, the_box_draws_its_regions_and_touches)
{
    object_attr_setlong(x, gensym("hsegments"), 2);
    // The circles are off while the touch goes down. The box still stores the touch, so turning
    // them on later shows it without a new update.
    object_attr_setlong(x, gensym("local_circles"), 0);
    update("up_down_cancelled_touch", touch(5, 1, 0, 0.25, 0.5)); // a touch at (50, 75)
    // Two segments in a width of 200 put the line at x = 100, on the edge between pixels 99 and
    // 100. Each gets part of its ink, so the limit is 0.6 and not near 0.
    EXPECT_LT(pixel_at(x, 100, 40).red, 0.6) << "the region line at half width, across two pixels";
    const t_jrgba plain = pixel_at(x, 50, 75);
    EXPECT_GT(plain.red, 0.9) << "no touches drawn";
    object_attr_setlong(x, gensym("local_circles"), 1);
    // The touch's centre is at x = 50, so this pixel lies 12 to its right.
    const t_jrgba touched = pixel_at(x, 62, 75); // inside the circle, clear of its number
    EXPECT_LT(touched.red, 0.85);
    EXPECT_NEAR(touched.red, 0.8, 0.05);
}

} // namespace
