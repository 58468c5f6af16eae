// Writing one control frame against the engine's JSON writer on the same
// dictionary (the frame adds the prefix and one copy), in the same run; and
// messages per second through a real child of the system's node, each one
// sent to the echoing fixture script and waited for back.
#include "child/node_child_process_interface.h"
#include "manager/node_process_manager.h"
#include "protocol/zovnode_frame.h"

#include "node_fixture.h"
#include "objects/network/connection_classes.h"
#include "zov/atom.h"

#include "zov/dictionary.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void start()
{
    // The static makes the kernel start once, whichever benchmark is run first.
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)started;
}

// An outlet request as a script sends it: type, uid, status and a payload
// of a few values.
t_dictionary *control_message()
{
    // Built from the inside out: the description goes into the payload and the payload into the
    // message. The caller frees the returned dictionary only.
    t_dictionary *p = dictionary_new();
    dictionary_appendsym(p, gensym("id"), gensym("c1234_1"));
    dictionary_appendlong(p, gensym("pid"), 4321);
    t_dictionary *description = dictionary_new();
    dictionary_appendstring(description, gensym("control"), "/tmp/n4z.connections/c1234_1_ctl");
    dictionary_appenddictionary(p, gensym("socketDescription"), reinterpret_cast<t_object *>(description));
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("start"));
    dictionary_appendsym(d, gensym("uid"), gensym("u123000456"));
    dictionary_appendlong(d, gensym("status"), 74);
    dictionary_appenddictionary(d, gensym("payload"), reinterpret_cast<t_object *>(p));
    return d;
}

void BM_control_frame(benchmark::State &state)
{
    start();
    t_dictionary *d = control_message();
    // Kept outside the loop so that its storage can serve again from one pass to the next.
    std::string frame;
    for (auto _ : state) {
        zovnode_frame_encode(d, frame);
        benchmark::DoNotOptimize(frame.data());
    }
    object_free(d);
}
BENCHMARK(BM_control_frame);

void BM_jsonwriter_same_dictionary(benchmark::State &state)
{
    start();
    t_dictionary *d = control_message();
    for (auto _ : state) {
        // A new writer is made and freed in each pass, so its set-up is part of the time the frame
        // is compared with.
        t_jsonwriter *w = jsonwriter_new();
        w->format = 0;
        jsonwriter_writedictionary(w, d);
        t_handle h = nullptr;
        jsonwriter_getoutput(w, &h);
        benchmark::DoNotOptimize(h);
        object_free(w);
    }
    object_free(d);
}
BENCHMARK(BM_jsonwriter_same_dictionary);

// Counts the script's outlet values.
struct echo_counter {
    // Guards both values below. The callbacks change them under it and then notify, and the
    // waiting side reads them under it too.
    std::mutex lock;
    std::condition_variable changed;
    long outlets = 0;
    bool connected = false;
};

void on_state(node_child_process_interface *, t_symbol *state, void *data)
{
    auto *c = static_cast<echo_counter *>(data);
    std::lock_guard<std::mutex> hold(c->lock);
    // Follows the latest state, so any state but "connected" turns it off again. Symbols are
    // unique for each name, which makes comparing pointers enough.
    c->connected = state == gensym("connected");
    c->changed.notify_all();
}

void on_data(node_child_process_interface *, t_symbol *type, t_symbol *, t_atom_long, t_dictionary *, void *data)
{
    // Other types from the child must not be counted, or the round trip would take one of them for
    // an echo.
    if (type != gensym("outlet"))
        return;
    auto *c = static_cast<echo_counter *>(data);
    std::lock_guard<std::mutex> hold(c->lock);
    ++c->outlets;
    c->changed.notify_all();
}

void on_output(node_child_process_interface *, t_symbol *, const char *, long, void *) {}
void on_error(node_child_process_interface *, t_symbol *, t_symbol *, t_dictionary *, void *) {}

// Waits, serving the main-thread queues, until done() or ten seconds.
template <class F>
bool wait_serving(F done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the time limit, so one that already holds returns true at
    // once, without a sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // The caller is the thread that serves these queues, so work put off to them would stand
        // still if it only slept.
        nodescript_test::serve_main_queues();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The manager and one running child, made once for every run of the
// benchmark (the manager's class is registered once per process) and
// undone at exit.
struct echo_session {
    std::string folder = "/tmp/n4zbXXXXXX"; // short: socket paths have a length limit
    t_object *app = nullptr;
    // The interface is given this member's address, so it has to outlive x; the destructor frees x
    // in its body, before any member goes.
    echo_counter counter;
    node_child_process_interface *x = nullptr;
    bool running = false;

    // Each step needs the one before it, and a failure returns early with running still false,
    // which the benchmark checks before it uses the session.
    echo_session()
    {
        start();
        connection_classes_init();
        // Writes the real name over the X's inside the string itself, so folder holds the
        // directory's path from here on.
        if (!mkdtemp(folder.data()))
            return;
        // Set before the manager starts, so that what it and its child look up as the temporary
        // directory is this folder.
        setenv("TMPDIR", folder.c_str(), 1);
        app = nodescript_test::make_test_app();
        gensym("zov")->s_thing = app;
        node_process_manager_initclass();
        if (!wait_serving([] { return node_process_manager_isrunning(node_process_manager_singleton()) != 0; }))
            return;
        const std::string script = std::string(ZOV_NODESCRIPT_FIXTURES) + "/echo.js";
        x = node_child_process_interface_new(nullptr, gensym(script.c_str()), on_state, on_data, on_output, on_error,
                                             &counter);
        // Three steps in order, each tried only if the last succeeded: the interface reports
        // "connected", the start call returns 0, and the process is seen to run. The lock is held
        // only for the moment of each test, so on_state can get in between.
        running = wait_serving([&] {
            std::lock_guard<std::mutex> hold(counter.lock);
            return counter.connected;
        }) && node_child_process_interface_start(x, 0, 0, nullptr, nullptr, 0, nullptr, 0, nullptr) == 0 &&
                  wait_serving([&] { return node_child_process_interface_is_process_running(x); });
    }
    ~echo_session()
    {
        // Taken down from the child upwards: the interface, the manager, the application object,
        // and last the folder they used.
        node_child_process_interface_free(x);
        node_process_manager_release();
        gensym("zov")->s_thing = nullptr;
        if (app)
            object_free(app);
        std::filesystem::remove_all(folder);
    }
};

void BM_round_trip_through_a_child(benchmark::State &state)
{
    // The library may call this function several times while it settles on an iteration count; the
    // static keeps one child for all of them.
    static echo_session session;
    if (!session.running) {
        state.SkipWithError("the child did not start");
        return;
    }
    echo_counter &counter = session.counter;
    t_atom value;
    atom_setlong(&value, 7);
    long expected;
    {
        std::lock_guard<std::mutex> hold(counter.lock);
        // Echoes of earlier runs are still in the count, so this run goes on from there. If 100
        // have come back, its first message waits for 101.
        expected = counter.outlets;
    }
    long sent = 0;
    for (auto _ : state) {
        ++expected;
        ++sent;
        // Sent without holding the lock, which on_data needs. An echo that arrives before the wait
        // begins is not lost, because the wait tests the count first.
        node_child_process_interface_inlet(session.x, 1, &value);
        std::unique_lock<std::mutex> hold(counter.lock);
        if (!counter.changed.wait_for(hold, std::chrono::seconds(5), [&] { return counter.outlets >= expected; })) {
            state.SkipWithError("a message did not come back");
            break;
        }
    }
    state.SetItemsProcessed(sent);
}
// Most of a round trip is spent waiting for another process, which this process's CPU time would
// leave out.
BENCHMARK(BM_round_trip_through_a_child)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
