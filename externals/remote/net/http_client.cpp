#include "http_client.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace http {

namespace {
constexpr std::uint64_t body_limit = 8 * 1024 * 1024;
}

void prepare_request(beast::http::request<beast::http::empty_body> &request, const std::string &host,
                          const std::string &target)
{
    request.version(11);
    request.method(beast::http::verb::get);
    request.target(target);
    // Devices answer by host name alone; the port is never part of it.
    request.set(beast::http::field::host, host);
    request.set(beast::http::field::user_agent, "zov/sonra");
}

void prepare_parser(beast::http::response_parser<beast::http::string_body> &parser)
{
    parser.header_limit(8192);
    parser.body_limit(body_limit);
}

boost::system::error_code check_length(const beast::http::response_parser<beast::http::string_body> &parser)
{
    // Boost 1.74 read a declared length past the limit whole: refuse it
    // before any of the body is read.
    auto length = parser.content_length();
    if (length && *length > body_limit)
        return beast::http::error::body_limit;
    return {};
}

Client::Client(asio::io_context &context, std::chrono::milliseconds timeout)
    : resolver_(asio::make_strand(context)), stream_(asio::make_strand(context)), timeout_(timeout)
{
}

bool Client::failed() const noexcept
{
    return state_ != State::pending && state_ != State::done;
}

void Client::run(const std::string &host, const std::string &port, const std::string &target)
{
    auto self = shared_from_this();
    prepare_request(request_, host, target);
    resolver_.async_resolve(host, port, beast::bind_front_handler(&Client::on_resolve, std::move(self)));
}

void Client::cancel()
{
    // The resolver is cancelled too, so a cancel during resolution ends
    // that step rather than connecting afterwards.
    resolver_.cancel();
    stream_.close();
}

void Client::fail(boost::system::error_code error, State state)
{
    error_ = error;
    state_ = state;
}

void Client::on_resolve(boost::system::error_code error, tcp::resolver::results_type results)
{
    if (error)
        return fail(error, State::resolve_failed);
    stream_.expires_after(timeout_);
    stream_.async_connect(results, beast::bind_front_handler(&Client::on_connect, shared_from_this()));
}

void Client::on_connect(boost::system::error_code error, tcp::endpoint)
{
    if (error)
        return fail(error, State::connect_failed);
    stream_.expires_after(timeout_);
    beast::http::async_write(stream_, request_, beast::bind_front_handler(&Client::on_write, shared_from_this()));
}

void Client::on_write(boost::system::error_code error, std::size_t)
{
    if (error)
        return fail(error, State::write_failed);
    parser_.emplace();
    prepare_parser(*parser_);
    beast::http::async_read_header(stream_, buffer_, *parser_,
                                   beast::bind_front_handler(&Client::on_header, shared_from_this()));
}

void Client::on_header(boost::system::error_code error, std::size_t bytes)
{
    if (!error)
        error = check_length(*parser_);
    if (error)
        return on_read(error, bytes);
    beast::http::async_read(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Client::on_read, shared_from_this()));
}

void Client::on_read(boost::system::error_code error, std::size_t)
{
    // What was read is kept even when the read failed part way.
    response_ = parser_->release();
    if (error)
        return fail(error, State::read_failed);
    boost::system::error_code shutdown_error;
    stream_.socket().shutdown(tcp::socket::shutdown_both, shutdown_error);
    if (!shutdown_error || shutdown_error == beast::errc::not_connected) {
        state_ = State::done;
        return;
    }
    fail(shutdown_error, State::shutdown_failed);
}

std::optional<std::string> get(const std::string &host, const std::string &port, const std::string &target)
{
    // The asynchronous client on a private context run to its end: its time
    // limits keep a device that accepts and never answers from holding the
    // caller.
    asio::io_context context;
    auto client = std::make_shared<Client>(context, get_timeout);
    client->run(host, port, target);
    context.run();
    // The outcome of the shutdown does not change the result.
    if (client->state() != State::done && client->state() != State::shutdown_failed)
        return std::nullopt;
    return client->body();
}

} // namespace http
