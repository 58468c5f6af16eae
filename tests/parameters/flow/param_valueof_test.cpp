/*
 * Checks the valueof attribute of a parameter's owner from both sides. A read has to return the
 * value the owner holds, made whole for int and enum types. A write has to land in the record's
 * automation value, clipped to the range and taken back through the exponent curve. The fixture
 * gives each test a patcher with one owner and its record; shape() sets type, range and exponent
 * on the record, while the attribute itself is read and written on the owner.
 */
#include "parameters/flow/param_state.h"
#include "parameters/record/param_object.h"

#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct valueof_test : ::testing::Test {
    void SetUp() override
    {
        owner = param_owner(p.patcher());
        r = param_record(owner);
        ASSERT_NE(r, nullptr);
    }

    void shape(long type, double lo, double hi, double exponent)
    {
        object_attr_setlong(r, sym("parameter_type"), type);
        t_atom a[2];
        atom_setfloat(a, lo);
        atom_setfloat(a + 1, hi);
        object_attr_setvalueof(r, sym("parameter_range"), 2, a);
        object_attr_setfloat(r, sym("parameter_exponent"), exponent);
    }

    // The attribute's answer, or NAN when it gives none.
    double read()
    {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(&owner->ob, sym("valueof"), &ac, &av) != ERR_NONE || ac != 1) {
            sysmem_freeptr(av);
            return NAN;
        }
        double v = atom_getfloat(av);
        sysmem_freeptr(av);
        return v;
    }

    // Declared before the patcher, so it is built before it and destroyed after it.
    sched_driver sched;
    patcher_fixture p;
    param_test_box *owner = nullptr;
    t_param_object *r = nullptr;
};

TEST_F(valueof_test, a_read_gives_the_owners_value_whole_for_int_and_enum)
{
    struct row {
        const char *what;
        long type;
        double held;
        double read;
    };
    const row rows[] = {
        {"float", PARAM_TYPE_FLOAT, 3.7, 3.7},
        {"int", PARAM_TYPE_INT, 3.7, 3.0},
        {"enum", PARAM_TYPE_ENUM, 1.2, 1.0},
        {"int below zero", PARAM_TYPE_INT, -0.5, -1.0},
    };
    // The int row of -0.5 expects -1: the value is floored, where cutting off the fraction would
    // give 0.
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        shape(c.type, -10, 10, 1);
        owner->value = c.held;
        EXPECT_DOUBLE_EQ(read(), c.read);
    }
}

TEST_F(valueof_test, a_write_clips_then_takes_the_value_back_through_the_curve)
{
    struct row {
        double lo, hi, exponent;
        double written;
        double automation;
    };
    const row rows[] = {
        {0, 100, 2, 25, 50},
        {0, 100, 1, 25, 25},
        {0, 100, 2, 400, 100},
        {0, 100, 2, -5, 0},
        {10, 10, 2, 10, 10}, // no width: no curve to take back
    };
    // With range 0 to 100 and exponent 2, a written 25 is 0.25 of the width; its square root is
    // 0.5, so the automation value is 50. 400 and -5 are clipped to 100 and 0 first.
    for (const row &c : rows) {
        SCOPED_TRACE(c.written);
        shape(PARAM_TYPE_FLOAT, c.lo, c.hi, c.exponent);
        object_attr_setfloat(&owner->ob, sym("valueof"), c.written);
        EXPECT_NEAR(r->parameter_automation_value, c.automation, 1e-9);
    }
}

TEST_F(valueof_test, a_write_while_the_record_converts_is_ignored)
{
    shape(PARAM_TYPE_FLOAT, 0, 100, 1);
    object_attr_setfloat(&owner->ob, sym("valueof"), 30);
    // Proves that writes arrive in the normal state; without it an unchanged 30 below would show
    // nothing.
    ASSERT_DOUBLE_EQ(r->parameter_automation_value, 30);
    for (long code : {PARAM_STATE_VALUEOF, PARAM_STATE_CONVERT}) {
        SCOPED_TRACE(code);
        param_state_scope state(r, code | PARAM_STATE_REPORT);
        object_attr_setfloat(&owner->ob, sym("valueof"), 70);
        EXPECT_DOUBLE_EQ(r->parameter_automation_value, 30);
    }
}

}
