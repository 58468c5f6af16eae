// Writing one control frame against the engine's JSON writer on the same
// dictionary (the frame adds the prefix and one copy), in the same run.
#include "protocol/zovnode_frame.h"

#include "zov/dictionary.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void start()
{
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

} // namespace
