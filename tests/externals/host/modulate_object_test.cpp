// dova.modulate~ loaded by name: in a device patcher with the host
// stand-in, rendered offline, and in a patcher without a host.
#include "externals/host/host_fixture.h"

#include "support/console_capture.h"
#include "support/dova_standin.h"
#include "support/log_files.h"
#include "support/port_recorder.h"

#include "zov/attr.h"
#include "zov/inlet.h"
#include "zov/outlet.h"

#include <filesystem>
#include <memory>

namespace zov_test {
namespace {

class modulate_object : public host_objects {
protected:
    // A modulator in a device patcher with a ready host, loaded, at slot 2.
    t_object *modulator(const std::string &args, bool with_signal)
    {
        host = dova_standin_new(p.patcher());
        dova_standin_set_ready(host, 1);
        t_object *b = box("dova.modulate~ " + args);
        EXPECT_NE(b, nullptr);
        last_box = b;
        if (with_signal)
            connect(box("zovtest.in~ 1"), 0, b, 0);
        t_object *o = object_of(b);
        // The box is made on its own, not read in with a saved patcher, so loadbang is sent by
        // hand. The index message then gives the slot that lastindex reports and that the depth
        // calls carry.
        object_method(o, gensym("loadbang"));
        object_method(o, gensym("index"), reinterpret_cast<void *>(2));
        // The chain compiled again (its DSP set-up finds the device).
        zovaudio_stop();
        zovaudio_start();
        return o;
    }
    static void number(t_object *o, double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        typedmess(o, gensym("float"), 1, &a);
    }

    t_object *last_box = nullptr;
};

TEST_F(modulate_object, a_changing_signal_is_thinned_to_one_record_per_smoothing_time)
{
    // The fractional time must act like the whole one: 10.7 ms counts as 10, for the hold between
    // records as well as for the ramp they carry.
    for (double smoothing : {10.0, 10.7}) {
        // Each pass needs a fresh host with an empty record list. The box of the pass before was
        // freed at the end of its loop body, while its host was still alive.
        dova_standin_free(host);
        host = nullptr;
        t_object *o = modulator("@smoothing " + std::to_string(smoothing), true);
        EXPECT_EQ(object_attr_getlong(o, gensym("lastindex")), 2);
        std::vector<double> ramp(1920);
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = -1 + 2.0 * static_cast<double>(i) / static_cast<double>(ramp.size());
        render(30, {ramp});
        // 30 vectors are 1920 samples; with a hold of 480 samples, records fall at samples 0, 480,
        // 960 and 1440.
        ASSERT_EQ(host->records.size(), 4u) << smoothing;
        for (const t_param_automation_event &r : host->records) {
            EXPECT_EQ(r.index, 3000002);
            EXPECT_EQ(r.ramp, 10);
        }
        // ramp[480] is -1 + 2 * 480 / 1920 = -0.5. A hold of the full 10.7 ms would also give four
        // records, but the second would come about 33 samples later, so this value is what tells
        // the two apart.
        EXPECT_FLOAT_EQ(host->records[1].value, static_cast<float>(ramp[480]));
        object_free(last_box);
    }
}

TEST_F(modulate_object, numbers_and_ramps_are_limited_and_written_at_the_next_vector)
{
    t_object *o = modulator("@smoothing 10", false);
    number(o, 0.5);
    render(1);
    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_FLOAT_EQ(host->records[0].value, 0.5f);
    EXPECT_EQ(host->records[0].ramp, 10);

    t_atom list[2];
    atom_setfloat(list, 3);
    // The second element is a ramp time in milliseconds that replaces the smoothing time for this
    // one change. The value 3 is limited to 1, while the 200 passes through as it is.
    atom_setfloat(list + 1, 200);
    typedmess(o, gensym("list"), 2, list);
    render(1);
    ASSERT_EQ(host->records.size(), 2u);
    EXPECT_FLOAT_EQ(host->records[1].value, 1.0f);
    EXPECT_EQ(host->records[1].ramp, 200);
    // Held for 200 ms: 9600 samples, 150 vectors.
    number(o, -0.25);
    // The vector that wrote the record counts towards the hold, so these 149 complete the 150 and
    // the waiting number is still unsent. It goes out in the next vector.
    render(149);
    EXPECT_EQ(host->records.size(), 2u);
    render(2);
    ASSERT_EQ(host->records.size(), 3u);
    EXPECT_FLOAT_EQ(host->records[2].value, -0.25f);

    t_atom five;
    atom_setlong(&five, 5);
    typedmess(o, gensym("int"), 1, &five);
    // The record went out in the first of the two vectors before, so these five bring the hold to
    // seven vectors, 448 samples, still short of 480.
    render(5); // the 10 ms hold of the last change: 480 samples
    EXPECT_EQ(host->records.size(), 3u);
    render(2);
    ASSERT_EQ(host->records.size(), 4u);
    EXPECT_FLOAT_EQ(host->records[3].value, 1.0f);
}

TEST_F(modulate_object, mapping_registers_with_the_host_and_reports_refusals)
{
    struct row {
        long code;
        const char *warning; // null: nothing posted
        long mapped;
        long id;
    } rows[] = {
        {0, nullptr, 1, 42},
        {1, "set id: only accepts objects of type DeviceParameter", 0, 0},
        {6, "parameter already controlled by another dova.modulate~", 0, 0},
        {4, "parameter does not support mapping from a dova.modulate~", 0, 0},
        {9, nullptr, 0, 0},
    };
    for (const row &r : rows) {
        dova_standin_free(host);
        host = nullptr;
        t_object *o = modulator("", false);
        port_ob *status = port_new("r", PORT_ALL);
        ASSERT_EQ(outlet_add(outlet_nth(o, 0), status), 0);
        g_port_log.clear();
        // Set before the id message, because the host's answer to that message decides the
        // outcome.
        host->timeable_error = r.code;
        console_capture console;
        t_atom id;
        atom_setlong(&id, 42);
        // The id goes in through the second inlet here; the test without a host sends it straight
        // to the object.
        typedmess(inlet_nth(o, 1), gensym("id"), 1, &id);
        ASSERT_FALSE(host->calls.empty());
        EXPECT_NE(host->calls.back().find(" mod_set_id 42"), std::string::npos) << host->calls.back();
        const std::vector<std::string> texts = console.texts();
        if (r.warning) {
            ASSERT_EQ(texts.size(), 1u) << r.code;
            EXPECT_EQ(texts[0], r.warning);
        } else {
            EXPECT_TRUE(texts.empty()) << r.code;
        }
        // Both reports leave the first outlet, the mapped state before the id. After a refusal the
        // id reads 0, not the 42 that was asked for.
        EXPECT_EQ(g_port_log, (std::vector<std::string>{"r mapped " + std::to_string(r.mapped),
                                                         "r id " + std::to_string(r.id)}))
            << r.code;
        object_free(last_box); // the object first: the recorder is then free to go
        object_free(status);
    }
}

TEST_F(modulate_object, the_depth_goes_to_the_host_with_the_slot_index)
{
    t_object *o = modulator("", false);
    object_attr_setfloat(o, gensym("depth"), 0.25);
    ASSERT_FALSE(host->calls.empty());
    EXPECT_EQ(host->calls.back(), "set_modulation_depth 2 0.25");
    object_attr_setfloat(o, gensym("depth"), 7);
    // The limit applies to the stored attribute and to the value sent, so 7 becomes 1 in both
    // places.
    EXPECT_EQ(object_attr_getfloat(o, gensym("depth")), 1);
    EXPECT_EQ(host->calls.back(), "set_modulation_depth 2 1");
    host->calls.clear();
    // A device that becomes ready is told the current depth again without the attribute being set;
    // the log was cleared so that this one call stands alone.
    dova_standin_notify(host, "deviceready");
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0], "set_modulation_depth 2 1");
}

TEST_F(modulate_object, getid_asks_the_host_until_mapped_and_resend_maps_again_without_persistence)
{
    // Persistence is switched off because the resend at the end is expected to map again from the
    // object's side.
    t_object *o = modulator("@_persistence 0", false);
    port_ob *status = port_new("r", PORT_ALL);
    ASSERT_EQ(outlet_add(outlet_nth(o, 0), status), 0);
    host->script["mod_get_id"] = {{"mod_id", "17"}};
    g_port_log.clear();
    host->calls.clear();
    typedmess(o, gensym("getid"), 0, nullptr);
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_NE(host->calls[0].find(" mod_get_id "), std::string::npos) << host->calls[0];
    EXPECT_EQ(g_port_log, std::vector<std::string>{"r id 17"});
    // Mapped now: answered at once.
    typedmess(o, gensym("getid"), 0, nullptr);
    // The count stays at one: the second getid is answered from the id already held.
    EXPECT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(g_port_log.back(), "r id 17");

    dova_standin_notify(host, "resend_DovaAPI_ids");
    // The notification only queues the work; the mapping call appears once the scheduler queue is
    // run.
    sched_dequeue();
    ASSERT_EQ(host->calls.size(), 2u);
    // Maps with 17, the id learned from the host's answer, since no id message was ever sent to
    // this object.
    EXPECT_NE(host->calls[1].find(" mod_set_id 17"), std::string::npos) << host->calls[1];
    outlet_rm(outlet_nth(o, 0), status); // unhooked before it goes
    object_free(status);
}

TEST_F(modulate_object, a_constant_signal_writes_one_record)
{
    t_object *o = modulator("@smoothing 1", true);
    (void)o;
    // 20 vectors are 1280 samples and the hold is just 48, so it runs out many times over. Nothing
    // more is written because the value has not changed since the first record.
    render(20, {std::vector<double>(1280, 0.3)});
    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_FLOAT_EQ(host->records[0].value, 0.3f);
}

TEST_F(modulate_object, its_attributes_carry_their_labels_styles_and_flags)
{
    t_object *o = object_of(kept_box("dova.modulate~"));
    ASSERT_NE(o, nullptr);
    const struct {
        const char *attr, *label, *style;
    } rows[] = {
        {"smoothing", "Smoothing (ms)", nullptr},
        {"depth", "Depth [0., 1.]", nullptr},
        {"_persistence", "Use Persistent Mapping", "onoff"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.attr), gensym("label")), gensym(r.label)) << r.attr;
        // A null style in the table means that the style is not checked for that attribute.
        if (r.style) {
            EXPECT_EQ(object_attr_attr_getsym(o, gensym(r.attr), gensym("style")), gensym(r.style)) << r.attr;
        }
        EXPECT_EQ(object_attr_attr_getlong(o, gensym(r.attr), gensym("save")), 1) << r.attr;
    }
    for (const char *flag : {"hidefromquickref", "undocumented", "nofreeze", "dragdisabled"})
        EXPECT_EQ(object_attr_attr_getlong(o, gensym("_persistence"), gensym(flag)), 1) << flag;
    EXPECT_EQ(object_attr_attr_getlong(o, gensym("lastindex"), gensym("invisible")), 1);
    // Not for users to set: a box argument leaves it as it reads.
    t_object *given = object_of(kept_box("dova.modulate~ @lastindex 5"));
    EXPECT_EQ(object_attr_getlong(given, gensym("lastindex")), -1);
}

TEST_F(modulate_object, outside_the_host_it_warns_on_id_and_writes_nothing)
{
    t_object *b = box("dova.modulate~");
    ASSERT_NE(b, nullptr);
    t_object *o = object_of(b);
    // -1 stands for no slot, as no index has been received.
    EXPECT_EQ(object_attr_getlong(o, gensym("lastindex")), -1);
    console_capture console;
    t_atom id;
    atom_setlong(&id, 42);
    typedmess(o, gensym("id"), 1, &id);
    ASSERT_EQ(console.texts().size(), 1u);
    EXPECT_EQ(console.texts()[0],
              "Dova API is not initialized, use dova.thisdevice to determine when initialization is complete");
    number(o, 0.5);
    zovaudio_start();
    // With no host there are no records to compare; the test asks that the waiting number and the
    // running audio get through these vectors.
    render(4);
}

} // namespace
} // namespace zov_test
