// The console list's model against what it is built from, counted with
// callgrind in one run (`console_view_bench --plain`, then
// callgrind_annotate --inclusive=yes):
//   add_rows          10,000 one-line rows of 40 bytes from 10 classes added
//                     to the shown rows: at most 1.5 x string_widths (one
//                     Font::getStringWidthFloat per text);
//   width_changed     the line counts of those rows for a new width: at most
//                     2 x count_newlines over their texts;
//   text_filter       a text filter rebuilding 100,000 rows, shown and
//                     measured before: at most 2 x contains_ignore_case over
//                     them.
#include "ui/console/viewer/zovwindow_event_viewer_model.h"
#include "ui/console/zovwindow.h"

#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include "bench/bench_juce.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A console of its own with `count` rows of 40 bytes, named by 10 classes.
zovwindow *filled_console(long count)
{
    // The console belongs to the caller, which must release it with object_free once it has
    // finished with the rows.
    zovwindow *w = zovwindow_new();
    t_symbol *names[10];
    for (int i = 0; i < 10; ++i)
        names[i] = gensym(("class" + std::to_string(i)).c_str());
    char text[64];
    for (long r = 0; r < count; ++r) {
        // The zero-padded seven digits keep the length constant: 4 bytes for "row ", 7 for the
        // number and 29 for the rest make 40, which with the terminator fits the 64-byte buffer.
        std::snprintf(text, sizeof text, "row %07ld of the console, forty bytes.", r);
        zovwindow_poststring_named(w, nullptr, names[r % 10], 0, 7, text);
        // Posting only queues a row, so the queue has to be emptied on the way or a large count
        // would overrun it. At 128 rows a call, 50 calls move up to 6,400 rows, more than the
        // 5,000 posted since the last time.
        if (r % 5000 == 4999)
            for (int k = 0; k < 50; ++k)
                zovwindow_qfn(w);
    }
    // Repeats until a call leaves the row count unchanged. Starting from -1 makes the first pass
    // run even for an empty history.
    for (long before = -1; before != zovwindow_rowcount(w);) {
        before = zovwindow_rowcount(w);
        zovwindow_qfn(w);
    }
    return w;
}

// Collects the row pointers up front, so that the passes over them don't pay for a lookup by
// index. The rows stay the console's: the vector must not be used after the console is freed.
std::vector<Postrow *> rows_of(zovwindow *w)
{
    std::vector<Postrow *> rows;
    for (long i = 0; i < zovwindow_rowcount(w); ++i)
        rows.push_back(zovwindow_row(w, i));
    return rows;
}

// Kept out of line, like the other shapes here, so that callgrind reports its inclusive cost under
// its own name.
[[gnu::noinline]] void add_rows(ZovWindowEventViewerModel &model, const std::vector<Postrow *> &rows)
{
    for (Postrow *r : rows)
        model.add(r);
}

// Converts and measures each text anew. The sum has no meaning of its own; it gives the caller a
// result to keep, so that the calls can't be dropped.
[[gnu::noinline]] float string_widths(const juce::Font &font, const std::vector<Postrow *> &rows)
{
    float sum = 0;
    for (const Postrow *r : rows)
        sum += font.getStringWidthFloat(juce::String::fromUTF8(r->text));
    return sum;
}

[[gnu::noinline]] void width_changed(ZovWindowEventViewerModel &model)
{
    model.widthChanged();
}

// Reads each text up to its terminator. The rows of filled_console hold no newline, so the result
// is 0, but for 10,000 rows all 400,000 bytes are visited.
[[gnu::noinline]] long count_newlines(const std::vector<Postrow *> &rows)
{
    long n = 0;
    for (const Postrow *r : rows)
        for (const char *p = r->text; *p; ++p)
            n += *p == '\n';
    return n;
}

[[gnu::noinline]] void text_filter(ZovWindowEventViewerModel &model, const char *text)
{
    model.setTextFilter(text);
}

// The conversion from UTF-8 is part of the cost. Each comparison adds 0 or 1, so the result is the
// number of matching rows.
[[gnu::noinline]] long contains_ignore_case(const std::vector<Postrow *> &rows, const juce::String &text)
{
    long n = 0;
    for (const Postrow *r : rows)
        n += juce::String::fromUTF8(r->text).containsIgnoreCase(text);
    return n;
}

// The static's initializer runs once, so each benchmark can call this first, whichever of them a
// filter selects.
void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zovwindow_initclass();
        return true;
    }();
    (void)started;
}

int plain()
{
    start();
    zovwindow *small = filled_console(10000);
    const std::vector<Postrow *> rows = rows_of(small);
    {
        // A list's width, as the first component gives it.
        ZovWindowEventViewerModel model(small, nullptr);
        model.setDestinationWidth(500);
        add_rows(model, rows);
        // Uses the model's own font, so that both sides measure the same glyphs.
        benchmark::DoNotOptimize(string_widths(model.getFont(), rows));
        // A width other than the 500 the rows were added with, so that the recount is for a new
        // width.
        model.setDestinationWidth(600);
        width_changed(model);
        benchmark::DoNotOptimize(count_newlines(rows));
    }
    object_free(small);
    zovwindow *large = filled_console(100000);
    const std::vector<Postrow *> many = rows_of(large);
    {
        // Every row shown and measured as it arrived, then filtered.
        ZovWindowEventViewerModel model(large, nullptr);
        model.setDestinationWidth(500);
        model.updateData();
        // Matches the rows whose number ends in 7, such as "row 0000017 of the console": one in
        // ten, or 10,000 of the 100,000.
        text_filter(model, "7 of the");
        benchmark::DoNotOptimize(contains_ignore_case(many, "7 of the"));
    }
    object_free(large);
    return 0;
}

void BM_AddRows(benchmark::State &state)
{
    start();
    zovwindow *w = filled_console(10000);
    const std::vector<Postrow *> rows = rows_of(w);
    for (auto _ : state) {
        // A new model for each iteration, so that the rows are added to an empty one. Its
        // construction and destruction are therefore timed too.
        ZovWindowEventViewerModel model(w, nullptr);
        model.setDestinationWidth(500);
        add_rows(model, rows);
    }
    object_free(w);
}
BENCHMARK(BM_AddRows)->Unit(benchmark::kMillisecond);

// The model is here only to supply the font; no rows are added to it.
void BM_StringWidths(benchmark::State &state)
{
    start();
    zovwindow *w = filled_console(10000);
    const std::vector<Postrow *> rows = rows_of(w);
    ZovWindowEventViewerModel model(w, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(string_widths(model.getFont(), rows));
    object_free(w);
}
BENCHMARK(BM_StringWidths)->Unit(benchmark::kMillisecond);

void BM_WidthChanged(benchmark::State &state)
{
    start();
    zovwindow *w = filled_console(10000);
    ZovWindowEventViewerModel model(w, nullptr);
    model.setDestinationWidth(500);
    // Fills the model before timing starts, so that the loop covers only the recount, repeated at
    // the same width.
    model.updateData();
    for (auto _ : state)
        width_changed(model);
    object_free(w);
}
BENCHMARK(BM_WidthChanged)->Unit(benchmark::kMillisecond);

void BM_CountNewlines(benchmark::State &state)
{
    start();
    zovwindow *w = filled_console(10000);
    const std::vector<Postrow *> rows = rows_of(w);
    for (auto _ : state)
        benchmark::DoNotOptimize(count_newlines(rows));
    object_free(w);
}
BENCHMARK(BM_CountNewlines)->Unit(benchmark::kMillisecond);

void BM_TextFilter(benchmark::State &state)
{
    start();
    zovwindow *w = filled_console(100000);
    ZovWindowEventViewerModel model(w, nullptr);
    model.setDestinationWidth(500);
    model.updateData();
    // Switches the filter between iterations, so that a pass never sets the text already in force.
    // The first pass uses "8 of the"; either text keeps one row in ten.
    bool other = false;
    for (auto _ : state) {
        text_filter(model, other ? "7 of the" : "8 of the");
        other = !other;
    }
    object_free(w);
}
BENCHMARK(BM_TextFilter)->Unit(benchmark::kMillisecond);

void BM_ContainsIgnoreCase(benchmark::State &state)
{
    start();
    zovwindow *w = filled_console(100000);
    const std::vector<Postrow *> rows = rows_of(w);
    for (auto _ : state)
        benchmark::DoNotOptimize(contains_ignore_case(rows, "7 of the"));
    object_free(w);
}
BENCHMARK(BM_ContainsIgnoreCase)->Unit(benchmark::kMillisecond);

} // namespace

// The second callback runs plain() only when `--plain` is the sole argument, and gives -1 for
// anything else.
int main(int argc, char **argv)
{
    // Rows are measured only while the toolkit runs.
    return zov_bench::run_with_juce(argc, argv, [] {},
                                    [](int argc, char **argv) { return argc == 2 && !std::strcmp(argv[1], "--plain") ? plain() : -1; });
}
