// The device's parameters and data references as attributes of a box: what
// a set from the patch sends to a fake device, what the device's values do
// to the attributes inside and after the feedback delay, and the
// replacement of every attribute by a new description.
#include "remote_box_fixture.h"

#include "support/console_capture.h"
#include "support/sched_driver.h"

#include "zov/attr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

using namespace remote_test;

std::vector<std::string> received(const fake::Device &device)
{
    std::vector<std::string> out;
    for (const auto &bytes : device.received())
        out.push_back(describe(bytes));
    return out;
}

class ParamsBox : public RemoteBox {
protected:
    // A box connected to the device, its namespace shown.
    t_object *connected(fake::Device &device)
    {
        serve_documents(device);
        std::string args = "@port " + device.port() + " @addr 127.0.0.1";
        t_object *box = make(args.c_str());
        EXPECT_TRUE(until_logged("status connected 1"));
        EXPECT_TRUE(zov_test::wait_until([&] {
            zov_test::pump_low_priority_queue();
            return object_attr_get(box, gensym("data_ref/sample")) != nullptr &&
                   object_attr_get(box, gensym("wave")) != nullptr;
        }));
        return box;
    }
    // Waits for the device to have received n packets, then a little for any stray one.
    static bool packets(const fake::Device &device, std::size_t n)
    {
        bool got = zov_test::wait_until([&] { return device.received().size() >= n; }, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return got && device.received().size() == n;
    }
};

TEST_F(ParamsBox, sets_from_the_patch_send_only_changes_of_the_shown_value)
{
    fake::Device device;
    t_object *box = connected(device);
    set(box, "gain", "2");
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 1);
    set(box, "gain", "1");
    set(box, "gain", "0.5 0.25"); // two values: nothing
    ASSERT_TRUE(packets(device, 1)) << received(device).size();
    set(box, "wave", "1"); // "saw" is shown already
    set(box, "wave", "3");
    set(box, "wave", "-1");
    set(box, "wave", "2.9");
    EXPECT_EQ(object_attr_getsym(box, gensym("wave")), gensym("square"));
    set(box, "data_ref/sample", "snare.wav");
    set(box, "data_ref/sample", "snare.wav");
    set(box, "data_ref/sample", "7");
    ASSERT_TRUE(packets(device, 4)) << received(device).size();
    EXPECT_EQ(received(device), (std::vector<std::string>{"/pexo/inst/0/params/gain d 1",
                                                          "/pexo/inst/0/params/wave s 'square'",
                                                          "/pexo/inst/0/data_refs/sample s 'snare.wav'",
                                                          "/pexo/inst/0/data_refs/sample s 'snare.wav'"}));
    EXPECT_EQ(object_attr_getsym(box, gensym("data_ref/sample")), gensym("snare.wav"));
}

TEST_F(ParamsBox, a_data_reference_past_the_packet_buffer_posts_its_error_and_keeps_its_value)
{
    fake::Device device;
    t_object *box = connected(device);
    set(box, "data_ref/sample", "kick.wav");
    {
        zov_test::console_capture console;
        set(box, "data_ref/sample", std::string(1100, 'n').c_str());
        EXPECT_EQ(console.texts(), (std::vector<std::string>{"out of buffer memory"}));
    }
    EXPECT_EQ(object_attr_getsym(box, gensym("data_ref/sample")), gensym("kick.wav"));
    set(box, "data_ref/sample", "snare.wav");
    ASSERT_TRUE(zov_test::wait_until([&] { return device.received().size() >= 2; }, 10000));
    EXPECT_EQ(received(device), (std::vector<std::string>{"/pexo/inst/0/data_refs/sample s 'kick.wav'",
                                                          "/pexo/inst/0/data_refs/sample s 'snare.wav'"}));
}

TEST_F(ParamsBox, a_nan_set_is_refused)
{
    fake::Device device;
    t_object *box = connected(device);
    t_atom nan;
    atom_setfloat(&nan, std::numeric_limits<double>::quiet_NaN());
    object_attr_setvalueof(box, gensym("gain"), 1, &nan);
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 0.5);
    set(box, "gain", "0.75");
    ASSERT_TRUE(packets(device, 1));
    EXPECT_EQ(received(device), (std::vector<std::string>{"/pexo/inst/0/params/gain d 0.75"}));
}

TEST_F(ParamsBox, an_enumerated_parameter_offers_its_values)
{
    t_object *box = make();
    ParamEnum wave;
    wave.value = wave.remote = "saw";
    wave.enum_values = {"sine", "saw", "square"};
    core(box).update_params(ParamTable{{"wave", wave}, {"gain", ParamNum{0, 1, 0.5, 0.5}}});
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getenumvals(box, gensym("wave"), &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getsym(av + 2), gensym("square"));
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_attr_getsym(box, gensym("wave"), gensym("style")), gensym("enum"));
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 0.5);

    // A description that no longer lists a parameter removes its attribute.
    core(box).update_params(ParamTable{{"gain", ParamNum{0, 1, 0.25, 0.25}}});
    EXPECT_EQ(object_attr_get(box, gensym("wave")), nullptr);
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 0.25);
    core(box).update_data_refs(DataRefMap{{{"sample", ""}}});
    EXPECT_EQ(object_attr_getsym(box, gensym("data_ref/sample")), gensym(""));
    core(box).update_data_refs(DataRefMap{});
    EXPECT_EQ(object_attr_get(box, gensym("data_ref/sample")), nullptr);
}

// The device names its parameters: one named like an attribute the box
// already has would replace it (and free the other's record's attribute).
TEST_F(ParamsBox, a_device_name_the_box_already_answers_to_is_refused)
{
    struct {
        const char *what;
        const char *param; // the parameter the device names
        const char *attr;  // the box's attribute it must not replace
        const char *value; // set afterwards, read back from the box
    } cases[] = {
        {"a static attribute", "addr", "addr", "10.0.0.7"},
        {"a data reference", "data_ref/sample", "data_ref/sample", "snare.wav"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        t_object *box = make();
        core(box).update_data_refs(DataRefMap{{{"sample", "kick.wav"}}});
        t_object *before = object_attr_get(box, gensym(c.attr));
        core(box).update_params(ParamTable{{c.param, ParamNum{0, 1, 0.5, 0.5}}, {"gain", ParamNum{0, 1, 0.5, 0.5}}});
        EXPECT_EQ(object_attr_get(box, gensym(c.attr)), before);
        EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 0.5);
        // A later description without it must not take the box's own away.
        core(box).update_params(ParamTable{});
        EXPECT_EQ(object_attr_get(box, gensym(c.attr)), before);
        if (std::string(c.attr) == "addr")
            set(box, c.attr, c.value);
        else
            core(box).update_data_ref("sample", c.value);
        EXPECT_EQ(object_attr_getsym(box, gensym(c.attr)), gensym(c.value));
    }
    // And the other way: a data reference whose attribute a parameter holds.
    t_object *box = make();
    core(box).update_params(ParamTable{{"data_ref/loop", ParamNum{0, 1, 0.5, 0.5}}});
    core(box).update_data_refs(DataRefMap{{{"loop", "a.wav"}}});
    EXPECT_EQ(object_attr_getfloat(box, gensym("data_ref/loop")), 0.5);
    core(box).update_data_refs(DataRefMap{});
    EXPECT_EQ(object_attr_getfloat(box, gensym("data_ref/loop")), 0.5);
}

TEST_F(ParamsBox, device_values_wait_for_the_feedback_delay_after_a_local_set)
{
    zov_test::sched_driver driver;
    t_object *box = make();
    auto *listener = zov_test::notify_listener_new();
    object_attach_byptr_register(listener, box, gensym("box"));
    core(box).update_params(ParamTable{{"gain", ParamNum{0, 1, 0.5, 0.5}}});
    t_object *gain = object_attr_get(box, gensym("gain"));
    auto heard = [&] {
        return std::count_if(listener->heard->begin(), listener->heard->end(),
                             [&](const auto &h) { return h.first == "attr_modified" && h.second == gain; });
    };
    ASSERT_TRUE(driver.advance(100));
    set(box, "gain", "0.2");
    long after_set = heard();
    ASSERT_TRUE(driver.advance(103));
    core(box).update_param(ParamUpdate("gain", 0.9));
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 0.2) << "held inside the window";
    EXPECT_EQ(heard(), after_set);
    ASSERT_TRUE(driver.advance(130));
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("gain")), 0.9) << "the timer shows it";
    EXPECT_EQ(heard(), after_set + 1);

    // Outside the window a device value is shown at once, clamped; the same
    // value again notifies nothing; a text or an unknown name is ignored.
    core(box).update_param(ParamUpdate("gain", 7.0));
    EXPECT_EQ(object_attr_getfloat(box, gensym("gain")), 1);
    core(box).update_param(ParamUpdate("gain", 7.0));
    core(box).update_param(ParamUpdate("gain", std::string("loud")));
    core(box).update_param(ParamUpdate("other", 0.1));
    EXPECT_EQ(heard(), after_set + 2);

    // With a delay of 100 the window is longer and the timer still shows it.
    object_attr_setfloat(box, gensym("fdbkdel"), 100);
    set(box, "gain", "0.1");
    ASSERT_TRUE(driver.advance(140));
    core(box).update_param(ParamUpdate("gain", 0.6));
    ASSERT_TRUE(driver.advance(200));
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("gain")), 0.1);
    ASSERT_TRUE(driver.advance(300));
    EXPECT_DOUBLE_EQ(object_attr_getfloat(box, gensym("gain")), 0.6);
    object_detach_byptr(listener, box);
    object_free(listener);
}

TEST_F(ParamsBox, a_device_data_reference_value_notifies_only_a_change)
{
    t_object *box = make();
    auto *listener = zov_test::notify_listener_new();
    object_attach_byptr_register(listener, box, gensym("box"));
    core(box).update_data_refs(DataRefMap{{{"sample", "kick.wav"}}});
    core(box).update_data_ref("sample", "kick.wav");
    EXPECT_EQ(zov_test::notify_count(listener, "attr_modified"), 0);
    core(box).update_data_ref("sample", "snare.wav");
    core(box).update_data_ref("unknown", "snare.wav");
    EXPECT_EQ(zov_test::notify_count(listener, "attr_modified"), 1);
    EXPECT_EQ(object_attr_getsym(box, gensym("data_ref/sample")), gensym("snare.wav"));
    object_detach_byptr(listener, box);
    object_free(listener);
}

} // namespace
