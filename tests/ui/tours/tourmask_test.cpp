// Tour masks and buttons: dashed outlines and their texts only while
// editing, what a click tells the guide, and the unlocked click of a button
// through the patcher's box listeners.
#include "ui/tours/tourmask.h"
#include "ui/tours/tourguide.h"
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

namespace {

// A view that draws into a canvas, locked or not.
struct paint_view {
    // The header comes first so that the view can be passed as an object; painted() sends it to
    // the box's paint method.
    t_object ob;
    char locked;
    t_jgraphics *g;
};
void *view_jgraphics(paint_view *x) { return x->g; }

// Offers what the boxes' painting is given here: a locked attribute and a jgraphics method that
// returns the context. The class is made once and shared by all paintings.
t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("tourmasktestview", nullptr, nullptr, sizeof(paint_view), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, offsetof(paint_view, locked)));
        class_addmethod(k, fn_cast<method>(view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

// Where along the top edge the outline is drawn: '#' drawn, '.' not.
std::string top_edge(const zov_test::canvas &c, int width)
{
    std::string out;
    // The threshold of 20 skips faint pixels that smoothing may leave at the ends of a dash.
    for (int x = 0; x < width; ++x)
        out += c.alpha(x, 0) > 20 ? '#' : '.';
    return out;
}

// Adds the tour classes to the box fixture, whose watcher records what the boxes send out.
class tourmask_test : public zov_test::uibox_test {
protected:
    void SetUp() override
    {
        uibox_test::SetUp();
        tourguide_initclass();
    }
    // Paints the box through a temporary view and returns its top edge. The canvas owns the
    // context and outlives the view that borrows it. The 24 columns hold whole dash periods of
    // both boxes: three of 8 pixels for the mask and six of 4 for the button.
    std::string painted(t_object *box, bool locked)
    {
        zov_test::canvas c(40, 40);
        auto *v = static_cast<paint_view *>(object_alloc(view_class()));
        v->locked = locked ? 1 : 0;
        v->g = c.g;
        object_method(box, gensym("paint"), v);
        object_free(v);
        return top_edge(c, 24);
    }
    // Reduces the recorded notifications to their message names, in the order of arrival; senders
    // and data are not compared.
    std::vector<std::string> heard_data() const
    {
        std::vector<std::string> out;
        for (const auto &n : *watcher->heard)
            out.push_back(n.message);
        return out;
    }
};

}

TEST_F(tourmask_test, outlines_are_dashed_only_while_editing)
{
    t_object *mask = make("tourmask", 30, 30);
    t_object *button = make("tourbutton", 30, 30);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(button, nullptr);
    const struct {
        t_object *box;
        bool locked;
        const char *edge;
    } cases[] = {
        {mask, true, "........................"},
        {mask, false, "####....####....####...."},
        {button, true, "........................"},
        {button, false, "##..##..##..##..##..##.."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(painted(c.box, c.locked), c.edge) << (c.box == mask ? "mask" : "button") << c.locked;
    // A button clicked while editing shows nothing.
    object_attr_setlong(button, gensym("unlockedclick"), 1);
    // The view is unlocked here, so only the unlockedclick attribute can have removed the outline.
    EXPECT_EQ(painted(button, false), "........................");
}

TEST_F(tourmask_test, clicks_tell_the_guide_what_to_do)
{
    t_object *mask = make("tourmask", 30, 30);
    t_object *clickable = make("tourmask", 30, 30, {{"clickenabled", 1}});
    t_object *button = make("tourbutton", 30, 30);
    object_attr_setsym(mask, gensym("command"), gensym("lock"));
    object_attr_setsym(clickable, gensym("command"), gensym("lock"));
    object_attr_setsym(button, gensym("identifier"), gensym("next"));
    // Emptied after the attributes are set, so that only what the clicks send is counted.
    watcher->heard->clear();
    // Without clickenabled an ordinary press on a mask tells the guide nothing.
    mouse(mask, "mousedown", 5, 5);
    EXPECT_TRUE(watcher->heard->empty());
    mouse(clickable, "mousedown", 5, 5);
    t_pt at{5, 5};
    // The way in that the tour overlay uses works even for the mask without clickenabled. The two
    // tourmask_mousedown entries expected below are thus one from each mask.
    object_method(mask, gensym("toolbarmousedown"), nullptr, &at, 0);
    // A button reports press and release separately; the guide moves on the release.
    mouse(button, "mousedown", 5, 5);
    mouse(button, "mouseup", 5, 5);
    EXPECT_EQ(heard_data(), (std::vector<std::string>{"tourmask_mousedown", "tourmask_mousedown", "tour_mousedown",
                                                      "tour_mouseup"}));
}

TEST_F(tourmask_test, an_unlocked_click_comes_through_the_box_listeners)
{
    t_object *button = make("tourbutton", 30, 30);
    object_attr_setsym(button, gensym("identifier"), gensym("next"));
    watcher->heard->clear();
    // Off: box listener calls are not its own.
    object_method(button, gensym("boxmousedown"), button);
    EXPECT_TRUE(watcher->heard->empty());
    object_attr_setlong(button, gensym("unlockedclick"), 1);
    // The argument names the box that was clicked, and the button answers only when that box is
    // itself.
    object_method(button, gensym("boxmousedown"), button);
    object_method(button, gensym("boxmouseup"), button);
    // Another box's clicks are not.
    t_object *other = make("tourbutton", 30, 30);
    // The listener is still switched on here, so the button has to compare the boxes; otherwise a
    // second tour_mouseup would be heard.
    object_method(button, gensym("boxmouseup"), other);
    EXPECT_EQ(heard_data(), (std::vector<std::string>{"tour_mousedown", "tour_mouseup"}));
}
