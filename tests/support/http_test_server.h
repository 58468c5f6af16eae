// A loopback HTTP server for download tests (libmicrohttpd on 127.0.0.1,
// a port the system picks): each path answers with the status, headers and
// body the test gave it; other paths answer 404.
#pragma once

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zov_test {

// Answers requests on a thread that libmicrohttpd runs, while the test sets answers and reads the
// request list from its own; lock_ guards both containers. Check running() before using url(),
// since a failed start leaves the port at 0. Answers may be set or replaced while the server runs
// and apply to later requests.
class http_test_server {
public:
    struct answer {
        unsigned status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    http_test_server()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        // The address option decides where to listen, so the port argument stays 0. Passing this
        // lets the static serve find its object.
        daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, &http_test_server::serve,
                                   this, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&address),
                                   MHD_OPTION_END);
        if (daemon_)
            port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    }
    ~http_test_server()
    {
        // Stops the serving thread before the members it uses are destroyed.
        if (daemon_)
            MHD_stop_daemon(daemon_);
    }
    http_test_server(const http_test_server &) = delete;
    http_test_server &operator=(const http_test_server &) = delete;

    bool running() const { return daemon_ != nullptr; }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    void set(const std::string &path, answer a)
    {
        std::lock_guard<std::mutex> hold(lock_);
        answers_[path] = std::move(a);
    }
    // The target goes into the Location header unchanged, so a full URL has to come from url().
    void redirect(const std::string &path, const std::string &to, unsigned status = 302)
    {
        set(path, {status, "", {{"Location", to}}});
    }
    // The paths asked for, in order.
    std::vector<std::string> requests() const
    {
        // Returns a copy made under the lock, so a test can walk it while more requests arrive.
        std::lock_guard<std::mutex> hold(lock_);
        return requests_;
    }

private:
    static MHD_Result serve(void *cls, MHD_Connection *connection, const char *url, const char *, const char *,
                            const char *, size_t *, void **)
    {
        auto *self = static_cast<http_test_server *>(cls);
        // Stands unless the path is found. The match is copied out, so the lock isn't held while
        // the response is built.
        answer a{404, "not here", {}};
        {
            std::lock_guard<std::mutex> hold(self->lock_);
            // The library hands over the path without its query, so "/a?x=1" is recorded and
            // looked up as "/a". The request method plays no part.
            self->requests_.push_back(url);
            if (auto it = self->answers_.find(url); it != self->answers_.end())
                a = it->second;
        }
        // The body belongs to the local answer, which is gone when this returns, so the library
        // must take its own copy.
        MHD_Response *r =
            MHD_create_response_from_buffer(a.body.size(), const_cast<char *>(a.body.data()), MHD_RESPMEM_MUST_COPY);
        for (const auto &[name, value] : a.headers)
            MHD_add_response_header(r, name.c_str(), value.c_str());
        const MHD_Result result = MHD_queue_response(connection, a.status, r);
        // Drops only this function's reference; a queued response is kept by the connection until
        // it is sent.
        MHD_destroy_response(r);
        return result;
    }

    MHD_Daemon *daemon_ = nullptr;
    unsigned port_ = 0;
    mutable std::mutex lock_;
    std::map<std::string, answer> answers_;
    std::vector<std::string> requests_;
};

} // namespace zov_test
