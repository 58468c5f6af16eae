// Child processes: launching by fork and execv, the running test, kill,
// watcher threads, and process lookup through /proc.
#include "zov/sysprocess.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/itm_attr.h"
#include "core/sched/system/sysprocess_hooks.h"
#include "platform/bundle/bundle.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Starts child programs, asks whether they still run, kills them, and finds processes by their
// executable through /proc. Launching resolves the path to a real executable, splits the argument
// text and forks; the parent gets the pid. The running test and the kill both reap a finished
// child with waitpid, so its exit status can be collected just once. A watcher owns a thread that
// repeats the running test until the process is gone and then calls back. Questions about windows
// go to the hooks stored here.
struct _sysprocesswatcher {
    t_object ob;
    std::atomic<t_atom_long> stop;
    t_atom_long pid;
    method callback;
    void *data;
    t_systhread thread;
};

namespace {

constexpr size_t kPathMax = 2048;
// With the executable in front and the closing null, the vector given to execv holds at most 64
// entries.
constexpr size_t kMaxArguments = 62;
constexpr long kWatchMs = 100;
// A killed child may take a moment to become reapable.
constexpr int kReapTries = 100;

t_class *s_watcher_class = nullptr;
sysprocess_hooks s_hooks{nullptr, nullptr};

bool is_bundle(const std::string &path)
{
    struct stat st {};
    std::string info = path + "/Contents/Info.plist";
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && stat(info.c_str(), &st) == 0;
}

std::string real(const std::string &path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string exe_of(int32_t pid)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(pid));
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back for it. A process that is gone
    // or may not be inspected gives an empty string.
    ssize_t n = readlink(link, buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    buf[n] = 0;
    return buf;
}

// A plain argument loses the backslash of each backslash-blank pair.
void push_plain(std::vector<std::string> &args, std::string &cur)
{
    std::string out;
    for (size_t i = 0; i < cur.size(); ++i) {
        if (cur[i] == '\\' && i + 1 < cur.size() && cur[i + 1] == ' ')
            continue;
        out += cur[i];
    }
    if (!out.empty())
        args.push_back(out);
    cur.clear();
}

// The arguments of the text; false when more than 62 were there.
bool split_arguments(const char *text, std::vector<std::string> &args)
{
    std::string cur;
    bool quoted = false;
    bool escaped = false;
    for (const char *p = text ? text : ""; *p; ++p) {
        if (args.size() >= kMaxArguments)
            return false;
        char ch = *p;
        if (quoted) {
            if (ch == '"' && !escaped) {
                quoted = false;
                if (!cur.empty())
                    args.push_back(cur);
                cur.clear();
            } else {
                cur += ch;
            }
        } else if (ch == ' ' && !escaped) {
            push_plain(args, cur);
        } else if (ch == '"' && !escaped) {
            push_plain(args, cur);
            quoted = true;
        } else {
            cur += ch;
        }
        // An escaped backslash does not escape what follows it, so two in a row leave the next
        // blank or quote with its usual meaning.
        escaped = ch == '\\' && !escaped;
    }
    if (args.size() >= kMaxArguments && (!cur.empty()))
        return false;
    if (quoted) {
        if (!cur.empty())
            args.push_back(cur);
    } else {
        push_plain(args, cur);
    }
    return true;
}

void *sysprocesswatcher_threadproc(t_sysprocesswatcher *x)
{
    systhread_set_name("sysprocesswatcher");
    while (!x->stop.load()) {
        // This test reaps a finished child and passes no status pointer, so a child reaped here
        // loses its exit status.
        if (!sysprocess_isrunning(static_cast<int32_t>(x->pid))) {
            // The callback runs on the watcher thread, at most once per watcher. The second look
            // at stop keeps it from firing when freeing began during the test.
            if (!x->stop.load() && x->callback)
                fn_cast<void (*)(void *)>(x->callback)(x->data);
            return nullptr;
        }
        systhread_sleep(kWatchMs);
    }
    return nullptr;
}

void watcher_free(t_sysprocesswatcher *x)
{
    // The flag must be raised before the join, or the join would last as long as the watched
    // process. The thread sees it after at most about one sleep of 100 ms, plus the time of a
    // callback already under way.
    x->stop.store(1);
    if (x->thread)
        systhread_join(x->thread, nullptr);
    x->thread = nullptr;
}

t_class *watcher_class()
{
    if (!s_watcher_class) {
        t_class *c = class_new("sysprocesswatcher", nullptr, fn_cast<method>(watcher_free),
                               sizeof(t_sysprocesswatcher), nullptr, 0);
        itm_addattr(c, attr_offset_new("pid", _sym_long, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                       offsetof(t_sysprocesswatcher, pid)));
        class_register(_sym_nobox, c);
        s_watcher_class = c;
    }
    return s_watcher_class;
}

} // namespace

void sysprocess_sethooks(const sysprocess_hooks &hooks)
{
    s_hooks = hooks;
}

extern "C" {

// The out buffer must have room for 2048 bytes. The result tells a bundle from a plain file, not
// success from failure: callers detect an unresolved path by the empty string in out.
long sysprocess_execpath(const char *path, char *out)
{
    if (!out)
        return 0;
    out[0] = 0;
    if (!path || !*path)
        return 0;
    bool bundle = is_bundle(path);
    std::string exe = real(bundle ? platform_bundle_executable(std::string(path)) : std::string(path));
    std::snprintf(out, kPathMax, "%s", exe.c_str());
    return bundle ? 1 : 0;
}

int32_t sysprocess_launch(const char *path, const char *argtext)
{
    return sysprocess_launch_withflags(path, argtext, 0);
}

int32_t sysprocess_launch_withflags(const char *path, const char *argtext, long)
{
    char exe[kPathMax];
    sysprocess_execpath(path, exe);
    if (!exe[0])
        return 0;
    std::vector<std::string> args;
    if (!split_arguments(argtext, args))
        error("sysprocess_launch: too many arguments, skipping %s\n", argtext);
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls.
    std::vector<char *> argv;
    // The vector points into exe and into the strings of args, so neither may change or go away
    // before execv.
    argv.push_back(exe);
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    sigset_t empty;
    sigemptyset(&empty);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // The signal mask and ignored signals survive execv. Without these two calls the new
        // program would inherit whatever the launching thread blocked and an ignored SIGPIPE.
        sigprocmask(SIG_SETMASK, &empty, nullptr);
        signal(SIGPIPE, SIG_DFL);
        execv(exe, argv.data());
        // Reached when execv fails. The parent has its pid by then, so the failure shows up as a
        // child that ends with exit code 127. _exit skips the exit handlers and stream buffers
        // copied from the parent.
        _exit(127);
    }
    return static_cast<int32_t>(pid);
}

long sysprocess_isrunning_with_returnvalue(int32_t pid, int *status)
{
    // Signal 0 sends nothing and merely asks whether the pid exists. A refusal for lack of
    // permission still means that it does, so ESRCH alone counts as gone.
    if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH))
        return 0;
    int st = 0;
    pid_t r = waitpid(pid, &st, WNOHANG);
    // A finished child that nobody has reaped still answers kill, which is why waitpid decides.
    // ECHILD means the process exists but is not our child, so it counts as running.
    if (r == 0 || (r < 0 && errno == ECHILD))
        return 1;
    // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS: exit code 3 arrives
    // as 768. It stays untouched if the process was already gone.
    if (r == pid && status)
        *status = st;
    return 0;
}

long sysprocess_isrunning(int32_t pid)
{
    return sysprocess_isrunning_with_returnvalue(pid, nullptr);
}

long sysprocess_kill(int32_t pid)
{
    if (pid <= 0 || kill(pid, SIGKILL) != 0)
        return -1;
    // Zero means that the child was killed and reaped here. The tries are 1 ms apart, so the wait
    // is about 100 ms before giving up.
    for (int i = 0; i < kReapTries; ++i) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid)
            return 0;
        if (r < 0)
            return -1;
        systhread_sleep(1);
    }
    return -1;
}

t_sysprocesswatcher *sysprocesswatcher_new(int32_t pid, method callback, void *data)
{
    auto *x = static_cast<t_sysprocesswatcher *>(object_alloc(watcher_class()));
    if (!x)
        return nullptr;
    // All fields the thread reads must be set before it is created, since it may run at once.
    x->stop.store(0);
    x->pid = pid;
    x->callback = callback;
    x->data = data;
    // If no thread starts, the handle stays null and watcher_free skips the join.
    if (systhread_create(fn_cast<method>(sysprocesswatcher_threadproc), x, 0, 0, 0, &x->thread) != 0)
        x->thread = nullptr;
    return x;
}

void sysprocesswatcher_free(t_sysprocesswatcher *x)
{
    if (x)
        object_free(x);
}

int32_t sysprocess_getid(const char *path)
{
    char exe[kPathMax];
    sysprocess_execpath(path, exe);
    if (!exe[0])
        return 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    int32_t found = 0;
    while (dirent *e = readdir(proc)) {
        char *end = nullptr;
        // Entries such as self or 12abc are passed over: the whole name has to be a positive
        // number.
        long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end)
            continue;
        // Both sides are resolved paths, so comparing text is enough; a symbolic link given by the
        // caller was followed earlier. The first match in directory order wins.
        if (exe_of(static_cast<int32_t>(pid)) == exe) {
            found = static_cast<int32_t>(pid);
            break;
        }
    }
    closedir(proc);
    return found;
}

int32_t sysprocess_getcurrentid(void)
{
    return static_cast<int32_t>(getpid());
}

// On success the caller owns the returned block, which comes from sysmem_newptr. On failure the
// caller's pointer is null.
long sysprocess_getpath(int32_t pid, char **path)
{
    if (!path)
        return -1;
    *path = nullptr;
    std::string exe = exe_of(pid);
    if (exe.empty() || exe.size() >= kPathMax)
        return -1;
    *path = static_cast<char *>(sysmem_newptr(kPathMax));
    if (!*path)
        return -1;
    std::snprintf(*path, kPathMax, "%s", exe.c_str());
    return 0;
}

long sysprocess_activate(int32_t pid)
{
    return s_hooks.activate ? s_hooks.activate(pid) : -1;
}

long sysprocess_isfront(void)
{
    return s_hooks.isfront ? s_hooks.isfront() : 0;
}

long sysprocess_fitsarch(int32_t pid)
{
    std::string exe = exe_of(pid);
    if (exe.empty())
        return 0;
    std::ifstream f(exe, std::ios::binary);
    unsigned char ident[5] = {};
    if (!f.read(reinterpret_cast<char *>(ident), sizeof ident))
        return 0;
    // ELF magic, then the class: 2 is 64-bit.
    return std::memcmp(ident, "\x7f" "ELF", 4) == 0 && ident[4] == 2 ? 1 : 0;
}

}
