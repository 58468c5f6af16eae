// A scripted box that draws through its box-mode "mgraphics" while the
// least patcher view paints it: the owner hands the object the view's
// context for the paint, as the script bridge does.
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "graphics/scripted/mgraphics.h"
#include "support/patcher_fixture.h"
#include "support/ui_box.h"
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A box with its drawing object and a paint counter. The t_jbox must stay first, because the same
// address is used as a box by the box functions and as a script_box by the methods here.
struct script_box {
    t_jbox box;
    t_object *drawing; // box mode: owned by the box
    // Shows that the view really reached the paint method, so that a failed pixel check can be
    // told from a paint that never ran.
    long paints;
};

// The null result pointer means replies are dropped, so this suits drawing messages but not
// queries.
void send(t_object *x, const char *s, std::vector<t_atom> args = {})
{
    object_method_typed(x, gensym(s), static_cast<long>(args.size()), args.data(), nullptr);
}

// Every number is sent as a float, even the 1 that switches relative coordinates on.
t_atom F(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

// The script's drawing: a green disc over the box in relative coordinates,
// with the box's own paint beneath it.
void script_paint(script_box *x, t_object *view)
{
    ++x->paints;
    t_rect r{};
    jbox_get_patching_rect(&x->box.b_ob, &r);
    t_object *g = x->drawing;
    // Must come before the drawing messages: a box-mode object has no context of its own to draw
    // into.
    object_attr_setobj(g, gensym("jgraphics"), reinterpret_cast<t_object *>(patcherview_get_jgraphics(view)));
    object_attr_setobj(g, gensym("view"), view);
    // The relative mapping is derived from this size. At 40 by 40 a unit is 20 pixels, so the
    // ellipse from (-1, 1), 2 by 2, starts at the box's top left corner and fills its whole width
    // and height.
    send(g, "size", {F(r.width), F(r.height)});
    send(g, "relative_coords", {F(1)});
    send(g, "set_source_rgb", {F(0), F(1), F(0)});
    send(g, "ellipse", {F(-1), F(1), F(2), F(2)});
    send(g, "fill");
    // Takes the view's context away again, so the drawing object holds no pointer to it between
    // paints. The test checks this at its end.
    object_attr_setobj(g, gensym("jgraphics"), nullptr);
}

void *script_new(t_symbol *s, long argc, t_atom *argv)
{
    // The new box passes itself as the only argument, which puts its "mgraphics" in box mode. The
    // drawing object is thus made together with the box and lives as long.
    return zov_test::ui_box_new<script_box>(s, argc, argv, [](script_box *x) {
        t_atom owner;
        atom_setobj(&owner, x);
        x->drawing = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("mgraphics"), 1, &owner));
    });
}

void script_free(script_box *x)
{
    // The drawing object refers to the box as its owner, so it goes first, while the box is still
    // whole.
    object_free(x->drawing);
    jbox_free(&x->box);
}

class mgraphics_view_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors();
        patcherview_initclass();
        mgraphics_initclass();
        // A null class skips both steps. Otherwise "paint" is added before the class is
        // registered, so the first box made already has it.
        if (t_class *c = zov_test::ui_box_class("zovtest_scriptbox", sizeof(script_box), fn_cast<method>(script_new),
                                                fn_cast<method>(script_free))) {
            class_addmethod(c, fn_cast<method>(script_paint), "paint", ATOM_PRIVATE, 0);
            class_register(_sym_box, c);
        }
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the view is gone while its patcher
        // still exists. It is null if the test stopped before making one.
        if (view)
            object_free(view);
    }
    zov_test::patcher_fixture patcher;
    t_object *view = nullptr;
};

TEST_F(mgraphics_view_test, a_scripted_box_draws_into_the_views_paint)
{
    // The box covers 20 to 60 across and 10 to 50 down, so its centre is (40, 30). The pixel
    // checks below follow from these numbers.
    auto *box = reinterpret_cast<script_box *>(
        patcher.make("zovtest_scriptbox", zov_test::box_dictionary({{"patching_rect", "20 10 40 40"}})));
    ASSERT_NE(box, nullptr);
    auto *g = reinterpret_cast<t_mgraphics *>(box->drawing);
    EXPECT_EQ(g->owner, &box->box.b_ob);
    EXPECT_EQ(g->surface, nullptr);

    // No window: the test shows the view's component itself.
    t_atom a[2];
    atom_setobj(a, patcher.patcher());
    atom_setsym(a + 1, gensym(""));
    view = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, a));
    ASSERT_NE(view, nullptr);
    patcherview_set_visible(view, 1);
    auto *component = static_cast<PatcherComponent *>(object_method(view, gensym("patchercomponent")));
    // Renders the component at once into an image, which makes the paint happen here without
    // waiting for a screen update.
    const juce::Image shot = component->createComponentSnapshot(component->getLocalBounds(), false);
    // At least once rather than exactly once: how often the view paints a box is not fixed here.
    EXPECT_GE(box->paints, 1);
    // The disc's centre is the box's, in the view's coordinates.
    EXPECT_EQ(shot.getPixelAt(40, 30).getARGB(), juce::Colours::lime.getARGB());
    // (21, 11) is inside the box but about 27 pixels from the centre, beyond the disc's radius of
    // 20.
    EXPECT_NE(shot.getPixelAt(21, 11).getARGB(), juce::Colours::lime.getARGB()) << "the corner is outside it";
    EXPECT_NE(shot.getPixelAt(70, 30).getARGB(), juce::Colours::lime.getARGB()) << "outside the box";
    EXPECT_EQ(g->g, nullptr) << "the context lasts for the paint only";
}

}
