/*
 * Checks which parameter changes reach a state listener when an object, a view or a patcher sends
 * a notification. The listener records the uid of each modified node in a shared list, and
 * reported() turns that list into parameter ids and empties it. Tests therefore clear the list
 * after their setup, trigger a change and compare the ids in order. Besides direct changes, they
 * cover buddies, dictionary keys, boxes waiting to be added and changes collected in a
 * transaction.
 */
#include "halyx_report.h"

#include "halyx_mirror.h"
#include "hlx_log.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;

// At file scope because the listener functions ignore their context pointer.
std::vector<int64_t> s_modified;

// Additions and deletions are ignored; the tests look at the tree itself for those.
void on_added(void *, uint64_t, int64_t, int64_t, int, const char *, const char *, int) {}
void on_deleted(void *, uint64_t, int64_t) {}
void on_modified(void *, int64_t uid, int64_t, uint64_t, int32_t, const HLXAtom *)
{
    // Nothing is merged, so a parameter reported twice would appear twice and fail the comparison.
    s_modified.push_back(uid);
}
const HLXStateListenerCalls s_calls = {on_added, on_deleted, on_modified};

t_dictionary *s_foo = nullptr;

// Each call hands out a new atom that points to the same shared dictionary, so s_foo must exist
// before the attribute is read.
t_zov_err foo_get(t_object *, t_object *, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setobj(*av, s_foo);
    return ERR_NONE;
}

// A box whose "foo_dictionary" holds a dictionary with the keys a and b.
void dictionary_box_class()
{
    t_class *c = zov_test::test_box_class("halyx_report_dict", 0);
    if (class_attr_get(c, gensym("foo_dictionary")))
        return;
    // Made once together with the class and kept for later tests, because the class remains
    // registered.
    s_foo = dictionary_new();
    dictionary_appendlong(s_foo, gensym("a"), 1);
    dictionary_appendlong(s_foo, gensym("b"), 2);
    class_addattr(c, attribute_new("foo_dictionary", _sym_object, 0,
                                   reinterpret_cast<method>(reinterpret_cast<void (*)()>(foo_get)), nullptr));
}

// Attribute records a test notifies with, by name; freed after each test.
std::vector<t_object *> s_named_attributes;

class HalyxReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { HLXInitialize(); }

    void SetUp() override
    {
        t = halyx_tables_create();
        t->state = HLXState_Create();
        HLXState_AddUpdateListener(t->state, &s_calls, this);
        zov_test::test_box_class("halyx_report_box", 0);
        zov_test::test_box_class("halyx_report_plain", 0);
        dictionary_box_class();
        t->supported.insert(gensym("halyx_report_dict"));
        t_symbol *cls = gensym("halyx_report_box");
        t->supported.insert(cls);
        t->supported.insert(gensym("halyx_report_plain"));
        // A change of "varname" also reports its buddy "patching_rect", and "mod" names the
        // attribute to report when the object says only that its value changed.
        ap_load_rules_text(&t->profiles, cls,
                           R"({"halyx_report_box": {"buddies": {"varname": ["patching_rect"]},
                                                     "halyx_attrs": {"mod": "varname"}}})");
        // Both classes watch the same attributes, so a difference in their reports comes from the
        // profile alone.
        for (t_symbol *c : {cls, gensym("halyx_report_plain")}) {
            halyx_watch_attribute(t, c, gensym("varname"));
            halyx_watch_attribute(t, c, gensym("patching_rect"));
        }
        // The patcher's node and its order list have to exist before add() can place a box.
        ASSERT_EQ(HLXCreateNodeForObject(t, fixture.patcher(), nullptr), 0);
        t->orders[halyx_object_findname(fixture.patcher())] = halyx_order_new();
        box = add("halyx_report_box");
        // Drops whatever setup reported, so a test sees only its own changes.
        s_modified.clear();
    }

    void TearDown() override
    {
        // Read first, because the tables that hold this pointer are freed next.
        HLXState *state = t->state;
        halyx_tables_free();
        HLXState_Free(state);
        for (t_object *a : s_named_attributes)
            object_free(a);
        s_named_attributes.clear();
    }

    t_object *add(const char *cls)
    {
        t_object *b = &fixture.make(cls)->b_ob;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(HLXCreateNodeForObject(t, b, fixture.patcher()), 0);
        HLXAddParametersForObject(t, b);
        return b;
    }

    // The ids of the parameters reported since the last call.
    std::vector<std::string> reported()
    {
        std::vector<std::string> ids;
        // Each uid must still have a node here, so reports have to be read before their object is
        // removed.
        for (int64_t uid : s_modified)
            ids.push_back(HLXState_GetNodeForUID(t->state, uid)->id);
        s_modified.clear();
        return ids;
    }

    halyx_tables *t = nullptr;
    patcher_fixture fixture;
    t_object *box = nullptr;
};

TEST_F(HalyxReportTest, a_clients_own_change_is_not_echoed_but_its_buddies_are)
{
    halyx_report_attribute(t, box, gensym("varname"));
    EXPECT_EQ(reported(), (std::vector<std::string>{"varname", "patching_rect"}));
    // While the box is marked, its own "varname" is held back but the buddy still goes out. The
    // mark is taken off right after the report so that later ones are not held back.
    halyx_set_ignore_updates(box);
    halyx_report_attribute(t, box, gensym("varname"));
    halyx_set_ignore_updates(nullptr);
    EXPECT_EQ(reported(), (std::vector<std::string>{"patching_rect"}));
    halyx_report_attribute(t, box, gensym("unwatched"));
    EXPECT_TRUE(reported().empty());
}

TEST_F(HalyxReportTest, value_notifications_report_the_profiles_attribute)
{
    // A value notification names no attribute, so the profile's "mod" entry supplies "varname",
    // which then brings its buddy along.
    halyx_object_notified(t, box, gensym("modified"), nullptr);
    EXPECT_EQ(reported(), (std::vector<std::string>{"varname", "patching_rect"}));
    t_object *plain = add("halyx_report_plain"); // no profile: "distance", not watched
    s_modified.clear();
    halyx_object_notified(t, plain, gensym("setvalueof"), nullptr);
    EXPECT_TRUE(reported().empty());
    // Here the attribute record passed along gives the name. "patching_rect" has no buddies, so it
    // is reported alone.
    halyx_object_notified(t, box, gensym("attr_modified"), object_attr_get(box, gensym("patching_rect")));
    EXPECT_EQ(reported(), (std::vector<std::string>{"patching_rect"}));
}

TEST_F(HalyxReportTest, a_dictionary_attribute_is_reported_key_by_key)
{
    t_symbol *cls = gensym("halyx_report_dict");
    for (const char *name : {"foo_dictionary", "foo_a", "foo_b"})
        halyx_watch_attribute(t, cls, gensym(name));
    t_object *d = add("halyx_report_dict");
    s_modified.clear();
    // The keys are appended to the name's first part: "foo_dictionary" with keys a and b yields
    // "foo_a" and "foo_b", and the dictionary's own parameter is not reported although it is
    // watched.
    halyx_report_attribute(t, d, gensym("foo_dictionary"));
    EXPECT_EQ(reported(), (std::vector<std::string>{"foo_a", "foo_b"}));
}

TEST_F(HalyxReportTest, a_freed_object_leaves_the_tree)
{
    // Kept aside because the object no longer knows its uid after the notification.
    int64_t uid = HLXIDForObject(box);
    // Only the notification is sent; the box itself lives on, so it can still be asked for its
    // uid.
    halyx_object_notified(t, box, gensym("free"), nullptr);
    EXPECT_EQ(HLXIDForObject(box), -1);
    EXPECT_EQ(HLXState_GetNodeForUID(t->state, uid), nullptr);
}

TEST_F(HalyxReportTest, a_box_made_and_freed_before_the_flush_is_never_added)
{
    zov_test::recording_view *view = fixture.add_view();
    t_object *kept = &fixture.make("halyx_report_plain")->b_ob;
    t_object *gone = &fixture.make("halyx_report_plain")->b_ob;
    // True means that the box was put on the waiting list.
    EXPECT_TRUE(halyx_view_notified(t, &view->ob, gensym("boxnotify_newobject"), kept));
    EXPECT_TRUE(halyx_view_notified(t, &view->ob, gensym("boxnotify_newobject"), gone));
    // This must come before object_free: it takes the box off the waiting list, so the flush
    // doesn't meet a freed pointer.
    EXPECT_FALSE(halyx_view_notified(t, &view->ob, gensym("boxnotify_freeobject"), gone));
    object_free(gone);
    halyx_flush_pending(t);
    EXPECT_GT(HLXIDForObject(kept), 0);
    EXPECT_TRUE(t->pending_boxes.empty());
    EXPECT_FALSE(halyx_view_notified(t, &view->ob, gensym("boxnotify_newobject"), kept)); // already added
}

} // namespace

namespace {

// The names the patcher's attribute changes carry: attribute objects that
// answer "getname".
t_object *named_attribute(const char *name)
{
    // Reuses a record that has the same name. Symbols are unique for their text, so comparing
    // pointers compares names.
    for (t_object *a : s_named_attributes)
        if (object_method(a, gensym("getname")) == gensym(name))
            return a;
    s_named_attributes.push_back(attribute_new(name, _sym_long, 0, nullptr, nullptr));
    return s_named_attributes.back();
}

// A view that knows its patcher, as a patcher view answers "patcher".
struct patcher_view {
    // Has to be the first member, so that a pointer to the view is also a pointer to its object.
    t_object ob;
    t_object *patcher;
};

patcher_view *new_patcher_view(t_object *patcher)
{
    static t_class *c = [] {
        t_class *k = class_new("halyx_report_view", nullptr, nullptr, sizeof(patcher_view), nullptr, 0);
        // Exposes the struct's field under the name "patcher", which lets the view's patcher be
        // read as an attribute.
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(patcher_view, patcher)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *v = static_cast<patcher_view *>(object_alloc(c));
    // The class has no constructor, so the field is set by hand after allocation.
    v->patcher = patcher;
    return v;
}

TEST_F(HalyxReportTest, a_transaction_reports_its_changes_through_each_class_style_map_at_its_end)
{
    t_symbol *cls = gensym("halyx_report_styled");
    zov_test::styled_box_class(cls->s_name);
    t->supported.insert(cls);
    for (const char *name : {"mycolor", "bgcolor"})
        halyx_watch_attribute(t, cls, gensym(name));
    // Two boxes of one class, yet each name is expected only once below: the box with its own
    // style is passed over.
    add(cls->s_name);
    t_object *styled_own = add(cls->s_name);
    object_attr_setsym(styled_own, gensym("style"), gensym("mine")); // a style of its own
    t_object *patcher = fixture.patcher();
    patcher_view *view = new_patcher_view(patcher);
    s_modified.clear();

    // Opens a list that the following patcher changes are added to. Nothing is reported for the
    // boxes until the end notification.
    halyx_view_notified(t, &view->ob, gensym("begintransaction"), nullptr);
    for (const char *name : {"elementcolor", "bgcolor", "unwatched"})
        halyx_patcher_notified(t, patcher, gensym("attr_modified"), named_attribute(name));
    EXPECT_TRUE(reported().empty()); // the patcher watches none of them
    halyx_view_notified(t, &view->ob, gensym("endtransaction"), nullptr);
    // "elementcolor" is the style's name of "mycolor".
    std::vector<std::string> expected{"mycolor", "bgcolor"};
    // The names keep the order of the changes, and "unwatched" is dropped because no box has a
    // parameter for it.
    EXPECT_EQ(reported(), expected);
    EXPECT_TRUE(t->transactions.empty());

    // No open transaction: nothing is kept, and an end reports nothing.
    halyx_patcher_notified(t, patcher, gensym("attr_modified"), named_attribute("bgcolor"));
    halyx_view_notified(t, &view->ob, gensym("endtransaction"), nullptr);
    EXPECT_TRUE(reported().empty());

    // A new begin replaces an open list.
    halyx_view_notified(t, &view->ob, gensym("begintransaction"), nullptr);
    halyx_patcher_notified(t, patcher, gensym("attr_modified"), named_attribute("bgcolor"));
    halyx_view_notified(t, &view->ob, gensym("begintransaction"), nullptr);
    halyx_view_notified(t, &view->ob, gensym("endtransaction"), nullptr);
    // The change went into the first list, which the second begin threw away.
    EXPECT_TRUE(reported().empty());
    object_free(view);
}

TEST_F(HalyxReportTest, a_patchers_watched_attribute_is_reported)
{
    t_symbol *cls = gensym("jpatcher");
    halyx_watch_attribute(t, cls, gensym("halyx_test_attr"));
    // The patcher already has a node from SetUp; this adds the parameter for the attribute watched
    // just now.
    HLXAddParametersForObject(t, fixture.patcher());
    s_modified.clear();
    // No transaction is open, but the patcher's own parameter doesn't need one and is reported at
    // once.
    halyx_patcher_notified(t, fixture.patcher(), gensym("attr_modified"), named_attribute("halyx_test_attr"));
    EXPECT_EQ(reported(), (std::vector<std::string>{"halyx_test_attr"}));
}

} // namespace
