/*
 * Calls the by-name parameter functions on a patcher and checks plain, extended and normalised
 * access, as well as the questions whether a box is a parameter or could be mapped. add() makes a
 * box whose record gets a long name, which is then the key for reads and writes; ranged() makes an
 * object without parameter mode, which enable() can turn on. The current value sits in the box,
 * while type, range and flags sit in the record, so tests prepare either side directly and then
 * ask through the patcher. Failures are checked by the return code and often by what was left
 * untouched.
 */
#include "zov/parameter_api.h"

#include "core/object/messages/dispatch.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A box class with a parameter mode that can be switched and a declared
// range, as a slider has.
struct ranged_box {
    t_object ob;
    void *obex;
    double value;
    // Published below as the attribute "##parameter_hasminmax##". For a box that is not yet a
    // parameter it decides whether it could be mapped.
    char hasminmax;
};

t_class *s_ranged = nullptr;

void *ranged_new(t_symbol *, long, t_atom *)
{
    return object_alloc(s_ranged);
}

// atom_alloc either takes the caller's atoms or allocates, and the flag saying which is not wanted
// here, hence the null. If it allocated, the caller frees.
t_zov_err ranged_get(ranged_box *x, long *ac, t_atom **av)
{
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setfloat(*av, x->value);
    return ERR_NONE;
}

// An empty write keeps the old value and still reports success.
t_zov_err ranged_set(ranged_box *x, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return ERR_NONE;
}

struct ParameterApiTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        param_load_box_init();
        s_ranged = class_new("accessrangedbox", fn_cast<method>(ranged_new), nullptr, sizeof(ranged_box), nullptr,
                             ATOM_VARARGS, 0);
        class_obexoffset_set(s_ranged, offsetof(ranged_box, obex));
        class_addmethod(s_ranged, fn_cast<method>(ranged_get), "getvalueof", ATOM_PRIVATE, 0);
        class_addmethod(s_ranged, fn_cast<method>(ranged_set), "setvalueof", ATOM_PRIVATE, 0);
        class_addattr(s_ranged, attr_offset_new("##parameter_hasminmax##", _sym_char, 0, nullptr, nullptr,
                                                offsetof(ranged_box, hasminmax)));
        // Brings in the parameter attributes, such as parameter_enable, that the tests set on this
        // class without its declaring them. It runs before the registration, like the other
        // additions to the class.
        class_parameter_init(s_ranged);
        class_register(_sym_box, s_ranged);
    }

    // Runs before the fixture's members are destroyed, so these objects go while p still exists,
    // also when an ASSERT has ended the test early.
    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
    }

    param_test_box *add(const char *name)
    {
        param_test_box *x = param_owner(p.patcher());
        object_attr_setsym(param_record(x), sym("parameter_longname"), sym(name));
        return x;
    }

    ranged_box *ranged(char hasminmax)
    {
        auto *x = static_cast<ranged_box *>(object_new_typed(_sym_box, sym("accessrangedbox"), 0, nullptr));
        x->hasminmax = hasminmax;
        made.push_back(&x->ob);
        return x;
    }

    // Parameter mode on, as a float parameter.
    static void enable(ranged_box *x)
    {
        // The mode goes on first, because the next line writes to the parameter the object has
        // through it.
        object_attr_setlong(x, sym("parameter_enable"), 1);
        object_attr_setlong(object_parameter_getparameter(&x->ob), sym("parameter_type"), PARAM_TYPE_FLOAT);
    }

    patcher_fixture p;
    std::vector<t_object *> made;
};

TEST_F(ParameterApiTest, a_plain_write_takes_a_nearly_whole_number_whole)
{
    param_test_box *x = add("gain");
    struct row {
        double given;
        double set;
    };
    // 2.9999999 is 0.0000001 away from 3 and snaps to it; 2.99 is 0.01 away and stays.
    // 100.00000001 shows the snap from above, 64 that a whole number passes unchanged.
    for (const row &r : {row{2.9999999, 3}, row{2.99, 2.99}, row{100.00000001, 100}, row{64, 64}}) {
        t_atom a;
        atom_setfloat(&a, r.given);
        ASSERT_EQ(parameter_api_setvalue(p.patcher(), sym("gain"), 1, &a), ERR_NONE);
        EXPECT_DOUBLE_EQ(x->value, r.set) << r.given;
    }
}

TEST_F(ParameterApiTest, a_write_needs_a_hub_a_known_name_and_a_value)
{
    param_test_box *x = add("gain");
    // A value that none of the calls carries, so that the last check notices a write that got
    // through despite its error.
    x->value = 7;
    t_atom a;
    atom_setfloat(&a, 1);
    EXPECT_EQ(parameter_api_setvalue(p.patcher(), sym("none"), 1, &a), ERR_FAILED);
    EXPECT_EQ(parameter_api_setvalue(nullptr, sym("gain"), 1, &a), ERR_FAILED);
    EXPECT_EQ(parameter_api_setvalue(p.patcher(), sym("gain"), 0, &a), ERR_FAILED);
    EXPECT_EQ(parameter_api_setvalue_ext(p.patcher(), sym("none"), 1, &a), ERR_FAILED);
    EXPECT_EQ(x->value, 7);
}

TEST_F(ParameterApiTest, an_extended_write_hands_the_list_to_the_owner)
{
    param_test_box *x = add("gain");
    x->sent->clear();
    t_atom a[2];
    atom_setfloat(a, 2.9999999);
    atom_setsym(a + 1, sym("rest"));
    ASSERT_EQ(parameter_api_setvalue_ext(p.patcher(), sym("gain"), 2, a), ERR_NONE);
    // Has to be an ASSERT: back() on an empty vector is undefined.
    ASSERT_FALSE(x->sent->empty());
    EXPECT_DOUBLE_EQ(x->sent->back(), 2.9999999); // no snapping: the owner decides
}

TEST_F(ParameterApiTest, a_read_gives_the_current_value_in_the_callers_atoms)
{
    param_test_box *x = add("gain");
    x->value = 42.5;
    t_atom mine;
    // Starts as a long, so the float type found later proves that the atom was overwritten.
    atom_setlong(&mine, 0);
    // A count of 1 with a pointer offers room for one atom; the reader must fill it and keep the
    // pointer.
    long ac = 1;
    t_atom *av = &mine;
    ASSERT_EQ(parameter_api_getvalue(p.patcher(), sym("gain"), &ac, &av), ERR_NONE);
    EXPECT_EQ(av, &mine);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_gettype(&mine), ATOM_FLOAT);
    EXPECT_DOUBLE_EQ(atom_getfloat(&mine), 42.5);

    // Without storage the reader allocates.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(parameter_api_getvalue(p.patcher(), sym("gain"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 42.5);
    sysmem_freeptr(av);
}

TEST_F(ParameterApiTest, a_read_fails_untouched_without_a_loaded_known_parameter)
{
    param_test_box *x = add("gain");
    t_atom mine;
    atom_setlong(&mine, 9);
    long ac = 1;
    t_atom *av = &mine;
    EXPECT_EQ(parameter_api_getvalue(p.patcher(), sym("none"), &ac, &av), ERR_FAILED);
    EXPECT_EQ(parameter_api_getvalue(nullptr, sym("gain"), &ac, &av), ERR_FAILED);
    // The name is still known, so the third failure comes from the loaded flag alone. It is set
    // back at the end, before the box is torn down.
    param_record(x)->loaded = 0;
    EXPECT_EQ(parameter_api_getvalue(p.patcher(), sym("gain"), &ac, &av), ERR_FAILED);
    EXPECT_EQ(atom_gettype(&mine), ATOM_LONG);
    EXPECT_EQ(atom_getlong(&mine), 9);
    param_record(x)->loaded = 1;
}

TEST_F(ParameterApiTest, a_normalised_read_maps_the_automation_value_into_the_range)
{

    param_test_box *f = add("cutoff");
    t_param_object *fr = param_record(f);
    object_attr_setfloat(fr, sym("parameter_mmin"), 0);
    object_attr_setfloat(fr, sym("parameter_mmax"), 127);

    param_test_box *m = add("mode");
    t_param_object *mr = param_record(m);
    object_attr_setlong(mr, sym("parameter_type"), PARAM_TYPE_ENUM);
    // Five items have the indexes 0 to 4, so index 3 gives 3 / 4 = 0.75.
    t_atom items[5];
    for (int i = 0; i < 5; ++i)
        atom_setsym(items + i, sym(("item" + std::to_string(i)).c_str()));
    object_attr_setvalueof(mr, sym("parameter_enum"), 5, items);

    struct row {
        t_param_object *record;
        const char *name;
        double automation;
        double normalised;
    };
    // For the range 0 to 127, 63.5 is the middle and gives 0.5; 200 and -3 lie outside and are
    // held at 1 and 0.
    for (const row &r : {row{mr, "mode", 3, 0.75}, row{fr, "cutoff", 200, 1}, row{fr, "cutoff", 63.5, 0.5},
                         row{fr, "cutoff", -3, 0}}) {
        // Written straight into the field, so values outside the range get there too.
        r.record->parameter_automation_value = r.automation;
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(parameter_api_getnormalizedvalue(p.patcher(), sym(r.name), &ac, &av), ERR_NONE) << r.name;
        ASSERT_EQ(ac, 1);
        EXPECT_DOUBLE_EQ(atom_getfloat(av), r.normalised) << r.name << " " << r.automation;
        sysmem_freeptr(av);
    }
}

TEST_F(ParameterApiTest, a_normalised_read_of_a_blob_or_unknown_name_fails_and_fills_nothing)
{
    param_test_box *b = add("data");
    object_attr_setlong(param_record(b), sym("parameter_type"), PARAM_TYPE_BLOB);
    // Makes sure the type was taken over; otherwise the failure for "data" would say nothing about
    // blobs.
    ASSERT_EQ(param_record(b)->parameter_type, PARAM_TYPE_BLOB);
    for (const char *name : {"data", "none"}) {
        long ac = 0;
        t_atom *av = nullptr;
        EXPECT_EQ(parameter_api_getnormalizedvalue(p.patcher(), sym(name), &ac, &av), ERR_FAILED) << name;
        EXPECT_EQ(ac, 0);
        EXPECT_EQ(av, nullptr);
    }
}

TEST_F(ParameterApiTest, an_extended_read_gives_the_owners_value)
{
    param_test_box *x = add("gain");
    x->value = 5.25;
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(parameter_api_getvalue_ext(p.patcher(), sym("gain"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 5.25);
    sysmem_freeptr(av);
    // Back to the state without storage, since the old atoms are freed; the unknown name must
    // leave the count at 0.
    ac = 0;
    av = nullptr;
    EXPECT_EQ(parameter_api_getvalue_ext(p.patcher(), sym("none"), &ac, &av), ERR_FAILED);
    EXPECT_EQ(ac, 0);
}

TEST_F(ParameterApiTest, the_first_record_of_a_name_that_is_not_bogus_answers)
{
    param_test_box *first = add("twin");
    param_test_box *second = add("other");
    // The hub keeps long names unique: the clash is made on the records.
    param_record(second)->parameter_longname = sym("twin");
    param_hub_renamed(param_record(second)); // as the loader's own writes announce it
    first->value = 1;
    second->value = 2;
    // With the first record marked, the read passes it by and finds the 2 of the second; the two
    // different values show which one answered.
    param_record(first)->parameter_bogus = 1;
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(parameter_api_getvalue(p.patcher(), sym("twin"), &ac, &av), ERR_NONE);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 2);
    sysmem_freeptr(av);
    param_record(first)->parameter_bogus = 0;
}

TEST_F(ParameterApiTest, boxes_are_classified_by_their_parameter)
{
    t_jbox *box = nullptr;
    param_test_box *x = param_owner(p.patcher(), &box);
    object_attr_setsym(param_record(x), sym("parameter_longname"), sym("level"));
    t_object *b = &box->b_ob;
    EXPECT_EQ(parameter_api_objectisparameter(p.patcher(), b), 1);
    EXPECT_EQ(parameter_api_objectisparameter(p.patcher(), &x->ob), 1);
    EXPECT_EQ(parameter_api_objectisparameter(nullptr, b), 0);
    EXPECT_EQ(parameter_api_objectisparameter(p.patcher(), nullptr), 0);
    EXPECT_EQ(parameter_api_getparamname(p.patcher(), b), sym("level"));
    EXPECT_EQ(parameter_api_getparamname(nullptr, b), nullptr);
    EXPECT_EQ(parameter_api_objectismappable(p.patcher(), b, 0), 1);

    for (int type : {PARAM_TYPE_BLOB, PARAM_TYPE_FILE}) {
        object_attr_setlong(param_record(x), sym("parameter_type"), type);
        EXPECT_EQ(parameter_api_objectisparameter(p.patcher(), b), 0) << type;
        EXPECT_EQ(parameter_api_getparamname(p.patcher(), b), nullptr) << type;
    }
    // An accepted type again, so that the 0 that follows is due to the bogus flag and not to the
    // type.
    object_attr_setlong(param_record(x), sym("parameter_type"), PARAM_TYPE_INT);
    param_record(x)->parameter_bogus = 1;
    EXPECT_EQ(parameter_api_objectisparameter(p.patcher(), b), 0);
    param_record(x)->parameter_bogus = 0;
}

TEST_F(ParameterApiTest, an_object_taken_out_of_mapping_is_never_mappable)
{
    ranged_box *x = ranged(1);
    enable(x);
    ASSERT_EQ(parameter_api_objectisparameter(p.patcher(), &x->ob), 1);
    object_attr_setlong(x, sym("parameter_mappable"), 0);
    // Asked with the last argument 1, which also counts objects that could become parameters; even
    // so the answer is 0.
    EXPECT_EQ(parameter_api_objectismappable(p.patcher(), &x->ob, 1), 0);
    object_attr_setlong(x, sym("parameter_mappable"), 1);
    EXPECT_EQ(parameter_api_objectismappable(p.patcher(), &x->ob, 0), 1);
}

TEST_F(ParameterApiTest, mappability_and_enable_state_follow_mode_and_range)
{
    struct row {
        bool enabled;
        char hasminmax;
        bool hidden;
        long mappable_plain;
        long mappable_potential;
        long state;
    };
    const row rows[] = {
        {false, 1, false, 0, 1, 2}, // could become a parameter
        {false, 0, false, 0, 0, 0}, // no range: cannot
        {true, 1, false, 1, 1, 3},  // a parameter whose mode can be switched
        {true, 0, false, 1, 1, 3},
        {true, 1, true, 1, 1, 1}, // always a parameter
    };
    for (const row &r : rows) {
        ranged_box *x = ranged(r.hasminmax);
        if (r.enabled)
            enable(x);
        // Hides the mode switch on this object. Compared with the third row just the state
        // changes, from 3 to 1.
        if (r.hidden)
            object_attr_addattr_parse(x, sym("parameter_enable"), "invisible", _sym_long, 0, "1");
        // Names the row in the messages of the three checks below. The char is cast to print as a
        // number, not as a raw character.
        SCOPED_TRACE(testing::Message() << r.enabled << " " << int(r.hasminmax) << " " << r.hidden);
        EXPECT_EQ(parameter_api_objectismappable(p.patcher(), &x->ob, 0), r.mappable_plain);
        EXPECT_EQ(parameter_api_objectismappable(p.patcher(), &x->ob, 1), r.mappable_potential);
        EXPECT_EQ(parameter_api_getparameterenablestate(p.patcher(), &x->ob), r.state);
    }
    EXPECT_EQ(parameter_api_getparameterenablestate(p.patcher(), nullptr), 0);
    EXPECT_EQ(parameter_api_objectismappable(p.patcher(), nullptr, 1), 0);
}

}
