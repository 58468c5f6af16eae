/*
 * Checks the link between an object's own range attributes and the range in its parameter record,
 * in both directions. Each link test builds a small box class around ranged_box, differing in the
 * t_param_mappable_info it declares, then makes an object, enables its parameter and changes one
 * side to see what the other does. The remaining tests cover the toggle item helpers and a class
 * that cannot have a link.
 */
#include "zov/parameter.h"

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_object.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A box with a value and a range of its own: "size", or "low" and "high".
struct ranged_box {
    // Must stay the first member, because pointers are cast freely between ranged_box and
    // t_object.
    t_object ob;
    void *obex;
    double value;
    t_atom_long size;
    double low, high;
    // Counts each call of size_set, so a change that bounces back from the parameter shows up as a
    // second call.
    long size_sets;
};

// Allocates the atom through atom_alloc and leaves it to the caller to free.
t_zov_err ranged_get(ranged_box *x, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    return ERR_NONE;
}

t_zov_err ranged_set(ranged_box *x, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return ERR_NONE;
}

// Counts the call even when no value comes with it, so an empty echo would be seen too.
t_zov_err size_set(ranged_box *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->size = atom_getlong(av);
    ++x->size_sets;
    return ERR_NONE;
}

// A box class with a real value, declared with the given link.
t_class *ranged_class(const char *name, t_param_mappable_info info)
{
    t_class *c = class_new(
        name,
        fn_cast<method>(+[](t_symbol *s, long, t_atom *) -> void * {
            // One captureless lambda serves every class built here, so it finds its class by the
            // name it was called with. The unary plus turns it into the plain function pointer
            // that fn_cast needs.
            t_class *cls = class_findbyname(_sym_box, s);
            auto *x = static_cast<ranged_box *>(object_alloc(cls));
            // A size of 128 matches the integer range 0 to 127, as the size link counts from 0.
            x->size = 128;
            x->high = 1;
            return x;
        }),
        nullptr, sizeof(ranged_box), nullptr, ATOM_VARARGS, 0);
    class_obexoffset_set(c, offsetof(ranged_box, obex));
    // These two methods give the class a real value. Without them no link is made, as the last
    // test here shows.
    class_addmethod(c, fn_cast<method>(ranged_get), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(ranged_set), "setvalueof", ATOM_PRIVATE, 0);
    // Only "size" has a setter of its own; "low" and "high" are written straight to their offsets,
    // so a change to them reaches the parameter through the link alone.
    class_addattr(c, attr_offset_new("size", _sym_long, 0, nullptr, fn_cast<method>(size_set),
                                     offsetof(ranged_box, size)));
    class_addattr(c, attr_offset_new("low", _sym_float64, 0, nullptr, nullptr, offsetof(ranged_box, low)));
    class_addattr(c, attr_offset_new("high", _sym_float64, 0, nullptr, nullptr, offsetof(ranged_box, high)));
    class_register(_sym_box, c);
    // Comes after the value methods and attributes, since the link depends on the former and
    // refers to the latter by name.
    class_parameter_mappable(c, &info);
    return c;
}

struct LinkTest : ::testing::Test {
    static void SetUpTestSuite() { kernel_init(); }

    void TearDown() override
    {
        // Objects go after each test but their classes stay registered, so each test uses a class
        // name of its own.
        for (t_object *o : made)
            object_free(o);
    }

    ranged_box *make(const char *classname)
    {
        auto *o = static_cast<t_object *>(object_new_typed(_sym_box, sym(classname), 0, nullptr));
        made.push_back(o);
        // The parameter is switched on here so that tests can read and change its record straight
        // away.
        object_attr_setlong(o, sym("parameter_enable"), 1);
        return reinterpret_cast<ranged_box *>(o);
    }

    static t_param_object *record(ranged_box *x)
    {
        return reinterpret_cast<t_param_object *>(object_parameter_getparameter(&x->ob));
    }

    static void set_range(ranged_box *x, double lo, double hi)
    {
        t_atom range[2];
        atom_setfloat(&range[0], lo);
        atom_setfloat(&range[1], hi);
        // Goes through the record's attribute rather than its fields, so that the link gets to see
        // the change.
        object_attr_setvalueof(record(x), sym("parameter_range"), 2, range);
    }

    std::vector<t_object *> made;
};

TEST_F(LinkTest, a_read_only_link_keeps_its_range)
{
    // The static builds the class once per process, so a repeated run of the test does not
    // register the name again.
    static const t_class *c = ranged_class("paramlinkkind4", {4, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                              nullptr, nullptr});
    ASSERT_NE(c, nullptr);
    ranged_box *x = make("paramlinkkind4");
    t_param_object *r = record(x);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parameter_type, PARAM_TYPE_INT);
    EXPECT_EQ(r->parameter_mmin, 0);
    EXPECT_EQ(r->parameter_mmax, 127);
    // The limits come from the link, so the request for 10 to 20 is dropped and 0 to 127 stays.
    set_range(x, 10, 20);
    EXPECT_EQ(r->parameter_mmin, 0);
    EXPECT_EQ(r->parameter_mmax, 127);
}

TEST_F(LinkTest, a_size_link_keeps_size_and_range_one)
{
    static const t_class *c = ranged_class("paramlinksize", {0x10 | 6, 2, sym("size"), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr});
    ASSERT_NE(c, nullptr);
    ranged_box *x = make("paramlinksize");
    t_param_object *r = record(x);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->parameter_type, PARAM_TYPE_INT);

    x->size_sets = 0;
    // The range 0 to 63 has 64 steps, so the size becomes maximum + 1 = 64. Going the other way
    // below, a size of 10 gives the range 0 to 9.
    set_range(x, 0, 63);
    EXPECT_EQ(x->size, 64);
    EXPECT_EQ(x->size_sets, 1); // the object's answer did not come back as a second change
    EXPECT_EQ(r->parameter_mmin, 0);
    EXPECT_EQ(r->parameter_mmax, 63);

    object_attr_setlong(&x->ob, sym("size"), 10);
    EXPECT_EQ(x->size, 10);
    EXPECT_EQ(r->parameter_mmin, 0);
    EXPECT_EQ(r->parameter_mmax, 9);

    long ac = 0;
    t_atom *av = nullptr;
    // Reads the range back through the object's link into two newly allocated atoms, which the
    // caller frees.
    ASSERT_EQ(object_parameter_range_from_minmax(&x->ob, PARAM_TYPE_INT, &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av + 1), 9);
    sysmem_freeptr(av);
}

TEST_F(LinkTest, a_minimum_attribute_passes_its_value_to_the_parameter)
{
    static const t_class *c = ranged_class("paramlinkminmax", {0x10, 1, sym("low"), sym("high"), nullptr, nullptr,
                                                               nullptr, nullptr, nullptr});
    ASSERT_NE(c, nullptr);
    ranged_box *x = make("paramlinkminmax");
    object_attr_setlong(record(x), sym("parameter_type"), PARAM_TYPE_FLOAT);
    // Each limit passes over as it is, with no offset of one as in a size link.
    object_attr_setfloat(&x->ob, sym("low"), 5);
    EXPECT_EQ(x->low, 5);
    EXPECT_EQ(record(x)->parameter_mmin, 5);
    object_attr_setfloat(&x->ob, sym("high"), 50);
    EXPECT_EQ(record(x)->parameter_mmax, 50);
}

// The link stores this function and low_high_set as untyped pointers, so the compiler cannot check
// their signatures. Both limits are read in one call, which is why a change to one watched
// attribute also brings the other up to date.
t_zov_err low_high_get(t_object *o, double *lo, double *hi)
{
    auto *x = reinterpret_cast<ranged_box *>(o);
    *lo = x->low;
    *hi = x->high;
    return ERR_NONE;
}

t_zov_err low_high_set(t_object *o, double lo, double hi)
{
    auto *x = reinterpret_cast<ranged_box *>(o);
    x->low = lo;
    x->high = hi;
    return ERR_NONE;
}

TEST_F(LinkTest, a_watched_attribute_moves_the_parameter_range)
{
    static const t_class *c =
        ranged_class("paramlinkwatch", {0x10 | 6, 3, reinterpret_cast<void *>(low_high_get),
                                        reinterpret_cast<void *>(low_high_set), sym("high"), nullptr, nullptr,
                                        nullptr, nullptr});
    ASSERT_NE(c, nullptr);
    // The declared link is kept as an attribute of the class itself, and that attribute records
    // which name is watched. The lookup takes a non-const class, hence the cast.
    t_object *link = class_attr_get(const_cast<t_class *>(c), sym("##parameter_minmax##"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(object_attr_getsym(link, sym("override_watch")), sym("high"));

    ranged_box *x = make("paramlinkwatch");
    t_param_object *r = record(x);
    ASSERT_NE(r, nullptr);
    object_attr_setfloat(&x->ob, sym("high"), 50);
    EXPECT_EQ(r->parameter_mmax, 50);
    object_attr_setfloat(&x->ob, sym("low"), 7); // not watched: the range stays
    EXPECT_EQ(r->parameter_mmin, 0);
    // A change to the watched "high" reads both limits again, so the 7 stored in "low" earlier
    // arrives only now, together with 60.
    object_attr_setfloat(&x->ob, sym("high"), 60);
    EXPECT_EQ(r->parameter_mmin, 7);
    EXPECT_EQ(r->parameter_mmax, 60);
}

TEST_F(LinkTest, toggle_items_are_numbers_or_words)
{
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_parameter_enum_toggle_offon(nullptr, &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), sym("off"));
    EXPECT_EQ(atom_getsym(av + 1), sym("on"));
    sysmem_freeptr(av);
    // Both are reset because av still points at freed atoms, and a nonzero count with a pointer
    // would be passed in as existing storage.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(object_parameter_enum_toggle_zeroone(nullptr, &ac, &av), ERR_NONE);
    EXPECT_EQ(atom_gettype(av), ATOM_LONG);
    EXPECT_EQ(atom_getlong(av + 1), 1);
    sysmem_freeptr(av);
    EXPECT_EQ(object_parameter_enum_toggle_offon(nullptr, nullptr, nullptr), ERR_FAILED);
}

TEST_F(LinkTest, a_class_without_a_real_value_gets_no_link)
{
    t_class *c = class_new("paramlinknovalue", nullptr, nullptr, sizeof(ranged_box), nullptr, 0);
    class_parameter_init(c);
    t_param_mappable_info info{4, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Success here does not mean that a link exists: the class lacks getvalueof and setvalueof, so
    // no range attribute is added and parameter_mappable is hidden.
    EXPECT_EQ(class_parameter_mappable(c, &info), ERR_NONE);
    EXPECT_EQ(class_attr_get(c, sym("##parameter_minmax##")), nullptr);
    EXPECT_EQ(object_attr_getlong(class_attr_get(c, sym("parameter_mappable")), sym("invisible")), 1);
}

}
