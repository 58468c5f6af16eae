// libFuzzer target for patcher documents (built by tests/fuzz/build.sh
// patcher). ZOV_FUZZ_MODE chooses how each input is read:
//   json  the text goes through the JSON reader into a dictionary, which the
//         loader makes into a top-level patcher as fileload does after
//         reading a file (boxes, cords, subpatchers, the load passes and
//         load-bang);
//   text  the input is an old-format text patcher (#N vpatcher ...; #P ...;)
//         written to a file and opened through fileload_type, which reads
//         and evaluates it as the old-format loader does.
// Then the scheduler's due work is served for 100 ms of logical time, the
// patcher is freed and the queues served once more. Any input must end
// without a crash, a leak, a hang or a sanitizer report, and what it makes
// the heap grow by must stay below kGrowthPerByte times its size plus
// kGrowthBase (the run's largest growth and ratio are printed at its end).
//
// A patch may make its own data grow without bound while it runs (a cord
// from an array's output back to its input, each pass a longer array): that
// is the patch's work, not the loader's, and it would end the run as out of
// memory or a hang; so would a loop whose every pass is slow (a file search)
// until the stack overflows thousands of passes deep. In the JSON mode, once
// the run has grown the heap by kRunGrowthCap past what the load left, or
// has taken kRunTimeCap (seen at its allocations), the target disables the
// patcher's outlets as a stack overflow does, so that the loop unwinds; the
// run counts as capped (the count is printed at the end) and is not held to
// the growth bound.
//
// What an input may reach:
// - The run lives in a fresh temporary folder; HOME, the XDG folders and
//   TMPDIR point there, and it is the loaded patcher's own folder and the
//   only folder on the search list.
// - The process runs in its own network namespace (no interface but a
//   loopback that is down), so no packet leaves it whatever class is made.
// - It runs in its own mount namespace where every file system is read-only
//   except the temporary folder and the fuzzer's own corpus and artifact
//   folders (given on the command line): an object that writes a file can
//   write only there.
// - Before anything is loaded, the classes that reach outside the process
//   are refused: "udpsender", "udpreceiver", "udpclient" and "udpdatagram"
//   (a patcher's own UDP sending and receiving), "tcpconnection",
//   "namedpipeconnection" and "namedpipewrapper" (sockets and named pipes),
//   "remoteobject" and "zovserver" (remote objects and the helper server,
//   which the process manager starts as a program) and "sysprocesswatcher"
//   (a started program's watcher). Their names are taken by a class whose
//   constructor makes nothing, registered ahead of the real ones, so that
//   creating one by name fails with a console error.
#include "core/object/interfaces/zovcore_interface.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_testing.h"
#include "core/sched/timing/scheduler.h"
#include "objects/control/common/internals.h"
#include "objects/control/system/patcher_control.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher.h"
#include "core/object/messages/outlet_send.h"
#include "zov/atom.h"
#include "zov/boxcolor.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/fontinfo.h"
#include "zov/jpatcher_api.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/key.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/xpcoll.h"

#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/mount.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr double kServedMs = 100;
// The heap's growth while one input is loaded, run and freed: the loader's
// limits let a line of a document make up to a few thousand ports,
// records or patchers.
constexpr size_t kGrowthPerByte = 65536;
constexpr size_t kGrowthBase = size_t(64) << 20;
// What a patch's own run may add to the heap before its outlets are
// disabled.
constexpr long long kRunGrowthCap = 64ll << 20;
constexpr auto kRunTimeCap = std::chrono::seconds(1);
// Each input's logical time starts past the last one's.
constexpr double kSpacingMs = 1000;

std::string s_root;
short s_folder = 0;
bool s_text = false;
double s_now = kSpacingMs;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "patcher_fuzz: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

bool write_text(const char *file, const char *text)
{
    int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = static_cast<ssize_t>(std::strlen(text));
    const bool ok = ::write(fd, text, static_cast<size_t>(n)) == n;
    ::close(fd);
    return ok;
}

// The network and mount namespaces; as an unprivileged user, inside a user
// namespace that maps the user to itself.
void enter_namespaces()
{
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) == 0)
        return;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0)
        fail("no network and mount namespaces");
    char map[64];
    std::snprintf(map, sizeof map, "%u %u 1", uid, uid);
    write_text("/proc/self/setgroups", "deny");
    if (!write_text("/proc/self/uid_map", map))
        fail("no user mapping");
    std::snprintf(map, sizeof map, "%u %u 1", gid, gid);
    if (!write_text("/proc/self/gid_map", map))
        fail("no group mapping");
}

int set_mount_attr(const char *path, unsigned flags, uint64_t set, uint64_t clear)
{
    struct mount_attr attr = {};
    attr.attr_set = set;
    attr.attr_clr = clear;
    return static_cast<int>(syscall(SYS_mount_setattr, AT_FDCWD, path, flags, &attr, sizeof attr));
}

// Every mount read-only, then each writable folder mounted on itself and
// made writable again.
void confine_writes(const std::vector<std::string> &writable)
{
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        fail("mounts not private");
    if (set_mount_attr("/", AT_RECURSIVE, MOUNT_ATTR_RDONLY, 0) != 0)
        fail("file systems not made read-only");
    for (const std::string &folder : writable) {
        if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            set_mount_attr(folder.c_str(), 0, 0, MOUNT_ATTR_RDONLY) != 0)
            fail(folder.c_str());
    }
    // The working folder is entered again through the mounts on top, so that
    // the fuzzer's relative artifact paths reach the writable one.
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(cwd) != 0)
        fail("working folder");
    if (::access("/", W_OK) == 0 && ::mkdir("/patcher_fuzz_probe", 0700) == 0) {
        ::rmdir("/patcher_fuzz_probe");
        errno = 0;
        fail("the root folder is still writable");
    }
}

// The folders the fuzzer writes: its corpus folders and where artifacts go.
std::vector<std::string> fuzzer_folders(int argc, char **argv)
{
    std::vector<std::string> out;
    bool artifacts = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool found = false;
        for (const std::string prefix : {"-artifact_prefix=", "-exact_artifact_path="}) {
            if (a.rfind(prefix, 0) != 0)
                continue;
            std::filesystem::path p = a.substr(prefix.size());
            p = std::filesystem::absolute(p.has_filename() ? p.parent_path() : p);
            std::error_code ec;
            std::filesystem::create_directories(p, ec);
            out.push_back(p.string());
            artifacts = found = true;
        }
        if (found)
            continue;
        if (!a.empty() && a[0] != '-' && std::filesystem::is_directory(a)) {
            out.push_back(std::filesystem::absolute(a).string());
        }
    }
    if (!artifacts) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            out.emplace_back(cwd);
    }
    return out;
}

void *refused_new()
{
    error("patcher_fuzz: network and process classes are refused");
    return nullptr;
}

void refuse_outside_classes()
{
    for (const char *name : {"udpsender", "udpreceiver", "udpclient", "udpdatagram", "tcpconnection",
                             "namedpipeconnection", "namedpipewrapper", "remoteobject", "zovserver",
                             "sysprocesswatcher"}) {
        t_class *c = class_new(name, reinterpret_cast<method>(refused_new), nullptr, sizeof(t_object), nullptr, 0);
        if (!c || class_register(gensym("nobox"), c) != ERR_NONE)
            std::abort();
    }
}

// Heap in use and its peak since the input began, by the sanitizer's hooks.
std::atomic<long long> s_heap{0}, s_peak{0};
// The patcher whose run is watched, the heap at the run's start, and
// whether its outlets were disabled.
std::atomic<t_object *> s_running{nullptr};
std::atomic<long long> s_run_start{0};
std::chrono::steady_clock::time_point s_run_began;
unsigned s_run_allocations = 0;
std::atomic<bool> s_capped{false};
long s_capped_runs = 0;
struct worst {
    long long growth = 0;
    size_t size = 0;
};
worst s_largest, s_steepest;

void on_malloc(const volatile void *, size_t size)
{
    const long long now = s_heap.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = s_peak.load(std::memory_order_relaxed);
    while (now > peak && !s_peak.compare_exchange_weak(peak, now))
        ;
    // Only a flag and a count are set here, inside an allocation.
    t_object *running = s_running.load(std::memory_order_relaxed);
    if (!running || s_capped.load(std::memory_order_relaxed))
        return;
    const bool grown = now - s_run_start.load(std::memory_order_relaxed) > kRunGrowthCap;
    const bool late = (++s_run_allocations & 255) == 0 && std::chrono::steady_clock::now() - s_run_began > kRunTimeCap;
    if ((grown || late) && !s_capped.exchange(true)) {
        jpatcher_set_outletsdisabled(running, 1);
        s_outlet_insideoverflow.fetch_add(1);
    }
}

void on_free(const volatile void *p)
{
    s_heap.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
}

void note_growth(long long growth, size_t size)
{
    if (growth > s_largest.growth)
        s_largest = {growth, size};
    // Below a few hundred bytes the allocator's runs and the constant part
    // dominate the ratio.
    const auto ratio = [](const worst &w) { return w.size ? w.growth / static_cast<long long>(w.size) : 0; };
    if (size >= 256 && ratio({growth, size}) > ratio(s_steepest))
        s_steepest = {growth, size};
    if (growth > 0 && static_cast<size_t>(growth) > kGrowthPerByte * size + kGrowthBase) {
        std::fprintf(stderr, "patcher_fuzz: %zu bytes grew the heap by %lld bytes\n", size, growth);
        __builtin_trap();
    }
}

void print_growth()
{
    std::fprintf(stderr,
                 "patcher_fuzz: largest heap growth %lld bytes (input of %zu bytes); steepest %lld bytes for an "
                 "input of %zu bytes\n",
                 s_largest.growth, s_largest.size, s_steepest.growth, s_steepest.size);
    std::fprintf(stderr, "patcher_fuzz: %ld runs of a patch capped\n", s_capped_runs);
}

void watch_run(t_object *patcher)
{
    s_run_start.store(s_heap.load());
    s_run_began = std::chrono::steady_clock::now();
    s_running.store(patcher);
}

// Ends the watch; true when the run was capped, its outlets enabled again.
bool unwatch_run()
{
    t_object *patcher = s_running.exchange(nullptr);
    if (!s_capped.exchange(false))
        return false;
    jpatcher_set_outletsdisabled(patcher, 0);
    s_outlet_insideoverflow.fetch_sub(1);
    ++s_capped_runs;
    return true;
}

void quiet(void *, t_object *, long, long, const char *, const char *) {}

// ZOV_FUZZ_VERBOSE: the console on standard error, to follow one input.
void to_stderr(void *, t_object *, long, long, const char *name, const char *text)
{
    std::fprintf(stderr, "%s%s%s\n", name ? name : "", name && *name ? ": " : "", text ? text : "");
}

void start_kernel()
{
    const std::string &root = s_root;
    for (const char *folder : {"/home", "/.local/share", "/Documents", "/tmp"})
        std::filesystem::create_directories(root + folder);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root + "/Documents").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root + "/shared").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);

    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    zovcore_default_set_posthook(std::getenv("ZOV_FUZZ_VERBOSE") ? to_stderr : quiet, nullptr, nullptr);
    refuse_outside_classes();
    path_initprefs();
    xpcoll_init();
    boxcolor_init();
    fontinfo_init();
    zov_patcher_early_init();
    zov_patcher_init();
    zov_patcher_internals_init();
    jpatcher_registerfileformats();
    zov_internals_init();
    pcontrol_initclass();
    key_initclass();
    keyup_initclass();

    char name[MAX_PATH_CHARS];
    if (path_frompathname(root.c_str(), &s_folder, name) != 0 || name[0])
        std::abort();
    path_freelist(path_searchlist);
    path_searchlist = nullptr;
    path_build(&path_searchlist, s_folder, 0);
    path_setdefault(s_folder, 0);

    sched_testing_begin();
    sched_testing_settime(s_now);
}

void drop_queue()
{
    qelem_lock();
    while (qelem_takehead(false))
        ;
    qelem_unlock();
}

// The steps of an outermost load around the loader's path from a
// dictionary: the load-bang queue cleared first, the tree's load-bang sent
// once it is complete.
void *load_json(const uint8_t *data, size_t size)
{
    t_jsonreader *reader = jsonreader_new();
    t_atom parsed;
    parsed.a_type = ATOM_NONE;
    const bool ok = jsonreader_parse_len(reader, reinterpret_cast<const char *>(data), static_cast<long>(size),
                                         &parsed) == ERR_NONE;
    object_free(reader);
    if (parsed.a_type != ATOM_OBJECT)
        return nullptr;
    auto *document = static_cast<t_object *>(atom_getobj(&parsed));
    void *patcher = nullptr;
    if (ok) {
        t_atom av[10];
        crosshatch(av);
        loadbang_clearqueue();
        g_loader_inlowload = 1;
        patcher = jpatcher_load_fromdictionary("fuzz.zovpat", s_folder, document, 10, av);
        g_loader_inlowload = 0;
        if (patcher) {
            auto *p = static_cast<t_object *>(patcher);
            watch_run(p);
            eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_LOADBANG, 0, p);
            loadbang_patcher(p);
            loadbang_clearqueue();
            eventcontext_end();
        }
    }
    object_free(document);
    return patcher;
}

void *load_text(const uint8_t *data, size_t size)
{
    const std::string file = s_root + "/fuzz.pat";
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    return fileload_type("fuzz.pat", s_folder, 0x54455854); // 'TEXT'
}

}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    const char *mode = std::getenv("ZOV_FUZZ_MODE");
    s_text = mode && std::strcmp(mode, "text") == 0;
    // The fuzzer's own children (crash minimising, fork mode) start inside
    // this confinement: their folders go inside this one.
    const char *outer = std::getenv("ZOV_FUZZ_TMP");
    std::string pattern = std::string(outer && *outer ? outer : "/tmp") + "/patcher_fuzz_XXXXXX";
    if (!mkdtemp(pattern.data()))
        fail("no temporary folder");
    s_root = pattern;
    setenv("ZOV_FUZZ_TMP", s_root.c_str(), 1);
    std::vector<std::string> writable = fuzzer_folders(*argc, *argv);
    writable.emplace_back(s_root);
    enter_namespaces();
    confine_writes(writable);
    start_kernel();
    // A run that ends normally takes its files with it; a failing one leaves them.
    std::atexit([] {
        print_growth();
        std::error_code ec;
        std::filesystem::remove_all(s_root, ec);
    });
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sched_testing_settime(s_now);
    const long long start = s_heap.load();
    s_peak.store(start);
    void *patcher = s_text ? load_text(data, size) : load_json(data, size);
    sched_testing_advance(s_now + kServedMs);
    const bool capped = unwatch_run();
    if (patcher)
        object_free(patcher);
    sched_testing_pump();
    drop_queue();
    if (!capped)
        note_growth(s_peak.load() - start, size);
    s_now += kSpacingMs;
    return 0;
}
