#include "platform/oscquery/nesvara.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_testing.h"
#include "parameters/parameter_hub.h"
#include "patcher/record/jpatcher_osc.h"
#include "support/atom_builders.h"
#include "support/log_files.h"
#include "support/param_fakes.h"
#include "support/program_run.h"
#include "support/patcher_fixture.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "support/wait_until.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// A peer of the server's limits: a connection from a loopback address of
// its choosing (all of 127.0.0.0/8 reaches the server), sending what it is
// told and reading what comes back without waiting.
class raw_client {
public:
    raw_client(long port, const char *from)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && (bind(fd_, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0 ||
                         connect(fd_, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0)) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~raw_client()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    raw_client(const raw_client &) = delete;
    raw_client &operator=(const raw_client &) = delete;

    bool ok() const { return fd_ >= 0; }
    void send_text(const std::string &text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // Takes what has come; false once the server has closed the connection.
    bool read_some()
    {
        while (!closed_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 0) != 1)
                break;
            char buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                closed_ = true;
            else
                got_.append(buffer, static_cast<size_t>(n));
        }
        return !closed_;
    }
    // The answer's status, 0 until its status line came.
    int status() const
    {
        return got_.size() >= 12 && got_.compare(0, 9, "HTTP/1.1 ") == 0 ? std::atoi(got_.c_str() + 9) : 0;
    }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    std::string got_;
    bool closed_ = false;
};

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

    void serve()
    {
        driver_.advance(++now_);
        sched_testing_pump();
    }

    // The status the server answered with, serving the main thread
    // meanwhile; 0 when it closed the connection without an answer.
    int answer_of(raw_client &c)
    {
        wait_until([&] {
            serve();
            c.read_some();
            return c.status() != 0 || c.closed();
        });
        return c.status();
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

// A peer that opens connections and never ends a request on them holds at
// most 16 of them, for at most the idle time-out (10 s); past 64 in all,
// the server takes no more until the time-out frees some.
TEST_F(NesvaraTest, slow_clients_wait_alone_and_are_closed_past_the_idle_time_out)
{
    source s({"cutoff"});
    add(s);
    const std::string get = "GET /synth/param/cutoff/longname HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    std::vector<std::unique_ptr<raw_client>> slow;
    auto open_slow = [&](const char *from, int n) {
        for (int i = 0; i < n; ++i) {
            slow.push_back(std::make_unique<raw_client>(port_, from));
            ASSERT_TRUE(slow.back()->ok());
            slow.back()->send_text("GET / HTTP/1.1\r\n");
        }
    };
    auto still_open = [&] {
        return std::count_if(slow.begin(), slow.end(), [](const auto &c) { return c->read_some(); });
    };
    open_slow("127.0.0.2", 100);
    // Accepted after them, another host's request is answered while the
    // server holds what it took of them.
    raw_client other(port_, "127.0.0.1");
    other.send_text(get);
    EXPECT_EQ(answer_of(other), 200);
    const auto held = still_open();
    EXPECT_GT(held, 0) << "answered before the idle time-out";
    EXPECT_LE(held, 16);

    for (const char *from : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
        open_slow(from, 20);
    int refused = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            raw_client c(port_, "127.0.0.1");
            c.send_text(get);
            const int status = answer_of(c);
            refused += status == 0;
            return status == 200;
        },
        60000, 20));
    EXPECT_GT(refused, 0) << "with 64 connections taken, the next waits for one to free";
    EXPECT_TRUE(wait_until([&] { return still_open() == 0; }, 60000, 20)) << still_open() << " still open";
}

// A server of its own whose connections have the given time for a whole
// request; the shared one keeps the 10 s.
struct server_with_limit {
    explicit server_with_limit(std::chrono::milliseconds limit)
    {
        nesvara_request_limit_set(limit);
        t_atom a = L(0);
        server = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("nesvara"), 1, &a));
        object_method(server, sym("oscqueryenable"), reinterpret_cast<void *>(1));
        nesvara_request_limit_set(std::chrono::seconds(10));
        port = server ? object_attr_getlong(server, sym("port")) : 0;
    }
    ~server_with_limit()
    {
        if (server)
            object_free(server);
    }
    t_object *server = nullptr;
    t_atom_long port = 0;
};

// A peer that sends a byte of its request now and then is never idle, yet
// its connection is closed once the time for the request is up: 64 of
// them, from four addresses, no longer shut the server to a fifth. So is a
// kept-alive connection whose next request trickles in the same way.
TEST_F(NesvaraTest, a_request_not_whole_in_time_is_closed_whatever_it_sends)
{
    source s({"cutoff"});
    add(s);
    server_with_limit limited(std::chrono::seconds(1));
    ASSERT_GT(limited.port, 0);
    const std::string get = "GET /synth/param/cutoff/longname HTTP/1.1\r\nHost: x\r\n\r\n";
    // The first from 127.0.0.2 is kept alive after a whole request, then as
    // slow as the others: 16 from each of four addresses, 64 in all.
    std::vector<std::unique_ptr<raw_client>> slow;
    slow.push_back(std::make_unique<raw_client>(limited.port, "127.0.0.2"));
    slow.back()->send_text(get);
    EXPECT_EQ(answer_of(*slow.back()), 200);
    slow.back()->send_text("GET / HTTP/1.1\r\nX-Slow: ");
    for (const char *from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
        for (int i = from == std::string("127.0.0.2") ? 1 : 0; i < 16; ++i) {
            slow.push_back(std::make_unique<raw_client>(limited.port, from));
            ASSERT_TRUE(slow.back()->ok());
            slow.back()->send_text("GET / HTTP/1.1\r\nX-Slow: ");
        }

    // One byte from each every 100 ms, far inside the idle time-out.
    const auto start = std::chrono::steady_clock::now();
    auto open = [&] {
        return std::count_if(slow.begin(), slow.end(), [](const auto &c) { return c->read_some(); });
    };
    EXPECT_TRUE(wait_until(
        [&] {
            for (auto &c : slow)
                if (!c->closed())
                    c->send_text("y");
            serve();
            return open() == 0;
        },
        8000, 100))
        << open() << " still open while they trickle";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "closed before the time";
    EXPECT_TRUE(wait_until([&] { return nesvara_connections(limited.server) == 0; }));
    raw_client other(limited.port, "127.0.0.7");
    other.send_text(get);
    EXPECT_EQ(answer_of(other), 200);
}

// Slots freed by connections that end are free at once: the first request
// after a burst of closes is answered, not only the next.
TEST_F(NesvaraTest, the_first_request_after_a_burst_of_closes_is_answered)
{
    source s({"cutoff"});
    add(s);
    const std::string get = "GET /synth/param/cutoff/longname HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            std::vector<std::unique_ptr<raw_client>> held;
            for (int i = 0; i < 16; ++i) {
                held.push_back(std::make_unique<raw_client>(port_, "127.0.0.8"));
                held.back()->send_text("GET / HTTP/1.1\r\n");
            }
            ASSERT_TRUE(wait_until([&] { return nesvara_connections(server_) == 16; }));
        }
        EXPECT_TRUE(wait_until([&] { return nesvara_connections(server_) == 0; }))
            << nesvara_connections(server_) << " slots still taken";
        raw_client c(port_, "127.0.0.8");
        c.send_text(get);
        EXPECT_EQ(answer_of(c), 200);
    }
}

// Answered at the first call for the request, before any body is read, or
// before the library parses a query it has no room for.
TEST_F(NesvaraTest, requests_with_a_body_or_past_the_limits_are_answered_at_once)
{
    source s({"cutoff"});
    add(s);
    auto args = [](int n) {
        std::string q = "/?";
        for (int i = 0; i < n; ++i)
            q += (i ? "&a" : "a") + std::to_string(i);
        return q;
    };
    std::string headers;
    for (int i = 0; i < 2000; ++i)
        headers += "X" + std::to_string(i) + ": y\r\n";
    struct row {
        const char *name;
        std::string request; // the request line and headers but the last line
        int status;
    };
    const row rows[] = {
        {"a body announced and never sent", "POST / HTTP/1.1\r\nContent-Length: 5\r\n", 405},
        {"a GET with a body", "GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", 405},
        {"a GET with a chunked body", "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n", 405},
        {"another method", "DELETE / HTTP/1.1\r\n", 405},
        {"16 query arguments", "GET " + args(16) + " HTTP/1.1\r\n", 200},
        {"17 query arguments", "GET " + args(17) + " HTTP/1.1\r\n", 414},
        {"600 query arguments", "GET " + args(600) + " HTTP/1.1\r\n", 414},
        {"a path of 5,000 bytes", "GET /" + std::string(5000, 'p') + " HTTP/1.1\r\n", 414},
        {"a request line past the connection's memory", "GET /" + std::string(100000, 'p') + " HTTP/1.1\r\n", 414},
        {"a header of 40,000 bytes", "GET / HTTP/1.1\r\nX-Big: " + std::string(40000, 'h') + "\r\n", 431},
        {"2,000 headers", "GET / HTTP/1.1\r\n" + headers, 431},
        // The library cuts the text at a NUL: the shorter path is not answered.
        {"%00 in the path", "GET /synth/param/cutoff%00/longname HTTP/1.1\r\n", 400},
        {"%00 at the end of the path", "GET /synth/param/cutoff/longname%00 HTTP/1.1\r\n", 400},
        {"a raw NUL in the path", std::string("GET /synth/param/cutoff\0/longname HTTP/1.1\r\n", 44), 400},
        {"%00 in the query", "GET /?HOST_INFO%00x HTTP/1.1\r\n", 400},
        {"a path without a NUL", "GET /synth/param/cutoff/longname HTTP/1.1\r\n", 200},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        raw_client c(port_, "127.0.0.1");
        ASSERT_TRUE(c.ok());
        std::string text = r.request;
        if (text.find("\r\n\r\n") == std::string::npos)
            text += "Host: x\r\nConnection: close\r\n\r\n";
        c.send_text(text);
        EXPECT_EQ(answer_of(c), r.status);
    }
}

// The library's own messages go to the log, not to standard error: each
// one a peer causes at debug level.
TEST_F(NesvaraTest, the_librarys_messages_go_to_the_log)
{
    logging_shutdown();
    std::vector<log_line> lines;
    {
        log_session log({"--log", "debug"});
        std::vector<std::unique_ptr<raw_client>> peers;
        for (int i = 0; i < 20; ++i) {
            peers.push_back(std::make_unique<raw_client>(port_, "127.0.0.7"));
            peers.back()->send_text("GET / HTTP/1.1\r\n");
        }
        // The four past the limit are refused, the message written first.
        EXPECT_TRUE(wait_until([&] {
            return std::count_if(peers.begin(), peers.end(), [](const auto &c) { return !c->read_some(); }) == 4;
        }));
        lines = log.finish();
    }
    size_t refusals = 0;
    for (const log_line &l : lines)
        refusals += l.level == "debug" && l.text.rfind("nesvara: ", 0) == 0 &&
                    l.text.find("connection limit") != std::string::npos;
    EXPECT_EQ(refusals, 4u);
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
