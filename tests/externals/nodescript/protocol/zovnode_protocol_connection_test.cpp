/*
 * Tests the connection that carries length-prefixed JSON frames over a local socket, and the frame
 * encoder and parser by themselves. A connection test runs a fake peer at path(), whose handler
 * plays the other end on its own thread, while the callbacks of c_ write states and messages into
 * rec_ for the test to poll. The peer is a local of the test body, so it is gone before TearDown
 * frees the connection.
 */
#include "protocol/zovnode_frame.h"
#include "protocol/zovnode_protocol_connection.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/wait_until.h"
#include "zov/dictionary.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace nodescript_test;
using zov_test::console_capture;
using zov_test::temp_folder;
using zov_test::wait_until;

// What the callbacks of one connection saw, in order.
struct recorder {
    // Held by the callbacks and the readers alike, so a test can poll while messages arrive.
    std::mutex lock;
    std::vector<std::string> states;
    std::vector<std::string> messages; // "type uid status payload-json"

    // The callbacks are static functions; the recorder comes back through the data pointer that
    // connect() handed over.
    static void on_status(zovnode_protocol_connection *, t_symbol *state, void *data)
    {
        auto *r = static_cast<recorder *>(data);
        std::lock_guard<std::mutex> hold(r->lock);
        r->states.push_back(state->s_name);
    }
    // Keeps the payload as text made during the call, so no row depends on the dictionary after
    // the callback returns.
    static void on_data(zovnode_protocol_connection *, t_symbol *type, t_symbol *uid, t_atom_long status,
                        t_dictionary *payload, void *data)
    {
        auto *r = static_cast<recorder *>(data);
        std::string text;
        zovnode_frame_encode(payload, text);
        std::lock_guard<std::mutex> hold(r->lock);
        // The text follows the four prefix bytes. The minimum covers a shorter result: substr
        // throws when its start lies past the end.
        r->messages.push_back(std::string(type->s_name) + " " + uid->s_name + " " + std::to_string(status) + " " +
                              text.substr(std::min<size_t>(4, text.size())));
    }
    size_t count_states(const std::string &s)
    {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<size_t>(std::count(states.begin(), states.end(), s));
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> got()
    {
        std::lock_guard<std::mutex> hold(lock);
        return messages;
    }
};

bool has_row(const console_capture &console, const std::string &text)
{
    const auto texts = console.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class ProtocolConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        connection_classes_init();
    }
    // Creates the connection and then opens it, two separate calls. It is meant for one use per
    // test, since c_ holds a single connection and TearDown frees only that one.
    zovnode_protocol_connection *connect(bool autoreconnect = false)
    {
        c_ = zovnode_protocol_connection_new(gensym(path().c_str()), autoreconnect, recorder::on_status,
                                             recorder::on_data, &rec_);
        zovnode_protocol_connection_connect(c_);
        return c_;
    }
    // Runs before the members are destroyed, so the connection is freed while the recorder it
    // reports to still exists.
    void TearDown() override { zovnode_protocol_connection_free(c_); }
    std::string path() const { return dir_ / "u1_pm"; }

    temp_folder dir_;
    recorder rec_;
    zovnode_protocol_connection *c_ = nullptr;
};

// A round trip without a socket. It initialises the kernel itself, because it does not use the
// fixture that does so for the others.
TEST(ZovnodeFrame, encodes_big_endian_length_and_one_line_of_json)
{
    zov_test::kernel_init();
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("status"));
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("n"), 3);
    // The outer dictionary takes over the inner one, so only the outer is freed at the end.
    dictionary_appenddictionary(d, gensym("payload"), reinterpret_cast<t_object *>(inner));
    std::string frame;
    ASSERT_TRUE(zovnode_frame_encode(d, frame));
    const std::string text = frame.substr(4);
    // The prefix counts the text alone, not its own four bytes.
    EXPECT_EQ(zovnode_frame_length(reinterpret_cast<const unsigned char *>(frame.data())), text.size());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    t_dictionary *back = zovnode_frame_parse(text.data(), static_cast<long>(text.size()));
    ASSERT_NE(back, nullptr);
    t_symbol *type = nullptr;
    EXPECT_EQ(dictionary_getsym(back, gensym("type"), &type), 0);
    EXPECT_EQ(type, gensym("status"));
    object_free(back);
    object_free(d);
    // A frame must hold an object: valid JSON of another kind, and no text at all, both give null.
    EXPECT_EQ(zovnode_frame_parse("[1,2]", 5), nullptr);
    EXPECT_EQ(zovnode_frame_parse("", 0), nullptr);
}

// A missing status reads as 0, and a payload that is missing or not an object as an empty
// dictionary. Type and uid have no default: without either, the message is dropped with a warning.
// Type is looked at first, so frames holding neither are reported as missing the type.
TEST_F(ProtocolConnectionTest, hands_each_frame_to_the_data_callback_with_defaults_for_missing_keys)
{
    struct row {
        std::string json;
        std::string expected; // "" when dropped with the warning
        std::string warning;
    };
    const std::vector<row> rows = {
        {R"({"type":"status","uid":"a1","status":74,"payload":{"k":1}})", R"(status a1 74 { "k" : 1 })", ""},
        {R"({"type":"start","uid":"a2","status":-1})", "start a2 -1 {  }", ""},
        {R"({"type":"stop","uid":"a3","payload":{}})", "stop a3 0 {  }", ""},
        {R"({"type":"stop","uid":"a4","payload":5})", "stop a4 0 {  }", ""},
        {R"({"uid":"a5"})", "", "Received badly formatted response from node process manager (missing type)"},
        {R"({"type":"stop"})", "", "Received badly formatted response from node process manager (missing uid)"},
        {"", "", "Received badly formatted response from node process manager (missing type)"},
        {"[1,2]", "", "Received badly formatted response from node process manager (missing type)"},
    };
    // The frames go out in one write, so the receiver has to cut them apart by their prefixes. The
    // empty text becomes a bare prefix of length 0.
    std::string all;
    for (const row &r : rows)
        all += frame_of(r.json);
    fake_peer peer(path(), [&](int fd) {
        write_all(fd, all);
        drain(fd);
    });
    console_capture console;
    connect();
    std::vector<std::string> expected;
    for (const row &r : rows)
        if (!r.expected.empty())
            expected.push_back(r.expected);
    // Four rows deliver a message and four only warn, so both counts must be reached before
    // anything is compared.
    ASSERT_TRUE(wait_until([&] { return rec_.got().size() == expected.size() && console.size() >= 4; }));
    EXPECT_EQ(rec_.got(), expected);
    for (const row &r : rows) {
        if (!r.warning.empty()) {
            EXPECT_TRUE(has_row(console, r.warning)) << r.warning;
        }
    }
    // Badly formed messages cost only themselves; the connection stays up.
    EXPECT_TRUE(zovnode_protocol_connection_isconnected(c_));
}

TEST_F(ProtocolConnectionTest, refuses_an_oversized_frame_and_counts_the_connection_lost)
{
    fake_peer peer(path(), [&](int fd) {
        // The bytes 10 00 00 01 read as 268435457, one more than 256 MiB. The explicit length is
        // needed because the literal holds zero bytes. Draining keeps the peer's end open, so the
        // disconnect has to come from the connection under test.
        write_all(fd, std::string("\x10\x00\x00\x01", 4)); // 256 MiB + 1
        drain(fd);
    });
    console_capture console;
    connect();
    ASSERT_TRUE(wait_until([&] { return rec_.count_states("disconnected") == 1; }));
    EXPECT_TRUE(has_row(console, "Received oversized frame from node process (268435457 bytes)"));
    EXPECT_FALSE(zovnode_protocol_connection_isconnected(c_));
}

TEST_F(ProtocolConnectionTest, a_cut_body_is_lost_and_the_manager_connection_reconnects)
{
    fake_peer peer(path(), [&](int fd) {
        // Ten bytes are the whole prefix and 6 of the 28 bytes it promises, so the reader is left
        // in the middle of a body when the stream ends.
        write_all(fd, frame_of(R"({"type":"status","uid":"b1"})").substr(0, 10));
        hang_up(fd);
    });
    connect(true);
    // A second "connected" can only come from a new connection. The peer cuts each one the same
    // way, so more than two may be seen.
    ASSERT_TRUE(wait_until([&] { return rec_.count_states("connected") >= 2; }));
    EXPECT_GE(rec_.count_states("disconnected"), 1u);
    EXPECT_TRUE(rec_.got().empty());
}

TEST_F(ProtocolConnectionTest, a_child_connection_stays_lost)
{
    fake_peer peer(path(), [&](int fd) { hang_up(fd); });
    connect(false);
    ASSERT_TRUE(wait_until([&] { return rec_.count_states("disconnected") == 1; }));
    // Longer than the half-second between attempts, so a reconnect would show in the peer's count
    // by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(peer.accepted(), 1);
    EXPECT_EQ(rec_.count_states("connected"), 1u);
}

TEST_F(ProtocolConnectionTest, keeps_trying_every_half_second_until_the_peer_listens)
{
    // Connecting starts with nobody listening and is not asked for again: the connection made
    // further down has to come from its own retries.
    connect(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(rec_.count_states("connected"), 0u);
    std::string request;
    fake_peer peer(path(), [&](int fd) {
        std::string text;
        // The reply is sent only after a whole request was read, so receiving it shows that both
        // directions work. The request's null payload is accepted.
        if (read_frame(fd, text))
            write_all(fd, frame_of(R"({"type":"status","uid":"c1","status":74,"payload":{}})"));
        drain(fd);
    });
    ASSERT_TRUE(wait_until([&] { return zovnode_protocol_connection_isconnected(c_); }));
    EXPECT_EQ(zovnode_send_control_message(c_, gensym("status"), nullptr), 0);
    ASSERT_TRUE(wait_until([&] { return rec_.got().size() == 1; }));
    EXPECT_EQ(rec_.got()[0], "status c1 74 {  }");
}

TEST_F(ProtocolConnectionTest, writes_requests_and_responses_as_single_frames)
{
    // Declared before the peer, as is the list, so both outlive the thread that fills them.
    std::mutex lock;
    std::vector<std::string> seen;
    fake_peer peer(path(), [&](int fd) {
        std::string text;
        // Reads one frame per round until the stream ends, so two entries mean that the two sends
        // made two separate frames.
        while (read_frame(fd, text)) {
            std::lock_guard<std::mutex> hold(lock);
            seen.push_back(text);
        }
        hang_up(fd);
    });
    connect();
    ASSERT_TRUE(wait_until([&] { return zovnode_protocol_connection_isconnected(c_); }));
    t_dictionary *p = dictionary_new();
    dictionary_appendsym(p, gensym("id"), gensym("c7"));
    EXPECT_EQ(zovnode_send_control_message(c_, gensym("stop"), p), 0);
    EXPECT_EQ(zovnode_send_response_message(c_, gensym("getDict"), gensym("u9"), 74, nullptr), 0);
    ASSERT_TRUE(wait_until([&] {
        std::lock_guard<std::mutex> hold(lock);
        return seen.size() == 2;
    }));
    std::lock_guard<std::mutex> hold(lock);
    t_dictionary *first = zovnode_frame_parse(seen[0].data(), static_cast<long>(seen[0].size()));
    ASSERT_NE(first, nullptr);
    t_symbol *uid = nullptr;
    EXPECT_EQ(dictionary_getsym(first, gensym("uid"), &uid), 0);
    ASSERT_NE(uid, nullptr);
    // The request was given no uid, so the connection made one itself, and it carries no status.
    // The response below must repeat the uid and status it was given.
    EXPECT_EQ(uid->s_name[0], 'u');
    EXPECT_FALSE(dictionary_hasentry(first, gensym("status")));
    object_free(first);
    EXPECT_NE(seen[1].find("\"uid\" : \"u9\""), std::string::npos) << seen[1];
    EXPECT_NE(seen[1].find("\"status\" : 74"), std::string::npos) << seen[1];
}

} // namespace
