// The colour well's component in the least patcher view, on the desktop:
// what it paints (plain, icon, translucent, gradient, disabled, theme
// colour, active, pressed), the pointer through the window's own event
// entry (a click opens the popup once, a drag starts only when draggable),
// the hover caption and the component's life with the view.
#include "browsers/caption.h"
#include "graphics/colortools/colorpalettes.h"
#include "graphics/colortools/colorpopup.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/colortools/colorwell_component.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "app/prefs/simple_prefs.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/message_loop_wait.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zov_colortools;

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The view's component inside a drag container, as a window would hold it.
class drag_host : public juce::Component, public juce::DragAndDropContainer {
public:
    void resized() override
    {
        if (auto *c = getChildComponent(0))
            c->setBounds(getLocalBounds());
    }
};

const juce::Colour k_background(255, 255, 255);
const t_jrgba k_theme{0.9, 0.1, 0.7, 1};

class colorwell_view_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::colorpopup_view_suite();
        caption_initclass();
        zov_test::colorpopup_icons();
        jcolor_new(S("cwview_theme"), &k_theme, &k_theme, 0, "Well Test", "Well Test", nullptr);
    }
    static void TearDownTestSuite() { dynamicpalette_shutdown(); }
    void SetUp() override
    {
        g_zov_testing_dialogsuppress = 1;
        dictionary_deleteentry(simpleprefs_dictionary(), S("userpalettes"));
        colorpalettes_reset();
        colorpalettes_init();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        object_attr_setvalueof(patcher, S("locked_bgcolor"), 4, colour_atoms({1, 1, 1, 1}).data());
        object_attr_setvalueof(patcher, S("editing_bgcolor"), 4, colour_atoms({1, 1, 1, 1}).data());
        watcher = zov_test::popup_observer_new();
    }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (host) {
            host->removeChildComponent(0);
            host->removeFromDesktop();
            host.reset();
        }
        for (t_colorwell *w : wells)
            object_detach_byptr(watcher, w);
        zov_test::popup_observer_free(watcher);
        wells.clear();
        if (view)
            object_free(view);
        view = nullptr;
        object_free(patcher);
        zov_test::pump_low_priority_queue();
        colorpalettes_reset();
    }
    // A fresh patcher for the next case of a table.
    void again()
    {
        TearDown();
        SetUp();
    }
    static std::vector<t_atom> colour_atoms(const t_jrgba &c)
    {
        std::vector<t_atom> av(4);
        jrgba_to_atoms(&c, av.data());
        return av;
    }
    t_colorwell *well(const std::string &attrs)
    {
        auto *w = reinterpret_cast<t_colorwell *>(newobject_sprintf(
            patcher, "@zovclass colorwell %s", attrs.c_str()));
        if (w) {
            object_attach_byptr_register(watcher, w, _sym_box);
            wells.push_back(w);
        }
        return w;
    }
    // A shown view onto the patcher, in a drag container on the desktop at (40, 40).
    void show()
    {
        // No window: the test shows the view's component itself.
        t_atom a[2];
        atom_setobj(a, patcher);
        atom_setsym(a + 1, S(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, a));
        ASSERT_NE(view, nullptr);
        patcherview_set_visible(view, 1);
        if (host)
            host->removeFromDesktop();
        host = std::make_unique<drag_host>();
        host->addAndMakeVisible(patcher_component());
        host->setBounds(40, 40, 200, 120);
        host->addToDesktop(0);
        host->setVisible(true);
    }
    PatcherComponent *patcher_component() const
    {
        return static_cast<PatcherComponent *>(object_method(view, S("patchercomponent")));
    }
    BoxComponent *box_component(t_colorwell *w) const
    {
        void *c = nullptr;
        object_method(view, S("boxcomponent"), &w->box.b_ob, &c);
        return static_cast<BoxComponent *>(c);
    }
    static ColorWellComponent *component(t_colorwell *w)
    {
        return static_cast<ColorWellComponent *>(w->component);
    }
    // The view's pixel at (x, y) of its patcher.
    juce::Colour pixel(int x, int y) const
    {
        PatcherComponent *c = patcher_component();
        return c->createComponentSnapshot(c->getLocalBounds(), false).getPixelAt(x, y);
    }
    // The pointer at (x, y) of the view, the left button down or not.
    void mouse(int x, int y, bool down)
    {
        const juce::ModifierKeys mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                             : juce::ModifierKeys();
        host->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                          juce::Point<float>(static_cast<float>(x), static_cast<float>(y)), mods,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, ++time);
    }
    void click(int x, int y)
    {
        mouse(x, y, false);
        mouse(x, y, true);
        mouse(x, y, false);
    }
    long heard_count(const char *what) const
    {
        return static_cast<long>(std::count(watcher->heard->begin(), watcher->heard->end(), what));
    }

    t_object *patcher = nullptr;
    t_object *view = nullptr;
    std::vector<t_colorwell *> wells;
    zov_test::popup_observer *watcher = nullptr;
    std::unique_ptr<drag_host> host;
    juce::int64 time = juce::Time::currentTimeMillis();
};

MATCHER_P(near_colour, expected, "")
{
    const int tolerance = 6;
    const bool ok = std::abs(arg.getRed() - expected.getRed()) <= tolerance &&
                    std::abs(arg.getGreen() - expected.getGreen()) <= tolerance &&
                    std::abs(arg.getBlue() - expected.getBlue()) <= tolerance;
    *result_listener << "is " << arg.toDisplayString(true).toStdString();
    return ok;
}

juce::Colour rgb(double r, double g, double b)
{
    return juce::Colour::fromFloatRGBA(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f);
}

TEST_F(colorwell_view_test, the_view_shows_each_kind_of_well_in_its_colours)
{
    const juce::Colour disabled = k_background.overlaidWith(theme_colour("toolbar_disabled_inactive"));
    const juce::Colour frame = rgb(1, 1, 1).contrasting(0.6f);
    struct point {
        int x, y;
        juce::Colour colour; // transparent: red over blue above, blue over red below
    };
    const juce::Colour redder = juce::Colours::transparentBlack;
    struct {
        const char *attrs; // the well sits at (10, 10), 20 x 20
        std::vector<point> points;
    } cases[] = {
        // A circle: the colour in the middle, the background in the corners.
        {"@color 0.2 0.4 0.6 1", {{20, 20, rgb(0.2, 0.4, 0.6)}, {11, 11, k_background}}},
        {"@color 0.2 0.4 0.6 1 @enable 0", {{20, 20, disabled}}},
        {"@color 0.2 0.4 0.6 1 @dynamiccolor_on 1 @dynamiccolor cwview_theme", {{20, 20, rgb(0.9, 0.1, 0.7)}}},
        // A gradient fill from red at the top to blue at the bottom.
        {"@isfillattr 1 @filltype 1 @angle 270 @proportion 0.5 @color1 1 0 0 1 @color2 0 0 1 1 @color 0 1 0 1",
         {{20, 16, redder}, {20, 24, redder}}},
        // The icon: its black part in the colour, its white part contrasting
        // with the well's background, the corners left alone.
        {"@color 0.2 0.4 0.6 1 @preview rect_fill @bgcolor 1 1 1 1",
         {{20, 20, rgb(0.2, 0.4, 0.6)}, {13, 20, frame}, {11, 11, k_background}}},
        {"@isfillattr 1 @filltype 1 @angle 270 @proportion 0.5 @color1 1 0 0 1 @color2 0 0 1 1 @color 0 1 0 1 "
         "@preview rect_fill",
         {{20, 16, redder}, {20, 24, redder}}},
        // A translucent colour: dark over light, split in the middle.
        {"@color 1 0 0 0.5 @preview rect_fill @bgcolor 1 1 1 1", {{20, 16, rgb(0.5, 0, 0)}, {20, 24, rgb(1, 0.5, 0.5)}}},
        // An icon that does not load leaves the circle.
        {"@color 0.2 0.4 0.6 1 @preview no_such_icon", {{20, 20, rgb(0.2, 0.4, 0.6)}, {11, 11, k_background}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.attrs);
        t_colorwell *w = well(std::string("@patching_rect 10 10 20 20 ") + c.attrs);
        ASSERT_NE(w, nullptr);
        show();
        ASSERT_NE(component(w), nullptr);
        for (const point &p : c.points) {
            const juce::Colour at = pixel(p.x, p.y);
            if (p.colour == redder) {
                // A gradient from red at the top to blue at the bottom.
                EXPECT_EQ(at.getRed() > at.getBlue(), p.y < 20) << p.x << ", " << p.y;
                EXPECT_LT(at.getGreen(), 20) << p.x << ", " << p.y;
            } else {
                EXPECT_THAT(at, near_colour(p.colour)) << p.x << ", " << p.y;
            }
        }
        again();
    }
}

TEST_F(colorwell_view_test, a_click_opens_the_popup_once_and_the_well_shows_it_is_active)
{
    t_colorwell *w = well("@patching_rect 10 10 20 20 @color 0.2 0.4 0.6 1 @preview rect_fill @bgcolor 0.5 0.5 0.5 1");
    ASSERT_NE(w, nullptr);
    show();
    ASSERT_NE(component(w), nullptr);
    EXPECT_THAT(pixel(11, 11), near_colour(k_background));

    // Pressed in its left part, the colour darkens until the release.
    mouse(20, 20, false);
    mouse(20, 20, true);
    EXPECT_THAT(pixel(20, 20), near_colour(rgb(0.2, 0.4, 0.6).darker(0.5f)));
    EXPECT_EQ(w->popup, nullptr);
    mouse(20, 20, false);
    ASSERT_NE(w->popup, nullptr);
    EXPECT_EQ(heard_count("popupshowing"), 1);
    EXPECT_THAT(pixel(20, 20), near_colour(rgb(0.2, 0.4, 0.6)));
    // Active: the darker square behind the icon.
    EXPECT_TRUE(component(w)->active);
    EXPECT_THAT(pixel(11, 11), near_colour(rgb(0.5, 0.5, 0.5).darker(0.4f)));

    // A view that also hands the box its clicks changes nothing.
    BoxComponent *b = box_component(w);
    ASSERT_NE(b, nullptr);
    const juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), {10, 10}, {}, 0, 0, 0, 0, 0, b, b,
                              juce::Time::getCurrentTime(), {10, 10}, juce::Time::getCurrentTime(), 1, false);
    b->mouseUp(up);
    EXPECT_NE(w->popup, nullptr);
    EXPECT_EQ(heard_count("popupshowing"), 1);

    // The next click closes it, and the well is no longer active.
    click(20, 20);
    EXPECT_EQ(w->popup, nullptr);
    EXPECT_FALSE(component(w)->active);
    EXPECT_THAT(pixel(11, 11), near_colour(k_background));
    // Right after closing, a click does not reopen it; later one does. The
    // close time is put ahead so that a slow machine cannot let 500 ms pass.
    w->popupclosetime = static_cast<double>(juce::Time::currentTimeMillis()) + 60000;
    click(20, 20);
    EXPECT_EQ(w->popup, nullptr);
    w->popupclosetime = static_cast<double>(juce::Time::currentTimeMillis()) - 501;
    click(20, 20);
    EXPECT_NE(w->popup, nullptr);
    EXPECT_EQ(heard_count("popupshowing"), 2);
}

TEST_F(colorwell_view_test, the_open_popup_follows_the_well_when_the_view_moves_it)
{
    t_colorwell *w = well("@patching_rect 100 10 20 20 @color 0.2 0.4 0.6 1");
    ASSERT_NE(w, nullptr);
    show();
    click(110, 20);
    ASSERT_NE(w->popup, nullptr);
    t_object *popup_view = reinterpret_cast<t_colorpopup *>(w->popup)->view;
    ASSERT_NE(popup_view, nullptr);
    auto popup_x = [&] {
        t_rect r{};
        object_attr_get_rect(popup_view, S("rect"), &r);
        return r.x;
    };
    const double before = popup_x();

    // The view lays the well out 60 further right, then tells of its change.
    t_rect moved{160, 10, 20, 20};
    object_attr_set_rect(&w->box.b_ob, _sym_patching_rect, &moved);
    for (const char *what : {"rect", "visiblecanvasrect"}) {
        SCOPED_TRACE(what);
        object_attr_touch(view, S(what));
        EXPECT_DOUBLE_EQ(popup_x(), before + 60);
    }
    // An attribute of the view that moves nothing leaves the popup alone.
    moved.x = 100;
    object_attr_set_rect(&w->box.b_ob, _sym_patching_rect, &moved);
    object_attr_touch(view, S("zoomfactor"));
    EXPECT_DOUBLE_EQ(popup_x(), before + 60);
}

TEST_F(colorwell_view_test, a_drag_starts_only_when_the_well_is_draggable)
{
    for (int draggable : {0, 1}) {
        SCOPED_TRACE(draggable);
        t_colorwell *w = well("@patching_rect 10 10 20 20 @color 0.2 0.4 0.6 1 @draggable " +
                              std::to_string(draggable));
        ASSERT_NE(w, nullptr);
        show();
        mouse(20, 20, false);
        mouse(20, 20, true);
        mouse(28, 22, true);
        mouse(36, 24, true);
        // The patcher component is the drag container nearest the well.
        EXPECT_EQ(patcher_component()->isDragAndDropActive(), draggable == 1);
        if (draggable) {
            // The drag carries the well as its one source.
            const juce::String text = patcher_component()->getCurrentDragDescription().toString();
            t_object *drag = jdrag_fromstring(text.toRawUTF8());
            ASSERT_NE(drag, nullptr);
            ASSERT_EQ(jdrag_itemcount(drag), 1);
            EXPECT_EQ(jdrag_getobject(drag, 0), &w->box.b_ob);
        }
        mouse(36, 24, false);
        // The drag image goes away on the toolkit's own time.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (patcher_component()->isDragAndDropActive() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_FALSE(patcher_component()->isDragAndDropActive());
        EXPECT_EQ(w->popup, nullptr); // a dragged release opens nothing
        again();
    }
}

TEST_F(colorwell_view_test, the_pointer_over_a_well_shows_its_caption_until_the_press)
{
    t_colorwell *w = well("@patching_rect 10 10 20 20 @captiontext \"Object Color\"");
    t_colorwell *silent = well("@patching_rect 40 10 20 20");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(silent, nullptr);
    // Captions show in another view, as the format palette's do in the
    // view it edits: away from the pointer.
    t_object *other = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    // No window: the test shows the view's component itself.
    t_atom a[2];
    atom_setobj(a, other);
    atom_setsym(a + 1, S(""));
    t_object *captionview = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, a));
    ASSERT_NE(captionview, nullptr);
    juce::Component *placed = nullptr;
    object_method(captionview, S("patchercomponent"), &placed);
    ASSERT_NE(placed, nullptr);
    placed->setBounds(400, 300, 200, 100);
    for (t_colorwell *x : {w, silent})
        object_attr_setobj(x, S("captionview"), captionview);
    show();
    mouse(20, 20, false);
    // The bubble shows after the pointer rests, below the well's column
    // down to the view's bottom, moved back inside the view's window.
    juce::Component *window = nullptr;
    ASSERT_TRUE(zov_test::pump_until([&] {
        window = zov_browsers::caption_window(w->caption);
        return window && window->isOnDesktop();
    }));
    EXPECT_TRUE(juce::Rectangle<int>(400, 300, 200, 100).contains(window->getBounds()));
    EXPECT_EQ(window->getBottom(), 400);
    EXPECT_STREQ(zov_browsers::caption_text(w->caption), "Object Color");
    mouse(20, 20, true);
    EXPECT_EQ(zov_browsers::caption_window(w->caption), nullptr);
    mouse(20, 20, false);
    // A well without a caption text shows none.
    mouse(50, 20, false);
    EXPECT_EQ(zov_browsers::caption_window(silent->caption), nullptr);
    EXPECT_EQ(zov_browsers::caption_window(w->caption), nullptr);
    object_free(captionview);
    object_free(other);
}

TEST_F(colorwell_view_test, the_component_lives_with_the_view_and_follows_the_value)
{
    t_colorwell *w = well("@patching_rect 10 10 20 20 @color 0.2 0.4 0.6 1");
    ASSERT_NE(w, nullptr);
    show();
    ColorWellComponent *c = component(w);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(box_component(w)->getContainedComponent(), c);
    // Inside the box frame's margin.
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(7, 7, 20, 20));

    // A new colour is drawn; "set" without storing is drawn but not kept.
    t_jrgba red{1, 0, 0, 1};
    object_method(w, S("updatecolor"), &red);
    EXPECT_THAT(pixel(20, 20), near_colour(rgb(1, 0, 0)));
    EXPECT_TRUE(c->active);
    t_fillspec green{};
    green.color = {0, 1, 0, 1};
    object_method(w, S("set"), &green, 0L, 0L);
    EXPECT_THAT(pixel(20, 20), near_colour(rgb(0, 1, 0)));
    EXPECT_DOUBLE_EQ(w->fill.color.green, 0);
    object_attr_setvalueof(w, S("color"), 4, colour_atoms({0, 0, 1, 1}).data());
    EXPECT_THAT(pixel(20, 20), near_colour(rgb(0, 0, 1)));

    // The view's going clears the box's pointer; the box goes on.
    object_free(view);
    view = nullptr;
    EXPECT_EQ(w->component, nullptr);
    object_method(w, S("updatecolor"), &red); // nothing to mark active
    EXPECT_DOUBLE_EQ(w->fill.color.red, 1);

    // A well freed while a view shows it takes its component with it.
    show();
    ASSERT_NE(component(w), nullptr);
    wells.clear();
    object_detach_byptr(watcher, w);
    object_free(w);
    EXPECT_EQ(patcher_component()->getBoxComponent(reinterpret_cast<t_object *>(w)), nullptr);
}

} // namespace
