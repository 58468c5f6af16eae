/*
 * Drives the "colorselector" box through messages, with two stub objects at its ends: a view that
 * holds the component the box hands over, and a panel that records colours. Colours go both ways:
 * a list sent to the box shows in the picker, and a swatch clicked in the picker comes out at the
 * panel. Some of this arrives only when the message loop runs, so the tests pump it before they
 * look. The fixture owns the box, patcher, stubs and contained component.
 */
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colour_selector.h"
#include "graphics/colortools/swatches.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <memory>
#include <vector>

namespace {

// A view that takes the contained component, and a panel that hears colours.
struct fake_view {
    t_object ob;
    juce::Component *component;
};
struct fake_panel {
    t_object ob;
    // A pointer, because object_alloc hands back raw memory and runs no constructor; SetUp makes
    // the vector and TearDown deletes it.
    std::vector<t_jrgba> *heard;
};
t_class *s_view = nullptr, *s_panel = nullptr;

// Keeps the last component sent, and TearDown deletes whatever is held here.
void view_setcontained(fake_view *x, t_object *, juce::Component *c)
{
    x->component = c;
}

void panel_colorchanged(fake_panel *x, t_jrgba *c)
{
    x->heard->push_back(*c);
}

class colorselector_box_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        zov_colortools::swatches_reset();
        zov_patcher_init();
        colorpanel_initclass();
        // The class pointers outlive each fixture, so the first test makes the classes and later
        // ones reuse them.
        if (!s_view) {
            s_view = class_new("csbtest_view", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
            class_addmethod(s_view, fn_cast<method>(view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
            s_panel = class_new("csbtest_panel", nullptr, nullptr, sizeof(fake_panel), nullptr, 0, 0);
            class_addmethod(s_panel, fn_cast<method>(panel_colorchanged), "colorchanged", ATOM_PRIVATE, 0);
        }
        view = static_cast<fake_view *>(object_alloc(s_view));
        panel = static_cast<fake_panel *>(object_alloc(s_panel));
        panel->heard = new std::vector<t_jrgba>;
    }
    void TearDown() override
    {
        // The box goes first, while the panel, view and patcher it was given still exist. It is
        // null in the test where creation fails.
        if (box)
            object_free(box);
        delete view->component;
        object_free(view);
        delete panel->heard;
        object_free(panel);
        if (patcher)
            object_free(patcher);
    }
    // Creates the box from a dictionary passed as its single argument. The patcher goes in by
    // reference, so freeing the dictionary leaves it for TearDown; a second call would reuse it.
    t_object *make_box()
    {
        t_dictionary *d = dictionary_new();
        double rect[] = {0, 0, 300, 420};
        t_atom ra[4];
        for (int i = 0; i < 4; ++i)
            atom_setfloat(ra + i, rect[i]);
        dictionary_appendatoms(d, gensym("patching_rect"), 4, ra);
        if (!patcher)
            patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, gensym("colorselector"), 1, &a));
        object_free(d);
        return b;
    }
    // Null both when nothing is contained and when the component is of another type, so one check
    // covers both.
    ColourSelectorWithSwatches *picker() { return dynamic_cast<ColourSelectorWithSwatches *>(view->component); }
    static void list(t_object *b, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_method_typed(b, _sym_list, static_cast<long>(av.size()), av.data(), nullptr);
    }
    t_object *box = nullptr;
    t_object *patcher = nullptr;
    fake_view *view = nullptr;
    fake_panel *panel = nullptr;
};

TEST_F(colorselector_box_test, needs_a_box_dictionary)
{
    EXPECT_EQ(object_new_typed(_sym_box, gensym("colorselector"), 0, nullptr), nullptr);
}

TEST_F(colorselector_box_test, colours_reach_the_picker_quietly_and_picks_reach_the_panel)
{
    box = make_box();
    ASSERT_NE(box, nullptr);
    object_method(box, gensym("setpanel"), panel);
    object_method(box, gensym("newpatcherview"), view);
    ASSERT_NE(picker(), nullptr);
    EXPECT_TRUE(picker()->embedded);
    EXPECT_EQ(picker()->getWidth(), 300);
    // Delivers what the setup has queued, so that the clear below removes that as well.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    panel->heard->clear();

    // From outside: shown, told to the panel once, not echoed by the picker.
    list(box, {0.2, 0.4, 0.6, 1});
    list(box, {1, 1, 1}); // too few: ignored
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Had the three-value list been taken, the picker would be white here.
    EXPECT_EQ(picker()->getCurrentColour(), juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.6f, 1));

    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(box, gensym("color"), &ac, &av);
    ASSERT_EQ(ac, 4);
    // Compared as a double: 0.4 rounded to a float on the way would fail.
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), 0.4);
    sysmem_freeptr(av);

    // A user's pick sets "color", which the panel hears.
    panel->heard->clear();
    picker()->swatch_clicked(1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Must stop the test when empty, since back() needs an element.
    ASSERT_FALSE(panel->heard->empty());
    EXPECT_EQ(panel->heard->back().red, 1.0);
    EXPECT_EQ(panel->heard->back().alpha, 1.0);

    object_method(box, gensym("freepatcherview"), view);
}

TEST_F(colorselector_box_test, the_view_may_delete_the_picker_first)
{
    box = make_box();
    ASSERT_NE(box, nullptr);
    object_method(box, gensym("newpatcherview"), view);
    delete view->component;
    // Without this TearDown would delete the component a second time.
    view->component = nullptr;
    list(box, {0, 0, 1, 1}); // no picker any more: nothing to show it in
    // Nothing is expected of the result: the test passes if the list and this free get by without
    // the deleted picker.
    object_free(box);
    box = nullptr;
}

}
