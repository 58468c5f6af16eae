// The OSCQuery server with 1,000 parameters: GET / over loopback (curl on
// another thread while this, the main thread, serves the queue as the
// application does) against the in-process answer, which fills the
// "oscquery" dictionaries and writes their JSON.
#include "bench/bench_osc.h"
#include "core/sched/timing/sched_testing.h"
#include "platform/oscquery/nesvara.h"
#include "zov/hashtab.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

void kernel()
{
    static bool started = [] {
        zov_bench::osc_kernel();
        sched_testing_begin();
        // curl's global setup runs here, before any client thread exists.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)started;
}

struct served_patcher : zov_bench::osc_patcher {
    t_object *server = nullptr;
    long port = 0;

    // The comma expression runs kernel() before the base class is constructed, which a call in the
    // body would be too late for.
    explicit served_patcher(long n) : zov_bench::osc_patcher((kernel(), n))
    {
        hashtab *sources = hashtab_new(1049);
        hashtab_storeflags(sources, reinterpret_cast<t_symbol *>(info), info, 2);
        // The table is hung on the symbol before the server is created and enabled.
        gensym("###OSCQuery_sources###")->s_thing = reinterpret_cast<t_object *>(sources);
        nesvara_initclass();
        t_atom a;
        atom_setlong(&a, 0);
        server = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("nesvara"), 1, &a));
        // The object was given 0 as its argument, so the port for the URL is read back from its
        // attribute.
        port = static_cast<long>(object_attr_getlong(server, gensym("port")));
        object_method(server, gensym("oscqueryenable"), reinterpret_cast<void *>(1));
    }
};

served_patcher &served()
{
    // Built at first use and shared by both benchmarks. It is never deleted, so no teardown runs
    // at exit.
    static served_patcher *p = new served_patcher(1000);
    return *p;
}

// curl may deliver one response in several pieces, hence the append. Returning anything other than
// the full byte count would make curl abort the transfer.
size_t keep(char *data, size_t size, size_t count, void *out)
{
    static_cast<std::string *>(out)->append(data, size * count);
    return size * count;
}

void BM_get_root_over_loopback(benchmark::State &state)
{
    served_patcher &p = served();
    CURL *curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(p.port) + "/";
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        body.clear();
        std::atomic<bool> done{false};
        // curl_easy_perform blocks until the response is in, while the queue is served on this
        // thread, so the request needs a thread of its own. Starting and joining it is part of the
        // measured time.
        std::thread client([&] {
            curl_easy_perform(curl);
            done = true;
        });
        // Pumps without sleeping until the client sets the flag, which is atomic because two
        // threads use it.
        while (!done)
            sched_testing_pump();
        client.join();
    }
    state.counters["bytes"] = static_cast<double>(body.size());
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_get_root_over_loopback)->Unit(benchmark::kMillisecond);

void BM_answer_in_process(benchmark::State &state)
{
    // Called only for its effect: the parameters and the server must exist before a request is
    // answered.
    served();
    size_t bytes = 0;
    for (auto _ : state) {
        nesvara_answer a = nesvara_answer_request("/", false, "127.0.0.1");
        bytes = a.body.size();
        benchmark::DoNotOptimize(a.body.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_answer_in_process)->Unit(benchmark::kMillisecond);

} // namespace
