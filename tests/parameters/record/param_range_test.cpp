/*
 * Checks the arithmetic that moves a parameter value between its forms and keeps it inside its
 * range. A linear value lies between the minimum and the maximum, the exponent bends it into the
 * real value, and the distance is the linear position scaled to 0..1. The tests set range, steps
 * and exponent on a record, call the conversion functions and compare numbers. Others cover the
 * clipping of ranges, ramps over time, initial values and what reaches the owner.
 */
#include "parameters/flow/param_state.h"
#include "parameters/record/param_object.h"

#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct range_test : ::testing::Test {
    void SetUp() override
    {
        owner = param_owner(p.patcher());
        r = param_record(owner);
        ASSERT_NE(r, nullptr);
    }
    // Sets both ends in one call through the attribute setter, so no half-changed range exists in
    // between.
    void range(double lo, double hi)
    {
        t_atom a[2];
        atom_setfloat(a, lo);
        atom_setfloat(a + 1, hi);
        object_attr_setvalueof(r, sym("parameter_range"), 2, a);
    }
    patcher_fixture p;
    param_test_box *owner = nullptr;
    t_param_object *r = nullptr;
};

TEST_F(range_test, steps_snap_to_evenly_spaced_values)
{
    range(0, 10);
    object_attr_setlong(r, sym("parameter_steps"), 3);
    struct row {
        double in, out;
    };
    // Three steps over 0..10 are 10 / (3 - 1) = 5 apart: 0, 5 and 10. 7.4 is 1.48 steps and snaps
    // to 5, 7.6 is 1.52 steps and snaps to 10. Values outside are clipped to the ends.
    for (const row &w : {row{3.9, 5}, row{7.4, 5}, row{7.6, 10}, row{-3, 0}, row{12, 10}}) {
        SCOPED_TRACE(w.in);
        EXPECT_DOUBLE_EQ(param_object_clip_and_step(r, w.in), w.out);
    }
}

TEST_F(range_test, the_exponent_bends_between_linear_and_real)
{
    range(0, 100);
    object_attr_setfloat(r, sym("parameter_exponent"), 2);
    // 100 * (50 / 100)^2 = 25, and the inverse takes the root: 100 * sqrt(0.25) = 50. The distance
    // of the real value 25 is therefore 0.5, not 0.25.
    EXPECT_DOUBLE_EQ(param_object_linear2real(r, 50), 25);
    EXPECT_DOUBLE_EQ(param_object_real2linear(r, 25), 50);
    EXPECT_DOUBLE_EQ(param_object_real2distance(r, 25), 0.5);
    EXPECT_DOUBLE_EQ(param_object_linear2distance(r, 50), 0.5);
    EXPECT_DOUBLE_EQ(param_object_distance2real(r, 0.5), 25);
}

TEST_F(range_test, normalised_values_of_int_records_round_away_from_zero)
{
    object_attr_setlong(r, sym("parameter_type"), PARAM_TYPE_INT);
    range(0, 3);
    // Halfway through 0..3 is 1.5, which an int record rounds to 2.
    EXPECT_DOUBLE_EQ(param_object_distance2real(r, 0.5), 2);
    EXPECT_DOUBLE_EQ(param_round(-1.5), -2);
    EXPECT_DOUBLE_EQ(param_round(1.49), 1);
}

TEST_F(range_test, a_range_without_width_has_one_position)
{
    struct row {
        const char *name;
        long type;
        long steps;
        double exponent;
    };
    // With equal ends, a position computed as (v - min) / (max - min) would be 0 / 0. Each row
    // takes another route through the conversions, and all must give the value 4 and the distance
    // 0.
    const row rows[] = {{"float", PARAM_TYPE_FLOAT, 0, 1}, {"stepped", PARAM_TYPE_FLOAT, 5, 1},
                        {"curved", PARAM_TYPE_FLOAT, 0, 3}, {"int", PARAM_TYPE_INT, 0, 2}};
    for (const row &w : rows) {
        SCOPED_TRACE(w.name);
        object_attr_setlong(r, sym("parameter_type"), w.type);
        range(4, 4);
        object_attr_setlong(r, sym("parameter_steps"), w.steps);
        object_attr_setfloat(r, sym("parameter_exponent"), w.exponent);
        for (double v : {param_object_clip_and_step(r, 9), param_object_linear2real(r, 4),
                         param_object_real2linear(r, 4), param_object_distance2real(r, 0.7)})
            EXPECT_DOUBLE_EQ(v, 4);
        EXPECT_DOUBLE_EQ(param_object_linear2distance(r, 4), 0);
        EXPECT_DOUBLE_EQ(param_object_real2distance(r, 4), 0);
        EXPECT_FALSE(std::isnan(owner->value));
    }
}

TEST_F(range_test, a_minimum_above_the_maximum_clamps_to_the_minimum)
{
    // The fields are written directly so that no setter can put the two ends in order. With the
    // ends crossed, the lower bound wins.
    r->parameter_mmin = 10;
    r->parameter_mmax = 2;
    EXPECT_DOUBLE_EQ(param_object_clip_and_step(r, 5), 10);
    EXPECT_DOUBLE_EQ(param_object_linear2real(r, 0), 10);
}

TEST_F(range_test, int_ranges_span_at_most_255)
{
    object_attr_setlong(r, sym("parameter_type"), PARAM_TYPE_INT);
    object_attr_setlong(r, sym("parameter_mmax"), 1000);
    EXPECT_EQ(r->parameter_mmax, 255);
    // A minimum of -10 would make the span 265, so it comes out as 0, which keeps the span at 255.
    object_attr_setlong(r, sym("parameter_mmin"), -10);
    EXPECT_EQ(r->parameter_mmin, 0);
}

TEST_F(range_test, an_int_value_that_rounds_to_the_current_one_is_written_only_from_the_patcher)
{
    object_attr_setlong(r, sym("parameter_type"), PARAM_TYPE_INT);
    param_object_parameter_dovaval_setter(r, 3);
    // Forgets what the setup sent, so that the checks below see the two scoped writes alone.
    owner->sent->clear();
    {
        // The state holds for as long as the scope object lives, so the braces end the host state
        // before the patcher state begins.
        param_state_scope host(r, PARAM_STATE_HOST | PARAM_STATE_REPORT);
        param_object_parameter_dovaval_setter(r, 3.2);
    }
    EXPECT_TRUE(owner->sent->empty());
    {
        param_state_scope patcher(r, PARAM_STATE_PATCHER | PARAM_STATE_REPORT);
        param_object_parameter_dovaval_setter(r, 3.2);
    }
    EXPECT_EQ(*owner->sent, std::vector<double>{3});
    EXPECT_DOUBLE_EQ(r->parameter_dovaval, 3);
}

TEST_F(range_test, ramps_move_linearly_and_stop_at_the_target)
{
    t_param_ramp ramp{};
    double v = 0;
    // Goes from 0 to 10, starting at time 1000 and lasting 100. At 1050 half of it has passed,
    // giving 5. At 1150 the value stops at 10, and an increment of 0 marks the ramp as finished.
    param_utils_set_rampstate(&ramp, 0, 10, 1000, 100);
    param_utils_update_value_from_rampstate(&v, &ramp, 1050);
    EXPECT_DOUBLE_EQ(v, 5);
    param_utils_update_value_from_rampstate(&v, &ramp, 1150);
    EXPECT_DOUBLE_EQ(v, 10);
    EXPECT_EQ(ramp.increment, 0);

    // A ramp of no length has no slope to compute and must reach its target at once, even at its
    // own start time.
    for (double later : {1000.0, 1300.0}) {
        SCOPED_TRACE(later);
        v = 0;
        param_utils_set_rampstate(&ramp, 0, 10, 1000, 0);
        param_utils_update_value_from_rampstate(&v, &ramp, later);
        EXPECT_DOUBLE_EQ(v, 10);
        EXPECT_EQ(ramp.increment, 0);
    }
}

TEST_F(range_test, an_initial_value_of_a_numeric_record_keeps_its_first_atom)
{
    t_atom a[3];
    atom_setfloat(a, 1);
    atom_setfloat(a + 1, 2);
    atom_setfloat(a + 2, 3);
    object_attr_setvalueof(r, sym("parameter_initial"), 3, a);
    ASSERT_NE(r->initial_value, nullptr);
    EXPECT_EQ(atomarray_getsize(r->initial_value), 1);
    // Setting no atoms removes the initial value, leaving a null pointer and not an empty array.
    object_attr_setvalueof(r, sym("parameter_initial"), 0, nullptr);
    EXPECT_EQ(r->initial_value, nullptr);
}

TEST_F(range_test, the_host_reads_the_value_in_each_form)
{
    range(0, 100);
    object_attr_setfloat(r, sym("parameter_exponent"), 2);
    // The setter takes the linear value. Linear 50 in 0..100 with exponent 2 is 25 as real value
    // and 0.5 as distance, and the owner receives the real one.
    param_object_parameter_dovaval_setter(r, 50);
    struct row {
        long source, form;
        double expected;
    };
    const row rows[] = {{0, 2, 25}, {0, 0, 0.5}, {0, 1, 50}};
    for (const row &w : rows) {
        SCOPED_TRACE(w.form);
        // Starts at a number that no row expects, so a call that leaves it untouched fails the
        // comparison.
        double out = -1;
        EXPECT_EQ(object_parameter_value_get(&owner->ob, w.source, w.form, &out), 0);
        EXPECT_DOUBLE_EQ(out, w.expected);
    }
    EXPECT_DOUBLE_EQ(owner->value, 25);
}

}
