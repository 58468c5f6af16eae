/*
 * Exercises restoring a patcher from a snapshot payload, building such a payload, and writing a
 * saved snapshot list back out. Fake objects take the places around the patcher: a hub stored in
 * its obex, a box inside it and a listener attached to it. They append lines of text to one shared
 * log, which the tests compare as a whole, so a missing, extra or misplaced call fails. The log
 * has to be emptied before a scenario starts, and the validity flag only turns to 1 once the low
 * priority queue has been pumped.
 */
#include "patcher/record/jpatcher_snapshot.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/patcher_fixture.h"
#include "support/snapshot_dicts.h"
#include "support/ui_box.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;
using zov_test::pump_low_priority_queue;

using words = std::vector<std::string>;

// The fakes' handlers are free functions with no pointer to the fixture, so the log is reached
// through a function-local static. It outlives each test, which is why SetUp and the row loop both
// clear it.
words &heard()
{
    static words w;
    return w;
}

// A hub standing in for the parameter layer: it has parameters, fills value
// dictionaries with "level": 3 and records what it is asked to do.
struct fake_hub {
    // Has to stay the first member, because the allocated block is handled as a plain t_object.
    t_object ob;
};

// The 1 is a yes carried in a pointer-sized result, not an address; it must not be dereferenced.
void *hub_hasparameters(fake_hub *)
{
    return reinterpret_cast<void *>(1);
}

// Leaves no line in the log. The payload test expects the backtodefault line alone after this has
// run, so logging here would break it.
void hub_getvaluedictionary(fake_hub *, t_dictionary *d)
{
    dictionary_appendlong(d, gensym("level"), 3);
}

void hub_setvaluedictionary(fake_hub *, t_dictionary *d)
{
    // Starting from 0 keeps the logged text well defined if the lookup finds no "level".
    t_atom_long level = 0;
    dictionary_getlong(d, gensym("level"), &level);
    heard().push_back("hub setvaluedictionary " + std::to_string(level));
}

void hub_backtodefault(fake_hub *)
{
    heard().push_back("hub backtodefault");
}

t_object *fake_hub_new()
{
    // The lambda runs on the first call only, so the class is registered once however many hubs
    // are made. Later calls just allocate another object from the kept class.
    static t_class *c = [] {
        t_class *k = class_new("fakeparameterhub", nullptr, nullptr, sizeof(fake_hub), nullptr, 0);
        class_addmethod(k, fn_cast<method>(hub_hasparameters), "hasparameters", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(hub_getvaluedictionary), "getvaluedictionary", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(hub_setvaluedictionary), "setvaluedictionary", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(hub_backtodefault), "backtodefault", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// A box that hears the after-restore call and child snapshots.
struct restore_box {
    t_jbox box;
};

void box_aftersnapshotrestore(restore_box *x)
{
    heard().push_back(std::string("box ") + x->box.b_id->s_name + " aftersnapshotrestore");
}

// Logs the number from the dictionary it is handed. A child entry with value 5 for obj-7 gives
// "box obj-7 applysnapshot 5", which shows that the entry itself reached the box.
void box_applysnapshot(restore_box *x, t_dictionary *d)
{
    t_atom_long v = 0;
    dictionary_getlong(d, gensym("value"), &v);
    heard().push_back(std::string("box ") + x->box.b_id->s_name + " applysnapshot " + std::to_string(v));
}

void *restore_box_new(t_symbol *s, long argc, t_atom *argv)
{
    return zov_test::ui_box_new<restore_box>(s, argc, argv);
}

void restore_box_free(restore_box *x)
{
    jbox_free(&x->box);
}

// SetUp calls this before each test, so it has to bear repetition: when no class comes back, it
// leaves without adding methods or registering anything.
void restore_box_class()
{
    t_class *c = zov_test::ui_box_class("restorebox", sizeof(restore_box), fn_cast<method>(restore_box_new),
                                        fn_cast<method>(restore_box_free));
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(box_aftersnapshotrestore), "aftersnapshotrestore", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_applysnapshot), "applysnapshot", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// A listener of the patcher.
struct listener {
    t_object ob;
};

void *listener_notify(listener *, t_symbol *, t_symbol *msg, void *, void *)
{
    // Other notifications are dropped, since one extra line would upset the exact comparison of
    // the log.
    if (msg == gensym("aftersnapshotrestore"))
        heard().push_back("listener aftersnapshotrestore");
    return nullptr;
}

t_object *listener_new()
{
    static t_class *c = [] {
        t_class *k = class_new("snapshotlistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

// Builds one entry for "childsnapshots". A null boxpath leaves the key out altogether instead of
// storing an empty name. The caller takes over the new dictionary.
t_dictionary *child(const char *boxpath, long value)
{
    t_dictionary *d = dictionary_new();
    if (boxpath)
        dictionary_appendsym(d, gensym("boxpath"), gensym(boxpath));
    dictionary_appendlong(d, gensym("value"), value);
    return d;
}

// Each test starts with a patcher holding the box obj-7 and a registered listener, but no hub;
// tests that want one call give_hub.
class jpatcher_snapshot_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class must be registered before p.make can create a box by its name.
        restore_box_class();
        heard().clear();
        box = p.make("restorebox", box_dictionary({{"patching_rect", "0 0 40 20"}, {"id", "obj-7"}}));
        watcher = listener_new();
        object_attach_byptr_register(watcher, p.patcher(), _sym_nobox);
    }

    void TearDown() override
    {
        // Detaching comes before freeing, so the patcher is not left with a link to a dead
        // listener. The patcher still exists here, as fixture members are destroyed after
        // TearDown.
        object_detach_byptr(watcher, p.patcher());
        object_free(watcher);
    }

    void give_hub()
    {
        t_object *hub = fake_hub_new();
        object_obex_store(p.patcher(), gensym("_parameter_hub"), hub);
    }

    long snapshotvalid() const { return static_cast<long>(object_attr_getlong(p.patcher(), gensym("snapshotvalid"))); }

    patcher_fixture p;
    t_jbox *box = nullptr;
    t_object *watcher = nullptr;
};

TEST_F(jpatcher_snapshot_test, applying_tells_listeners_and_boxes_and_validates_later)
{
    struct row {
        const char *name;
        bool hub;
        bool values;
        bool children;
        words heard;
    };
    const words after{"listener aftersnapshotrestore", "box obj-7 aftersnapshotrestore"};
    // Takes its list by value and puts the two closing lines behind it, so a row states only what
    // must be heard first. For the hub row that gives the hub, then the listener, then the box.
    auto with = [&](words front) {
        front.insert(front.end(), after.begin(), after.end());
        return front;
    };
    // The second row shows that values are passed over when there is no hub, the last that a hub
    // hears nothing when the payload has no "valuedictionary". Even a null payload still produces
    // both closing lines.
    const row rows[] = {
        {"no payload", false, false, false, after},
        {"values without a hub", false, true, false, after},
        {"values with a hub", true, true, false, with({"hub setvaluedictionary 3"})},
        {"children only", true, false, true, with({"box obj-7 applysnapshot 5"})},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        heard().clear();
        // Takes away the hub an earlier row may have stored, so each row runs with just what it
        // asks for.
        object_obex_store(p.patcher(), gensym("_parameter_hub"), nullptr);
        if (r.hub)
            give_hub();
        // Forced to 0 so that the 1 seen later must come from this restore.
        object_attr_setlong(p.patcher(), gensym("snapshotvalid"), 0);
        t_dictionary *payload = nullptr;
        if (r.values || r.children) {
            payload = dictionary_new();
            if (r.values) {
                t_dictionary *values = dictionary_new();
                dictionary_appendlong(values, gensym("level"), 3);
                dictionary_appenddictionary(payload, gensym("valuedictionary"), reinterpret_cast<t_object *>(values));
            }
            if (r.children) {
                t_dictionary *children = dictionary_new();
                // Of these four entries only "a" may reach a box. "b" has no boxpath, "c" names a
                // box the patcher does not have, and "d" is a number instead of a dictionary; they
                // must be skipped without ending the restore.
                dictionary_appenddictionary(children, gensym("a"), reinterpret_cast<t_object *>(child("obj-7", 5)));
                dictionary_appenddictionary(children, gensym("b"), reinterpret_cast<t_object *>(child(nullptr, 6)));
                dictionary_appenddictionary(children, gensym("c"), reinterpret_cast<t_object *>(child("obj-99", 7)));
                dictionary_appendlong(children, gensym("d"), 8);
                dictionary_appenddictionary(payload, gensym("childsnapshots"), reinterpret_cast<t_object *>(children));
            }
        }
        jpatcher_applysnapshotpayload(p.patcher(), payload);
        EXPECT_EQ(heard(), r.heard);
        EXPECT_EQ(snapshotvalid(), 0); // not before the restore is over
        // The flag is set from the low priority queue; without this pump the next check would
        // still read 0.
        pump_low_priority_queue();
        EXPECT_EQ(snapshotvalid(), 1);
        // Applying leaves the payload with the caller. Freeing it also frees the dictionaries
        // appended to it.
        if (payload)
            object_free(payload);
    }
}

TEST_F(jpatcher_snapshot_test, payloads_come_from_the_hub)
{
    t_object *po = p.patcher();
    p.record()->p_name = gensym("synth");
    EXPECT_EQ(object_method(po, gensym("cansnapshot")), nullptr);
    t_symbol *type = nullptr, *subtype = nullptr, *name = nullptr;
    // A non-null dummy, so the null check below proves that the call wrote to the pointer. It must
    // not be used as a dictionary.
    t_dictionary *payload = reinterpret_cast<t_dictionary *>(1);
    object_method(po, gensym("createsnapshotpayload"), &type, &subtype, &name, &payload);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(type, nullptr);

    give_hub();
    EXPECT_NE(object_method(po, gensym("cansnapshot")), nullptr);
    object_method(po, gensym("createsnapshotpayload"), &type, &subtype, &name, &payload);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(type, gensym("patcher"));
    EXPECT_EQ(subtype, gensym("Undefined"));
    EXPECT_EQ(name, gensym("synth"));
    t_object *values = nullptr;
    ASSERT_EQ(dictionary_getdictionary(payload, gensym("valuedictionary"), &values), ERR_NONE);
    t_atom_long level = 0;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(values), gensym("level"), &level);
    EXPECT_EQ(level, 3);
    object_free(payload);

    EXPECT_EQ(object_method(po, gensym("snapshotname")), gensym("synth"));
    EXPECT_EQ(object_method(po, gensym("getsnapshotlist")), jpatcher_get_snapshotlist(po));

    typedmess(po, gensym("backtodefault"), 0, nullptr);
    // The log has been collecting since SetUp, so a single line also shows that building the
    // payload restored nothing.
    EXPECT_EQ(heard(), words{"hub backtodefault"});
}

TEST_F(jpatcher_snapshot_test, the_saved_snapshot_is_written_back)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *settings = dictionary_new();
    // Three entries with 2 as the current one; the same two numbers are expected in the written
    // copy.
    t_dictionary *snapshot = zov_test::saved_list({"a", "b", "c"}, 2);
    dictionary_appenddictionary(settings, gensym("snapshot"), reinterpret_cast<t_object *>(snapshot));
    dictionary_appenddictionary(d, gensym("patcher"), reinterpret_cast<t_object *>(settings));
    t_atom a;
    // The saved state goes to the constructor as a single object atom. The dictionary remains the
    // test's own and is freed at the end.
    atom_setobj(&a, d);
    auto *q = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 1, &a));
    ASSERT_NE(jpatcher_get_snapshotlist(q), nullptr);

    t_dictionary *out = dictionary_new();
    jpatcher_snapshot_appendtodictionary(q, out);
    t_object *written = nullptr;
    ASSERT_EQ(dictionary_getdictionary(out, gensym("snapshot"), &written), ERR_NONE);
    t_object *list = nullptr;
    ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(written), gensym("snapshotlist"), &list),
              ERR_NONE);
    // Starts at a value the list does not hold, so a missing key cannot pass for a match.
    t_atom_long current = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(list), gensym("current_snapshot"), &current);
    EXPECT_EQ(current, 2);
    long count = 0;
    t_atom *entries = nullptr;
    dictionary_getatoms(reinterpret_cast<t_dictionary *>(list), gensym("entries"), &count, &entries);
    EXPECT_EQ(count, 3);

    // The list's two attributes live on the patcher.
    object_attr_setlong(q, gensym("autosave"), 1);
    EXPECT_EQ(object_attr_getlong(q, gensym("autosave")), 1);
    // Raised to 1 first, so that the 0 read afterwards is the effect of the parameter change
    // notification.
    object_attr_setlong(q, gensym("snapshotvalid"), 1);
    object_notify(q, gensym("param_valuechanged"), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_attr_getlong(q, gensym("snapshotvalid")), 0);

    object_free(out);
    object_free(q);
    object_free(d);

    // Without a saved snapshot nothing is written.
    t_dictionary *none = dictionary_new();
    jpatcher_snapshot_appendtodictionary(p.patcher(), none);
    EXPECT_FALSE(dictionary_hasentry(none, gensym("snapshot")));
    object_free(none);
}

}
