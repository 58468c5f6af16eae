#pragma once
// One HTTP GET to a remote device, run on an I/O context its owner polls,
// and a blocking form of the same request.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace http {

/// Progress and outcome of one request; every value but `pending` is final.
enum class State {
    pending = 0,
    resolve_failed = 1,
    connect_failed = 2,
    read_failed = 3,
    write_failed = 4,
    shutdown_failed = 5,
    done = 6,
};

using Response = boost::beast::http::response<boost::beast::http::string_body>;

/// Resolve, connect, write, read, shut down. Always owned by a shared pointer:
/// each pending step holds one, so the client outlives its last handler.
/// Every call and handler belongs to the thread that polls the I/O context.
class Client : public std::enable_shared_from_this<Client> {
public:
    /// `timeout` limits the connect step and, once more, writing and reading together.
    Client(boost::asio::io_context &context, std::chrono::milliseconds timeout);

    /// Starts the GET of `target`; throws std::bad_weak_ptr unless shared-owned.
    void run(const std::string &host, const std::string &port, const std::string &target);

    State state() const noexcept { return state_; }
    /// True for the failed states 1 to 5.
    bool failed() const noexcept;
    /// The error of the step that failed.
    boost::system::error_code error() const noexcept { return error_; }
    /// The response body; meaningful once `done`.
    std::string body() const { return response_.body(); }
    /// The whole response as read.
    Response response() const { return response_; }
    /// Closes the connection at once; the pending step fails in its own state.
    void cancel();

private:
    void fail(boost::system::error_code error, State state);
    void on_resolve(boost::system::error_code error, boost::asio::ip::tcp::resolver::results_type results);
    void on_connect(boost::system::error_code error, boost::asio::ip::tcp::endpoint endpoint);
    void on_write(boost::system::error_code error, std::size_t bytes);
    void on_header(boost::system::error_code error, std::size_t bytes);
    void on_read(boost::system::error_code error, std::size_t bytes);

    State state_ = State::pending;
    boost::system::error_code error_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    boost::beast::http::request<boost::beast::http::empty_body> request_;
    std::optional<boost::beast::http::response_parser<boost::beast::http::string_body>> parser_;
    Response response_;
    std::chrono::milliseconds timeout_;
};

/// The time limit of the blocking form, the one the link gives its clients.
constexpr std::chrono::milliseconds get_timeout{5000};

/// The same request, blocking, each step under `get_timeout` as in `Client`;
/// the body, or empty on any failure.
std::optional<std::string> get(const std::string &host, const std::string &port, const std::string &target);

/// The request both forms send.
void prepare_request(boost::beast::http::request<boost::beast::http::empty_body> &request,
                     const std::string &host, const std::string &target);
/// A response parser with the limits both forms read under.
void prepare_parser(boost::beast::http::response_parser<boost::beast::http::string_body> &parser);
/// body_limit when the declared length passes the body limit, else no error.
boost::system::error_code check_length(const boost::beast::http::response_parser<boost::beast::http::string_body> &parser);

} // namespace http
