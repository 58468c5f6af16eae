// Reading and writing a patcher-like document of 10,000 boxes, in bytes of
// JSON text per second.
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/json.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds one large patcher document in memory, writes it to text once, and uses the pair as input
// for three timings: parsing the text, writing the built dictionary, and writing the dictionary
// that a parse returns. The document is made on first use and shared by all three, so they work
// from the same content. Making it also starts the core, which has to happen before the first
// symbol or dictionary is created.
void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)started;
}

// Neither caller frees the array: it goes straight into a dictionary.
t_atomarray *numbers(std::initializer_list<double> values)
{
    t_atomarray *aa = atomarray_new(0, nullptr);
    for (double v : values) {
        t_atom a;
        atom_setfloat(&a, v);
        atomarray_appendatom(aa, &a);
    }
    return aa;
}

// A box as saved: id, class text, ports, rectangles, a few attributes and
// a message with separators.
t_dictionary *make_box(int i)
{
    // Returns the box inside a wrapper dictionary under the key "box", the shape of one entry in
    // the "boxes" list. Two thirds of the entries are "newobj": of 10,000, the 3334 whose index
    // divides by 3 are "message".
    t_dictionary *box = dictionary_new();
    std::string id = "obj-" + std::to_string(i);
    dictionary_appendstring(box, gensym("id"), id.c_str());
    dictionary_appendstring(box, gensym("zovclass"), i % 3 ? "newobj" : "message");
    dictionary_appendlong(box, gensym("numinlets"), 2);
    dictionary_appendlong(box, gensym("numoutlets"), 1);
    t_atom outlettype;
    atom_setsym(&outlettype, gensym(""));
    dictionary_appendatoms(box, gensym("outlettype"), 1, &outlettype);
    // Odd indices give a fractional second value, even ones a whole number: box 1 has 11, 20.5,
    // 61, 22 and box 2 has 12, 41, 61, 22.
    dictionary_appendatomarray(box, gensym("patching_rect"),
                               reinterpret_cast<t_object *>(numbers({10.0 + i, 20.5 * i, 61.0, 22.0})));
    // Uses the same test as "zovclass" above, so the text with the comma, semicolon and $1 falls
    // on the message boxes.
    dictionary_appendstring(box, gensym("text"), i % 3 ? "pack 0 0. sym" : "set $1, bang; r foo");
    dictionary_appendfloat(box, gensym("fontsize"), 12.0);
    dictionary_appendsym(box, gensym("fontname"), gensym("Arial"));
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(box));
    return wrapper;
}

t_dictionary *make_patcher(int boxes)
{
    t_dictionary *patcher = dictionary_new();
    dictionary_appendlong(patcher, gensym("fileversion"), 1);
    dictionary_appendatomarray(patcher, gensym("rect"),
                               reinterpret_cast<t_object *>(numbers({34.0, 87.0, 1200.0, 800.0})));
    // Unlike the number arrays, this one holds objects, and after the loop its atoms are the only
    // references to the wrappers kept here, hence the ownership flag.
    t_atomarray *list = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (int i = 0; i < boxes; ++i) {
        t_atom a;
        atom_setobj(&a, make_box(i));
        atomarray_appendatom(list, &a);
    }
    dictionary_appendatomarray(patcher, gensym("boxes"), reinterpret_cast<t_object *>(list));
    t_dictionary *doc = dictionary_new();
    dictionary_appenddictionary(doc, gensym("patcher"), reinterpret_cast<t_object *>(patcher));
    return doc;
}

struct document {
    t_dictionary *dict;
    std::string text;
};

// The dictionary is kept beside its text because the write case needs the first and the read case
// the second; both last for the whole process.
const document &patcher_document()
{
    static document doc = [] {
        start();
        document d{make_patcher(10000), {}};
        t_jsonwriter *w = jsonwriter_new();
        jsonwriter_writedictionary(w, d.dict);
        t_handle h = nullptr;
        jsonwriter_getoutput(w, &h);
        // Copies the characters into the string, up to the terminating zero, before the writer is
        // freed.
        d.text = *h;
        object_free(w);
        return d;
    }();
    return doc;
}

void BM_json_read_patcher(benchmark::State &state)
{
    const document &doc = patcher_document();
    t_jsonreader *r = jsonreader_new();
    for (auto _ : state) {
        t_atom a;
        // The atom is set by the parse alone, so its type is looked at only once the parse has
        // returned 0.
        if (jsonreader_parse_len(r, doc.text.data(), static_cast<long>(doc.text.size()), &a) != 0 ||
            a.a_type != ATOM_OBJECT) {
            state.SkipWithError("the document did not parse");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        state.PauseTiming();
        // Each parse yields a whole new tree. It is freed in every pass so that memory does not
        // pile up, with the timer stopped so that only the parse counts.
        object_free(a.a_w.w_obj);
        state.ResumeTiming();
    }
    object_free(r);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.text.size()));
}
BENCHMARK(BM_json_read_patcher)->Unit(benchmark::kMillisecond);

void BM_json_write_patcher(benchmark::State &state)
{
    const document &doc = patcher_document();
    for (auto _ : state) {
        // A new writer for each pass starts with no output from the last one; making and freeing
        // it is part of the measured time.
        t_jsonwriter *w = jsonwriter_new();
        jsonwriter_writedictionary(w, doc.dict);
        benchmark::DoNotOptimize(w->w_length);
        object_free(w);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.text.size()));
}
BENCHMARK(BM_json_write_patcher)->Unit(benchmark::kMillisecond);

// The same document as the reader gives it back, laid out in memory as a
// patcher file read from disk is.
void BM_json_write_read_patcher(benchmark::State &state)
{
    static t_dictionary *read = [] {
        const document &doc = patcher_document();
        t_jsonreader *r = jsonreader_new();
        t_atom a;
        // The parse result is not checked below, so the atom starts as a null object: if a failed
        // parse leaves it untouched, the type test passes and read is still null, which ends the
        // case before its loop.
        atom_setobj(&a, nullptr);
        jsonreader_parse_len(r, doc.text.data(), static_cast<long>(doc.text.size()), &a);
        object_free(r);
        return a.a_type == ATOM_OBJECT ? static_cast<t_dictionary *>(a.a_w.w_obj) : nullptr;
    }();
    if (!read) {
        state.SkipWithError("the document did not parse");
        return;
    }
    int64_t length = 0;
    for (auto _ : state) {
        t_jsonwriter *w = jsonwriter_new();
        jsonwriter_writedictionary(w, read);
        // Counts the bytes this writer produced, not the size of the stored text, so the rate
        // holds even if the two differ.
        length = w->w_length;
        object_free(w);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
}
BENCHMARK(BM_json_write_read_patcher)->Unit(benchmark::kMillisecond);

}
