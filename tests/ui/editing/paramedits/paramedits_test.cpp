// Snapshot, bank, group and mapping edits through the controller: what
// each records, the order it acts in, and what undo and redo give back.
#include "../editing_fixture.h"

#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/mapping_fixture.h"
#include "support/param_fakes.h"
#include "ui/boxgroup/jboxgroup_internal.h"
#include "ui/editing/undo_records.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "zov/dictionary.h"
#include "zov/jboxgroup.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/param_banks.h"
#include "zov/parameter_map.h"
#include "zov/sysmem.h"

#include <utility>

namespace {

using namespace zov_test;

// Edits snapshots, parameter banks, box groups and mappings through the patcher controller, then
// undoes and redoes them, comparing the resulting state and the undo stack. For snapshots, a fake
// list stands behind a test box: its method handlers keep cloned containers and write a log line
// for each change, so a test can check both the outcome and the exact call that undo or redo made.
// The fixtures for banks, groups and mappings build on the snapshot fixture and share its
// controller, its undo stack helpers and the one global list that setup creates and teardown
// frees.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The development build's kernel before any fixture asks for another.
struct editor_kernel : ::testing::Environment {
    void SetUp() override { kernel_init(ZOV_TARGET_EDITOR_NODB); }
};
// Registered during static initialisation, so googletest runs its SetUp before the first test. The
// framework takes ownership of the environment, so it must not be deleted here.
const auto *s_env = ::testing::AddGlobalTestEnvironment(new editor_kernel);

// ---- A snapshot list that keeps its containers and logs its changes ----

struct fake_list {
    // The object header has to come first, because the pointer returned by object_alloc is cast
    // straight to this struct.
    t_object ob;
    // Held by pointer because object_alloc runs no C++ constructors: the fixture's SetUp creates
    // both vectors and the class's free method deletes them. The list owns the dictionary in each
    // pair, and the symbol beside it is the id used for lookups.
    std::vector<std::pair<t_symbol *, t_dictionary *>> *items;
    std::vector<std::string> *log;
};

// Linear search comparing symbol pointers, which works because gensym returns the same pointer for
// the same text. Gives -1 for an unknown id, and the callers test for that before indexing.
long position_of(fake_list *x, t_symbol *id)
{
    for (size_t i = 0; i < x->items->size(); ++i)
        if ((*x->items)[i].first == id)
            return static_cast<long>(i);
    return -1;
}

// Stays null when the container has no ID entry. The insert handler reads the name straight from
// the result, so containers handed to the list must carry an ID.
t_symbol *id_of(t_dictionary *c)
{
    t_symbol *id = nullptr;
    dictionary_getsym(c, sym("ID"), &id);
    return id;
}

// Frees the container before dropping its pair, so a pointer obtained earlier through
// getcontainerbyid dangles afterwards. The index must be valid, as no range check is made.
void erase_at(fake_list *x, long at)
{
    object_free((*x->items)[static_cast<size_t>(at)].second);
    x->items->erase(x->items->begin() + at);
}

t_class *fake_list_class()
{
    // The lambda runs once, on the first call, so the class is registered a single time and later
    // fixtures get the same pointer back.
    static t_class *c = [] {
        t_class *k = class_new("fakesnapshotlist", nullptr, fn_cast<method>(+[](fake_list *x) {
                                   for (auto &i : *x->items)
                                       object_free(i.second);
                                   delete x->items;
                                   delete x->log;
                               }),
                               sizeof(fake_list), nullptr, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *x, t_dictionary *c, long pos, long restore) {
                            // The position is logged as it was asked for, before clamping, so a
                            // test sees what the controller sent and not where the container
                            // landed.
                            x->log->push_back("insert " + std::string(id_of(c)->s_name) + " " + std::to_string(pos)
                                              + " restore " + std::to_string(restore));
                            // Clamps to the end: asking for position 9 in a list of 3 inserts at
                            // 3. A negative position is not caught.
                            pos = std::min<long>(pos, static_cast<long>(x->items->size()));
                            // Stores a clone, so the caller keeps its own dictionary and has to
                            // free it, as the tests do.
                            x->items->insert(x->items->begin() + pos, {id_of(c), dictionary_clone(c)});
                        }),
                        "insertcontainer", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *x, t_symbol *id, t_dictionary *c) {
                            x->log->push_back("replace " + std::string(id->s_name));
                            // The index is looked up before the old entry goes, so the replacement
                            // takes the same slot. With an unknown id it stays -1, nothing is
                            // erased and the new container is appended.
                            const long at = position_of(x, id);
                            if (at >= 0)
                                erase_at(x, at);
                            // The stored key comes from the new container's own ID and not from
                            // the id argument, so the two should agree if later lookups are to
                            // find it.
                            x->items->insert(x->items->begin() + (at >= 0 ? at : static_cast<long>(x->items->size())),
                                             {id_of(c), dictionary_clone(c)});
                        }),
                        "replacecontainer", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *x, t_symbol *id) {
                            x->log->push_back("delete " + std::string(id->s_name));
                            // An unknown id is logged but changes nothing.
                            if (const long at = position_of(x, id); at >= 0)
                                erase_at(x, at);
                        }),
                        "deletecontainerandfile", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *x, t_symbol *id, long pos) {
                            x->log->push_back("move " + std::string(id->s_name) + " " + std::to_string(pos));
                            const long at = position_of(x, id);
                            if (at < 0)
                                return;
                            // Copies the pair and erases without freeing, so the same dictionary
                            // moves on to its new slot.
                            auto item = (*x->items)[static_cast<size_t>(at)];
                            x->items->erase(x->items->begin() + at);
                            // The position counts in the list after removal. Moving D from 3 to 0
                            // in ABCD gives DABC; moving it back to 3 inserts at the end of ABC
                            // and restores ABCD. The position is not clamped here, so it must lie
                            // between 0 and the shortened size.
                            x->items->insert(x->items->begin() + pos, item);
                        }),
                        "movecontainer", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *x, t_symbol *id, t_symbol *name) {
                            // A rename is logged and not stored, so the rename test checks the log
                            // and not the containers.
                            x->log->push_back("name " + std::string(id->s_name) + " " + name->s_name);
                        }),
                        "namecontainer", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *x, t_symbol *id) -> void * {
                            const long at = position_of(x, id);
                            // Hands out the list's own dictionary, not a clone. It is valid until
                            // that entry is deleted or replaced, and the caller must not free it.
                            return at < 0 ? nullptr : (*x->items)[static_cast<size_t>(at)].second;
                        }),
                        "getcontainerbyid", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *, t_dictionary *c) -> void * { return id_of(c); }),
                        "getcontainerid", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](fake_list *x, t_symbol *id) { return position_of(x, id); }),
                        "getcontainerposition", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// Global because the box's snapshotlist handler is a plain function pointer made from a lambda
// without captures, and so cannot reach the fixture object.
fake_list *s_list = nullptr;

// Builds a container with an ID and a nested snapshot dictionary holding one number. That number
// is what tells an old container from its replacement when both carry the same id. The caller owns
// the result.
t_dictionary *container(const char *id, long value)
{
    t_dictionary *c = dictionary_new();
    dictionary_appendsym(c, sym("ID"), sym(id));
    t_dictionary *snap = dictionary_new();
    dictionary_appendlong(snap, sym("value"), value);
    dictionary_appenddictionary(c, sym("snapshot"), &snap->d_obj);
    return c;
}

class paramedits_test : public editing_test {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the patcher that holds the box is made there.
        editing_test::SetUp();
        t_class *c = test_box_class("snapbox", 0, 1, 1);
        // The handler reads the global when it is called, so it can be installed before the list
        // exists. Any snapbox then answers with the current test's list.
        class_addmethod(c, fn_cast<method>(+[](t_object *) -> void * { return s_list; }), "snapshotlist",
                        ATOM_PRIVATE, 0);
        s_list = static_cast<fake_list *>(object_alloc(fake_list_class()));
        s_list->items = new std::vector<std::pair<t_symbol *, t_dictionary *>>;
        s_list->log = new std::vector<std::string>;
        owner = &fixture->make_at("snapbox", 0, 0)->b_ob;
    }
    void TearDown() override
    {
        // The base teardown runs while the list is still alive, so a box asked for its list during
        // that time does not return a freed pointer.
        editing_test::TearDown();
        object_free(s_list);
        s_list = nullptr;
    }
    // Three containers A, B, C, put in place without the controller.
    void fill()
    {
        // Four containers, A to D, all with value 1. The tests rely on this exact order when they
        // compare against ABCD.
        for (const char *id : {"A", "B", "C", "D"}) {
            t_dictionary *c = container(id, 1);
            // The list takes the dictionary itself, without a clone, so it is not freed here.
            // Pushing directly also leaves the log and the undo stack untouched.
            s_list->items->push_back({sym(id), c});
        }
    }
    // Joins the ids in list order, so one string comparison checks both membership and order.
    std::string ids() const
    {
        std::string s;
        for (auto &i : *s_list->items)
            s += i.first->s_name;
        return s;
    }
    // Returns a reference, which lets a test clear the log between steps.
    std::vector<std::string> &log() const { return *s_list->log; }
    size_t depth() const { return jpatchercontroller_getundomanager(controller())->undostack->size(); }
    // The newest step sits at the front of the stack. The stack must not be empty when this is
    // called.
    t_undoable_command *top() const { return jpatchercontroller_getundomanager(controller())->undostack->front(); }
    static t_symbol *first_atom_sym(t_invocation *i)
    {
        t_atom *av = nullptr;
        invocation_getatoms(i, &av);
        return av ? atom_getsym(av + 1) : nullptr;
    }

    t_object *owner = nullptr;
};

TEST_F(paramedits_test, deleting_a_snapshot_undoes_with_the_same_container_at_its_place_and_writes_its_file)
{
    fill();
    jpatchercontroller_deletesnapshot(controller(), owner, sym("B"), 1);
    EXPECT_EQ(ids(), "ACD");
    EXPECT_EQ(undoable_command_getcategory(top()), sym("snapshotlist"));
    // Drops the delete's own entry, so the comparison below sees just the call made by undo.
    log().clear();
    jpatchercontroller_undo(controller());
    EXPECT_EQ(ids(), "ABCD");
    // Undo asks for position 1, where B stood between A and C, and passes restore as 1. A freshly
    // added snapshot passes 0 instead.
    EXPECT_EQ(log(), std::vector<std::string>{"insert B 1 restore 1"});
    jpatchercontroller_redo(controller());
    EXPECT_EQ(ids(), "ACD");
}

TEST_F(paramedits_test, move_and_rename_undo_to_where_and_what_they_were)
{
    fill();
    jpatchercontroller_movesnapshot(controller(), owner, sym("D"), 0);
    EXPECT_EQ(ids(), "DABC");
    // Read before the undo, which takes the move off the stack and changes the top name.
    const std::string movename = jpatchercontroller_topundoname(controller());
    jpatchercontroller_undo(controller());
    EXPECT_EQ(ids(), "ABCD");
    jpatchercontroller_deletesnapshot(controller(), owner, sym("A"), 0);
    // The move reads as a delete in the menu.
    EXPECT_EQ(movename, jpatchercontroller_topundoname(controller()));
    jpatchercontroller_undo(controller());

    log().clear();
    // The old name is passed in by the caller, and it is what undo sends back: the log reads
    // second, first, second for do, undo and redo.
    jpatchercontroller_namesnapshot(controller(), owner, sym("A"), sym("first"), sym("second"));
    jpatchercontroller_undo(controller());
    jpatchercontroller_redo(controller());
    EXPECT_EQ(log(), (std::vector<std::string>{"name A second", "name A first", "name A second"}));
}

TEST_F(paramedits_test, adding_restores_no_file_when_fresh_and_replacing_an_unknown_id_undoes_by_deleting)
{
    t_dictionary *a = container("A", 1);
    jpatchercontroller_addsnapshot(controller(), owner, a, 0);
    // Freed straight away, which is allowed because the list holds its own clone.
    object_free(a);
    EXPECT_EQ(log(), std::vector<std::string>{"insert A 0 restore 0"});
    t_dictionary *n = container("N", 2);
    // N is not in the list, so the fake appends it and AN results. There is no earlier container
    // to put back, so undo removes N.
    jpatchercontroller_replacesnapshot(controller(), owner, sym("N"), n);
    object_free(n);
    EXPECT_EQ(ids(), "AN");
    jpatchercontroller_undo(controller());
    EXPECT_EQ(ids(), "A");
    jpatchercontroller_undo(controller());
    EXPECT_EQ(ids(), "");
    EXPECT_EQ(depth(), 0u);
}

TEST_F(paramedits_test, replacing_a_known_id_undoes_with_the_old_container)
{
    fill();
    t_dictionary *b = container("B", 7);
    jpatchercontroller_replacesnapshot(controller(), owner, sym("B"), b);
    object_free(b);
    // Reads slot 1 again on every call, because each replacement frees the old dictionary and a
    // kept pointer would dangle. Slot 1 is right throughout, since a replaced container keeps its
    // place.
    auto value_of_b = [&] {
        t_object *snap = nullptr;
        dictionary_getdictionary((*s_list->items)[1].second, sym("snapshot"), &snap);
        t_atom_long v = 0;
        dictionary_getlong(reinterpret_cast<t_dictionary *>(snap), sym("value"), &v);
        return v;
    };
    EXPECT_EQ(value_of_b(), 7);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(value_of_b(), 1);
    EXPECT_EQ(ids(), "ABCD");
}

TEST_F(paramedits_test, an_owner_without_a_list_is_left_alone)
{
    t_object *plain = box_at(0, 50);
    fill();
    // The result is 0 although nothing was deleted, so the return value alone does not show that
    // an edit took place. The unchanged ids and the empty undo stack do.
    EXPECT_EQ(jpatchercontroller_deletesnapshot(controller(), plain, sym("B"), 1), 0);
    EXPECT_EQ(ids(), "ABCD");
    EXPECT_EQ(depth(), 0u);
}

class bank_edits_test : public paramedits_test {
protected:
    void SetUp() override
    {
        paramedits_test::SetUp();
        param_test_box_init();
        param_test_box *p = param_owner(patcher());
        // The parameter gets its long name before the hub gathers, and the bank tests then refer
        // to it as gain.
        object_attr_setsym(param_record(p), sym("parameter_longname"), sym("gain"));
        hub = parameter_get_hub_for_patcher(patcher(), 1);
        object_method(hub, sym("gatherandswap"));
        param_banks_getbanks(hub);
    }
    long count() const { return param_banks_getbankcount(hub); }
    t_object *hub = nullptr;
};

TEST_F(bank_edits_test, a_new_bank_at_the_end_undoes_by_deleting_the_bank_it_made)
{
    t_atom gain = S("gain");
    // Tops the hub up to four banks directly, without the controller, so the next bank lands at
    // index 4. The undo depth is read after this loop, so the loop cannot disturb the comparison.
    while (count() < 4)
        param_banks_newbank_fromcontroller(hub, nullptr, -1, sym("page"), 1, &gain);
    ASSERT_EQ(count(), 4);
    const size_t before = depth();
    EXPECT_EQ(jpatchercontroller_parameterbanks_newbank(controller(), hub, -1, sym("fifth"), 1, &gain), 0);
    EXPECT_EQ(count(), 5);
    ASSERT_EQ(depth(), before + 1);
    t_invocation *undo = invocation_list_getindex(undoable_command_undolist(top()), 0);
    t_atom *av = nullptr;
    ASSERT_EQ(invocation_getatoms(undo, &av), 2);
    EXPECT_EQ(invocation_getmessage(undo), sym("parameterbanks_deletebank"));
    // No box was handed over: the empty symbol stands in its place.
    EXPECT_EQ(atom_getsym(av), sym(""));
    // The recorded index is 4, the place where the bank landed, and not the -1 that was passed in
    // to append it. Undo therefore targets that bank.
    EXPECT_EQ(atom_getlong(av + 1), 4);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(count(), 4);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(param_banks_getbankname(hub, 4), sym("fifth"));
}

TEST_F(bank_edits_test, too_many_parameter_atoms_are_refused_with_the_error)
{
    // Sized for the largest count in the table, so no row makes the controller read past the end.
    std::vector<t_atom> names(34, S("-"));
    struct row {
        bool edit;
        long count;
        long result;
        const char *error;
    };
    // For new banks, 17 atoms pass and 18 fail. Messages are compared whole, so a change in
    // wording or punctuation breaks the row.
    const row rows[] = {
        {false, 18, -1, "new bank: bad number of parameter arguments (18 provided, should be between 0 and 8"},
        {false, 17, 0, nullptr},
        {true, 34, -1, "edit bank: bad number of parameter arguments (34 provided, should be between 0 and 33"},
    };
    for (const row &r : rows) {
        // Created anew for each row, so its texts cover that row's call alone.
        console_capture console;
        const long banks = count();
        const long result =
            r.edit ? jpatchercontroller_parameterbanks_editbank(controller(), hub, 0, sym("x"), r.count, names.data())
                   : jpatchercontroller_parameterbanks_newbank(controller(), hub, -1, sym("x"), r.count, names.data());
        EXPECT_EQ(result, r.result) << r.count;
        EXPECT_EQ(console.texts(), r.error ? std::vector<std::string>{r.error} : std::vector<std::string>{})
            << r.count;
        // The count is compared with the one taken just before the call, because the accepted row
        // adds a bank that later rows still see. A refused call or an edit must leave it
        // unchanged.
        EXPECT_EQ(count(), banks + (r.result == 0 && !r.edit ? 1 : 0)) << r.count;
    }
}

TEST_F(bank_edits_test, a_refused_delete_still_leaves_its_step)
{
    const size_t before = depth();
    // Bank 40 does not exist, so the call returns -1, yet one step is pushed. A caller cannot take
    // a failed result to mean that the undo stack is unchanged.
    EXPECT_EQ(jpatchercontroller_parameterbanks_deletebank(controller(), hub, 40), -1);
    EXPECT_EQ(depth(), before + 1);
}

TEST_F(bank_edits_test, without_a_hub_the_bank_edits_fail)
{
    // A second patcher with its own controller, so the canundo check is not affected by steps from
    // the shared fixture. Unlike a refused delete on a real hub, this failure records nothing.
    patcher_fixture other;
    t_object *c = jpatcher_get_controller(other.patcher());
    EXPECT_EQ(jpatchercontroller_parameterbanks_deletebank(c, nullptr, 0), -1);
    EXPECT_EQ(jpatchercontroller_canundo(c), 0);
}

class group_edits_test : public paramedits_test {
protected:
    // Packs the boxes as object atoms. Tests keep the vector in a local variable because its data
    // pointer is passed on to the controller.
    std::vector<t_atom> refs(std::initializer_list<t_object *> boxes) const
    {
        std::vector<t_atom> out;
        for (t_object *b : boxes)
            out.push_back(O(b));
        return out;
    }
    size_t groups() const { return zov_boxgroup::groups_of(patcher()).size(); }
};

TEST_F(group_edits_test, grouping_undoes_and_redoes)
{
    t_object *a = box_at(0, 0), *b = box_at(0, 40);
    auto r = refs({a, b});
    EXPECT_EQ(jpatchercontroller_jboxgroup_create(controller(), 2, r.data()), 0);
    EXPECT_EQ(groups(), 1u);
    EXPECT_EQ(depth(), 1u);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(groups(), 0u);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(groups(), 1u);
    auto one = refs({a});
    // One box does not make a group: the call returns -1.
    EXPECT_EQ(jpatchercontroller_jboxgroup_create(controller(), 1, one.data()), -1);
}

TEST_F(group_edits_test, appending_boxes_of_two_groups_fails_and_leaves_no_step)
{
    t_object *a = box_at(0, 0), *b = box_at(0, 40), *c = box_at(100, 0), *d = box_at(100, 40), *e = box_at(200, 0);
    auto g1 = refs({a, b}), g2 = refs({c, d});
    jpatchercontroller_jboxgroup_create(controller(), 2, g1.data());
    jpatchercontroller_jboxgroup_create(controller(), 2, g2.data());
    const size_t before = depth();
    // Box a is in the first group, c in the second and e in none, so there is no single group to
    // append to.
    auto both = refs({a, c, e});
    EXPECT_EQ(jpatchercontroller_jboxgroup_append(controller(), 3, both.data()), -1);
    EXPECT_EQ(depth(), before);
    // The failure path must also close any transaction it opened, or later edits would be
    // collected into it.
    EXPECT_EQ(jpatchercontroller_insidetransaction(controller()), 0);
    // One group touched: appended, and undo takes the new member out again.
    auto one = refs({a, e});
    EXPECT_EQ(jpatchercontroller_jboxgroup_append(controller(), 2, one.data()), 0);
    EXPECT_EQ(depth(), before + 1);
    jpatchercontroller_undo(controller());
    // Looks through every group, since undo must leave e in neither of them.
    for (t_jboxgroup *g : zov_boxgroup::groups_of(patcher()))
        EXPECT_FALSE(zov_boxgroup::has_member(g, e));
}

// A pasted pair that was grouped comes back grouped, and its group is part
// of the paste's one undo step: undo takes the copies and their group away,
// redo brings both back.
TEST_F(group_edits_test, a_pasted_group_is_undone_and_redone_with_its_boxes)
{
    t_object *a = box_at(0, 0), *b = box_at(0, 40);
    auto r = refs({a, b});
    // Grouped directly and not through the controller. The starting depth is read afterwards, so
    // the paste is the one step being measured.
    ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, patcher(), 2, r.data()), 0);
    t_dictionary *d = dictionary_new();
    jpatcher_appendboxestodictionary(patcher(), d, 2, r.data());
    jboxgroup_appendtodictionary(patcher(), d);
    const auto box_count = [&] {
        long n = 0;
        for (t_object *o = jpatcher_get_firstobject(patcher()); o; o = jbox_get_nextobject(o))
            ++n;
        return n;
    };
    const size_t before = depth();
    const long boxes = box_count();
    jpatchercontroller_pastefromdictionary(controller(), d, 0x13);
    // Freed before undo and redo run, so both have to work without the source dictionary.
    object_free(d);
    // Counts are relative because the patcher already holds the snapbox from setup. Two boxes and
    // one group are added by a single step.
    EXPECT_EQ(box_count(), boxes + 2);
    EXPECT_EQ(groups(), 2u);
    EXPECT_EQ(depth(), before + 1);
    jpatchercontroller_undo(controller());
    EXPECT_EQ(box_count(), boxes);
    EXPECT_EQ(groups(), 1u);
    jpatchercontroller_redo(controller());
    EXPECT_EQ(box_count(), boxes + 2);
    ASSERT_EQ(groups(), 2u);
    // The last group is taken to be the copies' own. Finding neither a nor b in it shows that redo
    // grouped the pasted boxes and not the originals.
    t_jboxgroup *copies = zov_boxgroup::groups_of(patcher()).back();
    EXPECT_FALSE(zov_boxgroup::has_member(copies, a));
    EXPECT_FALSE(zov_boxgroup::has_member(copies, b));
}

class mapping_edits_test : public paramedits_test {
protected:
    void SetUp() override
    {
        paramedits_test::SetUp();
        mapping_classes_init();
        param_test_box_init();
        param_test_box *p = param_owner(patcher());
        // The long name has to match the destination in the mapping descriptions, because mapped()
        // looks for cutoff.
        object_attr_setsym(param_record(p), sym("parameter_longname"), sym("cutoff"));
    }
    t_object *table() const { return parameter_map_gettable(patcher(), 1); }
    // Asks for the table on every call instead of keeping a pointer, so the answer reflects the
    // state after each undo or redo.
    bool mapped() const { return parameter_map_lookup_dst(table(), sym("midi"), sym("cutoff")) != nullptr; }
};

TEST_F(mapping_edits_test, a_delete_already_made_is_recorded_and_undo_creates_the_mapping)
{
    t_dictionary *d = mapping_description("midi", "7.ctrl.0.chan.midi", "cutoff");
    // No mapping was ever made in this test, so the delete has nothing to remove and is still
    // recorded. Undo then has to build the mapping from the description alone.
    EXPECT_EQ(jpatchercontroller_mapping_delete(controller(), d, 0), 0);
    EXPECT_FALSE(mapped());
    EXPECT_EQ(undoable_command_getcategory(top()), sym("parameter_map"));
    jpatchercontroller_undo(controller());
    EXPECT_TRUE(mapped());
    jpatchercontroller_redo(controller());
    EXPECT_FALSE(mapped());
    // The description stays with the test and is freed after the last redo.
    object_free(d);
}

TEST_F(mapping_edits_test, a_created_mapping_undoes_and_a_malformed_edit_is_refused)
{
    t_dictionary *d = mapping_description("midi", "7.ctrl.0.chan.midi", "cutoff");
    EXPECT_EQ(jpatchercontroller_mapping_create(controller(), d, 1), 0);
    EXPECT_TRUE(mapped());
    jpatchercontroller_undo(controller());
    EXPECT_FALSE(mapped());
    // An update without its second description and a state edit without any are both refused with
    // -1.
    EXPECT_EQ(jpatchercontroller_mapping_update(controller(), d, nullptr), -1);
    EXPECT_EQ(jpatchercontroller_mapping_state(controller(), nullptr), -1);
    object_free(d);
}

}
