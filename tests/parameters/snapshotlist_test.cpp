/*
 * Drives the snapshot list through the messages its owner receives, and checks the list order, the
 * current index, the payloads applied to the owner and what a patcher save stores. A test owner
 * records each applied value and can refuse snapshots or start a restore from within a restore.
 * Lists are filled by captures, by saved settings, or by files that a database search finds in the
 * snapshot folder. The home folder and its files last for the whole suite, while the owners made
 * in a test are freed after it.
 */
#include "parameters/snapshotlist.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "database/snapshot_search.h"
#include "parameters/snapshot/snapshot_file.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/snapshot_dicts.h"
#include "support/snapshot_owner.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/dictionary_text.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::snapshot_owner;

t_symbol *s(const char *text)
{
    return gensym(text);
}

class snapshotlist_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        zov_test::make_user_folder(home());
    }

    static zov_test::temp_home &home()
    {
        static zov_test::temp_home h;
        return h;
    }

    // Frees what make() created, so tests must not free their owners themselves.
    void TearDown() override
    {
        for (snapshot_owner *o : owners)
            zov_test::snapshot_owner_free(o);
    }

    // Takes over the saved dictionary and frees it once the owner is built, so a caller that still
    // needs its dictionary passes a clone.
    snapshot_owner *make(t_dictionary *saved = nullptr, const char *name = "Patch")
    {
        snapshot_owner *o = zov_test::snapshot_owner_new(name, saved);
        if (saved)
            object_free(saved);
        owners.push_back(o);
        return o;
    }

    // Sends a message with integer and symbol arguments.
    void send(snapshot_owner *o, const char *selector, std::vector<t_atom> args = {})
    {
        // The arguments come by value, so data() gives the atoms as writable memory, as the call
        // takes them. An empty vector gives count 0.
        object_method_typed(&o->ob, s(selector), static_cast<long>(args.size()), args.data(), nullptr);
    }

    static t_atom n(long v)
    {
        t_atom a;
        atom_setlong(&a, v);
        return a;
    }

    static t_atom w(const char *text)
    {
        t_atom a;
        atom_setsym(&a, s(text));
        return a;
    }

    // Lists the names in list order, so comparing the result checks both content and position.
    static std::vector<std::string> names(snapshot_owner *o)
    {
        std::vector<std::string> out;
        t_object *list = zov_test::snapshot_owner_list(o);
        for (long i = 0; i < snapshotlist_getcount(list); ++i)
            out.push_back(snapshot_getname(snapshotlist_getsnapshotat(list, i))->s_name);
        return out;
    }

    // Finds the text anywhere in a console line, so a prefix or suffix around the message does not
    // matter.
    static bool posted(const zov_test::console_capture &console, const std::string &text)
    {
        for (const std::string &t : console.texts())
            if (t.find(text) != std::string::npos)
                return true;
        return false;
    }

    static long current(snapshot_owner *o) { return snapshotlist_getcurrent(zov_test::snapshot_owner_list(o)); }

    std::vector<snapshot_owner *> owners;
};

TEST_F(snapshotlist_test, snapshot_appends_first_then_replaces_the_current_one)
{
    snapshot_owner *o = make();
    o->value = 1;
    send(o, "snapshot");
    EXPECT_EQ(names(o), (std::vector<std::string>{"Patch"}));
    EXPECT_EQ(current(o), 0);
    t_object *list = zov_test::snapshot_owner_list(o);
    t_symbol *file_before = nullptr;
    snapshot_getfilepathandname(snapshotlist_getsnapshotat(list, 0), nullptr, &file_before);
    EXPECT_STREQ(file_before->s_name, "Patch.zovsnap");

    o->value = 2;
    // The owner's name is used when a snapshot is appended. Replacing keeps the name and the file
    // the container already has, so "Other" must not show up.
    o->name = s("Other");
    send(o, "snapshot");
    ASSERT_EQ(names(o), (std::vector<std::string>{"Patch"})) << "replaced under its old name";
    t_symbol *file_after = nullptr;
    snapshot_getfilepathandname(snapshotlist_getsnapshotat(list, 0), nullptr, &file_after);
    EXPECT_EQ(file_after, file_before) << "in its old file";

    // Two more, then an index past the end appends and becomes current.
    send(o, "addsnapshot");
    send(o, "addsnapshot");
    // The list has three entries here, so 7 is past the end and the new one lands at index 3.
    send(o, "snapshot", {n(7)});
    EXPECT_EQ(snapshotlist_getcount(list), 4);
    EXPECT_EQ(current(o), 3);

    // A first symbol names a file and adds at the current index.
    send(o, "snapshot", {w("foo")});
    EXPECT_EQ(names(o)[3], "foo");
    t_symbol *file = nullptr;
    snapshot_getfilepathandname(snapshotlist_getsnapshotat(list, 3), nullptr, &file);
    EXPECT_STREQ(file->s_name, "foo.zovsnap");

    // An owner that cannot snapshot changes nothing.
    o->can = 0;
    send(o, "addsnapshot");
    // Four entries plus the one added by "foo" make five, and the refused add leaves it at that.
    EXPECT_EQ(snapshotlist_getcount(list), 5);
}

// In the saved settings the payload value of each entry is its index, so the applied values tell
// which entry was restored.
TEST_F(snapshotlist_test, restore_applies_the_payload_and_guards_against_recursion)
{
    snapshot_owner *o = make(zov_test::saved_settings({"a", "b", "c"}, 1));
    send(o, "restore", {n(2)});
    EXPECT_EQ(*o->applied, (std::vector<long>{2}));
    EXPECT_EQ(current(o), 2);
    send(o, "restore");
    EXPECT_EQ(*o->applied, (std::vector<long>{2, 2})) << "no index: the current one";

    zov_test::console_capture console;
    // While this is set, applying a payload makes the owner ask for another restore. The inner one
    // is cancelled with a message, and the setting is cleared before the next restore.
    o->reenter = &o->ob;
    send(o, "restore", {n(0)});
    o->reenter = nullptr;
    EXPECT_TRUE(posted(console, "recursive snapshot restore - cancelled"));
    // The guard must be lifted when the outer restore ends, or this one would be cancelled too and
    // the last applied value would not be 1.
    send(o, "restore", {n(1)});
    EXPECT_EQ(o->applied->back(), 1) << "restoring was cleared afterwards";

    // A symbol is taken as a file name, and one that cannot be read only posts a message.
    send(o, "restore", {w("nowhere.zovsnap")});
    EXPECT_TRUE(posted(console, "could not read snapshot: nowhere.zovsnap"));
    send(o, "exportsnapshot", {n(9)});
    EXPECT_TRUE(posted(console, "No valid snapshot position given."));
}

// The first argument is the index to delete, and an optional second one bears on the new current
// index. In the first row "c" is current at 2, and removing "b" moves it to 1. In the second row
// 99 is cut to 2, the last index of the three left.
TEST_F(snapshotlist_test, deleting_keeps_current_pointing_into_the_list)
{
    struct row {
        std::vector<long> args;
        long current_before;
        long current_after;
        std::vector<std::string> left;
    } rows[] = {
        {{1, 0}, 2, 1, {"a", "c", "d"}},  // follows the current container
        {{1, 99}, 0, 2, {"a", "c", "d"}}, // past the end: the last
        {{2}, 2, 0, {"a", "b", "d"}},     // the current one removed: 0
        {{9}, 1, 1, {"a", "b", "c", "d"}}, // outside: nothing
    };
    for (const row &r : rows) {
        snapshot_owner *o = make(zov_test::saved_settings({"a", "b", "c", "d"}, r.current_before));
        std::vector<t_atom> args;
        for (long v : r.args)
            args.push_back(n(v));
        // The last row deletes index 9 of a list of four, which must leave both the names and the
        // current index alone.
        send(o, "deletesnapshot", args);
        EXPECT_EQ(names(o), r.left);
        EXPECT_EQ(current(o), r.current_after);
    }
    // Emptying the list leaves no current snapshot; a later capture appends.
    snapshot_owner *o = make(zov_test::saved_settings({"only"}, 0));
    send(o, "deletesnapshot", {n(0)});
    EXPECT_EQ(current(o), -1);
    // Index 5 points to nothing in an empty list. The capture that follows must still append
    // instead of trying to replace the entry at 5.
    object_method(&o->ob, s("setcurrentsnapshot"), reinterpret_cast<void *>(5));
    send(o, "snapshot");
    EXPECT_EQ(names(o), (std::vector<std::string>{"Patch"}));
}

TEST_F(snapshotlist_test, renaming_moving_and_proposing_names)
{
    snapshot_owner *o = make(zov_test::saved_settings({"a", "b", "c"}, 0));
    send(o, "setsnapshotname", {n(1), w("bee")});
    // There is no entry 5, so the message changes nothing.
    send(o, "setsnapshotname", {n(5), w("none")});
    EXPECT_EQ(names(o), (std::vector<std::string>{"a", "bee", "c"}));
    // The target is a position in the finished list: "a" is taken out at 0 and ends up at 2, and
    // the current index goes from 0 to 2 with it.
    send(o, "movesnapshot", {n(0), n(2)});
    EXPECT_EQ(names(o), (std::vector<std::string>{"bee", "c", "a"}));
    EXPECT_EQ(current(o), 2) << "current follows its container";
    // A target outside the list is refused as a whole, so "bee" is not moved to the end.
    send(o, "movesnapshot", {n(0), n(9)});
    EXPECT_EQ(names(o), (std::vector<std::string>{"bee", "c", "a"}));

    snapshot_owner *p = make(zov_test::saved_settings({"Patch", "Patch[1]", "Patch[7]"}, 0));
    // An index gives the name to start from, and -1 starts from the owner's name. A number in
    // brackets is counted up until the name is free: "Patch" skips the taken [1] and gives [2],
    // while "Patch[7]" gives [8]. A name not yet in the list, such as "Fresh", is returned without
    // a number.
    auto propose = [&](long index) {
        return std::string(static_cast<t_symbol *>(object_method(&p->ob, s("proposename"), reinterpret_cast<void *>(index)))->s_name);
    };
    EXPECT_EQ(propose(-1), "Patch[2]");
    EXPECT_EQ(propose(2), "Patch[8]");
    EXPECT_EQ(propose(0), "Patch[2]");
    snapshot_owner *q = make(nullptr, "Fresh");
    EXPECT_EQ(std::string(static_cast<t_symbol *>(object_method(&q->ob, s("proposename"), reinterpret_cast<void *>(-1)))->s_name),
              "Fresh");
}

TEST_F(snapshotlist_test, validity_follows_capture_restore_and_changes)
{
    snapshot_owner *o = make();
    t_object *list = zov_test::snapshot_owner_list(o);
    // A new owner counts as valid although nothing has been captured yet.
    EXPECT_EQ(object_attr_getlong(&o->ob, s("snapshotvalid")), 1);
    snapshotlist_devalidate_snapshot(list);
    EXPECT_EQ(object_attr_getlong(&o->ob, s("snapshotvalid")), 0) << "no current snapshot: cleared directly";
    send(o, "snapshot");
    EXPECT_EQ(object_attr_getlong(&o->ob, s("snapshotvalid")), 1);
    snapshotlist_devalidate_snapshot(list);
    EXPECT_EQ(object_attr_getlong(&o->ob, s("snapshotvalid")), 0);
    // Restoring brings the owner back in step with the current snapshot, so the flag is set again
    // just as after a capture.
    send(o, "restore");
    EXPECT_EQ(object_attr_getlong(&o->ob, s("snapshotvalid")), 1);
}

TEST_F(snapshotlist_test, saving_writes_the_list_and_loading_reads_it_back_unchanged)
{
    snapshot_owner *o = make(zov_test::saved_settings({"a", "b"}, 1));
    t_object *list = zov_test::snapshot_owner_list(o);
    t_dictionary *first = dictionary_new();
    // The list is saved as a snapshot of type "list" under the "snapshot" key, and the payload of
    // its current entry is stored directly in it as well.
    snapshotlist_appendtodictionary(list, first);
    EXPECT_TRUE(dictionary_hasentry(first, s("autosave")));
    t_object *saved = nullptr;
    ASSERT_EQ(dictionary_getdictionary(first, s("snapshot"), &saved), ERR_NONE);
    auto *sd = reinterpret_cast<t_dictionary *>(saved);
    EXPECT_EQ(snapshot_getname(sd), s("snapshotlist"));
    EXPECT_EQ(snapshot_getorigin(sd), s("snapshot_owner"));
    EXPECT_EQ(snapshot_gettype(sd), s("list"));
    EXPECT_EQ(snapshot_getsubtype(sd), s("Undefined"));
    EXPECT_EQ(snapshot_getembed(sd), 1);
    t_object *payload = nullptr;
    ASSERT_EQ(dictionary_getdictionary(sd, s("snapshot"), &payload), ERR_NONE) << "the current payload";
    t_atom_long v = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(payload), s("value"), &v);
    // Index 1 is current, and the payload value of that entry is 1.
    EXPECT_EQ(v, 1);

    // Loaded into a new owner and saved again: the same text.
    snapshot_owner *p = make(dictionary_clone(first));
    t_dictionary *second = dictionary_new();
    snapshotlist_appendtodictionary(zov_test::snapshot_owner_list(p), second);
    snapshot_owner *q = make(dictionary_clone(second));
    t_dictionary *third = dictionary_new();
    snapshotlist_appendtodictionary(zov_test::snapshot_owner_list(q), third);
    char *a = nullptr, *b = nullptr;
    dictionary_stringify(second, &a);
    dictionary_stringify(third, &b);
    // The second and third saves are compared, each made from a loaded list, so a load and save
    // must neither add nor drop anything.
    EXPECT_STREQ(a, b);
    // The texts were allocated for the caller and are released with the kernel's own call.
    sysmem_freeptr(a);
    sysmem_freeptr(b);
    EXPECT_EQ(current(q), 1);
    // Returns 1 after applying the current entry. The owner without snapshots below gets 0.
    EXPECT_EQ(snapshotlist_initial_restore(zov_test::snapshot_owner_list(q)), 1);
    EXPECT_EQ(*q->applied, (std::vector<long>{1}));

    // No containers: no "snapshot" entry.
    snapshot_owner *empty = make();
    t_dictionary *none = dictionary_new();
    snapshotlist_appendtodictionary(zov_test::snapshot_owner_list(empty), none);
    EXPECT_FALSE(dictionary_hasentry(none, s("snapshot")));
    EXPECT_EQ(snapshotlist_initial_restore(zov_test::snapshot_owner_list(empty)), 0);
    for (t_dictionary *d : {first, second, third, none})
        object_free(d);
}

TEST_F(snapshotlist_test, a_save_with_autosave_retakes_the_current_snapshot_first)
{
    snapshot_owner *o = make();
    object_attr_setlong(&o->ob, s("autosave"), 1);
    o->value = 5;
    // The event context has to be open while the list is saved: that is how the list knows it is
    // part of a patcher save. It is closed before the second half, which checks the same call
    // without it.
    eventcontext_begin(13, 0, 0, &o->ob);
    t_dictionary *d = dictionary_new();
    snapshotlist_appendtodictionary(zov_test::snapshot_owner_list(o), d);
    eventcontext_end();
    EXPECT_EQ(names(o), (std::vector<std::string>{"Patch"})) << "an empty list gets its first snapshot";
    object_free(d);
    // Outside a patcher save nothing is taken.
    snapshot_owner *p = make();
    object_attr_setlong(&p->ob, s("autosave"), 1);
    t_dictionary *e = dictionary_new();
    snapshotlist_appendtodictionary(zov_test::snapshot_owner_list(p), e);
    EXPECT_TRUE(names(p).empty());
    object_free(e);
}

TEST_F(snapshotlist_test, applying_a_dictionary_and_the_momentary_value)
{
    snapshot_owner *o = make();
    t_dictionary *one = dictionary_fromjson(zov_test::snapshot_json("x", "Patch", 42).c_str());
    // The dictionary is applied without becoming an entry, so the current index stays -1. It still
    // belongs to the test and is freed below.
    object_method(&o->ob, s("applysnapshot"), one);
    EXPECT_EQ(*o->applied, (std::vector<long>{42}));
    EXPECT_EQ(current(o), -1);
    object_free(one);

    o->value = 9;
    long ac = 0;
    t_atom *av = nullptr;
    // The caller gets both the atom array and the dictionary inside it, and each is freed
    // separately.
    snapshotlist_getvalueof(zov_test::snapshot_owner_list(o), &ac, &av);
    ASSERT_EQ(ac, 1);
    auto *m = static_cast<t_dictionary *>(atom_getobj(av));
    EXPECT_EQ(snapshot_getembed(m), 1);
    t_snapshotreader *r = snapshotreader_from_dictionary(m);
    t_dictionary *payload = nullptr;
    snapshotreader_getpayload(r, &payload);
    t_atom_long v = 0;
    dictionary_getlong(payload, s("value"), &v);
    EXPECT_EQ(v, 9);
    object_free(payload);
    snapshotreader_free(r);
    object_free(m);
    sysmem_freeptr(av);

    o->can = 0;
    // A marker that is never followed or freed. Finding it unchanged shows that a refused snapshot
    // leaves the out argument alone.
    t_dictionary *out = reinterpret_cast<t_dictionary *>(1);
    EXPECT_EQ(snapshotlist_momentary_snapshot(zov_test::snapshot_owner_list(o), &out), -1);
    EXPECT_EQ(out, reinterpret_cast<t_dictionary *>(1));
}

// The database's search, optionally reporting every result twice.
class search_table final : public interface_zovdb {
public:
    long zovdb_addfile(const char *p, t_atom_long *id) override { return b()->zovdb_addfile(p, id); }
    void *zovdb_addfolder(short path) override { return b()->zovdb_addfolder(path); }
    void zovdb_enablenotifications(long on) override { b()->zovdb_enablenotifications(on); }
    char *zovdb_pathname_conform(const char *p, char *out) override { return b()->zovdb_pathname_conform(p, out); }
    // Accepted without passing it on, so a removal reported here does not reach the built-in
    // database.
    long zovdb_removefile(const char *) override { return 0; }
    void zovdb_removefolder(short path) override { b()->zovdb_removefolder(path); }
    void zovdb_transaction_start() override {}
    void zovdb_transaction_end() override {}
    void zovdb_update_setready(long) override {}
    long zovdb_user_singleton_import(atomarray *paths) override { return b()->zovdb_user_singleton_import(paths); }
    void zovdb_user_singleton_add(const char *) override {}
    void zovdb_user_singleton_remove(const char *) override {}
    bool zovdb_user_singleton_exists(const char *) override { return false; }
    atomarray *zovdb_user_singleton_getall() override { return nullptr; }
    t_object *zovdb_getlistener() override { return nullptr; }
    long zovdb_search(dictionary *query, dictionary *result) override
    {
        long r = snapshotdb_search(query, result);
        // Each result is added twice, for example A, B becomes A, B, A, B, to show that the list
        // does not create two containers for one file.
        if (twice) {
            long n = 0;
            t_atom *av = nullptr;
            dictionary_getatoms(result, gensym("results"), &n, &av);
            std::vector<t_atom> both;
            for (int k = 0; k < 2; ++k)
                for (long i = 0; i < n; ++i) {
                    t_atom a;
                    // Every atom gets a clone of its own, since two atoms sharing one dictionary
                    // would both lay claim to it. The clones are all made before the append, while
                    // av still points at the results of the search.
                    atom_setobj(&a, dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av + i))));
                    both.push_back(a);
                }
            dictionary_appendatoms(result, gensym("results"), static_cast<long>(both.size()), both.data());
        }
        return r;
    }
    bool twice = false;

private:
    static interface_zovdb *b() { return zovdb_builtin_interface(); }
};

TEST_F(snapshotlist_test, file_snapshots_are_found_once_and_leave_when_their_file_goes)
{
    search_table table;
    // Used by the lists made below until the interface is set back to null at the end. The table
    // is a local object, so it must not stay installed after this function.
    set_zovdb_interface(&table);
    // Files of this owner and of another one in the snapshot folder.
    for (const char *origin : {"Found", "Elsewhere"}) {
        // The origin decides which owner a file belongs to. Only the file from "Found" may appear
        // in the lists below, although both are in the same folder.
        t_snapshotwriter *w = snapshotwriter_new(s(origin), s(origin), "patcher", "Undefined", 0, 0);
        t_dictionary *payload = dictionary_fromjson("{ \"value\" : 4 }");
        snapshotwriter_addpayload(w, payload);
        object_free(payload);
        ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
        snapshotwriter_free(w);
    }
    for (bool twice : {false, true}) {
        table.twice = twice;
        // Made without saved settings, so whatever the list holds has come from the search.
        snapshot_owner *o = make(nullptr, "Found");
        // On the main thread the update the question queues runs at once.
        EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&o->ob, s("getnumsnapshots"))), 1);
        EXPECT_EQ(names(o), (std::vector<std::string>{"Found"})) << (twice ? "reported twice" : "once");
        send(o, "restore", {n(0)});
        EXPECT_EQ(*o->applied, (std::vector<long>{4})) << "its payload is read from the file";
    }

    // Deleting the file: the next update removes the container.
    snapshot_owner *o = make(nullptr, "Found");
    object_method(&o->ob, s("updatefilesnapshots"));
    ASSERT_EQ(names(o).size(), 1u);
    t_object *list = zov_test::snapshot_owner_list(o);
    t_symbol *file = nullptr;
    short path = 0;
    // File name and path are fetched first, because the container they come from is gone after the
    // update.
    ASSERT_EQ(snapshot_getfilenameandvol(snapshotlist_getsnapshotat(list, 0), &file, &path), 0);
    // The file is deleted directly on disk and not through the snapshot functions, so only the
    // following update can notice that it is missing.
    path_deletefile(file->s_name, path);
    snapshotlist_forceupdatefilesnapshots(list);
    EXPECT_TRUE(names(o).empty());
    // Removing the last container also clears the current index.
    EXPECT_EQ(current(o), -1);
    set_zovdb_interface(nullptr);
}

}
