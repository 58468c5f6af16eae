/*
 * Builds undo and redo invocations by hand and checks how they merge, replay, clone and survive a
 * trip through JSON. The fixture's inv() aims an invocation at a logging target, and texts() turns
 * a list back into strings that can be compared. same_first and first_key are the match and key
 * callbacks passed to undoable_command_add_invocation. A command is either freed by its test or
 * pushed onto a controller's undo manager, after which the test frees just the controller.
 */
#include "tests/ui/editing/editing_fixture.h"

#include "zov/json.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/sysmem.h"

namespace {

using namespace zov_test;

class undo_records_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel is brought up before the undo manager's class is set up and before the target
        // is made.
        kernel_init(0x20);
        undomanager_initclass();
        target = new_logging_target();
    }
    // Invocations point at the target, so the tests release their commands, controllers and
    // invocations in the body, before this runs.
    void TearDown() override { object_free(target); }

    // The atoms sit in a local vector that is gone on return, so the tests rely on the invocation
    // having its own. Empty values give an invocation with no arguments, as the replay test uses.
    t_invocation *inv(const char *message, std::vector<long> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setlong(&av[i], values[i]);
        return invocation_new(&target->ob, gensym(message), static_cast<long>(av.size()), av.data());
    }
    // Writes one string per invocation in list order: message, space, atoms, with longs marked by
    // an i, so inv("m", {1, 10}) reads "m i1 i10".
    static std::vector<std::string> texts(t_invocation_list *l)
    {
        std::vector<std::string> out;
        for (long i = 0; i < invocation_list_getsize(l); ++i) {
            // Points into the invocation's own atoms and is not freed here.
            t_atom *av = nullptr;
            const long n = invocation_getatoms(invocation_list_getindex(l, i), &av);
            out.push_back(std::string(invocation_getmessage(invocation_list_getindex(l, i))->s_name) + " "
                          + atoms_text_of(n, av));
        }
        return out;
    }

    // Receives the replayed messages; its log is what the replay test compares.
    logging_target *target = nullptr;
};

// Equal when the messages and first atoms agree; the key is the first atom.
long same_first(t_invocation *a, t_invocation *b)
{
    t_atom *x = nullptr, *y = nullptr;
    // Messages compare by pointer because gensym gives one symbol per text. The count checks come
    // before the reads, so x and y are not dereferenced when an invocation has no atoms.
    return invocation_getmessage(a) == invocation_getmessage(b) && invocation_getatoms(a, &x) > 0
           && invocation_getatoms(b, &y) > 0 && atom_getlong(x) == atom_getlong(y);
}

// Shifts the first atom up by one so that an atom of 0 gets key 1, and 0 is left for an invocation
// without atoms. A first atom of 1 has key 2.
t_ptr_uint first_key(t_invocation *a)
{
    t_atom *x = nullptr;
    return invocation_getatoms(a, &x) > 0 ? static_cast<t_ptr_uint>(atom_getlong(x)) + 1 : 0;
}

TEST_F(undo_records_test, merging_modes_decide_which_of_two_equal_invocations_survives)
{
    struct mode_case {
        long mode;
        bool keyed;
        std::vector<std::string> undo, redo;
    };
    // Values 10, 20 and 30 are added under the same first atom, so one invocation is left. Mode 0
    // keeps the first added in both lists, mode 2 the last. Mode 1 keeps the first for undo and
    // the last for redo: undo goes back to before the whole run, redo to its end. The result must
    // not depend on whether a key function is given.
    const std::vector<mode_case> cases = {
        {0, false, {"m i1 i10"}, {"m i1 i10"}},
        {1, false, {"m i1 i10"}, {"m i1 i30"}},
        {1, true, {"m i1 i10"}, {"m i1 i30"}},
        {2, false, {"m i1 i30"}, {"m i1 i30"}},
        {2, true, {"m i1 i30"}, {"m i1 i30"}},
    };
    for (const mode_case &c : cases) {
        t_undoable_command *cmd = undoable_command_new("merge");
        // Each list gets an invocation of its own, and undoable_command_free releases them all at
        // the end.
        for (long v : {10, 20, 30})
            for (t_invocation_list *l : {undoable_command_undolist(cmd), undoable_command_dolist(cmd)})
                undoable_command_add_invocation(cmd, l, c.mode, inv("m", {1, v}), same_first,
                                                c.keyed ? first_key : nullptr);
        EXPECT_EQ(texts(undoable_command_undolist(cmd)), c.undo) << "mode " << c.mode << " keyed " << c.keyed;
        EXPECT_EQ(texts(undoable_command_dolist(cmd)), c.redo) << "mode " << c.mode << " keyed " << c.keyed;
        undoable_command_free(cmd);
    }
}

TEST_F(undo_records_test, a_replacement_keeps_its_place_and_unmerged_ones_go_back_and_front)
{
    t_undoable_command *cmd = undoable_command_new(nullptr);
    // A null name reads back as an empty string, not as null.
    EXPECT_STREQ(undoable_command_getname(cmd), "");
    t_invocation_list *redo = undoable_command_dolist(cmd), *undo = undoable_command_undolist(cmd);
    // Redo invocations are appended and undo invocations put in front, so adding 1, 2, 3 gives 1,
    // 2, 3 for redo and 3, 2, 1 for undo. The later {2, 9} then replaces the middle one in both
    // without moving it.
    for (long k : {1, 2, 3}) {
        undoable_command_add_invocation(cmd, redo, 2, inv("m", {k, 0}), same_first, first_key);
        undoable_command_add_invocation(cmd, undo, 2, inv("m", {k, 0}), same_first, first_key);
    }
    undoable_command_add_invocation(cmd, redo, 2, inv("m", {2, 9}), same_first, first_key);
    undoable_command_add_invocation(cmd, undo, 2, inv("m", {2, 9}), same_first, first_key);
    EXPECT_EQ(texts(redo), (std::vector<std::string>{"m i1 i0", "m i2 i9", "m i3 i0"}));
    EXPECT_EQ(texts(undo), (std::vector<std::string>{"m i3 i0", "m i2 i9", "m i1 i0"}));
    // A key that finds an invocation the match refuses: the list is searched.
    undoable_command_add_invocation(cmd, redo, 2, inv("m", {3, 7}), same_first,
                                    [](t_invocation *) -> t_ptr_uint { return 2; });
    // Key 2 belongs to the invocation with first atom 1, which same_first refuses for {3, 7}. The
    // search of the list then finds {3, 0} and replaces it in place.
    EXPECT_EQ(texts(redo), (std::vector<std::string>{"m i1 i0", "m i2 i9", "m i3 i7"}));
    undoable_command_free(cmd);
}

// Both runs write to the same log, so one comparison covers the order within each list and undo
// coming before redo. A was added before B but is sent after it. Without match and key callbacks
// nothing is merged.
TEST_F(undo_records_test, undo_runs_newest_first_and_redo_oldest_first)
{
    t_object *controller = jpatchercontroller_new(nullptr);
    t_undomanager *m = jpatchercontroller_getundomanager(controller);
    t_undoable_command *cmd = undoable_command_new("step");
    for (const char *u : {"A", "B"})
        undoable_command_add_invocation(cmd, undoable_command_undolist(cmd), 0, inv(u, {}), nullptr, nullptr);
    for (const char *d : {"C", "D"})
        undoable_command_add_invocation(cmd, undoable_command_dolist(cmd), 0, inv(d, {}), nullptr, nullptr);
    // From here the manager holds the command, so the test must not free it; the first command
    // pushed gets serial number 1.
    undomanager_pushundoablecommand(m, cmd);
    EXPECT_EQ(undoable_command_getserialnumber(cmd), 1);
    EXPECT_EQ(undomanager_undo(m), 0);
    EXPECT_EQ(undomanager_redo(m), 0);
    EXPECT_EQ(*target->log, (std::vector<std::string>{"B", "A", "C", "D"}));
    jpatchercontroller_free(controller);
}

// A plain object that has no "object_clone": shared by the copies.
struct plain {
    // Must stay the first member, so that a pointer to the struct can also be used as a t_object
    // pointer.
    t_object ob;
};

// Global because the free method is a lambda without captures, which can't reach a test's locals.
// The test sets it to 0 before use.
long g_plain_frees = 0;

TEST_F(undo_records_test, an_object_that_cannot_be_cloned_is_freed_once_by_its_last_holder)
{
    // The static initializer registers the class once, even if the test is repeated in the same
    // process.
    static t_class *c = [] {
        t_class *k = class_new("editing_plain", nullptr, fn_cast<method>(+[](plain *) { ++g_plain_frees; }),
                               sizeof(plain), nullptr, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    g_plain_frees = 0;
    t_atom a;
    atom_setobj(&a, object_alloc(c));
    t_invocation *first = invocation_new(&target->ob, gensym("m"), 1, &a);
    t_invocation *copy = invocation_clone(first);
    t_invocation *third = invocation_clone(copy);
    // Three invocations share the object. The original goes first and the middle copy last, so the
    // count stays 0 for two frees and reaches 1 on the third, whichever holder that is.
    invocation_free(first);
    invocation_free(third);
    EXPECT_EQ(g_plain_frees, 0);
    invocation_free(copy);
    EXPECT_EQ(g_plain_frees, 1);
}

TEST_F(undo_records_test, clones_copy_dictionaries_deeply)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("id"), gensym("obj-1"));
    t_atom a;
    atom_setobj(&a, d);
    t_invocation *first = invocation_new(&target->ob, gensym("m"), 1, &a);
    t_invocation *copy = invocation_clone(first);
    t_atom *av = nullptr;
    ASSERT_EQ(invocation_getatoms(copy, &av), 1);
    EXPECT_NE(atom_getobj(av), d);
    // The original is freed before the copy is read, so a dictionary shared between them would
    // already be gone at the lookup.
    invocation_free(first);
    t_symbol *id = nullptr;
    dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(av)), gensym("id"), &id);
    EXPECT_EQ(id, gensym("obj-1"));
    invocation_free(copy);
}

TEST_F(undo_records_test, the_dictionary_form_reads_back_and_never_reuses_a_serial)
{
    t_object *controller = jpatchercontroller_new(nullptr);
    t_undomanager *m = jpatchercontroller_getundomanager(controller);
    // Gives the commands serials 1, 2 and 3. Each has a redo invocation with a dictionary argument
    // and an empty undo list.
    for (const char *name : {"one", "two", "three"}) {
        t_undoable_command *cmd = undoable_command_new(name);
        t_dictionary *moniker = dictionary_new();
        dictionary_appendsym(moniker, gensym("id"), gensym(name));
        t_atom av[2];
        atom_setsym(av, gensym("patching_rect"));
        atom_setobj(av + 1, moniker);
        undoable_command_add_invocation(cmd, undoable_command_dolist(cmd), 0,
                                        invocation_new(controller, gensym("redo"), 2, av), nullptr, nullptr);
        undomanager_pushundoablecommand(m, cmd);
    }
    // Sends no message, since the undo lists are empty; it just moves "three" to the redo stack
    // and leaves "two" on top of "one".
    undomanager_undo(m);
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(undomanager_appendtodictionary(m, d, 1), 0);
    t_jsonwriter *writer = jsonwriter_new();
    jsonwriter_writedictionary(writer, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(writer, &h);
    ASSERT_NE(h, nullptr);
    // Copies the text out before the writer is freed.
    const std::string json = *h;
    object_free(writer);
    EXPECT_NE(json.find("\"savedserialnumber\""), std::string::npos);
    EXPECT_LT(json.find("\"undostack\""), json.find("\"redostack\""));
    EXPECT_LT(json.find("\"two\""), json.find("\"one\"")); // top first
    // An empty list is an empty array.
    EXPECT_NE(json.find("\"undo_invocations\" : [  ]"), std::string::npos) << json;

    // Reading into a second controller makes sure that the names and serials checked below come
    // from the dictionary.
    t_object *other = jpatchercontroller_new(nullptr);
    t_undomanager *n = jpatchercontroller_getundomanager(other);
    t_dictionary *parsed = dictionary_fromjson(json.c_str());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(undomanager_fromdictionary(n, parsed), 0);
    EXPECT_STREQ(jpatchercontroller_topundoname(other), "two");
    EXPECT_STREQ(jpatchercontroller_topredoname(other), "three");
    EXPECT_EQ(jpatchercontroller_topserialnumber(other), 2);
    // The next commit takes a serial above every one read (3 is on the
    // redo stack), though the saved serial read was 0.
    undomanager_pushundoablecommand(n, undoable_command_new("four"));
    EXPECT_EQ(jpatchercontroller_topserialnumber(other), 4);
    // A dictionary without the undo data is refused with -1.
    t_dictionary *empty = dictionary_new();
    EXPECT_EQ(undomanager_fromdictionary(n, empty), -1);
    object_free(empty);
    object_free(parsed);
    object_free(d);
    jpatchercontroller_free(other);
    jpatchercontroller_free(controller);
}

}
