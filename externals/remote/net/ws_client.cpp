#include "ws_client.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/field.hpp>

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace ws {

Client::Client(asio::io_context &context, std::chrono::milliseconds timeout)
    : resolver_(asio::make_strand(context)), stream_(asio::make_strand(context)), timeout_(timeout)
{
}

void Client::run(const std::string &host, const std::string &port)
{
    auto self = shared_from_this();
    host_ = host;
    resolver_.async_resolve(host, port, beast::bind_front_handler(&Client::on_resolve, std::move(self)));
}

void Client::fail(boost::system::error_code error, State state)
{
    error_ = error;
    state_ = state;
}

void Client::on_resolve(boost::system::error_code error, tcp::resolver::results_type results)
{
    // The resolver's own thread may have answered before the close: its
    // answer then carries no error, and would open a stream no one reads.
    if (!error && closed_)
        error = asio::error::operation_aborted;
    if (error)
        return fail(error, State::resolve_failed);
    if (failed())
        return;
    beast::get_lowest_layer(stream_).expires_after(timeout_);
    beast::get_lowest_layer(stream_).async_connect(
        results, beast::bind_front_handler(&Client::on_connect, shared_from_this()));
}

void Client::on_connect(boost::system::error_code error, tcp::endpoint endpoint)
{
    if (error)
        return fail(error, State::connect_failed);
    if (failed())
        return;
    // From here the WebSocket layer keeps time, pinging when idle.
    beast::get_lowest_layer(stream_).expires_never();
    websocket::stream_base::timeout limits;
    limits.handshake_timeout = timeout_;
    limits.idle_timeout = timeout_;
    limits.keep_alive_pings = true;
    stream_.set_option(limits);
    stream_.set_option(websocket::stream_base::decorator(
        [](websocket::request_type &request) { request.set(beast::http::field::user_agent, "zov/sonra"); }));
    host_ += ':' + std::to_string(endpoint.port());
    stream_.async_handshake(host_, "/", beast::bind_front_handler(&Client::on_handshake, shared_from_this()));
}

void Client::on_handshake(boost::system::error_code error)
{
    if (error)
        return fail(error, State::handshake_failed);
    read();
}

void Client::read()
{
    state_ = State::open;
    read_buffer_.clear();
    stream_.async_read(read_buffer_, beast::bind_front_handler(&Client::on_read, shared_from_this()));
}

void Client::on_read(boost::system::error_code error, std::size_t)
{
    if (error)
        return fail(error, State::read_failed);
    auto bytes = read_buffer_.cdata();
    auto *first = static_cast<const std::uint8_t *>(bytes.data());
    if (stream_.got_binary())
        received_.emplace_back(std::vector<std::uint8_t>(first, first + bytes.size()));
    else
        received_.emplace_back(std::string(reinterpret_cast<const char *>(first), bytes.size()));
    if (state_ == State::open)
        read();
}

void Client::enqueue(Message message)
{
    sending_.push_back(std::move(message));
    if (!writing_)
        try_write();
}

void Client::try_write()
{
    writing_ = !sending_.empty();
    if (!writing_)
        return;
    const Message &front = sending_.front();
    bool binary = std::holds_alternative<std::vector<std::uint8_t>>(front);
    if (binary) {
        write_buffer_ = std::get<std::vector<std::uint8_t>>(front);
    } else {
        const std::string &text = std::get<std::string>(front);
        write_buffer_.assign(text.begin(), text.end());
    }
    stream_.binary(binary);
    sending_.pop_front();
    stream_.async_write(asio::buffer(write_buffer_),
                        beast::bind_front_handler(&Client::on_write, shared_from_this()));
}

void Client::on_write(boost::system::error_code error, std::size_t)
{
    // On failure `writing_` stays set, so nothing more is written.
    if (error)
        return fail(error, State::write_failed);
    try_write();
}

std::optional<Message> Client::try_pop()
{
    if (received_.empty())
        return std::nullopt;
    Message message = std::move(received_.front());
    received_.pop_front();
    return message;
}

void Client::close()
{
    closed_ = true;
    resolver_.cancel();
    beast::get_lowest_layer(stream_).close();
}

} // namespace ws
