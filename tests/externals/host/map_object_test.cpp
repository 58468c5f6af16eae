// dova.map loaded by name in a device patcher with the host stand-in:
// mapping mode and a selection, strict mode, one object mapping at a time,
// cancel restoring the earlier parameter, unmap, the load query, and the
// load-time warning of the mapping attribute; silent without a host.
#include "externals/host/host_fixture.h"

#include "support/console_capture.h"
#include "support/dova_standin.h"
#include "support/port_recorder.h"

#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/sched.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zov_test {
namespace {

const char *const kOwnDevice = "dova_set tracks 0 devices 1";

class map_object : public host_objects {
protected:
    // A ready host answering the view, its device path and no bound id.
    void ready_host()
    {
        host = dova_standin_new(p.patcher());
        dova_standin_set_ready(host, 1);
        // Id 0 means that nothing is bound, so the load query ends without mapping a parameter.
        host->script["obj_get_id"] = {{"obj_id", "0"}};
        // The view answers with id 9, which is the id the tests later expect in "obs_set_id 9".
        host->script["path_set_path dova_set view"] = {{"path_curr_id", "9"}};
        host->script["path_set_path this_device"] = {{"path_curr_id", "5"}};
        host->script["obj_get_path"] = {{"obj_path", kOwnDevice}};
    }
    // The parameter the host answers for the next path query.
    void parameter(const std::string &path, const std::string &name)
    {
        // The script key holds no id, so this replaces the device path set in ready_host. The
        // strict test therefore sends its bang before calling this.
        host->script["obj_get_path"] = {{"obj_path", path}};
        host->script["obj_get min"] = {{"obj_prop_val", "0."}};
        host->script["obj_get zez"] = {{"obj_prop_val", "127."}};
        host->script["obj_get default_value"] = {{"obj_prop_val", "64."}};
        host->script["obj_get name"] = {{"obj_prop_val", name}};
    }
    // A dova.map with its five outlets recorded as "NAME.k ...".
    t_object *mapper(const std::string &name, const std::string &args = "")
    {
        // args is appended as it stands and must begin with a space, as in " @strict 1".
        t_object *b = kept_box("dova.map" + args);
        EXPECT_NE(b, nullptr);
        t_object *o = object_of(b);
        paths[o] = boxpath_of(b);
        // Recording starts once the box exists, so anything it put out while being made is not in
        // the log.
        record_outlets(o, name, 5);
        return o;
    }
    // The user selects a parameter in the host; the selection completes
    // on the main thread's queue.
    void select(t_object *o, const std::string &id)
    {
        // paths must already hold the object, which mapper sees to. For an unknown one the lookup
        // would add an empty path.
        EXPECT_EQ(dova_standin_send(host, paths[o], "obs_id_val", id), 0);
        sched_dequeue();
    }
    // The requests of every object, as "selector text".
    std::vector<std::string> requests() const
    {
        std::vector<std::string> out;
        // The objects come in the order of their addresses, not of their requests. The first or
        // last entry therefore says something about time only when a test has a single object.
        for (const auto &entry : paths)
            for (const std::string &r : requests_from(entry.second))
                out.push_back(r);
        return out;
    }

    std::map<t_object *, std::string> paths;
};

TEST_F(map_object, a_selected_parameter_is_mapped_output_and_its_range_kept)
{
    ready_host();
    t_object *o = mapper("m");
    // The space at the end is expected: this request has an empty text after its selector.
    EXPECT_TRUE(has(requests(), "obj_get_id ")); // the load query
    g_port_log.clear();
    // getrange answers only while a parameter is mapped, which later tests use to find out whether
    // one is.
    typedmess(o, gensym("getrange"), 0, nullptr);
    EXPECT_TRUE(g_port_log.empty()); // nothing mapped yet

    typedmess(o, gensym("bang"), 0, nullptr);
    EXPECT_EQ(object_attr_getlong(o, gensym("mapping")), 1);
    EXPECT_EQ(g_port_log, std::vector<std::string>{"m.3 int 1"});
    const auto started = requests();
    EXPECT_TRUE(has(started, "path_set_path this_device"));
    EXPECT_TRUE(has(started, "obs_set_id 9"));
    // The object observes the selected_parameter property of the view, which is how a choice made
    // in the host reaches it.
    EXPECT_TRUE(has(started, "obs_set_prop selected_parameter"));

    parameter("dova_set tracks 1 devices 0 parameters 3", "Cutoff");
    g_port_log.clear();
    // Cleared so that the requests read below belong to the selection alone.
    host->calls.clear();
    select(o, "42");
    // Output runs from the higher outlet to the lower, so the path at outlet 0 comes last, when
    // state, name and id are already out.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"m.3 int 0", "m.2 Cutoff", "m.1 id 42",
                                                    "m.0 dova_set tracks 1 devices 0 parameters 3"}));
    // One selection completes the mapping and turns the mode off without a further message.
    EXPECT_EQ(object_attr_getlong(o, gensym("mapping")), 0);
    const auto mapped = requests();
    EXPECT_TRUE(has(mapped, "obj_get min"));
    EXPECT_TRUE(has(mapped, "obj_get zez"));
    EXPECT_TRUE(has(mapped, "obj_get default_value"));
    EXPECT_TRUE(has(mapped, "obj_get name"));
    ASSERT_FALSE(mapped.empty());
    // The id is bound only after the range, default and name have been read.
    EXPECT_EQ(mapped.back(), "obj_set_id 42");

    g_port_log.clear();
    typedmess(o, gensym("getrange"), 0, nullptr);
    typedmess(o, gensym("getdefault"), 0, nullptr);
    // The host's texts "0.", "127." and "64." are parsed into numbers, which leave as 0, 127 and
    // 64.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"m.4 range 0 127", "m.4 default 64"}));

    // Unmapped: "<none>" and id 0, the host's binding released.
    g_port_log.clear();
    host->calls.clear();
    typedmess(o, gensym("unmap"), 0, nullptr);
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"m.2 <none>", "m.1 id 0", "m.0 <none>"}));
    EXPECT_TRUE(has(requests(), "obj_set_id 0"));
    // Without a parameter: nothing out, the release still sent.
    g_port_log.clear();
    host->calls.clear();
    typedmess(o, gensym("unmap"), 0, nullptr);
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_TRUE(has(requests(), "obj_set_id 0"));
}

TEST_F(map_object, strict_mode_refuses_the_own_devices_parameters)
{
    ready_host();
    t_object *o = mapper("m", " @strict 1");
    typedmess(o, gensym("bang"), 0, nullptr);
    // This path starts with the device's own path, and that is what strict mode refuses.
    parameter(std::string(kOwnDevice) + " parameters 2", "Own");
    g_port_log.clear();
    host->calls.clear();
    select(o, "17");
    // A refusal is silent and keeps mapping on, so the user can go on to pick another parameter.
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_EQ(object_attr_getlong(o, gensym("mapping")), 1);
    EXPECT_TRUE(has(requests(), "obs_set_id 9")); // the observer armed again

    // Only the track number differs from the object's own, and that is enough to make it another
    // device.
    parameter("dova_set tracks 2 devices 0 parameters 2", "Other");
    g_port_log.clear();
    select(o, "18");
    EXPECT_EQ(g_port_log.back(), "m.0 dova_set tracks 2 devices 0 parameters 2");
    EXPECT_EQ(object_attr_getlong(o, gensym("mapping")), 0);
}

TEST_F(map_object, one_object_maps_at_a_time_and_cancel_brings_the_earlier_parameter_back)
{
    ready_host();
    t_object *a = mapper("a");
    t_object *b = mapper("b");
    typedmess(a, gensym("bang"), 0, nullptr);
    g_port_log.clear();
    typedmess(b, gensym("bang"), 0, nullptr);
    // The object that was listening is switched off before the new one reports that it is on.
    EXPECT_EQ(g_port_log, (std::vector<std::string>{"a.3 int 0", "b.3 int 1"}));
    EXPECT_EQ(object_attr_getlong(a, gensym("mapping")), 0);

    parameter("dova_set tracks 1 devices 0 parameters 3", "Cutoff");
    select(b, "42");
    // Mapping again, then cancelled: parameter 42 is back.
    typedmess(b, gensym("bang"), 0, nullptr);
    g_port_log.clear();
    // cancel puts out the mapping state and nothing else: name, id and path are not repeated,
    // although parameter 42 is mapped again. The getrange below shows that it is.
    typedmess(b, gensym("cancel"), 0, nullptr);
    EXPECT_EQ(g_port_log, std::vector<std::string>{"b.3 int 0"});
    typedmess(b, gensym("getrange"), 0, nullptr);
    EXPECT_EQ(g_port_log.back(), "b.4 range 0 127");
}

TEST_F(map_object, the_load_query_maps_the_parameter_bound_before)
{
    // Asked when the device becomes ready (a box being made is not yet
    // among the patcher's boxes, where the stand-in finds its clients).
    ready_host();
    // Kept unready while the box is made, so that the load query waits for the notification below.
    dova_standin_set_ready(host, 0);
    // Replaces the id 0 from ready_host with a bound parameter.
    host->script["obj_get_id"] = {{"obj_id", "42"}};
    parameter("dova_set tracks 1 devices 0 parameters 3", "Cutoff");
    t_object *o = mapper("m");
    dova_standin_set_ready(host, 1);
    // The state is set before the notification, because the object answers the notification with
    // requests that need a ready device.
    dova_standin_notify(host, "deviceready_nobang");
    const auto asked = requests();
    EXPECT_EQ(asked.front(), "obj_get_id ");
    EXPECT_TRUE(has(asked, "obj_set_id 42"));
    EXPECT_TRUE(has(asked, "obj_get name"));
    g_port_log.clear();
    typedmess(o, gensym("getrange"), 0, nullptr);
    EXPECT_EQ(g_port_log, std::vector<std::string>{"m.4 range 0 127"});
}

TEST_F(map_object, a_device_not_ready_is_asked_nothing_until_it_says_so)
{
    host = dova_standin_new(p.patcher());
    host->script["obj_get_id"] = {{"obj_id", "0"}};
    t_object *o = mapper("m");
    // This bang is lost and not carried out later: after readiness the load query is the only
    // request.
    typedmess(o, gensym("bang"), 0, nullptr);
    EXPECT_TRUE(requests().empty());
    dova_standin_set_ready(host, 1);
    dova_standin_notify(host, "deviceready");
    EXPECT_EQ(requests(), std::vector<std::string>{"obj_get_id "});
}

TEST_F(map_object, the_host_answers_a_client_in_a_subpatcher)
{
    ready_host();
    t_object *holder = kept_box("p inner");
    ASSERT_NE(holder, nullptr);
    long index = 0;
    auto *sub = static_cast<t_object *>(object_subpatcher(jbox_get_object(holder), &index, nullptr));
    ASSERT_NE(sub, nullptr);
    // The device in the subpatcher too, where the client looks for it.
    object_obex_storeflags(sub, gensym("##plugdevice##"), host->device, CONTAINER_FLAG_REF);
    dova_standin_set_ready(host, 0);
    // Made directly because mapper creates its boxes in the outer patcher. It is not added to the
    // kept boxes, as it goes with the subpatcher of holder.
    t_object *b = newobject_sprintf(sub, "@zovclass newobj @text \"dova.map\" @patching_rect 0 0 80 20");
    ASSERT_NE(b, nullptr);
    t_object *o = jbox_get_object(b);
    // Filled in by hand, since mapper would have done it, so that requests() covers this object
    // too.
    paths[o] = boxpath_of(b);
    record_outlets(o, "m", 5);
    dova_standin_set_ready(host, 1);
    dova_standin_notify(host, "deviceready");
    g_port_log.clear();
    typedmess(o, gensym("bang"), 0, nullptr);
    EXPECT_EQ(g_port_log, std::vector<std::string>{"m.3 int 1"}); // the view id reached it
}

TEST_F(map_object, mapping_as_a_box_argument_warns_and_stays_off)
{
    ready_host();
    // The capture must exist before the box, because the warning is posted while the box is being
    // made.
    console_capture console;
    t_object *b = kept_box("dova.map @mapping 1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"cannot start mapping during object load"});
    EXPECT_EQ(object_attr_getlong(object_of(b), gensym("mapping")), 0);
}

TEST_F(map_object, its_switches_are_labelled_onoff_attributes)
{
    t_object *o = object_of(kept_box("dova.map"));
    ASSERT_NE(o, nullptr);
    const struct {
        const char *attr, *label;
    } rows[] = {
        {"mapping", "Mapping Mode Enabled (listening)"},
        {"strict", "Disallow Mapping to This Device"},
        {"_persistence", "Use Persistent Mapping"},
    };
    for (const auto &r : rows) {
        // Equal texts give the same symbol, so comparing pointers compares the texts.
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.attr), gensym("label")), gensym(r.label)) << r.attr;
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.attr), gensym("style")), gensym("onoff")) << r.attr;
    }
    EXPECT_EQ(object_attr_getlong(o, gensym("strict")), 0);
}

TEST_F(map_object, outside_the_host_it_sends_and_posts_nothing)
{
    console_capture console;
    t_object *o = mapper("m");
    g_port_log.clear();
    for (const char *m : {"bang", "cancel", "unmap", "getrange", "getdefault"})
        typedmess(o, gensym(m), 0, nullptr);
    EXPECT_TRUE(g_port_log.empty());
    EXPECT_TRUE(console.texts().empty());
    // Persistent mapping stays on when there is no device to rule it out.
    EXPECT_EQ(object_attr_getlong(o, gensym("_persistence")), 1);
}

} // namespace
} // namespace zov_test
