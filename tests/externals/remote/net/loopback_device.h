#pragma once
// A device on the loopback interface for the link's client tests: an HTTP
// and WebSocket server over Boost.Beast, one blocking thread per connection.
// Stopping shuts every socket down, which wakes the blocked threads.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace loopback {

enum class Mode {
    answer,         // read the request, answer `status` with `body`, close
    silent,         // accept and never answer
    close_unanswered, // read the request and close without an answer
    refuse_upgrade, // answer a WebSocket upgrade with 403
    echo,           // WebSocket: send every message back, of its kind
    push,           // WebSocket: send `frames` once open, then read until closed
    mute,           // WebSocket: upgrade, then never read a frame (pings go unanswered)
};

using Frame = std::variant<std::string, std::vector<std::uint8_t>>;

class Device {
public:
    explicit Device(Mode mode) : mode_(mode), acceptor_(context_, {boost::asio::ip::address_v4::loopback(), 0})
    {
        accepting_ = std::thread([this] { accept_loop(); });
    }
    ~Device() { stop(); }

    std::string port() const { return std::to_string(acceptor_.local_endpoint().port()); }

    /// Answer of `answer` mode.
    unsigned status = 200;
    std::string body;
    /// A header field of `answer` mode, when not empty.
    std::string header;
    /// What `push` mode sends.
    std::vector<Frame> frames;

    /// The last request read (HTTP or upgrade), and the messages received.
    boost::beast::http::request<boost::beast::http::string_body> request() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }
    std::vector<Frame> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int accepted() const { return accepted_; }

    void stop()
    {
        if (stopped_.exchange(true))
            return;
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        accepting_.join();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto &s : sockets_)
                ::shutdown(s->native_handle(), SHUT_RDWR);
        }
        for (auto &t : sessions_)
            t.join();
    }

private:
    using tcp = boost::asio::ip::tcp;

    void accept_loop()
    {
        while (!stopped_) {
            boost::system::error_code error;
            tcp::socket socket(context_);
            acceptor_.accept(socket, error);
            if (error || stopped_)
                return;
            ++accepted_;
            // Sockets live until the device stops, so no descriptor is
            // reused while stop() may still shut it down.
            tcp::socket *kept;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                sockets_.push_back(std::make_unique<tcp::socket>(std::move(socket)));
                kept = sockets_.back().get();
            }
            sessions_.emplace_back([this, kept] { serve(*kept); });
        }
    }

    void serve(tcp::socket &socket)
    {
        namespace http = boost::beast::http;
        namespace websocket = boost::beast::websocket;
        boost::system::error_code error;
        if (mode_ == Mode::silent) {
            char byte;
            while (socket.read_some(boost::asio::buffer(&byte, 1), error) && !error) {
            }
            return;
        }
        boost::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request, error);
        if (error)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            request_ = request;
        }
        if (mode_ == Mode::close_unanswered) {
            socket.shutdown(tcp::socket::shutdown_both, error);
            return;
        }
        if (mode_ == Mode::answer || mode_ == Mode::refuse_upgrade) {
            http::response<http::string_body> response{
                mode_ == Mode::answer ? static_cast<http::status>(status) : http::status::forbidden, 11};
            response.body() = mode_ == Mode::answer ? body : "no";
            if (mode_ == Mode::answer && !header.empty())
                response.set("X-Padding", header);
            response.prepare_payload();
            http::write(socket, response, error);
            socket.shutdown(tcp::socket::shutdown_both, error);
            return;
        }
        websocket::stream<tcp::socket &> ws(socket);
        ws.accept(request, error);
        if (error)
            return;
        if (mode_ == Mode::mute) {
            char byte;
            while (socket.read_some(boost::asio::buffer(&byte, 1), error) && !error) {
            }
            return;
        }
        if (mode_ == Mode::push) {
            for (const Frame &f : frames) {
                bool binary = std::holds_alternative<std::vector<std::uint8_t>>(f);
                ws.binary(binary);
                if (binary)
                    ws.write(boost::asio::buffer(std::get<1>(f)), error);
                else
                    ws.write(boost::asio::buffer(std::get<0>(f)), error);
            }
        }
        for (;;) {
            boost::beast::flat_buffer message;
            ws.read(message, error);
            if (error)
                return;
            std::string bytes = boost::beast::buffers_to_string(message.data());
            Frame frame = ws.got_binary() ? Frame(std::vector<std::uint8_t>(bytes.begin(), bytes.end())) : Frame(bytes);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(frame);
            }
            if (mode_ == Mode::echo) {
                ws.binary(ws.got_binary());
                ws.write(message.data(), error);
                if (error)
                    return;
            }
        }
    }

    Mode mode_;
    boost::asio::io_context context_;
    tcp::acceptor acceptor_;
    std::thread accepting_;
    std::vector<std::thread> sessions_;
    std::vector<std::unique_ptr<tcp::socket>> sockets_;
    mutable std::mutex mutex_;
    boost::beast::http::request<boost::beast::http::string_body> request_;
    std::vector<Frame> received_;
    std::atomic<bool> stopped_{false};
    std::atomic<int> accepted_{0};
};

/// Polls `context` until `done` holds or `limit` passes.
template <typename Done>
bool poll_until(boost::asio::io_context &context, Done done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (context.stopped())
            context.restart();
        context.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace loopback
