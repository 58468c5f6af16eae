// The OSCQuery HTTP server over libmicrohttpd. Requests arrive on a thread
// of the library's for each connection; the answer is built on the main
// thread, where the patchers and their parameters live, and handed back
// through a job that the connection's thread waits for. The server is open
// to every host, so each connection has an idle time-out and the
// connections are limited, in all and for each peer.
#include "platform/oscquery/nesvara.h"
#include "platform/oscquery/httpd_library.h"

#include "core/object/messages/dispatch.h"
#include "parameters/osc/paraminfo_internal.h"
#include "patcher/record/jpatcher_osc.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/paraminfo.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"


#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr auto k_answer_wait = std::chrono::seconds(1);

// The limits a peer meets (docs/design/parameters.md says why these).
constexpr unsigned k_idle_timeout_s = 10;
constexpr auto k_request_limit = std::chrono::seconds(10);
constexpr unsigned k_connection_limit = 64;
constexpr unsigned k_connections_per_peer = 16;
constexpr size_t k_connection_memory = 32 * 1024;
constexpr size_t k_uri_limit = 4096;
constexpr size_t k_argument_limit = 16;
constexpr int k_listen_backlog = 128;

// What the URI callback hands the request handler.
int s_uri_fits, s_uri_refused, s_uri_nul;

// Set on the thread that starts the server: the library's messages then
// are about the server itself, later about one peer's connection.
thread_local bool t_starting = false;

t_class *s_class = nullptr;

std::atomic<long long> s_request_limit_ms{std::chrono::milliseconds(k_request_limit).count()};

// The server's connections: for each, the time by which its request must
// be whole, and the request's target as it came. A peer that sends a byte
// now and then never lets the idle time-out run out, so this one counts
// from the connection's opening (or the end of the answer before) whatever
// arrives. A thread of the server ends a connection past its time by
// shutting its socket down: the library's thread for it then reads the end
// and closes it. The library tells of a closed connection before it closes
// the socket, and that is done under the lock, so no shutdown reaches a
// number reused since.
class connection_watch {
public:
    explicit connection_watch(std::chrono::milliseconds limit) : limit_(limit), thread_([this] { run(); }) {}
    ~connection_watch()
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    connection_watch(const connection_watch &) = delete;
    connection_watch &operator=(const connection_watch &) = delete;

    void opened(MHD_Connection *c, int fd) { start(c, fd); }
    void answered(MHD_Connection *c) { start(c, -1); }
    void begun(MHD_Connection *c)
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (auto e = waiting_.find(c); e != waiting_.end())
            e->second.timing = false;
    }
    void closed(MHD_Connection *c)
    {
        std::lock_guard<std::mutex> lock(lock_);
        waiting_.erase(c);
    }

    // The request target as the library first hands it over, before it
    // takes the query and the escapes apart in place.
    void target_seen(MHD_Connection *c, const char *target)
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (auto e = waiting_.find(c); e != waiting_.end()) {
            e->second.target = target;
            e->second.target_length = std::strlen(target);
        }
    }
    // Whether the target held a raw NUL: the library finds the version by
    // the request line's length but hands the target on as text, cut at
    // the NUL, so the version starts past the text's end.
    bool target_cut(MHD_Connection *c, const char *target, const char *version)
    {
        if (!version || !*version || version <= target ||
            static_cast<size_t>(version - target) > k_uri_limit + 1)
            return false;
        std::lock_guard<std::mutex> lock(lock_);
        auto e = waiting_.find(c);
        return e != waiting_.end() && e->second.target == target &&
               static_cast<size_t>(version - target) - 1 != e->second.target_length;
    }

private:
    using clock = std::chrono::steady_clock;
    struct entry {
        int fd;
        clock::time_point due;
        bool timing;
        const char *target = nullptr;
        size_t target_length = 0;
    };

    // A new connection (with its socket) or the next request of one.
    void start(MHD_Connection *c, int fd)
    {
        {
            std::lock_guard<std::mutex> lock(lock_);
            auto e = waiting_.find(c);
            if (e == waiting_.end()) {
                if (fd < 0)
                    return;
                e = waiting_.emplace(c, entry{fd, {}, true}).first;
            }
            e->second.due = clock::now() + limit_;
            e->second.timing = true;
        }
        changed_.notify_all();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(lock_);
        while (!stopping_) {
            const clock::time_point now = clock::now();
            clock::time_point next = clock::time_point::max();
            for (auto &[c, e] : waiting_) {
                if (!e.timing)
                    continue;
                if (e.due <= now) {
                    ::shutdown(e.fd, SHUT_RDWR);
                    e.timing = false;
                } else {
                    next = std::min(next, e.due);
                }
            }
            if (next == clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    const std::chrono::milliseconds limit_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::unordered_map<MHD_Connection *, entry> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

// One request waiting for its answer from the main thread.
struct job {
    std::string path;
    bool host_info = false;
    std::string local_ip;
    std::mutex lock;
    std::condition_variable done_cv;
    bool done = false;
    nesvara_answer answer;
};

struct t_nesvara {
    t_object ob;
    t_atom_long port;
    int socket_fd;
    MHD_Daemon *daemon;
    connection_watch *requests; // while the daemon runs
};

t_symbol *sym(const char *s)
{
    return gensym(s);
}

/* JSON text of a dictionary as OSCQuery wants it: "VALUE" always an array. */

void json_string(std::string &out, const char *s)
{
    out += '"';
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(s); *c; ++c) {
        switch (*c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (*c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", *c);
                out += esc;
            } else {
                out += static_cast<char>(*c);
            }
        }
    }
    out += '"';
}

void json_dictionary(std::string &out, t_dictionary *d);

void json_atom(std::string &out, const t_atom *a)
{
    switch (atom_gettype(a)) {
    case ATOM_LONG:
        out += std::to_string(atom_getlong(a));
        break;
    case ATOM_FLOAT: {
        const double v = atom_getfloat(a);
        if (!std::isfinite(v)) {
            out += "null";
            break;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", v);
        out += text;
        break;
    }
    case ATOM_SYMBOL:
        json_string(out, atom_getsym(a)->s_name);
        break;
    case ATOM_OBJECT: {
        void *o = atom_getobj(a);
        t_symbol *cls = o ? object_classname(o) : nullptr;
        if (cls == sym("dictionary"))
            json_dictionary(out, static_cast<t_dictionary *>(o));
        else if (cls == sym("string"))
            json_string(out, string_getptr(static_cast<t_string *>(o)));
        else
            out += "null";
        break;
    }
    default:
        out += "null";
    }
}

void json_dictionary(std::string &out, t_dictionary *d)
{
    out += '{';
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (long i = 0; i < n; ++i) {
        if (i)
            out += ',';
        json_string(out, keys[i]->s_name);
        out += ':';
        long ac = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(d, keys[i], &ac, &av);
        const bool array = ac != 1 || keys[i] == sym("VALUE");
        if (array)
            out += '[';
        for (long k = 0; k < ac; ++k) {
            if (k)
                out += ',';
            json_atom(out, av + k);
        }
        if (array)
            out += ']';
    }
    if (keys)
        dictionary_freekeys(d, n, keys);
    out += '}';
}

/* Answers. */

bool is_leaf(t_dictionary *d)
{
    return dictionary_hasentry(d, sym("VALUE")) || dictionary_hasentry(d, sym("TYPE"));
}

// Key by key into dst; what dst holds already (the earlier source's) stays,
// except that two inner nodes merge.
void merge(t_dictionary *dst, t_dictionary *src)
{
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(src, &n, &keys);
    for (long i = 0; i < n; ++i) {
        t_object *theirs = nullptr;
        dictionary_getdictionary(src, keys[i], &theirs);
        if (!dictionary_hasentry(dst, keys[i])) {
            if (theirs) {
                dictionary_appenddictionary(dst, keys[i], &dictionary_clone(reinterpret_cast<t_dictionary *>(theirs))->d_obj);
            } else {
                long ac = 0;
                t_atom *av = nullptr;
                dictionary_getatoms(src, keys[i], &ac, &av);
                if (ac == 1 && atom_gettype(av) == ATOM_OBJECT &&
                    object_classname(atom_getobj(av)) == sym("string")) {
                    dictionary_appendstring(dst, keys[i], string_getptr(static_cast<t_string *>(atom_getobj(av))));
                } else {
                    dictionary_appendatoms(dst, keys[i], ac, av);
                }
            }
            continue;
        }
        t_object *ours = nullptr;
        dictionary_getdictionary(dst, keys[i], &ours);
        if (ours && theirs && !is_leaf(reinterpret_cast<t_dictionary *>(ours)) &&
            !is_leaf(reinterpret_cast<t_dictionary *>(theirs)))
            merge(reinterpret_cast<t_dictionary *>(ours), reinterpret_cast<t_dictionary *>(theirs));
    }
    if (keys)
        dictionary_freekeys(src, n, keys);
}

// The sources in the order their patchers were loaded.
std::vector<t_object *> sources()
{
    std::vector<t_object *> out;
    auto *table = static_cast<hashtab *>(sym("###OSCQuery_sources###")->s_thing);
    if (!table)
        return out;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(table, &n, &keys);
    for (long i = 0; i < n; ++i) {
        void *v = nullptr;
        if (hashtab_lookup(table, keys[i], &v) == ERR_NONE && v && object_classname(v) == sym("paraminfo"))
            out.push_back(static_cast<t_object *>(v));
    }
    sysmem_freeptr(keys);
    std::sort(out.begin(), out.end(), [](t_object *a, t_object *b) {
        return paraminfo_serial(reinterpret_cast<t_paraminfo *>(a)) <
               paraminfo_serial(reinterpret_cast<t_paraminfo *>(b));
    });
    return out;
}

// Where OSC to the parameters goes: the port the first source (in load
// order) that receives is bound to. Without one no port is named, rather
// than one that nothing listens on.
std::string host_info(const std::string &local_ip)
{
    long port = 0;
    for (t_object *source : sources()) {
        if ((port = jpatcher_osc_receiveport(reinterpret_cast<t_paraminfo *>(source)->patcher)) != 0)
            break;
    }
    std::string out = "{\"NAME\":\"Zov\",\"OSC_IP\":";
    json_string(out, local_ip.c_str());
    if (port)
        out += ",\"OSC_PORT\":" + std::to_string(port);
    out += ",\"OSC_TRANSPORT\":\"UDP\",\"EXTENSIONS\":{\"ACCESS\":true,\"VALUE\":true,\"TYPE\":true,"
           "\"FULL_PATH\":true,\"LISTEN\":false}}";
    return out;
}

void answer_job(t_nesvara *, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 1)
        return;
    auto *held = static_cast<std::shared_ptr<job> *>(atom_getobj(argv));
    std::shared_ptr<job> j = *held;
    delete held;
    nesvara_answer a = nesvara_answer_request(j->path, j->host_info, j->local_ip);
    std::lock_guard<std::mutex> lock(j->lock);
    j->answer = std::move(a);
    j->done = true;
    j->done_cv.notify_all();
}

MHD_Result respond(MHD_Connection *connection, int status, const std::string &body)
{
    MHD_Response *r = httpd_library()->create_response_from_buffer(body.size(), const_cast<char *>(body.data()),
                                                      MHD_RESPMEM_MUST_COPY);
    if (!r)
        return MHD_NO;
    httpd_library()->add_response_header(r, "Content-Type", "application/json");
    MHD_Result ok = httpd_library()->queue_response(connection, static_cast<unsigned>(status), r);
    httpd_library()->destroy_response(r);
    return ok;
}

MHD_Result has_host_info(void *found, MHD_ValueKind, const char *key, const char *)
{
    if (key && std::strcmp(key, "HOST_INFO") == 0)
        *static_cast<bool *>(found) = true;
    return MHD_YES;
}

std::string local_address(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info =
        httpd_library()->get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    sockaddr_in a{};
    socklen_t n = sizeof a;
    char text[INET_ADDRSTRLEN] = "127.0.0.1";
    if (info && getsockname(info->connect_fd, reinterpret_cast<sockaddr *>(&a), &n) == 0 && a.sin_family == AF_INET)
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

// Into the log: a peer can cause one message for each connection, so past
// the start they are kept at debug level, out of the log by default.
void log_library(void *, const char *format, va_list args)
{
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    zovlogger_log(nullptr, t_starting ? ZOVLOG_LEVEL_WARN : ZOVLOG_LEVEL_DEBUG, "nesvara: %s", text);
}

size_t argument_count(const char *uri)
{
    const char *query = std::strchr(uri, '?');
    if (!query)
        return 0;
    size_t n = 1;
    for (const char *c = query + 1; *c; ++c)
        n += *c == '&';
    return n;
}

// Before the library parses the query: it keeps every argument in the
// connection's memory and, when that runs out, closes the connection with
// no answer at all. A URI past the limits is answered 414 here, on the
// socket the library has written nothing to yet; the handler then ends the
// connection.
void *on_uri(void *cls, const char *uri, MHD_Connection *connection)
{
    if (!uri)
        return &s_uri_fits;
    if (std::strlen(uri) <= k_uri_limit && argument_count(uri) <= k_argument_limit) {
        static_cast<t_nesvara *>(cls)->requests->target_seen(connection, uri);
        return std::strstr(uri, "%00") ? &s_uri_nul : &s_uri_fits;
    }
    static const char k_too_long[] =
        "HTTP/1.1 414 URI Too Long\r\nContent-Length: 2\r\nContent-Type: application/json\r\n"
        "Connection: close\r\n\r\n{}";
    // A fresh connection's send buffer takes it whole; should it not, the
    // client sees the connection close.
    if (const MHD_ConnectionInfo *info =
            httpd_library()->get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
        send(info->connect_fd, k_too_long, sizeof k_too_long - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return &s_uri_refused;
}

bool has_body(MHD_Connection *connection)
{
    const char *length =
        httpd_library()->lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    return httpd_library()->lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING) ||
           (length && std::strtoull(length, nullptr, 10) > 0);
}

// Every connection from its opening to its closing, each request from its
// end, in the watch.
void on_connection(void *cls, MHD_Connection *connection, void **, MHD_ConnectionNotificationCode code)
{
    auto *x = static_cast<t_nesvara *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        x->requests->closed(connection);
        return;
    }
    if (const MHD_ConnectionInfo *info =
            httpd_library()->get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
        x->requests->opened(connection, info->connect_fd);
}

void on_completed(void *cls, MHD_Connection *connection, void **, MHD_RequestTerminationCode)
{
    static_cast<t_nesvara *>(cls)->requests->answered(connection);
}

// On the connection's thread, at the first call for a request, before any
// body is read: a request of any other kind than a GET without a body is
// answered 405 then.
MHD_Result on_request(void *cls, MHD_Connection *connection, const char *url, const char *verb,
                      const char *version, const char *, size_t *, void **state)
{
    auto *x = static_cast<t_nesvara *>(cls);
    x->requests->begun(connection);
    if (*state == &s_uri_refused)
        return MHD_NO;
    // A NUL would cut the path short: the shorter path is not what was asked.
    if (*state == &s_uri_nul || x->requests->target_cut(connection, url, version))
        return respond(connection, MHD_HTTP_BAD_REQUEST, "{}");
    if (std::strcmp(verb, MHD_HTTP_METHOD_GET) != 0 || has_body(connection))
        return respond(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "{}");
    auto j = std::make_shared<job>();
    j->path = url ? url : "/";
    httpd_library()->get_connection_values(connection, MHD_GET_ARGUMENT_KIND, has_host_info, &j->host_info);
    j->local_ip = local_address(connection);
    t_atom a;
    atom_setobj(&a, new std::shared_ptr<job>(j));
    defer_low(x, fn_cast<method>(answer_job), nullptr, 1, &a);
    std::unique_lock<std::mutex> lock(j->lock);
    if (!j->done_cv.wait_for(lock, k_answer_wait, [&] { return j->done; }))
        return respond(connection, MHD_HTTP_SERVICE_UNAVAILABLE, "{}");
    return respond(connection, j->answer.status, j->answer.body);
}

// Page servers answer this machine only (loopback); OSCQuery serves every
// IPv4 interface.
int bind_socket(t_atom_long port, bool loopback, t_atom_long *bound)
{
    *bound = 0;
    if (port < 0 || port > 65535)
        return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(loopback ? INADDR_LOOPBACK : INADDR_ANY);
    a.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t n = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd, k_listen_backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) != 0) {
        close(fd);
        return -1;
    }
    *bound = ntohs(a.sin_port);
    return fd;
}

void stop(t_nesvara *x)
{
    if (x->daemon) {
        httpd_library()->stop_daemon(x->daemon);
        x->daemon = nullptr;
    }
    delete x->requests;
    x->requests = nullptr;
}

void *nesvara_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_nesvara *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    const t_atom_long wanted = argc > 0 ? atom_getlong(argv) : 0;
    const bool loopback = argc > 1 && atom_getlong(argv + 1) != 0;
    x->socket_fd = bind_socket(wanted, loopback, &x->port);
    return x;
}

void nesvara_free(t_nesvara *x)
{
    stop(x);
    if (x->socket_fd >= 0)
        close(x->socket_fd);
    x->socket_fd = -1;
}

void nesvara_oscqueryenable(t_nesvara *x, t_atom_long on)
{
    if (!on) {
        stop(x);
        return;
    }
    if (x->daemon || x->socket_fd < 0)
        return;
    // A thread for each connection: one request waiting for the main thread
    // holds up no other. poll(), not select(), which fails past descriptor
    // 1,023. The inter-thread channel wakes the listening thread when a
    // connection's thread ends, so that its slot is free before the next
    // connection is accepted.
    const httpd_calls *httpd = httpd_library();
    if (httpd)
        x->requests = new connection_watch(std::chrono::milliseconds(s_request_limit_ms.load()));
    t_starting = true;
    x->daemon = !httpd ? nullptr : httpd->start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ITC |
            MHD_USE_ERROR_LOG,
        0, nullptr, nullptr, on_request, x, MHD_OPTION_EXTERNAL_LOGGER, log_library, nullptr,
        MHD_OPTION_NOTIFY_CONNECTION, on_connection, x, MHD_OPTION_NOTIFY_COMPLETED, on_completed, x,
        MHD_OPTION_LISTEN_SOCKET, x->socket_fd, MHD_OPTION_CONNECTION_TIMEOUT, k_idle_timeout_s,
        MHD_OPTION_CONNECTION_LIMIT, k_connection_limit, MHD_OPTION_PER_IP_CONNECTION_LIMIT, k_connections_per_peer,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, k_connection_memory, MHD_OPTION_URI_LOG_CALLBACK, on_uri, x,
        MHD_OPTION_END);
    t_starting = false;
    // The library closes the socket when it stops.
    if (x->daemon) {
        x->socket_fd = -1;
        return;
    }
    stop(x);
    zovlogger_log(nullptr, ZOVLOG_LEVEL_WARN, "nesvara: the HTTP server on port %ld did not start",
                  static_cast<long>(x->port));
}

} // namespace

nesvara_answer nesvara_answer_request(const std::string &path, bool want_host_info, const std::string &local_ip)
{
    nesvara_answer a;
    if (want_host_info) {
        a.body = host_info(local_ip);
        return a;
    }
    std::string query = path.empty() ? "/" : path;
    while (query.size() > 1 && query.back() == '/')
        query.pop_back();
    const bool root = query == "/";
    t_dictionary *merged = dictionary_new();
    for (t_object *source : sources()) {
        t_dictionary *one = dictionary_new();
        object_method(source, sym("oscquery"), one, nullptr, nullptr, const_cast<char *>(query.c_str()),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(query.size())));
        merge(merged, one);
        object_free(one);
    }
    if (!root && dictionary_getentrycount(merged) == 0) {
        object_free(merged);
        a.status = MHD_HTTP_NOT_FOUND;
        a.body = "{}";
        return a;
    }
    if (!root && dictionary_hasentry(merged, sym("FULL_PATH"))) {
        json_dictionary(a.body, merged);
    } else {
        a.body = "{\"FULL_PATH\":";
        json_string(a.body, query.c_str());
        a.body += ",\"CONTENTS\":";
        json_dictionary(a.body, merged);
        a.body += '}';
    }
    object_free(merged);
    return a;
}

long nesvara_connections(t_object *server)
{
    auto *x = reinterpret_cast<t_nesvara *>(server);
    if (!x || !x->daemon)
        return 0;
    const MHD_DaemonInfo *info = httpd_library()->get_daemon_info(x->daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
    return info ? static_cast<long>(info->num_connections) : 0;
}

void nesvara_request_limit_set(std::chrono::milliseconds limit)
{
    s_request_limit_ms = limit.count();
}

extern "C" {

void nesvara_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("nesvara", fn_cast<method>(nesvara_new), fn_cast<method>(nesvara_free), sizeof(t_nesvara),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(nesvara_oscqueryenable), "oscqueryenable", ATOM_LONG, 0);
    class_addattr(c, attr_offset_new("port", _sym_long, ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_nesvara, port))));
    class_register(_sym_nobox, c);
    s_class = c;
}

}
