#include "platform/oscquery/nesvara.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_testing.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher_osc.h"
#include "support/atom_builders.h"
#include "support/param_fakes.h"
#include "support/program_run.h"
#include "support/patcher_fixture.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The application's OSC preferences that the server and the parameters read.
struct app_prefs {
    t_object ob;
    t_atom_long receiveudpport;
    t_atom_long useparamprefix;
    t_atom_long paramenableddefault;
};

void app_stand_in()
{
    static app_prefs *app = [] {
        t_class *c = class_new("nesvaratestapp", nullptr, nullptr, sizeof(app_prefs), nullptr, 0);
        const std::pair<const char *, size_t> rows[] = {
            {"oscreceiveudpport", offsetof(app_prefs, receiveudpport)},
            {"oscuseparamprefix", offsetof(app_prefs, useparamprefix)},
            {"oscparamenableddefault", offsetof(app_prefs, paramenableddefault)},
        };
        for (auto [name, offset] : rows)
            class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, static_cast<long>(offset)));
        class_register(_sym_nobox, c);
        auto *x = static_cast<app_prefs *>(object_alloc(c));
        x->receiveudpport = 30338;
        x->useparamprefix = 1;
        x->paramenableddefault = 1;
        return x;
    }();
    sym("zov")->s_thing = &app->ob;
}

std::string run(const std::string &command)
{
    return zov_test::command_output(command);
}

struct reply {
    int status = 0;
    std::string file; // the body
};

// A patcher with the prefix synth, "/param" on, and its parameters known.
struct source {
    explicit source(const std::vector<const char *> &names, const char *shortname = nullptr)
    {
        t_atom a = L(3);
        object_attr_setvalueof(p.patcher(), sym("oscprefixmode"), 1, &a);
        a = S("synth");
        object_attr_setvalueof(p.patcher(), sym("oscprefix"), 1, &a);
        for (const char *n : names) {
            param_test_box *b = param_owner(p.patcher());
            object_attr_setsym(param_record(b), sym("parameter_longname"), sym(n));
            if (shortname)
                object_attr_setsym(param_record(b), sym("parameter_shortname"), sym(shortname));
        }
        object_method(parameter_get_hub_for_patcher(p.patcher(), 0), sym("gatherandswap"));
        info = jpatcher_getparaminfo(p.patcher());
        object_notify(p.patcher(), sym("loadbang_start"), nullptr);
    }
    patcher_fixture p;
    t_object *info = nullptr;
};

class NesvaraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app_stand_in();
        nesvara_initclass();
        sources_ = hashtab_new(1049);
        sym("###OSCQuery_sources###")->s_thing = reinterpret_cast<t_object *>(sources_);
        t_atom a = L(0);
        server_ = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("nesvara"), 1, &a));
        ASSERT_NE(server_, nullptr);
        port_ = object_attr_getlong(server_, sym("port"));
        ASSERT_GT(port_, 0);
        object_method(server_, sym("oscqueryenable"), reinterpret_cast<void *>(1));
        body_ = "/tmp/nesvara_test_" + std::to_string(getpid()) + ".json";
    }
    void TearDown() override
    {
        object_free(server_);
        sym("###OSCQuery_sources###")->s_thing = nullptr;
        hashtab_chuck(sources_);
        std::remove(body_.c_str());
    }

    void add(const source &s) { hashtab_storeflags(sources_, reinterpret_cast<t_symbol *>(s.info), s.info, 2); }

    // The request runs on another thread while this one, the main thread,
    // serves the queue as the application would (unless told not to).
    reply request(const std::string &target, const char *verb = "GET", bool serve = true)
    {
        std::atomic<bool> done{false};
        reply r;
        std::thread client([&] {
            const std::string status = run("curl -s -m 20 -X " + std::string(verb) + " -o " + body_ +
                                           " -w '%{http_code}' 'http://127.0.0.1:" + std::to_string(port_) +
                                           target + "'");
            r.status = std::atoi(status.c_str());
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            if (serve) {
                driver_.advance(++now_);
                sched_testing_pump();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        client.join();
        r.file = body_;
        return r;
    }

    std::string jq(const reply &r, const std::string &filter)
    {
        return run("jq -c '" + filter + "' " + r.file);
    }

    sched_driver driver_;
    hashtab *sources_ = nullptr;
    t_object *server_ = nullptr;
    t_atom_long port_ = 0;
    std::string body_;
    double now_ = 0;
};

TEST_F(NesvaraTest, a_port_in_use_gives_port_0)
{
    t_atom a = L(port_);
    auto *second = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("nesvara"), 1, &a));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(object_attr_getlong(second, sym("port")), 0);
    object_free(second);
}

TEST_F(NesvaraTest, requests_are_answered_from_the_sources)
{
    source s({"cutoff", "voice/1/level"});
    add(s);
    struct row {
        const char *target;
        const char *verb;
        int status;
        const char *filter;
        const char *expected;
    };
    const row rows[] = {
        {"/", "GET", 200, ".FULL_PATH", "\"/\""},
        {"/", "GET", 200, ".CONTENTS.synth.FULL_PATH", "\"/synth\""},
        {"/", "GET", 200, ".CONTENTS.synth.CONTENTS.param.CONTENTS.cutoff.CONTENTS.raw | [.TYPE, .ACCESS, .VALUE]",
         "[\"d\",3,[0]]"},
        {"/", "GET", 200, ".CONTENTS.synth.CONTENTS.param.CONTENTS.voice.CONTENTS[\"1\"].CONTENTS.level.FULL_PATH",
         "\"/synth/param/voice/1/level\""},
        // A leaf is sent as it is; an inner node is wrapped with its path.
        {"/synth/param/cutoff/longname", "GET", 200, "[.FULL_PATH, .TYPE, .ACCESS, .VALUE]",
         "[\"/synth/param/cutoff/longname\",\"s\",1,[\"cutoff\"]]"},
        {"/synth/param/cutoff", "GET", 200, "[.FULL_PATH, .CONTENTS.normalized.TYPE]", "[\"/synth/param/cutoff\",\"d\"]"},
        {"/synth/param/cutoff/", "GET", 200, ".FULL_PATH", "\"/synth/param/cutoff\""},
        {"/synth/par", "GET", 404, "type", "\"object\""},
        {"/other", "GET", 404, "type", "\"object\""},
        {"/", "POST", 405, "type", "\"object\""},
        // No patcher receives OSC: no port is named, not even the application's.
        {"/?HOST_INFO", "GET", 200, "[.NAME, has(\"OSC_PORT\"), .OSC_TRANSPORT, .OSC_IP]",
         "[\"Zov\",false,\"UDP\",\"127.0.0.1\"]"},
        {"/?HOST_INFO", "GET", 200, ".EXTENSIONS | [.ACCESS, .VALUE, .TYPE, .FULL_PATH, .LISTEN]",
         "[true,true,true,true,false]"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.verb) + " " + r.target + " " + r.filter);
        reply got = request(r.target, r.verb);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(jq(got, r.filter), r.expected);
    }
}

TEST_F(NesvaraTest, sources_merge_key_by_key_the_first_loaded_winning)
{
    source first({"cutoff", "voice/1/level"}, "first");
    source second({"cutoff", "voice/1/pan"}, "second");
    add(second);
    add(first);
    reply got = request("/synth/param");
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(jq(got, ".CONTENTS.voice.CONTENTS[\"1\"].CONTENTS | keys"), "[\"level\",\"pan\"]");
    EXPECT_EQ(jq(got, ".CONTENTS.cutoff.CONTENTS.shortname.VALUE"), "[\"first\"]");
}

TEST_F(NesvaraTest, host_info_names_the_port_the_parameters_receive_osc_on)
{
    source first({"cutoff"});
    source second({"gain"});
    add(first);
    add(second);
    // On its own port; the application's (30338) receives nothing here.
    auto receive_on = [](source &s, long port) {
        object_attr_setlong(s.p.patcher(), sym("oscreceiveudpport"), port);
        t_atom mode = L(3);
        object_attr_setvalueof(s.p.patcher(), sym("oscreceivemode"), 1, &mode);
    };
    const int later = free_udp_port();
    receive_on(second, later);
    EXPECT_EQ(jq(request("/?HOST_INFO"), ".OSC_PORT"), std::to_string(later));
    // The patcher loaded first answers once it receives too.
    const int earlier = free_udp_port();
    receive_on(first, earlier);
    EXPECT_EQ(jq(request("/?HOST_INFO"), ".OSC_PORT"), std::to_string(earlier));
    // The port the socket is bound to, not the one asked for: 0 takes any.
    receive_on(first, 0);
    const std::string bound = jq(request("/?HOST_INFO"), ".OSC_PORT");
    EXPECT_NE(bound, "0");
    EXPECT_NE(bound, std::to_string(later));
    t_atom off = L(1);
    object_attr_setvalueof(first.p.patcher(), sym("oscreceivemode"), 1, &off);
    EXPECT_EQ(jq(request("/?HOST_INFO"), ".OSC_PORT"), std::to_string(later));
}

TEST_F(NesvaraTest, an_answer_the_main_thread_does_not_give_in_a_second_is_503)
{
    source s({"cutoff"});
    add(s);
    reply got = request("/", "GET", false);
    EXPECT_EQ(got.status, 503);
    // The late answer is thrown away when the main thread gets to it.
    sched_testing_pump();
    EXPECT_EQ(request("/synth/param/cutoff/longname").status, 200);
}

}
