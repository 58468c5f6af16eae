// The svgcolor box's button in a view: state copied from the box, the
// colours of each state, pulsing, clicks and drags, the drag image.
#include "ui/toolbar/svgcolor.h"
#include "ui/toolbar/svgcolor_button.h"
#include "ui/patcherview/boxes/box_component.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct holder_view {
    t_object ob;
    juce::Component *contained;
};

// Receives the button from the box in answer to newpatcherview. It only stores the pointer;
// button_of takes over the ownership.
void holder_setcontained(holder_view *x, t_object *, juce::Component *c)
{
    x->contained = c;
}

t_class *holder_class()
{
    // A static initialiser runs once, so every view in the program shares the one class.
    static t_class *c = [] {
        t_class *k = class_new("svgbutton_test_view", nullptr, nullptr, sizeof(holder_view), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(holder_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

class svgbutton_test : public zov_test::uibox_test {
protected:
    // The icons go next to the program before the kernel learns its search path.
    static void SetUpTestSuite()
    {
        zov_test::colorpopup_copy_icons();
        uibox_test::SetUpTestSuite();
    }
    void SetUp() override
    {
        uibox_test::SetUp();
        // The static makes the icons load only once, at the first test, after the base class has
        // started what they need.
        static const bool icons = [] {
            zov_test::colorpopup_icons();
            return true;
        }();
        (void)icons;
        svgcolor_initclass();
    }
    void TearDown() override
    {
        // Each box hears freepatcherview for each view before that view is freed, so no box keeps
        // a view that is gone. The buttons are deleted after this, because a box passes messages
        // on to its buttons as long as it knows the view.
        for (size_t i = 0; i < views.size(); ++i) {
            for (t_object *b : boxes)
                object_method(b, gensym("freepatcherview"), views[i]);
            object_free(views[i]);
        }
        buttons.clear();
        uibox_test::TearDown();
    }
    // Acts as a view opening on the box: a new holder_view is sent with newpatcherview, the box
    // makes its button and returns it through setcontainedcomponent. Gives null if no button
    // arrived. The fixture keeps both the view and the button, so tests use the plain pointer and
    // never delete it.
    SvgButtonComponent *button_of(t_object *box, int w = 32, int h = 32)
    {
        auto *v = static_cast<holder_view *>(object_alloc(holder_class()));
        // Must be null before the message goes out, since a box that hands over nothing leaves it
        // as it is.
        v->contained = nullptr;
        views.push_back(&v->ob);
        object_method(box, gensym("newpatcherview"), v);
        auto *b = dynamic_cast<SvgButtonComponent *>(v->contained);
        if (b) {
            buttons.emplace_back(b);
            b->setSize(w, h);
        }
        return b;
    }
    // The eight numbers are two RGBA colours from 0 to 1: the colour in the icon and the one shown
    // in its place. So {0, 0, 0, 1, 0.1, 0.6, 0.2, 1} turns black into green.
    static void remap(t_object *b, const char *what, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_method_typed(b, gensym(what), static_cast<long>(av.size()), av.data(), nullptr);
    }
    // Calls paint directly, so the button needs no window, and the clear image keeps unpainted
    // pixels at alpha 0.
    static juce::Image picture(SvgButtonComponent *b)
    {
        juce::Image image(juce::Image::ARGB, b->getWidth(), b->getHeight(), true);
        juce::Graphics g(image);
        b->paint(g);
        return image;
    }
    // The mouse-down point is fixed at (4, 4), so the given point alone decides the distance
    // moved. The dragged flag is passed separately and does not follow from that distance.
    juce::MouseEvent event(SvgButtonComponent *b, juce::Point<float> at, bool dragged)
    {
        juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent(source, at, {}, 1.0f, 0, 0, 0, 0, b, b, juce::Time(), {4, 4}, juce::Time(), 1,
                                dragged);
    }
    // The pencil icon with the four state colours over black.
    t_object *pencil(int w = 32, int h = 32)
    {
        t_object *icon = make("svgcolor", w, h);
        object_attr_setsym(icon, gensym("filename"), gensym("pencil.svg"));
        // Every state gets a different colour, so the colour painted tells which table was used.
        remap(icon, "remap_off", {0, 0, 0, 1, 0.45, 0.45, 0.45, 1});
        remap(icon, "remap_mouseover", {0, 0, 0, 1, 0.1, 0.3, 0.9, 1});
        remap(icon, "remap_mousedown", {0, 0, 0, 1, 0.8, 0.1, 0.1, 1});
        remap(icon, "remap_on", {0, 0, 0, 1, 0.1, 0.6, 0.2, 1});
        return icon;
    }
    // The most common opaque colour painted.
    static juce::Colour ink(const juce::Image &image)
    {
        // Keyed by the packed ARGB value. Only fully opaque pixels count, which leaves out the
        // blended edges of the shape. On a tie the lower value wins, and an image without opaque
        // pixels gives transparent black.
        std::map<juce::uint32, int> seen;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() == 255)
                    ++seen[image.getPixelAt(x, y).getARGB()];
        juce::uint32 best = 0;
        int most = 0;
        for (auto [c, n] : seen)
            if (n > most) {
                most = n;
                best = c;
            }
        return juce::Colour(best);
    }

    // Freed by hand in TearDown with object_free, whereas the buttons below are deleted by their
    // unique_ptr.
    std::vector<t_object *> views;
    std::vector<std::unique_ptr<SvgButtonComponent>> buttons;
};

// A box component that places every tip at a spot of its own.
class placing_box : public BoxComponent {
public:
    placing_box() : BoxComponent(nullptr, nullptr) {}
    void updateTooltipBounds(const juce::String &, juce::Point<int>, juce::Rectangle<int>,
                             juce::Rectangle<int> &bounds) override
    {
        // Unlike the rectangle the test passes in, so the result shows whether the box was asked.
        bounds = {7, 9, 11, 13};
    }
};

// The button shows its box's tip, so the tooltip window asks the box where
// it goes; a button outside any box leaves the window's choice.
TEST_F(svgbutton_test, the_box_places_the_buttons_tip)
{
    SvgButtonComponent *b = button_of(pencil());
    ASSERT_NE(b, nullptr);
    // A tooltip window knows its target as a TooltipClient, so the hooks are looked up from that
    // type, just as they would be in use.
    auto *hooks = dynamic_cast<juce::TooltipClientHooks *>(static_cast<juce::TooltipClient *>(b));
    ASSERT_NE(hooks, nullptr);
    juce::Rectangle<int> bounds(1, 2, 80, 20);
    hooks->updateTooltipBounds("tip", {5, 5}, {0, 0, 400, 300}, bounds);
    // With no box above the button the rectangle comes back as it was, which leaves the window's
    // own placement in force.
    EXPECT_EQ(bounds, juce::Rectangle<int>(1, 2, 80, 20));
    placing_box box;
    box.addChildComponent(b);
    hooks->updateTooltipBounds("tip", {5, 5}, {0, 0, 400, 300}, bounds);
    EXPECT_EQ(bounds, juce::Rectangle<int>(7, 9, 11, 13));
    // The fixture owns the button and the box is only a local, so they are parted before the box
    // goes.
    box.removeChildComponent(b);
}

TEST_F(svgbutton_test, a_new_button_takes_the_boxs_state)
{
    t_object *icon = make("svgcolor", 32, 32, {{"togglemode", 1}, {"freesize", 1}});
    // Sent before a button exists, so the value can reach the button only by being copied when it
    // is made. The casts pass the number in an untyped message argument.
    object_method(icon, gensym("int"), reinterpret_cast<void *>(1));
    object_method(icon, gensym("pulsate"), reinterpret_cast<void *>(1));
    SvgButtonComponent *b = button_of(icon);
    ASSERT_NE(b, nullptr) << "the view is handed the button";
    EXPECT_TRUE(b->toggleMode);
    EXPECT_EQ(b->value, 1);
    // The box attribute and the button's field are opposites: freesize 1 means no square fit.
    EXPECT_FALSE(b->squareFit);
    EXPECT_TRUE(b->isTimerRunning());
    EXPECT_FALSE(b->getWantsKeyboardFocus() && b->getMouseClickGrabsKeyboardFocus());
    // From here on the button exists, so these changes test that the box passes messages and
    // attributes on to it.
    object_method(icon, gensym("int"), reinterpret_cast<void *>(0));
    EXPECT_EQ(b->value, 0) << "int reaches the buttons";
    object_attr_setlong(icon, gensym("togglemode"), 0);
    EXPECT_FALSE(b->toggleMode);
    object_attr_setlong(icon, gensym("visible"), 0);
    EXPECT_FALSE(b->isVisible());
}

TEST_F(svgbutton_test, each_state_shows_its_colours)
{
    t_object *icon = pencil();
    SvgButtonComponent *b = button_of(icon);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->drawing, nullptr) << "the icon is found";
    // "Down" needs the mouse to be over the button too. In the last row it is held but outside, so
    // the value decides and the "on" colour shows.
    const struct {
        const char *state;
        bool over, down;
        int value;
        juce::Colour ink;
    } cases[] = {
        {"off", false, false, 0, juce::Colour::fromFloatRGBA(0.45f, 0.45f, 0.45f, 1)},
        {"over", true, false, 0, juce::Colour::fromFloatRGBA(0.1f, 0.3f, 0.9f, 1)},
        {"down", true, true, 0, juce::Colour::fromFloatRGBA(0.8f, 0.1f, 0.1f, 1)},
        {"on", false, false, 1, juce::Colour::fromFloatRGBA(0.1f, 0.6f, 0.2f, 1)},
        {"held outside with the value set", false, true, 1, juce::Colour::fromFloatRGBA(0.1f, 0.6f, 0.2f, 1)},
    };
    juce::Image row(juce::Image::ARGB, 4 * 32, 32, true);
    juce::Graphics g(row);
    int i = 0;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.state);
        b->over = k.over;
        b->down = k.down;
        b->value = k.value;
        const juce::Image image = picture(b);
        // Compared as text so that a failure prints readable colours.
        EXPECT_EQ(ink(image).toString(), k.ink.toString());
        // The golden picture has room for the first four states, at x 0, 32, 64 and 96. The fifth
        // looks like the "on" state and is checked by its colour only.
        if (i < 4)
            g.drawImageAt(image, 32 * i++, 0);
    }
    zov_test::expect_matches_golden(row, zov_test::source_folder("tests/ui/toolbar/golden"), "svgbutton_states");

    // Empties the colour tables, after which only the mouse-over one is filled again.
    object_method_typed(icon, gensym("clear"), 0, nullptr, nullptr);
    remap(icon, "remap_mouseover", {0, 0, 0, 1, 0.1, 0.3, 0.9, 1});
    b->over = b->down = true;
    b->value = 0;
    EXPECT_EQ(ink(picture(b)).toString(), juce::Colour::fromFloatRGBA(0.1f, 0.3f, 0.9f, 1).toString())
        << "an empty mouse-down table shows the mouse-over colours";
}

TEST_F(svgbutton_test, the_picture_fits_a_square_inside_the_border)
{
    // A border of 2 leaves 96 x 36 of the 100 x 40 box. The picture takes a 36 x 36 square at its
    // left, covering pixels 2 to 37 both ways.
    t_object *icon = make("svgcolor", 100, 40, {{"bordersize", 2}});
    object_attr_setsym(icon, gensym("filename"), gensym("pencil.svg"));
    SvgButtonComponent *b = button_of(icon, 100, 40);
    ASSERT_NE(b, nullptr);
    const juce::Image image = picture(b);
    // Start values beyond the image on the opposite sides, so the first painted pixel replaces
    // them all. If nothing is painted, right stays -1 and the last check fails.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(left, 2);
    EXPECT_GE(top, 2);
    EXPECT_LE(right, 37) << "nothing right of the 36 x 36 square";
    EXPECT_LE(bottom, 37);
    EXPECT_GT(right, 20) << "the picture fills the square";
}

TEST_F(svgbutton_test, pulsing_fades_to_half_and_back)
{
    t_object *icon = make("svgcolor", 32, 32);
    SvgButtonComponent *b = button_of(icon);
    object_method(icon, gensym("pulsate"), reinterpret_cast<void *>(1));
    EXPECT_TRUE(b->isTimerRunning());
    // Starts at the opposite ends, so the loop's first alpha replaces them where it is lower or
    // higher.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 40; ++i) {
        // The timer is stepped by hand. Forty steps are enough for the alpha to come near both
        // ends of its range, 0.5 and 1.
        b->timerCallback();
        lowest = std::min(lowest, b->alpha);
        highest = std::max(highest, b->alpha);
    }
    EXPECT_NEAR(lowest, 0.5f, 0.03f);
    EXPECT_NEAR(highest, 1.0f, 0.03f);
    // Taken wherever the fade happens to be, so a restart would show as a jump away from this
    // value.
    const float now = b->alpha;
    object_method(icon, gensym("pulsate"), reinterpret_cast<void *>(1));
    EXPECT_EQ(b->alpha, now) << "a second pulsate 1 does not restart";
    object_method(icon, gensym("pulsate"), reinterpret_cast<void *>(0));
    EXPECT_FALSE(b->isTimerRunning());
    // Stopping also returns the button to full opacity instead of leaving it half faded.
    EXPECT_EQ(b->alpha, 1.0f);
}

TEST_F(svgbutton_test, clicks_notify_and_drags_of_a_draggable_box_do_not)
{
    // The release is left out of the notifications only when the box is draggable and was in fact
    // dragged. Either condition alone still sends mouseup.
    const struct {
        const char *name;
        long draggable;
        bool dragged;
        std::vector<std::string> heard;
    } cases[] = {
        {"click", 1, false, {"mouseenter", "mousedown", "mouseup"}},
        {"drag of a draggable box", 1, true, {"mouseenter", "mousedown"}},
        {"drag of a fixed box", 0, true, {"mouseenter", "mousedown", "mouseup"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        t_object *icon = make("svgcolor", 32, 32, {{"togglemode", 1}, {"draggable", static_cast<double>(k.draggable)}});
        SvgButtonComponent *b = button_of(icon);
        // Drops whatever making the box and its view has announced, so the list holds only what
        // the three mouse calls cause.
        watcher->heard->clear();
        b->mouseEnter(event(b, {4, 4}, false));
        b->mouseDown(event(b, {4, 4}, false));
        // A drag ends at x 20, which is 16 pixels from the press at (4, 4); a click ends where it
        // began.
        b->mouseUp(event(b, {k.dragged ? 20.0f : 4.0f, 4}, k.dragged));
        std::vector<std::string> heard;
        for (const auto &n : *watcher->heard)
            heard.push_back(n.message);
        EXPECT_EQ(heard, k.heard);
        // The value changes in the second row too, although that release is not announced.
        EXPECT_EQ(b->value, 1) << "toggle mode flips on a click and a drag";
        // Only a draggable box gives the button a description to drag with; for a fixed one it
        // must be empty.
        EXPECT_EQ(b->getDragSourceDescription().isEmpty(), k.draggable == 0);
    }
}

TEST_F(svgbutton_test, the_drag_image_is_the_button_on_its_ground)
{
    t_object *icon = make("svgcolor", 32, 32);
    SvgButtonComponent *b = button_of(icon);
    const juce::Image image = b->createDragImage();
    ASSERT_EQ(image.getWidth(), 32);
    // No icon file is set on this box, so the corner shows the ground alone.
    const juce::Colour c = image.getPixelAt(0, 0);
    // Nine tenths of 255 is 229.5, so 229 and 230 both pass. The colour channels below also get a
    // tolerance of one, because ARGB images store them multiplied by the alpha and reading them
    // back rounds.
    EXPECT_NEAR(c.getAlpha(), 255 * 0.9, 1.0);
    EXPECT_NEAR(c.getRed(), 83, 1);
    EXPECT_NEAR(c.getGreen(), 88, 1);
    EXPECT_NEAR(c.getBlue(), 95, 1);
}

}
