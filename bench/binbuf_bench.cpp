// Message buffers over a large message text: atoms per second read from
// text, evaluated to a receiver, and written back as text; and 100,000
// atoms written to and read from files in the old binary form and as text.
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Builds message text of 12 atoms a line and times a buffer reading it, evaluating it to a bound
// receiver, writing it back as text, and going to and from files. The shared text is made on first
// use and starts the kernel as it does so, so it has to be asked for before buffers, classes or
// symbols are made. The file benchmarks share one buffer and one folder, both built once and kept
// until exit. Rates are in atoms, counted from the buffers themselves.
constexpr int k_lines = 10000;

// 120,000 atoms of message-file text: receivers, selectors, numbers,
// dollar arguments, a quoted symbol, commas and semicolons.
const std::string &large_text()
{
    static const std::string text = [] {
        // The kernel start sits in this initializer, so it runs once, before the first caller gets
        // the text.
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        std::string t;
        for (int i = 0; i < k_lines; ++i)
            t += "bench_rcv set 60 127 0.5 cutoff $1 $2-freq, \"two words\" " + std::to_string(i) + ";\n";
        return t;
    }();
    return text;
}

t_handle text_handle_of(const std::string &text)
{
    // The handle holds exactly the characters of the text, with no closing zero, so callers pass
    // the length along with it. The caller frees the handle.
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
}

long s_messages = 0;

// Bound as "anything", so it takes messages of whatever selector; it counts messages, not atoms.
void *count_message(void *x, t_symbol *, long, t_atom *)
{
    ++s_messages;
    return x;
}

// A receiver bound to "bench_rcv" that counts what it gets.
void *bound_receiver()
{
    static void *x = [] {
        t_class *c = class_new("bench_binbuf_receiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(count_message)), "anything",
                        ATOM_VARARGS, 0);
        class_register(gensym("nobox"), c);
        void *o = object_alloc(c);
        // Binding is done by pointing the symbol's s_thing at the object. The object is made once
        // and kept for the whole run, so the pointer stays good across repeated benchmark calls.
        gensym("bench_rcv")->s_thing = o;
        return o;
    }();
    return x;
}

void BM_binbuf_text_large(benchmark::State &state)
{
    const std::string &text = large_text();
    t_handle h = text_handle_of(text);
    t_binbuf *b = binbuf_new();
    int64_t atoms = 0;
    for (auto _ : state) {
        binbuf_text(b, h, static_cast<long>(text.size()));
        // Counting happens inside the timed loop, so its cost is part of the result.
        atoms += binbuf_countatoms(b);
    }
    state.SetItemsProcessed(atoms);
    freeobject(reinterpret_cast<t_object *>(b));
    sysmem_freehandle(h);
}
BENCHMARK(BM_binbuf_text_large)->Unit(benchmark::kMillisecond);

void BM_binbuf_eval_large(benchmark::State &state)
{
    const std::string &text = large_text();
    // Needs the kernel, which fetching the text has just started, and must come before the
    // evaluation, as the lines are addressed to bench_rcv.
    bound_receiver();
    t_handle h = text_handle_of(text);
    t_binbuf *b = binbuf_new();
    binbuf_text(b, h, static_cast<long>(text.size()));
    // These fill the dollar arguments of each line: $1 becomes 440 and $2-freq becomes osc-freq.
    t_atom args[2];
    atom_setlong(args, 440);
    atom_setsym(args + 1, gensym("osc"));
    int64_t atoms = 0;
    // The library may call this function several times while it settles on an iteration count, so
    // the global counter is cleared for each call; otherwise the message rate would include
    // earlier runs.
    s_messages = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(binbuf_eval(b, 2, args, nullptr));
        // Adds the atoms stored in the buffer, not those delivered to the receiver.
        atoms += binbuf_countatoms(b);
    }
    state.SetItemsProcessed(atoms);
    state.counters["messages"] = benchmark::Counter(static_cast<double>(s_messages), benchmark::Counter::kIsRate);
    freeobject(reinterpret_cast<t_object *>(b));
    sysmem_freehandle(h);
}
BENCHMARK(BM_binbuf_eval_large)->Unit(benchmark::kMillisecond);

void BM_binbuf_totext_large(benchmark::State &state)
{
    const std::string &text = large_text();
    t_handle h = text_handle_of(text);
    t_binbuf *b = binbuf_new();
    binbuf_text(b, h, static_cast<long>(text.size()));
    // One handle, empty at first, serves all passes and is freed after the loop.
    t_handle out = sysmem_newhandle(0);
    int64_t atoms = 0;
    for (auto _ : state) {
        long size = 0;
        binbuf_totext(b, out, &size);
        benchmark::DoNotOptimize(size);
        atoms += binbuf_countatoms(b);
    }
    state.SetItemsProcessed(atoms);
    sysmem_freehandle(out);
    freeobject(reinterpret_cast<t_object *>(b));
    sysmem_freehandle(h);
}
BENCHMARK(BM_binbuf_totext_large)->Unit(benchmark::kMillisecond);

// A folder of its own for the file benchmarks, removed at exit.
struct bench_folder {
    std::string posix;
    short id = 0;

    bench_folder()
    {
        char templ[] = "/tmp/zov-binbuf-bench-XXXXXX";
        posix = mkdtemp(templ) ? templ : "";
        char name[MAX_PATH_CHARS];
        // The empty test comes first, so a failed mkdtemp never reaches the path lookup. A nonzero
        // result from the lookup also aborts, since the file benchmarks can't run without a folder
        // id.
        if (posix.empty() || path_frompathname(posix.c_str(), &id, name))
            std::abort();
    }
    ~bench_folder()
    {
        // The error_code form keeps a failed removal from throwing out of a destructor that runs
        // at exit. An empty path can't get here, because the constructor aborts on one.
        std::error_code ec;
        std::filesystem::remove_all(posix, ec);
    }
};

constexpr int k_file_lines = 8334; // 12 atoms a line: 100,008 atoms

// The buffer the file benchmarks write, and its folder.
t_binbuf *file_atoms(short *folder)
{
    static bench_folder f;
    static t_binbuf *b = [] {
        // Called only for its side effect of starting the kernel; the text itself is not used, as
        // the file text has its own line count.
        large_text();
        std::string t;
        for (int i = 0; i < k_file_lines; ++i)
            t += "bench_rcv set 60 127 0.5 cutoff $1 $2-freq, \"two words\" " + std::to_string(i) + ";\n";
        t_handle h = text_handle_of(t);
        t_binbuf *x = binbuf_new();
        binbuf_text(x, h, static_cast<long>(t.size()));
        sysmem_freehandle(h);
        return x;
    }();
    *folder = f.id;
    return b;
}

void BM_binbuf_write_file(benchmark::State &state)
{
    short folder;
    t_binbuf *b = file_atoms(&folder);
    // The benchmark argument picks the form: 1 writes binary, 0 writes text.
    const short binary = static_cast<short>(state.range(0));
    for (auto _ : state)
        if (binbuf_write(b, "written", folder, binary))
            state.SkipWithError("write failed");
    // Writing leaves the buffer's atoms as they are, so one count times the passes is enough.
    state.SetItemsProcessed(state.iterations() * binbuf_countatoms(b));
}
BENCHMARK(BM_binbuf_write_file)->ArgName("binary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Binary reading needs no tokenizer: it is to be at least as fast as text.
void BM_binbuf_read_file(benchmark::State &state)
{
    short folder;
    t_binbuf *b = file_atoms(&folder);
    const short binary = static_cast<short>(state.range(0));
    const char *name = binary ? "read.zovb" : "read.txt";
    // Written once before the loop, so only reading is timed. The two forms have their own file
    // names and don't overwrite each other.
    binbuf_write(b, name, folder, binary);
    t_binbuf *in = binbuf_new();
    int64_t atoms = 0;
    for (auto _ : state) {
        if (binbuf_read(in, name, folder, binary))
            state.SkipWithError("read failed");
        atoms += binbuf_countatoms(in);
    }
    // Compares the count after the last read with the source buffer. It catches lost or extra
    // atoms, but not atoms whose values changed.
    if (binbuf_countatoms(in) != binbuf_countatoms(b))
        state.SkipWithError("atoms lost");
    state.SetItemsProcessed(atoms);
    freeobject(reinterpret_cast<t_object *>(in));
}
BENCHMARK(BM_binbuf_read_file)->ArgName("binary")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}
