/*
 * Checks a patcher's parameter-info object: how it builds OSC addresses, how it reports the last
 * value set, and how received packets change values. The fixture takes the object from the
 * patcher, attaches an observer that records the name of each notification, and sets the prefix to
 * "synth". Packets for input and for expected output come from the same two byte-building helpers.
 * A received packet goes through the object's "enqueuedgram" method and takes effect when the
 * scheduler queue is pumped, so values and notifications are read only after that.
 */
#include "parameters/paraminfo.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_testing.h"
#include "objects/network/udpdatagram.h"
#include "patcher/record/jpatcher_osc.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/udp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Counts the notifications of the object it is attached to.
struct observer {
    // The object header has to stay the first member, because the pointer from object_alloc is
    // used both as a t_object and as an observer. No constructor runs on that memory, which is why
    // the list is a pointer, made in observer_new and deleted in TearDown.
    t_object ob;
    std::vector<std::string> *heard;
};

void observer_notify(observer *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->heard->push_back(msg->s_name);
}

observer *observer_new()
{
    // The static initializer registers the class on the first call alone; later calls just
    // allocate another instance.
    static t_class *c = [] {
        t_class *made = class_new("paraminfotestobserver", nullptr, nullptr, sizeof(observer), nullptr, 0);
        class_addmethod(made, fn_cast<method>(observer_notify), "notify", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *x = static_cast<observer *>(object_alloc(c));
    x->heard = new std::vector<std::string>();
    return x;
}

// One OSC message as bytes.
std::string message(const char *address, std::vector<t_atom> args)
{
    int32_t length = 0, capacity = 0;
    char *buffer = nullptr;
    osc_util_ZovAtomsToOSCMessage(address, static_cast<long>(args.size()), args.data(), &length, &capacity, &buffer);
    // The element's 4-byte size comes first.
    std::string bytes = length > 4 ? std::string(buffer + 4, static_cast<size_t>(length - 4)) : "";
    // The string already holds its own copy of the bytes, so the buffer the conversion allocated
    // can be released here.
    sysmem_freeptr(buffer);
    return bytes;
}

std::string bundle(const std::vector<std::string> &messages)
{
    // The length 16 is given explicitly because a plain C string would end at the first zero. It
    // covers "#bundle" with its terminator (8 bytes) and an 8-byte time tag of zeros.
    std::string b("#bundle\0\0\0\0\0\0\0\0\0", 16);
    for (const std::string &m : messages) {
        const uint32_t n = static_cast<uint32_t>(m.size());
        // OSC sizes are big-endian, so a 28-byte message is preceded by the bytes 0, 0, 0, 28.
        const char size[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        b.append(size, 4);
        b += m;
    }
    return b;
}

class ParamInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        udp_init();
        x_ = jpatcher_getparaminfo(patcher_.patcher());
        ASSERT_NE(x_, nullptr);
        watcher_ = observer_new();
        object_attach_byptr_register(watcher_, x_, gensym("nobox"));
        // The watcher is already attached at this point, yet the most-recent-value test expects
        // exactly two notifications, so setting the prefix must add none.
        set_prefix("synth", 1);
    }
    void TearDown() override
    {
        object_detach_byptr(watcher_, x_);
        delete watcher_->heard;
        object_free(watcher_);
    }

    // With useparam 1 the address gets a "param" segment, with 2 it does not: "cutoff" becomes
    // /synth/param/cutoff or /synth/cutoff.
    void set_prefix(const char *prefix, long useparam)
    {
        t_atom a = L(3);
        object_attr_setvalueof(patcher_.patcher(), gensym("oscprefixmode"), 1, &a);
        a = S(prefix);
        object_attr_setvalueof(patcher_.patcher(), gensym("oscprefix"), 1, &a);
        object_attr_setlong(patcher_.patcher(), gensym("oscuseparamprefix"), useparam);
    }

    // The datagram handed over as the receiver does, then the queue served.
    void receive(const std::string &bytes)
    {
        udpdatagram *d = udpdatagram_make(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_NE(d, nullptr);
        method fn = zgetfn(x_, gensym("enqueuedgram"));
        ASSERT_NE(fn, nullptr);
        fn_cast<udpclient_fn>(fn)(x_, &d->d_ob);
        // The test gives up its datagram before the queue is pumped, so the method has to keep
        // hold of whatever it needs for the later work.
        object_free(d);
        sched_testing_pump();
    }

    // Returns -1 for a parameter without a value, which can't be mistaken for the values from 0 to
    // 1 that the rows expect.
    double value(const char *name)
    {
        std::vector<t_atom> v = paraminfo_getvalue(x_, gensym(name));
        return v.empty() ? -1 : atom_getfloat(v.data());
    }

    // Members are destroyed in reverse order, so the patcher goes while the scheduler driver still
    // exists. Keep the driver declared first.
    sched_driver driver_;
    patcher_fixture patcher_;
    t_object *x_ = nullptr;
    observer *watcher_ = nullptr;
};

TEST_F(ParamInfoTest, addresses_join_prefix_param_segment_and_name)
{
    struct row {
        const char *prefix;
        long useparam;
        const char *name;
        const char *address;
    };
    // Slashes around the prefix or before the name are not doubled, and an empty prefix leaves no
    // empty segment. Brackets have a meaning in OSC patterns, so they are percent-encoded: [ is
    // %5B and ] is %5D.
    const row rows[] = {
        {"synth", 1, "cutoff", "/synth/param/cutoff"},
        {"synth", 2, "cutoff", "/synth/cutoff"},
        {"/synth/", 1, "cutoff", "/synth/param/cutoff"},
        {"", 2, "/cutoff", "/cutoff"},
        {"", 1, "osc[1]", "/param/osc%5B1%5D"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.address);
        set_prefix(r.prefix, r.useparam);
        EXPECT_EQ(paraminfo_address(x_, gensym(r.name)), r.address);
    }
}

TEST_F(ParamInfoTest, the_most_recent_value_comes_as_a_bundle_of_one_message)
{
    t_osc_packet p{};
    object_method(x_, gensym("getoscvaluesformostrecentparam"), &p);
    EXPECT_EQ(p.length, 0);
    EXPECT_EQ(p.buffer, nullptr);

    t_atom a = F(0.5);
    paraminfo_setvalue(x_, gensym("cutoff"), 1, &a);
    a = L(3);
    paraminfo_setvalue(x_, gensym("voices"), 1, &a);
    EXPECT_EQ(*watcher_->heard, (std::vector<std::string>{"modified_intern", "modified_intern"}));

    object_method(x_, gensym("getoscvaluesformostrecentparam"), &p);
    ASSERT_NE(p.buffer, nullptr);
    const std::string bytes(p.buffer, static_cast<size_t>(p.length));
    osc_packet_freecontents(&p);
    // "cutoff" was set first and "voices" last, so only "voices" may appear in the bundle.
    EXPECT_EQ(bytes, bundle({message("/synth/param/voices", {L(3)})}));
}

TEST_F(ParamInfoTest, received_messages_set_the_values_they_fully_match)
{
    t_atom zero = F(0);
    // Gives the three parameters a known start value; the "modified_intern" notices this causes
    // are then cleared away.
    for (const char *name : {"cutoff", "resonance", "gain"})
        paraminfo_setvalue(x_, gensym(name), 1, &zero);
    watcher_->heard->clear();

    struct row {
        const char *name;
        std::string packet;
        std::vector<double> values; // cutoff, resonance, gain
        size_t notifications;
    };
    // The rows build on each other: 0.25 from the first is still expected in the second. Cutting
    // at 24 bytes keeps the padded address (20) and type tags (4) but loses the argument. Cutting
    // the bundle at 30 leaves 10 bytes after the header (16) and size (4), fewer than the size
    // announces.
    const std::vector<row> rows = {
        {"one message", message("/synth/param/cutoff", {F(0.25)}), {0.25, 0, 0}, 1},
        {"a bundle of two, told once",
         bundle({message("/synth/param/resonance", {F(0.5)}), message("/synth/param/gain", {F(0.75)})}),
         {0.25, 0.5, 0.75}, 1},
        {"a pattern reaches several", message("/synth/param/{cutoff,gain}", {F(1)}), {1, 0.5, 1}, 1},
        {"a prefix of an address is no match", message("/synth/param", {F(9)}), {1, 0.5, 1}, 0},
        {"another patcher's address", message("/other/param/cutoff", {F(9)}), {1, 0.5, 1}, 0},
        {"no value", message("/synth/param/cutoff", {}), {1, 0.5, 1}, 0},
        {"cut short", message("/synth/param/cutoff", {F(9)}).substr(0, 24), {1, 0.5, 1}, 0},
        {"element past the bundle's end", bundle({message("/synth/param/gain", {F(9)})}).substr(0, 30), {1, 0.5, 1}, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const size_t before = watcher_->heard->size();
        receive(r.packet);
        EXPECT_DOUBLE_EQ(value("cutoff"), r.values[0]);
        EXPECT_DOUBLE_EQ(value("resonance"), r.values[1]);
        EXPECT_DOUBLE_EQ(value("gain"), r.values[2]);
        // A fatal check, because back() below needs a list that really grew by this row's count.
        ASSERT_EQ(watcher_->heard->size() - before, r.notifications);
        if (r.notifications) {
            EXPECT_EQ(watcher_->heard->back(), "modified_extern");
        }
    }
}

}
