// Setting a text editor window's text against the toolkit's document
// taking the same text alone: "settextwithlength" of 4 MB of UTF-8 text
// within 2 times CodeDocument::replaceAllContent.
//
// For callgrind (each run sets the whole text N times):
//   jed_bench --plain jed|document N
#include "app/toolkit/toolkit.h"
#include "ui/text/jed_window.h"

#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const std::string &text()
{
    static const std::string t = [] {
        const std::string line = "function f(x) { post(\"caf\xc3\xa9 \xe2\x82\xac\", x * 2.5); } // r\xc3\xa9sum\xc3\xa9\n";
        std::string out;
        while (out.size() < (4u << 20))
            out += line;
        return out;
    }();
    return t;
}

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

struct toolkit {
    std::unique_ptr<juce::CodeDocument> document; // the baseline's, gone before the toolkit
    toolkit()
    {
        zov_core_init(0x06);
        juce::JUCEApplicationBase::createInstance = &no_application;
        patcherview_initjuce();
        jed_initclass();
        document = std::make_unique<juce::CodeDocument>();
    }
    ~toolkit()
    {
        document.reset();
        patcherview_uninitjuce();
    }
};

// Made on first use, gone before the toolkit's own statics at exit.
std::unique_ptr<toolkit> s_toolkit;
t_object *s_jed = nullptr;

void start()
{
    if (!s_toolkit)
        s_toolkit = std::make_unique<toolkit>();
}

void stop()
{
    if (s_jed)
        object_free(s_jed);
    s_jed = nullptr;
    s_toolkit.reset();
}

// A jed over the window back end, never shown.
t_object *editor()
{
    if (!s_jed)
        s_jed = jed_new(nullptr, 1);
    return s_jed;
}

void set_jed()
{
    object_method(editor(), gensym("settextwithlength"), text().data(),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(text().size())), gensym("utf-8"));
}

void set_document()
{
    s_toolkit->document->replaceAllContent(juce::String::fromUTF8(text().data(), static_cast<int>(text().size())));
}

int run(const char *which)
{
    start();
    if (!std::strcmp(which, "jed"))
        set_jed();
    else if (!std::strcmp(which, "document"))
        set_document();
    else
        return -1;
    return 0;
}

void BM_settext(benchmark::State &state, const char *which)
{
    start();
    for (auto _ : state)
        run(which);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text().size()));
}
BENCHMARK_CAPTURE(BM_settext, document, "document")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_settext, jed, "jed")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "jed_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    if (argc == 4 && !std::strcmp(argv[1], "--plain")) {
        for (long i = 0, n = std::atol(argv[3]); i < n; ++i)
            if (run(argv[2]) < 0)
                return 2;
        stop();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop();
    return 0;
}
