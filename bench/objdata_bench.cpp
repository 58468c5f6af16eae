// Loading object category data of 3,000 classes in 60 categories against
// reading the same JSON into a dictionary and inserting the records into
// sorted std::vectors with the same case-insensitive comparison. Each side
// is its own callgrind dump:
//   valgrind --tool=callgrind --instr-atstart=no bench/objdata_bench
// and their totals compare (the ratio holds at most 2).
#include "bench_timing.h"
#include "browsers/objects/objdata.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each side repeats its work this many times, so the ratio main prints compares equal amounts of
// work.
constexpr int kRuns = 10;
constexpr int kClasses = 3000;
constexpr int kCategories = 60;

// Holds the category count of the latest run. Both sides write it, so main copies it between the
// phases.
long s_filed = 0;

std::string generated()
{
    std::string json = "{";
    for (int i = 0; i < kClasses; ++i) {
        // Names out of order, two categories each, some palettes.
        const int n = (i * 7919) % kClasses;
        // 7919 shares no factor with 3000, so n takes each value below 3000 exactly once: i = 1
        // gives 1919 ("Obj1919x") and i = 2 gives 838 ("Obj838x"). The mix of "x" and "X" endings
        // gives the case-insensitive comparison something to do.
        json += (i ? ",\n" : "\n") + std::string("\"Obj") + std::to_string(n) + (n % 3 ? "x" : "X") +
                "\": {\"category\": [\"Cat" + std::to_string(i % kCategories) + "\", \"Cat" +
                std::to_string((i * 13) % kCategories) + "\"], \"digest\": \"does thing " + std::to_string(i) +
                "\"" + (i % 10 == 0 ? ", \"palette\": {\"category\": [\"Cat" + std::to_string(i % kCategories) +
                                          "\"], \"pic\": \"p.svg\"}"
                                    : "") +
                "}";
    }
    return json + "\n}\n";
}

__attribute__((noinline)) void run_load(short folder)
{
    for (int i = 0; i < kRuns; ++i) {
        zov_browsers::objdata_load(folder, nullptr, 0);
        s_filed = zov_browsers::objdata_categorycount();
    }
}

// run_plain calls this on each comparison, so the lookup is part of the measured cost. The result
// is dereferenced there, so a record needs its "name" before it is filed.
t_symbol *name_of(t_dictionary *d)
{
    t_symbol *s = nullptr;
    dictionary_getsym(d, gensym("name"), &s);
    return s;
}

__attribute__((noinline)) void run_plain(short folder)
{
    for (int run = 0; run < kRuns; ++run) {
        t_dictionary *data = nullptr;
        if (dictionary_read("obj-qlookup.json", folder, &data) != ERR_NONE)
            return;
        // Keyed by symbol pointer, so the categories stand in address order. Only the records
        // within one category are sorted.
        std::map<t_symbol *, std::vector<t_dictionary *>> categories;
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(data, &n, &keys);
        for (long i = 0; i < n; ++i) {
            t_object *held = nullptr;
            dictionary_getdictionary(data, keys[i], &held);
            auto *r = reinterpret_cast<t_dictionary *>(held);
            // The name exists only as the key in the JSON. It is copied into the record because
            // name_of reads it from there.
            dictionary_appendsym(r, gensym("name"), keys[i]);
            long ac = 0;
            t_atom *av = nullptr;
            dictionary_getatoms(r, gensym("category"), &ac, &av);
            // A record that lists one category twice is inserted twice: i = 5 gives "Cat5" both
            // times, since 5 * 13 % 60 is 5.
            for (long k = 0; k < ac; ++k) {
                std::vector<t_dictionary *> &v = categories[atom_getsym(av + k)];
                // A linear search for the first strictly greater name, so equal names keep their
                // order of arrival. The generated data puts 100 entries in each category (3000 * 2
                // / 60).
                auto at = std::find_if(v.begin(), v.end(), [&](t_dictionary *e) {
                    return strcasecmp(name_of(e)->s_name, keys[i]->s_name) > 0;
                });
                v.insert(at, r);
            }
        }
        dictionary_freekeys(data, n, keys);
        s_filed = static_cast<long>(categories.size());
        // The vectors hold bare pointers to the records and are not read after this.
        object_free(data);
    }
}

template <typename F> double phase(const char *name, F fn)
{
    // Zeroing first keeps the earlier phase out of this one's dump. Outside valgrind these macros
    // do nothing and only the wall time counts.
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    const double s = bench_timing::seconds(fn);
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(name);
    return s * 1000.0;
}

} // namespace

int main()
{
    // mkdtemp overwrites the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/objdata-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    setenv("HOME", root.c_str(), 1);
    zov_core_init(0x01);
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // load reads it.
    std::ofstream(root / "obj-qlookup.json") << generated();
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    // A name left over after the first call is resolved inside folder by the second, so that
    // folder ends up as the scratch directory itself.
    if (path_frompathname(root.c_str(), &folder, name) != 0 || (name[0] && path_getpath(folder, name, &folder) != 0)) {
        std::fprintf(stderr, "no folder\n");
        return 1;
    }
    const double loaded = phase("objdata_load", [&] { run_load(folder); });
    const long by_load = s_filed;
    // Runs between the phases, so its cost counts for neither.
    zov_browsers::objdata_reset();
    const double plain = phase("plain_vectors", [&] { run_plain(folder); });
    std::printf("%d loads of %d classes into %ld categories: %.2f ms; dictionary and vectors (%ld) %.2f ms "
                "(%.2fx)\n",
                kRuns, kClasses, by_load, loaded, s_filed, plain, loaded / plain);
    // With an error code remove_all reports a failure instead of throwing, so a failed cleanup
    // does not change the exit status.
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
