// The parameter records' rules against the engine: the owner's scheduler
// time, its "attr_modified" notifications, atoms in and out, and the
// packets checked with an independent OSC reader.
#include "param_visitors.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/notify_listener.h"
#include "support/sched_driver.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <oscpack/osc/OscReceivedElements.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using zov_test::notify_count;

// The address and arguments of a packet: "/a d:1 s:x".
std::string describe(const std::optional<ParamPacket> &packet)
{
    // An absent packet gets a word of its own, so a test can tell "nothing to send" from a message
    // without arguments.
    if (!packet)
        return "none";
    // The reader points into the packet, which the caller's temporary keeps alive until the end of
    // the full expression.
    osc::ReceivedPacket p(reinterpret_cast<const char *>(packet->data()), static_cast<osc::osc_bundle_element_size_t>(packet->size()));
    osc::ReceivedMessage m(p);
    std::string out = m.AddressPattern();
    for (auto a = m.ArgumentsBegin(); a != m.ArgumentsEnd(); ++a) {
        // Only the types the parameters send are spelled out. A 32-bit float, for example, comes
        // out as " ?f" and fails the comparison instead of passing as a double. std::to_string
        // prints six decimals, hence "1.000000".
        if (a->IsDouble())
            out += " d:" + std::to_string(a->AsDouble());
        else if (a->IsString())
            out += std::string(" s:") + a->AsString();
        else
            out += std::string(" ?") + a->TypeTag();
    }
    return out;
}

// Gives each test a fresh owner with a listener attached, so notifications can be counted from
// zero. The attr object only has to have an identity: the tests compare its pointer with the data
// of the notification.
class ParamVisitors : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        pexo::common_symbols_init();
    }
    void SetUp() override
    {
        owner = zov_test::sched_test_object_new();
        attr = zov_test::sched_test_object_new();
        listener = zov_test::notify_listener_new();
        // The listener hears the owner's notifications only once it is attached, so this comes
        // before any visitor runs.
        object_attach_byptr_register(listener, owner, gensym("nobox"));
    }
    void TearDown() override
    {
        // Detached while both ends still exist; the objects are freed after that.
        object_detach_byptr(listener, owner);
        object_free(listener);
        object_free(attr);
        object_free(owner);
    }
    long modified() const { return notify_count(listener, "attr_modified"); }
    double now() const { return gettime_forobject(owner); }

    // As a member the driver is there before SetUp makes the objects and until after TearDown has
    // freed them.
    zov_test::sched_driver driver;
    t_object *owner = nullptr;
    t_object *attr = nullptr;
    zov_test::notify_listener *listener = nullptr;
};

// Leaves value, remote and last_local at their defaults; tests that depend on a starting value
// other than 0 set it themselves.
ParamNum unit_range(t_object *attr)
{
    ParamNum p;
    p.lower = 0;
    p.upper = 1;
    p.attr = attr;
    return p;
}

// Value and remote start equal, so nothing is waiting to be shown.
ParamEnum three_values(t_object *attr)
{
    ParamEnum p;
    p.value = p.remote = "a";
    p.enum_values = {"a", "b", "c"};
    p.attr = attr;
    return p;
}

TEST_F(ParamVisitors, a_local_numeric_set_clamps_and_sends_only_a_change)
{
    ParamNum p = unit_range(attr);
    driver.settime(40);
    t_atom a;
    atom_setlong(&a, 2);
    // The visitor keeps the address of the atom, not its content, so the later changes to a are
    // seen by the same visitor.
    param_value_set_visitor set{owner, &a, "/pexo/inst/0/params/gain"};
    EXPECT_EQ(describe(set(p)), "/pexo/inst/0/params/gain d:1.000000");
    EXPECT_EQ(p.value, 1);
    EXPECT_EQ(p.remote, 1);
    EXPECT_EQ(p.last_local, now());
    atom_setfloat(&a, 5);
    // 5 is clamped to 1 before the comparison, and 1 is what the record already holds, so no
    // packet results.
    EXPECT_EQ(describe(set(p)), "none");
    // NaN is never equal to the old value: it goes out.
    atom_setfloat(&a, std::numeric_limits<double>::quiet_NaN());
    // Only the presence of a packet is checked, since the printed form of a NaN differs between
    // libraries.
    EXPECT_NE(describe(set(p)), "none");
    EXPECT_EQ(modified(), 0) << "the engine notifies after a set, not the visitor";
}

TEST_F(ParamVisitors, a_set_whose_packet_does_not_fit_posts_its_error_and_sends_nothing)
{
    ParamNum p = unit_range(attr);
    t_atom a;
    atom_setfloat(&a, 0.5);
    zov_test::console_capture console;
    // The address alone, 1,101 characters, is more than a packet of 1,024 bytes can hold.
    EXPECT_EQ(describe(param_value_set_visitor{owner, &a, "/" + std::string(1100, 'p')}(p)), "none");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"out of buffer memory"}));
}

TEST_F(ParamVisitors, a_local_enum_set_takes_a_symbol_or_an_index)
{
    struct {
        const char *what;
        t_atom atom;
        const char *packet;
        const char *value;
    } cases[] = {
        {"index 1.7 is the second value", {}, "/p s:b", "b"},
        {"index -0.5 is refused", {}, "none", "a"},
        {"index 3 is past the end", {}, "none", "a"},
        {"a symbol outside the values is taken", {}, "/p s:zz", "zz"},
        {"the shown value again sends nothing", {}, "none", "a"},
    };
    // The atoms are filled by position, so the order of the table above matters. 1.7 is cut to
    // index 1, "b", while 3 equals the number of values and is one past the last index.
    atom_setfloat(&cases[0].atom, 1.7);
    atom_setfloat(&cases[1].atom, -0.5);
    atom_setlong(&cases[2].atom, 3);
    atom_setsym(&cases[3].atom, gensym("zz"));
    atom_setsym(&cases[4].atom, gensym("a"));
    for (auto &c : cases) {
        // A new record for each case keeps an accepted value from becoming the next case's
        // starting point.
        ParamEnum p = three_values(attr);
        EXPECT_EQ(describe(param_value_set_visitor{owner, &c.atom, "/p"}(p)), c.packet) << c.what;
        EXPECT_EQ(p.value, c.value) << c.what;
        EXPECT_EQ(p.remote, c.value) << c.what;
    }
}

TEST_F(ParamVisitors, a_device_value_inside_the_feedback_window_is_held_then_shown)
{
    ParamNum p = unit_range(attr);
    p.value = p.remote = 0.25;
    p.last_local = 100;
    // The fields are the owner, the device's value, the current time and the window's length. At
    // 105 only 5 of the 10 have passed since last_local, so the value goes into remote and not
    // into value.
    param_remote_update_visitor early{owner, 0.75, 105, 10};
    // True means a device value is still waiting to be shown; false means nothing is left to do
    // later.
    EXPECT_TRUE(early(p));
    EXPECT_EQ(p.value, 0.25);
    EXPECT_EQ(p.remote, 0.75);
    EXPECT_EQ(modified(), 0);

    // The same value later changes nothing; the deferred application shows it.
    EXPECT_TRUE((param_remote_update_visitor{owner, 0.75, 115, 10}(p)));
    EXPECT_EQ(p.value, 0.25);
    // At 115 the window is over, 15 against 10, and value differs from remote: 0.75 is copied
    // across and the owner notifies.
    param_pending_update_visitor{owner, 115, 10}(p);
    EXPECT_EQ(p.value, 0.75);
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(listener->heard->back().second, attr);

    // Outside the window a new value is shown at once, clamped.
    EXPECT_FALSE((param_remote_update_visitor{owner, 3.0, 200, 10}(p)));
    EXPECT_EQ(p.value, 1);
    EXPECT_EQ(modified(), 2);
}

TEST_F(ParamVisitors, device_values_of_the_wrong_kind_change_nothing)
{
    ParamNum n = unit_range(attr);
    // The time 1e9 lies far outside the window, so it is the kind of the value that stops it and
    // not the wait.
    param_remote_update_visitor text{owner, std::string("x"), 1e9, 10};
    text(n);
    EXPECT_EQ(n.remote, 0);
    ParamEnum e = three_values(attr);
    param_remote_update_visitor number{owner, 1.0, 1e9, 10};
    number(e);
    // The device may only name a listed value, whereas a local set takes a symbol outside the
    // list.
    param_remote_update_visitor outside{owner, std::string("zz"), 1e9, 10};
    outside(e);
    EXPECT_EQ(e.remote, "a");
    param_remote_update_visitor inside{owner, std::string("c"), 1e9, 10};
    EXPECT_FALSE(inside(e));
    EXPECT_EQ(e.value, "c");
    // One notification for the whole test: the three refused values before "c" made none.
    EXPECT_EQ(modified(), 1);
}

// A NaN never equals what the record holds: taken in, every run of the
// feedback timer would show it again and notify, every 5 ms for ever.
TEST_F(ParamVisitors, a_nan_from_the_device_changes_nothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char *what;
        double last_local; // inside or outside the window at 1000
    } cases[] = {{"outside the window", 0}, {"inside the window", 995}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one listener, so each compares with the count at its own start.
        const long before = modified();
        ParamNum p = unit_range(attr);
        p.value = p.remote = 0.5;
        p.last_local = c.last_local;
        EXPECT_FALSE((param_remote_update_visitor{owner, nan, 1000, 10}(p)));
        EXPECT_EQ(p.value, 0.5);
        EXPECT_EQ(p.remote, 0.5);
        // Both times are outside either window, 1020 - 995 being 25, so a NaN left in remote would
        // be shown and counted here.
        for (double t : {1020.0, 1025.0})
            param_pending_update_visitor{owner, t, 10}(p);
        EXPECT_EQ(p.value, 0.5);
        EXPECT_EQ(modified(), before);
    }
}

TEST_F(ParamVisitors, a_record_without_an_attribute_notifies_nobody)
{
    ParamNum p = unit_range(nullptr);
    param_remote_update_visitor{owner, 0.5, 1e9, 10}(p);
    EXPECT_EQ(p.value, 0.5);
    std::string value = "a";
    // Here true means the value was changed, unlike the remote visitor's result, where true means
    // it waits. The string is changed in place.
    EXPECT_TRUE(attr_should_update_notify(value, "b", 0, owner, 1e9, 10, nullptr));
    EXPECT_EQ(value, "b");
    // The last local change is at the current time, so the window is open and "c" is not taken.
    EXPECT_FALSE(attr_should_update_notify(value, "c", 1e9, owner, 1e9, 10, nullptr));
    EXPECT_EQ(modified(), 0);
}

TEST_F(ParamVisitors, the_get_visitor_answers_a_float_or_a_symbol)
{
    t_atom a;
    ParamNum n = unit_range(attr);
    n.value = 0.5;
    param_value_get_visitor{&a}(n);
    EXPECT_EQ(atom_gettype(&a), ATOM_FLOAT);
    EXPECT_EQ(atom_getfloat(&a), 0.5);
    // The record is a temporary, but the atom holds an interned symbol that outlives it, which is
    // why comparing pointers with gensym works.
    param_value_get_visitor{&a}(three_values(attr));
    EXPECT_EQ(atom_getsym(&a), gensym("a"));
}

// Stands in for the core: the overload that runs shows which record type the visitor handed over.
struct adding_core {
    std::vector<std::string> added;
    void add_param(const std::string &name, const ParamNum &) { added.push_back("num " + name); }
    void add_param(const std::string &name, const ParamEnum &) { added.push_back("enum " + name); }
};

TEST(ParamVisitor, hands_each_record_to_add_param_with_its_name)
{
    adding_core core;
    param_visitor visitor{core};
    // A record does not carry its name, so the name must be set before each visit.
    visitor.set_name("gain");
    std::visit(visitor, ParamRecord{ParamNum{}});
    visitor.set_name("mode");
    std::visit(visitor, ParamRecord{ParamEnum{}});
    EXPECT_EQ(core.added, (std::vector<std::string>{"num gain", "enum mode"}));
}

} // namespace
