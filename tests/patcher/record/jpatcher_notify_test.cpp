// Notifications in runtime mode (the kernel's default target flags).
#include "patcher/record/jpatcher_views.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_snapshot.h"
#include "support/snapshot_dicts.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/styles/objectdefaults.h"
#include "parameters/snapshotlist.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "support/ui_box.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::log_with;
using zov_test::patcher_fixture;
using zov_test::pump_low_priority_queue;
using zov_test::recording_patcherview;

using words = std::vector<std::string>;

// A client of the patcher that records the names it is told about.
struct client {
    // Must stay the first member, because object_alloc and the message calls treat the whole
    // struct as a t_object.
    t_object ob;
    // Allocated with new by the test, since object_alloc runs no C++ constructor. The test deletes
    // it after detaching the client and before freeing it.
    words *heard;
};

void *client_notify(client *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    // The name is checked before data is touched, because only these two messages are taken to
    // carry a symbol there. The recorded word joins both, as in "varname_set loud".
    if (msg == gensym("varname_set") || msg == gensym("varname_unset"))
        x->heard->push_back(std::string(msg->s_name) + " " + static_cast<t_symbol *>(data)->s_name);
    return nullptr;
}

t_class *client_class()
{
    // The static initialiser registers the class on the first call and hands back the same pointer
    // afterwards, so several tests can ask for it in one process.
    static t_class *c = [] {
        t_class *k = class_new("notifyclient", nullptr, nullptr, sizeof(client), nullptr, 0);
        class_addmethod(k, fn_cast<method>(client_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// An object with one outlet that a box hosts, as an object box hosts the
// object its text made.
struct hosted {
    t_object ob;
};

// What hosted objects heard: the update types, in order.
std::vector<long> &hosted_updates()
{
    // Shared by the whole process and never emptied on its own, so a test has to clear it just
    // before the step it wants to watch.
    static std::vector<long> v;
    return v;
}

void hosted_patchlineupdate(hosted *, t_object *, long type, t_object *, long, t_object *, long)
{
    // Only the update type is kept. Unplugging a cord arrives here as type 0, which is what the
    // freeing test looks for.
    hosted_updates().push_back(type);
}

// The box of a hosted object. Freeing it raises the box's "free" first, so
// its cords are unplugged while the hosted object's outlets still exist.
struct host_box {
    t_jbox box;
    t_object *thing;
};

t_class *hosted_class()
{
    static t_class *c = [] {
        t_class *k = class_new("notifyhosted", nullptr, nullptr, sizeof(hosted), nullptr, 0);
        class_addmethod(k, fn_cast<method>(hosted_patchlineupdate), "patchlineupdate", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

void *host_new(t_symbol *s, long argc, t_atom *argv)
{
    return zov_test::ui_box_new<host_box>(s, argc, argv, [](host_box *x) {
        // The box has no outlet of its own for this purpose. Pointing b_firstin at the hosted
        // object makes a cord from the box leave through that object's outlet, so the object gets
        // the patchlineupdate messages.
        x->thing = static_cast<t_object *>(object_alloc(hosted_class()));
        outlet_new(x->thing, nullptr);
        x->box.b_firstin = x->thing;
    });
}

void host_free(host_box *x)
{
    jpatcher_boxnotify(x->box.b_patcher, &x->box.b_ob, _sym_free);
    // The box owns its hosted object and frees it here. This has to come after the notification
    // above, which still needs the outlets to unplug the cords, and before jbox_free takes the box
    // itself apart.
    object_free(x->thing);
    jbox_free(&x->box);
}

void host_class()
{
    t_class *c = zov_test::ui_box_class("notifyhost", sizeof(host_box), fn_cast<method>(host_new),
                                        fn_cast<method>(host_free));
    // SetUp calls this for each test, and a null class means the name is already registered, so
    // there is nothing left to do.
    if (c)
        class_register(_sym_box, c);
}

// A box with an attribute that follows a named default.
struct shade_box {
    t_jbox box;
    t_atom_long shade;
};

void *shade_new(t_symbol *s, long argc, t_atom *argv)
{
    // Starts at 1, the same value the class declares as its default, so a new box counts as still
    // being on the default until something changes it.
    return zov_test::ui_box_new<shade_box>(s, argc, argv, [](shade_box *x) { x->shade = 1; });
}

void shade_free(shade_box *x)
{
    jbox_free(&x->box);
}

t_class *shade_class()
{
    t_class *c = zov_test::ui_box_class("shadebox", sizeof(shade_box), fn_cast<method>(shade_new),
                                        fn_cast<method>(shade_free));
    // On later calls the class already exists. It is looked up instead, so its attribute isn't
    // added or registered a second time.
    if (!c)
        return class_findbyname(_sym_box, gensym("shadebox"));
    // The order matters: the attribute has to exist before "default" and "defaultname" can be
    // attached to it, and both have to be there before defaults_register reads the attribute. The
    // registry then exposes it as class name plus default name, here "shadebox_shade".
    class_addattr(c, attr_offset_new("shade", _sym_long, 0, nullptr, nullptr, offsetof(shade_box, shade)));
    class_attr_addattr_parse(c, gensym("shade"), "default", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("shade"), "defaultname", _sym_symbol, 0, "shade");
    class_register(_sym_box, c);
    defaults_register(c, class_attr_get(c, gensym("shade")));
    return c;
}

class jpatcher_notify_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("notifybox", JBOX_DRAWFIRSTIN, 1, 1);
        host_class();
        view = zov_test::link_view(p.patcher());
    }

    // Runs before the fixture's members are destroyed, so the view goes while its patcher still
    // exists. A test that frees the view early must set the pointer to null or replace it,
    // otherwise it would be freed twice here.
    void TearDown() override { zov_test::free_view(view); }

    // Makes a box in the fixture's patcher. They all start on the same rectangle, so a test that
    // depends on positions has to move them itself. Without a name no varname entry is written and
    // the box stays unnamed.
    t_jbox *box(const char *name = nullptr, const char *cls = "notifybox")
    {
        std::vector<std::pair<std::string, std::string>> entries{{"patching_rect", "10 10 40 20"}};
        if (name)
            entries.push_back({"varname", name});
        return p.make(cls, box_dictionary(entries));
    }

    size_t lines() const { return static_cast<size_t>(linklist_getsize(p.record()->p_lines)); }

    patcher_fixture p;
    recording_patcherview *view = nullptr;
};

TEST_F(jpatcher_notify_test, box_redraws_coalesce_to_the_last_kind)
{
    struct row {
        const char *name;
        std::vector<void (*)(t_jbox *)> requests;
        int visible;
        words heard;
    };
    const row rows[] = {
        {"contents then whole", {jbox_redrawcontents, jbox_redraw}, 1, {"boxnotify redraw"}},
        {"whole then contents", {jbox_redraw, jbox_redrawcontents}, 1, {"boxnotify redrawcontents"}},
        {"many of one kind", {jbox_redraw, jbox_redraw, jbox_redraw}, 1, {"boxnotify redraw"}},
        {"no visible view", {jbox_redraw}, 0, {}},
    };
    // Making the box queues notifications of its own. They are delivered now so that the first row
    // doesn't count them.
    t_jbox *b = box();
    pump_low_priority_queue();
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        view->log->clear();
        // With no visible view the request is not delivered even though the queue is pumped, hence
        // the empty list in the last row.
        zov_test::set_visible_views(p.patcher(), r.visible);
        for (auto request : r.requests)
            request(b);
        pump_low_priority_queue();
        // The filter matches by prefix, so "boxnotify redraw" also lets "boxnotify redrawcontents"
        // through. An extra redraw of either kind would therefore show up and fail the row.
        EXPECT_EQ(log_with(view, "boxnotify redraw"), r.heard);
    }
    // A view that becomes visible flushes what is spooled at once.
    view->log->clear();
    // The last row left the visible count at 0 and the queue is not pumped here, so only the
    // explicit flush can deliver this request. A b_redrawkind of 0 afterwards shows that nothing
    // is left pending on the box.
    jbox_redrawcontents(b);
    jpatcher_redrawpendingnow(p.patcher());
    EXPECT_EQ(log_with(view, "boxnotify redraw"), words{"boxnotify redrawcontents"});
    EXPECT_EQ(b->b_redrawkind, 0);
}

TEST_F(jpatcher_notify_test, names_are_not_broadcast_while_built_inside_a_load)
{
    auto *c = static_cast<client *>(object_alloc(client_class()));
    c->heard = new words;
    object_attach_byptr_register(c, p.patcher(), _sym_nobox);
    // Name changes are also announced through one object bound to this symbol. The second client
    // listens there, so both the patcher's own broadcast and the global one are checked.
    t_object *notifier = static_cast<t_object *>(gensym("##varname_notifier##")->s_thing);
    auto *global = static_cast<client *>(object_alloc(client_class()));
    global->heard = new words;
    object_attach_byptr_register(global, notifier, _sym_nobox);

    p.set_loadbang_serial(1);
    p.record()->p_constructing = JPATCHER_CONSTRUCTING;
    // The loading context spans only the making of the first box. The name is registered in the
    // patcher all the same; only the announcement is held back.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 0, 0, p.patcher());
    t_jbox *quiet = box("quiet");
    eventcontext_end();
    pump_low_priority_queue();
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), gensym("quiet")), &quiet->b_ob);
    EXPECT_TRUE(c->heard->empty());
    // Decided once: the load that has ended still counts for this construction.
    box("still");
    pump_low_priority_queue();
    EXPECT_TRUE(c->heard->empty());

    // Clearing the construction state ends the silence. Both clients then hear exactly one name,
    // "loud", which also shows that "quiet" and "still" were dropped and not merely delayed.
    p.record()->p_constructing = 0;
    box("loud");
    pump_low_priority_queue();
    EXPECT_EQ(*c->heard, words{"varname_set loud"});
    EXPECT_EQ(*global->heard, words{"varname_set loud"});

    // Both clients are detached before their lists are deleted, since a notification arriving in
    // between would write into freed memory.
    object_detach_byptr(c, p.patcher());
    object_detach_byptr(global, notifier);
    delete c->heard;
    delete global->heard;
    object_free(c);
    object_free(global);
}

TEST_F(jpatcher_notify_test, other_threads_queue_with_copied_atoms)
{
    t_jbox *b = box();
    pump_low_priority_queue();
    view->log->clear();
    std::thread raiser([&] {
        t_symbol *what = gensym("title");
        jpatcher_patchernotify(p.patcher(), what);
        jpatcher_boxnotify(p.patcher(), &b->b_ob, gensym("grabfocus"));
    });
    // The join comes before the log is read, so the two threads never touch it together. It also
    // ends the raiser's stack, so whatever was queued cannot depend on its local variables.
    raiser.join();
    EXPECT_TRUE(view->log->empty()); // nothing reached the view off the main thread
    pump_low_priority_queue();
    // Pumping delivers the two in the order they were raised, the patcher's before the box's.
    EXPECT_EQ(*view->log, (words{"patchernotify title", "boxnotify grabfocus"}));

    // On the main thread they arrive at once.
    view->log->clear();
    jpatcher_patchernotify(p.patcher(), gensym("redraw"));
    EXPECT_EQ(*view->log, words{"patchernotify redraw"});
}

TEST_F(jpatcher_notify_test, a_notification_queued_before_any_view_reaches_a_view_linked_meanwhile)
{
    t_jbox *b = box();
    pump_low_priority_queue();
    zov_test::free_view(view);
    view = nullptr;
    // At this moment the patcher has no view at all. The notification has to be queued anyway, and
    // its receivers looked up when the queue runs, or the view linked below would hear nothing.
    std::thread raiser([&] { jpatcher_boxnotify(p.patcher(), &b->b_ob, gensym("grabfocus")); });
    raiser.join();
    view = zov_test::link_view(p.patcher());
    pump_low_priority_queue();
    EXPECT_EQ(log_with(view, "boxnotify"), words{"boxnotify grabfocus"});
}

TEST_F(jpatcher_notify_test, without_a_view_a_moved_box_still_takes_its_cords_along)
{
    t_jbox *a = box(), *b = box(), *c = box();
    // All three boxes start at x 10. Afterwards b is at 10 and c at 200 on the same row, so b is
    // the left one of the two destinations.
    jbox_setrect(b, _sym_patching_rect, 10, 100, 40, 20);
    jbox_setrect(c, _sym_patching_rect, 200, 100, 40, 20);
    auto *tob = reinterpret_cast<t_jpatchline *>(jpatcher_doconnectobj(p.patcher(), &a->b_ob, 0, &b->b_ob, 0));
    ASSERT_NE(tob, nullptr);
    ASSERT_NE(jpatcher_doconnectobj(p.patcher(), &a->b_ob, 0, &c->b_ob, 0), nullptr);
    zov_test::free_view(view);
    view = nullptr;
    // The fan-out order follows the destinations' places.
    long before = outlet_getorder(tob->l_outlet, tob->l_inlet);
    // Moving b from x 10 to 400 takes it past c at 200, so its place in the fan-out has to change.
    // With no view linked, the reordering can't depend on one.
    jbox_setrect(b, _sym_patching_rect, 400, 100, 40, 20);
    EXPECT_NE(outlet_getorder(tob->l_outlet, tob->l_inlet), before);
}

TEST_F(jpatcher_notify_test, free_takes_the_name_and_the_cords_before_the_box_goes)
{
    t_jbox *a = box("a"), *b = box("b");
    jpatcher_doconnectobj(p.patcher(), &a->b_ob, 0, &b->b_ob, 0);
    pump_low_priority_queue();
    view->log->clear();
    // What remove does: the notification, then the free.
    t_atom av[2];
    // The arguments are the message name followed by the box. Calling jpatcher_doboxnotify
    // directly bypasses the queue, so the name and the cord are already gone in the checks below,
    // before any pumping.
    atom_setsym(av, _sym_free);
    atom_setobj(av + 1, a);
    jpatcher_doboxnotify(p.patcher(), nullptr, 2, av);
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), gensym("a")), nullptr);
    EXPECT_EQ(lines(), 0u);
    // A patcher that lives on tells its views of the cord it freed.
    pump_low_priority_queue();
    EXPECT_EQ(log_with(view, "linenotify"),
              (words{"linenotify linedisconnected", "linenotify linechanged", "linenotify free"}));
    object_free(a);
    pump_low_priority_queue();
    // The box's own free raised it again: the views heard it once.
    EXPECT_EQ(log_with(view, "boxnotify free"), words{"boxnotify free"});

    // A box made now gets the same name without interference.
    t_jbox *again = box("a");
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), gensym("a")), &again->b_ob);
}

TEST_F(jpatcher_notify_test, freeing_a_hosting_box_unplugs_its_cords_while_its_object_is_whole)
{
    t_jbox *host = box(nullptr, "notifyhost");
    t_jbox *dst = box();
    ASSERT_NE(jpatcher_doconnectobj(p.patcher(), &host->b_ob, 0, &dst->b_ob, 0), nullptr);
    ASSERT_EQ(lines(), 1u);
    // Plugging in the cord may have recorded updates as well, so the list is emptied to leave only
    // what freeing causes.
    hosted_updates().clear();
    object_free(host);
    EXPECT_EQ(lines(), 0u);
    // The hosted object still existed when its cord was unplugged.
    EXPECT_EQ(hosted_updates(), std::vector<long>{0});
}

// Inside a bulk update, moves only mark the cords they affect. Three moves of one box with one
// cord therefore give a single "linechanged" at the end, not three.
TEST_F(jpatcher_notify_test, bulk_updates_move_cords_once_at_the_end)
{
    t_jbox *a = box(), *b = box();
    jpatcher_doconnectobj(p.patcher(), &a->b_ob, 0, &b->b_ob, 0);
    pump_low_priority_queue();
    view->log->clear();
    jpatcher_beginbulkupdate(p.patcher());
    for (double y : {50.0, 60.0, 70.0})
        jbox_setrect(a, _sym_patching_rect, 10, y, 40, 20);
    EXPECT_TRUE(log_with(view, "linenotify").empty());
    jpatcher_finishbulkupdate(p.patcher());
    EXPECT_EQ(log_with(view, "linenotify"), words{"linenotify linechanged"});
    // Both marks have to be back at 0, or later moves would still be treated as part of a bulk
    // update.
    EXPECT_EQ(p.record()->p_tempmark, 0);
    EXPECT_EQ(p.record()->p_bulkupdate, 0);

    // Outside a bulk update every move updates the cords at once.
    view->log->clear();
    jbox_setrect(b, _sym_patching_rect, 10, 200, 40, 20);
    EXPECT_EQ(log_with(view, "linenotify"), words{"linenotify linechanged"});
}

TEST_F(jpatcher_notify_test, runtime_mode_keeps_views_unlocked_but_forbids_editing)
{
    view->locked = 0;
    p.record()->p_locked = 0;
    jpatcher_viewnotify(p.patcher(), &view->ob, _sym_locked);
    EXPECT_EQ(p.record()->p_locked, 0); // runtime patchers ignore the views' lock

    t_object *sub = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, sub);
    // A box showing the subpatcher: its object answers "subpatcher".
    t_jbox *holder = box();
    // Pointing b_firstin at the subpatcher lets the patcher find it through the box, so "lockdown"
    // reaches nested patchers too and sets p_noedit on both.
    holder->b_firstin = sub;
    typedmess(p.patcher(), gensym("lockdown"), 0, nullptr);
    EXPECT_EQ(view->locked, 0);
    EXPECT_EQ(p.record()->p_noedit, 1);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(sub)->p_noedit, 1);
    // The box outlives the subpatcher, since the fixture frees it later. It is pointed back at
    // itself first so that it doesn't keep a freed object.
    holder->b_firstin = &holder->b_ob;
    object_free(sub);
}

TEST_F(jpatcher_notify_test, untitled_unsaved_patchers_take_their_snapshots_with_them)
{
    // The snapshot list keeps the snapshots it was given until its patcher
    // deletes all snapshots; freeing tells whether that happened.
    struct row {
        const char *name;
        const char *filename;
        bool deleted;
    };
    // Both conditions are needed for deletion: an untitled name and an empty filename. A filename
    // keeps the snapshots in the second row, and a chosen name keeps them in the third.
    const row rows[] = {
        {"Untitled3", "", true},
        {"Untitled3", "Untitled3", false},
        {"mine", "", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name + std::string(" ") + r.filename);
        t_dictionary *d = dictionary_new();
        t_dictionary *settings = dictionary_new();
        dictionary_appenddictionary(settings, gensym("snapshot"),
                                    reinterpret_cast<t_object *>(zov_test::saved_list({"one"}, 0)));
        dictionary_appenddictionary(d, gensym("patcher"), reinterpret_cast<t_object *>(settings));
        t_atom a;
        atom_setobj(&a, d);
        auto *q = static_cast<t_jpatcher *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
        q->p_name = gensym(r.name);
        q->p_filename = gensym(r.filename);
        // The list is fetched before the notification. Only "free" is announced at first, so the
        // patcher and its list still exist and can be examined before the real free below.
        t_object *list = jpatcher_get_snapshotlist(&q->p_ob);
        ASSERT_NE(list, nullptr);
        jpatcher_patchernotify(&q->p_ob, _sym_free);
        t_dictionary *kept = dictionary_new();
        // An empty list writes no "snapshot" entry, so whether the key is present tells if the
        // snapshots were deleted.
        snapshotlist_appendtodictionary(list, kept);
        EXPECT_EQ(dictionary_hasentry(kept, gensym("snapshot")) != 0, !r.deleted);
        object_free(kept);
        object_free(q);
        object_free(d);
    }
}

// A changed default reaches only boxes whose value still equals the old one. With the default
// going from 1 to 4, the box at 1 becomes 4, while the one set to 7 keeps its value.
TEST_F(jpatcher_notify_test, boxes_still_on_the_default_follow_a_changed_default)
{
    shade_class();
    t_object *reg = defaults_getinstance();
    auto *plain = reinterpret_cast<shade_box *>(box(nullptr, "shadebox"));
    auto *custom = reinterpret_cast<shade_box *>(box(nullptr, "shadebox"));
    custom->shade = 7;
    t_atom v;
    atom_setlong(&v, 4);
    object_attr_setvalueof(reg, gensym("shadebox_shade"), 1, &v);
    EXPECT_EQ(plain->shade, 4);
    EXPECT_EQ(custom->shade, 7);

    // A patcher with its own defaults for the attribute ignores the registry.
    t_object *own = defaults_new();
    object_method(own, gensym("initnameddefault"), gensym("shadebox"), gensym("shade"));
    // Once stored under "defaults", the patcher's own object takes precedence. The registry's 9
    // therefore doesn't reach the box, which stays at 4 although it was following the registry
    // before.
    object_obex_store(p.patcher(), gensym("defaults"), own);
    atom_setlong(&v, 9);
    object_attr_setvalueof(reg, gensym("shadebox_shade"), 1, &v);
    EXPECT_EQ(plain->shade, 4);
    atom_setlong(&v, 1);
    object_attr_setvalueof(reg, gensym("shadebox_shade"), 1, &v); // back to the class's value for later tests
}

}
