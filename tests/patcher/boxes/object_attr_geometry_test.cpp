/*
 * Checks the helpers that move rectangles, points and sizes in and out of object attributes. A
 * small class exposes its struct members as attributes of four, two and one values, so a test can
 * write through a helper and look at the memory directly, or fill the memory and read through a
 * helper. Each test gets a fresh object, reached through o for the calls and x for the raw
 * members. The kernel has to be initialised before the class is built.
 */
#include "zov/jpatcher_api.h"

#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Attributes of every count the readers meet: four and two doubles, one
// double, and four integers.
struct shapes {
    // The object header must come first, because o and x are the same address seen as two types
    // and the attribute offsets are counted from there.
    t_object ob;
    double four[4];
    double two[2];
    double one;
    t_atom_long ints[4];
};

t_object *new_shapes()
{
    // The static lambda builds and registers the class on the first call, and later calls only
    // allocate. Without it, every test would register the same class name again.
    static t_class *c = [] {
        t_class *k = class_new("accessshapes", nullptr, nullptr, sizeof(shapes), nullptr, 0);
        class_addattr(k, attr_offset_array_new("four", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(shapes, four)));
        class_addattr(k, attr_offset_array_new("two", _sym_float64, 2, 0, nullptr, nullptr, 0,
                                               offsetof(shapes, two)));
        class_addattr(k, attr_offset_new("one", _sym_float64, 0, nullptr, nullptr, offsetof(shapes, one)));
        // Same count as "four" but stored as integers, so a rectangle read from it has to convert
        // the values.
        class_addattr(k, attr_offset_array_new("ints", gensym("atom_long"), 4, 0, nullptr, nullptr, 0,
                                               offsetof(shapes, ints)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

class object_attr_geometry_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        o = new_shapes();
        // x is a second view of the object, not a second owner. TearDown frees it once, through o.
        x = reinterpret_cast<shapes *>(o);
    }
    void TearDown() override { object_free(o); }

    t_object *o = nullptr;
    shapes *x = nullptr;
};

TEST_F(object_attr_geometry_test, records_round_trip_through_attributes_of_their_count)
{
    const t_rect r{1.5, 2.5, 30, 40};
    EXPECT_EQ(object_attr_set_rect(o, s("four"), &r), ERR_NONE);
    // Looking at the struct itself checks the setter separately; a setter and getter that swapped
    // values in the same way would pass a plain round trip.
    EXPECT_EQ(std::vector<double>(x->four, x->four + 4), (std::vector<double>{1.5, 2.5, 30, 40}));
    t_rect rout{};
    EXPECT_EQ(object_attr_get_rect(o, s("four"), &rout), ERR_NONE);
    EXPECT_EQ(rout.width, 30);
    EXPECT_EQ(rout.height, 40);

    object_attr_set_xywh(o, s("four"), 5, 6, 7, 8);
    EXPECT_EQ(std::vector<double>(x->four, x->four + 4), (std::vector<double>{5, 6, 7, 8}));

    const t_pt pt{-3, 4.25};
    EXPECT_EQ(object_attr_setpt(o, s("two"), &pt), ERR_NONE);
    t_pt ptout{};
    EXPECT_EQ(object_attr_getpt(o, s("two"), &ptout), ERR_NONE);
    EXPECT_EQ(ptout.x, -3);
    EXPECT_EQ(ptout.y, 4.25);

    // Points and sizes share the attribute "two", as only the count matters to the helpers. The
    // new values 11 and 12 replace -3 and 4.25, so a write that did nothing would show.
    const t_size size{11, 12};
    EXPECT_EQ(object_attr_setsize(o, s("two"), &size), ERR_NONE);
    t_size sizeout{};
    EXPECT_EQ(object_attr_getsize(o, s("two"), &sizeout), ERR_NONE);
    EXPECT_EQ(sizeout.width, 11);
    EXPECT_EQ(sizeout.height, 12);
}

TEST_F(object_attr_geometry_test, integer_values_are_read_as_floats)
{
    // The integers go straight into the struct, so the conversion being tested happens entirely on
    // the read.
    x->ints[0] = 1;
    x->ints[1] = 2;
    x->ints[2] = 3;
    x->ints[3] = 4;
    t_rect r{};
    EXPECT_EQ(object_attr_get_rect(o, s("ints"), &r), ERR_NONE);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.height, 4);
}

// Having enough values is not sufficient: "four" could fill a point, yet the pair readers refuse
// it. An attribute that does not exist is refused by all three readers.
TEST_F(object_attr_geometry_test, readers_leave_the_output_alone_unless_the_count_is_exact)
{
    struct {
        const char *attr;
        bool rect_ok;
        bool pair_ok;
    } cases[] = {
        {"four", true, false},
        {"two", false, true},
        {"one", false, false},
        {"nosuchattribute", false, false},
    };
    for (const auto &c : cases) {
        // The 9s are markers that appear in no attribute here, so a refused read that still wrote
        // something would be noticed.
        t_rect r{9, 9, 9, 9};
        t_pt pt{9, 9};
        t_size size{9, 9};
        EXPECT_EQ(object_attr_get_rect(o, s(c.attr), &r) == ERR_NONE, c.rect_ok) << c.attr;
        EXPECT_EQ(object_attr_getpt(o, s(c.attr), &pt) == ERR_NONE, c.pair_ok) << c.attr;
        EXPECT_EQ(object_attr_getsize(o, s(c.attr), &size) == ERR_NONE, c.pair_ok) << c.attr;
        // Outputs are checked only for refused reads, because an accepted read is meant to
        // overwrite them. For "four", that means the point and the size keep their 9s while the
        // rectangle does not.
        if (!c.rect_ok) {
            EXPECT_EQ(r.x, 9) << c.attr;
        }
        if (!c.pair_ok) {
            EXPECT_EQ(pt.y, 9) << c.attr;
            EXPECT_EQ(size.height, 9) << c.attr;
        }
    }
}

TEST_F(object_attr_geometry_test, missing_object_name_or_record_gives_minus_one)
{
    t_rect r{9, 9, 9, 9};
    t_pt pt{9, 9};
    t_size size{9, 9};
    EXPECT_EQ(object_attr_get_rect(nullptr, s("four"), &r), -1);
    EXPECT_EQ(object_attr_get_rect(o, nullptr, &r), -1);
    EXPECT_EQ(object_attr_get_rect(o, s("four"), nullptr), -1);
    EXPECT_EQ(object_attr_getpt(nullptr, s("two"), &pt), -1);
    EXPECT_EQ(object_attr_getpt(o, s("two"), nullptr), -1);
    EXPECT_EQ(object_attr_getsize(o, nullptr, &size), -1);
    EXPECT_EQ(object_attr_getsize(o, s("two"), nullptr), -1);
    EXPECT_EQ(r.x, 9);
    EXPECT_EQ(pt.x, 9);
    EXPECT_EQ(size.width, 9);

    EXPECT_EQ(object_attr_set_rect(nullptr, s("four"), &r), -1);
    EXPECT_EQ(object_attr_set_rect(o, s("four"), nullptr), -1);
    EXPECT_EQ(object_attr_setpt(nullptr, s("two"), &pt), -1);
    EXPECT_EQ(object_attr_setpt(o, s("two"), nullptr), -1);
    EXPECT_EQ(object_attr_setsize(o, s("two"), nullptr), -1);
    // All the arguments are present here and only the attribute is unknown, so the test asks for a
    // failure without fixing which code it is.
    EXPECT_NE(object_attr_set_rect(o, s("nosuchattribute"), &r), ERR_NONE);

    // The result of object_attr_set_xywh is not looked at, so memory has to show the outcome:
    // four[0] starts at 1 and would become 5 if either call wrote.
    x->four[0] = 1;
    object_attr_set_xywh(o, nullptr, 5, 6, 7, 8);
    object_attr_set_xywh(nullptr, s("four"), 5, 6, 7, 8);
    EXPECT_EQ(x->four[0], 1);
}

}
