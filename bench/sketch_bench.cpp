// The sketch image's pixel messages on 1024 x 1024 against a loop that
// reads and writes every pixel once, in the same run: "alphachroma",
// "blendpixels" and "premultiply" should stay within three times it.
#include "bench/bench_juce.h"
#include "graphics/scripted/pixel_lock.h"
#include "graphics/scripted/sketch_image.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <vector>

namespace {

constexpr int kSide = 1024;

t_object *new_image()
{
    t_atom size[2];
    atom_setlong(size, kSide);
    atom_setlong(size + 1, kSide);
    auto *x = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("sketch_image"), 2, size));
    // Half-transparent noise, so that no pixel takes a short way.
    zov_scripted::pixel_lock lock(reinterpret_cast<t_sketch_image *>(x)->surface, false);
    unsigned v = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int i = 0; i < kSide; ++i) {
            v = v * 1103515245u + 12345u;
            lock.words(y)[i] = (v >> 8) | 0x40000000u;
        }
    return x;
}

void send(t_object *x, const char *s, std::vector<t_atom> args)
{
    object_method_typed(x, gensym(s), static_cast<long>(args.size()), args.data(), nullptr);
}

t_atom F(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom O(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// The yardstick: every pixel read and written once, under the same lock.
void every_pixel_once(benchmark::State &state)
{
    t_object *x = new_image();
    for (auto _ : state) {
        zov_scripted::pixel_lock lock(reinterpret_cast<t_sketch_image *>(x)->surface, false);
        for (int y = 0; y < kSide; ++y) {
            uint32_t *row = lock.words(y);
            for (int i = 0; i < kSide; ++i)
                row[i] ^= 0x00010101u;
        }
        benchmark::ClobberMemory();
    }
    object_free(x);
}
BENCHMARK(every_pixel_once)->Unit(benchmark::kMillisecond);

void alphachroma(benchmark::State &state)
{
    t_object *x = new_image();
    for (auto _ : state)
        send(x, "alphachroma", {F(0.2), F(0.5), F(0.3), F(0.1), F(0.3), F(0.1), F(0.9)});
    object_free(x);
}
BENCHMARK(alphachroma)->Unit(benchmark::kMillisecond);

void blendpixels(benchmark::State &state)
{
    t_object *x = new_image();
    t_object *src = new_image();
    for (auto _ : state)
        send(x, "blendpixels", {O(src), F(0.5)});
    object_free(src);
    object_free(x);
}
BENCHMARK(blendpixels)->Unit(benchmark::kMillisecond);

void premultiply(benchmark::State &state)
{
    t_object *x = new_image();
    for (auto _ : state)
        send(x, "premultiply", {});
    object_free(x);
}
BENCHMARK(premultiply)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    return zov_bench::run_with_juce(argc, argv, [] {
        zov_core_init(ZOV_TARGET_RUNTIME);
        sketch_image_init();
    });
}
