// The inspector beside what its work comes down to. An inspector of an
// object with 200 attributes, made and shown on the All view, may take up
// to 4 times reading each attribute's "order", "label", "category" and
// "basic" and adding as many rows to a data view; one search pass over the
// rows may take up to 2 times a strstr loop over the same names, labels,
// categories and upper-cased copies. Count both with callgrind
// (valgrind --tool=callgrind inspector_bench), in one run.
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_model.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jdataview.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kAttributes = 200;

// The object under inspection. The obex slot is where the class is told, through its offset, to
// keep what is attached to an instance, here the 200 attributes added one by one.
struct inspected {
    t_jbox box;
    void *obex;
};

t_object *s_patcher = nullptr;
t_object *s_object = nullptr;

// Builds the shared patcher and inspected object once; the benchmarks reuse them and never free
// them, so no iteration pays for making the attributes.
void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jinspector_initclass();
        s_patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_class *c = class_new("benchinspected", nullptr, nullptr, sizeof(inspected), nullptr, 0);
        // The offset is set before the class is registered and before the object is allocated, so
        // the slot is known by the time attributes are added.
        class_obexoffset_set(c, offsetof(inspected, obex));
        class_register(_sym_nobox, c);
        s_object = static_cast<t_object *>(object_alloc(c));
        const char *categories[] = {"Look", "Behavior", "Color", "#Extra"};
        for (int i = 0; i < kAttributes; ++i) {
            const std::string name = "attribute" + std::to_string(i);
            object_addattr_parse(s_object, name.c_str(), gensym("long"), 0, "0");
            t_atom a;
            // Categories rotate by index, 50 attributes to each of the four: attribute 5 gets
            // "Behavior", since 5 % 4 is 1.
            atom_setsym(&a, gensym(categories[i % 4]));
            object_attr_addattr_atoms(s_object, gensym(name.c_str()), "category", gensym("symbol"), 0, 1, &a);
            atom_setsym(&a, gensym(("Attribute Number " + std::to_string(i)).c_str()));
            object_attr_addattr_atoms(s_object, gensym(name.c_str()), "label", gensym("symbol"), 0, 1, &a);
            // Orders run from -3 to 3 and repeat every seven attributes, so many share one:
            // attribute 0 gets -3, attribute 10 gets 10 % 7 - 3 = 0.
            atom_setlong(&a, i % 7 - 3);
            object_attr_addattr_atoms(s_object, gensym(name.c_str()), "order", gensym("long"), 0, 1, &a);
        }
        return true;
    }();
    (void)started;
}

// Passes the inspector its arguments in a dictionary, which is freed as soon as the constructor
// returns. The caller owns the result and must free it.
t_jinspector *make_inspector()
{
    t_dictionary *d = dictionary_new();
    t_atom ref;
    // The object travels as an integer holding its address, not as an object atom.
    atom_setlong(&ref, reinterpret_cast<t_atom_long>(s_object));
    dictionary_appendatoms(d, gensym("inspectees"), 1, &ref);
    // Added as a reference because the patcher is shared by every iteration and must outlive this
    // dictionary.
    dictionary_appendobject_flags(d, gensym("#P"), s_patcher, CONTAINER_FLAG_REF);
    t_atom a;
    atom_setobj(&a, d);
    auto *x = static_cast<t_jinspector *>(object_new_typed(_sym_box, gensym("inspector"), 1, &a));
    object_free(d);
    return x;
}

void BM_inspector_made_and_shown_on_all(benchmark::State &state)
{
    start();
    for (auto _ : state) {
        t_jinspector *x = make_inspector();
        jinspector_selectview(x, 3, nullptr);
        benchmark::DoNotOptimize(x->dv);
        object_free(x);
    }
}
BENCHMARK(BM_inspector_made_and_shown_on_all)->Unit(benchmark::kMillisecond);

void BM_reading_attributes_and_adding_rows(benchmark::State &state)
{
    start();
    // The attribute names are made into symbols ahead of the loop, so building their strings isn't
    // timed; the gensym calls for the four property names are.
    std::vector<t_symbol *> names;
    for (int i = 0; i < kAttributes; ++i)
        names.push_back(gensym(("attribute" + std::to_string(i)).c_str()));
    for (auto _ : state) {
        t_jdataview *dv = jdataview_new();
        // The rows are added between this begin and its matching end, so the view is filled as one
        // batch.
        jdataview_init_nonotify_begin(dv);
        for (t_symbol *n : names) {
            benchmark::DoNotOptimize(object_attr_attr_getlong(s_object, n, gensym("order")));
            benchmark::DoNotOptimize(object_attr_attr_getsym(s_object, n, gensym("label")));
            benchmark::DoNotOptimize(object_attr_attr_getsym(s_object, n, gensym("category")));
            benchmark::DoNotOptimize(object_attr_attr_getlong(s_object, n, gensym("basic")));
            jdataview_addrow(dv, n);
        }
        jdataview_init_nonotify_end(dv);
        object_free(dv);
    }
}
BENCHMARK(BM_reading_attributes_and_adding_rows)->Unit(benchmark::kMillisecond);

// Holds the same names, labels and categories that start() gives the attributes, as plain strings.
// Row 6 is "attribute6", "Attribute Number 6", "Color".
struct filter_rows {
    std::vector<std::string> names, labels, categories;
    filter_rows()
    {
        const char *categories_[] = {"Look", "Behavior", "Color", "#Extra"};
        for (int i = 0; i < kAttributes; ++i) {
            names.push_back("attribute" + std::to_string(i));
            labels.push_back("Attribute Number " + std::to_string(i));
            categories.push_back(categories_[i % 4]);
        }
    }
};

void BM_search_pass(benchmark::State &state)
{
    start();
    const filter_rows rows;
    for (auto _ : state) {
        long passed = 0;
        for (int i = 0; i < kAttributes; ++i) {
            // The row only borrows these pointers, so the strings in rows must stay unchanged
            // while it is in use.
            const jinspector_filterrow r{rows.names[i].c_str(), rows.labels[i].c_str(), rows.categories[i].c_str()};
            // No name, label or category contains "zz", so no row can pass on an early match.
            passed += jinspector_textfilter_match("zz", r, true);
        }
        benchmark::DoNotOptimize(passed);
    }
}
BENCHMARK(BM_search_pass);

// Returns an upper-cased copy of at most the first 511 characters. The cast to unsigned char
// matters because std::toupper is undefined for negative values other than EOF.
std::string upper(const std::string &s)
{
    std::string u = s.substr(0, 511);
    for (char &c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// Works on strings alone, so unlike the other benchmarks here it needs no start().
void BM_strstr_loop(benchmark::State &state)
{
    const filter_rows rows;
    for (auto _ : state) {
        long passed = 0;
        for (int i = 0; i < kAttributes; ++i) {
            // The chain stops at the first hit and adds 0 or 1 per row. With no hit, all six
            // searches run and three upper-cased copies are made, 600 copies a pass.
            passed += std::strstr(rows.names[i].c_str(), "zz") || std::strstr(rows.labels[i].c_str(), "zz") ||
                      std::strstr(rows.categories[i].c_str(), "zz") ||
                      std::strstr(upper(rows.names[i]).c_str(), "ZZ") ||
                      std::strstr(upper(rows.labels[i]).c_str(), "ZZ") ||
                      std::strstr(upper(rows.categories[i]).c_str(), "ZZ");
        }
        benchmark::DoNotOptimize(passed);
    }
}
BENCHMARK(BM_strstr_loop);

}
BENCHMARK_MAIN();
