// A file drag asked about again while it hovers: a repeated interest
// question for 100 files whose drag is already built (the key is found, the
// receiver answers at once) may take up to 1.5 times computing the key, the
// MD5 digest of the joined paths, alone. Needs a display; count it with
// callgrind (valgrind --tool=callgrind drag_bench), both in one run.
#include "app/toolkit/toolkit.h"
#include "ui/dragdrop/drag_recipient.h"
#include "ui/dragdrop/jdrag.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

long accepts(t_object *, t_object *, void *)
{
    return 1;
}

struct bench_recipient : juce::Component, DragRecipient {
    explicit bench_recipient(t_object *r) : DragRecipient(this), target(r) {}
    t_object *getDragReceiver() override { return target; }
    void *getDragReference() override { return nullptr; }
    t_object *target;
};

juce::StringArray hundred_files()
{
    juce::StringArray files;
    for (int i = 0; i < 100; ++i)
        files.add("/home/someone/Music/Zov/Projects/sounds/take-" + juce::String(i) + ".wav");
    return files;
}

void BM_interest_in_100_files(benchmark::State &state)
{
    static t_class *c = [] {
        t_class *k = class_new("dragbench_receiver", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(accepts), "acceptsdrag", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *receiver = static_cast<t_object *>(object_alloc(c));
    bench_recipient recipient(receiver);
    const juce::StringArray files = hundred_files();
    recipient.isInterestedInFileDrag(files); // builds the drag once
    for (auto _ : state)
        benchmark::DoNotOptimize(recipient.isInterestedInFileDrag(files));
    object_free(receiver);
}
BENCHMARK(BM_interest_in_100_files)->Unit(benchmark::kMicrosecond);

void BM_md5_key_of_100_files(benchmark::State &state)
{
    const juce::StringArray files = hundred_files();
    for (auto _ : state) {
        std::string joined;
        for (int i = 0; i < files.size(); ++i) {
            if (i)
                joined.push_back('\0');
            joined += files[i].toStdString();
        }
        char *digest = nullptr;
        md5_hash(joined.data(), static_cast<long>(joined.size()), &digest);
        benchmark::DoNotOptimize(digest);
        sysmem_freeptr(digest);
    }
}
BENCHMARK(BM_md5_key_of_100_files)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "drag_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    jdrag_initclass();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    jdrag_new();
    patcherview_uninitjuce();
    zov_core_deinit();
    return 0;
}
