// 10,000 "line_to" messages to a drawing object beside 10,000
// jgraphics_line_to calls on the same context. Under callgrind the plain
// form counts them: `mgraphics_bench --count N messages|calls`
// (bench/count-instructions takes the difference of two counts).
#include "bench/bench_juce.h"
#include "graphics/scripted/mgraphics.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kLines = 10000;

t_mgraphics *new_drawing()
{
    // 200 by 200 matches the "% 200" in both loops, so the coordinates run from 0 to 199 on each
    // axis.
    t_atom size[2];
    atom_setlong(size, 200);
    atom_setlong(size + 1, 200);
    return static_cast<t_mgraphics *>(object_new_typed(_sym_nobox, gensym("mgraphics"), 2, size));
}

void messages(t_mgraphics *x, int count)
{
    // Looked up once before the loop, so that the count holds the dispatch of each message and not
    // 10,000 symbol lookups.
    t_symbol *line_to = gensym("line_to");
    t_atom xy[2];
    for (int i = 0; i < count; ++i) {
        atom_setfloat(xy, i % 200);
        // The factor 7 makes y wrap sooner than x: i = 30 gives the point (30, 10), since 210 %
        // 200 is 10.
        atom_setfloat(xy + 1, (i * 7) % 200);
        object_method_typed(x, line_to, 2, xy, nullptr);
    }
}

// Must make the same points as messages(), or the difference of the two counts would hold more
// than the cost of dispatch.
void calls(t_mgraphics *x, int count)
{
    for (int i = 0; i < count; ++i)
        jgraphics_line_to(x->g, i % 200, (i * 7) % 200);
}

void line_to_messages(benchmark::State &state)
{
    t_mgraphics *x = new_drawing();
    for (auto _ : state) {
        // Gives the path a starting point for the first line; the new_path below drops the lines
        // again, so that the path does not grow from one pass to the next.
        jgraphics_move_to(x->g, 0, 0);
        messages(x, kLines);
        jgraphics_new_path(x->g);
    }
    object_free(x);
}
BENCHMARK(line_to_messages)->Unit(benchmark::kMicrosecond);

void line_to_calls(benchmark::State &state)
{
    t_mgraphics *x = new_drawing();
    for (auto _ : state) {
        jgraphics_move_to(x->g, 0, 0);
        calls(x, kLines);
        jgraphics_new_path(x->g);
    }
    object_free(x);
}
BENCHMARK(line_to_calls)->Unit(benchmark::kMicrosecond);

}

// The plain form for callgrind, or -1 for the timed one.
int plain_run(int argc, char **argv)
{
    if (argc != 4 || std::strcmp(argv[1], "--count"))
        return -1;
    t_mgraphics *x = new_drawing();
    jgraphics_move_to(x->g, 0, 0);
    const int count = std::atoi(argv[2]);
    // Any word other than "messages" runs the direct calls.
    if (!std::strcmp(argv[3], "messages"))
        messages(x, count);
    else
        calls(x, count);
    object_free(x);
    return 0;
}

int main(int argc, char **argv)
{
    return zov_bench::run_with_juce(
        argc, argv,
        [] {
            zov_core_init(ZOV_TARGET_RUNTIME);
            mgraphics_initclass();
        },
        plain_run);
}
