// The "flonum" number box: what it is sent or typed or dragged to it keeps,
// shows, and tells its clients it changed.
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/jinput.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

class flonum_box_test : public zov_test::uibox_test {
protected:
    static double value_of(t_object *b)
    {
        long ac = 0;
        t_atom *av = nullptr;
        EXPECT_EQ(object_getvalueof(b, &ac, &av), ERR_NONE);
        const double v = ac == 1 && av ? atom_getfloat(av) : -1;
        if (av)
            sysmem_freeptr(av);
        return v;
    }
    // How many pixels of two pictures of one size differ.
    static int differing(const juce::Image &a, const juce::Image &b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt(x, y) != b.getPixelAt(x, y);
        return n;
    }
};

}

TEST_F(flonum_box_test, keeps_floats_and_ints_and_tells_its_clients)
{
    t_object *b = make("flonum", 50, 22);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(value_of(b), 0.0);
    const struct {
        bool isfloat;
        double sent;
    } cases[] = {{true, 0.25}, {false, -3}, {true, 1e6}, {false, 0}};
    for (const auto &c : cases) {
        watcher->heard->clear();
        if (c.isfloat)
            object_method_float(b, gensym("float"), c.sent, nullptr);
        else
            object_method_long(b, gensym("int"), static_cast<t_atom_long>(c.sent), nullptr);
        EXPECT_EQ(value_of(b), c.sent);
        EXPECT_EQ(messages(), std::vector<std::string>{"modified"}) << c.sent;
    }
}

// A cord can reach it: its one inlet is the box itself.
TEST_F(flonum_box_test, has_one_inlet_that_cords_can_reach)
{
    t_object *b = make("flonum", 50, 22);
    ASSERT_NE(b, nullptr);
    auto *box = reinterpret_cast<t_jbox *>(b);
    EXPECT_EQ(jbox_numinlets(box), 1);
    EXPECT_NE(jbox_getinlet(box, 0), nullptr);
    EXPECT_EQ(jbox_getinlet(box, 1), nullptr);
}

TEST_F(flonum_box_test, shows_its_number_as_a_float)
{
    const struct {
        double value;
        const char *shown;
    } cases[] = {{3.25, "3.25"}, {3, "3."}, {-0.5, "-0.5"}, {0, "0."}, {1e6, "1000000."}, {0.1234567, "0.123457"},
                 {-0.0000001, "0."}, {2e15, "2e+15"}};
    for (const auto &c : cases)
        EXPECT_EQ(zov_uiboxes::flonum_text(c.value), c.shown) << c.value;
}

// What it is sent it draws: the painted box is the box with "3.25" in it, and
// differs from one showing any other number.
TEST_F(flonum_box_test, a_number_sent_is_drawn)
{
    t_object *b = make("flonum", 50, 16);
    ASSERT_NE(b, nullptr);
    const juce::Image before = paint(b, 50, 16);
    object_method_float(b, gensym("float"), 3.25, nullptr);
    const juce::Image shown = paint(b, 50, 16);
    // Text pixels: light on the dark field, left of the middle.
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 50; ++x)
            lit += shown.getPixelAt(x, y).getBrightness() > 0.5f;
    EXPECT_GT(lit, 10);
    EXPECT_GT(differing(before, shown), 0);
    object_method_float(b, gensym("float"), 3.2, nullptr);
    EXPECT_GT(differing(paint(b, 50, 16), shown), 0);
    object_method_float(b, gensym("float"), 3.25, nullptr);
    EXPECT_EQ(differing(paint(b, 50, 16), shown), 0);
}

TEST_F(flonum_box_test, a_vertical_drag_changes_it_and_tells_its_clients)
{
    t_object *b = make("flonum", 50, 16);
    ASSERT_NE(b, nullptr);
    const struct {
        double start, from_y, to_y;
        long modifiers;
        double expected;
    } cases[] = {{0, 8, 3, 0, 5}, {2.5, 8, 12, 0, -1.5}, {1, 8, 4, eShiftKey, 1.04}};
    for (const auto &c : cases) {
        object_method_float(b, gensym("float"), c.start, nullptr);
        watcher->heard->clear();
        mouse(b, "mousedown", 10, c.from_y);
        mouse(b, "mousedrag", 10, c.to_y, c.modifiers);
        mouse(b, "mouseup", 10, c.to_y);
        EXPECT_NEAR(value_of(b), c.expected, 1e-9) << c.start;
        EXPECT_EQ(messages(), std::vector<std::string>{"modified"}) << c.start;
    }
    // A drag that comes back where it began changes nothing.
    watcher->heard->clear();
    mouse(b, "mousedown", 10, 8);
    mouse(b, "mousedrag", 10, 8);
    EXPECT_TRUE(messages().empty());
}

// Keys as the view hands them over: the program's key code and the character.
TEST_F(flonum_box_test, a_typed_number_takes_effect_on_return)
{
    constexpr long escape = -3, enter = -4, backspace = -7;
    const struct {
        const char *what;
        std::vector<std::pair<long, long>> keys; // key code, character
        double expected;
        bool told;
    } cases[] = {
        {"typed and entered", {{'1', '1'}, {'2', '2'}, {'.', '.'}, {'5', '5'}, {enter, '\r'}}, 12.5, true},
        {"a minus only first, one point",
         {{'-', '-'}, {'3', '3'}, {'-', '-'}, {'.', '.'}, {'.', '.'}, {'5', '5'}, {enter, '\r'}},
         -3.5,
         true},
        {"a digit taken back", {{'4', '4'}, {'7', '7'}, {backspace, 8}, {enter, '\r'}}, 4, true},
        {"escape forgets it", {{'9', '9'}, {escape, 27}, {enter, '\r'}}, 1, false},
        {"letters are not taken", {{'a', 'a'}, {enter, '\r'}}, 1, false},
    };
    t_object *b = make("flonum", 50, 16);
    ASSERT_NE(b, nullptr);
    for (const auto &c : cases) {
        object_method_float(b, gensym("float"), 1, nullptr);
        watcher->heard->clear();
        for (const auto &[code, character] : c.keys)
            object_method(b, gensym("key"), nullptr, code, 0L, character);
        EXPECT_DOUBLE_EQ(value_of(b), c.expected) << c.what;
        EXPECT_EQ(messages().size(), c.told ? 1u : 0u) << c.what;
    }
}

// While a number is typed the box shows what was typed, then the number.
TEST_F(flonum_box_test, shows_what_is_being_typed)
{
    t_object *b = make("flonum", 50, 16);
    ASSERT_NE(b, nullptr);
    object_method_float(b, gensym("float"), 7.5, nullptr);
    const juce::Image seven = paint(b, 50, 16);
    object_method(b, gensym("key"), nullptr, static_cast<long>('7'), 0L, static_cast<long>('7'));
    const juce::Image typing = paint(b, 50, 16);
    object_method(b, gensym("key"), nullptr, static_cast<long>('.'), 0L, static_cast<long>('.'));
    object_method(b, gensym("key"), nullptr, static_cast<long>('5'), 0L, static_cast<long>('5'));
    EXPECT_EQ(differing(paint(b, 50, 16), seven), 0);
    EXPECT_GT(differing(typing, seven), 0);
}
