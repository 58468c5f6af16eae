/*
 * Drives the WebSocket client against a loopback device whose mode decides how the peer behaves.
 * Each test starts a client on the fixture's io_context, then polls that context until the
 * client's state or received messages meet a condition. Nothing reaches the client between polls,
 * and some tests use that to fix the order of events. Failures are told apart by the state the
 * client ends in, one for each step from resolving to writing.
 */
#include "loopback_device.h"
#include "ws_client.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using loopback::Device;
using loopback::Mode;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct WsClientTest : ::testing::Test {
    // As a fixture member it outlives the clients and devices that the tests hold as locals, and
    // each test gets a fresh one.
    boost::asio::io_context context;

    // Returns while the client is still connecting; the steps complete only as the context is
    // polled. The shared pointer is required, since run throws without a shared owner. The long
    // default limit keeps tests that are not about time-outs from reaching it.
    std::shared_ptr<ws::Client> start(const std::string &host, const std::string &port,
                                      std::chrono::milliseconds timeout = 5000ms)
    {
        auto client = std::make_shared<ws::Client>(context, timeout);
        client->run(host, port);
        return client;
    }
    bool until_open(const std::shared_ptr<ws::Client> &client)
    {
        // Waits for any state other than connecting, so a failed connection returns false at once
        // instead of using up the whole wait.
        return loopback::poll_until(context, [&] { return client->state() != ws::State::connecting; }) &&
               client->state() == ws::State::open;
    }
    // May return fewer messages than asked for, when the client fails or the wait runs out, or
    // more, since each round empties the queue. Draining comes before the failure check, so
    // messages that arrived ahead of a failure are kept.
    std::vector<ws::Message> take(const std::shared_ptr<ws::Client> &client, std::size_t count)
    {
        std::vector<ws::Message> got;
        loopback::poll_until(context, [&] {
            while (auto m = client->try_pop())
                got.push_back(*m);
            return got.size() >= count || client->failed();
        });
        return got;
    }
};

TEST_F(WsClientTest, received_messages_keep_their_kind_and_order)
{
    Device device(Mode::push);
    // A string is a text frame and Bytes a binary one. The empty text frame must arrive as a
    // message of its own and not vanish.
    device.frames = {std::string("{\"COMMAND\":\"PATH_ADDED\"}"), Bytes{0x2f, 0x61, 0x00, 0x00}, std::string("")};
    auto client = start("127.0.0.1", device.port());
    ASSERT_TRUE(until_open(client));
    auto got = take(client, 3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], ws::Message(std::string("{\"COMMAND\":\"PATH_ADDED\"}")));
    EXPECT_EQ(got[1], ws::Message(Bytes{0x2f, 0x61, 0x00, 0x00}));
    EXPECT_EQ(got[2], ws::Message(std::string("")));
    // The queue is empty after three messages, yet the connection stays open.
    EXPECT_FALSE(client->try_pop());
    EXPECT_EQ(client->state(), ws::State::open);
}

TEST_F(WsClientTest, queued_writes_leave_in_order_each_of_its_kind)
{
    Device device(Mode::echo);
    auto client = start("127.0.0.1", device.port());
    ASSERT_TRUE(until_open(client));
    // The first starts a write; the other three queue behind it.
    std::vector<ws::Message> sent = {Bytes{1, 2, 3}, std::string("a"), Bytes{}, std::string("{\"b\":1}")};
    for (const auto &m : sent)
        client->enqueue(m);
    auto got = take(client, sent.size());
    // The echo shows that kinds survive both ways; the device's own record below shows what
    // actually left the client.
    EXPECT_EQ(got, sent);
    EXPECT_EQ(device.received(), (std::vector<loopback::Frame>{Bytes{1, 2, 3}, std::string("a"), Bytes{},
                                                               std::string("{\"b\":1}")}));
}

TEST_F(WsClientTest, handshake_names_host_with_port_and_user_agent)
{
    Device device(Mode::echo);
    // A name instead of an address shows that the Host field carries what was passed to run, not
    // what it resolved to.
    auto client = start("localhost", device.port());
    ASSERT_TRUE(until_open(client));
    auto request = device.request();
    EXPECT_EQ(request.target(), "/");
    EXPECT_EQ(request[boost::beast::http::field::host], "localhost:" + device.port());
    EXPECT_EQ(request[boost::beast::http::field::user_agent], "zov/sonra");
}

TEST_F(WsClientTest, failed_steps_end_in_their_own_state)
{
    {
        // The .invalid top-level domain is reserved and never resolves.
        auto client = start("no-such-host.invalid", "80");
        loopback::poll_until(context, [&] { return client->failed(); });
        EXPECT_EQ(client->state(), ws::State::resolve_failed);
    }
    {
        // Port 0 lets the system choose a free port. Closing the acceptor leaves that port without
        // a listener, so the connection is refused.
        boost::asio::ip::tcp::acceptor closed(context, {boost::asio::ip::address_v4::loopback(), 0});
        std::string port = std::to_string(closed.local_endpoint().port());
        closed.close();
        auto client = start("127.0.0.1", port);
        loopback::poll_until(context, [&] { return client->failed(); });
        EXPECT_EQ(client->state(), ws::State::connect_failed);
    }
    {
        Device device(Mode::refuse_upgrade);
        auto client = start("127.0.0.1", device.port());
        loopback::poll_until(context, [&] { return client->failed(); });
        EXPECT_EQ(client->state(), ws::State::handshake_failed);
    }
    {
        // Accepted but never upgraded: the handshake time limit.
        Device device(Mode::silent);
        // 300 ms instead of the default 5 s keeps the wait for the time limit short.
        auto client = start("127.0.0.1", device.port(), 300ms);
        loopback::poll_until(context, [&] { return client->failed(); });
        EXPECT_EQ(client->state(), ws::State::handshake_failed);
    }
}

TEST_F(WsClientTest, a_peer_that_answers_no_ping_fails_the_read_after_the_idle_limit)
{
    Device device(Mode::mute);
    auto client = start("127.0.0.1", device.port(), 400ms);
    ASSERT_TRUE(until_open(client));
    ASSERT_TRUE(loopback::poll_until(context, [&] { return client->failed(); }));
    EXPECT_EQ(client->state(), ws::State::read_failed);
    // The state alone would match that of a local close, so the error is what identifies the
    // time-out.
    EXPECT_EQ(client->error(), boost::beast::error::timeout);
}

TEST_F(WsClientTest, close_fails_the_read)
{
    Device device(Mode::echo);
    auto client = start("127.0.0.1", device.port());
    ASSERT_TRUE(until_open(client));
    client->close();
    ASSERT_TRUE(loopback::poll_until(context, [&] { return client->failed(); }));
    // There is no separate closed state: a local close shows up as a failed read.
    EXPECT_EQ(client->state(), ws::State::read_failed);
}

TEST_F(WsClientTest, close_while_resolving_connects_no_further)
{
    Device device(Mode::echo);
    auto client = start("127.0.0.1", device.port());
    // Time for the resolver's own thread to answer: its answer no longer
    // carries the cancellation, and it reaches the client at the next poll.
    std::this_thread::sleep_for(50ms);
    client->close();
    ASSERT_TRUE(loopback::poll_until(context, [&] { return client->state() != ws::State::connecting; }));
    EXPECT_EQ(client->state(), ws::State::resolve_failed);
    // The state could be right even after a connection attempt, so the device's count is checked
    // too.
    EXPECT_EQ(device.accepted(), 0);
}

TEST_F(WsClientTest, enqueue_before_open_fails_the_write_and_connects_no_further)
{
    Device device(Mode::echo);
    auto client = start("127.0.0.1", device.port());
    // The context has not been polled since run, so the stream cannot be open yet. The client does
    // not hold the message back until it is; the write fails.
    client->enqueue(std::string("early"));
    loopback::poll_until(context, [&] { return client->failed(); });
    EXPECT_EQ(client->state(), ws::State::write_failed);
    // The pending resolve finds the client failed and starts nothing more.
    for (int i = 0; i < 50; ++i) {
        // About 50 ms of polling gives the late resolve result time to arrive. It must not replace
        // write_failed with another state.
        context.poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(client->state(), ws::State::write_failed);
}

TEST_F(WsClientTest, run_needs_a_shared_owner)
{
    // A client on the stack has no shared owner, and the exception comes out of run itself, not
    // from a later handler.
    ws::Client client(context, 1000ms);
    EXPECT_THROW(client.run("127.0.0.1", "80"), std::bad_weak_ptr);
}

} // namespace
