#include "graphics/formatpalette/palette_boxes.h"
#include "tests/graphics/formatpalette/palette_fixture.h"

#include <gtest/gtest.h>

namespace {

using zov_test::canvas;

struct listener {
    t_object ob;
    int heard;
};

void listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("mousedown"))
        ++x->heard;
}

class closebutton_test : public zov_test::palette_test {};

TEST_F(closebutton_test, paints_a_disc_with_a_cross_in_its_colours)
{
    t_object *b = box("closebutton", "@bgcolor 0 0 1 1 @color 1 1 1 1");
    ASSERT_NE(b, nullptr);
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(b, &r);
    zov_test::palette_view *v = view;
    canvas c(13, 13);
    v->g = c.g;
    // The stand-in view answers no rectangle for the box: its own is used.
    t_rect own{0, 0, 13, 13};
    jbox_set_patching_rect(b, &own);
    object_method(b, gensym("paint"), v);
    v->g = nullptr;
    EXPECT_EQ(c.alpha(0, 0), 0) << "outside the disc";
    EXPECT_EQ(c.at(6, 1), juce::Colour(0, 0, 255)) << "the disc";
    EXPECT_GT(c.at(6, 6).getRed(), 128) << "the cross meets in the middle";
    EXPECT_LT(c.at(2, 2).getRed(), 64) << "the cross starts 3.9 in";
}

TEST_F(closebutton_test, a_click_tells_whoever_is_attached)
{
    t_object *b = box("closebutton");
    ASSERT_NE(b, nullptr);
    // Nobody attached: nothing happens.
    object_method(b, gensym("click"));
    static t_class *c = [] {
        t_class *k = class_new("closebutton_listener", nullptr, nullptr, sizeof(listener), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *l = static_cast<listener *>(object_alloc(c));
    l->heard = 0;
    object_attach_byptr_register(l, b, _sym_box);
    object_method(b, gensym("click"));
    object_method(b, gensym("mousedown"), view, t_pt{3, 3}, 0L);
    EXPECT_EQ(l->heard, 2);
    object_detach_byptr(l, b);
    object_free(l);
}

}
