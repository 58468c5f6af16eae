/*
 * Sends log lines to a rotating file and, on request, to the terminal. Handles share ownership of
 * spdlog loggers and sinks, so a registered logger outlives its handle. Start-up reads the level
 * and terminal choice from the command line, starts the hand-over and registers the logger "zov",
 * which later setters find by that name. A line is prepared on the calling thread and, in mode 1,
 * normally written by the logging thread through a fan-out sink. Folder and mode are read when a
 * sink or logger is made, so zovlog_init must come first.
 */
#include "core/object/interfaces/logging_support.h"

#include "core/object/interfaces/log_handover.h"

#include "platform/files/files.h"
#include "zov/kernel.h"

#include <spdlog/async.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <unistd.h>

// One shared reference to a logger. Several handles may name the same logger, and deleting one
// drops only its own reference.
struct zovlogger {
    std::shared_ptr<spdlog::logger> logger;
};

struct zovlogger_sink {
    std::shared_ptr<spdlog::sinks::sink> sink; // null when the sink could not be made
};

namespace {

// The sinks of one logger, behind a single fan-out sink with its own lock:
// the terminal copy can then be switched while the worker thread writes,
// which replacing the logger's own sink list would not allow.
class sink_list final : public spdlog::sinks::dist_sink<std::mutex> {
public:
    using dist_sink::dist_sink;

    // Runs f under the lock that writing a line also takes. The mutex is not recursive, so f must
    // not log through this list or call edit or writes on it.
    template <class F> void edit(F &&f)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        f(sinks_);
    }

    // Whether a message of the level reaches one of the sinks, as writing it
    // would decide.
    bool writes(spdlog::level::level_enum l)
    {
        if (!should_log(l))
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(sinks_.begin(), sinks_.end(), [l](const spdlog::sink_ptr &s) { return s->should_log(l); });
    }
};

struct level_name {
    const char *name;
    long level;
};

// The numbers equal spdlog's level_enum values, which lets to_level cast them directly.
constexpr level_name s_levelMap[] = {
    {"trace", 0}, {"debug", 1}, {"info", 2}, {"warn", 3}, {"error", 4}, {"critical", 5}, {"off", 6},
};

constexpr long kLevelOff = 6;
constexpr size_t kDefaultQueueSize = 8192;
constexpr size_t kLogFileMaxSize = 104857600;
// Counts the rotated files kept beside the current one: with 100 MiB each, a log takes up to about
// 600 MiB.
constexpr size_t kLogFileCount = 5;
constexpr const char *kLogPattern = "[%Y-%m-%d %H:%M:%S.%f %l] [%t] %v";

// Lower layer.
std::mutex s_folder_mutex;
std::string logFolderPath = "/";
std::atomic<long> zovLogMode{0};
std::mutex s_default_mutex;
// Weak, so being the default does not keep a logger alive; the registry or a handle must.
std::weak_ptr<spdlog::logger> defaultLogger;
// Counts the changes of defaultLogger, made under s_default_mutex: a thread
// keeps its own copy of the weak pointer while the count stays, so a line
// takes no lock to find the default logger.
std::atomic<uint64_t> s_default_changes{0};

// Upper layer.
std::atomic<long> s_logLevel{2};
std::atomic<bool> s_logtosystemconsole{false};

// Numbers outside 1 to 6 become trace, the most talkative level: 3 gives warn, while -1 and 7 both
// give trace, not off.
spdlog::level::level_enum to_level(long level)
{
    if (level < 1 || level > 6)
        level = 0;
    return static_cast<spdlog::level::level_enum>(level);
}

// Null for a logger whose first sink is of another type, such as one registered with spdlog
// directly; callers must check.
sink_list *sinks_of(const std::shared_ptr<spdlog::logger> &logger)
{
    // A logger made here has one sink, its fan-out, and that list never changes.
    const auto &v = logger->sinks();
    return v.empty() ? nullptr : dynamic_cast<sink_list *>(v.front().get());
}

bool is_terminal_sink(const spdlog::sink_ptr &s)
{
    return dynamic_cast<spdlog::sinks::ansicolor_stdout_sink_mt *>(s.get()) != nullptr;
}

// The caller holds s_default_mutex. The count moves after the pointer is set, so a thread that
// sees the new count and then takes the mutex copies a pointer at least as new.
void keep_default_logger(std::weak_ptr<spdlog::logger> logger)
{
    defaultLogger = std::move(logger);
    s_default_changes.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<spdlog::logger> default_logger()
{
    struct kept {
        std::weak_ptr<spdlog::logger> logger;
        // A value the count does not start from, so a thread's first call takes the copy.
        uint64_t changes = ~uint64_t{0};
    };
    thread_local kept t_kept;
    if (t_kept.changes != s_default_changes.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(s_default_mutex);
        t_kept.logger = defaultLogger;
        // Read under the mutex, so this count belongs to the pointer just copied; the mutex
        // already gives the ordering.
        t_kept.changes = s_default_changes.load(std::memory_order_relaxed);
    }
    // Null once the logger is gone. The returned pointer keeps the logger alive while the caller
    // uses it.
    return t_kept.logger.lock();
}

t_zovlogger *new_handle(std::shared_ptr<spdlog::logger> logger)
{
    if (!logger)
        return nullptr;
    auto *h = new (std::nothrow) zovlogger;
    if (h)
        h->logger = std::move(logger);
    return h;
}

const char *level_name_of(long level)
{
    for (const auto &e : s_levelMap)
        if (e.level == level)
            return e.name;
    return nullptr;
}

// The match is exact and case-sensitive. On a miss *level stays untouched, and start-up relies on
// that to keep its preset value.
bool level_of_name(const std::string &name, long *level)
{
    for (const auto &e : s_levelMap)
        if (name == e.name) {
            *level = e.level;
            return true;
        }
    return false;
}

std::string executable_basename()
{
    char buf[PATH_MAX];
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string name;
    if (n > 0) {
        buf[n] = 0;
        const char *slash = std::strrchr(buf, '/');
        name = slash ? slash + 1 : buf;
    }
    if (name.empty() && program_invocation_short_name)
        name = program_invocation_short_name;
    // Only the last extension goes, and a leading dot is kept: "app.x86.bin" becomes "app.x86",
    // and ".app" stays.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? "Zov" : name;
}

// The command-line parameters, as the toolkit lists them: without the program name.
std::vector<std::string> process_parameters()
{
    // The system ends each argument with a zero byte: "app\0--log\0warn\0" splits into three
    // strings, and dropping the first leaves "--log" and "warn". Empty arguments stay as empty
    // strings.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> params;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        params.emplace_back(all, start, end - start);
        start = end + 1;
    }
    if (!params.empty())
        params.erase(params.begin());
    return params;
}

// The user's log folder. ZOV_LOG_FOLDER lets tests and packagers move it.
std::string logging_folder()
{
    if (const char *o = std::getenv("ZOV_LOG_FOLDER"); o && *o)
        return o;
    // A relative XDG_STATE_HOME is passed over, while ZOV_LOG_FOLDER above is taken as it stands.
    if (const char *x = std::getenv("XDG_STATE_HOME"); x && x[0] == '/')
        return std::string(x) + "/Zov/Logs/";
    return platform_files_home() + "/.local/state/Zov/Logs/";
}

}

// The size must be at least 1, as the first byte is written unconditionally. Longer text is cut to
// size - 1 characters and terminated.
void zov_vformat(char *buf, size_t size, const char *fmt, va_list args)
{
    buf[0] = 0;
    if (vsnprintf(buf, size, fmt, args) < 0)
        buf[size - 1] = 0;
}

extern "C" {

void zovlog_init(const char *folder, long mode, long queuesize)
{
    try {
        std::string f = folder ? folder : "";
        // Leaves exactly one closing slash, since file names are appended directly: "/a/b//"
        // becomes "/a/b/", and null, "" and "/" all give "/".
        while (!f.empty() && (f.back() == '/' || f.back() == '\\'))
            f.pop_back();
        f += '/';
        {
            std::lock_guard<std::mutex> lock(s_folder_mutex);
            logFolderPath = std::move(f);
        }
        // Stored before the threads start. If starting the hand-over fails, mode 1 loggers still
        // work, because without a running ring they write on the calling thread.
        zovLogMode.store(mode);
        const size_t records = queuesize < 1 ? kDefaultQueueSize : static_cast<size_t>(queuesize);
        // A blocking queue is our own hand-over; one that overruns stays spdlog's.
        if (mode == 1)
            log_handover_start(records);
        else if (mode)
            spdlog::init_thread_pool(records, 1);
    } catch (...) {
    }
}

void zovlog_shutdown(void)
{
    {
        // A handle that outlives the registry must not stay the default.
        std::lock_guard<std::mutex> lock(s_default_mutex);
        // This also moves the change count, so other threads give up their kept copy at their next
        // look for the default logger.
        keep_default_logger({});
    }
    try {
        spdlog::shutdown();
    } catch (...) {
    }
    // Comes after the registry is emptied: a hand-over logger that loses its last owner there
    // waits for its lines while the logging thread still runs. Loggers still held by handles write
    // on their caller's thread from here on.
    log_handover_stop();
}

// Null means only that the handle could not be allocated. Limits out of range or a failed opening
// give a handle with an empty sink, which zovlogger_new skips.
t_zovlogger_sink *zovlogger_sink_createfilesink(const char *filename, long maxsize, long maxfiles)
{
    auto *h = new (std::nothrow) zovlogger_sink;
    if (!h)
        return nullptr;
    try {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(s_folder_mutex);
            path = logFolderPath;
        }
        path += filename ? filename : "";
        // The final true rotates a non-empty file when it is opened, so a new run does not append
        // to the previous run's log.
        if (maxsize > 0 && maxfiles >= 0)
            h->sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                path, static_cast<size_t>(maxsize), static_cast<size_t>(maxfiles), true);
    } catch (...) {
        // An unwritable folder: the handle holds no sink and loggers skip it.
    }
    return h;
}

// Loggers built from the sink hold their own reference, so it may be released right after
// zovlogger_new. Null is accepted.
void zovlogger_sink_release(t_zovlogger_sink *sink)
{
    delete sink;
}

t_zovlogger *zovlogger_new(const char *name, long count, t_zovlogger_sink **sinks)
{
    try {
        std::vector<spdlog::sink_ptr> list;
        for (long i = 0; sinks && i < count; ++i)
            if (sinks[i] && sinks[i]->sink)
                list.push_back(sinks[i]->sink);
        // The list may be empty: the logger is still valid and can gain a terminal sink later.
        auto fanout = std::make_shared<sink_list>(std::move(list));
        std::string n = name ? name : "";
        long mode = zovLogMode.load();
        std::shared_ptr<spdlog::logger> logger;
        auto pool = mode && mode != 1 ? spdlog::thread_pool() : nullptr;
        if (mode == 1)
            logger = std::make_shared<handover_logger>(n, fanout);
        else if (pool)
            logger = std::make_shared<spdlog::async_logger>(n, fanout, pool, spdlog::async_overflow_policy::overrun_oldest);
        else
            logger = std::make_shared<spdlog::logger>(n, fanout);
        // The logger itself lets every level through; filtering is left to the sinks, whose levels
        // zovlogger_setlevel changes.
        logger->set_level(spdlog::level::trace);
        return new_handle(std::move(logger));
    } catch (...) {
        return nullptr;
    }
}

void zovlogger_release(t_zovlogger *logger)
{
    delete logger;
}

// Sets the level on the sinks rather than the logger, so a sink shared by two loggers changes for
// both. A sink added afterwards needs another call.
void zovlogger_setlevel(t_zovlogger *logger, long level)
{
    if (!logger)
        return;
    if (sink_list *s = sinks_of(logger->logger))
        s->edit([&](std::vector<spdlog::sink_ptr> &v) {
            for (auto &k : v)
                k->set_level(to_level(level));
        });
}

// Lines at or above the level are flushed once written; level 0 therefore flushes after each line.
void zovlogger_setflushlevel(t_zovlogger *logger, long level)
{
    if (logger)
        logger->logger->flush_on(to_level(level));
}

// Reaches the sinks the fan-out holds at the time of the call.
void zovlogger_setpattern(t_zovlogger *logger, const char *pattern)
{
    if (!logger || !pattern)
        return;
    try {
        logger->logger->set_pattern(pattern, spdlog::pattern_time_type::local);
    } catch (...) {
    }
}

void zovlogger_logtoconsole(t_zovlogger *logger, long flag)
{
    if (!logger)
        return;
    sink_list *s = sinks_of(logger->logger);
    if (!s)
        return;
    try {
        s->edit([&](std::vector<spdlog::sink_ptr> &v) {
            // Looked up first so that a repeated request does not add a second terminal sink and
            // print lines twice.
            bool has = std::any_of(v.begin(), v.end(), is_terminal_sink);
            if (flag && !has)
                v.push_back(std::make_shared<spdlog::sinks::ansicolor_stdout_sink_mt>(spdlog::color_mode::automatic));
            else if (!flag)
                v.erase(std::remove_if(v.begin(), v.end(), is_terminal_sink), v.end());
        });
    } catch (...) {
    }
}

void zovlog_addlogger(t_zovlogger *logger)
{
    if (!logger)
        return;
    {
        std::lock_guard<std::mutex> lock(s_default_mutex);
        // The first logger added stays the default while it lives; a later one takes over only
        // after that one is gone or a shutdown has cleared it.
        if (defaultLogger.expired())
            keep_default_logger(logger->logger);
    }
    try {
        // The newest logger of a name replaces the one registered before it.
        spdlog::drop(logger->logger->name());
        // Registering a name already in use throws, hence the drop before it. The registry's own
        // reference lets the caller release its handle.
        spdlog::register_logger(logger->logger);
    } catch (...) {
    }
}

// Gives a new handle to the shared logger, which the caller must release, or null for an unknown
// name.
t_zovlogger *zovlog_getlogger(const char *name)
{
    if (!name)
        return nullptr;
    try {
        return new_handle(spdlog::get(name));
    } catch (...) {
        return nullptr;
    }
}

void zovlogger_log(t_zovlogger *logger, long level, const char *fmt, ...)
{
    // A null handle means the default logger. The local copy keeps the logger alive until the call
    // ends.
    std::shared_ptr<spdlog::logger> target = logger ? logger->logger : default_logger();
    if (!target || !fmt)
        return;
    // A line no sink writes (and no backtrace keeps) is not worth formatting:
    // the start-up steps' trace lines, at the usual level.
    if (!target->should_backtrace()) {
        sink_list *sinks = sinks_of(target);
        if (!target->should_log(to_level(level)) || (sinks && !sinks->writes(to_level(level))))
            return;
    }
    char buf[kZovTextBufferSize];
    va_list ap;
    va_start(ap, fmt);
    zov_vformat(buf, sizeof buf, fmt, ap);
    va_end(ap);
    size_t n = std::strlen(buf);
    if (n && buf[n - 1] == '\n')
        --n;
    target->log(to_level(level), spdlog::string_view_t(buf, n));
}

// Takes text that need not be terminated, for the default logger only.
void zovlogger_logtext(long level, const char *text, size_t length)
{
    if (!text)
        return;
    std::shared_ptr<spdlog::logger> target = default_logger();
    const spdlog::level::level_enum l = to_level(level);
    if (!target)
        return;
    // As zovlogger_log would write it: cut to what its buffer holds, one
    // trailing line feed dropped.
    size_t n = std::min(length, kZovTextBufferSize - 1);
    // Stops at the first zero byte, as formatted text would: for "ab\n\0cd" with length 6, n
    // becomes 3, then 2 without the line feed, and "ab" is logged.
    if (const void *nul = std::memchr(text, 0, n))
        n = static_cast<size_t>(static_cast<const char *>(nul) - text);
    if (n && text[n - 1] == '\n')
        --n;
    target->log(l, spdlog::string_view_t(text, n));
}

void logging_init(void)
{
    logging_init_with_parameters(process_parameters());
}

void logging_shutdown(void)
{
    zovlog_shutdown();
}

long logging_get_loglevel(void)
{
    return s_logLevel.load();
}

void logging_set_loglevel(long level)
{
    // Remembered even when no "zov" logger exists, so the getters still report it.
    s_logLevel.store(level);
    if (t_zovlogger *l = zovlog_getlogger("zov")) {
        zovlogger_setlevel(l, level);
        zovlogger_release(l);
    }
}

// The string is static and not the caller's to free; a number outside the table reads as "info".
const char *logging_getloglevel(void)
{
    const char *name = level_name_of(s_logLevel.load());
    return name ? name : "info";
}

long logging_get_logtosystemconsole(void)
{
    return s_logtosystemconsole.load() ? 1 : 0;
}

void logging_set_logtosystemconsole(long flag)
{
    s_logtosystemconsole.store(flag != 0);
    if (t_zovlogger *l = zovlog_getlogger("zov")) {
        zovlogger_logtoconsole(l, flag);
        // A terminal sink just added starts at its own default level, so the current one is
        // applied again.
        zovlogger_setlevel(l, s_logLevel.load());
        zovlogger_release(l);
    }
}

}

void logging_init_with_parameters(const std::vector<std::string> &params)
{
    long level = 2;
    bool terminal = false;
    auto it = std::find(params.begin(), params.end(), "--log");
    if (it != params.end()) {
        terminal = true;
        level = 0;
        // "--log warn" gives 3, and "--log" alone or before an unknown word stays at 0, trace.
        // Without "--log" the level is 2 and the terminal stays off.
        if (std::next(it) != params.end())
            level_of_name(*std::next(it), &level);
    }
    s_logLevel.store(level);
    s_logtosystemconsole.store(terminal);

    // Mode 1 with a queue size of 0 takes the default of 8192 records.
    zovlog_init(logging_folder().c_str(), 1, 0);
    if (level == kLevelOff)
        return; // no logger at all: later level changes find none

    std::string file = executable_basename();
    // A server run gets a log file of its own, apart from an ordinary run of the same executable.
    if (zov_target_flags_get() & ZOV_TARGET_SERVER)
        file += "-remote";
    file += ".log";
    t_zovlogger_sink *sink = zovlogger_sink_createfilesink(file.c_str(), kLogFileMaxSize, kLogFileCount);
    t_zovlogger *logger = zovlogger_new("zov", sink ? 1 : 0, &sink);
    if (logger) {
        // The terminal sink goes in before level and pattern are set, so that both reach it too.
        zovlogger_logtoconsole(logger, terminal);
        zovlogger_setlevel(logger, level);
        zovlogger_setflushlevel(logger, 0);
        zovlogger_setpattern(logger, kLogPattern);
        zovlog_addlogger(logger);
    }
    // The registry now keeps the logger, and its fan-out the file sink, so both handles can go;
    // either may be null here.
    zovlogger_release(logger);
    zovlogger_sink_release(sink);
}

bool logging_is_levelname(const char *word)
{
    long level = 0;
    return word && level_of_name(word, &level);
}
