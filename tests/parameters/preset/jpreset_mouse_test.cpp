// The preset box's grid and mouse: which slot a point falls on, click to
// recall, shift-click to store at release, shift-option-click to clear,
// hover.
#include "tests/parameters/preset/preset_fixture.h"

#include "parameters/preset/jpreset_box.h"
#include "parameters/preset/jpreset_grid.h"
#include "support/message_receiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

TEST(jpreset_grid_test, slots_are_numbered_row_by_row_and_points_outside_take_the_nearest)
{
    // Squares of 8 with gaps of 4 start 4 in from the edge, a step of 12. Eight across end at 4 +
    // 7 * 12 + 8 = 96 of 100, and three down end at 4 + 2 * 12 + 8 = 36 of 40.
    const zov_preset::grid g(100, 40, 8, 4, 4);
    EXPECT_EQ(g.columns, 8);
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.shown(), 24);
    double x = 0, y = 0;
    g.corner(9, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 16);
    struct row {
        double x, y;
        long slot;
    } rows[] = {
        {5, 5, 1}, {0, 0, 1}, {-10, 5, 1}, {17, 5, 2}, {5, 17, 9}, {5, 400, 17}, {400, 5, 8}, {400, 400, 24},
    };
    // The axes are limited separately: (5, 400) keeps its column and drops to the last row, which
    // gives slot 2 * 8 + 1 = 17.
    for (const row &r : rows)
        EXPECT_EQ(g.slot_at(r.x, r.y), r.slot) << r.x << ", " << r.y;
    const zov_preset::grid tiny(6, 6, 8, 4, 4);
    EXPECT_EQ(tiny.shown(), 1) << "a box smaller than one step still shows one slot";
}

class jpreset_mouse_test : public jpreset_test {
protected:
    void SetUp() override
    {
        jpreset_test::SetUp();
        // This is the size used in the grid test, so the box shows 8 columns and 3 rows. cx and cy
        // count on that layout.
        box = make_preset(box_dictionary({{"patching_rect", "0. 0. 100. 40."}}));
        x = reinterpret_cast<t_jpreset *>(box);
        a = as_slider(p.make("tslider"));
    }

    // Called with its own type, as a view calls a box's mouse methods: a
    // point passed through object_method's void pointers would not arrive.
    void mouse(const char *what, double px, double py, long modifiers)
    {
        method m = zgetfn(&box->b_ob, gensym(what));
        ASSERT_NE(m, nullptr) << what;
        fn_cast<void (*)(void *, t_object *, t_pt, long)>(m)(&box->b_ob, nullptr, t_pt{px, py}, modifiers);
    }

    // The centre of slot n's square.
    static double cx(long n) { return static_cast<double>(((n - 1) % 8) * 12 + 8); }
    // Slot 10 is column 1, row 1 when counted from 0, so both coordinates come to 12 + 8 = 20.
    static double cy(long n) { return static_cast<double>(((n - 1) / 8) * 12 + 8); }

    t_jbox *box = nullptr;
    t_jpreset *x = nullptr;
    slider *a = nullptr;
};

TEST_F(jpreset_mouse_test, shift_click_stores_at_release_and_click_recalls)
{
    named_receiver recalled("recalled"), stored("stored");
    ASSERT_EQ(outlet_add(outlet_nth(box, 1), recalled.ptr()), 0);
    ASSERT_EQ(outlet_add(outlet_nth(box, 3), stored.ptr()), 0);
    g_received.clear();
    a->value = 5;
    mouse("mousedown", cx(5), cy(5), zov_preset::k_shift);
    EXPECT_EQ(x->pressed, 5);
    EXPECT_TRUE(x->store_on_release);
    EXPECT_FALSE(x->bank->at(5)) << "nothing stored while the button is held";
    // The release carries no shift, so the store must rest on what mousedown noted in
    // store_on_release.
    mouse("mouseup", cx(5), cy(5), 0);
    EXPECT_EQ(g_received, (std::vector<std::string>{"stored int i5"}));
    EXPECT_EQ(x->pressed, 0);
    ASSERT_TRUE(x->bank->at(5));
    EXPECT_TRUE(x->bank->at(5)->stored);

    // The slider moves away from the stored 5, so the 5 that arrives later can only come from the
    // slot.
    a->value = 9;
    g_received.clear();
    mouse("mousedown", cx(2), cy(2), 0);
    mouse("mouseup", cx(2), cy(2), 0);
    EXPECT_TRUE(g_received.empty()) << "an empty slot does nothing";
    mouse("mousedown", cx(5), cy(5), 0);
    EXPECT_EQ(x->pressed, 5);
    mouse("mouseup", cx(5), cy(5), 0);
    EXPECT_EQ(g_received, (std::vector<std::string>{"recalled int i5"}));
    EXPECT_EQ(*a->got, (std::vector<t_atom_long>{5}));
    // The clear below needs slot 5 to be current, since it also checks that current falls back to
    // 0.
    EXPECT_EQ(x->bank->current, 5);

    // Shift-option on the current slot clears it.
    mouse("mousedown", cx(5), cy(5), zov_preset::k_shift | zov_preset::k_option);
    mouse("mouseup", cx(5), cy(5), 0);
    // Clearing leaves the slot's entry in the bank and turns its stored flag off, so at(5) can
    // still be followed.
    EXPECT_FALSE(x->bank->at(5)->stored);
    EXPECT_EQ(x->bank->current, 0);
}

TEST_F(jpreset_mouse_test, hover_follows_the_mouse_and_leaves_with_it)
{
    mouse("mousemove", cx(10), cy(10), 0);
    EXPECT_EQ(x->hovered, 10);
    mouse("mousemove", cx(10), cy(10), zov_preset::k_shift);
    EXPECT_EQ(x->modifiers, zov_preset::k_shift);
    // As a position, (0, 0) would give slot 1, the nearest one. The 0 expected here shows that
    // leaving does not look up a slot.
    mouse("mouseleave", 0, 0, 0);
    EXPECT_EQ(x->hovered, 0);
    EXPECT_EQ(x->modifiers, 0);
}

}
