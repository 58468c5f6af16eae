// The format palette over the least patcher view: the view's selection and
// edited box choose the targets, and the palette's own view paints its boxes.
#include "graphics/formatpalette/formatpalette_internal.h"
#include "tests/graphics/formatpalette/palette_fixture.h"

#include "patcher/styles/style_define.h"
#include "support/style_boxes.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include <gtest/gtest.h>

namespace {

using zov_test::palette_box_class;

class formatpalette_view_test : public zov_test::palette_test {
protected:
    void SetUp() override
    {
        // The real view class, before the fixture would stand one in.
        patcherview_initclass();
        palette_test::SetUp();
        zov_test::set_floats(patcher, "defrect", {0, 0, 606, 300});
        // No window: the test shows the view's component itself.
        t_atom a[2];
        atom_setobj(a, patcher);
        atom_setsym(a + 1, gensym(""));
        target = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, a));
    }
    void TearDown() override
    {
        if (palette_object)
            object_free(palette_object);
        palette_object = nullptr;
        if (target)
            object_free(target);
        palette_test::TearDown();
    }
    t_formatpalette *open_on_target()
    {
        t_object *v = formatpalette_createview(target);
        t_formatpalette *x = formatpalette_fromview(v);
        palette_object = x ? &x->ob : nullptr;
        return x;
    }
    void select_in_view(std::vector<t_object *> boxes)
    {
        std::vector<t_atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            atom_setobj(&av[i], boxes[i]);
        object_attr_setvalueof(target, gensym("selectedboxes"), static_cast<long>(av.size()), av.data());
    }
    t_object *target = nullptr;
};

TEST_F(formatpalette_view_test, the_views_selection_and_edited_box_choose_the_targets)
{
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(object_classname(target), gensym("patcherview"));
    palette_box_class(2);
    t_object *a = box("fmtbox2");
    t_object *b = box("fmtbox2");
    t_formatpalette *x = open_on_target();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->view, nullptr);
    EXPECT_EQ(object_classname(x->view), gensym("patcherview"));
    EXPECT_EQ(formatpalette_width(x), 600);
    EXPECT_TRUE(x->patcherlevel);
    select_in_view({a, b});
    EXPECT_FALSE(x->patcherlevel);
    EXPECT_EQ(objectlist_count(x->targets), 2);
    select_in_view({});
    ASSERT_EQ(patcherview_set_editbox(target, b), ERR_NONE);
    EXPECT_EQ(objectlist_getfirst(x->targets), b);
    EXPECT_EQ(objectlist_count(x->targets), 1);
}

TEST_F(formatpalette_view_test, the_palettes_own_view_paints_the_inheritance_bar_over_the_stripes)
{
    palette_box_class(2);
    t_object *b = box("fmtbox2");
    t_object *o = b;
    style_define(1, &o, gensym("look"));
    select_in_view({b});
    t_formatpalette *x = open_on_target();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->inheritbar, nullptr);
    // Plain colours make the marks easy to tell apart.
    zov_test::set_floats(x->inheritbar, "bgcolor", {0, 0, 1, 1});
    zov_test::set_floats(x->inheritbar, "color", {1, 0, 0, 1});
    zov_test::set_floats(b, "fontsize", {40});
    auto *view = reinterpret_cast<t_patcherview *>(x->view);
    ASSERT_NE(view->patchercomponent, nullptr);
    view->patchercomponent->setBounds(0, 0, 600, 30);
    const juce::Image img =
        view->patchercomponent->createComponentSnapshot(view->patchercomponent->getLocalBounds(), false);
    // The font size's mark (x 407 to 454) is set locally: the state colour;
    // the font name's (287 to 404) follows the style: the background.
    EXPECT_EQ(img.getPixelAt(430, 2).getARGB(), juce::Colours::red.getARGB());
    EXPECT_EQ(img.getPixelAt(350, 2).getARGB(), juce::Colours::blue.getARGB());
}

TEST_F(formatpalette_view_test, the_palette_paints_the_inactive_background_while_another_window_is_active)
{
    zov_test::give_theme_colour("formatpalette_background", 0.2);
    zov_test::give_theme_colour("toolbar_background_inactive", 0.8);
    t_object *app = zov_test::stand_in_new("fmtview_app", "activewindow");
    t_object *other = zov_test::stand_in_new("fmtview_app", "activewindow");
    auto *was = static_cast<t_object *>(gensym("zov")->s_thing);
    gensym("zov")->s_thing = app;
    t_formatpalette *x = open_on_target();
    ASSERT_NE(x, nullptr);
    auto *view = reinterpret_cast<t_patcherview *>(x->view);
    ASSERT_NE(view->patchercomponent, nullptr);
    view->patchercomponent->setBounds(0, 0, 600, 30);
    // Between the patcher-style button and the close button only the background shows.
    auto background_at = [view] {
        const juce::Image img =
            view->patchercomponent->createComponentSnapshot(view->patchercomponent->getLocalBounds(), false);
        return img.getPixelAt(300, 15);
    };
    auto colour = [](const char *name) {
        const std::vector<double> c = zov_test::colour_of(name);
        return juce::Colour::fromFloatRGBA(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
    };
    EXPECT_EQ(background_at().getARGB(), colour("formatpalette_background").getARGB());
    object_attr_setobj(app, gensym("activewindow"), other);
    EXPECT_EQ(background_at().getARGB(), colour("toolbar_background_inactive").getARGB());
    // The view shows no window: it is its own, so naming it makes the palette active again.
    object_attr_setobj(app, gensym("activewindow"), target);
    EXPECT_EQ(background_at().getARGB(), colour("formatpalette_background").getARGB());
    object_free(palette_object);
    palette_object = nullptr;
    gensym("zov")->s_thing = was;
    object_free(other);
    object_free(app);
}

}
