/*
 * Exercises a patcher's paraminfo object from both ends: OSC bytes go in and set parameters, while
 * values and descriptions come out as OSC bundles or dictionaries. The helpers at the top build
 * packets by hand and turn bundles back into text lines, so expectations read as an address with
 * its values. The fixture gives each test a fresh patcher and an observer that records what
 * paraminfo tells. Parameters answer only after loadbang(), and a queued datagram takes effect
 * only once pump() has moved the clock, so tests keep that order; paraminfo_FullPacket skips the
 * queue and applies its bytes at once.
 */
#include "zov/paraminfo.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_testing.h"
#include "objects/network/udpdatagram.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "patcher/record/jpatcher_osc.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/live_heap.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/udp.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Records what the object it watches tells its observers.
struct observer {
    // Must stay the first member: the object system handles the observer through a pointer to this
    // header.
    t_object ob;
    // A pointer and not a vector, because object_alloc hands back raw storage of the class's size
    // and runs no C++ constructor. Whoever made the observer deletes the list.
    std::vector<std::string> *heard;
};

// Keeps just the message name, in the order heard and with repeats, so a test can count how often
// something was told. Sender and data are ignored.
void observer_notify(observer *x, t_symbol *, t_symbol *msg, void *, void *)
{
    x->heard->push_back(msg->s_name);
}

observer *observer_new()
{
    // The static initializer runs once per process, so later tests share the class instead of
    // registering the same name again.
    static t_class *c = [] {
        t_class *made = class_new("paraminfotestobserver", nullptr, nullptr, sizeof(observer), nullptr, 0);
        class_addmethod(made, fn_cast<method>(observer_notify), "notify", ATOM_PRIVATE, 0);
        class_register(sym("nobox"), made);
        return made;
    }();
    auto *x = static_cast<observer *>(object_alloc(c));
    // Set before the observer is attached to anything, since the first notification already writes
    // through it. The class has no free method, so object_free alone would leave the list behind.
    x->heard = new std::vector<std::string>();
    return x;
}

// One OSC message without its element size.
std::string message(const char *address, std::vector<t_atom> args)
{
    // Length, capacity and buffer start at zero and null, so the call allocates the buffer itself;
    // it is released below once the bytes are copied out.
    int32_t length = 0, capacity = 0;
    char *buffer = nullptr;
    osc_util_ZovAtomsToOSCMessage(address, static_cast<long>(args.size()), args.data(), &length, &capacity, &buffer);
    // The converter puts a four byte element size before the message. It is cut off here so the
    // result can be sent alone or handed to bundle(), which writes its own size. A length of 4 or
    // less gives an empty string.
    std::string bytes = length > 4 ? std::string(buffer + 4, static_cast<size_t>(length - 4)) : "";
    sysmem_freeptr(buffer);
    return bytes;
}

// One message of string arguments, written byte by byte: built from atoms,
// its texts would become symbols in the test itself.
std::string text_message(const std::string &address, const std::vector<std::string> &texts)
{
    std::string m;
    // OSC strings end in at least one zero and fill up to a multiple of four. "abc" gets one zero,
    // while "abcd" gets four, because a text that already fits still needs its terminator.
    auto padded = [&m](const std::string &s) {
        m += s;
        m.append(4 - s.size() % 4, '\0');
    };
    padded(address);
    // The type tag string comes between address and arguments, with one letter for each argument:
    // two texts give ",ss", padded to four bytes.
    padded("," + std::string(texts.size(), 's'));
    for (const std::string &t : texts)
        padded(t);
    return m;
}

std::string bundle(const std::vector<std::string> &messages)
{
    // The explicit length of 16 matters: without it the string would stop at the first zero after
    // "#bundle". The zeros complete the name's padding and fill the eight byte time tag.
    std::string b("#bundle\0\0\0\0\0\0\0\0\0", 16);
    for (const std::string &m : messages) {
        // Each element is preceded by its size in big-endian order, whatever the byte order of the
        // machine. A message of 28 bytes gets 0, 0, 0, 28.
        const uint32_t n = static_cast<uint32_t>(m.size());
        const char size[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        b.append(size, 4);
        b += m;
    }
    return b;
}

// A bundle's messages as "address value value".
std::vector<std::string> messages_of(const t_osc_packet &p)
{
    std::vector<std::string> out;
    // Skips the 16 byte bundle header and runs while a whole size field still fits. A packet
    // without a buffer gives an empty list, which is how tests see that nothing was sent.
    for (long at = 16; p.buffer && at + 4 <= p.length;) {
        const long n = osc_util_readInt32(p.buffer + at);
        // The size is checked against the bytes left after its own field. In a 48 byte bundle the
        // first element starts at 16 and may hold at most 28 bytes; anything larger, zero or
        // negative ends the walk, as no later element could be found.
        if (n <= 0 || n > p.length - at - 4) {
            out.push_back("<torn>");
            break;
        }
        t_symbol *address = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        // An element that cannot be decoded becomes a visible line rather than being dropped, so a
        // comparison fails instead of passing on a shorter list.
        if (osc_util_OSCMessageToZovAtoms(n, p.buffer + at + 4, &address, &ac, &av) != ERR_NONE || !address) {
            out.push_back("<bad>");
        } else {
            std::string line = address->s_name;
            for (long i = 0; i < ac; ++i) {
                if (atom_gettype(av + i) == ATOM_LONG)
                    line += " " + std::to_string(atom_getlong(av + i));
                else if (atom_gettype(av + i) == ATOM_FLOAT) {
                    char text[32];
                    // With %g a float 40 prints as "40", just like an integer, so expected lines
                    // need not tell whether a value travelled as a float or a long.
                    std::snprintf(text, sizeof text, " %g", atom_getfloat(av + i));
                    line += text;
                } else if (atom_gettype(av + i) == ATOM_SYMBOL)
                    line += std::string(" ") + atom_getsym(av + i)->s_name;
                else if (atom_gettype(av + i) == ATOM_OBJECT) {
                    void *o = atom_getobj(av + i);
                    line += object_classname(o) == sym("string")
                                ? std::string(" ") + string_getptr(static_cast<t_string *>(o))
                                : std::string(" <object>");
                    // Objects made by the conversion belong to the caller. Their text has been
                    // copied into the line by now.
                    object_free(o);
                }
            }
            out.push_back(line);
        }
        sysmem_freeptr(av);
        // Moves past the size field and the element: from 16, an element of 28 bytes leads to 48.
        at += 4 + n;
    }
    return out;
}

// Owns the patcher, the scheduler driver and the observer for one test. GoogleTest builds a new
// instance for each test, so values, settings and the record of notifications do not carry over.
class ParamInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        udp_init();
        set_settings("synth", 1);
        object_attr_setlong(p_.patcher(), sym("oscparamenableddefault"), 1);
        x_ = reinterpret_cast<t_paraminfo *>(jpatcher_getparaminfo(p_.patcher()));
        ASSERT_NE(x_, nullptr);
        watcher_ = observer_new();
        // Attached after the patcher's settings are in place, so the record starts with what
        // follows the setup.
        object_attach_byptr_register(watcher_, x_, sym("nobox"));
    }
    void TearDown() override
    {
        // Detaching comes first: a notification that arrived after the list is deleted would write
        // into freed memory.
        object_detach_byptr(watcher_, x_);
        delete watcher_->heard;
        object_free(watcher_);
    }

    // Sets the parts that addresses are built from. With useparam 1 an address has the "/param"
    // segment after the prefix, with 2 it does not.
    void set_settings(const char *prefix, long useparam)
    {
        t_atom a = L(3);
        object_attr_setvalueof(p_.patcher(), sym("oscprefixmode"), 1, &a);
        a = S(prefix);
        object_attr_setvalueof(p_.patcher(), sym("oscprefix"), 1, &a);
        object_attr_setlong(p_.patcher(), sym("oscuseparamprefix"), useparam);
    }

    // A float parameter from 0 to 100 (or of the given type).
    param_test_box *add(const char *name, long type = PARAM_TYPE_FLOAT)
    {
        param_test_box *b = param_owner(p_.patcher());
        t_param_object *r = param_record(b);
        object_attr_setlong(r, sym("parameter_type"), type);
        // An enum takes its range from its items, so three items give the values 0 to 2 and no
        // limits are set. Other types get 0 to 100, which makes a normalized 0.25 equal to a raw
        // 25.
        if (type == PARAM_TYPE_ENUM) {
            t_atom items[3] = {S("sine"), S("saw"), S("square")};
            object_attr_setvalueof(r, sym("parameter_enum"), 3, items);
        } else {
            object_attr_setfloat(r, sym("parameter_mmin"), 0);
            object_attr_setfloat(r, sym("parameter_mmax"), 100);
        }
        object_attr_setsym(r, sym("parameter_longname"), sym(name));
        return b;
    }

    // Only known parameters answer: what loading the patcher does.
    void loadbang()
    {
        // The hub has to gather the parameters before the patcher announces the loadbang; until
        // both have happened an incoming message finds no parameter to set.
        if (t_object *hub = parameter_get_hub_for_patcher(p_.patcher(), 0))
            object_method(hub, sym("gatherandswap"));
        object_notify(p_.patcher(), sym("loadbang_start"), nullptr);
    }

    // A change inside the program, as the hub's tick applies it.
    void change(param_test_box *b, double v)
    {
        // Storing the value alone tells nobody. The call after it reports the change, the hub's
        // tick applies it, and pump() lets scheduled work run before the caller reads anything
        // back.
        b->value = v;
        object_parameter_value_changed(&b->ob, 1);
        if (t_object *hub = parameter_get_hub_for_patcher(p_.patcher(), 0))
            object_method(hub, sym("tick"));
        pump();
    }

    // Sends one datagram through the queue as the network would and waits until it is handled. The
    // ASSERT inside leaves only this helper, not the test that called it.
    void receive(const std::string &bytes)
    {
        udpdatagram *d = udpdatagram_make(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_NE(d, nullptr);
        paraminfo_enqueue_dgram(x_, &d->d_ob);
        // The test gives up its own hold before pump(), so delivery depends on what the queue kept
        // when the datagram was enqueued.
        object_free(d);
        pump();
    }

    // Datagrams of one string each, text(i) for i in [from, to), the queue
    // emptied after every thousand.
    void receive_texts(const char *address, long from, long to, const std::function<std::string(long)> &text)
    {
        // Every datagram carries a single string. Emptying the queue at i = 999, 1999 and so on
        // keeps it well below the 2049 it can hold, so none is dropped.
        for (long i = from; i < to; ++i) {
            const std::string m = text_message(address, {text(i)});
            udpdatagram *d = udpdatagram_make(m.data(), static_cast<int32_t>(m.size()));
            ASSERT_NE(d, nullptr);
            paraminfo_enqueue_dgram(x_, &d->d_ob);
            object_free(d);
            if (i % 1000 == 999)
                pump();
        }
        pump();
    }
    void pump()
    {
        // Time moves forward in several small steps, so work that schedules more work gets its
        // turn too. now_ must only grow and be the one source of time; tests that jump ahead add
        // to it as well.
        for (int i = 0; i < 4; ++i)
            driver_.advance(++now_);
        sched_testing_pump();
    }

    std::vector<std::string> sent_for(std::vector<const char *> names)
    {
        std::vector<t_atom> av;
        for (const char *n : names)
            av.push_back(S(n));
        // Zeroed so that the call starts without a buffer. The packet's contents are freed here
        // after being turned into text.
        t_osc_packet p{};
        paraminfo_getoscvaluesforparams(x_, &p, static_cast<long>(av.size()), av.data());
        std::vector<std::string> m = messages_of(p);
        osc_packet_freecontents(&p);
        return m;
    }

    size_t extern_count() const
    {
        // Counts only "modified_extern", heard when a datagram set something. Tests compare it
        // before and after, as the list also holds other messages.
        size_t n = 0;
        for (const std::string &h : *watcher_->heard)
            n += h == "modified_extern";
        return n;
    }

    sched_driver driver_;
    patcher_fixture p_;
    t_paraminfo *x_ = nullptr;
    observer *watcher_ = nullptr;
    double now_ = 0;
};

TEST_F(ParamInfoTest, addresses_join_prefix_param_segment_and_name)
{
    param_test_box *b = add("cutoff");
    add("osc[1]");
    loadbang();
    struct row {
        const char *prefix;
        long useparam;
        const char *custom;
        const char *name;
        const char *address;
    };
    // Surrounding slashes in a prefix or custom name are dropped, characters such as "[" are
    // percent-encoded, and both an empty custom name and "<default>" fall back to the long name.
    // The last row goes back to prefix "synth" with useparam 1, which the checks after the loop
    // rely on.
    const row rows[] = {
        {"synth", 1, "", "cutoff", "/synth/param/cutoff 0"},
        {"synth", 2, "", "cutoff", "/synth/cutoff 0"},
        {"/synth/", 1, "", "cutoff", "/synth/param/cutoff 0"},
        {"", 1, "", "osc[1]", "/param/osc%5B1%5D 0"},
        // A custom name takes the place of the long name and of "/param".
        {"synth", 1, "/filter/", "cutoff", "/synth/filter 0"},
        {"synth", 1, "<default>", "cutoff", "/synth/param/cutoff 0"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.address);
        set_settings(r.prefix, r.useparam);
        object_attr_setsym(param_record(b), sym("parameter_osc_name"), sym(r.custom));
        EXPECT_EQ(sent_for({r.name}), std::vector<std::string>{r.address});
    }
    char text[8];
    // The result is the length the full address needs, not what was written: "/synth/param/cutoff"
    // has 19 characters, while the 8 byte buffer keeps 7 of them and the terminating zero.
    EXPECT_EQ(paraminfo_makeaddrwithpatchernameandpfx(x_, sym("cutoff"), "/param", text, sizeof text), 19);
    EXPECT_STREQ(text, "/synth/");
}

TEST_F(ParamInfoTest, value_modes_choose_the_messages_of_a_parameter)
{
    param_test_box *f = add("cutoff");
    param_test_box *e = add("shape", PARAM_TYPE_ENUM);
    loadbang();
    change(f, 25);
    struct row {
        long mode; // as the patcher stores it: mode plus 1
        std::vector<std::string> cutoff;
        std::vector<std::string> shape;
    };
    // The cutoff was set to 25 of 100, so its normalized value is 0.25. An enum sends no
    // normalized value: modes 3 and 4 give nothing for shape, and mode 5 gives only its raw
    // message.
    const row rows[] = {
        {1, {"/synth/param/cutoff 25"}, {"/synth/param/shape 0"}},
        {2, {"/synth/param/cutoff/raw 25"}, {"/synth/param/shape/raw 0"}},
        {3, {"/synth/param/cutoff 0.25"}, {}},
        {4, {"/synth/param/cutoff/normalized 0.25"}, {}},
        {5, {"/synth/param/cutoff/raw 25", "/synth/param/cutoff/normalized 0.25"}, {"/synth/param/shape/raw 0"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.mode);
        object_attr_setlong(p_.patcher(), sym("oscvaluemode"), r.mode);
        EXPECT_EQ(sent_for({"cutoff"}), r.cutoff);
        EXPECT_EQ(sent_for({"shape"}), r.shape);
    }
    // The parameter's own mode comes before the patcher's.
    object_attr_setlong(param_record(e), sym("parameter_osc_valuemode"), 2);
    EXPECT_EQ(sent_for({"shape"}), std::vector<std::string>{"/synth/param/shape/raw 0"});
}

TEST_F(ParamInfoTest, received_messages_set_the_parameters_they_reach)
{
    param_test_box *cutoff = add("cutoff");
    param_test_box *gain = add("gain");
    param_test_box *shape = add("shape", PARAM_TYPE_ENUM);
    loadbang();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Rows run in order on the same parameters, so each one lists the full state after it,
    // including what earlier rows left. Inserting or moving a row changes the expectations of
    // those below.
    struct row {
        const char *name;
        long mode; // the patcher's, plus 1
        std::string packet;
        double cutoff, gain, shape;
        size_t told; // "modified_extern" for the datagram
    };
    // The mode decides how an address without suffix is read: 0.5 in mode 3 becomes 50. A suffix
    // wins over the mode, so 7 sent to "/raw" stays 7 there, and a normalized 1.5 is clamped to 1
    // and gives 100. For the three item enum a normalized 1 is the last index, 2. In the last row
    // the element claims 28 bytes, but the cut at 30 leaves only 10 after the 20 bytes of header
    // and size.
    const std::vector<row> rows = {
        {"raw in mode 0", 1, message("/synth/param/cutoff", {F(40)}), 40, 0, 0, 1},
        {"normalized in mode 2", 3, message("/synth/param/cutoff", {F(0.5)}), 50, 0, 0, 1},
        {"the normalized suffix in any mode, clamped", 1, message("/synth/param/cutoff/normalized", {F(1.5)}), 100,
         0, 0, 1},
        {"the raw suffix", 3, message("/synth/param/gain/raw", {F(7)}), 100, 7, 0, 1},
        {"a bundle of two, told once", 1,
         bundle({message("/synth/param/cutoff", {F(1)}), message("/synth/param/gain", {F(2)})}), 1, 2, 0, 1},
        {"a pattern reaches every match", 1, message("/synth/param/{cutoff,gain}", {F(9)}), 9, 9, 0, 1},
        {"an enum by normalized value", 1, message("/synth/param/shape/normalized", {F(1)}), 9, 9, 2, 1},
        {"not a number sets nothing", 1, message("/synth/param/cutoff", {F(nan)}), 9, 9, 2, 0},
        {"infinity sets nothing", 1, message("/synth/param/cutoff/normalized", {F(inf)}), 9, 9, 2, 0},
        {"a prefix of an address", 1, message("/synth/param", {F(3)}), 9, 9, 2, 0},
        {"another patcher's address", 1, message("/other/param/cutoff", {F(3)}), 9, 9, 2, 0},
        {"a bundle inside a bundle", 1, bundle({bundle({message("/synth/param/cutoff", {F(3)})})}), 9, 9, 2, 0},
        {"an element past the end", 1, bundle({message("/synth/param/gain", {F(3)})}).substr(0, 30), 9, 9, 2, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        object_attr_setlong(p_.patcher(), sym("oscvaluemode"), r.mode);
        const size_t before = extern_count();
        receive(r.packet);
        EXPECT_DOUBLE_EQ(cutoff->value, r.cutoff);
        EXPECT_DOUBLE_EQ(gain->value, r.gain);
        EXPECT_DOUBLE_EQ(shape->value, r.shape);
        // Checked as a difference per datagram: a bundle or pattern that sets two parameters still
        // tells once, and one that sets nothing tells nothing.
        EXPECT_EQ(extern_count() - before, r.told);
    }
}

TEST_F(ParamInfoTest, only_known_parameters_with_osc_on_answer)
{
    param_test_box *cutoff = add("cutoff");
    EXPECT_EQ(paraminfo_FullPacket(x_, 24, message("/synth/param/cutoff", {F(5)}).data()), 0);
    loadbang();
    const std::string m = message("/synth/param/cutoff", {F(5)});
    EXPECT_EQ(paraminfo_FullPacket(x_, static_cast<long>(m.size()), m.data()), 1);
    EXPECT_DOUBLE_EQ(cutoff->value, 5);
    // Here 2 switches OSC off for this one parameter. It then neither takes values, so the 6 is
    // ignored and 5 stays, nor appears among the values sent.
    object_attr_setlong(param_record(cutoff), sym("parameter_osc_enabled"), 2);
    const std::string m2 = message("/synth/param/cutoff", {F(6)});
    EXPECT_EQ(paraminfo_FullPacket(x_, static_cast<long>(m2.size()), m2.data()), 0);
    EXPECT_DOUBLE_EQ(cutoff->value, 5);
    EXPECT_TRUE(sent_for({"cutoff"}).empty());
}

TEST_F(ParamInfoTest, a_size_not_a_multiple_of_four_is_reported_and_read)
{
    param_test_box *cutoff = add("cutoff");
    loadbang();
    console_capture console;
    // The message proper is 28 bytes, so the two extra characters make it 30. The message must
    // still be read and the leftover only reported.
    std::string m = message("/synth/param/cutoff", {F(8)}) + "xy";
    EXPECT_EQ(paraminfo_FullPacket(x_, static_cast<long>(m.size()), m.data()), 1);
    EXPECT_DOUBLE_EQ(cutoff->value, 8);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"malformed bundle: size is not a multiple of 4 bytes"});
}

TEST_F(ParamInfoTest, the_queue_keeps_at_most_2049_datagrams)
{
    param_test_box *cutoff = add("cutoff");
    loadbang();
    const size_t before = cutoff->sent->size();
    // Nothing is pumped inside the loop, so the datagrams pile up. Neighbouring values differ and
    // stay from 1 to 50, within the parameter's range.
    for (int i = 0; i < 2050; ++i) {
        const std::string m = message("/synth/param/cutoff", {F(i % 50 + 1)});
        udpdatagram *d = udpdatagram_make(m.data(), static_cast<int32_t>(m.size()));
        paraminfo_enqueue_dgram(x_, &d->d_ob);
        object_free(d);
    }
    pump();
    // One of the 2050 is dropped, and it is the newest: the final value is 49, from i = 2048,
    // where the last datagram would have set 50.
    EXPECT_EQ(cutoff->sent->size() - before, 2049u);
    EXPECT_DOUBLE_EQ(cutoff->value, 2048 % 50 + 1);
    EXPECT_EQ(extern_count(), 2049u);
}

// Every address and string a peer makes up is read from the datagram's
// bytes and forgotten with it; none becomes a symbol kept for the life of
// the program.
TEST_F(ParamInfoTest, addresses_and_strings_that_reach_nothing_keep_no_memory)
{
    param_test_box *cutoff = add("cutoff");
    loadbang();
    // The number in each text makes it new, so anything kept per address or string would pile up.
    // The four cases cover an unknown parameter, a foreign prefix, a pattern without a match and a
    // bundle that mixes strings and floats.
    auto made_up = [](long i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
        case 0:
            return text_message("/synth/param/x" + n, {"s" + n});
        case 1:
            return text_message("/other" + n, {"a" + n, "b" + n});
        case 2:
            return text_message("/synth/*/y" + n, {"t" + n}); // a pattern
        default:
            return bundle({text_message("/z" + n, {"u" + n}), message(("/synth/param/w" + n).c_str(), {F(1)})});
        }
    };
    // Every thousandth datagram sets cutoff: all of them were read.
    auto receive_all = [&](long from, long to) {
        for (long i = from; i < to; ++i) {
            const bool known = i % 1000 == 999;
            // Known datagrams set 1 to 90 in turn. Pumping right after each one also empties the
            // queue every thousand, below its limit.
            const std::string m = known ? message("/synth/param/cutoff", {F(static_cast<double>(i / 1000 % 90 + 1))})
                                        : made_up(i);
            udpdatagram *d = udpdatagram_make(m.data(), static_cast<int32_t>(m.size()));
            ASSERT_NE(d, nullptr);
            paraminfo_enqueue_dgram(x_, &d->d_ob);
            object_free(d);
            if (known)
                pump();
        }
    };
    receive_all(0, 2000); // tables and caches reach their size
    const size_t told = extern_count();
    const size_t before = live_heap_bytes();
    // These 100,000 datagrams hold 100 known ones. The last, i = 101999, sets 101 % 90 + 1 = 12.
    receive_all(2000, 102000);
    // Signed, because the heap may also shrink between the two readings.
    const long long growth = static_cast<long long>(live_heap_bytes()) - static_cast<long long>(before);
    EXPECT_EQ(extern_count() - told, 100u);
    EXPECT_DOUBLE_EQ(cutoff->value, 101998 / 1000 % 90 + 1);
    // The limit comes to under 3 bytes a datagram, so even one small record kept for each would
    // exceed it, while a few one-off allocations may pass.
    EXPECT_LT(growth, 256 * 1024) << "100,000 datagrams left " << growth << " bytes behind";
}

// A string for a number is read as its text's number, as a symbol holding
// it would be; what holds none sets nothing and is warned about.
TEST_F(ParamInfoTest, strings_for_numbers_are_read_as_their_numbers)
{
    param_test_box *cutoff = add("cutoff");
    param_test_box *steps = add("steps", PARAM_TYPE_INT);
    param_test_box *shape = add("shape", PARAM_TYPE_ENUM);
    loadbang();
    struct row {
        std::string packet;
        param_test_box *param;
        double value;
        std::vector<std::string> warned;
    };
    // Reading stops at the first character that no longer belongs to the number, so "12abc" gives
    // 12. Texts that do not begin with a number are warned about, whereas "nan" parses and is
    // ignored in silence.
    const std::vector<row> rows = {
        {text_message("/synth/param/cutoff", {"40.5"}), cutoff, 40.5, {}},
        {text_message("/synth/param/cutoff/normalized", {"0.25"}), cutoff, 25, {}},
        {text_message("/synth/param/steps", {"7"}), steps, 7, {}},
        {text_message("/synth/param/shape", {"2"}), shape, 2, {}},
        {text_message("/synth/param/cutoff", {"12abc"}), cutoff, 12, {}},
        {text_message("/synth/param/cutoff", {"loud"}), cutoff, -1, {"loud: bad number"}}, // sets nothing
        {text_message("/synth/param/steps/raw", {"x7"}), steps, -1, {"x7: bad number"}},
        {text_message("/synth/param/cutoff", {"nan"}), cutoff, -1, {}}, // sets nothing
        {text_message("/synth/param/cutoff", {"30", "later"}), cutoff, 30, {}}, // only the first is read
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.packet);
        // Lies outside the 0 to 100 range and is written straight into the box, so a row that sets
        // nothing can be told from one that sets any allowed value.
        r.param->value = -1;
        driver_.advance(now_ += 2000); // past the last warning's second
        // Made after the clock has moved, so it holds only what this row's datagram prints.
        console_capture console;
        receive(r.packet);
        EXPECT_DOUBLE_EQ(r.param->value, r.value);
        EXPECT_EQ(console.texts(), r.warned);
    }
}

// A peer's strings for numbers are forgotten with their datagrams.
TEST_F(ParamInfoTest, strings_for_numbers_keep_no_memory)
{
    param_test_box *cutoff = add("cutoff");
    loadbang();
    // The index behind the dot makes each text different, while the whole part stays below 90 and
    // so in range. The last one, i = 21999, is "39.21999".
    auto receive_all = [&](long from, long to) {
        receive_texts("/synth/param/cutoff", from, to,
                      [](long i) { return std::to_string(i % 90) + "." + std::to_string(i); });
    };
    receive_all(0, 2000);
    // Each datagram tells the observer once: its record is not the object's
    // memory, so it has its room before the count.
    watcher_->heard->reserve(watcher_->heard->size() + 20000);
    // Taken after a warm-up of 2000 datagrams, so buffers and tables that grow once are not
    // counted as growth.
    const size_t before = live_heap_bytes();
    receive_all(2000, 22000);
    const long long growth = static_cast<long long>(live_heap_bytes()) - static_cast<long long>(before);
    EXPECT_NEAR(cutoff->value, 21999 % 90 + 0.21999, 1e-3);
    EXPECT_LT(growth, 256 * 1024) << "20,000 datagrams left " << growth << " bytes behind";
}

// A string that holds no number is a value a number's parameter cannot
// take: it sets nothing, and 50,000 fresh ones leave nothing behind.
TEST_F(ParamInfoTest, strings_a_number_cannot_take_set_nothing_and_keep_no_memory)
{
    param_test_box *cutoff = add("cutoff");
    loadbang();
    // Gives the parameter a value of its own first; a bad text that was read as 0 would then show.
    receive(message("/synth/param/cutoff", {F(40)}));
    ASSERT_DOUBLE_EQ(cutoff->value, 40);
    auto receive_all = [&](long from, long to) {
        receive_texts("/synth/param/cutoff", from, to, [](long i) {
            const std::string n = std::to_string(i);
            // The filler shrinks as the index gets longer: 2000 gives "v", 25 times "x" and
            // "2000", 30 characters in all. The leading letter ensures that no number is found.
            return "v" + std::string(29 - n.size(), 'x') + n; // 30 characters, each text new
        });
    };
    receive_all(0, 2000);
    watcher_->heard->reserve(watcher_->heard->size() + 60000);
    // Read after the warm-up, so the later comparison covers exactly the 50,000 measured
    // datagrams.
    const size_t told = extern_count();
    const size_t before = live_heap_bytes();
    receive_all(2000, 52000);
    const long long growth = static_cast<long long>(live_heap_bytes()) - static_cast<long long>(before);
    EXPECT_DOUBLE_EQ(cutoff->value, 40);
    EXPECT_EQ(extern_count(), told) << "nothing was set";
    EXPECT_LT(growth, 300 * 1024) << "50,000 datagrams left " << growth << " bytes behind";
}

// At most one warning a second for each parameter, the next one telling
// how many were not shown.
TEST_F(ParamInfoTest, bad_numbers_from_the_network_are_warned_about_once_a_second)
{
    add("cutoff");
    add("gain");
    loadbang();
    console_capture console;
    auto bad = [&](const char *name, const char *text) {
        receive(text_message(std::string("/synth/param/") + name, {text}));
    };
    // Only a0 is shown; a1 to a4 fall within the same second and are counted. The gain has its own
    // second, so its first warning is shown although cutoff is being held back.
    for (int i = 0; i < 5; ++i)
        bad("cutoff", ("a" + std::to_string(i)).c_str());
    bad("gain", "g");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"a0: bad number", "g: bad number"}));
    console.clear();
    // Still inside the second that began with a0, so "b" is the fifth warning held back.
    driver_.advance(now_ += 500);
    bad("cutoff", "b");
    EXPECT_TRUE(console.texts().empty());
    // Now 1100 ms and more have passed since a0. "c" is shown with the count of 5, and "d" starts
    // the next count. The gain has nothing held back, so "h" carries no count.
    driver_.advance(now_ += 600);
    bad("cutoff", "c");
    bad("cutoff", "d");
    bad("gain", "h");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"c: bad number (5 more not shown)", "h: bad number"}));
    // A long text is shown cut short.
    console.clear();
    driver_.advance(now_ += 2000);
    // A peer chooses the length of its text, so the warning must stay short whatever arrives: 5000
    // characters have to give fewer than 200.
    bad("gain", std::string(5000, 'z').c_str());
    ASSERT_EQ(console.size(), 1u);
    EXPECT_LT(console.texts()[0].size(), 200u);
}

TEST_F(ParamInfoTest, all_values_are_cached_until_something_changes)
{
    param_test_box *a = add("alpha");
    add("beta");
    loadbang();
    t_osc_packet p{};
    paraminfo_getoscvaluesforallparams(x_, &p);
    EXPECT_EQ(messages_of(p), (std::vector<std::string>{"/synth/param/alpha 0", "/synth/param/beta 0"}));
    // The first read filled the cache, so a change that failed to mark alpha would bring back the
    // old 0 here, while beta must stay as it was.
    change(a, 3);
    paraminfo_getoscvaluesforallparams(x_, &p);
    EXPECT_EQ(messages_of(p), (std::vector<std::string>{"/synth/param/alpha 3", "/synth/param/beta 0"}));
    // A new patcher value mode rebuilds every bundle on the next read.
    object_attr_setlong(p_.patcher(), sym("oscvaluemode"), 2);
    paraminfo_getoscvaluesforallparams(x_, &p);
    EXPECT_EQ(messages_of(p), (std::vector<std::string>{"/synth/param/alpha/raw 3", "/synth/param/beta/raw 0"}));
    // The same packet is passed to every read and released once at the end; each read replaces
    // what the one before left in it.
    osc_packet_freecontents(&p);
}

// An address message sets its parameters as a packet does, and the next
// all-values packet holds what it set.
TEST_F(ParamInfoTest, all_values_follow_an_address_message)
{
    add("alpha");
    add("beta");
    loadbang();
    // Rows build on each other: alpha keeps its 33 while beta is set, and the pattern then sets
    // both to 5.
    const struct {
        const char *address;
        double value;
        std::vector<std::string> all;
    } rows[] = {
        {"/synth/param/alpha", 33, {"/synth/param/alpha 33", "/synth/param/beta 0"}},
        {"/synth/param/beta", 44, {"/synth/param/alpha 33", "/synth/param/beta 44"}},
        {"/synth/param/*", 5, {"/synth/param/alpha 5", "/synth/param/beta 5"}},
    };
    t_osc_packet p{};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.address);
        // Filling the cache before each message is the point of the test. Without it the read
        // below would build a fresh bundle and could not show a stale one.
        paraminfo_getoscvaluesforallparams(x_, &p); // cached as it stands
        t_atom a = F(r.value);
        EXPECT_GT(paraminfo_dispatchmaxmsg(x_, sym(r.address), 1, &a), 0);
        pump();
        paraminfo_getoscvaluesforallparams(x_, &p);
        EXPECT_EQ(messages_of(p), r.all);
    }
    osc_packet_freecontents(&p);
}

TEST_F(ParamInfoTest, a_change_makes_its_parameter_the_most_recent)
{
    param_test_box *a = add("alpha");
    add("beta");
    loadbang();
    // Drops what adding and loading the parameters caused, so the count below belongs to this one
    // change.
    watcher_->heard->clear();
    change(a, 12);
    EXPECT_EQ(std::count(watcher_->heard->begin(), watcher_->heard->end(), "parameter_valuemodified"), 1);
    t_osc_packet p{};
    paraminfo_getoscvaluesformostrecentparam(x_, &p);
    EXPECT_EQ(messages_of(p), std::vector<std::string>{"/synth/param/alpha 12"});
    osc_packet_freecontents(&p);
}

TEST_F(ParamInfoTest, renamed_and_removed_parameters_leave_the_address_space)
{
    param_test_box *a = add("alpha");
    loadbang();
    // Renamed after loading and without a second loadbang(): the old address must stop answering
    // and the new one start at once, still reaching the same box.
    object_attr_setsym(param_record(a), sym("parameter_longname"), sym("omega"));
    const std::string old = message("/synth/param/alpha", {F(4)});
    EXPECT_EQ(paraminfo_FullPacket(x_, static_cast<long>(old.size()), old.data()), 0);
    const std::string now = message("/synth/param/omega", {F(4)});
    EXPECT_EQ(paraminfo_FullPacket(x_, static_cast<long>(now.size()), now.data()), 1);
    EXPECT_DOUBLE_EQ(a->value, 4);
}

// Readers copy cached bundles while another thread rebuilds them: every
// copy is a whole bundle.
TEST_F(ParamInfoTest, readers_on_another_thread_never_see_a_torn_bundle)
{
    param_test_box *a = add("alpha");
    loadbang();
    std::atomic<bool> stop{false};
    std::atomic<long> torn{0}, reads{0};
    // The packet belongs to the reader thread alone; only the cached bundles behind the call are
    // shared. Broken framing shows as "<torn>" or "<bad>" from messages_of, and neither begins
    // with the address, so both are counted.
    std::thread reader([&] {
        t_osc_packet p{};
        while (!stop.load()) {
            paraminfo_getoscvaluesformostrecentparam(x_, &p);
            for (const std::string &m : messages_of(p))
                torn += m.rfind("/synth/param/alpha", 0) != 0;
            ++reads;
        }
        osc_packet_freecontents(&p);
    });
    // Goes on until both goals are met, at least 2000 rebuilds and at least 50 reads, so a reader
    // thread that starts late still overlaps with the writer.
    for (int i = 0; i < 2000 || reads.load() < 50; ++i) {
        a->value = i;
        object_parameter_value_changed(&a->ob, 1);
        // Flags and rebuilds directly instead of going through the clock, so that rebuilds follow
        // each other as fast as possible while the reader copies.
        paraminfo_flagparamforupdate(x_, sym("alpha"));
        paraminfo_updatevalues(x_);
    }
    stop = true;
    // The reader counts until it is joined, so its result is final only after this.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// An observer that, while it hears a re-notification on this thread, lets
// another thread report a change of its own.
struct nested_observer {
    // First for the same reason as in the plain observer.
    t_object ob;
    t_paraminfo *info;
    t_object *hub;
    std::vector<std::string> *heard;
};

// Hearing alpha starts a second thread that reports beta, and joins it before returning, so that
// report falls inside the delivery of alpha. This thread is blocked meanwhile, so the two never
// write to the list at the same time. Hearing beta starts no thread, which ends the chain.
void nested_notify(nested_observer *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg != sym("parameter_valuemodified"))
        return;
    auto *name = static_cast<t_symbol *>(data);
    x->heard->push_back(name->s_name);
    if (name == sym("alpha"))
        std::thread([x] { paraminfo_notify(x->info, nullptr, sym("parameter_valuemodified"), x->hub, sym("beta")); })
            .join();
}

TEST_F(ParamInfoTest, a_change_on_another_thread_during_a_renotification_is_still_told)
{
    add("alpha");
    add("beta");
    loadbang();
    static t_class *c = [] {
        t_class *made = class_new("paraminfonestedobserver", nullptr, nullptr, sizeof(nested_observer), nullptr, 0);
        class_addmethod(made, fn_cast<method>(nested_notify), "notify", ATOM_PRIVATE, 0);
        class_register(sym("nobox"), made);
        return made;
    }();
    auto *o = static_cast<nested_observer *>(object_alloc(c));
    std::vector<std::string> heard;
    o->info = x_;
    // The hub is passed as the sender of both notifications, so they look like reports coming from
    // the hub itself.
    o->hub = paraminfo_getparamhub(x_);
    o->heard = &heard;
    object_attach_byptr_register(o, x_, sym("nobox"));
    // A re-entry guard shared by all threads would take beta for an echo of alpha and swallow it,
    // leaving one entry. A lock held while observers are called and needed by the second thread
    // would hang here.
    paraminfo_notify(x_, nullptr, sym("parameter_valuemodified"), o->hub, sym("alpha"));
    // Detached before the local list goes out of scope, as the observer writes through a pointer
    // to it.
    object_detach_byptr(o, x_);
    object_free(o);
    EXPECT_EQ(heard, (std::vector<std::string>{"alpha", "beta"}));
}

/* Descriptions. */

t_dictionary *sub(t_dictionary *d, const char *key)
{
    // Starts as null so that a key without a dictionary can be passed on as "nothing there".
    t_object *o = nullptr;
    dictionary_getdictionary(d, sym(key), &o);
    return reinterpret_cast<t_dictionary *>(o);
}

t_dictionary *path(t_dictionary *d, std::vector<const char *> keys)
{
    for (const char *k : keys)
        if (d)
            d = sub(d, k);
    return d;
}

// Gives a single entry as text whichever way it is stored, as a symbol, a long or a string object,
// so the tests do not depend on that choice.
std::string str(t_dictionary *d, const char *key)
{
    t_atom a;
    if (!d || dictionary_getatom(d, sym(key), &a) != ERR_NONE)
        return "<none>";
    if (atom_gettype(&a) == ATOM_SYMBOL)
        return atom_getsym(&a)->s_name;
    if (atom_gettype(&a) == ATOM_LONG)
        return std::to_string(atom_getlong(&a));
    if (atom_gettype(&a) == ATOM_OBJECT && object_classname(atom_getobj(&a)) == sym("string")) {
        const char *t = nullptr;
        dictionary_getstring(d, sym(key), &t);
        return t ? t : "";
    }
    return "<other>";
}

TEST_F(ParamInfoTest, the_description_tree_follows_prefix_and_segments)
{
    add("cutoff");
    add("voice/1/level");
    add("voice/1/pan");
    add("voice/2/level");
    loadbang();
    t_dictionary *d = dictionary_new();
    paraminfo_getparamoscdictionary(x_, d);
    // All four parameters share the prefix, so the top level holds "synth" alone.
    EXPECT_EQ(dictionary_getentrycount(d), 1);
    EXPECT_EQ(str(path(d, {"synth", "param", "cutoff"}), "longname"), "cutoff");
    // Each slash in a long name opens a level of its own. "voice/1/level" and "voice/1/pan" share
    // the node "1", so adding the second must join the first and not replace it.
    EXPECT_EQ(str(path(d, {"synth", "param", "voice", "1", "level"}), "longname"), "voice/1/level");
    EXPECT_EQ(str(path(d, {"synth", "param", "voice", "1", "pan"}), "longname"), "voice/1/pan");
    EXPECT_EQ(str(path(d, {"synth", "param", "voice", "2", "level"}), "longname"), "voice/2/level");
    EXPECT_EQ(str(path(d, {"synth", "param", "cutoff"}), "type"), "float");
    object_free(d);

    // A prefix keeps its leading "/" and loses a trailing one, as addresses do.
    set_settings("/synth/", 1);
    d = dictionary_new();
    paraminfo_getparamoscdictionary(x_, d);
    EXPECT_EQ(str(path(d, {"/synth", "param", "cutoff"}), "longname"), "cutoff");
    object_free(d);
    t_osc_packet p{};
    paraminfo_getparamoscbundle(x_, &p);
    const std::vector<std::string> m = messages_of(p);
    osc_packet_freecontents(&p);
    // In the bundle the same prefix gives an address with a single leading slash, although the
    // dictionary's key is "/synth".
    EXPECT_NE(std::find(m.begin(), m.end(), "/synth/param/cutoff/longname cutoff"), m.end());

    // Without prefix and "/param" the parameters stand at the top.
    set_settings("", 2);
    d = dictionary_new();
    paraminfo_getparamoscdictionary(x_, d);
    EXPECT_EQ(str(path(d, {"cutoff"}), "longname"), "cutoff");
    EXPECT_EQ(str(path(d, {"voice", "1", "pan"}), "longname"), "voice/1/pan");
    object_free(d);
}

TEST_F(ParamInfoTest, information_tells_type_range_and_items)
{
    add("cutoff");
    add("shape", PARAM_TYPE_ENUM);
    param_test_box *hidden = add("secret");
    object_attr_setlong(param_record(hidden), sym("parameter_invisible"), 2);
    loadbang();
    struct row {
        const char *name;
        const char *key;
        std::string value; // atoms as text, "<none>" when absent
    };
    const row rows[] = {
        {"cutoff", "type", "float"},      {"cutoff", "visibility", "automated"}, {"cutoff", "min", "0"},
        {"cutoff", "zez", "100"},         {"cutoff", "enumvals", "<none>"},       {"cutoff", "raw", "0"},
        {"cutoff", "normalized", "0"},    {"shape", "type", "enum"},              {"shape", "min", "0"},
        {"shape", "zez", "2"},            {"shape", "enumvals", "sine saw square"}, {"shape", "normalized", "<none>"},
        {"secret", "visibility", "hidden"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.key);
        t_dictionary *info = nullptr;
        t_object *box = nullptr;
        ASSERT_EQ(paraminfo_getparaminfo(x_, sym(r.name), nullptr, &info, &box), ERR_NONE);
        EXPECT_NE(box, nullptr);
        std::string got = "<none>";
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(info, sym(r.key), &ac, &av) == ERR_NONE) {
            got.clear();
            for (long i = 0; i < ac; ++i) {
                char text[64];
                if (atom_gettype(av + i) == ATOM_SYMBOL)
                    std::snprintf(text, sizeof text, "%s", atom_getsym(av + i)->s_name);
                else
                    std::snprintf(text, sizeof text, "%g", atom_getfloat(av + i));
                got += (i ? " " : "") + std::string(text);
            }
        }
        EXPECT_EQ(got, r.value);
        // The dictionary is created by the call and belongs to the caller, so every round releases
        // its own.
        object_free(info);
    }
    t_dictionary *info = nullptr;
    // An unknown name fails and leaves the dictionary pointer null, so there is nothing to free.
    EXPECT_EQ(paraminfo_getparaminfo(x_, sym("nothing"), nullptr, &info, nullptr), ERR_FAILED);
    EXPECT_EQ(info, nullptr);
}

TEST_F(ParamInfoTest, oscquery_answers_the_nodes_below_the_query_path)
{
    add("cutoff");
    add("voices", PARAM_TYPE_INT);
    add("rawness");
    loadbang();
    t_dictionary *all = dictionary_new();
    // An empty path asks for the whole tree, in which the children of each node stand under
    // "CONTENTS".
    paraminfo_oscquery(x_, all, nullptr, nullptr, "", 0);
    t_dictionary *raw = path(all, {"synth", "CONTENTS", "param", "CONTENTS", "cutoff", "CONTENTS", "raw"});
    EXPECT_EQ(str(raw, "FULL_PATH"), "/synth/param/cutoff/raw");
    EXPECT_EQ(str(raw, "TYPE"), "d");
    EXPECT_EQ(str(raw, "ACCESS"), "3");
    EXPECT_EQ(str(path(all, {"synth"}), "FULL_PATH"), "/synth");
    EXPECT_EQ(str(path(all, {"synth", "CONTENTS", "param"}), "FULL_PATH"), "/synth/param");
    struct row {
        std::vector<const char *> at;
        const char *type;
        const char *access;
    };
    const row rows[] = {
        {{"cutoff", "CONTENTS", "longname"}, "s", "1"},
        {{"cutoff", "CONTENTS", "normalized"}, "d", "3"},
        {{"voices", "CONTENTS", "normalized"}, "d", "3"},
        {{"rawness", "CONTENTS", "longname"}, "s", "3"},
    };
    t_dictionary *params = path(all, {"synth", "CONTENTS", "param", "CONTENTS"});
    for (const row &r : rows) {
        SCOPED_TRACE(r.at[0] + std::string("/") + r.at[2]);
        EXPECT_EQ(str(path(params, r.at), "TYPE"), r.type);
        EXPECT_EQ(str(path(params, r.at), "ACCESS"), r.access);
    }
    object_free(all);

    t_dictionary *one = dictionary_new();
    const char *q = "/synth/param/cutoff";
    // With a path the children of that node are put straight into the dictionary, without the
    // levels above and without "CONTENTS" around them.
    paraminfo_oscquery(x_, one, nullptr, nullptr, q, static_cast<long>(std::strlen(q)));
    EXPECT_EQ(str(path(one, {"longname"}), "FULL_PATH"), "/synth/param/cutoff/longname");
    EXPECT_EQ(str(path(one, {"raw"}), "TYPE"), "d");
    EXPECT_FALSE(dictionary_hasentry(one, sym("CONTENTS")));
    object_free(one);

    t_dictionary *none = dictionary_new();
    // A path must end on a whole segment: "/synth/par" is only the start of "/synth/param" and so
    // finds nothing.
    q = "/synth/par";
    paraminfo_oscquery(x_, none, nullptr, nullptr, q, static_cast<long>(std::strlen(q)));
    EXPECT_EQ(dictionary_getentrycount(none), 0);
    object_free(none);
}

TEST_F(ParamInfoTest, the_description_bundle_carries_every_leaf)
{
    param_test_box *v = add("voices", PARAM_TYPE_INT);
    loadbang();
    // Moves the value away from 0, so raw and normalized differ: 4 in a range of 0 to 100 is 0.04.
    change(v, 4);
    t_osc_packet p{};
    paraminfo_getparamoscbundle(x_, &p);
    std::vector<std::string> m = messages_of(p);
    osc_packet_freecontents(&p);
    for (const char *want : {"/synth/param/voices/longname voices", "/synth/param/voices/type int",
                             "/synth/param/voices/raw 4", "/synth/param/voices/normalized 0.04"}) {
        // Looks for each line anywhere in the bundle, so the order of the leaves and any further
        // ones do not matter.
        EXPECT_NE(std::find(m.begin(), m.end(), want), m.end()) << want;
    }
}

}
