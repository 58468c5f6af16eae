/*
 * Runs the HTTP client against a device on the loopback interface and checks the state in which
 * each request ends. The device serves on threads of its own, while the client's handlers run only
 * when the test polls `context`. A test therefore starts a request, polls until it leaves the
 * pending state, and then reads state, error and body. The blocking http::get takes no context and
 * is checked by its result alone.
 */
#include "http_client.h"
#include "loopback_device.h"

#include <gtest/gtest.h>

#include <future>

using namespace std::chrono_literals;
using loopback::Device;
using loopback::Mode;

namespace {

struct HttpClientTest : ::testing::Test {
    // No thread runs this context: handlers run on the test's thread, inside a poll, so client
    // state can be read between polls without a lock.
    boost::asio::io_context context;

    // The default limit of 5 s lies below the 10 s that finish() waits, so a stuck request can
    // reach its failure state first.
    std::shared_ptr<http::Client> start(const std::string &host, const std::string &port,
                                        std::chrono::milliseconds timeout = 5000ms, const std::string &target = "/")
    {
        auto client = std::make_shared<http::Client>(context, timeout);
        client->run(host, port, target);
        return client;
    }
    // True means only that the request ended, in success or failure; the caller still has to check
    // which.
    bool finish(const std::shared_ptr<http::Client> &client)
    {
        return loopback::poll_until(context, [&] { return client->state() != http::State::pending; });
    }
};

TEST_F(HttpClientTest, reads_the_body_whatever_the_status)
{
    for (unsigned status : {200u, 404u}) {
        Device device(Mode::answer);
        // The device is already accepting, but it reads these fields only once a request has
        // arrived, so they must be set before start().
        device.status = status;
        device.body = "{\"FULL_PATH\":\"/\"}";
        auto client = start("127.0.0.1", device.port(), 5000ms, "/x?HOST_INFO");
        ASSERT_TRUE(finish(client));
        EXPECT_EQ(client->state(), http::State::done) << status;
        EXPECT_FALSE(client->failed());
        EXPECT_EQ(client->body(), device.body);
        EXPECT_EQ(client->response().result_int(), status);
    }
}

TEST_F(HttpClientTest, sends_get_with_host_alone_and_user_agent)
{
    Device device(Mode::answer);
    auto client = start("localhost", device.port(), 5000ms, "/param/gain");
    ASSERT_TRUE(finish(client));
    auto request = device.request();
    EXPECT_EQ(request.method(), boost::beast::http::verb::get);
    EXPECT_EQ(request.version(), 11);
    EXPECT_EQ(request.target(), "/param/gain");
    // The field carries no port, although the device listens on one the system picked.
    EXPECT_EQ(request[boost::beast::http::field::host], "localhost");
    EXPECT_EQ(request[boost::beast::http::field::user_agent], "zov/sonra");
}

TEST_F(HttpClientTest, failed_steps_end_in_their_own_state)
{
    {
        // The top-level domain "invalid" is reserved and never resolves, so the request ends at
        // its first step.
        auto client = start("no-such-host.invalid", "80");
        ASSERT_TRUE(finish(client));
        EXPECT_EQ(client->state(), http::State::resolve_failed);
        EXPECT_TRUE(client->failed());
    }
    {
        Device device(Mode::silent);
        // A short limit keeps the test quick; the device accepts the connection, so the time runs
        // out in the read.
        auto client = start("127.0.0.1", device.port(), 300ms);
        ASSERT_TRUE(finish(client));
        EXPECT_EQ(client->state(), http::State::read_failed);
        EXPECT_EQ(client->error(), boost::beast::error::timeout);
    }
    {
        Device device(Mode::close_unanswered);
        auto client = start("127.0.0.1", device.port());
        ASSERT_TRUE(finish(client));
        EXPECT_EQ(client->state(), http::State::read_failed);
    }
    {
        // A port nobody listens on: the connection is refused.
        boost::asio::ip::tcp::acceptor closed(context, {boost::asio::ip::address_v4::loopback(), 0});
        // Binding to port 0 let the system choose a free port; its number has to be read before
        // the acceptor closes.
        std::string port = std::to_string(closed.local_endpoint().port());
        closed.close();
        auto client = start("127.0.0.1", port);
        ASSERT_TRUE(finish(client));
        EXPECT_EQ(client->state(), http::State::connect_failed);
    }
}

TEST_F(HttpClientTest, a_body_over_8_mib_fails_the_read)
{
    Device device(Mode::answer);
    // One byte past the limit, 8388609 in all; the second device sends exactly 8388608, which
    // still passes.
    device.body.assign(8 * 1024 * 1024 + 1, 'x');
    auto client = start("127.0.0.1", device.port());
    ASSERT_TRUE(finish(client));
    EXPECT_EQ(client->state(), http::State::read_failed);
    EXPECT_EQ(client->error(), boost::beast::http::error::body_limit);
    EXPECT_EQ(http::get("127.0.0.1", device.port(), "/"), std::nullopt);

    Device exact(Mode::answer);
    exact.body.assign(8 * 1024 * 1024, 'x');
    auto at_limit = start("127.0.0.1", exact.port());
    ASSERT_TRUE(finish(at_limit));
    EXPECT_EQ(at_limit->state(), http::State::done);
    EXPECT_EQ(at_limit->body().size(), exact.body.size());
}

TEST_F(HttpClientTest, a_header_over_8192_bytes_fails_the_read)
{
    Device device(Mode::answer);
    // The value alone fills 8192 bytes, so the status line and the field names push the header
    // over the limit.
    device.header.assign(8192, 'h');
    auto client = start("127.0.0.1", device.port());
    ASSERT_TRUE(finish(client));
    EXPECT_EQ(client->state(), http::State::read_failed);
    EXPECT_EQ(client->error(), boost::beast::http::error::header_limit);
    EXPECT_EQ(http::get("127.0.0.1", device.port(), "/"), std::nullopt);
}

TEST_F(HttpClientTest, cancel_fails_the_pending_step)
{
    // Cancelled before the first poll: resolution is still pending.
    Device device(Mode::answer);
    auto resolving = start("127.0.0.1", device.port());
    resolving->cancel();
    ASSERT_TRUE(finish(resolving));
    EXPECT_EQ(resolving->state(), http::State::resolve_failed);

    // Cancelled while waiting for the answer.
    Device silent(Mode::silent);
    auto reading = start("127.0.0.1", silent.port());
    ASSERT_TRUE(loopback::poll_until(context, [&] { return silent.accepted() == 1; }));
    // The device counts the connection on its own thread, perhaps before the client's connect
    // handler has run here; this poll runs the handlers that are ready.
    context.poll();
    reading->cancel();
    ASSERT_TRUE(finish(reading));
    EXPECT_EQ(reading->state(), http::State::read_failed);
}

TEST_F(HttpClientTest, run_needs_a_shared_owner)
{
    // On the stack the client has no shared_ptr owner, so run() throws to its caller at once
    // instead of starting a request.
    http::Client client(context, 1000ms);
    EXPECT_THROW(client.run("127.0.0.1", "80", "/"), std::bad_weak_ptr);
}

TEST_F(HttpClientTest, blocking_get_gives_the_body_or_nothing)
{
    Device device(Mode::answer);
    device.body = "hello";
    EXPECT_EQ(http::get("127.0.0.1", device.port(), "/"), std::optional<std::string>("hello"));
    Device unanswered(Mode::close_unanswered);
    // The blocking call reports no reason: a lost connection and an unknown host both give
    // nullopt.
    EXPECT_EQ(http::get("127.0.0.1", unanswered.port(), "/"), std::nullopt);
    EXPECT_EQ(http::get("no-such-host.invalid", "80", "/"), std::nullopt);
}

TEST_F(HttpClientTest, blocking_get_gives_up_on_a_device_that_never_answers)
{
    Device silent(Mode::silent);
    // The call runs on a second thread so that the wait can be bounded. The future is declared
    // after the device and destroyed before it, so the device outlasts the call.
    auto result = std::async(std::launch::async, [&] { return http::get("127.0.0.1", silent.port(), "/"); });
    // Far past the time limit: without one the call would never return.
    ASSERT_EQ(result.wait_for(120s), std::future_status::ready);
    EXPECT_EQ(result.get(), std::nullopt);
    // One connection only: a timeout is not followed by another try.
    EXPECT_EQ(silent.accepted(), 1);
}

} // namespace
