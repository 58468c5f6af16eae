// The boxes the browsers build their windows from: the check box and range
// slider of the option rows, the picture beside the details, the text button
// and the label that shows a registered string.
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/attr.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

namespace {

// The tests read a box's state through values_of and drive it through send or the mouse, then
// compare the state with the inherited messages(). That shows apart what a box holds and whether
// it told its clients.
class browser_boxes_test : public zov_test::uibox_test {
protected:
    static std::vector<long> values_of(t_object *b)
    {
        long ac = 0;
        t_atom *av = nullptr;
        std::vector<long> out;
        // The read hands back an atom array that this function must free. If it fails the loop is
        // skipped and the result is empty, which matches none of the lists expected below.
        if (object_getvalueof(b, &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i)
                out.push_back(static_cast<long>(atom_getlong(av + i)));
        sysmem_freeptr(av);
        return out;
    }
    static void send(t_object *b, const char *message, std::vector<long> values)
    {
        // The atoms live in this vector until the call returns. Every value goes out as an integer
        // atom.
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setlong(&av[i], values[i]);
        object_method_typed(b, gensym(message), static_cast<long>(av.size()), av.data(), nullptr);
    }
};

TEST_F(browser_boxes_test, a_single_check_box_sets_quietly_and_toggles_on_a_click)
{
    t_object *c = make("radiogroup", 24, 20, {{"itemtype", 1}, {"size", 1}});
    ASSERT_NE(c, nullptr);
    // A set changes the value without a note, while each click flips it and sends one: 1 to 0,
    // then 0 to 1, gives two.
    send(c, "set", {1});
    EXPECT_EQ(values_of(c), std::vector<long>{1});
    EXPECT_TRUE(messages().empty());
    mouse(c, "mousedown", 5, 10);
    EXPECT_EQ(values_of(c), std::vector<long>{0});
    mouse(c, "mousedown", 5, 10);
    EXPECT_EQ(values_of(c), std::vector<long>{1});
    EXPECT_EQ(messages(), (std::vector<std::string>{"modified", "modified"}));
}

TEST_F(browser_boxes_test, the_range_slider_keeps_two_ordered_values_and_moves_the_nearer_handle)
{
    t_object *r = make("rslider", 128, 12);
    ASSERT_NE(r, nullptr);
    // Sent in reverse order, so reading back 25, 75 shows that the box sorts the pair.
    send(r, "set", {75, 25});
    EXPECT_EQ(values_of(r), (std::vector<long>{25, 75}));
    EXPECT_TRUE(messages().empty());
    // The box is 128 wide and x reads straight as a value. 30 lies 5 from the low handle and 45
    // from the high one, so 25 becomes 30.
    mouse(r, "mousedown", 30, 6); // nearer the low handle
    EXPECT_EQ(values_of(r), (std::vector<long>{30, 75}));
    // The drag keeps the handle taken by the press, although 100 is now nearer the high one, and
    // stops at 75 so that the order holds.
    mouse(r, "mousedrag", 100, 6); // the low handle stops at the high one
    EXPECT_EQ(values_of(r), (std::vector<long>{75, 75}));
    // Both handles stand at 75 and are equally near; a press to their right must take the high
    // one.
    mouse(r, "mousedown", 120, 6);
    EXPECT_EQ(values_of(r), (std::vector<long>{75, 120}));
    // Values outside the range are clamped to its ends, here 0 and 128.
    send(r, "list", {-10, 400});
    EXPECT_EQ(values_of(r), (std::vector<long>{0, 128}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"modified", "modified", "modified"}));
}

TEST_F(browser_boxes_test, the_picture_keeps_a_copy_until_cleared)
{
    t_object *p = make("fpic", 50, 50, {{"autofit", 1}});
    ASSERT_NE(p, nullptr);
    // The image's width of 40 differs from the box's 50, so the check below can't pass on the
    // box's own size.
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    t_jsurface *s = jgraphics_image_surface_create_from_juce_image(image);
    object_method(p, gensym("surfacebuffer"), s);
    // The test gives up its surface before looking, so what the box still shows must be held by
    // the box itself.
    jgraphics_surface_destroy(s);
    t_jsurface *shown = zov_uiboxes::fpic_surface(p);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(shown), 40);
    object_method(p, gensym("clearsurfacebuffer"));
    EXPECT_EQ(zov_uiboxes::fpic_surface(p), nullptr);
}

TEST_F(browser_boxes_test, a_separator_leaves_its_border_free_at_both_ends)
{
    // With a border of 10 on a width of 100, x = 5 and x = 95 fall in the free ends and x = 50 on
    // the line.
    t_object *line = make("dova.line", 100, 5, {{"border", 10}});
    ASSERT_NE(line, nullptr);
    const juce::Image image = paint(line, 100, 5);
    EXPECT_EQ(image.getPixelAt(5, 2).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(50, 2).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(95, 2).getAlpha(), 0);
}

TEST_F(browser_boxes_test, a_text_button_tells_of_a_press)
{
    t_object *b = make("textbutton", 80, 20);
    ASSERT_NE(b, nullptr);
    object_attr_setsym(b, gensym("text"), gensym("Go"));
    mouse(b, "mousedown", 10, 10);
    mouse(b, "mouseup", 10, 10);
    // The release inside the button adds no second message.
    EXPECT_EQ(messages(), std::vector<std::string>{"mousedown"});
}

TEST_F(browser_boxes_test, a_label_shows_the_text_of_a_registered_string)
{
    t_object *l = make("comment", 100, 20);
    ASSERT_NE(l, nullptr);
    t_string *text = string_new("10  - 200 samples");
    t_symbol *name = symbol_unique();
    object_register(_sym_nobox, name, text);
    // Without a name there is nothing to look up; the box only has to survive the message.
    object_method_typed(l, gensym("string"), 0, nullptr, nullptr);
    t_atom a;
    atom_setsym(&a, name);
    object_method_typed(l, gensym("string"), 1, &a, nullptr);
    EXPECT_EQ(object_attr_getsym(l, gensym("text")), gensym("10  - 200 samples"));
    atom_setsym(&a, gensym("no such string"));
    // A name that nothing is registered under leaves the former text standing.
    object_method_typed(l, gensym("string"), 1, &a, nullptr);
    EXPECT_EQ(object_attr_getsym(l, gensym("text")), gensym("10  - 200 samples"));
    // The name is withdrawn before the string is freed, so that it never leads to freed memory.
    object_unregister(text);
    object_free(text);
}

}
