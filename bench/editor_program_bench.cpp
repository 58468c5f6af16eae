// The editing program as a user starts it, under a display, on a HOME of its
// own whose Zov folder holds 10,000 patchers (100 folders of 100): the time
// to its first window and to the end of the index's crawl, on the fresh HOME
// and on a second start, which finds every folder unchanged.
//   scripts/with-display build/opt/bench/editor_program_bench [PROGRAM]
// PROGRAM defaults to the test tree's editing program beside this bench.
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// Starts a separate program twice on one temporary home folder and watches it from outside: the X
// server shows its windows, and its log shows this text once the index is done. main writes the
// patchers, calls run twice, prints both sets of figures and deletes the folder. The order of the
// two runs matters, since the second finds whatever the first left in that home. Each run waits
// for its process to end before returning, so the two starts never overlap.
constexpr const char *k_indexed = "Zov: zovdb update complete";

// A file that does not exist yet gives an empty string, so run can poll for the log before the
// program has created it.
std::string read_file(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double ms_since(clock_type::time_point start)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Forks, and changes the environment in the child only, so the bench's own HOME stays as it was.
// The caller has to wait for the returned process.
pid_t start(const std::string &program, const fs::path &home, const fs::path &logs)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
        // Nothing here creates this folder, so the system's shared data folders stay out of the
        // program's search path.
        setenv("XDG_DATA_DIRS", (home / "missing").c_str(), 1);
        setenv("ZOV_LOG_FOLDER", (logs.string() + "/").c_str(), 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
            _exit(127);
        // execl returns only when it fails, so the _exit after it is reached only then. _exit
        // leaves the parent's buffered output and exit handlers alone, which exit would run a
        // second time.
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// The program's viewable top-level windows.
std::vector<Window> windows(Display *d)
{
    std::vector<Window> out;
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &list, &n) && list) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a{};
            // The width test leaves out tiny helper windows: a mapped window 10 pixels wide does
            // not count as the first window.
            if (XGetWindowAttributes(d, list[i], &a) && a.map_state == IsViewable && a.width > 50)
                out.push_back(list[i]);
        }
        // Xlib allocates the list of children, and the caller has to release it with XFree.
        XFree(list);
    }
    return out;
}

// Milliseconds from the start of the process; -1 stays in place when the event was not seen.
struct start_figures {
    double first_window = -1, indexed = -1;
};

start_figures run(const std::string &program, const fs::path &home)
{
    start_figures f;
    // Each run takes the next rand value for its log folder, so the finished message of the first
    // run does not end the second at once.
    const fs::path logs = home / ("logs" + std::to_string(getpid()) + std::to_string(rand()));
    fs::create_directories(logs);
    // The display is opened before the clock starts, so connecting to it is not part of the
    // figures, while fork and exec are.
    Display *d = XOpenDisplay(nullptr);
    const auto started = clock_type::now();
    const pid_t pid = start(program, home, logs);
    Window first = 0;
    // Gives up after ten minutes and leaves indexed at -1, which main turns into exit code 1.
    while (ms_since(started) < 600000) {
        if (!first) {
            const std::vector<Window> now = windows(d);
            if (!now.empty()) {
                first = now.front();
                f.first_window = ms_since(started);
            }
        }
        // Ends the run even if no window has been seen; first_window is then still -1.
        if (read_file(logs / "zov.log").find(k_indexed) != std::string::npos) {
            f.indexed = ms_since(started);
            break;
        }
        // The pause, together with the log read and window query of each pass, sets how finely the
        // figures resolve: no better than about 1 ms.
        usleep(1000);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(d);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Without an argument the path is taken from the bench's own: build/opt/bench/x leads to
    // build/opt/tests/fixtures/programs/editor/zov.
    const std::string program = argc > 1 ? argv[1]
                                          : (fs::path(argv[0]).parent_path() / "../tests/fixtures/programs/editor/zov")
                                                .lexically_normal()
                                                .string();
    if (!getenv("DISPLAY") || !fs::exists(program)) {
        std::fprintf(stderr, "usage: scripts/with-display %s [PROGRAM] (needs the editing program and a display)\n",
                     argv[0]);
        return 2;
    }
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/zov-editor-bench-XXXXXX";
    const fs::path home = mkdtemp(pattern);
    const std::string patcher = R"({"patcher": {"fileversion": 1, "rect": [0.0, 0.0, 200.0, 100.0], "boxes": [)"
                                R"({"box": {"id": "obj-1", "zovclass": "newobj", "text": "print",)"
                                R"( "patching_rect": [10.0, 10.0, 40.0, 22.0]}}], "lines": []}})";
    for (int folder = 0; folder < 100; ++folder) {
        const fs::path dir = home / "Documents/Zov 9/Library" / ("set" + std::to_string(folder));
        fs::create_directories(dir);
        // Numbers run on across folders, so no name occurs twice: folder 3, file 7 is patcher307.
        for (int i = 0; i < 100; ++i)
            std::ofstream(dir / ("patcher" + std::to_string(folder * 100 + i) + ".zovpat")) << patcher;
    }
    const start_figures fresh = run(program, home);
    const start_figures again = run(program, home);
    std::printf("fresh HOME, 10,000 patchers: first window %.0f ms, index ready %.0f ms\n", fresh.first_window,
                fresh.indexed);
    std::printf("second start: first window %.0f ms, index ready %.0f ms\n", again.first_window, again.indexed);
    fs::remove_all(home);
    return fresh.indexed < 0 || again.indexed < 0 ? 1 : 0;
}
