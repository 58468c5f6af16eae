// Views of a patcher in the editing mode.
#include "patcher/record/jpatcher_views.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "support/ui_box.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::log_with;
using zov_test::patcher_fixture;
using zov_test::pump_low_priority_queue;
using zov_test::recording_patcherview;

using words = std::vector<std::string>;

// An object that counts the "invoke" messages it gets.
struct action {
    t_object ob;
    long invoked;
};

void action_invoke(action *x)
{
    ++x->invoked;
}

t_class *action_class()
{
    // Registered once, on the first call; later calls reuse the class.
    static t_class *c = [] {
        t_class *k = class_new("visaction", nullptr, nullptr, sizeof(action), nullptr, 0);
        class_addmethod(k, fn_cast<method>(action_invoke), "invoke", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// A box that records the preview values it is told.
struct preview_box {
    t_jbox box;
    // A pointer, since the box is allocated as a plain record; preview_new creates the vector and
    // preview_free deletes it.
    std::vector<long> *values;
};

void preview_notify(preview_box *x, void *value)
{
    // The number arrives in a pointer-sized argument, so it is turned back into an integer rather
    // than followed as an address.
    x->values->push_back(static_cast<long>(reinterpret_cast<t_ptr_int>(value)));
}

void *preview_new(t_symbol *s, long argc, t_atom *argv)
{
    return zov_test::ui_box_new<preview_box>(s, argc, argv, [](preview_box *x) { x->values = new std::vector<long>; });
}

void preview_free(preview_box *x)
{
    // jbox_free covers only the box part of the record; the vector is extra and has to be deleted
    // separately.
    jbox_free(&x->box);
    delete x->values;
}

void preview_class()
{
    // A null class means there is nothing to set up, so adding the method and registering are both
    // skipped.
    t_class *c = zov_test::ui_box_class("previewbox", sizeof(preview_box), fn_cast<method>(preview_new),
                                        fn_cast<method>(preview_free));
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(preview_notify), "notifypreview", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// A box that records the font attributes it is told have changed.
struct font_box {
    t_jbox box;
    std::vector<std::string> *changed;
};

void font_box_changed(font_box *x, t_symbol *name)
{
    // Copies the name, so the log can be compared with plain strings and does not depend on the
    // symbol.
    x->changed->push_back(name->s_name);
}

void *font_box_new(t_symbol *s, long argc, t_atom *argv)
{
    // The callback fills in the part of the record that lies beyond the box, which the general box
    // setup knows nothing about.
    return zov_test::ui_box_new<font_box>(s, argc, argv,
                                          [](font_box *x) { x->changed = new std::vector<std::string>; });
}

void font_box_free(font_box *x)
{
    jbox_free(&x->box);
    delete x->changed;
}

void font_box_class()
{
    t_class *c = zov_test::ui_box_class("fontbox", sizeof(font_box), fn_cast<method>(font_box_new),
                                        fn_cast<method>(font_box_free));
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(font_box_changed), "fontchanged", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// A stand-in for the host program's device owner, known by its class name.
t_object *device_owner()
{
    static t_class *c = [] {
        t_class *k = class_new("dovaowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    // Each call makes a new object that the caller has to free; only the class is shared.
    return static_cast<t_object *>(object_alloc(c));
}

class jpatcher_views_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The editor part of the kernel is set up before the patcher exists. That is why the
        // fixture is held by pointer and made here instead of being a plain member.
        zov_test::kernel_init_editor();
        p = std::make_unique<patcher_fixture>();
        zov_test::test_box_class("viewbox", JBOX_DRAWFIRSTIN, 0, 1);
    }

    // The views are linked to the patcher, so they are freed while it still exists, and the
    // patcher goes last.
    void TearDown() override
    {
        for (recording_patcherview *v : views)
            zov_test::free_view(v);
        p.reset();
    }

    // Writes the two modes straight into the view, which sends no notification; a test that wants
    // the patcher to react calls jpatcher_viewnotify itself. The view is remembered so that
    // TearDown frees it.
    recording_patcherview *view(long presentation = 0, long locked = 0)
    {
        recording_patcherview *v = zov_test::link_view(p->patcher());
        v->presentation = presentation;
        v->locked = locked;
        views.push_back(v);
        return v;
    }

    t_object *box() { return &p->make("viewbox", box_dictionary({{"patching_rect", "0 0 40 20"}}))->b_ob; }

    void send(const char *selector, std::vector<t_atom> args = {})
    {
        // Goes through the patcher's message dispatch instead of calling a function directly, so
        // the selector and its argument handling are tested too. args is a copy because typedmess
        // takes a mutable pointer.
        typedmess(p->patcher(), gensym(selector), static_cast<short>(args.size()), args.data());
    }

    std::unique_ptr<patcher_fixture> p;
    std::vector<recording_patcherview *> views;
};

TEST_F(jpatcher_views_test, selections_tinge_unlocked_views_of_the_other_mode)
{
    struct row {
        const char *name;
        // The first view always has presentation 0, so 1 here puts the second view in the other
        // mode.
        long second_presentation;
        long second_locked;
        words heard;
    };
    const row rows[] = {
        {"other mode, unlocked", 1, 0, {"tinge 1 0 0 0"}},
        {"other mode, locked", 1, 1, {}},
        {"same mode", 0, 0, {}},
    };
    t_object *b = box();
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        recording_patcherview *first = view();
        recording_patcherview *second = view(r.second_presentation, r.second_locked);
        // Selecting in the first view may tinge only the second. The view where the selection was
        // made stays untouched, whatever the row.
        zov_test::select_boxes(first, {b});
        EXPECT_EQ(log_with(second, "tinge"), r.heard);
        EXPECT_TRUE(log_with(first, "tinge").empty());
        zov_test::free_view(first);
        zov_test::free_view(second);
        // Both views were freed just above, so they must leave the list or TearDown would free
        // them again.
        views.clear();
    }
    // With one view there is nobody to tinge, and an empty selection tinges nothing.
    recording_patcherview *alone = view();
    zov_test::select_boxes(alone, {b});
    // The second view is linked after the selection was made, so the only thing it could hear of
    // is the emptying below.
    recording_patcherview *other = view(1);
    zov_test::select_boxes(alone, {});
    EXPECT_TRUE(log_with(other, "tinge").empty());
}

TEST_F(jpatcher_views_test, drags_tinge_once_at_their_end_and_moves_fade)
{
    t_object *b = box();
    recording_patcherview *first = view();
    recording_patcherview *second = view(1);
    // Between startdrag and enddrag the selection changes twice and the other view hears nothing.
    // The end then sends one tinge for the final state, not one for each change.
    zov_test::view_tell(first, "startdrag");
    zov_test::select_boxes(first, {b});
    zov_test::select_boxes(first, {b});
    EXPECT_TRUE(log_with(second, "tinge").empty());
    zov_test::view_tell(first, "enddrag");
    EXPECT_EQ(log_with(second, "tinge"), words{"tinge 1 0 0 0"});

    // Emptied so that the next comparison sees only what the move causes. Its tinge ends in 1
    // where that of a plain selection ends in 0.
    second->log->clear();
    zov_test::view_tell(first, "startmoveboxes");
    EXPECT_EQ(log_with(second, "tinge"), words{"tinge 1 0 0 1"});
    zov_test::view_tell(first, "endmoveboxes");
    EXPECT_EQ(log_with(second, "fadetinge"), words{"fadetinge own 0"});
    zov_test::view_tell(first, "endmoveboxes"); // nothing pending any more
    EXPECT_EQ(log_with(second, "fadetinge").size(), 1u);
}

TEST_F(jpatcher_views_test, view_messages_reach_one_view_or_all)
{
    recording_patcherview *first = view();
    recording_patcherview *second = view();
    std::vector<t_atom> args(3);
    // A leading number picks one view, counted from 0, so 1 means the second. The next symbol is
    // the message and the rest are its arguments, which arrive as "hello i7".
    atom_setlong(&args[0], 1);
    atom_setsym(&args[1], gensym("hello"));
    atom_setlong(&args[2], 7);
    send("view", args);
    EXPECT_TRUE(log_with(first, "hello").empty());
    EXPECT_EQ(log_with(second, "hello"), words{"hello i7"});
    // Without the leading number the message goes to every view, which brings the second view's
    // count to 2.
    send("view", {args[1], args[2]});
    EXPECT_EQ(log_with(first, "hello"), words{"hello i7"});
    EXPECT_EQ(log_with(second, "hello").size(), 2u);
    atom_setlong(&args[0], 5); // out of range: nothing
    send("view", args);
    EXPECT_EQ(log_with(second, "hello").size(), 2u);

    send("wclose");
    EXPECT_EQ(log_with(first, "wclose").size(), 1u);
    EXPECT_EQ(log_with(second, "wclose").size(), 1u);
    std::vector<t_atom> one(1);
    atom_setlong(&one[0], 1);
    // Unlike wclose, fullscreen goes to the first view only.
    send("fullscreen", one);
    EXPECT_EQ(log_with(first, "fullscreen"), words{"fullscreen 1"});
    EXPECT_TRUE(log_with(second, "fullscreen").empty());
}

TEST_F(jpatcher_views_test, the_patcher_is_locked_when_every_view_is)
{
    recording_patcherview *first = view(0, 1);
    recording_patcherview *second = view(0, 0);
    // The patcher looks at all its views, not just the one that reports: the first is locked and
    // the second is not, so the result is 0.
    jpatcher_viewnotify(p->patcher(), &second->ob, _sym_locked);
    EXPECT_EQ(p->record()->p_locked, 0);
    second->locked = 1;
    jpatcher_viewnotify(p->patcher(), &second->ob, _sym_locked);
    EXPECT_EQ(p->record()->p_locked, 1);
    // The first view is now unlocked, but the notice names another attribute, so p_locked is not
    // worked out again and keeps its 1.
    first->locked = 0;
    jpatcher_viewnotify(p->patcher(), &first->ob, gensym("presentation")); // only "locked" counts
    EXPECT_EQ(p->record()->p_locked, 1);

    // Both views start unlocked, so the 1s below can only come from lockdown, which also sets
    // p_noedit on the patcher.
    first->locked = second->locked = 0;
    send("lockdown");
    EXPECT_EQ(first->locked, 1);
    EXPECT_EQ(second->locked, 1);
    EXPECT_EQ(p->record()->p_noedit, 1);
}

TEST_F(jpatcher_views_test, views_are_found_by_visibility_frame_and_parent)
{
    EXPECT_EQ(jpatcher_getview(p->patcher(), 0), nullptr);
    recording_patcherview *hidden = view();
    hidden->visible = 0;
    recording_patcherview *shown = view();
    shown->frame = &shown->ob;
    // Mode 0 takes the first view even though it is hidden, mode 1 the first visible one and mode
    // 2 one that has a frame.
    EXPECT_EQ(jpatcher_getview(p->patcher(), 0), &hidden->ob);
    EXPECT_EQ(jpatcher_getfirstview(p->patcher()), &hidden->ob);
    EXPECT_EQ(jpatcher_getview(p->patcher(), 1), &shown->ob);
    EXPECT_EQ(jpatcher_getview(p->patcher(), 2), &shown->ob);
    shown->frame = nullptr;
    EXPECT_EQ(jpatcher_getview(p->patcher(), 2), nullptr);

    // A subpatcher without views finds its parent's with flag 4.
    t_object *sub = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_object *holder = box();
    // Flag 4 climbs through this link: sub has no view of its own, so the search goes on in the
    // patcher that holds the box and finds its visible view.
    reinterpret_cast<t_jpatcher *>(sub)->p_box = holder;
    EXPECT_EQ(jpatcher_getview(sub, 1), nullptr);
    EXPECT_EQ(jpatcher_getview(sub, 1 | 4), &shown->ob);
    EXPECT_TRUE(jpatcher_canbevisible(sub)); // no view, but a parent
    // The link is cleared before sub is freed, so its teardown does not lead back to the holder.
    reinterpret_cast<t_jpatcher *>(sub)->p_box = nullptr;
    object_free(sub);
}

TEST_F(jpatcher_views_test, showing_without_a_view_class_makes_no_view_and_runs_the_actions_once)
{
    // A precondition: with this class registered, showing the patcher could create a view, and the
    // count of 3 below would no longer hold.
    ASSERT_EQ(class_findbyname(_sym_nobox, gensym("patcherview")), nullptr);
    auto *act = static_cast<action *>(object_alloc(action_class()));
    p->record()->p_visactions = linklist_new();
    // The list only refers to the action, so when the patcher drops the list after running it, act
    // survives and its counter can still be read.
    linklist_flags(p->record()->p_visactions, CONTAINER_FLAG_REF);
    linklist_append(p->record()->p_visactions, act);
    recording_patcherview *free_roaming = view();
    recording_patcherview *inhibited = view();
    // This flag exempts a view from being moved back onto the display. The third view has it too,
    // but its owner's class overrides the exemption.
    inhibited->inhibitosboundsconstraints = 1;
    recording_patcherview *device = view();
    device->inhibitosboundsconstraints = 1;
    t_object *owner = device_owner();
    device->owner = owner;

    // No new view can be made, so the first existing one is returned. The argument 1 asks for the
    // check that moves views back onto the display.
    EXPECT_EQ(jpatcher_vis_imp(p->patcher(), 1), &free_roaming->ob);
    EXPECT_EQ(act->invoked, 1);
    EXPECT_EQ(p->record()->p_visactions, nullptr);
    EXPECT_EQ(log_with(free_roaming, "moveifoffdisplay").size(), 1u);
    EXPECT_TRUE(log_with(inhibited, "moveifoffdisplay").empty());
    EXPECT_EQ(log_with(device, "moveifoffdisplay").size(), 1u); // a host device's window is kept on screen
    EXPECT_EQ(log_with(free_roaming, "patchernotify vis").size(), 1u);
    EXPECT_EQ(linklist_getsize(p->record()->p_views), 3);

    // Without the check no view is moved; the actions are gone.
    jpatcher_vis_imp(p->patcher(), 0);
    // Still 1: the list was dropped after the first showing, so a second showing has nothing to
    // run.
    EXPECT_EQ(act->invoked, 1);
    EXPECT_EQ(log_with(free_roaming, "moveifoffdisplay").size(), 1u);
    object_free(act);
    object_free(owner);
}

TEST_F(jpatcher_views_test, hidden_creates_hidden_and_restores_the_flag)
{
    t_object *a = box(), *b = box();
    std::vector<t_atom> args(5);
    // The first atom names the message to run and the rest are its arguments: outlet 0 of a to
    // inlet 0 of b.
    atom_setsym(&args[0], gensym("connect"));
    atom_setobj(&args[1], a);
    atom_setlong(&args[2], 0);
    atom_setobj(&args[3], b);
    atom_setlong(&args[4], 0);
    send("hidden", args);
    t_object *cord = jpatcher_getpatchline(p->patcher(), a, 0, b, 0);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(object_attr_getlong(cord, gensym("hidden")), 1);
    // p_hiddennext must be back at 0, or boxes and cords made later would be hidden as well.
    EXPECT_EQ(p->record()->p_hiddennext, 0);
    std::vector<t_atom> notsym(1);
    atom_setlong(&notsym[0], 3);
    send("hidden", notsym); // nothing, no crash
}

TEST_F(jpatcher_views_test, listeners_and_transactions)
{
    t_object *po = p->patcher();
    auto *l = reinterpret_cast<t_object *>(view());
    jpatcher_addboxlistener(po, l);
    // Adding the same listener twice is not merged, so it takes two removals to get rid of it. The
    // last removal also drops the list, leaving p_boxlisteners null instead of an empty list.
    jpatcher_addboxlistener(po, l);
    EXPECT_EQ(linklist_getsize(p->record()->p_boxlisteners), 2);
    jpatcher_removeboxlistener(po, l);
    EXPECT_EQ(linklist_getsize(p->record()->p_boxlisteners), 1);
    jpatcher_removeboxlistener(po, l);
    EXPECT_EQ(p->record()->p_boxlisteners, nullptr);

    recording_patcherview *second = view();
    auto *first = reinterpret_cast<recording_patcherview *>(l);
    // A null view means all views; naming a view limits the notice to that one, so the first
    // view's log stays at one entry below.
    jpatcher_notifybegintransaction(po, nullptr);
    EXPECT_EQ(log_with(first, "notify"), words{"notify begintransaction"});
    EXPECT_EQ(log_with(second, "notify"), words{"notify begintransaction"});
    jpatcher_notifyendtransaction(po, &second->ob);
    EXPECT_EQ(log_with(first, "notify").size(), 1u);
    EXPECT_EQ(log_with(second, "notify").back(), "notify endtransaction");

    // zgetfn gives back a generic method pointer, so it is cast to the real signature before the
    // call to pass the arguments and receive the long correctly.
    long (*grabfocus)(t_object *, t_symbol *, long, t_atom *) =
        fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(zgetfn(po, gensym("grabfocus")));
    EXPECT_EQ(grabfocus(po, gensym("grabfocus"), 0, nullptr), -1);
}

TEST_F(jpatcher_views_test, previews_and_progress_reach_every_level_from_the_top_only)
{
    preview_class();
    // Two preview boxes, one in the top patcher and one in a subpatcher shown by holder, tell
    // apart a notice that stays at one level from one that goes down.
    auto *top_box = reinterpret_cast<preview_box *>(p->make("previewbox", box_dictionary({{"patching_rect", "0 0 40 20"}})));
    t_object *sub = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, sub);
    auto *inner = static_cast<preview_box *>(object_new_typed(_sym_box, gensym("previewbox"), 1, &a));
    t_jbox *holder = p->make("viewbox", box_dictionary({{"patching_rect", "0 50 40 20"}}));
    // The walk down finds the subpatcher through this field, and p_box below is the way back up.
    // The subpatcher counts as not being on top because of that second link.
    holder->b_firstin = sub; // the holder shows the subpatcher
    reinterpret_cast<t_jpatcher *>(sub)->p_box = &holder->b_ob;

    jpatcher_notifypreview(sub, 4); // not the top patcher: nothing
    EXPECT_TRUE(top_box->values->empty());
    EXPECT_TRUE(inner->values->empty());
    jpatcher_notifypreview(p->patcher(), 5);
    EXPECT_EQ(*top_box->values, std::vector<long>{5});
    EXPECT_EQ(*inner->values, std::vector<long>{5});

    recording_patcherview *first = view();
    recording_patcherview *second = view();
    method setprogress = zgetfn(p->patcher(), gensym("setprogress"));
    // The cast restores the double parameter; a call through the generic pointer would not pass
    // 0.5 the way the method expects it.
    fn_cast<void (*)(t_object *, double)>(setprogress)(p->patcher(), 0.5);
    EXPECT_EQ(log_with(first, "setprogress"), words{"setprogress 0.500000"});
    EXPECT_EQ(log_with(second, "setprogress"), words{"setprogress 0.500000"});

    reinterpret_cast<t_jpatcher *>(sub)->p_box = nullptr;
    // The holder points at itself again before the subpatcher is freed, so it does not keep a
    // pointer to a freed object.
    holder->b_firstin = &holder->b_ob;
    object_free(sub);
}

// The editor announces each patcher attribute it sets; a style attribute
// reaches the boxes that inherit it, anything else only redraws.
TEST_F(jpatcher_views_test, a_changed_style_attribute_reaches_the_boxes)
{
    font_box_class();
    auto *b = reinterpret_cast<font_box *>(p->make("fontbox", box_dictionary({{"patching_rect", "0 0 40 20"}})));
    struct row {
        const char *attribute;
        words told;
    };
    const row rows[] = {
        {"fontsize", {"fontsize"}},
        {"fontname", {"fontname"}},
        {"gridsize", {}}, // not a style attribute
    };
    for (const row &r : rows) {
        // One box serves all rows, so its log is emptied before each notice.
        b->changed->clear();
        // The notice carries the attribute's name as its data. The patcher passes fontsize and
        // fontname on to the box, while gridsize must leave the log empty.
        object_notify(p->patcher(), gensym("patcherattrchange"), gensym(r.attribute));
        EXPECT_EQ(*b->changed, r.told) << r.attribute;
    }
}

TEST_F(jpatcher_views_test, pop_ends_a_legacy_construction)
{
    t_jpatcher *x = p->record();
    t_object *outer = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_object *holder = box();
    // Sets up by hand the state of a patcher in the middle of being built: the parent and box to
    // return to, the importing flag and a font number that differs from the -1 expected
    // afterwards.
    x->p_loadparent = outer;
    x->p_loadbox = holder;
    x->p_importing = 1;
    x->p_windowfont->number = 3;
    // #P names the patcher under construction. Ending the construction must hand it back to the
    // outer patcher and bind #B to the box that was saved.
    gensym("#P")->s_thing = p->patcher();
    std::vector<t_atom> zero(1);
    atom_setlong(&zero[0], 0);
    send("pop", zero);
    EXPECT_EQ(gensym("#P")->s_thing, outer);
    EXPECT_EQ(gensym("#B")->s_thing, holder);
    EXPECT_EQ(x->p_loadparent, nullptr);
    EXPECT_EQ(x->p_loadbox, nullptr);
    EXPECT_EQ(x->p_importing, 0);
    EXPECT_EQ(x->p_windowfont->number, -1);
    // The finished patcher itself stays reachable as the newest object.
    EXPECT_EQ(g_zov_newest, p->patcher());
    // Symbols outlive the test, so both bindings are cleared before the objects they point to are
    // freed.
    gensym("#P")->s_thing = nullptr;
    gensym("#B")->s_thing = nullptr;
    object_free(outer);
}

}
