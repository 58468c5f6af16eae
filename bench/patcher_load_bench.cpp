// Loading generated patcher files of 1,000 and 10,000 object boxes of a
// cheap class, each corded to the next, by fileload, then freeing them;
// and the stages apart: reading the text, parsing it, making the boxes,
// making the cords (with cords less without), the load-bang run, freeing the
// document after the patcher was made from it, and freeing the patcher.
#include "bench_scratch.h"

#include "core/containers/free_prefetch.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/loadbang_queue.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/json.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// Generates patcher files in a scratch folder and times their loading, whole and in stages. The
// stages follow the path of a load: generated writes the file, read_text fetches it, parse turns
// the text into a document, and jpatcher_load_fromdictionary makes the patcher from that. A stage
// benchmark prepares what comes before its stage outside the timing, either ahead of the loop or
// with the clock paused. setup must run before the first patcher is made, since it registers the
// class the boxes name in their text; the files, the scratch path and the class are then kept for
// the whole process.
struct cheap {
    t_object ob;
    void *outlet;
};

t_class *s_cheap = nullptr;

void setup()
{
    // The static initializer runs the lambda once per process, however many benchmarks call setup.
    // Engine and patcher parts come up before the class is registered.
    static const bool done = [] {
        zov_bench::init();
        zov_patcher_init();
        zov_patcher_internals_init();
        // The constructor looks up s_cheap when a box is made, not when the lambda is written, so
        // it works although s_cheap is set a few lines further down. No box may be made before
        // that assignment.
        t_class *c = class_new("loadbenchobj", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                   auto *x = static_cast<cheap *>(object_alloc(s_cheap));
                                   if (x)
                                       x->outlet = outlet_new(x, nullptr);
                                   return x;
                               }),
                               nullptr, sizeof(cheap), nullptr, ATOM_VARARGS, 0);
        // A bang goes straight out of the outlet, so along the chain of cords it passes from box
        // to box to the last one.
        class_addmethod(c, fn_cast<method>(+[](cheap *x) { outlet_bang(x->outlet); }), "bang", 0);
        class_register(_sym_box, c);
        s_cheap = c;
        return true;
    }();
    (void)done;
}

// The file's name in the scratch folder, written on first use.
std::string generated(long count, bool cords)
{
    // The name carries both the size and the cords, as in load1000c.zovpat and load1000.zovpat, so
    // the two shapes never overwrite each other.
    std::string name = "load" + std::to_string(count) + (cords ? "c" : "") + ".zovpat";
    static std::map<std::string, bool> written;
    // Looking up an unknown name adds it as false, and it turns true once the file is written. The
    // record lives in memory, so a new process writes its files again rather than relying on old
    // ones.
    if (written[name])
        return name;
    std::ofstream f(zov_bench::scratch() + "/" + name);
    f << "{\n \"patcher\" : {\n  \"fileversion\" : 1,\n  \"boxes\" : [\n";
    for (long i = 1; i <= count; ++i)
        f << "   { \"box\" : { \"id\" : \"obj-" << i
          << "\", \"zovclass\" : \"newobj\", \"text\" : \"loadbenchobj\", \"numinlets\" : 1, \"numoutlets\" : 1,"
             " \"patching_rect\" : [ 10.0, "
          << 10 * i << ".0, 90.0, 22.0 ] } }" << (i < count ? ",\n" : "\n");
    f << "  ],\n  \"lines\" : [\n";
    // Without cords the loop body never runs and "lines" stays an empty array, while the boxes are
    // written just the same. With cords, count boxes give count - 1 lines, and the last has no
    // comma after it, as JSON requires.
    for (long i = 1; cords && i < count; ++i)
        f << "   { \"patchline\" : { \"source\" : [ \"obj-" << i << "\", 0 ], \"destination\" : [ \"obj-" << i + 1
          << "\", 0 ] } }" << (i + 1 < count ? ",\n" : "\n");
    f << "  ]\n }\n}\n";
    written[name] = true;
    return name;
}

short scratch_path()
{
    // Resolved on the first call and kept, so further calls inside the timed loops cost no path
    // lookup.
    static const short path = [] {
        short id = 0;
        char leaf[512];
        path_frompathname(zov_bench::scratch().c_str(), &id, leaf);
        return id;
    }();
    return path;
}

std::string read_text(const std::string &name)
{
    t_filehandle f = nullptr;
    std::string text;
    // A file that can't be opened gives an empty string.
    if (path_opensysfile(name.c_str(), scratch_path(), &f, PATH_READ_PERM) != 0)
        return text;
    // The handle starts empty and the read sizes it to the text, so its size is asked for only
    // afterwards.
    t_handle h = sysmem_newhandle(0);
    sysfile_readtextfile(f, h, 0, TEXT_NULL_TERMINATE);
    sysfile_close(f);
    text.assign(*h, sysmem_handlesize(h));
    sysmem_freehandle(h);
    return text;
}

t_object *parse(const std::string &text)
{
    t_jsonreader *reader = jsonreader_new();
    t_atom result;
    // Set beforehand, so that a parse that leaves the atom untouched is seen as no object and
    // gives nullptr instead of a stray pointer.
    result.a_type = ATOM_NONE;
    jsonreader_parse_len(reader, text.c_str(), static_cast<long>(text.size()), &result);
    object_free(reader);
    return result.a_type == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(&result)) : nullptr;
}

void BM_load_and_free(benchmark::State &state)
{
    setup();
    std::string name = generated(state.range(0), true);
    for (auto _ : state) {
        void *p = fileload(name.c_str(), scratch_path());
        benchmark::DoNotOptimize(p);
        object_free(p);
    }
}

void BM_stage_read(benchmark::State &state)
{
    setup();
    std::string name = generated(state.range(0), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_text(name));
}

void BM_stage_parse(benchmark::State &state)
{
    setup();
    std::string text = read_text(generated(state.range(0), true));
    // The figure covers parsing and freeing the document together, as the free isn't paused here.
    for (auto _ : state)
        object_free(parse(text));
}

// The patcher made from a parsed document; with cords or without.
void make_patchers(benchmark::State &state, bool cords)
{
    setup();
    std::string name = generated(state.range(0), cords);
    std::string text = read_text(name);
    for (auto _ : state) {
        state.PauseTiming();
        t_object *doc = parse(text);
        state.ResumeTiming();
        // Only this call is timed. It leaves the document with the caller, which frees it below.
        // Run with and without cords, the difference between the two results is the cost of making
        // the cords.
        void *p = jpatcher_load_fromdictionary(name.c_str(), scratch_path(), doc, 0, nullptr);
        state.PauseTiming();
        object_free(p);
        object_free(doc);
        state.ResumeTiming();
    }
}

void BM_stage_boxes(benchmark::State &state)
{
    make_patchers(state, false);
}

void BM_stage_boxes_and_cords(benchmark::State &state)
{
    make_patchers(state, true);
}

// Freeing the parsed document after its patcher was made from it, as a
// load does: by then the document is cold.
void BM_stage_docfree(benchmark::State &state)
{
    setup();
    std::string name = generated(state.range(0), true);
    std::string text = read_text(name);
    for (auto _ : state) {
        state.PauseTiming();
        t_object *doc = parse(text);
        // Making the patcher goes through the boxes and cords after the document was parsed, which
        // is what pushes the document out of the caches before it is freed. Unlike in
        // make_patchers, the patcher outlives its document here.
        void *p = jpatcher_load_fromdictionary(name.c_str(), scratch_path(), doc, 0, nullptr);
        state.ResumeTiming();
        {
            // The inner braces end this object right after the document is freed, so its whole
            // life counts in the timing and the patcher's free below happens outside it.
            free_prefetch_scope cold;
            object_free(doc);
        }
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
}

void BM_stage_loadbang(benchmark::State &state)
{
    setup();
    // One patcher serves all iterations; loading and freeing it stay outside the loop.
    void *p = fileload(generated(state.range(0), true).c_str(), scratch_path());
    for (auto _ : state) {
        // Raised before each run, so that the runs don't share one serial number.
        sched_raiseserialno();
        loadbang_patcher(static_cast<t_object *>(p));
    }
    object_free(p);
}

void BM_stage_free(benchmark::State &state)
{
    setup();
    std::string name = generated(state.range(0), true);
    // Freeing uses the patcher up, so a new one is loaded off the clock for each round.
    for (auto _ : state) {
        state.PauseTiming();
        void *p = fileload(name.c_str(), scratch_path());
        state.ResumeTiming();
        object_free(p);
    }
}

}

// The Arg values reach the functions as state.range(0), the number of boxes in the generated file.
BENCHMARK(BM_load_and_free)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_read)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_parse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_boxes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_boxes_and_cords)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_docfree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_loadbang)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stage_free)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
