// dova.routing loaded by name in a device patcher with the host stand-in:
// port kinds from the arguments, the port list, the info object's
// available lists and current positions, selecting a type, and the
// releases on free; silent without a host.
#include "externals/host/host_fixture.h"

#include "support/console_capture.h"
#include "support/dova_standin.h"

#include "zov/attr.h"
#include "zov/sched.h"

#include <string>
#include <vector>

namespace zov_test {
namespace {

// Host text of a JSON object: one quoted text, its inner quotes as &quot;.
std::string host_json(const std::string &json)
{
    std::string out = "\"";
    for (char c : json)
        out += c == '"' ? std::string("&quot;") : std::string(1, c);
    return out + "\"";
}

const char *const kTypesJson = R"({ "available_routing_types": [ { "display_name": "Ext. In", "identifier": 7 },)"
                           R"( { "identifier": 8 }, { "display_name": "No Input", "identifier": 9 } ] })";
const char *const kChannelsJson = R"({ "available_routing_channels": [ { "display_name": "1/2", "identifier": 1 },)"
                              R"( { "display_name": "3/4", "identifier": 2 } ] })";

class routing_object : public host_objects {
protected:
    // A ready host with MIDI input ports 11, 12, 13 and the routing of each.
    void ready_host()
    {
        host = dova_standin_new(p.patcher());
        dova_standin_set_ready(host, 1);
        host->script["path_set_path this_device"] = {{"path_curr_id", "5"}};
        host->script["obs_set_prop midi_inputs"] = {{"obs_list_val", "id 11 id 12 id 13"}};
        host->script["obs_set_prop available_routing_types"] = {{"obs_dict_val", host_json(kTypesJson)}};
        host->script["obs_set_prop available_routing_channels"] = {{"obs_dict_val", host_json(kChannelsJson)}};
        host->script["obj_get routing_type"] = {
            {"obj_prop_val", host_json(R"({ "routing_type": { "display_name": "No Input", "identifier": 9 } })")}};
        host->script["obj_get routing_channel"] = {
            {"obj_prop_val", host_json(R"({ "routing_channel": { "display_name": "3/4", "identifier": 2 } })")}};
    }
    t_object *router(const std::string &args)
    {
        t_object *b = kept_box("dova.routing " + args);
        EXPECT_NE(b, nullptr);
        path = boxpath_of(b);
        t_object *o = object_of(b);
        record_outlets(o, "r", 4);
        return o;
    }
    // Requests of sub-clients with their key replaced by "obs".
    std::vector<std::string> requests() const
    {
        std::vector<std::string> out;
        for (std::string r : requests_from(path)) {
            if (r.rfind("dova_routing_", 0) == 0)
                r = "obs" + r.substr(r.find(' '));
            out.push_back(r);
        }
        return out;
    }

    std::string path;
};

TEST_F(routing_object, the_arguments_choose_the_port_kind_and_index)
{
    const struct {
        const char *args;
        const char *port;
        long index;
    } rows[] = {
        {"", "audio_outputs", 0},      {"midi_in 2", "midi_inputs", 2}, {"7", "midi_outputs", 0},
        {"-3", "audio_inputs", 0},     {"other", "audio_outputs", 0},   {"audioin 1", "audio_inputs", 1},
        {"midiout", "midi_outputs", 0}, {"2.5", "audio_outputs", 0},
    };
    for (const auto &r : rows) {
        t_object *o = object_of(kept_box(std::string("dova.routing ") + r.args));
        ASSERT_NE(o, nullptr) << r.args;
        EXPECT_EQ(object_attr_getsym(o, gensym("port")), gensym(r.port)) << r.args;
        EXPECT_EQ(object_attr_getlong(o, gensym("index")), r.index) << r.args;
    }
}

TEST_F(routing_object, a_port_shows_its_available_routings_and_the_current_positions)
{
    // Made before the device is ready: set up on deviceready (a box being
    // made is not yet among the boxes where the stand-in finds clients).
    ready_host();
    dova_standin_set_ready(host, 0);
    router("midi_in 2");
    EXPECT_TRUE(requests().empty());
    g_port_log.clear();
    dova_standin_set_ready(host, 1);
    dova_standin_notify(host, "deviceready");
    sched_dequeue(); // the refresh
    const auto sent = requests();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[0], "obj_set_id 0");
    EXPECT_EQ(sent[3], "path_set_path this_device");
    EXPECT_EQ(sent[4], "obs obs_set_id 5");
    EXPECT_EQ(sent[5], "obs obs_set_prop midi_inputs");
    EXPECT_TRUE(has(sent, "obs obj_set_id 13")); // the third port
    EXPECT_TRUE(has(sent, "obs obj_get default_external_routing_channel_is_none"));
    // The entry without a display name is skipped but keeps its position.
    EXPECT_TRUE(has(g_port_log, "r.3 1/2 3/4"));
    EXPECT_TRUE(has(g_port_log, "r.2 Ext. In No Input"));
    EXPECT_TRUE(has(g_port_log, "r.0 int 2"));
    EXPECT_TRUE(has(g_port_log, "r.1 int 1"));
}

TEST_F(routing_object, a_type_is_written_as_its_json_and_read_back)
{
    ready_host();
    dova_standin_set_ready(host, 0);
    t_object *o = router("midi_in 2");
    dova_standin_set_ready(host, 1);
    dova_standin_notify(host, "deviceready");
    host->calls.clear();
    t_atom a;
    atom_setlong(&a, 3);
    typedmess(o, gensym("type"), 1, &a); // outside the list: nothing
    EXPECT_TRUE(requests().empty());
    atom_setlong(&a, 0);
    typedmess(o, gensym("type"), 1, &a);
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].rfind("obs obj_set routing_type \"{", 0), 0u) << sent[0];
    EXPECT_NE(sent[0].find("&quot;display_name&quot;"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("&quot;identifier&quot;"), std::string::npos) << sent[0];
    EXPECT_EQ(sent[0].find("  "), std::string::npos) << sent[0]; // white space collapsed
    EXPECT_EQ(sent[1], "obs obj_get routing_channel");
    EXPECT_EQ(sent[2], "obs obj_get routing_type");
}

TEST_F(routing_object, port_lists_empty_or_short_and_the_index_limit)
{
    ready_host();
    host->script["obs_set_prop midi_inputs"] = {{"obs_list_val", ""}};
    host->script["obs_set_prop midi_outputs"] = {{"obs_list_val", "id 21 id 22"}};
    dova_standin_set_ready(host, 0);
    t_object *o = router("midi_in 1");
    // Before any list, an index of 1 or more selects nothing.
    object_attr_setlong(o, gensym("index"), 1);
    EXPECT_EQ(object_attr_getlong(o, gensym("index")), -1);
    object_attr_setlong(o, gensym("index"), 1);
    dova_standin_set_ready(host, 1);
    g_port_log.clear();
    dova_standin_notify(host, "deviceready");
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"r.3 <none>", "r.2 <none>"}));

    host->calls.clear();
    object_attr_setsym(o, gensym("port"), gensym("midi_out"));
    sched_dequeue();
    EXPECT_FALSE(has(requests(), "obs obj_set_id 21")); // index -1 still
    host->calls.clear();
    object_attr_setlong(o, gensym("index"), 5);
    EXPECT_EQ(object_attr_getlong(o, gensym("index")), 1); // two ports listed
    sched_dequeue();
    EXPECT_TRUE(has(requests(), "obs obj_set_id 22"));
}

TEST_F(routing_object, freeing_releases_the_clients_and_their_observers)
{
    ready_host();
    dova_standin_set_ready(host, 0);
    t_object *b = box("dova.routing midi_in 0");
    path = boxpath_of(b);
    dova_standin_set_ready(host, 1);
    dova_standin_notify(host, "deviceready");
    host->calls.clear();
    object_free(b);
    const auto sent = requests();
    // Three observers of the info object, then the routing object, then its port observer.
    size_t releases = 0;
    for (const std::string &r : sent)
        releases += r == "obs free " ? 1 : 0;
    EXPECT_EQ(releases, 4u);
    EXPECT_TRUE(has(sent, "path_set_path "));
    EXPECT_TRUE(has(sent, "free "));
}

TEST_F(routing_object, outside_the_host_it_sends_and_posts_nothing)
{
    console_capture console;
    t_object *o = router("audio_in");
    g_port_log.clear();
    t_atom a;
    atom_setlong(&a, 0);
    typedmess(o, gensym("type"), 1, &a);
    typedmess(o, gensym("channel"), 1, &a);
    object_attr_setlong(o, gensym("index"), 0);
    sched_dequeue();
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_TRUE(console.texts().empty());
}

} // namespace
} // namespace zov_test
