// Queued parameters on an object of their own: each default queued once at
// construction, the list kind clamped for the block and read back clamped
// through the engine's getter while get() keeps what was set, set_value's
// two forms, and a value of the wrong type refused.
#include "kel/attribute.h"
#include "kel/smooth_attribute.h"
#include "min/object.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace {

using orv::kel::info;
using orv::kel::list;

// Builds attributes on a bare object with a queue that the test flushes itself, so the steps
// between setting a value and the block receiving it can be looked at one by one. A propagated
// value waits in the queue until the next flush. What get_atoms reads and what get returns are
// checked separately, because clamping and unpropagated sets make the two differ.
class owner : public orv::min::object<owner> {};

class kel_attribute : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    std::vector<std::string> flush()
    {
        // Emptied first, so the result holds only what this flush ran.
        ran.clear();
        q.flush();
        return ran;
    }
    // The object and the queue are members of the fixture, so they outlive the attributes, which
    // are locals of the test bodies and refer to both.
    owner o;
    orv::kel::queue q;
    std::vector<std::string> ran;
};

using on_off = orv::kel::attribute<bool, orv::min::threadsafe::undefined, orv::min::limit::none>;
using levels = orv::kel::attribute<list, orv::min::threadsafe::undefined, orv::min::limit::none>;

TEST_F(kel_attribute, a_default_is_queued_once_at_construction)
{
    on_off a(&o, info{"on", "On", "Switches"}, true, [this](bool v) { ran.push_back(v ? "on 1" : "on 0"); }, q);
    EXPECT_EQ(flush(), std::vector<std::string>{"on 1"});
    EXPECT_EQ(o.attributes().at("on")->name()->s_name, std::string("on"));
    // An info of three texts names no category, which then reads as empty.
    EXPECT_EQ(o.attributes().at("on")->category()->s_name, std::string(""));
}

TEST_F(kel_attribute, a_list_reaches_the_block_clamped_while_get_keeps_it_as_set)
{
    std::vector<list> given;
    levels a(&o, info{"levels", "Levels", "Sets them", "Mixing"}, list{0.5}, {0.0, 1.0},
             [&given](const list &v) { given.push_back(v); }, q);
    EXPECT_EQ(o.attributes().at("levels")->category()->s_name, std::string("Mixing"));
    // Clamped element by element into 0 to 1: -0.5 becomes 0, 0.5 stays and 2 becomes 1. The
    // default {0.5} was queued earlier and so reaches the block first.
    a.set_value(list{-0.5, 0.5, 2.0}, true);
    q.flush();
    EXPECT_EQ(given, (std::vector<list>{{0.5}, {0.0, 0.5, 1.0}}));
    const orv::min::atoms read = o.attributes().at("levels")->get_atoms();
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(atom_getfloat(&read[0]), 0.0);
    EXPECT_EQ(atom_getfloat(&read[2]), 1.0);
    EXPECT_EQ(std::any_cast<list>(a.get()), (list{-0.5, 0.5, 2.0}));
}

TEST_F(kel_attribute, a_list_shorter_than_its_minimum_is_refused_before_the_queue)
{
    std::vector<list> given;
    // The 2 after the range is the smallest number of elements a set may have.
    levels a(&o, info{"pair", "Pair", "Two of them"}, list{1.0, 1.0}, {0.0, 1.0}, 2,
             [&given](const list &v) { given.push_back(v); }, q);
    // Runs the queued default {1, 1} and drops it, so that given shows only later sets.
    q.flush();
    given.clear();
    zov_test::console_capture console;
    a.set_value(list{0.25}, true);
    q.flush();
    EXPECT_TRUE(given.empty());
    EXPECT_EQ(console.texts(), std::vector<std::string>{"pair: 2 values expected"});
    // The refusal leaves the earlier two values readable; nothing of the short list is stored.
    const orv::min::atoms read = o.attributes().at("pair")->get_atoms();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(atom_getfloat(&read[0]), 1.0);
    a.set_value(list{0.25, 0.5}, true);
    q.flush();
    EXPECT_EQ(given, (std::vector<list>{{0.25, 0.5}}));
}

TEST_F(kel_attribute, set_value_without_propagating_changes_the_cache_only)
{
    on_off a(&o, info{"on", "On", "Switches"}, true, [this](bool v) { ran.push_back(v ? "on 1" : "on 0"); }, q);
    flush();
    // Without propagation the two readings part: get_atoms gives 0 while get still gives true, and
    // the block hears nothing.
    a.set_value(false, false);
    EXPECT_TRUE(flush().empty());
    const orv::min::atoms read = o.attributes().at("on")->get_atoms();
    EXPECT_EQ(atom_getlong(&read[0]), 0);
    EXPECT_EQ(std::any_cast<bool>(a.get()), true) << "the engine attribute kept its value";
    a.set_value(false, true);
    EXPECT_EQ(flush(), std::vector<std::string>{"on 0"});
    // any_cast wants the exact type, so an int is not taken for a bool and the call throws before
    // anything is queued.
    EXPECT_THROW(a.set_value(1, true), std::bad_any_cast);
    EXPECT_TRUE(flush().empty());
}

} // namespace
