// The data grid's sort and type-ahead search beside plain loops over the
// same values: a grid sort asks the client twice a comparison (a text or a
// value each), so it may take up to 10 times a plain stable merge sort of
// the values; a type-ahead search of the sorted cache may take up to 2
// times a strncmp walk to the same hit.
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jdataview.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int rows = 10000;

// The client hands out fields of these structs directly: the address of an element in the data
// vector serves as the grid's row handle. The text array holds eight letters and a terminator, so
// 24 bytes leave spare room.
struct bench_row {
    char text[24];
    double number;
};

struct array_client {
    t_object ob;
};

t_symbol *s_text;

// Answers for the text column only; for another column the buffer is left as the caller passed it.
// One place of maxlen is kept for the terminator, because strncpy writes none when the source
// fills the space: with maxlen 5, "AbCdEfGh" becomes "AbCd". A maxlen of 0 or less writes nothing.
void client_getcelltext(array_client *, t_symbol *col, bench_row *row, char *text, long maxlen)
{
    if (col == s_text && maxlen > 0) {
        std::strncpy(text, row->text, static_cast<size_t>(maxlen) - 1);
        text[maxlen - 1] = 0;
    }
}

// The column is ignored: whichever one is asked about, the answer is one float atom holding the
// row's number.
void client_getcellvalue(array_client *, t_symbol *, bench_row *row, long *argc, t_atom *argv)
{
    atom_setfloat(argv, row->number);
    *argc = 1;
}

// The static's initialiser runs once however many benchmarks call this. It must come before a
// grid_setup, since the column is added under s_text and client_getcelltext compares against that
// same pointer.
void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        jdataview_initclass();
        s_text = gensym("text");
        return true;
    }();
    (void)started;
}

// The class is built and registered on the first call and reused afterwards, so the kernel has to
// be up by then. The two methods are the ones through which the grid reads its cells.
t_object *client_new()
{
    static t_class *c = [] {
        t_class *k = class_new("bench_arrayclient", nullptr, nullptr, sizeof(array_client), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(client_getcelltext), "getcelltext", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(client_getcellvalue), "getcellvalue", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

std::vector<bench_row> make_rows()
{
    // The fixed seed makes each call return identical rows, so the grid and the plain loops work
    // on the same values without sharing a vector.
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> letter(0, 25);
    std::uniform_real_distribution<double> value(-1000, 1000);
    std::vector<bench_row> out(rows);
    for (bench_row &r : out) {
        // Even places get a capital and odd places a small letter: offsets 0, 1, 2 give "AbC".
        // Mixed case makes a comparison that ignores case differ from a byte comparison.
        for (int i = 0; i < 8; ++i)
            r.text[i] = static_cast<char>((i % 2 ? 'a' : 'A') + letter(gen));
        r.text[8] = 0;
        r.number = value(gen);
    }
    return out;
}

// The grid stores pointers to elements of data, so that vector must not grow or be reassigned
// while the grid lives. Members are initialised in the order declared: the rows, then the client,
// then the grid that refers to both.
struct grid_setup {
    std::vector<bench_row> data = make_rows();
    t_object *client = client_new();
    t_jdataview *grid = jdataview_new();
    grid_setup()
    {
        jdataview_setclient(grid, client);
        jdataview_addcolumn(grid, s_text, nullptr, 0);
        jcolumn_setnumeric(jdataview_addcolumn(grid, gensym("number"), nullptr, 0), 1);
        jdataview_init_nonotify_begin(grid);
        for (bench_row &r : data)
            jdataview_addrow(grid, &r);
    }
    // The grid goes first because it still refers to the client; data is destroyed after this
    // body, so the row pointers stay valid throughout.
    ~grid_setup()
    {
        object_free(grid);
        object_free(client);
    }
};

void BM_grid_sort_text_then_number(benchmark::State &state)
{
    start();
    grid_setup g;
    long fwd = 1;
    for (auto _ : state) {
        jdataview_sort(g.grid, s_text, fwd);
        jdataview_sort(g.grid, gensym("number"), fwd);
        // Reversing the direction each time keeps the next pair of sorts from meeting rows that
        // are already in the wanted order.
        fwd = !fwd;
    }
}
BENCHMARK(BM_grid_sort_text_then_number)->Unit(benchmark::kMillisecond);

void BM_plain_stable_sort_text_then_number(benchmark::State &state)
{
    const std::vector<bench_row> data = make_rows();
    std::vector<const bench_row *> order;
    for (const bench_row &r : data)
        order.push_back(&r);
    bool fwd = true;
    for (auto _ : state) {
        std::stable_sort(order.begin(), order.end(), [fwd](const bench_row *a, const bench_row *b) {
            // Descending order swaps the arguments instead of negating the result: a negated
            // "less" would be true for equal texts, which breaks the strict ordering
            // std::stable_sort requires and would lose the order of ties.
            return fwd ? strcasecmp(a->text, b->text) < 0 : strcasecmp(b->text, a->text) < 0;
        });
        std::stable_sort(order.begin(), order.end(), [fwd](const bench_row *a, const bench_row *b) {
            return fwd ? a->number < b->number : b->number < a->number;
        });
        fwd = !fwd;
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_plain_stable_sort_text_then_number)->Unit(benchmark::kMillisecond);

// The hit lies near the middle of the sorted texts.
std::string middle_text(const std::vector<bench_row> &data)
{
    std::vector<std::string> texts;
    for (const bench_row &r : data)
        texts.emplace_back(r.text);
    std::sort(texts.begin(), texts.end(), [](const auto &a, const auto &b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    // With 10,000 rows this takes the first four letters of entry 5,000. The data must not be
    // empty, or the index would be out of range.
    return texts[texts.size() / 2].substr(0, 4);
}

void BM_grid_typeahead_search(benchmark::State &state)
{
    start();
    grid_setup g;
    jdataview_setsearchcolumn(g.grid, jdataview_getnamedcolumn(g.grid, s_text));
    std::string typed = middle_text(g.data);
    jdataview_keynavigate(g.grid, typed.data()); // builds the cache
    for (auto _ : state)
        benchmark::DoNotOptimize(jdataview_keynavigate(g.grid, typed.data()));
}
BENCHMARK(BM_grid_typeahead_search)->Unit(benchmark::kMicrosecond);

void BM_plain_strncmp_walk(benchmark::State &state)
{
    const std::vector<bench_row> data = make_rows();
    std::vector<std::string> entries;
    // Entries and typed text are both put in capitals, so the case-sensitive strncmp below finds
    // what a search ignoring case would. As the texts are letters only, the byte order after this
    // equals the strcasecmp order used by middle_text.
    for (const bench_row &r : data) {
        std::string t = r.text;
        for (char &ch : t)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        entries.push_back(t);
    }
    std::sort(entries.begin(), entries.end());
    std::string typed = middle_text(data);
    for (char &ch : typed)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (auto _ : state) {
        size_t i = 0;
        // The typed text is a prefix of entry 5,000, so the walk stops there at the latest, or a
        // little earlier if neighbours share the four letters.
        while (i < entries.size() && std::strncmp(entries[i].c_str(), typed.c_str(), typed.size()) != 0)
            ++i;
        benchmark::DoNotOptimize(i);
    }
}
BENCHMARK(BM_plain_strncmp_walk)->Unit(benchmark::kMicrosecond);

}
