/*
 * Runs a small blocking server on threads of its own. One thread accepts connections and gives
 * each its own session thread, which either answers a single HTTP request or upgrades to a
 * WebSocket, sends the scripted frames and then reads until the connection ends. Sessions append
 * what they receive under a mutex, and the getters return copies, so a test can poll while traffic
 * flows. Stopping shuts the sockets down to end the blocking calls, then joins the threads.
 */
#pragma once
// A remote device on the loopback interface for the link core's tests: it
// serves namespace documents over HTTP and a WebSocket on "/" on one
// ephemeral port, pushes scripted frames once a socket opens, and records
// every GET and every binary frame it receives.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace fake {

using Frame = std::variant<std::string, std::vector<std::uint8_t>>;

class Device {
public:
    /// `handshake` false: accept TCP and never answer.
    explicit Device(bool handshake = true)
        : handshake_(handshake), acceptor_(context_, {boost::asio::ip::address_v4::loopback(), 0})
    {
        accepting_ = std::thread([this] { accept_loop(); });
    }
    ~Device() { stop(); }

    // The constructor binds port 0 and the system picks a free one, so the number is valid as soon
    // as the object exists.
    std::string port() const { return std::to_string(acceptor_.local_endpoint().port()); }

    /// Set before the link connects.
    std::map<std::string, std::string> documents;
    // A string goes out as a text message, a byte vector as a binary one. Session threads read
    // this and `documents` without the lock, so neither may change once a client can connect.
    std::vector<Frame> frames;

    std::vector<std::string> gets() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return gets_;
    }
    std::vector<std::vector<std::uint8_t>> received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    int accepted() const { return accepted_; }

    void stop()
    {
        // The destructor calls this again after an explicit stop; the exchange makes the second
        // call return before it joins a thread twice.
        if (stopped_.exchange(true))
            return;
        ::shutdown(acceptor_.native_handle(), SHUT_RDWR);
        // Joined first: afterwards nothing adds to `sockets_` or `sessions_`, so the loops below
        // reach every session.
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
            tcp::socket *kept;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Held by pointer because the session keeps a reference to the socket, which must
                // not move when the vector grows.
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
        if (!handshake_) {
            char byte;
            // Discards input until the peer closes or stop() shuts the socket down.
            while (socket.read_some(boost::asio::buffer(&byte, 1), error) && !error) {
            }
            return;
        }
        boost::beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::read(socket, buffer, request, error);
        if (error)
            return;
        if (!websocket::is_upgrade(request)) {
            std::string target(request.target());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                gets_.push_back(target);
            }
            auto it = documents.find(target);
            http::response<http::string_body> response{it == documents.end() ? http::status::not_found : http::status::ok,
                                                       11};
            response.body() = it == documents.end() ? "" : it->second;
            // Sets the content length from the body, so it has to follow the body's assignment.
            response.prepare_payload();
            http::write(socket, response, error);
            socket.shutdown(tcp::socket::shutdown_both, error);
            return;
        }
        websocket::stream<tcp::socket &> ws(socket);
        // The upgrade request was already consumed by the read above, so it is handed over here.
        ws.accept(request, error);
        if (error)
            return;
        for (const Frame &f : frames) {
            bool binary = f.index() == 1;
            ws.binary(binary);
            if (binary)
                ws.write(boost::asio::buffer(std::get<1>(f)), error);
            else
                ws.write(boost::asio::buffer(std::get<0>(f)), error);
        }
        for (;;) {
            boost::beast::flat_buffer message;
            ws.read(message, error);
            if (error)
                return;
            // Text messages are read and dropped.
            if (ws.got_binary()) {
                std::string bytes = boost::beast::buffers_to_string(message.data());
                std::lock_guard<std::mutex> lock(mutex_);
                received_.emplace_back(bytes.begin(), bytes.end());
            }
        }
    }

    bool handshake_;
    // Declared before the acceptor and sockets, which are built on it and must be destroyed first.
    boost::asio::io_context context_;
    tcp::acceptor acceptor_;
    std::thread accepting_;
    std::vector<std::thread> sessions_;
    std::vector<std::unique_ptr<tcp::socket>> sockets_;
    mutable std::mutex mutex_;
    std::vector<std::string> gets_;
    std::vector<std::vector<std::uint8_t>> received_;
    std::atomic<bool> stopped_{false};
    std::atomic<int> accepted_{0};
};

} // namespace fake
