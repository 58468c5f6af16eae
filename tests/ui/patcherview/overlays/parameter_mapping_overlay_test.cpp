// The mapping overlay of a shown view: it follows the mapping mode in the
// source's colour, tints the parameter boxes, outlines a candidate, marks
// the mapped box and veils the rest; clicks through it choose the learning
// target, clear it, or make a candidate a parameter.
#include "support/mapping_fixture.h"
#include "support/param_fakes.h"
#include "support/path_helpers.h"
#include "tests/graphics/draw/golden_compare.h"
#include "support/wait_until.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/component/patcher_viewport.h"
#include "ui/patcherview/overlays/mapping_overlay_geometry.h"
#include "ui/menu/jm_menu.h"
#include "ui/patcherview/patcherview.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace geometry = mapping_overlay_geometry;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_zov_err forward_get(t_object *box, t_object *, long *ac, t_atom **av)
{
    return object_attr_getvalueof(jbox_get_object(box), S("parameter_enable"), ac, av);
}

t_zov_err forward_set(t_object *box, t_object *, long ac, t_atom *av)
{
    return object_attr_setvalueof(jbox_get_object(box), S("parameter_enable"), ac, av);
}

struct OverlayTest : ::testing::Test, mapping_patcher {
    static void SetUpTestSuite()
    {
        editor_views_init();
        // The box mapping menu comes from the interface file.
        const std::string folder = (fixtures_root().parent_path().parent_path() / "app/data/interfaces").string();
        ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", folder_id(folder)), ERR_NONE);
    }
    void SetUp() override
    {
        vol = box_at("vol", {20, 20, 60, 30});
        pan = box_at("pan", {120, 20, 60, 30});
        // Parameter mode off with a range: it could become a parameter.
        candidate = box_at("cand", {20, 100, 60, 30});
        t_object *o = jbox_get_object(candidate);
        object_addattr_parse(o, "##parameter_hasminmax##", _sym_long, 0, "1");
        object_attr_setlong(o, S("parameter_enable"), 0);
        // As an object box does, the box takes the attribute for its object.
        object_addattr(candidate, attribute_new("parameter_enable", _sym_long, 0, fn_cast<method>(forward_get),
                                                fn_cast<method>(forward_set)));
        ASSERT_EQ(parameter_api_objectismappable(p.patcher(), candidate, 0), 0);
        ASSERT_EQ(parameter_api_objectismappable(p.patcher(), candidate, 1), 1);
        ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "vol"));

        object_attr_setlong(p.patcher(), _sym_locked, 1);
        t_atom av[2];
        atom_setobj(av, p.patcher());
        atom_setsym(av + 1, S(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        ASSERT_NE(view, nullptr);
        patcherview_set_visible(&view->ob, 1);
        view->patchercomponent->setBounds(40, 40, 300, 200);
        view->patchercomponent->addToDesktop(0);
        // Menus are chosen here, not shown: the box each one was for.
        shown.clear();
        jm_popup_settestchooser(
            [](t_jm *, void *fixture) -> t_atom_long {
                auto *f = static_cast<OverlayTest *>(fixture);
                f->shown.push_back(f->view->mapping_ctx_box);
                return 0;
            },
            this);
    }
    void TearDown() override
    {
        jm_popup_settestchooser(nullptr, nullptr);
        if (view)
            object_free(view);
    }
    ParameterMappingOverlay &overlay() { return view->patchercomponent->getViewport()->getMappingOverlay(); }
    juce::Rectangle<int> inner(t_object *box)
    {
        BoxComponent *b = view->patchercomponent->getBoxComponent(box);
        return geometry::inner(overlay().getLocalArea(b, b->getLocalBounds()), 7, view->patchercomponent->getZoomFactor());
    }
    void click(juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        const juce::Point<int> p = overlay().localPointToGlobal(at) - view->patchercomponent->getScreenPosition();
        // The keys held throughout; the button (left unless the right one is given) while down.
        const juce::ModifierKeys keys = mods.withoutMouseButtons();
        const int button = mods.isRightButtonDown() ? juce::ModifierKeys::rightButtonModifier
                                                    : juce::ModifierKeys::leftButtonModifier;
        for (bool down : {false, true, false}) {
            juce::ModifierKeys::currentModifiers = keys;
            const juce::ModifierKeys m = down ? keys.withFlags(button) : keys;
            view->patchercomponent->getPeer()->handleMouseEvent(
                juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), m, juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation, time += 500);
        }
        juce::ModifierKeys::currentModifiers = {};
    }
    t_patcherview *view = nullptr;
    std::vector<t_object *> shown; // the mapping menus shown, by box
    t_object *vol = nullptr, *pan = nullptr, *candidate = nullptr;
    juce::int64 time = 1000;
};

// Colours differ by at most one step of eight bits a channel.
bool near(juce::Colour a, juce::Colour b)
{
    auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
    return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) && close(a.getBlue(), b.getBlue()) &&
           close(a.getAlpha(), b.getAlpha());
}

TEST_F(OverlayTest, mapping_mode_draws_tint_outline_marker_and_veil)
{
    EXPECT_FALSE(overlay().isVisible());
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), S("midi"), 1), 0);
    ASSERT_TRUE(overlay().isVisible());
    EXPECT_EQ(overlay().getMappingKind(), S("midi"));
    double rgba[4] = {0, 0, 0, 0};
    ASSERT_EQ(parameter_map_global_getsourcecolor(S("midi"), rgba), 0);
    const juce::Colour colour = juce::Colour::fromFloatRGBA(float(rgba[0]), float(rgba[1]), float(rgba[2]), 1.0f);
    EXPECT_EQ(overlay().getOverlayColour(), colour);

    overlay().setAlpha(1.0f);
    const juce::Image shot = overlay().createComponentSnapshot(overlay().getLocalBounds(), false);
    write_png(view->patchercomponent->createComponentSnapshot(view->patchercomponent->getLocalBounds(), true),
              golden_output_folder() / "parameter_mapping_overlay.png");
    const juce::Rectangle<int> v = inner(vol), c = inner(candidate);
    // Inside a parameter box: the tint alone, no veil.
    const juce::Colour tint = colour.withMultipliedSaturation(1.5f).withAlpha(0.2f);
    EXPECT_TRUE(near(shot.getPixelAt(v.getCentreX(), v.getCentreY()), tint))
        << shot.getPixelAt(v.getCentreX(), v.getCentreY()).toDisplayString(true);
    // The mapped box's marker at its top right.
    const juce::Rectangle<int> m = geometry::marker(v);
    EXPECT_GT(shot.getPixelAt(m.getCentreX(), m.getCentreY()).getAlpha(), 190);
    EXPECT_TRUE(near(shot.getPixelAt(inner(pan).getRight() - 4, inner(pan).getY() + 3), tint));
    // Empty canvas: the veil.
    const juce::Colour veil = juce::Colour(245, 245, 245).withAlpha(0.5f);
    EXPECT_TRUE(near(shot.getPixelAt(250, 150), veil)) << shot.getPixelAt(250, 150).toDisplayString(true);
    // The candidate's outline on its edge is stronger than the veil inside it.
    EXPECT_GT(shot.getPixelAt(c.getX(), c.getCentreY()).getAlpha(), 150);
    EXPECT_TRUE(near(shot.getPixelAt(c.getCentreX(), c.getCentreY()), veil));
    // The top view's frame.
    EXPECT_GT(shot.getPixelAt(1, 150).getAlpha(), 200);

    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), S("midi"), 0), 0);
    EXPECT_FALSE(overlay().isVisible());
    EXPECT_EQ(overlay().getMappingKind(), S(""));
}

// Hidden boxes of a locked view are veiled like the canvas; shown again, tinted.
TEST_F(OverlayTest, a_hidden_box_of_a_locked_view_is_not_tinted)
{
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), S("midi"), 1), 0);
    overlay().setAlpha(1.0f);
    const juce::Colour veil = juce::Colour(245, 245, 245).withAlpha(0.5f);
    const juce::Point<int> at = inner(pan).getCentre();
    for (bool hidden : {true, false}) {
        jbox_set_hidden(pan, hidden ? 1 : 0);
        const juce::Image shot = overlay().createComponentSnapshot(overlay().getLocalBounds(), false);
        EXPECT_EQ(near(shot.getPixelAt(at.x, at.y), veil), hidden) << shot.getPixelAt(at.x, at.y).toDisplayString(true);
    }
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), S("midi"), 0), 0);
}

// The box mapping menu on a right click, the box known to its commands
// while it shows; none on empty space.
TEST_F(OverlayTest, a_right_click_on_a_box_opens_its_mapping_menu)
{
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), S("midi"), 1), 0);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    click({250, 150}, right);
    EXPECT_TRUE(shown.empty());
    click(inner(candidate).getCentre(), right);
    // A right click on a parameter box too: the menu, not learning.
    click(inner(pan).getCentre(), right);
    EXPECT_EQ(view->patchercomponent->getLearningFocusBox(), nullptr);
    EXPECT_EQ(shown, (std::vector<t_object *>{candidate, pan}));
    EXPECT_EQ(view->mapping_ctx_box, nullptr);
}

TEST_F(OverlayTest, clicks_choose_clear_and_make_the_learning_target)
{
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), S("key"), 1), 0);
    ASSERT_TRUE(overlay().isVisible());
    click(inner(pan).getCentre());
    EXPECT_EQ(view->patchercomponent->getLearningFocusBox(), pan);
    // Empty space clears it.
    click({250, 150});
    EXPECT_EQ(view->patchercomponent->getLearningFocusBox(), nullptr);
    // A plain click on a candidate learns nothing: it has no parameter, so its menu shows.
    click(inner(candidate).getCentre());
    EXPECT_EQ(view->patchercomponent->getLearningFocusBox(), nullptr);
    EXPECT_EQ(shown, std::vector<t_object *>{candidate});
    EXPECT_EQ(parameter_api_objectismappable(p.patcher(), candidate, 0), 0);
    // A command-click turns it into a parameter and learns for it.
    click(inner(candidate).getCentre(), juce::ModifierKeys(juce::ModifierKeys::commandModifier));
    EXPECT_EQ(parameter_api_objectismappable(p.patcher(), candidate, 0), 1);
    EXPECT_EQ(view->patchercomponent->getLearningFocusBox(), candidate);
}

// A click picks the target and a MIDI control maps it: the Mappings window
// of the side bar lists the new row on its "MIDI" tab.
TEST_F(OverlayTest, a_click_and_a_midi_control_make_a_row_of_the_mappings_window)
{
    parameter_map_window_initclass();
    t_object *w = parameter_map_showmappings(p.patcher());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(object_method(w, S("makepatcherview"), reinterpret_cast<void *>(1)), nullptr);
    t_object *grid_box = nullptr;
    object_method(w, S("getviewer"), &grid_box);
    ASSERT_NE(grid_box, nullptr);
    auto *grid = reinterpret_cast<t_jdataview *>(object_attr_getobj(grid_box, S("dv")));
    ASSERT_EQ(jdataview_getnumrows(grid), 1);

    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), S("midi"), 1), 0);
    click(inner(pan).getCentre());
    ASSERT_EQ(view->patchercomponent->getLearningFocusBox(), pan);
    t_midi_eventnotification cc{3, 21, 64, 0, nullptr, 0};
    parameter_map_global_midievent(&cc);
    ASSERT_NE(parameter_map_lookup_dst(table(), S("midi"), S("pan")), nullptr);
    EXPECT_TRUE(wait_until([&] {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        pump_low_priority_queue();
        return jdataview_getnumrows(grid) == 2;
    }));
    object_free(w);
}

}
