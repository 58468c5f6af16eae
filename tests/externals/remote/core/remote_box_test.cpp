// The "pexo.remote" box in the engine: its registration, attributes and
// their accessors, outlets and help texts, the status report, the shared
// host list, the reset on a new address, and a connection to a fake device
// on the loopback interface.
#include "remote_box_fixture.h"

#include "zov/class.h"
#include "zov/dispatch.h"

#include <gtest/gtest.h>

namespace {

using namespace remote_test;
using zov_test::g_port_log;

TEST_F(RemoteBox, a_new_box_has_the_defaults_and_no_connection)
{
    t_object *box = make();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_attr_getsym(box, gensym("addr")), gensym(""));
    EXPECT_EQ(object_attr_getsym(box, gensym("name")), gensym(""));
    EXPECT_EQ(object_attr_getlong(box, gensym("port")), 5678);
    EXPECT_EQ(object_attr_getlong(box, gensym("inst")), 0);
    EXPECT_EQ(object_attr_getfloat(box, gensym("fdbkdel")), 10);
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 100);
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/rolling")), 0);
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/sync")), 1);
    EXPECT_EQ(object_attr_getsym(box, gensym("presets/midi_channel")), gensym("none"));
    EXPECT_EQ(object_attr_getsym(box, gensym("presets/initial")), gensym(""));
    EXPECT_EQ(object_attr_getsym(box, gensym("patchername")), gensym("<none>"));
    EXPECT_EQ(object_attr_getsym(box, gensym("setname")), gensym("<none>"));
    // The prefix is built from the instance index, so index 0 gives /pexo/inst/0.
    EXPECT_EQ(core(box).link().instance_prefix(), "/pexo/inst/0");
    EXPECT_EQ(outlet_count(box), 3);
    // Nothing came out at creation, and nothing comes of a pause.
    zov_test::pump_low_priority_queue();
    // The queue has to be pumped before this check. Otherwise the log could be empty only because
    // deferred work had not run yet.
    EXPECT_TRUE(g_port_log.empty());
}

// An attribute's attribute as text: "none", or its atoms one space apart.
std::string attr_attr(const char *attr, const char *name)
{
    // Attributes of attributes belong to the class, so no box is needed here, only the class
    // registered under this name.
    t_class *c = class_findbyname(gensym("box"), gensym("pexo.remote"));
    long ac = 0;
    t_atom *av = nullptr;
    // A failed call and a value without atoms both read as "none", so the text cannot tell them
    // apart.
    if (class_attr_attr_getvalueof(c, gensym(attr), gensym(name), &ac, &av) != 0 || ac == 0)
        return "none";
    std::string text;
    // The mark in front shows the atom's type: the symbol 5 becomes '5' in quotes and the integer
    // 5 becomes #5. An enumvals list of symbols therefore cannot pass for a list of numbers.
    for (long i = 0; i < ac; ++i) {
        text += i ? " " : "";
        if (atom_gettype(av + i) == ATOM_SYMBOL)
            text += std::string("'") + atom_getsym(av + i)->s_name + "'";
        else
            text += "#" + std::to_string(atom_getlong(av + i));
    }
    // The call above allocated the atoms and the caller owns them. The text already has its own
    // copy of their content.
    sysmem_freeptr(av);
    return text;
}

TEST_F(RemoteBox, the_class_declares_its_attributes_labels_styles_and_choices)
{
    // The quotes matter in the expected texts. 'none' is a declared symbol, as for the default
    // MIDI channel, while none without quotes means that nothing is declared. The port has no
    // declared default, although a new box reports 5678, and the address declares an empty symbol,
    // which reads as ''.
    struct {
        const char *attr, *name, *expected;
    } cases[] = {
        {"addr", "default", "''"},
        {"name", "label", "'The name of the host to communicate with'"},
        {"port", "default", "none"},
        {"presets/midi_channel", "default", "'none'"},
        {"presets/midi_channel", "style", "'enum'"},
        {"presets/midi_channel", "enumvals",
         "'omni' '1' '2' '3' '4' '5' '6' '7' '8' '9' '10' '11' '12' '13' '14' '15' '16' 'none'"},
        {"patchername", "enumvals", "''"},
        {"setname", "style", "'enum'"},
        {"transport/sync", "style", "'onoff'"},
        {"transport/bpm", "label", "'Remote control and visualization of the transport tempo (beats per minute)'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(attr_attr(c.attr, c.name), c.expected) << c.attr << " " << c.name;
}

TEST_F(RemoteBox, the_status_report_sends_four_messages_in_order)
{
    t_object *box = make();
    // Both selectors must give the same report. The log is cleared before each one, so the second
    // comparison does not see the first report.
    for (const char *selector : {"status", "loadbang"}) {
        g_port_log.clear();
        object_method(box, gensym(selector));
        // Comparing the whole vector fixes the order and also rules out a fifth message. The
        // presets and host names carry no arguments because both lists are still empty.
        EXPECT_EQ(g_port_log, (std::vector<std::string>{"status connected 0",
                                                        "status instance_info dictionary " + dict_name(box),
                                                        "status instance_presets", "status host_names"}))
            << selector;
    }
}

TEST_F(RemoteBox, the_instance_dictionary_is_registered_with_four_empty_lists)
{
    t_object *box = make();
    t_symbol *name = core(box).info_dict_name();
    ASSERT_NE(name, gensym(""));
    // This lookup takes a reference of its own, which the release further down gives back.
    t_dictionary *d = dictobj_findregistered_retain(name);
    // The pointers are compared, not the contents: the name must lead to the very dictionary the
    // box fills, not to a copy.
    ASSERT_EQ(d, core(box).info_dict());
    long count = 0;
    t_symbol **keys = nullptr;
    // The ordered call makes the comparison below meaningful, since it also checks the sequence of
    // the keys. The names are copied to strings before the key array is freed.
    dictionary_getkeys_ordered(d, &count, &keys);
    std::vector<std::string> got;
    for (long i = 0; i < count; ++i)
        got.push_back(keys[i]->s_name);
    dictionary_freekeys(d, count, keys);
    EXPECT_EQ(got, (std::vector<std::string>{"params", "inports", "outports", "data_refs"}));
    dictobj_release(d);
    // The first box still exists here, so two live boxes are compared and a reused name would
    // show.
    EXPECT_NE(core(make()).info_dict_name(), name) << "each box registers its own";
}


TEST_F(RemoteBox, set_accessors_take_only_their_count_and_types)
{
    // Values typed into the box are corrected like later ones: index -3 becomes 0 and port 0
    // becomes 5678.
    t_object *box = make("@inst -3 @port 0");
    EXPECT_EQ(object_attr_getlong(box, gensym("inst")), 0);
    EXPECT_EQ(object_attr_getlong(box, gensym("port")), 5678);
    // The rows run in order on one box, so each starts from the value the row before left. Port -1
    // comes after 1234 and gives 5678, so a port out of range goes back to the default and does
    // not keep the old value. A value of the wrong type is ignored: fdbkdel keeps 12.5 when given
    // x. A fdbkdel of 2 is raised to 5.
    struct {
        const char *attr;
        const char *values; // parsed into atoms
        const char *expected; // the attribute's text afterwards
    } cases[] = {
        {"port", "1234.5", "5678"},
        {"port", "1234", "1234"},
        {"port", "-1", "5678"},
        {"port", "80 81", "5678"},
        {"inst", "2", "2"},
        {"inst", "3.5", "3"}, // the clip filter makes it an integer first
        {"inst", "-3", "0"},
        {"fdbkdel", "2", "5."},
        {"fdbkdel", "20", "20."},
        {"fdbkdel", "12.5", "12.5"},
        {"fdbkdel", "x", "12.5"},
        {"addr", "7", ""},
        {"addr", "a b", ""},
        {"name", "3.5", ""},
        {"presets/initial", "7", ""},
    };
    for (const auto &c : cases) {
        long ac = 0;
        t_atom *av = nullptr;
        // The count of zero and the null pointer ask the parser to allocate the atoms, which are
        // freed after the setter has run.
        atom_setparse(&ac, &av, c.values);
        object_attr_setvalueof(box, gensym(c.attr), ac, av);
        sysmem_freeptr(av);
        long size = 0;
        char *text = nullptr;
        object_attr_gettext(box, gensym(c.attr), &size, &text);
        // An attribute without text may leave the pointer null, so that counts as the empty
        // string.
        EXPECT_STREQ(text ? text : "", c.expected) << c.attr << " " << c.values;
        sysmem_freeptr(text);
    }
    // The index went through 2 and 3 above and ended at 0 with the row for -3, so the prefix must
    // have followed it back.
    EXPECT_EQ(core(box).link().instance_prefix(), "/pexo/inst/0");
    // The transport ones take an integer or a float.
    object_attr_setfloat(box, gensym("transport/bpm"), 120);
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 120);
    object_attr_setlong(box, gensym("transport/bpm"), 90);
    EXPECT_EQ(object_attr_getfloat(box, gensym("transport/bpm")), 90);
    object_attr_setfloat(box, gensym("transport/rolling"), 1.0);
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/rolling")), 1);
    // Sync is moved off its default of 1 first, so that a symbol wrongly taken as true would show
    // as 1 below.
    object_attr_setlong(box, gensym("transport/sync"), 0);
    object_attr_setsym(box, gensym("transport/sync"), gensym("on"));
    EXPECT_EQ(object_attr_getlong(box, gensym("transport/sync")), 0);
}

// Follows the notifications through a series of sets, because the name and the address exclude
// each other and setting one empties the other.
TEST_F(RemoteBox, an_address_replaces_a_name_and_the_mirror)
{
    t_object *box = make();
    auto *listener = zov_test::notify_listener_new();
    object_attach_byptr_register(listener, box, gensym("box"));
    // The engine notifies the attribute that was set; the box the one it emptied.
    auto heard = [&](const char *attr) {
        // The listener receives the attribute object as the notification's data, so comparing that
        // pointer tells which attribute changed.
        void *a = object_attr_get(box, gensym(attr));
        return std::count_if(listener->heard->begin(), listener->heard->end(),
                             [&](const auto &h) { return h.first == "attr_modified" && h.second == a; });
    };
    object_attr_setsym(box, gensym("name"), gensym("studio"));
    EXPECT_EQ(heard("addr"), 0) << "nothing was emptied";
    object_attr_setsym(box, gensym("addr"), gensym("10.0.0.2"));
    EXPECT_EQ(object_attr_getsym(box, gensym("name")), gensym(""));
    // The count runs on from the start of the test: one notification when the name was set to
    // studio, and a second now that the address has emptied it.
    EXPECT_EQ(heard("name"), 2);
    object_attr_setsym(box, gensym("name"), gensym("studio"));
    EXPECT_EQ(object_attr_getsym(box, gensym("addr")), gensym(""));
    EXPECT_EQ(heard("addr"), 2);
    // An empty address empties nothing.
    object_attr_setsym(box, gensym("addr"), gensym(""));
    EXPECT_EQ(object_attr_getsym(box, gensym("name")), gensym("studio"));
    // The third came from setting the name again. The empty address has added none.
    EXPECT_EQ(heard("name"), 3);
    // The listener is detached before it is freed, so the box, which lives on, does not notify a
    // freed object.
    object_detach_byptr(listener, box);
    object_free(listener);
}

TEST_F(RemoteBox, a_new_address_resets_what_the_box_shows)
{
    t_object *box = make();
    // The braces fill inports, outports, parameters, data references and the name, in that order.
    // Calling the core directly gives the box something to lose without any device.
    core(box).handle_instance_info(InstanceInfo{{"in"}, {"out"}, {"gain"}, {"ref"}, "synth"});
    core(box).update_presets({"soft"});
    core(box).update_patcher_names({"synth"});
    EXPECT_EQ(object_attr_getsym(box, gensym("patchername")), gensym("synth"));
    EXPECT_EQ(dict_list(box, "params"), (std::vector<std::string>{"gain"}));
    g_port_log.clear();
    // The address was empty already, so the reset follows from the set itself and not from a
    // change of value.
    object_attr_setsym(box, gensym("addr"), gensym(""));
    // The dictionary keeps its name and is emptied in place, so a patch that holds the name sees
    // the empty lists. The names and presets go out without arguments.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"status instance_info dictionary " + dict_name(box),
                                                    "status patcher_names", "status instance_presets",
                                                    "status connected 0"}));
    EXPECT_EQ(object_attr_getsym(box, gensym("patchername")), gensym("<none>"));
    EXPECT_EQ(dict_list(box, "params"), std::vector<std::string>{});
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getenumvals(box, gensym("patchername"), &ac, &av);
    // This must stop the test on failure, because the next line reads the first atom.
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym("<none>"));
    sysmem_freeptr(av);
}

TEST_F(RemoteBox, the_patcher_menu_holds_none_and_the_device_names)
{
    t_object *box = make();
    g_port_log.clear();
    core(box).update_patcher_names({"drums", "synth"});
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"status patcher_names drums synth"}));
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getenumvals(box, gensym("patchername"), &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getsym(av), gensym("<none>"));
    EXPECT_EQ(atom_getsym(av + 2), gensym("synth"));
    sysmem_freeptr(av);
    // More than the menu can hold: the status message has them all.
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i)
        many.push_back("p" + std::to_string(i));
    core(box).update_patcher_names(many);
    object_attr_getenumvals(box, gensym("patchername"), &ac, &av);
    EXPECT_EQ(ac, 256);
    sysmem_freeptr(av);
}

TEST_F(RemoteBox, an_instance_description_fills_the_dictionary_and_names_the_patcher)
{
    t_object *box = make();
    auto *listener = zov_test::notify_listener_new();
    object_attach_byptr_register(listener, box, gensym("box"));
    g_port_log.clear();
    core(box).handle_instance_info(InstanceInfo{{"cc", "/notes"}, {"level"}, {"gain", "gain/normalized"}, {"sample"}, "synth"});
    // A description on its own sends one message. It sets the patcher name but does not announce a
    // list of patcher names.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"status instance_info dictionary " + dict_name(box)}));
    EXPECT_EQ(dict_list(box, "inports"), (std::vector<std::string>{"cc", "/notes"}));
    EXPECT_EQ(dict_list(box, "params"), (std::vector<std::string>{"gain", "gain/normalized"}));
    EXPECT_EQ(dict_list(box, "data_refs"), (std::vector<std::string>{"sample"}));
    EXPECT_EQ(object_attr_getsym(box, gensym("patchername")), gensym("synth"));
    EXPECT_EQ(zov_test::notify_count(listener, "attr_modified"), 1);
    // The same name, or none, leaves the patcher name and notifies nothing.
    core(box).handle_instance_info(InstanceInfo{{}, {}, {}, {}, "synth"});
    core(box).handle_instance_info(InstanceInfo{});
    EXPECT_EQ(object_attr_getsym(box, gensym("patchername")), gensym("synth"));
    EXPECT_EQ(zov_test::notify_count(listener, "attr_modified"), 1);
    object_detach_byptr(listener, box);
    object_free(listener);
}

TEST_F(RemoteBox, help_texts_name_the_inlet_and_three_outlets)
{
    t_object *box = make();
    struct {
        long kind, index;
        const char *text;
    } cases[] = {
        {1, 0, "Messages and MIDI bytes"},     {2, 0, "(message) Outport messages"},
        {2, 1, "(int) MIDI bytes"},            {2, 2, "(message) Status messages"},
        {2, 3, "untouched"},
    };
    for (const auto &c : cases) {
        // The buffer is filled anew for each row, so an index without help is recognised by the
        // text staying as it was. Outlet 3 is such an index, since the outlets are 0 to 2.
        char text[512] = "untouched";
        core(box).assist(nullptr, c.kind, c.index, text);
        EXPECT_STREQ(text, c.text) << c.kind << " " << c.index;
    }
}

TEST_F(RemoteBox, two_boxes_share_one_host_list)
{
    t_object *first = make();
    t_object *second = make();
    t_object *hosts = shared_hosts();
    ASSERT_NE(hosts, nullptr);
    discover({"studio", "attic"}, "5678");
    g_port_log.clear();
    // The lookup is called directly, so the test need not wait for one to happen by itself.
    remote_hosts_lookup_tramp(reinterpret_cast<t_remote_hosts *>(hosts));
    std::vector<std::string> both{"status host_names attic studio", "status2 host_names attic studio"};
    // The order in which the two boxes are told is not part of the check, so the log is sorted.
    // The host names within a message are sorted by the code under test: studio and attic were
    // discovered in that order and come out as attic studio.
    std::sort(g_port_log.begin(), g_port_log.end());
    EXPECT_EQ(g_port_log, both);

    // Another notification is not a change of the list.
    g_port_log.clear();
    object_notify(hosts, gensym("OSCQUERY_REMOTE_HOSTS_OTHER"), nullptr);
    EXPECT_TRUE(g_port_log.empty());

    object_free(first);
    // The freed box must also leave the fixture's list, which would otherwise keep a dangling
    // pointer.
    boxes.erase(boxes.begin());
    // The list outlives the first box because the second still uses it.
    EXPECT_EQ(shared_hosts(), hosts);
    discover({"studio"}, "5678");
    g_port_log.clear();
    remote_hosts_lookup_tramp(reinterpret_cast<t_remote_hosts *>(hosts));
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"status2 host_names studio"}));
    g_port_log.clear();
    object_method_typed(second, gensym("status"), 0, nullptr, nullptr);
    // The host names end the status report, so the last entry shows that the remaining box reports
    // the new list.
    EXPECT_EQ(g_port_log.back(), "status2 host_names studio");
}


TEST_F(RemoteBox, a_box_connects_to_the_device_and_shows_its_namespace)
{
    fake::Device device;
    // The documents are in place before the box exists, because the box fetches them as soon as it
    // connects.
    serve_documents(device);
    std::string args = "@port " + device.port() + " @addr 127.0.0.1";
    t_object *box = make(args.c_str());
    ASSERT_TRUE(until_logged("status connected 1"));
    ASSERT_TRUE(until_logged("status patcher_names drums synth"));
    ASSERT_TRUE(until_logged("status instance_presets soft loud"));
    ASSERT_TRUE(until_logged("status set_names live studio"));
    EXPECT_TRUE(until_logged("status instance_info dictionary " + dict_name(box)));
    EXPECT_EQ(object_attr_getsym(box, gensym("patchername")), gensym("synth"));
    EXPECT_EQ(dict_list(box, "inports"), (std::vector<std::string>{"cc", "/notes"}));
    EXPECT_EQ(dict_list(box, "outports"), (std::vector<std::string>{"/level"}));
    EXPECT_EQ(dict_list(box, "data_refs"), (std::vector<std::string>{"sample"}));
    // The set name has its own wait, since the messages seen so far do not promise that it has
    // arrived. The queue is pumped on each try because deferred changes take effect only when the
    // test runs them.
    ASSERT_TRUE(zov_test::wait_until([&] {
        zov_test::pump_low_priority_queue();
        return object_attr_getsym(box, gensym("setname")) == gensym("live");
    }));
    EXPECT_EQ(object_attr_getsym(box, gensym("presets/initial")), gensym("soft"));
    EXPECT_EQ(object_attr_getsym(box, gensym("presets/midi_channel")), gensym("1"));
    // The parameters and the data reference are attributes of the box now.
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 0.5);
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain/normalized")), 0.5);
    EXPECT_EQ(object_attr_getsym(box, gensym("wave")), gensym("saw"));
    EXPECT_EQ(object_attr_getsym(box, gensym("data_ref/sample")), gensym("kick.wav"));

    // Setting an address also reports connected 0, so the log may hold that line already. Without
    // the clear, the wait below could end on the old line before the device has gone.
    g_port_log.clear();
    device.stop();
    ASSERT_TRUE(until_logged("status connected 0"));
}

TEST_F(RemoteBox, a_name_that_discovery_knows_becomes_the_address_and_connects)
{
    fake::Device device;
    serve_documents(device);
    // Discovery has to know the host before the box asks for it. The port given here is the fake
    // device's own, so the box must take it over in place of 5678.
    discover({"studio"}, device.port());
    t_object *box = make("@name studio");
    auto *listener = zov_test::notify_listener_new();
    object_attach_byptr_register(listener, box, gensym("box"));
    ASSERT_TRUE(until_logged("status connected 1"));
    EXPECT_EQ(object_attr_getsym(box, gensym("addr")), gensym("127.0.0.1"));
    EXPECT_EQ(object_attr_getlong(box, gensym("port")), std::stol(device.port()));
    // An address found by discovery leaves the name alone, whereas an address set by hand empties
    // it.
    EXPECT_EQ(object_attr_getsym(box, gensym("name")), gensym("studio"));
    // Only the attribute pointers are kept. The address and the port must both appear among them,
    // in whatever order, so that anything showing these attributes can update.
    std::vector<void *> notified;
    for (const auto &h : *listener->heard)
        notified.push_back(h.second);
    EXPECT_NE(std::find(notified.begin(), notified.end(), object_attr_get(box, gensym("addr"))), notified.end());
    EXPECT_NE(std::find(notified.begin(), notified.end(), object_attr_get(box, gensym("port"))), notified.end());
    object_detach_byptr(listener, box);
    object_free(listener);
}

TEST_F(RemoteBox, a_name_that_is_not_found_stays_unconnected_and_quiet)
{
    t_object *box = make("@name nowhere");
    // Messages from creating the box do not count, only what the failed search might send
    // afterwards.
    g_port_log.clear();
    // The condition is never true, so this uses up the whole limit while running deferred work.
    // That gives a late message time to appear, and the result of the wait is ignored on purpose.
    zov_test::wait_until([] {
        zov_test::pump_low_priority_queue();
        return false;
    }, 300);
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_EQ(object_attr_getsym(box, gensym("addr")), gensym(""));
}

} // namespace
