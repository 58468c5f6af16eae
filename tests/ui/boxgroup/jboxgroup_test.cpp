// Box groups without the toolkit: membership, removal, the patcher's saved
// "boxgroups", pasting, copying and the controller's group edits.
#include "zov/jboxgroup.h"

#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Checks box groups by making them from lists of box atoms and reading them back as lists of box
// ids, so that expected values can be written as plain strings. The groups hang on the patcher in
// one list, which group_count reads directly; group_ids goes from a box to its group, and
// saved_groups reads the dictionary form. Atom arrays handed out by the group calls belong to the
// test, which frees them with sysmem_freeptr. Each test starts with five ungrouped boxes, and
// tests of the view calls link a recording view and free it at the end.
std::vector<t_atom> atoms_of(const std::vector<t_object *> &boxes)
{
    std::vector<t_atom> out(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        atom_setobj(&out[i], boxes[i]);
    return out;
}

// Leaves av to the caller. With n at 0 it never reads av, so a null array gives an empty list,
// which the failing append cases rely on.
std::vector<std::string> ids_of(long n, t_atom *av)
{
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i)
        out.push_back(jbox_get_id(static_cast<t_object *>(atom_getobj(av + i)))->s_name);
    return out;
}

// The ids of the members of the box's last group; empty when ungrouped.
std::vector<std::string> group_ids(t_object *box)
{
    long n = 0;
    t_atom *av = nullptr;
    if (jboxgroup_boxes_forbox(box, &n, &av) != 0)
        return {};
    std::vector<std::string> out = ids_of(n, av);
    sysmem_freeptr(av);
    return out;
}

// Each saved group's id list, in order.
std::vector<std::vector<std::string>> saved_groups(t_dictionary *settings)
{
    std::vector<std::vector<std::string>> out;
    long n = 0;
    t_atom *av = nullptr;
    // A missing key gives no groups, the same result as an empty list; the copying test compares
    // against that when nothing is written.
    if (dictionary_getatoms(settings, gensym("boxgroups"), &n, &av) != ERR_NONE)
        return out;
    for (long i = 0; i < n; ++i) {
        auto *g = static_cast<t_dictionary *>(atom_getobj(av + i));
        long k = 0;
        t_atom *ids = nullptr;
        dictionary_getatoms(g, gensym("boxes"), &k, &ids);
        std::vector<std::string> one;
        for (long j = 0; j < k; ++j)
            one.push_back(atom_getsym(ids + j)->s_name);
        out.push_back(one);
    }
    return out;
}

long group_count(t_object *patcher)
{
    t_object *list = nullptr;
    // The patcher keeps its groups in a list stored under this name; having no list counts as
    // having no groups.
    if (object_obex_lookup(patcher, gensym("##jboxgrouplist##"), &list) != ERR_NONE || !list)
        return 0;
    return static_cast<long>(linklist_getsize(reinterpret_cast<t_linklist *>(list)));
}

class jboxgroup_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        content_box_classes();
        jboxgroup_initclass();
        // Ids count from 1 but indices from 0: boxes[0] is obj-1 and boxes[4] is obj-5. The tests
        // name members by index and check them by id.
        for (int i = 1; i <= 5; ++i)
            boxes.push_back(make("obj-" + std::to_string(i), 20.0 * i));
    }

    t_object *make(const std::string &id, double x)
    {
        t_dictionary *d = box_dictionary(
            {{"zovclass", "tplain"}, {"id", id}, {"patching_rect", std::to_string(x) + " 10 15 15"}});
        t_object *box = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return box;
    }

    // Members are indices into boxes, in the order the group keeps them: group({3, 4, 0}) makes
    // obj-4, obj-5, obj-1. Without a view the group is made on the patcher alone. Returns 0 on
    // success.
    long group(const std::vector<int> &members, t_object *view = nullptr)
    {
        std::vector<t_object *> b;
        for (int i : members)
            b.push_back(boxes[static_cast<size_t>(i)]);
        std::vector<t_atom> a = atoms_of(b);
        return jboxgroup_newforpatcherview(view, p.patcher(), static_cast<long>(a.size()), a.data());
    }

    patcher_fixture p;
    std::vector<t_object *> boxes;
};

TEST_F(jboxgroup_test, two_saved_groups_load_back_with_their_members)
{
    ASSERT_EQ(group({0, 1}), 0);
    ASSERT_EQ(group({2, 3, 4}), 0);
    t_dictionary *top = patcher_to_dictionary(p.patcher());
    t_dictionary *settings = dictionary_under(top, "patcher");
    EXPECT_EQ(saved_groups(settings),
              (std::vector<std::vector<std::string>>{{"obj-1", "obj-2"}, {"obj-3", "obj-4", "obj-5"}}));

    t_object *loaded = patcher_from_dictionary(top);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(group_count(loaded), 2);
    EXPECT_EQ(group_ids(jpatcher_getboxfromid(loaded, gensym("obj-4"))),
              (std::vector<std::string>{"obj-3", "obj-4", "obj-5"}));
    EXPECT_EQ(group_ids(jpatcher_getboxfromid(loaded, gensym("obj-1"))), (std::vector<std::string>{"obj-1", "obj-2"}));
    object_free(loaded);
    object_free(top);
}

TEST_F(jboxgroup_test, a_patcher_without_groups_writes_no_key)
{
    t_dictionary *top = patcher_to_dictionary(p.patcher());
    EXPECT_FALSE(dictionary_hasentry(dictionary_under(top, "patcher"), gensym("boxgroups")));
    object_free(top);
}

// Elements may be bare id arrays; ids that find no box are left out and
// entries of another kind are skipped.
TEST_F(jboxgroup_test, restoring_takes_bare_arrays_and_skips_what_resolves_to_nothing)
{
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> elements(4);
    t_atom ids[3];
    atom_setsym(ids, gensym("obj-1"));
    atom_setsym(ids + 1, gensym("obj-9"));
    atom_setsym(ids + 2, gensym("obj-3"));
    atom_setobj(&elements[0], atomarray_new(3, ids));
    t_dictionary *g = dictionary_new();
    // ids + 1 holds only obj-9, which names no box, so this element must not make an empty group.
    // With the number 7 and the dictionary without "boxes", three of the four elements yield
    // nothing, and only the bare array makes a group, without its obj-9.
    dictionary_appendatoms(g, gensym("boxes"), 1, ids + 1);
    atom_setobj(&elements[1], g);
    atom_setlong(&elements[2], 7);
    t_dictionary *nokey = dictionary_new();
    atom_setobj(&elements[3], nokey);
    dictionary_appendatomarray(d, gensym("boxgroups"),
                               reinterpret_cast<t_object *>(atomarray_newflags(4, elements.data(), ATOMARRAY_FLAG_OWNED)));
    jboxgroup_restorefromdictionary(p.patcher(), d);
    EXPECT_EQ(group_count(p.patcher()), 1);
    EXPECT_EQ(group_ids(boxes[2]), (std::vector<std::string>{"obj-1", "obj-3"}));
    object_free(d);
}

// An id saved twice must not make a box a member twice: freeing the box
// would leave the second entry behind, and the next save would read it.
TEST_F(jboxgroup_test, a_box_named_twice_is_one_member_and_leaves_with_its_free)
{
    t_dictionary *d = dictionary_new();
    t_atom ids[3];
    atom_setsym(ids, gensym("obj-1"));
    atom_setsym(ids + 1, gensym("obj-2"));
    atom_setsym(ids + 2, gensym("obj-2"));
    t_atom element;
    atom_setobj(&element, atomarray_new(3, ids));
    dictionary_appendatomarray(d, gensym("boxgroups"),
                               reinterpret_cast<t_object *>(atomarray_newflags(1, &element, ATOMARRAY_FLAG_OWNED)));
    jboxgroup_restorefromdictionary(p.patcher(), d);
    object_free(d);
    EXPECT_EQ(group_ids(boxes[0]), (std::vector<std::string>{"obj-1", "obj-2"}));

    // Deleting the box takes it out of the group, but the group stays with obj-1 alone and is
    // saved so; the view's removal call in the next test deletes a group that shrinks to one
    // member.
    object_method(p.patcher(), gensym("deleteobj"), boxes[1]);
    EXPECT_EQ(group_ids(boxes[0]), (std::vector<std::string>{"obj-1"}));
    t_dictionary *top = patcher_to_dictionary(p.patcher());
    EXPECT_EQ(saved_groups(dictionary_under(top, "patcher")), (std::vector<std::vector<std::string>>{{"obj-1"}}));
    object_free(top);
}

TEST_F(jboxgroup_test, removing_a_box_deletes_a_group_left_with_one_member)
{
    ASSERT_EQ(group({0, 1}), 0);
    ASSERT_EQ(group({2, 3, 4}), 0);
    recording_patcherview *v = link_view(p.patcher());
    std::vector<t_atom> one = atoms_of({boxes[3]});
    long n = 0;
    t_atom *before = nullptr;
    // before receives the members as they were ahead of the removal, obj-4 included. Two members
    // remain, so the group stays.
    EXPECT_EQ(patcherview_removefromgroup_withboxes(&v->ob, 1, one.data(), &n, &before), 0);
    EXPECT_EQ(ids_of(n, before), (std::vector<std::string>{"obj-3", "obj-4", "obj-5"}));
    sysmem_freeptr(before);
    EXPECT_EQ(group_ids(boxes[2]), (std::vector<std::string>{"obj-3", "obj-5"}));
    EXPECT_EQ(jboxgroup_boxisgrouped(boxes[3]), 0);

    std::vector<t_atom> first = atoms_of({boxes[0]});
    // This group shrinks from two to one and is deleted, which also ungroups obj-2. The two null
    // pointers say the former members are not wanted.
    patcherview_removefromgroup_withboxes(&v->ob, 1, first.data(), nullptr, nullptr);
    EXPECT_EQ(jboxgroup_boxisgrouped(boxes[1]), 0);
    EXPECT_EQ(group_count(p.patcher()), 1);
    free_view(v);
}

TEST_F(jboxgroup_test, a_box_in_two_groups_reports_the_later_one)
{
    ASSERT_EQ(group({0, 1}), 0);
    ASSERT_EQ(group({1, 2}), 0);
    EXPECT_EQ(group_ids(boxes[1]), (std::vector<std::string>{"obj-2", "obj-3"}));
    EXPECT_EQ(jboxgroup_boxes_forbox(boxes[4], nullptr, nullptr), -1);
}

TEST_F(jboxgroup_test, copying_writes_only_groups_whose_members_are_all_copied)
{
    ASSERT_EQ(group({0, 1, 3}), 0);
    recording_patcherview *v = link_view(p.patcher());
    struct {
        std::vector<int> copied;
        std::vector<std::vector<std::string>> written;
    } cases[] = {
        {{0, 1, 2}, {}},
        {{0, 1, 2, 3}, {{"obj-1", "obj-2", "obj-4"}}},
    };
    // The group is obj-1, obj-2, obj-4. The first copy lacks obj-4, so nothing is written; the
    // second holds all three, and the ungrouped obj-3 beside them does no harm.
    for (const auto &c : cases) {
        std::vector<t_object *> b;
        for (int i : c.copied)
            b.push_back(boxes[static_cast<size_t>(i)]);
        std::vector<t_atom> a = atoms_of(b);
        t_dictionary *d = dictionary_new();
        patcherview_appendgroupstodictionary(&v->ob, d, static_cast<long>(a.size()), a.data());
        EXPECT_EQ(saved_groups(d), c.written) << c.copied.size() << " boxes";
        object_free(d);
    }
    free_view(v);
}

TEST_F(jboxgroup_test, appending_needs_exactly_one_touched_group_and_a_new_member)
{
    ASSERT_EQ(group({0, 1}), 0);
    ASSERT_EQ(group({3, 4}), 0);
    recording_patcherview *v = link_view(p.patcher());
    struct {
        std::vector<int> given;
        long result;
        std::vector<std::string> added;
    } cases[] = {
        {{2}, -1, {}},          // no group
        {{0, 3}, -1, {}},       // two groups
        {{0, 1}, -1, {}},       // nothing new
        {{1, 2, 2}, 0, {"obj-3"}},
    };
    // The cases share one patcher, so the three refused ones must leave the groups as they were.
    // In the last, obj-2 picks the first group, obj-3 is new to it, and its second mention adds
    // nothing.
    for (const auto &c : cases) {
        std::vector<t_object *> b;
        for (int i : c.given)
            b.push_back(boxes[static_cast<size_t>(i)]);
        std::vector<t_atom> a = atoms_of(b);
        long n = 0;
        t_atom *added = nullptr;
        EXPECT_EQ(patcherview_appendtogroup_withboxes(&v->ob, static_cast<long>(a.size()), a.data(), &n, &added),
                  c.result);
        EXPECT_EQ(ids_of(n, added), c.added);
        if (added)
            sysmem_freeptr(added);
    }
    EXPECT_EQ(group_ids(boxes[0]), (std::vector<std::string>{"obj-1", "obj-2", "obj-3"}));
    free_view(v);
}

TEST_F(jboxgroup_test, freeing_boxes_that_empty_two_groups_deletes_both_and_renumbers)
{
    ASSERT_EQ(group({0, 1}), 0);
    ASSERT_EQ(group({2, 3}), 0);
    ASSERT_EQ(group({3, 4, 0}), 0);
    recording_patcherview *v = link_view(p.patcher());
    std::vector<t_atom> leaving = atoms_of({boxes[1], boxes[2]});
    t_linklist *doomed = nullptr;
    // Without obj-2 and obj-3 the first group would keep only obj-1 and the second only obj-4, so
    // both are listed; the third contains neither. The caller frees the list.
    EXPECT_EQ(patcherview_removalwoulddeletegroup(&v->ob, 2, leaving.data(), &doomed), 2);
    ASSERT_NE(doomed, nullptr);
    EXPECT_EQ(linklist_getsize(doomed), 2);
    object_free(doomed);

    EXPECT_EQ(patcherview_freegroup_withboxes(&v->ob, 2, leaving.data()), 0);
    EXPECT_EQ(group_count(p.patcher()), 1);
    // obj-1 and obj-4 were in deleted groups too, but stay members of the third, in its own order.
    EXPECT_EQ(group_ids(boxes[0]), (std::vector<std::string>{"obj-4", "obj-5", "obj-1"}));
    long n = 0;
    t_atom *members = nullptr;
    ASSERT_EQ(jboxgroup_boxes_forbox(boxes[4], &n, &members), 0);
    sysmem_freeptr(members);
    t_object *list = nullptr;
    object_obex_lookup(p.patcher(), gensym("##jboxgrouplist##"), &list);
    auto *g = static_cast<t_jboxgroup *>(linklist_getindex(reinterpret_cast<t_linklist *>(list), 0));
    // Group indices count from 1 while the list counts from 0: the third group had two ahead of it
    // and is now first, so its index must have dropped to 1.
    EXPECT_EQ(jboxgroup_getindex(g), 1);
    free_view(v);
}

TEST_F(jboxgroup_test, the_controller_groups_appends_and_ungroups_at_once)
{
    t_object *controller = jpatcher_get_controller(p.patcher());
    ASSERT_NE(controller, nullptr);
    std::vector<t_atom> pair = atoms_of({boxes[0], boxes[1]});
    EXPECT_EQ(jpatchercontroller_jboxgroup_create(controller, 1, pair.data()), -1);
    EXPECT_EQ(jpatchercontroller_jboxgroup_create(controller, 2, pair.data()), 0);
    std::vector<t_atom> more = atoms_of({boxes[1], boxes[2]});
    // Works because obj-2 points to the one group to extend; obj-3 is the box added.
    EXPECT_EQ(jpatchercontroller_jboxgroup_append(controller, 2, more.data()), 0);
    EXPECT_EQ(group_ids(boxes[0]), (std::vector<std::string>{"obj-1", "obj-2", "obj-3"}));
    // The message form the editor's commands send.
    std::vector<t_atom> one = atoms_of({boxes[2]});
    object_method_typed(controller, gensym("boxgroup_remove"), 1, one.data(), nullptr);
    EXPECT_EQ(group_ids(boxes[0]), (std::vector<std::string>{"obj-1", "obj-2"}));
    EXPECT_EQ(jpatchercontroller_jboxgroup_delete(controller, 2, pair.data()), 0);
    EXPECT_EQ(group_count(p.patcher()), 0);
}

TEST_F(jboxgroup_test, pasted_grouped_boxes_make_a_logged_group_of_the_copies)
{
    ASSERT_EQ(group({0, 1}), 0);
    t_dictionary *copy = patcher_to_dictionary(p.patcher());
    // Logging starts after the original group is made, so the count of 1 covers only the group
    // that the paste creates.
    jboxgroup_beginlognewgroups();
    jpatcher_pastefromdictionary(p.patcher(), copy);
    ASSERT_EQ(jboxgroup_loggedgroupscount(), 1);
    long n = 0;
    t_atom *pasted = nullptr;
    ASSERT_EQ(jboxgroup_boxes_forloggedgroup(0, &n, &pasted), 0);
    // Index 1 is past the only logged group. The refused call has to leave n and pasted alone, as
    // the lines below still read and free the first result.
    EXPECT_EQ(jboxgroup_boxes_forloggedgroup(1, &n, &pasted), -1);
    ASSERT_EQ(n, 2);
    std::vector<std::string> ids = ids_of(n, pasted);
    // The copies get new ids since the originals still hold theirs; the loop also compares
    // pointers, to show that no original box slipped into the new group.
    EXPECT_NE(ids, (std::vector<std::string>{"obj-1", "obj-2"}));
    for (long i = 0; i < n; ++i)
        EXPECT_EQ(std::find(boxes.begin(), boxes.end(), atom_getobj(pasted + i)), boxes.end());
    sysmem_freeptr(pasted);
    jboxgroup_endlognewgroups();
    // Ending the log forgets its entries but not the groups: the original and the pasted one are
    // both still in the patcher.
    EXPECT_EQ(jboxgroup_loggedgroupscount(), 0);
    EXPECT_EQ(group_count(p.patcher()), 2);
    object_free(copy);
}

}
