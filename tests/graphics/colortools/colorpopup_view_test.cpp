// The colour popup through the least patcher view: a click on a well in a
// view opens the popup in a popup holder on the desktop, a click on a grid
// cell in the popup's own view colours the well, and hiding the holder's
// view ends the popup.
#include "graphics/colortools/clickscreen.h"
#include "graphics/colortools/colorpalettes.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colorpopup.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "graphics/colortools/filldemo.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/patcher_fixture.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/graphics/colortools/popup_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/popupholder/popup_holder_component.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

using namespace zov_colortools;

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

juce::MouseEvent event_at(juce::Component *c, juce::Point<float> p)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            c, c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

BoxComponent *box_component(t_object *view, t_object *box)
{
    void *c = nullptr;
    object_method(view, S("boxcomponent"), box, &c);
    return static_cast<BoxComponent *>(c);
}

class colorpopup_view_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::colorpopup_view_suite();
    }
    static void TearDownTestSuite() { dynamicpalette_shutdown(); }
    void SetUp() override
    {
        g_zov_testing_dialogsuppress = 1;
        dictionary_deleteentry(simpleprefs_dictionary(), S("userpalettes"));
        colorpalettes_reset();
        colorpalettes_init();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        well = reinterpret_cast<t_colorwell *>(newobject_sprintf(
            patcher, "@zovclass colorwell @patching_rect 40 30 20 20 @color 0.2 0.4 0.6 1 @colorattrname bgcolor"));
        ASSERT_NE(well, nullptr);
        watcher = zov_test::popup_observer_new();
        object_attach_byptr_register(watcher, well, _sym_box);
        // No window: the test shows the view's component itself.
        t_atom a[2];
        atom_setobj(a, patcher);
        atom_setsym(a + 1, S(""));
        view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, a));
        ASSERT_NE(view, nullptr);
        patcherview_set_visible(view, 1);
    }
    void TearDown() override
    {
        object_detach_byptr(watcher, well);
        zov_test::popup_observer_free(watcher);
        if (view)
            object_free(view);
        object_free(patcher);
        zov_test::pump_low_priority_queue();
        colorpalettes_reset();
    }
    bool heard(const char *what) const { return watcher->has(what); }
    // The well's own component in the view takes the toolkit's clicks.
    juce::Component *well_component() const
    {
        BoxComponent *c = box_component(view, &well->box.b_ob);
        return c ? c->getContainedComponent() : nullptr;
    }
    t_colorpopup *click_well()
    {
        juce::Component *c = well_component();
        if (!c)
            return nullptr;
        c->mouseUp(event_at(c, {10, 10}));
        return reinterpret_cast<t_colorpopup *>(well->popup);
    }

    t_object *patcher = nullptr;
    t_object *view = nullptr;
    t_colorwell *well = nullptr;
    zov_test::popup_observer *watcher = nullptr;
};

TEST_F(colorpopup_view_test, a_click_on_a_well_opens_the_popup_in_a_holder_and_a_cell_colours_the_well)
{
    EXPECT_EQ(well->view, view); // the view told the well it shows it
    t_colorpopup *x = click_well();
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(heard("popupshowing"));
    ASSERT_NE(x->view, nullptr);
    auto *pv = reinterpret_cast<t_patcherview *>(x->view);
    EXPECT_EQ(pv->patcher, x->patcher);
    EXPECT_EQ(pv->visible, 1);
    ASSERT_NE(pv->holder, nullptr);
    auto *holder = reinterpret_cast<t_jpopupholder *>(pv->holder);
    ASSERT_NE(holder->component, nullptr);
    EXPECT_TRUE(holder->component->isOnDesktop());
    EXPECT_TRUE(holder->component->isVisible());
    EXPECT_EQ(holder->component->ownerview, nullptr); // the well names no caption view

    // A click on the first cell of a host colour page in the popup's view.
    long page = -1;
    for (long i = 0; i < colorpalettes_count(); ++i)
        if (colorpalettes_name(colorpalettes_get(i)) == S("Dova Colors 0"))
            page = i;
    ASSERT_GE(page, 0);
    colorpalettes_setcurrent(page);
    object_method(x->palettegrid, S("palette"), colorpalettes_get(page));
    BoxComponent *grid = box_component(x->view, x->palettegrid);
    ASSERT_NE(grid, nullptr);
    watcher->heard->clear();
    grid->mouseDown(event_at(grid, {10, 10})); // (3, 3) of the box, inside the frame's margin
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(colorpalettes_get(page), S("colors"), &ac, &av);
    ASSERT_GE(ac, 4);
    EXPECT_NEAR(well->fill.color.red, atom_getfloat(av), 1e-6);
    EXPECT_NEAR(well->fill.color.green, atom_getfloat(av + 1), 1e-6);
    EXPECT_NEAR(well->fill.color.blue, atom_getfloat(av + 2), 1e-6);
    EXPECT_TRUE(heard("colorchange"));

    // A second click on the well closes it again.
    juce::Component *c = well_component();
    ASSERT_NE(c, nullptr);
    c->mouseUp(event_at(c, {10, 10}));
    EXPECT_EQ(well->popup, nullptr);
    EXPECT_EQ(colorpopup_shown(), nullptr);
}

TEST_F(colorpopup_view_test, hiding_the_holders_view_ends_the_popup)
{
    t_colorpopup *x = click_well();
    ASSERT_NE(x, nullptr);
    t_object *popupview = x->view;
    ASSERT_NE(popupview, nullptr);
    object_attach_byptr_register(watcher, x->patcher, _sym_nobox);
    patcherview_set_visible(popupview, 0);
    EXPECT_EQ(well->popup, nullptr);
    EXPECT_EQ(colorpopup_shown(), nullptr);
    EXPECT_GT(well->popupclosetime, 0);
    EXPECT_FALSE(heard("free"));
    zov_test::pump_low_priority_queue();
    EXPECT_TRUE(heard("free")); // the popup's patcher, with its view and holder
    // Right after closing, a click does not open it again.
    EXPECT_EQ(click_well(), nullptr);
}

} // namespace
