/*
 * Checks how attributes behave across the array boxes: which of them a box hides, depending on its
 * class name, and how numbers outside an attribute's range are pulled to the nearest limit. Both
 * tests walk a table, build a fresh box for each row and ask it through the attribute calls, with
 * no messages sent or outlets read.
 */
#include "tests/objects/data/array/array_support.h"

#include "zov/attr_args.h"

namespace {

using namespace zov_test;

class ArrayFamilyTest : public array_test {};

TEST_F(ArrayFamilyTest, a_box_hides_the_attributes_its_name_does_not_use)
{
    // Hidden means both disabled and invisible, and shown means neither. Array.fill and
    // array.random are opposites here: the first hides seed, range and urn and shows mode, the
    // second does the reverse.
    const struct {
        const char *classname;
        std::vector<const char *> hidden;
        std::vector<const char *> shown;
    } rows[] = {
        {"array.tolist", {}, {"flatten", "prefersym"}},
        {"array.tosymbol", {"flatten", "prefersym"}, {}},
        {"array.tostring", {"flatten", "prefersym"}, {}},
        {"array.fill", {"seed", "range", "urn"}, {"mode"}},
        {"array.random", {"mode"}, {"seed", "range", "urn"}},
        {"array.push", {}, {"wrapmode"}},
        {"array.unshift", {}, {"wrapmode"}},
        {"array.pop", {"wrapmode"}, {}},
        {"array.shift", {"wrapmode"}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.classname);
        box_object x(row.classname, "");
        ASSERT_NE(x.get(), nullptr);
        for (const char *name : row.hidden) {
            EXPECT_EQ(object_attr_getdisabled(x.get(), gensym(name)), 1) << name;
            EXPECT_EQ(object_attr_getinvisible(x.get(), gensym(name)), 1) << name;
        }
        for (const char *name : row.shown) {
            EXPECT_EQ(object_attr_getdisabled(x.get(), gensym(name)), 0) << name;
            EXPECT_EQ(object_attr_getinvisible(x.get(), gensym(name)), 0) << name;
        }
    }
}

TEST_F(ArrayFamilyTest, number_attributes_keep_to_their_limits)
{
    // Set is the value written and read the one expected back. Below the range the lower limit
    // wins, so an offset of -3 reads 0 and a framelength of -9 reads -1; above it the upper one
    // does, so a flatten mode of 5 reads 1. Values within range, such as an offset of 7, pass
    // unchanged.
    const struct {
        const char *box; // class name, then its text
        const char *args;
        const char *attribute;
        t_atom_long set;
        t_atom_long read;
    } rows[] = {
        {"array.indexof", "", "offset", -3, 0},
        {"array.indexof", "", "offset", 7, 7},
        {"array.flatten", "", "mode", 5, 1},
        {"array.flatten", "", "mode", -1, 0},
        {"array.sort", "", "simple", 9, 2},
        {"array.tobuffer", "", "frameoffset", -4, 0},
        {"array.tobuffer", "", "framelength", -9, -1},
        {"array.tobuffer", "", "channelstart", -2, 0},
        {"array.frombuffer", "", "frameoffset", -4, 0},
        {"array.frombuffer", "", "framelength", -9, -1},
        {"array.frombuffer", "", "channelstart", -1, 0},
        {"array.frombuffer", "", "channelcount", -5, -1},
        {"array.frombuffer", "", "channelcount", 3, 3},
        {"array.frombuffer", "@channelcount -8", "channelcount", 2, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.box) + " " + row.attribute + " " + std::to_string(row.set));
        box_object x(row.box, row.args);
        ASSERT_NE(x.get(), nullptr);
        // Needs a name because the setter takes the address of its atoms.
        t_atom v = L(row.set);
        object_attr_setvalueof(x.get(), gensym(row.attribute), 1, &v);
        EXPECT_EQ(object_attr_getlong(x.get(), gensym(row.attribute)), row.read);
    }
    // Takes the other way in: the value comes from the box's text while it is being made, not from
    // a later set.
    box_object made("array.indexof", "@offset -2");
    EXPECT_EQ(object_attr_getlong(made.get(), gensym("offset")), 0) << "box arguments keep to them too";
}

}
