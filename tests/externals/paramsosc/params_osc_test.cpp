// A patcher with two parameters and a [params.osc] box; what the box sends
// is read with oscpack, a codec of its own.
#include "params_osc.h"

#include "core/object/messages/dispatch.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/notify_listener.h"
#include "support/param_fakes.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "core/sched/timing/sched_testing.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/udp.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// "address arg arg" for each message of a packet, bundles flattened.
void read_element(const osc::ReceivedMessage &m, std::vector<std::string> &out)
{
    // Builds one line from the address and then each argument with a space before it, so a test
    // can compare a whole message as text.
    std::string line = m.AddressPattern();
    for (auto a = m.ArgumentsBegin(); a != m.ArgumentsEnd(); ++a) {
        // Longer arguments are cut to fit by snprintf. The %g format drops trailing zeros, so a
        // float 50 reads "50"; any type other than the three named shows its tag, as " <d>" for a
        // double, and so fails the comparison visibly.
        char text[64];
        if (a->IsInt32())
            std::snprintf(text, sizeof text, " %d", static_cast<int>(a->AsInt32()));
        else if (a->IsFloat())
            std::snprintf(text, sizeof text, " %g", static_cast<double>(a->AsFloat()));
        else if (a->IsString())
            std::snprintf(text, sizeof text, " %s", a->AsString());
        else
            std::snprintf(text, sizeof text, " <%c>", a->TypeTag());
        line += text;
    }
    out.push_back(line);
}

void read_bundle(const osc::ReceivedBundle &b, std::vector<std::string> &out)
{
    // A bundle may hold further bundles, so this calls itself for those and adds every message to
    // the same list, in packet order.
    for (auto e = b.ElementsBegin(); e != b.ElementsEnd(); ++e) {
        if (e->IsBundle())
            read_bundle(osc::ReceivedBundle(*e), out);
        else
            read_element(osc::ReceivedMessage(*e), out);
    }
}

std::vector<std::string> messages_of(const std::string &packet)
{
    std::vector<std::string> out;
    // oscpack throws on bytes it cannot parse. The error becomes a line of its own after the
    // messages already read, so a bad packet fails the test's comparison with its reason shown.
    try {
        osc::ReceivedPacket p(packet.data(), static_cast<osc::osc_bundle_element_size_t>(packet.size()));
        if (p.IsBundle())
            read_bundle(osc::ReceivedBundle(p), out);
        else
            read_element(osc::ReceivedMessage(p), out);
    } catch (const osc::Exception &e) {
        out.push_back(std::string("<malformed: ") + e.what() + ">");
    }
    return out;
}

// What oscpack writes for one message, as a bundle of it alone.
std::string bundle_of(const char *address, float value)
{
    // The address must leave room for the rest of the packet. "/synth/param/cutoff" takes 20 bytes
    // with its zero, which makes 48 in all: 16 for the bundle header, 4 for the element size, 20
    // for the address, 4 for the type tags and 4 for the float.
    char buffer[256];
    osc::OutboundPacketStream s(buffer, sizeof buffer);
    s << osc::BeginBundle() << osc::BeginMessage(address) << value << osc::EndMessage << osc::EndBundle;
    // The size is passed along because the packet contains zero bytes, at which a plain C string
    // would end.
    return std::string(s.Data(), s.Size());
}

// Keeps each FullPacket the box sends; its bytes are valid during the call.
struct packet_catcher {
    // The object header stays the first member, because the struct is allocated and passed around
    // as an object.
    t_object ob;
    // Not owned. It points at the fixture's list, and the catcher is freed in TearDown while that
    // list still exists.
    std::vector<std::string> *packets;
};

void catcher_fullpacket(packet_catcher *x, t_atom_long length, t_atom_long address)
{
    // The address arrives as an integer and is turned back into a pointer; the bytes are copied
    // here, so the list stays valid after the sender reuses its buffer.
    x->packets->emplace_back(reinterpret_cast<const char *>(address), static_cast<size_t>(length));
}

t_class *catcher_class()
{
    // The static initialiser runs once in the process, so the class is registered on the first
    // call and each later test gets the same one.
    static t_class *c = [] {
        t_class *made = class_new("paramsosctestcatcher", nullptr, nullptr, sizeof(packet_catcher), nullptr, 0);
        class_addmethod(made, fn_cast<method>(catcher_fullpacket), "FullPacket", ATOM_LONG, ATOM_LONG, 0);
        class_register(sym("nobox"), made);
        return made;
    }();
    return c;
}

// The length is given because the text has zeros inside: without it the string would stop after
// the 7 characters of "#bundle". The 16 bytes are the 8 of the identifier and an 8-byte time tag
// of zero.
const std::string k_empty_bundle("#bundle\0\0\0\0\0\0\0\0\0", 16);

class ParamsOscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are set up before anything else, since the patcher's service and the boxes
        // made later rely on them.
        content_box_classes(); // the object box class
        udp_init();
        params_osc_initclass();
        // These settings together give the addresses that the tests expect, "/synth/param/"
        // followed by the long name. They are made before the service is asked for below.
        t_atom a = L(3);
        object_attr_setvalueof(p_.patcher(), sym("oscprefixmode"), 1, &a);
        a = S("synth");
        object_attr_setvalueof(p_.patcher(), sym("oscprefix"), 1, &a);
        object_attr_setlong(p_.patcher(), sym("oscuseparamprefix"), 1);
        object_attr_setlong(p_.patcher(), sym("oscparamenableddefault"), 1);
        // The patcher makes its service as it loads.
        ASSERT_NE(jpatcher_getparaminfo(p_.patcher()), nullptr);
        cutoff_ = add("cutoff");
        gain_ = add("gain");
        if (t_object *hub = parameter_get_hub_for_patcher(p_.patcher(), 0))
            object_method(hub, sym("gatherandswap"));
        object_notify(p_.patcher(), sym("loadbang_start"), nullptr);
        catcher_ = static_cast<packet_catcher *>(object_alloc(catcher_class()));
        // The class has no constructor that could fill this in, so it is set by hand, before any
        // box gets the catcher on its outlet.
        catcher_->packets = &packets_;
    }
    void TearDown() override { object_free(catcher_); }

    // A float parameter from 0 to 100.
    param_test_box *add(const char *name)
    {
        param_test_box *b = param_owner(p_.patcher());
        t_param_object *r = param_record(b);
        object_attr_setlong(r, sym("parameter_type"), PARAM_TYPE_FLOAT);
        // The range is wider than 0 to 1 on purpose of the checks: a cutoff of 25 has to arrive as
        // 25, and a value scaled to the range would read 0.25.
        object_attr_setfloat(r, sym("parameter_mmin"), 0);
        object_attr_setfloat(r, sym("parameter_mmax"), 100);
        object_attr_setsym(r, sym("parameter_longname"), sym(name));
        return b;
    }

    // The box made from its text in the patcher, its outlet caught.
    t_object *box(const char *text)
    {
        // The text is placed between quotes, so it must not contain a quote itself.
        t_object *b = newobject_sprintf(p_.patcher(), "@zovclass newobj @text \"%s\" @patching_rect 10 10 80 20", text);
        // The function returns a value, so it can use EXPECT but not ASSERT; it returns null on
        // failure and each caller checks for that.
        EXPECT_NE(b, nullptr);
        t_object *o = b ? jbox_get_object(b) : nullptr;
        EXPECT_NE(o, nullptr);
        if (o)
            outlet_add(outlet_nth(o, 0), catcher_);
        return o;
    }

    // A change inside the program, as the hub's tick applies it.
    void change(param_test_box *b, double v)
    {
        // The value is stored first, because the notice below carries the box and a flag but no
        // value.
        b->value = v;
        object_parameter_value_changed(&b->ob, 1);
        // The hub is ticked by hand, so the change is applied now and does not wait for a timer.
        if (t_object *hub = parameter_get_hub_for_patcher(p_.patcher(), 0))
            object_method(hub, sym("tick"));
        pump();
    }

    void pump()
    {
        // Moves the clock on by four steps of 1 and then runs the scheduler's pending work. The
        // time is kept in now_, so it goes on rising through all the calls of a test.
        for (int i = 0; i < 4; ++i)
            driver_.advance(++now_);
        sched_testing_pump();
    }

    // The messages of each packet sent since the last call.
    std::vector<std::vector<std::string>> sent()
    {
        std::vector<std::vector<std::string>> out;
        for (const std::string &p : packets_)
            out.push_back(messages_of(p));
        // Emptying the list is what makes each call report only newer packets, so a test that
        // calls this twice in a row gets nothing the second time.
        packets_.clear();
        return out;
    }

    static void full_packet(t_object *o, const std::string &bytes, const char *selector = "FullPacket")
    {
        // The atoms carry only the size and the address of the bytes. The string has to stay alive
        // until the call has returned, which a temporary in the caller's argument does.
        t_atom av[2] = {L(static_cast<t_atom_long>(bytes.size())), L(reinterpret_cast<t_atom_long>(bytes.data()))};
        object_method_typed(o, sym(selector), 2, av, nullptr);
    }

    // Declared before the patcher, so it is made first and destroyed after it.
    sched_driver driver_;
    patcher_fixture p_;
    param_test_box *cutoff_ = nullptr;
    param_test_box *gain_ = nullptr;
    packet_catcher *catcher_ = nullptr;
    std::vector<std::string> packets_;
    double now_ = 0;
};

using lines = std::vector<std::string>;

// Compares whole lines, so both the address and the value have to match.
bool has(const lines &m, const char *line)
{
    return std::find(m.begin(), m.end(), line) != m.end();
}

TEST_F(ParamsOscTest, bang_sends_what_the_output_mode_names)
{
    // The gain is changed last, which makes it the most recent parameter; the cutoff's 25 can then
    // appear only where all parameters are sent.
    change(cutoff_, 25);
    change(gain_, 50);
    struct row {
        const char *text;
        lines values; // empty: the description, checked below
    };
    // The first two rows expect the same message, which shows that "param" is the mode of a box
    // that names none.
    const row rows[] = {
        {"params.osc", {"/synth/param/gain 50"}},
        {"params.osc @outputmode param", {"/synth/param/gain 50"}},
        {"params.osc @outputmode allparams", {"/synth/param/cutoff 25", "/synth/param/gain 50"}},
        {"params.osc @outputmode info", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        t_object *o = box(r.text);
        ASSERT_NE(o, nullptr);
        object_method(o, sym("bang"));
        auto packets = sent();
        // Boxes of earlier rows stay in the patcher with the same catcher, but the bang goes to
        // the new one alone, so one packet is expected.
        ASSERT_EQ(packets.size(), 1u);
        if (!r.values.empty()) {
            lines got = packets[0];
            // The rows list the addresses alphabetically; sorting keeps this test independent of
            // the order in which the parameters are sent.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, r.values);
        } else {
            // The description holds more lines than these, so the test looks for one known line of
            // each parameter.
            EXPECT_TRUE(has(packets[0], "/synth/param/cutoff/longname cutoff"));
            EXPECT_TRUE(has(packets[0], "/synth/param/gain/longname gain"));
        }
    }
}

TEST_F(ParamsOscTest, an_unknown_output_mode_sends_all_parameters)
{
    t_object *o = box("params.osc");
    ASSERT_NE(o, nullptr);
    object_attr_setsym(o, sym("outputmode"), sym("everything"));
    object_method(o, sym("bang"));
    auto packets = sent();
    ASSERT_EQ(packets.size(), 1u);
    // One line for each of the two parameters, both in a single packet.
    EXPECT_EQ(packets[0].size(), 2u);
}

TEST_F(ParamsOscTest, messages_ask_for_one_all_or_named_parameters)
{
    // Only the cutoff changes, so it is the most recent one, and the gain keeps the 0 that the
    // rows below expect.
    change(cutoff_, 10);
    t_object *o = box("params.osc");
    ASSERT_NE(o, nullptr);
    struct row {
        const char *name;
        std::vector<t_atom> args;
        const char *selector;
        lines expected;
    };
    // Nothing is sorted here: named parameters come back in the order asked for. For "gain", 3,
    // "cutoff" the number is passed over and the other two share one packet.
    const row rows[] = {
        {"param alone: the most recent", {}, "param", {"/synth/param/cutoff 10"}},
        {"param with names", {S("gain")}, "param", {"/synth/param/gain 0"}},
        {"param skips what is not a name", {S("gain"), L(3), S("cutoff")}, "param",
         {"/synth/param/gain 0", "/synth/param/cutoff 10"}},
        {"allparams", {}, "allparams", {"/synth/param/cutoff 10", "/synth/param/gain 0"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        object_method_typed(o, sym(r.selector), static_cast<long>(r.args.size()),
                            const_cast<t_atom *>(r.args.data()), nullptr);
        auto packets = sent();
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0], r.expected);
    }
}

TEST_F(ParamsOscTest, info_with_a_number_posts_and_sends_nothing)
{
    t_object *o = box("params.osc");
    ASSERT_NE(o, nullptr);
    console_capture console;
    // "foo" is a symbol but names no parameter, so it yields no packet and no message either. The
    // 3 is the second argument, and the console counts from 1, hence "arg 2".
    t_atom av[2] = {S("foo"), L(3)};
    object_method_typed(o, sym("info"), 2, av, nullptr);
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(console.rows().size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.rows()[0].text, "Skipping arg 2, not a symbol");
    // With no names, the description.
    object_method(o, sym("info"));
    auto packets = sent();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_TRUE(has(packets[0], "/synth/param/cutoff/longname cutoff"));
}

TEST_F(ParamsOscTest, auto_sends_a_packet_when_a_parameter_changes)
{
    t_object *o = box("params.osc @auto 1");
    ASSERT_NE(o, nullptr);
    change(gain_, 70);
    auto packets = sent();
    ASSERT_FALSE(packets.empty());
    // A change may send more than one packet, so only the last is compared; it has to hold the
    // changed parameter alone.
    EXPECT_EQ(packets.back(), lines{"/synth/param/gain 70"});

    object_attr_setlong(o, sym("auto"), 0);
    // The parameter still changes while auto is off, but no packet goes out for it.
    change(gain_, 80);
    EXPECT_TRUE(sent().empty());
    object_attr_setlong(o, sym("auto"), 1);
    change(cutoff_, 5);
    packets = sent();
    ASSERT_FALSE(packets.empty());
    // The gain's change to 80, made while auto was off, is not added to this packet.
    EXPECT_EQ(packets.back(), lines{"/synth/param/cutoff 5"});
}

TEST_F(ParamsOscTest, packets_and_address_messages_set_parameters)
{
    t_object *o = box("params.osc");
    ASSERT_NE(o, nullptr);
    struct row {
        const char *name;
        std::string packet; // empty: the address message below
        const char *selector;
        param_test_box *target;
        double value;
        long told; // "modified_intern" notifications of the service
    };
    // Each way of setting appears twice, plain and behind "set". Both forms change the parameter,
    // but with "set" the service stays silent, which the 0 in the last column checks.
    const row rows[] = {
        {"FullPacket", bundle_of("/synth/param/cutoff", 42), "FullPacket", cutoff_, 42, 1},
        {"set FullPacket", bundle_of("/synth/param/gain", 12), "set", gain_, 12, 0},
        {"an address message", "", "/synth/param/cutoff", cutoff_, 64, 1},
        {"set with an address", "", "set", gain_, 33, 0},
    };
    notify_listener *watcher = notify_listener_new();
    t_object *service = jpatcher_getparaminfo(p_.patcher());
    object_attach_byptr_register(watcher, service, sym("nobox"));
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared for each row, so the count at the end belongs to this row alone.
        watcher->heard->clear();
        // A packet behind "set" needs three atoms, the name FullPacket and then the size and the
        // address; an address message behind "set" needs only the address and the value.
        if (!r.packet.empty() && std::string(r.selector) == "set") {
            t_atom av[3] = {S("FullPacket"), L(static_cast<t_atom_long>(r.packet.size())),
                            L(reinterpret_cast<t_atom_long>(r.packet.data()))};
            object_method_typed(o, sym("set"), 3, av, nullptr);
        } else if (!r.packet.empty()) {
            full_packet(o, r.packet);
        } else if (std::string(r.selector) == "set") {
            t_atom av[2] = {S("/synth/param/gain"), F(r.value)};
            object_method_typed(o, sym("set"), 2, av, nullptr);
        } else {
            t_atom a = F(r.value);
            object_method_typed(o, sym(r.selector), 1, &a, nullptr);
        }
        // Lets the scheduled work run before the owner's list of received values is read.
        pump();
        ASSERT_FALSE(r.target->sent->empty());
        EXPECT_DOUBLE_EQ(r.target->sent->back(), r.value);
        EXPECT_TRUE(sent().empty()); // setting sends nothing without auto
        EXPECT_EQ(notify_count(watcher, "modified_intern"), r.told);
    }
    // The watcher is detached before it is freed, so the service holds no pointer to a freed
    // listener.
    object_detach_byptr(watcher, service);
    object_free(watcher);
}

// A "FullPacket" typed into a message box carries a number for an address:
// where nothing can be read, an error names the message and nothing is
// read; a packet that runs into a page that cannot be read is refused
// whole. Real packets go on working.
TEST_F(ParamsOscTest, a_typed_full_packet_at_no_packet_posts_and_reads_nothing)
{
    t_object *o = box("params.osc");
    ASSERT_NE(o, nullptr);
    const long page = sysconf(_SC_PAGESIZE);
    // Two pages in a row, the second then made unreadable: a direct read past the end of the first
    // would stop the program, so the test would notice it.
    void *pages =
        mmap(nullptr, static_cast<size_t>(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char *>(pages) + page, static_cast<size_t>(page), PROT_NONE), 0);
    // Places the empty bundle in the last 16 bytes of the readable page, at offset 4080 where a
    // page has 4096 bytes. A length of 64 from there would reach 48 bytes into the closed page.
    char *edge = static_cast<char *>(pages) + page - 16;
    std::memcpy(edge, k_empty_bundle.data(), 16);
    const t_atom_long at_edge = reinterpret_cast<t_atom_long>(edge);
    const struct {
        const char *selector;
        t_atom_long length, address;
    } rows[] = {
        {"FullPacket", 16, 12345}, {"FullPacket", 64, 12345}, {"set", 16, 12345}, {"FullPacket", 64, at_edge},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " " + std::to_string(r.length) + " " + std::to_string(r.address));
        // Made anew for each row, so that exactly one console line can be expected.
        console_capture console;
        if (std::string(r.selector) == "set") {
            t_atom av[3] = {S("FullPacket"), L(r.length), L(r.address)};
            object_method_typed(o, sym("set"), 3, av, nullptr);
        } else {
            t_atom av[2] = {L(r.length), L(r.address)};
            object_method_typed(o, sym("FullPacket"), 2, av, nullptr);
        }
        // The message repeats the length and the address as they were given, for example
        // "FullPacket 16 12345", and the "set" form reports the same. It is searched for inside
        // the line, which may hold more text.
        const std::string error = "FullPacket " + std::to_string(r.length) + " " + std::to_string(r.address);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_NE(console.texts()[0].find(error), std::string::npos) << console.texts()[0];
        EXPECT_TRUE(sent().empty());
    }
    // The empty bundle wholly inside the readable page is a packet.
    t_atom inside[2] = {L(16), L(at_edge)};
    // The same address was refused with a length of 64 in the last row, so the length made the
    // difference there. An empty bundle asks for the current values, hence one packet.
    object_method_typed(o, sym("FullPacket"), 2, inside, nullptr);
    EXPECT_EQ(sent().size(), 1u);
    // The pages are released only after the last packet that points into them.
    munmap(pages, static_cast<size_t>(2 * page));
    full_packet(o, bundle_of("/synth/param/cutoff", 21));
    pump();
    ASSERT_FALSE(cutoff_->sent->empty());
    EXPECT_DOUBLE_EQ(cutoff_->sent->back(), 21);
}

TEST_F(ParamsOscTest, the_empty_bundle_sends_the_current_values)
{
    change(cutoff_, 30);
    t_object *o = box("params.osc @outputmode allparams");
    ASSERT_NE(o, nullptr);
    // The count is taken after the change above, so that only what the empty bundle causes is
    // measured.
    const size_t before = cutoff_->sent->size();
    full_packet(o, k_empty_bundle);
    auto packets = sent();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0], (lines{"/synth/param/cutoff 30", "/synth/param/gain 0"}));
    // Asking for the values must not set them again, so the owner has received nothing new.
    EXPECT_EQ(cutoff_->sent->size(), before);
}

TEST_F(ParamsOscTest, without_a_service_messages_do_nothing)
{
    // A patcher without parameters of its own: a subpatcher's box asks its
    // top patcher, so a patcher that holds no hub is made bare here.
    params_osc_initclass();
    // Made directly and not through the patcher's text box, so it has no patcher to get a service
    // from.
    t_object *o = static_cast<t_object *>(object_new(sym("box"), sym("params.osc")));
    ASSERT_NE(o, nullptr);
    outlet_add(outlet_nth(o, 0), catcher_);
    for (const char *selector : {"bang", "param", "info", "allparams", "loadbang"})
        object_method(o, sym(selector));
    full_packet(o, k_empty_bundle);
    full_packet(o, bundle_of("/synth/param/cutoff", 9));
    EXPECT_TRUE(sent().empty());
    // The fixture's cutoff does exist under this address, so a 9 as its last value would mean that
    // the packet had reached it after all.
    EXPECT_TRUE(cutoff_->sent->empty() || cutoff_->sent->back() != 9);
    // No patcher holds this box, so the test frees it itself.
    object_free(o);
}

} // namespace
