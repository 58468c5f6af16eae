/*
 * Checks how a patcher's boxes are ordered by position, both through the sorting calls and through
 * the comparison functions beneath them. The tests name boxes by number: atoms() turns numbers
 * into object atoms, the sort rearranges that array in place, and ids() turns it back into numbers
 * to compare. Expected orders depend on the positions stored in the fixture file, so moving a box
 * there changes the tables here.
 */
#include "patcher/record/jpatcher_layout.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/patcher_boxes.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *s(const char *text)
{
    return gensym(text);
}

// The fixture's obj-1 .. obj-3 share their patching x; obj-3 and obj-4
// share their patching y; obj-1 .. obj-3 share their presentation y.
class jpatcher_sortboxes_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes come first, since loading the file has to create boxes from them. If the load
        // fails, the fatal assertion keeps the test body from running with a null patcher.
        zov_test::content_box_classes();
        p = zov_test::patcher_loaded_from_fixture("equalx.json");
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }

    // Atoms of the boxes named by their numbers; 0 is a number atom.
    std::vector<t_atom> atoms(const std::vector<int> &ids) const
    {
        std::vector<t_atom> out(ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            // Number 3 is looked up as "obj-3"; 0 cannot name a box here, as it marks the atom
            // that holds a plain number.
            if (ids[i])
                atom_setobj(&out[i], jpatcher_getboxfromid(p, s(("obj-" + std::to_string(ids[i])).c_str())));
            else
                atom_setlong(&out[i], 5);
        }
        return out;
    }

    // The box numbers the atoms hold now; 0 for a null object.
    std::vector<int> ids(const std::vector<t_atom> &in) const
    {
        std::vector<int> out;
        for (const t_atom &a : in) {
            // Holds for the former number atoms too: after a sort of several atoms they are
            // objects, though null ones.
            EXPECT_EQ(atom_gettype(&a), ATOM_OBJECT);
            auto *b = static_cast<t_jbox *>(atom_getobj(&a));
            // Skips the four characters of "obj-", so "obj-3" gives 3. An id of another form would
            // break the conversion.
            out.push_back(b ? std::stoi(b->b_id->s_name + 4) : 0);
        }
        return out;
    }

    t_object *p = nullptr;
};

// Descending order is the exact reverse of ascending, ties included. With 3, 1, 2 sharing an x and
// 4 to their left, the input 3 1 2 4 gives 4 3 1 2 ascending and 2 1 3 4 descending.
TEST_F(jpatcher_sortboxes_test, ties_keep_their_order_ascending_and_reverse_descending)
{
    using sorter = long (*)(t_object *, t_symbol *, long, long, t_atom *);
    struct row {
        sorter sort;
        const char *rect;
        long ascending;
        std::vector<int> in, out;
    };
    // The "anything" row shows that an unknown rectangle name is read as the presentation one: its
    // result 4 1 2 3 is the reverse of the ascending presentation row, while patching positions
    // would give 3 2 1 4.
    const row rows[] = {
        {jpatcher_sortboxes_byxpos_sym, "patching_rect", 1, {1, 2, 3, 4}, {4, 1, 2, 3}},
        {jpatcher_sortboxes_byxpos_sym, "patching_rect", 0, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {jpatcher_sortboxes_byxpos_sym, "patching_rect", 1, {3, 1, 2, 4}, {4, 3, 1, 2}},
        {jpatcher_sortboxes_byxpos_sym, "patching_rect", 0, {3, 1, 2, 4}, {2, 1, 3, 4}},
        {jpatcher_sortboxes_byypos_sym, "patching_rect", 1, {1, 2, 3, 4}, {2, 3, 4, 1}},
        {jpatcher_sortboxes_byypos_sym, "patching_rect", 0, {1, 2, 3, 4}, {1, 4, 3, 2}},
        {jpatcher_sortboxes_byxpos_sym, "presentation_rect", 1, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {jpatcher_sortboxes_byxpos_sym, "anything", 0, {1, 2, 3, 4}, {4, 1, 2, 3}},
        {jpatcher_sortboxes_byypos_sym, "presentation_rect", 1, {1, 2, 3, 4}, {4, 1, 2, 3}},
        {jpatcher_sortboxes_byypos_sym, "presentation_rect", 0, {1, 2, 3, 4}, {3, 2, 1, 4}},
        // Atoms without objects become trailing null objects.
        {jpatcher_sortboxes_byxpos_sym, "patching_rect", 1, {2, 0, 1, 0}, {2, 1, 0, 0}},
        {jpatcher_sortboxes_byxpos_sym, "patching_rect", 1, {4}, {4}},
    };
    for (const row &r : rows) {
        std::vector<t_atom> a = atoms(r.in);
        EXPECT_EQ(r.sort(p, s(r.rect), r.ascending, static_cast<long>(a.size()), a.data()), 0);
        EXPECT_EQ(ids(a), r.out) << r.rect << " " << r.ascending << " " << testing::PrintToString(r.in);
    }
}

TEST_F(jpatcher_sortboxes_test, refuses_a_missing_patcher_array_or_function)
{
    std::vector<t_atom> a = atoms({1, 4});
    // The sort takes its comparison as a generic method pointer, hence the cast.
    const method cmp = fn_cast<method>(jbox_cmpfn_patching_rect_leftright);
    EXPECT_EQ(jpatcher_sortboxes(nullptr, 2, a.data(), cmp), -1);
    EXPECT_EQ(jpatcher_sortboxes(p, 2, nullptr, cmp), -1);
    EXPECT_EQ(jpatcher_sortboxes(p, 2, a.data(), nullptr), -1);
    // A left to right sort would have put 4 before 1, so the unchanged order shows that the
    // refused calls left the array alone.
    EXPECT_EQ(ids(a), (std::vector<int>{1, 4}));
    // One atom, or none, is sorted already: even a number stays a number.
    t_atom one;
    atom_setlong(&one, 3);
    EXPECT_EQ(jpatcher_sortboxes(p, 1, &one, cmp), 0);
    EXPECT_EQ(atom_getlong(&one), 3);
}

// The results are yes or no, not the negative, zero or positive of a qsort comparison. Ascending
// functions answer 1 for equal positions and descending ones 0, so each pair gives opposite
// answers. This matches the reversed ties of the descending sorts.
TEST_F(jpatcher_sortboxes_test, comparisons_read_the_named_rectangle)
{
    auto *one = reinterpret_cast<t_jbox *>(jpatcher_getboxfromid(p, s("obj-1")));
    auto *four = reinterpret_cast<t_jbox *>(jpatcher_getboxfromid(p, s("obj-4")));
    struct row {
        long (*cmp)(t_jbox *, t_jbox *);
        long one_four, four_one, one_one;
    };
    // Obj-4 lies left of obj-1 when patching but right of it in presentation, so the first two
    // lines differ and a function reading the wrong rectangle is caught. Vertically obj-4 is above
    // in both, so those rows cannot tell the rectangles apart.
    const row rows[] = {
        {jbox_cmpfn_patching_rect_leftright, 0, 1, 1},     {jbox_cmpfn_patching_rect_rightleft, 1, 0, 0},
        {jbox_cmpfn_presentation_rect_leftright, 1, 0, 1}, {jbox_cmpfn_presentation_rect_rightleft, 0, 1, 0},
        {jbox_cmpfn_patching_rect_topbottom, 0, 1, 1},     {jbox_cmpfn_patching_rect_bottomtop, 1, 0, 0},
        {jbox_cmpfn_presentation_rect_topbottom, 0, 1, 1}, {jbox_cmpfn_presentation_rect_bottomtop, 1, 0, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(rows[i].cmp(one, four), rows[i].one_four) << i;
        EXPECT_EQ(rows[i].cmp(four, one), rows[i].four_one) << i;
        EXPECT_EQ(rows[i].cmp(one, one), rows[i].one_one) << i;
    }
}

}
