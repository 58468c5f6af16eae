#pragma once
// One WebSocket connection to a remote device on an I/O context its owner
// polls: whole messages read into a receive queue, a send queue written one
// message at a time.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ws {

/// Progress and outcome; every failed state is final.
enum class State {
    connecting = 0,
    open = 1,
    resolve_failed = 2,
    connect_failed = 3,
    handshake_failed = 4,
    read_failed = 5,
    write_failed = 6,
    close_failed = 7,
};

/// A text message (JSON) or a binary one (OSC).
using Message = std::variant<std::string, std::vector<std::uint8_t>>;

/// Always owned by a shared pointer: each pending operation holds one. Every
/// call and handler belongs to the thread that polls the I/O context.
class Client : public std::enable_shared_from_this<Client> {
public:
    /// `timeout` limits connecting, the handshake and idleness.
    Client(boost::asio::io_context &context, std::chrono::milliseconds timeout);

    /// Resolves and connects to `host`:`port`; throws std::bad_weak_ptr unless shared-owned.
    void run(const std::string &host, const std::string &port);

    State state() const noexcept { return state_; }
    /// True for the failed states 2 to 7.
    bool failed() const noexcept { return static_cast<int>(state_) >= 2; }
    /// The error of the step that failed.
    boost::system::error_code error() const noexcept { return error_; }
    /// Appends to the send queue and starts writing when no write runs.
    /// The owner enqueues only once open: before that the write fails.
    void enqueue(Message message);
    /// The oldest received message, or empty.
    std::optional<Message> try_pop();
    /// Closes the TCP stream at once, without a closing handshake; a pending
    /// resolve fails.
    void close();

private:
    void fail(boost::system::error_code error, State state);
    void on_resolve(boost::system::error_code error, boost::asio::ip::tcp::resolver::results_type results);
    void on_connect(boost::system::error_code error, boost::asio::ip::tcp::endpoint endpoint);
    void on_handshake(boost::system::error_code error);
    void read();
    void on_read(boost::system::error_code error, std::size_t bytes);
    void try_write();
    void on_write(boost::system::error_code error, std::size_t bytes);

    State state_ = State::connecting;
    boost::system::error_code error_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> stream_;
    boost::beast::flat_buffer read_buffer_;
    std::vector<std::uint8_t> write_buffer_;
    std::string host_;
    std::chrono::milliseconds timeout_;
    bool writing_ = false;
    bool closed_ = false;
    std::deque<Message> received_;
    std::deque<Message> sending_;
};

} // namespace ws
