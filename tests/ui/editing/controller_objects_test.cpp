// Making, removing and pasting boxes and cords through the controller:
// each is one undo step, undo takes it back with the cords, redo makes the
// same boxes again, and new boxes are placed, cascaded and connected.
#include "tests/ui/editing/editing_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/documents/loadbang_queue.h"
#include "core/object/messages/message_debug.h"
#include "platform/clipboard/clipboard_class.h"
#include "support/console_capture.h"
#include "zov/msg_stack.h"
#include "ui/editing/editing_services.h"
#include "ui/editing/editing_view_services.h"
#include "ui/editing/undo_records.h"
#include "zov/attr.h"
#include "zov/clipboard.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"

#include <map>
#include <string>

namespace {

using namespace zov_test;

// Preference values by name, as the controller sees them. SetUp empties the map so that a value
// set by one test doesn't reach the next.
std::map<std::string, long> s_prefs;

// Stands in for a subpatcher made by a paste: it queues itself for a
// loadbang while the paste runs, and counts the loadbangs it gets.
struct queued_patcher {
    // Must stay the first field, since the same address is used both as a t_object and as a
    // queued_patcher.
    t_object ob;
    // The queue's link to the next waiting object, reached through the two methods below.
    t_object *next;
    int loadbangs;
};

// Null except during the loadbang queue test. While it is set, asking for the loadbangonpaste
// preference has a side effect.
queued_patcher *s_queued = nullptr;

// The link goes back through the second argument, not as a return value.
void queued_getnext(queued_patcher *x, t_object **next)
{
    *next = x->next;
}

void queued_setnext(queued_patcher *x, t_object *next)
{
    x->next = next;
}

void queued_loadbang(queued_patcher *x)
{
    ++x->loadbangs;
}

queued_patcher *new_queued_patcher()
{
    // The class is registered once, outside the box namespace, and shared by later calls.
    static t_class *c = [] {
        t_class *k = class_new("pastequeued", nullptr, nullptr, sizeof(queued_patcher), nullptr, 0);
        class_addmethod(k, fn_cast<method>(queued_getnext), "getnextloadbang", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(queued_setnext), "setnextloadbang", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(queued_loadbang), "loadbang", 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    // The class has no constructor, so the link and the counter are set by hand before anyone can
    // queue the object.
    auto *x = static_cast<queued_patcher *>(object_alloc(c));
    x->next = nullptr;
    x->loadbangs = 0;
    return x;
}

long test_preference(const char *name)
{
    // Asked while the pasted boxes are taken in.
    if (s_queued && std::string(name) == "loadbangonpaste")
        loadbang_queueobject(&s_queued->ob);
    // find is used rather than the index operator so that asking never adds an entry. A preference
    // that no test set reads as 0.
    auto it = s_prefs.find(name);
    return it == s_prefs.end() ? 0 : it->second;
}

class controller_objects_test : public editing_test {
protected:
    void SetUp() override
    {
        editing_test::SetUp();
        clipboard_initclass();
        s_prefs.clear();
        // Filled by position: only the fourth entry, the preference lookup, is supplied.
        services = {nullptr, nullptr, nullptr, test_preference};
        zov_editing::editing_services_set(&services);
    }
    void TearDown() override
    {
        // The table is a member of this test object, so the controller must let go of it before
        // the object is destroyed.
        zov_editing::editing_services_set(nullptr);
        editing_test::TearDown();
    }
    // Opens up the controller's own record, for tests that look at the undo stack or the waiting
    // loadbangs.
    t_jpatchercontroller *record() const { return zov_editing::controller_cast(controller()); }
    // Listed back to front. Several tests take the last entry as the box just pasted.
    std::vector<t_object *> boxes() const
    {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(patcher()); b; b = jbox_get_nextobject(b))
            out.push_back(b);
        return out;
    }
    long cord_count() const
    {
        long n = 0;
        for (t_object *c = jpatcher_get_firstline(patcher()); c; c = jpatchline_get_nextline(c))
            ++n;
        return n;
    }
    // After an undo or redo a box may be a new object, so tests hold on to the id and look the box
    // up again; an old pointer could be stale.
    t_object *by_id(t_symbol *id) const { return jpatcher_getboxfromid(patcher(), id); }
    // One new box of the test class at (x, y) through "newobjects".
    t_object *make(double x, double y, long flags)
    {
        const std::string json = "{ \"box\" : { \"zovclass\" : \"edbox\", \"patching_rect\" : [ " + std::to_string(x)
                                 + ", " + std::to_string(y) + ", 50, 20 ] } }";
        t_dictionary *d = dictionary_fromjson(json.c_str());
        t_atom a;
        atom_setobj(&a, d);
        // The call doesn't hand back the new box, so it is found as the one not listed before. If
        // nothing was made the result is null.
        const std::vector<t_object *> before = boxes();
        jpatchercontroller_newobjects(controller(), flags, 1, &a);
        // The dictionary still belongs to the caller after the call.
        object_free(d);
        for (t_object *b : boxes())
            if (std::find(before.begin(), before.end(), b) == before.end())
                return b;
        return nullptr;
    }
    t_atom ref(t_object *o) const
    {
        t_atom a;
        atom_setobj(&a, o);
        return a;
    }

    // A member rather than a local in SetUp, because its address stays installed for the whole
    // test.
    zov_editing::editing_services services{};
};

TEST_F(controller_objects_test, a_new_box_is_one_step_that_undo_removes_and_redo_makes_again)
{
    t_object *b = make(10, 10, 0x14);
    ASSERT_NE(b, nullptr);
    // Kept now because undo removes the box that b points to.
    t_symbol *id = jbox_get_id(b);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "insertobject");
    // Recorded without the move to the offset point.
    t_undoable_command *c = record()->manager->undostack->front();
    // The front of the undo stack is the latest step, and its dolist holds the calls that redo
    // repeats.
    ASSERT_FALSE(c->dolist->items.empty());
    t_invocation *made = c->dolist->items.front();
    EXPECT_EQ(made->message, gensym("newobjects"));
    // The box was made with 0x14 and recorded with 0x10, so the 0x04 bit is gone. Redo then puts
    // the box at its recorded place, (10, 10), without applying the offset again.
    EXPECT_EQ(atom_getlong(made->atoms), 0x10);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(by_id(id), nullptr);
    jpatchercontroller_redo(controller());
    ASSERT_NE(by_id(id), nullptr);
    EXPECT_EQ(rect_of(by_id(id)), (t_rect{10, 10, 50, 20}));
}

TEST_F(controller_objects_test, removing_a_box_takes_its_cords_and_undo_brings_both_back)
{
    t_jbox *src = fixture->make_at("edbox", 0, 0);
    t_jbox *dst = fixture->make_at("edbox", 0, 100);
    ASSERT_NE(fixture->cord(src, dst), nullptr);
    // The id is read before the removal, after which dst must not be used.
    t_symbol *id = dst->b_id;
    t_atom a = ref(&dst->b_ob);
    EXPECT_EQ(jpatchercontroller_removeobjects(controller(), 1, &a), 0);
    EXPECT_EQ(by_id(id), nullptr);
    EXPECT_EQ(cord_count(), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "removeobject");
    // The second round works on boxes and cords that the first round remade, so it passes only if
    // the step finds them without pointers to the originals.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        jpatchercontroller_undo(controller());
        ASSERT_NE(by_id(id), nullptr);
        EXPECT_EQ(rect_of(by_id(id)), (t_rect{0, 100, 50, 20}));
        EXPECT_EQ(cord_count(), 1);
        jpatchercontroller_redo(controller());
        EXPECT_EQ(by_id(id), nullptr);
        EXPECT_EQ(cord_count(), 0);
    }
    // Nothing that resolves: nothing happens; no atoms: -1.
    t_atom none;
    atom_setsym(&none, gensym("nosuchbox"));
    EXPECT_EQ(jpatchercontroller_removeobjects(controller(), 1, &none), 0);
    EXPECT_EQ(jpatchercontroller_removeobjects(controller(), 0, nullptr), -1);
}

TEST_F(controller_objects_test, a_new_box_over_others_moves_right_past_them_with_clearance)
{
    // These cover x 100 to 150 and 152 to 202, and both overlap the new box's height range. At 150
    // + 3 = 153 the new box runs into the second one, so it moves again to 202 + 3 = 205. Its y
    // stays 105.
    box_at(100, 100);
    box_at(152, 110);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    t_object *b = make(110, 105, 0x20);
    ASSERT_NE(b, nullptr);
    // Past the first box (edge 150 + 3), then past the second it now covers.
    EXPECT_EQ(rect_of(b), (t_rect{205, 105, 50, 20}));
    // Undo of the whole creation leaves the others where they were.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(boxes().size(), 2u);
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(controller_objects_test, pastes_cascade_by_15_and_a_cut_pastes_back_in_place)
{
    t_object *b = box_at(10, 10);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    t_atom a = ref(b);
    // The box is copied at (10, 10). Each paste adds 15 to the offset from there, which gives 25,
    // 40 and 55.
    ASSERT_EQ(jpatchercontroller_copyboxes(controller(), 1, &a, 0), 0);
    std::vector<double> xs;
    for (int i = 0; i < 3; ++i) {
        // Taken again for each paste, so that only the newest box counts as new.
        const std::vector<t_object *> before = boxes();
        EXPECT_EQ(jpatchercontroller_paste(controller()), 0);
        for (t_object *n : boxes())
            if (std::find(before.begin(), before.end(), n) == before.end())
                xs.push_back(rect_of(n).x);
    }
    EXPECT_EQ(xs, (std::vector<double>{25, 40, 55}));
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "");
    // Each paste is a step of its own: of the four boxes only the last goes.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(boxes().size(), 3u);

    t_atom first = ref(boxes().front());
    // The place has to be noted before the cut, since the box no longer exists afterwards.
    const t_rect where = rect_of(boxes().front());
    ASSERT_EQ(jpatchercontroller_cutboxes(controller(), 1, &first), 0);
    EXPECT_EQ(boxes().size(), 2u);
    jpatchercontroller_paste(controller());
    ASSERT_EQ(boxes().size(), 3u);
    // A paste after a cut starts with no offset, so the box returns exactly to where it was and
    // not 15 further on.
    EXPECT_EQ(rect_of(boxes().back()), where);
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

// A patcher the paste queued gets no loadbang from the end of the paste.
TEST_F(controller_objects_test, a_paste_from_the_clipboard_empties_the_loadbang_queue)
{
    t_object *b = box_at(10, 10);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    t_atom a = ref(b);
    ASSERT_EQ(jpatchercontroller_copyboxes(controller(), 1, &a, 0), 0);
    // Set only after the copy. From here on, the preference lookup made by the paste puts this
    // object in the queue in the middle of the work.
    s_queued = new_queued_patcher();
    EXPECT_EQ(jpatchercontroller_paste(controller()), 0);
    EXPECT_EQ(boxes().size(), 2u);
    // The object must have left the queue without being sent a loadbang: emptied, not run.
    EXPECT_EQ(s_queued->loadbangs, 0);
    EXPECT_EQ(loadbang_isqueued(&s_queued->ob), 0);
    // Taken out of the queue before it is freed, so that the queue can't keep a dead object if the
    // check above failed. Clearing s_queued stops later preference lookups from queueing it again.
    loadbang_deleteobject(&s_queued->ob);
    object_free(s_queued);
    s_queued = nullptr;
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(controller_objects_test, the_paste_offset_restarts_past_the_visible_area_less_50)
{
    // A small visible area of 100 by 100 puts the limit at 100 - 50 = 50, which a few steps of 15
    // soon pass.
    view->canvas[2] = view->canvas[3] = 100;
    t_object *b = box_at(10, 10);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    t_atom a = ref(b);
    jpatchercontroller_copyboxes(controller(), 1, &a, 0);
    std::vector<double> ys;
    for (int i = 0; i < 5; ++i) {
        jpatchercontroller_paste(controller());
        // The offsets used are 15, 30, 45, 60 and then 30, added to the box's y of 10. The offset
        // of 60 is still used once, because the limit takes effect on the paste after it.
        ys.push_back(rect_of(boxes().back()).y);
    }
    // The fourth paste finds the offset 60 beyond 100 - 50: the next starts over.
    EXPECT_EQ(ys, (std::vector<double>{25, 40, 55, 70, 40}));
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(controller_objects_test, duplicate_copies_boxes_with_their_cords_15_down_and_right)
{
    t_jbox *src = fixture->make_at("edbox", 0, 0);
    t_jbox *dst = fixture->make_at("edbox", 0, 100);
    fixture->cord(src, dst);
    // Both ends of the cord are in the list, so the cord is copied with them and the count goes
    // from one to two.
    t_atom av[2] = {ref(&src->b_ob), ref(&dst->b_ob)};
    jpatchercontroller_duplicateboxes(controller(), 2, av);
    ASSERT_EQ(boxes().size(), 4u);
    EXPECT_EQ(cord_count(), 2);
    std::vector<t_rect> copies;
    for (t_object *n : boxes())
        if (n != &src->b_ob && n != &dst->b_ob)
            copies.push_back(rect_of(n));
    // Sorted by height, so the check doesn't depend on the order in which the copies were made.
    std::sort(copies.begin(), copies.end(), [](const t_rect &l, const t_rect &r) { return l.y < r.y; });
    EXPECT_EQ(copies, (std::vector<t_rect>{{15, 15, 50, 20}, {15, 115, 50, 20}}));
    // Started at -1 so that a getter that wrote nothing would show up. Duplicating must leave the
    // patcher's offset at 0 for later pastes.
    double ox = -1, oy = -1;
    jpatcher_getoffset(patcher(), &ox, &oy);
    EXPECT_EQ(ox + oy, 0);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(cord_count(), 1);
}

TEST_F(controller_objects_test, connecting_is_recorded_once_and_undo_removes_the_cord)
{
    t_object *a = box_at(0, 0), *b = box_at(0, 100);
    EXPECT_EQ(jpatchercontroller_connectobjects(controller(), a, 0, b, 0, nullptr), 0);
    EXPECT_EQ(cord_count(), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "insertobject");
    // The serial number shows whether a step was added. Connecting the same outlet and inlet again
    // still answers 0, even with another last argument, but adds none.
    const t_atom_long serial = jpatchercontroller_topserialnumber(controller());
    // Already there: nothing more.
    EXPECT_EQ(jpatchercontroller_connectobjects(controller(), a, 0, b, 0, gensym("other")), 0);
    EXPECT_EQ(jpatchercontroller_topserialnumber(controller()), serial);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(cord_count(), 0);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(cord_count(), 1);
    // The cord is fetched again because redo made a new one.
    t_atom c = ref(jpatcher_get_firstline(patcher()));
    jpatchercontroller_removelines(controller(), 1, &c);
    EXPECT_EQ(cord_count(), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller()), "removeline");
    jpatchercontroller_undo(controller());
    EXPECT_EQ(cord_count(), 1);
}

TEST_F(controller_objects_test, a_new_box_connects_to_the_one_selected_box)
{
    t_object *s = box_at(0, 0);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    // The direction of the new cord depends on where the new box lands relative to this one. At y
    // 100 it is below, so the selected box's outlet feeds the new box.
    select_boxes(view, {s});
    t_object *below = make(0, 100, 0x400);
    ASSERT_NE(below, nullptr);
    t_object *cord = jpatcher_get_firstline(patcher());
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_box1(cord), s);
    EXPECT_EQ(jpatchline_get_box2(cord), below);
    // Undo of the creation takes the cord with it.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(cord_count(), 0);
    // Above the selected box: the new box's outlet feeds it.
    select_boxes(view, {s});
    // Undo has removed the first cord, so the first line in the patcher is the one made here.
    t_object *above = make(0, -100, 0x400);
    cord = jpatcher_get_firstline(patcher());
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_box1(cord), above);
    EXPECT_EQ(jpatchline_get_box2(cord), s);
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(controller_objects_test, a_new_box_goes_into_the_one_selected_cord_and_the_three_are_spread)
{
    t_jbox *a = fixture->make_at("edbox", 0, 0);
    t_jbox *b = fixture->make_at("edbox", 0, 200);
    t_object *cord = fixture->cord(a, b);
    ASSERT_NE(cord, nullptr);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    // The cord is selected by putting it straight into the test view's list of lines.
    view->lines->push_back(cord);
    // Placed well off to the side at (300, 50), so that the position checked below can only come
    // from the insertion.
    t_object *n = make(300, 50, 0x400);
    ASSERT_NE(n, nullptr);
    // The old cord is replaced, not kept: two cords remain, one into the new box and one out of
    // it.
    EXPECT_EQ(cord_count(), 2);
    EXPECT_EQ(jpatcher_getpatchline(patcher(), &a->b_ob, 0, n, 0) != nullptr, true);
    EXPECT_EQ(jpatcher_getpatchline(patcher(), n, 0, &b->b_ob, 0) != nullptr, true);
    // The boxes are all 20 high, so even spacing between y 0 and y 200 puts the new one at 100.
    // Its x goes from 300 to 0, in line with the two others.
    EXPECT_EQ(rect_of(n).y, 100);
    EXPECT_EQ(rect_of(n).x, 0);
    // Making the box, replacing the cord and spreading the boxes are all one step.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(cord_count(), 1);
    EXPECT_EQ(boxes().size(), 2u);
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

TEST_F(controller_objects_test, new_boxes_wait_for_loadbang_only_with_the_preference_on)
{
    for (long on : {0L, 1L}) {
        SCOPED_TRACE(on);
        s_prefs["loadbangonpaste"] = on;
        // The outer transaction keeps the new box waiting, so the list can be looked at before the
        // end of the transaction clears it.
        jpatchercontroller_begintransaction(controller(), "outer");
        // The second round uses y 50 instead of 10, so its box doesn't cover the first one.
        make(10, 10 + 40 * on, 0);
        // A list that was never made and an empty one both count as nothing waiting.
        EXPECT_EQ(record()->pendingloadbang != nullptr && !record()->pendingloadbang->empty(), on == 1);
        jpatchercontroller_endtransaction(controller());
        EXPECT_EQ(record()->pendingloadbang, nullptr);
    }
}

TEST_F(controller_objects_test, replacing_a_box_keeps_its_id_and_undo_brings_the_old_one_back_with_its_cord)
{
    t_jbox *src = fixture->make_at("edbox", 0, 0);
    t_jbox *old = fixture->make_at("edbox", 0, 100);
    fixture->cord(src, old);
    t_symbol *id = old->b_id;
    // The new box has no id of its own, so the id found afterwards must come from the box it
    // replaces.
    t_dictionary *d = dictionary_fromjson(
        "{ \"boxes\" : [ { \"box\" : { \"zovclass\" : \"edbox\", \"patching_rect\" : [ 0, 0, 80, 30 ] } } ] }");
    ASSERT_NE(d, nullptr);
    t_atom a = ref(&old->b_ob);
    // Removing the old box, making the new one and restoring the cord have to be undone together,
    // so they share one transaction.
    jpatchercontroller_begintransaction(controller(), "replace");
    EXPECT_EQ(jpatchercontroller_replaceboxes(controller(), d, 1, &a, 0), 0);
    jpatchercontroller_endtransaction(controller());
    // Freed before the undo and redo below, which therefore can't rely on this dictionary.
    object_free(d);
    ASSERT_NE(by_id(id), nullptr);
    EXPECT_EQ(rect_of(by_id(id)).width, 80);
    EXPECT_EQ(cord_count(), 1);
    // The old box returns at y 100 with its size of 50 by 20, and the cord is joined to it again.
    // The count of two shows that the replacement is gone.
    jpatchercontroller_undo(controller());
    ASSERT_NE(by_id(id), nullptr);
    EXPECT_EQ(rect_of(by_id(id)), (t_rect{0, 100, 50, 20}));
    EXPECT_EQ(cord_count(), 1);
    EXPECT_EQ(boxes().size(), 2u);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(rect_of(by_id(id)).width, 80);
    EXPECT_EQ(boxes().size(), 2u);
    // A lone long, or no dictionary: refused.
    t_atom bad[2];
    atom_setlong(bad, 1);
    atom_setsym(bad + 1, gensym("x"));
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(typedmess(controller(), gensym("replace"), 1, bad)), -1);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(typedmess(controller(), gensym("replace"), 2, bad)), -1);
}

TEST_F(controller_objects_test, recorded_creations_match_by_the_ids_of_their_boxes)
{
    // Builds a call in the recorded form: the flags first, then one dictionary for each box. A
    // null id gives a dictionary with no box in it.
    auto inv = [&](std::vector<const char *> ids) {
        std::vector<t_atom> av(1);
        atom_setlong(av.data(), 0x10);
        for (const char *id : ids) {
            av.emplace_back();
            atom_setobj(&av.back(), dictionary_fromjson(id ? (std::string("{ \"box\" : { \"id\" : \"") + id + "\" } }").c_str()
                                                          : "{ \"other\" : 1 }"));
        }
        return invocation_new(controller(), gensym("newobjects"), static_cast<long>(av.size()), av.data());
    };
    struct row {
        std::vector<const char *> a, b;
        long match;
    };
    // Ids are compared place by place, so the same ids in another order don't match, nor does a
    // shorter list that agrees as far as it goes. Entries without an id don't match even when both
    // sides are alike.
    const std::vector<row> rows = {
        {{"obj-1", "obj-2"}, {"obj-1", "obj-2"}, 1},
        {{"obj-1", "obj-2"}, {"obj-2", "obj-1"}, 0},
        {{"obj-1"}, {"obj-1", "obj-2"}, 0},
        {{nullptr}, {nullptr}, 0},
    };
    for (const row &r : rows) {
        t_invocation *a = inv(r.a), *b = inv(r.b);
        EXPECT_EQ(jpatchercontroller_match_newobjects(a, b), r.match);
        invocation_free(a);
        invocation_free(b);
    }
}

TEST_F(controller_objects_test, entered_text_is_one_typing_step_back_to_the_old_text)
{
    test_box_class("edtext", JBOX_TEXTFIELD);
    t_object *box = &fixture->make("edtext", box_dictionary({{"text", "hello"}, {"patching_rect", "10 10 80 20"}}))->b_ob;
    ASSERT_NE(box, nullptr);
    // The text field is looked up on each call rather than kept across undo and redo. A missing
    // field or text reads as an empty string.
    auto text = [&] {
        t_object *field = jbox_get_textfield(box);
        const char *t = field ? static_cast<const char *>(object_method(field, gensym("getptr"))) : nullptr;
        return std::string(t ? t : "");
    };
    ASSERT_EQ(text(), "hello");
    t_atom a = ref(box);
    EXPECT_EQ(jpatchercontroller_beginentertext(controller(), &a), -1);
    jpatchercontroller_entertext(controller(), &a, 0, "world");
    EXPECT_EQ(text(), "world");
    // The whole word is one step: a single undo goes from "world" to "hello", with no stops at
    // single letters.
    jpatchercontroller_undo(controller());
    EXPECT_EQ(text(), "hello");
    jpatchercontroller_redo(controller());
    EXPECT_EQ(text(), "world");
    t_atom none;
    atom_setsym(&none, gensym("nosuchbox"));
    EXPECT_EQ(jpatchercontroller_entertext(controller(), &none, 0, "x"), -1);
}

TEST_F(controller_objects_test, a_box_whose_object_the_debugger_holds_is_not_removed)
{
    t_object *b = box_at(10, 10);
    t_object *stack = msg_stack_current();
    ASSERT_NE(stack, nullptr);
    // The message stack now has an entry for the object inside the box, as it would while the
    // debugger is stopped in it. That object is checked, not the box around it.
    ASSERT_NE(msg_stack_push(stack, jbox_get_object(b), gensym("bang"), 0, nullptr), nullptr);
    // Must exist before the removal is tried, or the message would be missed.
    console_capture console;
    t_atom a = ref(b);
    // The refusal still answers 0. A caller learns of it only from the console and from the box
    // still being there.
    EXPECT_EQ(jpatchercontroller_removeobjects(controller(), 1, &a), 0);
    // Popped before the checks, so that the stack doesn't refer to the box's object when the
    // fixture takes the patcher down.
    message_debug_pop_outlet(stack, nullptr);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
    ASSERT_EQ(console.texts().size(), 1u);
    EXPECT_NE(console.texts()[0].find("removeobject: object in use by debugger"), std::string::npos);
}

TEST_F(controller_objects_test, paste_at_a_point_puts_the_copies_there_and_paste_replace_swaps_a_box)
{
    t_object *b = box_at(10, 10);
    t_object *target = box_at(200, 200);
    t_symbol *id = jbox_get_id(target);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    t_atom a = ref(b);
    // The selector decides: compressed.
    typedmess(controller(), gensym("copycompressed"), 1, &a);
    // The clipboard is read as plain text into a handle that the test owns and frees.
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    systemclip_gettext(&length, h);
    EXPECT_EQ(compression_istextcompressedjson(*h, length), 1);
    sysmem_freehandle(h);
    // The point is used as given, without the 15 that an ordinary paste adds.
    jpatchercontroller_pasteat(controller(), 300, 40);
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(rect_of(boxes().back()), (t_rect{300, 40, 50, 20}));
    double ox = -1, oy = -1;
    // The point must not remain as the patcher's offset, where it would shift later pastes.
    jpatcher_getoffset(patcher(), &ox, &oy);
    EXPECT_EQ(ox + oy, 0);
    // The copy (compressed) takes the target's place under its id.
    t_atom t = ref(target);
    // Uses the same clipboard text again. The copy was taken at x 10, but the replacement sits at
    // the target's x of 200, and the number of boxes stays three.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(typedmess(controller(), gensym("pastereplace"), 1, &t)), 0);
    ASSERT_NE(by_id(id), nullptr);
    EXPECT_EQ(rect_of(by_id(id)).x, 200);
    EXPECT_EQ(boxes().size(), 3u);
    jpatchercontroller_undo(controller());
    ASSERT_NE(by_id(id), nullptr);
    EXPECT_EQ(boxes().size(), 3u);
    jpatchercontroller_setpatcherview(controller(), nullptr);
}

t_pt s_mouse{};

// Stands in for the view's mouse lookup and answers 1 along with the position. It can't capture,
// so the position comes from s_mouse.
long test_mouse(t_object *, t_pt *pt)
{
    *pt = s_mouse;
    return 1;
}

TEST_F(controller_objects_test, with_the_mouse_preference_the_new_box_goes_above_or_below_by_the_mouse)
{
    s_prefs["autoconnectusesmouseposition"] = 1;
    zov_editing::editing_view_services vs{};
    vs.patcherview_getmouse_canvas = test_mouse;
    zov_editing::editing_view_services_set(&vs);
    // The grid size serves as the gap between the boxes, which the expected heights below rely on.
    jpatcher_set_gridsize(patcher(), 8, 8);
    t_object *s = box_at(100, 100);
    jpatchercontroller_setpatcherview(controller(), &view->ob);
    struct row {
        t_pt mouse;
        double y;      // gap 8: the grid, under 10
        bool newfirst; // the new box's outlet feeds the selected one
    };
    // The selected box covers y 100 to 120, so its middle is 110. A mouse at 105 puts the new box
    // above, at 100 - 8 - 20 = 72; at 115 it goes below, at 120 + 8 = 128. The requested (400,
    // 400) is ignored both times, and x follows the selected box.
    for (const row &r : {row{{110, 105}, 72, true}, row{{110, 115}, 128, false}}) {
        SCOPED_TRACE(r.y);
        s_mouse = r.mouse;
        select_boxes(view, {s});
        t_object *n = make(400, 400, 0x400);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(rect_of(n).y, r.y);
        EXPECT_EQ(rect_of(n).x, 100);
        t_object *cord = jpatcher_get_firstline(patcher());
        ASSERT_NE(cord, nullptr);
        EXPECT_EQ(jpatchline_get_box1(cord), r.newfirst ? n : s);
        // Leaves only the selected box, so that in the next round the first line is the new cord.
        jpatchercontroller_undo(controller());
    }
    jpatchercontroller_setpatcherview(controller(), nullptr);
    // The table is a local of this test and must be withdrawn before it goes out of scope.
    zov_editing::editing_view_services_set(nullptr);
}

}
