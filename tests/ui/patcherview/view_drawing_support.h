// What the tests of boxes and cords in a view share: a patcher of logging
// test boxes, views onto it (unlocked or locked), cords made through the
// patcher's "connect", and pictures of a view's component.
#pragma once

#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/record/jpatcher.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/eventcontext.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zov_test {

class view_drawing_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        editor_views_init();
        load_shipped_interface_colours();
        // Boxes with ports: one with a frame and background, one typed for signal cords.
        test_box_class("vdt_box", JBOX_CLASSBIT16, 2, 2);
        test_box_class("vdt_ports_locked", JBOX_CLASSBIT15 | JBOX_CLASSBIT16, 2, 2);
        test_box_class("vdt_signal", JBOX_CLASSBIT16, 1, 1, "signal");
    }
    void SetUp() override
    {
        t_jpatcher *p = patcher.record();
        // Plain, known colours: the canvas, a white box fill and a grey border.
        p->p_fill_color = {1, 1, 1, 1};
        p->p_border_color = {0.3, 0.3, 0.3, 1};
        p->p_locked_bgcolor = {0.85, 0.85, 0.85, 1};
        p->p_editing_bgcolor = {0.95, 0.95, 1, 1};
    }
    void TearDown() override
    {
        for (t_object *v : views)
            object_free(v);
    }

    // A box of the class at the rectangle ("x y w h"), with more box keys.
    t_object *box(const char *cls, const std::string &rect,
                  std::vector<std::pair<std::string, std::string>> more = {})
    {
        more.emplace_back("patching_rect", rect);
        return &patcher.make(cls, box_dictionary(more))->b_ob;
    }
    // The patcher's "connect", as a file's lines connect: the new cord.
    t_object *connect(t_object *from, long outlet, t_object *to, long inlet)
    {
        t_atom args[4];
        atom_setobj(args, from);
        atom_setlong(args + 1, outlet);
        atom_setobj(args + 2, to);
        atom_setlong(args + 3, inlet);
        method m = zgetfn(patcher.patcher(), gensym("connect"));
        if (!m)
            return nullptr;
        fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(m)(patcher.patcher(), gensym("connect"), 4, args);
        t_object *last = nullptr;
        for (t_object *c = jpatcher_get_firstline(patcher.patcher()); c; c = jpatchline_get_nextline(c))
            if (jpatchline_get_box1(c) == from && jpatchline_get_box2(c) == to &&
                jpatchline_get_outletnum(c) == outlet && jpatchline_get_inletnum(c) == inlet)
                last = c;
        return last;
    }
    // A cord drawn from an outlet and not finished: its loose end at (x, y).
    t_object *dangling(t_object *from, long outlet, double x, double y)
    {
        t_atom av[5];
        atom_setobj(av, patcher.patcher());
        atom_setobj(av + 1, from);
        atom_setlong(av + 2, outlet);
        atom_setobj(av + 3, nullptr);
        atom_setlong(av + 4, -1);
        auto *cord = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av));
        if (cord)
            jpatchline_insertsegment(reinterpret_cast<t_jpatchline *>(cord), -1, x, y);
        return cord;
    }
    // A view of the patcher, its component sized as a window would.
    t_object *view(bool locked, int width = 200, int height = 120)
    {
        jpatcher_set_locked(patcher.patcher(), locked ? 1 : 0);
        t_atom av[2];
        atom_setobj(av, patcher.patcher());
        atom_setsym(av + 1, gensym(""));
        auto *v = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av));
        if (!v)
            return nullptr;
        views.push_back(v);
        pc(v)->setBounds(0, 0, width, height);
        reinterpret_cast<t_patcherview *>(v)->patchingmargin = 0;
        pc(v)->doUpdateBounds(true, false);
        return v;
    }
    static PatcherComponent *pc(t_object *v) { return reinterpret_cast<t_patcherview *>(v)->patchercomponent; }
    static BoxComponent *bc(t_object *v, t_object *box) { return pc(v)->getBoxComponent(box); }
    static juce::Image snapshot(t_object *v)
    {
        PatcherComponent *c = pc(v);
        return c->createComponentSnapshot(c->getLocalBounds(), false);
    }
    static void select_boxes(t_object *v, const std::vector<t_object *> &objects)
    {
        std::vector<t_atom> av(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            atom_setobj(&av[i], objects[i]);
        pc(v)->setSelectedBoxes(static_cast<long>(av.size()), av.data());
    }
    static void select_cords(t_object *v, const std::vector<t_object *> &objects)
    {
        std::vector<t_atom> av(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            atom_setobj(&av[i], objects[i]);
        pc(v)->setSelectedLines(static_cast<long>(av.size()), av.data());
    }
    static bool same_pixels(const juce::Image &a, const juce::Image &b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    }
    // Straight or curved cords, set as at start-up: no change-over.
    static void set_curved_at_startup(long v)
    {
        const bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, 0, 0, nullptr) != nullptr;
        jpatchline_set_curved(v);
        if (begun)
            eventcontext_end();
    }
    static void pump(int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }
    static std::filesystem::path goldens() { return source_folder("tests/ui/patcherview/golden"); }

    patcher_fixture patcher;
    std::vector<t_object *> views;
};

}
