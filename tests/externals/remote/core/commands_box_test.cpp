// What a connected box sends for its messages and attributes (checked at a
// fake device with an independent OSC reader), the errors of "preset" and
// "message" on the console, what the device's outport, MIDI and transport
// reports do, and the web page.
#include "remote_box_fixture.h"

#include "osc_out.h"

#include "support/console_capture.h"
#include "support/sched_driver.h"

#include "zov/dispatch.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace {

using namespace remote_test;
using zov_test::g_port_log;

void send(t_object *box, const char *selector, const char *args)
{
    long ac = 0;
    t_atom *av = nullptr;
    // With no text the parser is not called, and the message goes out with a count of 0.
    if (*args)
        atom_setparse(&ac, &av, args);
    object_method_typed(box, gensym(selector), ac, av, nullptr);
    // The parser allocates the atoms when it is handed a null pointer, and they belong to the
    // caller; the message has been handled by now.
    sysmem_freeptr(av);
}

std::vector<std::uint8_t> frame(const std::string &address, const std::vector<protocol::OscOut> &args)
{
    // Takes the packet out of the returned holder, so the address and the arguments have to be
    // ones that osc_packet can encode.
    return *protocol::osc_packet(address, args);
}

class CommandsBox : public RemoteBox {
protected:
    t_object *connected(fake::Device &device, const char *more = "")
    {
        // The documents are in place before the box exists, because the box asks for them as soon
        // as it connects. Both status lines are then awaited, so that what a test sends afterwards
        // does not mix with the start of the connection.
        serve_documents(device);
        std::string args = "@port " + device.port() + " @addr 127.0.0.1 " + more;
        t_object *box = make(args.c_str());
        EXPECT_TRUE(until_logged("status connected 1"));
        EXPECT_TRUE(until_logged("status set_names live studio"));
        return box;
    }
    // Every packet the device received, once a closing marker has arrived.
    static std::vector<std::string> received_until_marker(const fake::Device &device, t_object *box)
    {
        set(box, "presets/initial", "marker");
        // The marker is sent last on the same connection, so once it is the last packet received,
        // all earlier ones are there too. Its address names instance 3, so this works only for a
        // box made with "@inst 3".
        std::vector<std::string> out;
        zov_test::wait_until([&] {
            // The device returns everything received so far, so the list is built afresh on each
            // try.
            out.clear();
            for (const auto &bytes : device.received())
                out.push_back(describe(bytes));
            return !out.empty() && out.back() == "/pexo/inst/3/presets/initial s 'marker'";
        }, 10000);
        // The marker is not part of what a test compares.
        if (!out.empty())
            out.pop_back();
        return out;
    }
};

TEST_F(CommandsBox, each_message_and_attribute_sends_its_packet)
{
    fake::Device device;
    device.documents["/pexo/inst/3"] = fixture("instance.json");
    t_object *box = connected(device, "@inst 3");
    // The instance's document is fetched on its own after the connection.
    ASSERT_TRUE(zov_test::wait_until(
        [&] {
            // The fetched document is applied from the low priority queue, which has to be run
            // here for the attribute to change.
            zov_test::pump_low_priority_queue();
            return object_attr_getsym(box, gensym("patchername")) == gensym("synth");
        },
        20000));
    // The order of the steps is the order of the expected packets. The ints are MIDI bytes
    // gathered into messages: 144, 60 and 356 give "144 60 100", as 356 keeps its low byte, 356 -
    // 256 = 100. Then 61 and 100 complete a second message with the 144 still in force.
    struct {
        const char *selector; // "@name" sets the attribute
        const char *args;
    } steps[] = {
        {"message", "/notes 1 2.5"},
        {"message", "cc bang"},
        {"message", "cc"},
        {"int", "144"}, {"int", "60"}, {"int", "356"}, {"int", "61"}, {"int", "100"},
        {"preset", "load soft"},
        {"preset", "initial"},
        {"preset", "midi_channel 16"},
        {"preset", "midi_channel omni"},
        {"preset", "list"},
        {"@presets/initial", "soft"},
        {"@presets/midi_channel", "7"}, // a number: refused
        {"@presets/midi_channel", "\"5\""},
        {"@patchername", "synth"},
        {"@patchername", "<none>"},
        {"@setname", "studio"},
        {"@setname", "<none>"},
        {"setload", "live"},
        {"setsave", "live"},
        {"setdestroy", "live"},
        {"setrename", "live \"\""},
        {"setrename", "\"\" live"},
        {"patcherdestroy", "drums"},
        {"patcherdestroy", "\"\""},
        {"patcherrename", "drums \"\""},
        {"unloadall", ""},
        {"@transport/rolling", "1"},
        {"@transport/rolling", "1"},
        {"@transport/sync", "0.0"},
        {"@transport/bpm", "0"},
        {"@transport/bpm", "120"},
        {"@transport/bpm", "120"},
    };
    // The "@" only marks attributes in this table; selector + 1 skips it to get the name.
    for (const auto &s : steps) {
        if (s.selector[0] == '@')
            set(box, s.selector + 1, s.args);
        else
            send(box, s.selector, s.args);
    }
    EXPECT_EQ(received_until_marker(device, box),
              (std::vector<std::string>{
                  "/pexo/inst/3/messages/in/notes dd 1 2.5",
                  "/pexo/inst/3/messages/in/cc ",
                  "/pexo/inst/3/messages/in/cc ",
                  "/pexo/inst/3/midi/in hhh 144 60 100",
                  "/pexo/inst/3/midi/in hhh 144 61 100",
                  "/pexo/inst/3/presets/load s 'soft'",
                  "/pexo/inst/3/presets/initial s ''",
                  "/pexo/inst/3/presets/midi_channel s '16'",
                  "/pexo/inst/3/presets/midi_channel s 'omni'",
                  "/pexo/inst/3/presets/initial s 'soft'",
                  "/pexo/inst/3/presets/midi_channel s '5'",
                  "/pexo/inst/control/load hs 3 'synth'",
                  "/pexo/inst/control/unload h 3",
                  "/pexo/inst/control/sets/load s 'studio'",
                  "/pexo/inst/control/unload h -1",
                  "/pexo/inst/control/sets/load s 'live'",
                  "/pexo/inst/control/sets/save s 'live'",
                  "/pexo/inst/control/sets/destroy s 'live'",
                  "/pexo/inst/control/sets/rename ss 'live' ''",
                  "/pexo/patchers/drums/destroy ",
                  "/pexo/patchers/drums/rename s ''",
                  "/pexo/inst/control/unload h -1",
                  "/pexo/jack/transport/rolling T",
                  "/pexo/jack/transport/rolling T",
                  "/pexo/jack/transport/sync F",
                  "/pexo/jack/transport/bpm d 0.01",
                  "/pexo/jack/transport/bpm d 120",
              }));
    // The patcher and set names wait for the device; the preset attributes keep theirs.
    EXPECT_EQ(object_attr_getsym(box, gensym("patchername")), gensym("synth"));
    EXPECT_EQ(object_attr_getsym(box, gensym("setname")), gensym("live"));
    EXPECT_EQ(object_attr_getsym(box, gensym("presets/midi_channel")), gensym("5"));
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 120);
}

TEST_F(CommandsBox, wrong_preset_and_message_arguments_post_their_errors_and_send_nothing)
{
    // This box has no device, so the errors are shown to come from the arguments and not from a
    // failed sending.
    t_object *box = make();
    // Channels run from 1 to 16, so 0 and 17 are the nearest wrong ones, and 3. fails as a float.
    // A bang in a message has to stand alone, neither after a number nor before another bang.
    struct {
        const char *selector, *args, *error;
    } cases[] = {
        {"preset", "", "preset with no data"},
        {"preset", "3", "Missing method"},
        {"preset", "midi_channel 0", "midi_channel 0 is out of range"},
        {"preset", "midi_channel 17", "midi_channel 17 is out of range"},
        {"preset", "midi_channel 3.", "preset midi_channel requires 1 symbol argument"},
        {"preset", "load", "preset load requires 1 symbol argument"},
        {"preset", "save a b", "preset save requires 1 symbol argument"},
        {"preset", "delete \"\"", "preset delete requires 1 non empty symbol argument"},
        {"preset", "rename a", "unknown preset method rename"},
        {"message", "", "message with no data"},
        {"message", "4 5", "Missing message tag."},
        {"message", "cc 1 bang", "Only the symbol bang or one or more numeric values are allowed in messages."},
        {"message", "cc bang bang", "Only the symbol bang or one or more numeric values are allowed in messages."},
    };
    for (const auto &c : cases) {
        zov_test::console_capture console;
        g_port_log.clear();
        send(box, c.selector, c.args);
        auto texts = console.texts();
        // Stops the test when the count is wrong, because the lines below read the first entry.
        ASSERT_EQ(texts.size(), 1u) << c.selector << " " << c.args;
        EXPECT_EQ(texts[0], c.error) << c.selector << " " << c.args;
        EXPECT_EQ(console.rows()[0].kind, 1) << c.selector << " " << c.args;
    }
    // "list" answers on the status outlet even when there are none.
    g_port_log.clear();
    send(box, "preset", "list");
    // The list's name goes out with nothing after it, so a patch can tell an empty list from no
    // answer.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"status instance_presets"}));
}

TEST_F(CommandsBox, a_packet_past_its_buffer_posts_its_error_and_sends_nothing)
{
    fake::Device device;
    t_object *box = connected(device, "@inst 3");
    // The name alone is longer than a packet may be. In "message" it becomes part of the address,
    // in the other cases it is a string argument, so both places are tried.
    const std::string name(1100, 'n');
    struct {
        const char *selector; // "@name" sets the attribute
        std::string args;
    } cases[] = {
        {"message", name + " 1"},
        {"preset", "load " + name},
        {"setload", name},
        {"patcherrename", "drums " + name},
        {"@presets/initial", name},
    };
    for (const auto &c : cases) {
        zov_test::console_capture console;
        if (c.selector[0] == '@')
            set(box, c.selector + 1, c.args.c_str());
        else
            send(box, c.selector, c.args.c_str());
        // Exactly one line for each case: the failure is reported once and nothing else is posted.
        EXPECT_EQ(console.texts(), (std::vector<std::string>{"out of buffer memory"})) << c.selector;
        ASSERT_FALSE(console.rows().empty());
        EXPECT_EQ(console.rows()[0].kind, 1) << c.selector;
    }
    // The marker itself has to arrive, so this also shows that the box can still send after the
    // errors.
    EXPECT_EQ(received_until_marker(device, box), std::vector<std::string>{});
}

TEST_F(CommandsBox, the_device_outports_midi_and_transport_reach_the_patch)
{
    // The frames are queued before the box connects. No instance is given for this box, and the
    // addresses with instance 0 are the ones it answers to.
    fake::Device device;
    device.frames.push_back(frame("/pexo/inst/0/messages/out/level", {0.5, 2.0}));
    device.frames.push_back(frame("/pexo/inst/0/messages/out/done", {}));
    device.frames.push_back(frame("/pexo/inst/0/midi/out", {std::int64_t(144), std::int64_t(60), std::int64_t(100)}));
    device.frames.push_back(frame("/pexo/jack/transport/bpm", {90.0}));
    device.frames.push_back(frame("/pexo/jack/transport/rolling", {true}));
    t_object *box = connected(device);
    ASSERT_TRUE(until_logged("outport done bang"));
    // No wait is needed for this line, since the level's frame stands before the one for "done".
    // The doubles 0.5 and 2.0 print as "0.5 2", and a frame without arguments becomes a bang.
    EXPECT_NE(std::find(g_port_log.begin(), g_port_log.end(), "outport level 0.5 2"), g_port_log.end());
    std::vector<std::string> midi;
    for (const auto &row : g_port_log)
        if (row.rfind("midi ", 0) == 0)
            midi.push_back(row);
    // One MIDI frame of three values leaves the box as three separate ints, in the same order.
    EXPECT_EQ(midi, (std::vector<std::string>{"midi int 144", "midi int 60", "midi int 100"}));
    // Rolling is the last frame in the queue, so once it shows, the tempo before it has been
    // handled and can be read without another wait.
    ASSERT_TRUE(zov_test::wait_until([&] {
        zov_test::pump_low_priority_queue();
        return object_attr_getlong(box, gensym("transport/rolling")) == 1;
    }));
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 90);
}

TEST_F(CommandsBox, transport_reports_inside_the_feedback_delay_are_dropped)
{
    // The driver puts the clock in the test's hands, so the time between a local change and a
    // report is exact.
    zov_test::sched_driver driver;
    t_object *box = make();
    ASSERT_TRUE(driver.advance(100));
    object_attr_setlong(box, gensym("transport/rolling"), 1);
    ASSERT_TRUE(driver.advance(103));
    // The local change was made at 100, so this report comes 3 later and is taken for an echo of
    // it.
    core(box).handle_transport_rolling(false);
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/rolling")), 1);
    ASSERT_TRUE(driver.advance(120));
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/rolling")), 1) << "dropped, not held";
    // The same report at 120, 20 after the change, is accepted; the delay therefore ends somewhere
    // after 3 and no later than 20.
    core(box).handle_transport_rolling(false);
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/rolling")), 0);
    object_attr_setfloat(box, gensym("transport/bpm"), 140);
    // The tempo was set at this very moment, so the report is dropped although reports of rolling
    // are accepted again: the tempo has a delay of its own.
    core(box).handle_transport_bpm(80);
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 140);
    ASSERT_TRUE(driver.advance(200));
    core(box).handle_transport_bpm(80);
    // The test never sets sync locally, so there is no change for this report to echo and it
    // applies at once.
    core(box).handle_transport_sync(false);
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 80);
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/sync")), 0);
}

// A message carries at most 32,767 atoms: a device's longer list is cut
// there, never wrapped round to a count that loses every value.
TEST_F(CommandsBox, a_device_list_longer_than_a_message_is_cut_to_its_first_atoms)
{
    // The two long lists are chosen for what a signed 16-bit count would make of them: 40,000
    // would turn into -25,536 and 65,536 into 0.
    struct {
        const char *what;
        std::size_t n;
        std::size_t shown;
    } cases[] = {{"3", 3, 3}, {"40,000", 40000, 32767}, {"65,536", 65536, 32767}};
    t_object *box = make();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        g_port_log.clear();
        // The list goes out by two separate paths, the outport and the preset names, and each has
        // to cut it on its own.
        core(box).handle_inport(InportMessage{"level", std::vector<double>(c.n, 1.0)});
        std::vector<std::string> names(c.n, "p");
        core(box).update_presets(names);
        ASSERT_EQ(g_port_log.size(), 2u);
        // Counts spaces instead of comparing long texts. A row reads as outlet, name, values, so
        // three values give "outport level 1 1 1" with 4 spaces, one more than the values shown.
        for (const auto &row : g_port_log)
            EXPECT_EQ(static_cast<std::size_t>(std::count(row.begin(), row.end(), ' ')), c.shown + 1);
    }
}

// A NaN tempo is no tempo: shown, it would also differ from every later
// report and every local set.
TEST_F(CommandsBox, a_nan_tempo_from_the_device_changes_nothing)
{
    zov_test::sched_driver driver;
    t_object *box = make();
    auto *listener = zov_test::notify_listener_new();
    object_attach_byptr_register(listener, box, gensym("box"));
    ASSERT_TRUE(driver.advance(100));
    core(box).handle_transport_bpm(std::numeric_limits<double>::quiet_NaN());
    // The 100 is the tempo a new box starts with and has nothing to do with the clock set to 100
    // above.
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 100);
    EXPECT_EQ(zov_test::notify_count(listener, "attr_modified"), 0);
    core(box).handle_transport_bpm(90);
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 90);
    // The listener has counted since before the NaN, so the total of 1 belongs to the change to
    // 90.
    EXPECT_EQ(zov_test::notify_count(listener, "attr_modified"), 1);
    object_detach_byptr(listener, box);
    object_free(listener);
}

TEST_F(CommandsBox, device_reports_of_presets_and_sets_update_the_attributes)
{
    t_object *box = make();
    auto *listener = zov_test::notify_listener_new();
    object_attach_byptr_register(listener, box, gensym("box"));
    // Notices carry the attribute object and not its name, so the attribute is looked up first and
    // compared by pointer. Notices about other attributes are left out of the count.
    auto heard = [&](const char *attr) {
        void *a = object_attr_get(box, gensym(attr));
        return std::count_if(listener->heard->begin(), listener->heard->end(),
                             [&](const auto &h) { return h.first == "attr_modified" && h.second == a; });
    };
    // The preset attributes notify on every report, changed or not.
    core(box).update_initial_preset("soft");
    core(box).update_initial_preset("soft");
    core(box).update_midi_channel_preset("omni");
    EXPECT_EQ(heard("presets/initial"), 2);
    EXPECT_EQ(heard("presets/midi_channel"), 1);
    EXPECT_EQ(object_attr_getsym(box, gensym("presets/midi_channel")), gensym("omni"));
    // The set name only when it differs; an empty one shows "<none>".
    core(box).update_set_name("live");
    core(box).update_set_name("live");
    EXPECT_EQ(object_attr_getsym(box, gensym("setname")), gensym("live"));
    core(box).update_set_name("");
    EXPECT_EQ(object_attr_getsym(box, gensym("setname")), gensym("<none>"));
    EXPECT_EQ(heard("setname"), 2);
    g_port_log.clear();
    core(box).update_set_names({"live", "studio"});
    core(box).update_set_names({});
    // An empty list is still reported, so a patch learns that the sets are gone.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"status set_names live studio", "status set_names"}));
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getenumvals(box, gensym("setname"), &ac, &av);
    // One choice is left even when the device has no sets. The atoms are allocated for the caller,
    // who frees them.
    EXPECT_EQ(ac, 1);
    sysmem_freeptr(av);
    object_detach_byptr(listener, box);
    object_free(listener);
}

// The application object's stand-in: it records what it is asked to open.
void *browser_launch(zov_test::port_ob *x, t_symbol *s, long ac, t_atom *av)
{
    return zov_test::port_message(x, s, ac, av);
}

TEST_F(CommandsBox, the_web_page_opens_only_once_connected)
{
    // Static, so the class is made once, however often the test runs in one process.
    static t_class *c = zov_test::port_class_with("zovtest_remote_app", sizeof(zov_test::port_ob), "launchbrowser",
                                                  zov_test::port_fn(browser_launch), ATOM_VARARGS);
    auto *app = zov_test::port_new("app", 0, c);
    // The application is found through this symbol, which the whole process shares, so the earlier
    // object is kept and put back at the end.
    void *previous = gensym("zov")->s_thing;
    gensym("zov")->s_thing = app;
    fake::Device device;
    serve_documents(device);
    std::string args = "@port " + device.port() + " @addr 127.0.0.1";
    t_object *box = make(args.c_str());
    {
        zov_test::console_capture console;
        // Sent straight after the box was made, before the wait below lets the connection come
        // about. The inner block ends the console capture before that wait.
        send(box, "launchwebinterface", "");
        EXPECT_EQ(console.texts(), (std::vector<std::string>{"Cannot launch web interface before remote is connected"}));
        EXPECT_EQ(console.rows().at(0).kind, 2);
    }
    ASSERT_TRUE(until_logged("status connected 1"));
    send(box, "launchwebinterface", "");
    // The host is the one given to the box with "@addr", but the port is 3000, whatever port the
    // device was given.
    EXPECT_EQ(g_port_log.back(), "app launchbrowser http://127.0.0.1:3000");
    gensym("zov")->s_thing = previous;
    object_free(app);
}

} // namespace
