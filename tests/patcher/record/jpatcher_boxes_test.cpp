// Removing and replacing boxes, and bagging their cords.
#include "patcher/record/jpatcher_boxes.h"

#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/cords/jpatchline.h"
#include "support/console_capture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// "from outlet to inlet" for every cord, newest first, by box id.
std::vector<std::string> cords_of(t_jpatcher *x)
{
    // Index 0 is the newest cord. A cord from outlet 0 of obj-1 to inlet 1 of obj-2 gives "obj-1:0
    // obj-2:1". Both end boxes need an id, whose name is read here.
    std::vector<std::string> out;
    long n = static_cast<long>(linklist_getsize(x->p_lines));
    for (long i = 0; i < n; ++i) {
        auto *l = static_cast<t_jpatchline *>(linklist_getindex(x->p_lines, i));
        out.push_back(std::string(reinterpret_cast<t_jbox *>(l->l_box1)->b_id->s_name) + ":" +
                      std::to_string(l->l_outletnum) + " " + reinterpret_cast<t_jbox *>(l->l_box2)->b_id->s_name +
                      ":" + std::to_string(l->l_inletnum));
    }
    return out;
}

// {"boxes": [{"box": d}]}, the shape "replace" takes.
t_dictionary *replacement(t_dictionary *boxd)
{
    // Each level is put into the one above: boxd into element, element into the array, the array
    // into top. The tests free only top.
    t_dictionary *element = dictionary_new();
    dictionary_appenddictionary(element, _sym_box, reinterpret_cast<t_object *>(boxd));
    t_atom a;
    atom_setobj(&a, element);
    t_dictionary *top = dictionary_new();
    dictionary_appendatomarray(top, s("boxes"), reinterpret_cast<t_object *>(atomarray_newflags(1, &a, 1)));
    return top;
}

class jpatcher_boxes_test : public ::testing::Test {
protected:
    void SetUp() override { content_box_classes(); }

    // The values are text in dictionary form, so "30 40 50 20" is a list of four numbers and a
    // string with spaces brings its own quotes. The dictionary is freed at once; the box has taken
    // what it needs from it.
    t_object *make(std::vector<std::pair<std::string, std::string>> keys)
    {
        t_dictionary *d = box_dictionary(keys);
        t_object *box = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return box;
    }

    t_jpatcher *x() const { return p.record(); }

    // Goes through the typed message path, as remove and replace take a list of atoms. The pointer
    // that comes back is really a number, so it can be compared with -1 and 0 as a long.
    long send(const char *selector, std::vector<t_atom> av)
    {
        return reinterpret_cast<long>(
            typedmess(p.patcher(), s(selector), static_cast<short>(av.size()), av.data()));
    }

    patcher_fixture p;
};

t_atom obj(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

t_atom symbol(const char *text)
{
    t_atom a;
    atom_setsym(&a, gensym(text));
    return a;
}

t_atom number(long n)
{
    t_atom a;
    atom_setlong(&a, n);
    return a;
}

// An empty list is refused with -1. Atoms that name no box, such as the number 1 or the unknown id
// obj-404, are passed over and the result is still 0.
TEST_F(jpatcher_boxes_test, remove_names_boxes_by_id_or_object_and_refuses_an_empty_list)
{
    t_object *a = make({{"zovclass", "tplain"}, {"id", "obj-1"}, {"numoutlets", "1"}});
    t_object *b = make({{"zovclass", "tplain"}, {"id", "obj-2"}, {"numinlets", "1"}});
    t_object *c = make({{"zovclass", "tplain"}, {"id", "obj-3"}});
    jpatcher_connectobj(p.patcher(), a, 0, b, 0, 0, 0, 0);
    EXPECT_EQ(send("remove", {}), -1);
    EXPECT_EQ(send("remove", {number(1)}), 0);
    EXPECT_EQ(p.boxes().size(), 3u);
    // obj-1 goes by id and c by object, which leaves b. The cord from a to b goes along with a.
    EXPECT_EQ(send("remove", {symbol("obj-1"), obj(c), symbol("obj-404")}), 0);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(&p.boxes()[0]->b_ob, b);
    EXPECT_TRUE(cords_of(x()).empty());
}

TEST_F(jpatcher_boxes_test, a_removed_box_is_announced_before_it_is_freed)
{
    recording_view *view = p.add_view();
    t_object *a = make({{"zovclass", "tplain"}, {"id", "obj-1"}, {"varname", "named"}, {"numoutlets", "1"}});
    t_object *b = make({{"zovclass", "tplain"}, {"id", "obj-2"}, {"numinlets", "1"}});
    jpatcher_connectobj(p.patcher(), a, 0, b, 0, 0, 0, 0);
    // Making the boxes and the cord may already have told the view something; clearing leaves only
    // what the deletion says, so front() is its first word.
    view->words->clear();
    view->boxes->clear();
    object_method(p.patcher(), s("deleteobj"), a);
    // Heard at once, with the box while it still existed: its name is free
    // and its cord gone without serving any queue.
    ASSERT_FALSE(view->words->empty());
    EXPECT_EQ(view->words->front(), "free");
    // The box is freed by now: its address is only compared, not followed.
    EXPECT_EQ(view->boxes->front(), a);
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), s("named")), nullptr);
    EXPECT_TRUE(cords_of(x()).empty());
    EXPECT_EQ(p.boxes().size(), 1u);
}

TEST_F(jpatcher_boxes_test, replace_keeps_id_name_place_order_and_cords)
{
    t_object *src = make({{"zovclass", "tplain"}, {"id", "obj-1"}, {"numoutlets", "1"}});
    t_object *old = make({{"zovclass", "tplain"},
                          {"id", "obj-2"},
                          {"varname", "middle"},
                          {"patching_rect", "30 40 50 20"},
                          {"numinlets", "2"},
                          {"numoutlets", "1"}});
    t_object *dst = make({{"zovclass", "tplain"}, {"id", "obj-3"}, {"numinlets", "1"}});
    jpatcher_connectobj(p.patcher(), src, 0, old, 1, 0, 0, 0);
    jpatcher_connectobj(p.patcher(), old, 0, dst, 0, 0, 0, 0);
    t_dictionary *top = replacement(box_dictionary(
        {{"zovclass", "tdict"}, {"patching_rect", "0 0 80 30"}, {"numinlets", "2"}, {"numoutlets", "1"}}));
    // The old box supplies the id, the name, the origin 30 40 and the place in the list; the new
    // dictionary supplies the class and the size 80 30. Index 1 is the middle of three whichever
    // end the list is read from.
    EXPECT_EQ(send("replace", {obj(top), symbol("obj-2")}), 0);
    std::vector<t_jbox *> boxes = p.boxes();
    ASSERT_EQ(boxes.size(), 3u);
    t_jbox *made = boxes[1];
    EXPECT_EQ(object_classname(made), s("tdict"));
    EXPECT_EQ(made->b_id, s("obj-2"));
    EXPECT_EQ(made->b_name, s("middle"));
    EXPECT_EQ(box_rect(&made->b_ob), (std::vector<double>{30, 40, 80, 30}));
    std::vector<std::string> cords = cords_of(x());
    // Sorted because the order in which the cords are joined again is not part of the check.
    std::sort(cords.begin(), cords.end());
    EXPECT_EQ(cords, (std::vector<std::string>{"obj-1:0 obj-2:1", "obj-2:0 obj-3:0"}));
    // The caller's dictionary is not changed.
    EXPECT_FALSE(dictionary_hasentry(top, s("lines")));
    object_free(top);
}

// obj-1 has a name and a note, obj-2 has neither. If the values kept from obj-1 were written into
// the shared dictionary, they would turn up in the second box; its empty name and null annotation
// show that they were not. The number 1 names no box and is passed over.
TEST_F(jpatcher_boxes_test, each_replaced_box_starts_from_the_callers_dictionary)
{
    make({{"zovclass", "tplain"}, {"id", "obj-1"}, {"varname", "first"}, {"annotation", "\"first note\""}});
    make({{"zovclass", "tplain"}, {"id", "obj-2"}, {"patching_rect", "200 10 40 20"}});
    t_dictionary *top = replacement(box_dictionary({{"zovclass", "tdict"}}));
    EXPECT_EQ(send("replace", {obj(top), number(1), symbol("obj-1"), symbol("obj-2")}), 0);
    std::vector<t_jbox *> boxes = p.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    t_jbox *second = boxes[0]->b_id == s("obj-2") ? boxes[0] : boxes[1];
    t_jbox *first = second == boxes[0] ? boxes[1] : boxes[0];
    EXPECT_EQ(first->b_name, s("first"));
    ASSERT_NE(first->b_annotation, nullptr);
    EXPECT_STREQ(first->b_annotation, "first note");
    EXPECT_EQ(second->b_name, s(""));
    EXPECT_EQ(second->b_annotation, nullptr);
    EXPECT_EQ(box_rect(&second->b_ob)[0], 200);
    object_free(top);
}

TEST_F(jpatcher_boxes_test, replace_in_presentation_keeps_the_old_origin_with_the_new_patching_size)
{
    make({{"zovclass", "tplain"},
          {"id", "obj-1"},
          {"presentation", "1"},
          {"presentation_rect", "300 310 20 20"},
          {"patching_rect", "10 10 20 20"}});
    // The replacement has no presentation_rect, so its size 90 25 is taken from patching_rect and
    // joined to the old presentation origin 300 310. The presentation flag carries over too.
    t_dictionary *top = replacement(box_dictionary({{"zovclass", "tdict"}, {"patching_rect", "0 0 90 25"}}));
    EXPECT_EQ(send("replace", {obj(top), symbol("obj-1")}), 0);
    ASSERT_EQ(p.boxes().size(), 1u);
    t_object *made = &p.boxes()[0]->b_ob;
    EXPECT_TRUE(p.boxes()[0]->b_presentation);
    EXPECT_EQ(box_rect(made, "presentation_rect"), (std::vector<double>{300, 310, 90, 25}));
    object_free(top);
}

TEST_F(jpatcher_boxes_test, a_malformed_replacement_changes_nothing)
{
    make({{"zovclass", "tplain"}, {"id", "obj-1"}});
    // Has box keys at the top level but no boxes entry; empty, on the next line, has the entry,
    // with a box that has no keys.
    t_dictionary *noboxes = box_dictionary({{"zovclass", "tdict"}});
    t_dictionary *empty = replacement(dictionary_new());
    struct row {
        const char *what;
        std::vector<t_atom> args;
    } rows[] = {
        {"nothing", {}},
        {"no dictionary", {symbol("obj-1"), symbol("obj-1")}},
        {"no boxes", {obj(noboxes), symbol("obj-1")}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_NE(send("replace", r.args), 0);
        ASSERT_EQ(p.boxes().size(), 1u);
        EXPECT_EQ(object_classname(p.boxes()[0]), s("tplain"));
    }
    // With nothing after the dictionary the list of boxes is empty and gives -1. A number makes
    // the list non-empty but names no box, so the answer is 0, as with remove.
    EXPECT_EQ(send("replace", {obj(empty)}), -1);
    EXPECT_EQ(send("replace", {obj(empty), number(1)}), 0);
    object_free(noboxes);
    object_free(empty);
}

TEST_F(jpatcher_boxes_test, bagged_cords_are_restored_as_they_were)
{
    t_object *a = make({{"zovclass", "tplain"}, {"id", "obj-1"}, {"numoutlets", "2"}});
    t_object *b = make({{"zovclass", "tplain"}, {"id", "obj-2"}, {"numinlets", "2"}});
    // The cords cross, outlet 0 to inlet 1 and outlet 1 to inlet 0, so numbers mixed up between
    // bagging and restoring would show in the text.
    jpatcher_connectobj(p.patcher(), a, 0, b, 1, 0, 0, 0);
    jpatcher_connectobj(p.patcher(), a, 1, b, 0, 0, 0, 1);
    std::vector<std::string> before = cords_of(x());
    long n = 0;
    t_atom *bag = nullptr;
    ASSERT_EQ(reinterpret_cast<long>(object_method(p.patcher(), s("baglines"), b, &n, &bag)), 0);
    ASSERT_EQ(n, 2);
    // Freeing a cord takes it out of the list, so index 0 is another cord each time and the loop
    // ends.
    while (linklist_getsize(x()->p_lines) > 0)
        object_free(linklist_getindex(x()->p_lines, 0));
    EXPECT_EQ(reinterpret_cast<long>(object_method(p.patcher(), s("restorelines"), reinterpret_cast<void *>(n), bag)),
              0);
    std::vector<std::string> after = cords_of(x());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    // The bag belongs to the caller: each dictionary is freed first, then the array that holds
    // them.
    for (long i = 0; i < n; ++i)
        object_free(atom_getobj(bag + i));
    sysmem_freeptr(bag);
    EXPECT_EQ(reinterpret_cast<long>(object_method(p.patcher(), s("restorelines"), nullptr, nullptr)), -1);
}

TEST_F(jpatcher_boxes_test, cord_dictionaries_leave_other_atoms_empty)
{
    t_object *a = make({{"zovclass", "tplain"}, {"id", "obj-1"}, {"numoutlets", "1"}});
    t_object *b = make({{"zovclass", "tplain"}, {"id", "obj-2"}, {"numinlets", "1"}});
    jpatcher_connectobj(p.patcher(), a, 0, b, 0, 0, 0, 0);
    // The output has one atom for each input atom, at the same index. The number 5 is no cord, so
    // its place holds an atom of type ATOM_NONE rather than being left out.
    t_atom in[2] = {obj(linklist_getindex(x()->p_lines, 0)), number(5)};
    t_atom *out = nullptr;
    ASSERT_EQ(jpatcher_linestodictionaries(p.patcher(), 2, in, &out), 0);
    auto *d = static_cast<t_dictionary *>(atom_getobj(out));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(dictionary_hasentry(d, s("patchline")));
    EXPECT_EQ(atom_gettype(out + 1), ATOM_NONE);
    object_free(d);
    sysmem_freeptr(out);
    EXPECT_EQ(jpatcher_linestodictionaries(p.patcher(), 1, in, nullptr), -1);
}

TEST_F(jpatcher_boxes_test, setclass_and_clearclass_reach_every_subpatcher)
{
    t_dictionary *d = patcher_fixture_dictionary("subpatcher.json");
    t_object *outer = patcher_from_dictionary(d);
    ASSERT_NE(outer, nullptr);
    // The box with the subpatcher is taken as the second in the list, so the order of the boxes in
    // the fixture file matters.
    auto *host = reinterpret_cast<content_box *>(jbox_get_nextobject(jpatcher_get_firstobject(outer)));
    ASSERT_NE(host->subpatcher, nullptr);
    // The message goes to the outer patcher alone; the flag on the inner one shows that it was
    // passed down.
    object_method(outer, s("setclass"));
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(outer)->p_abstraction, 1);
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(host->subpatcher)->p_abstraction, 1);
    object_method(outer, s("clearclass"));
    EXPECT_EQ(reinterpret_cast<t_jpatcher *>(host->subpatcher)->p_abstraction, 0);
    object_free(outer);
    object_free(d);
}

}
