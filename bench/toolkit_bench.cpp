// A mouse move through the toolkit's peer entry point, with the engine's
// event-context callback installed and without it. Needs a display.
//   toolkit_bench [benchmark options]        the timings
//   toolkit_bench --moves N with|without     N moves and nothing else, for
//                                            bench/count-instructions
#include "app/toolkit/event_context_bridge.h"
#include "app/toolkit/toolkit.h"
#include "zov/kernel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

// The toolkit started as the application starts it, one window on the desktop.
struct bench_window {
    bench_window()
    {
        zov_core_init(0x06);
        // Without a window manager Xlib's default handler would end us at
        // the first BadAtom; JUCE installs its own only in an application.
        juce::JUCEApplicationBase::createInstance = &no_application;
        patcherview_initjuce();
        window = std::make_unique<juce::Component>();
        window->setBounds(100, 100, 200, 200);
        window->addToDesktop(0);
        window->setVisible(true);
        peer = window->getPeer();
        callback = juce::MessageManager::getInstance()->getEventContextCallback();
    }
    ~bench_window()
    {
        window.reset();
        patcherview_uninitjuce();
        zov_core_deinit();
    }

    void use_callback(bool on) { juce::MessageManager::getInstance()->setEventContextCallback(on ? callback : nullptr); }

    void move(int i)
    {
        const juce::Point<float> at(float(20 + (i & 63)), 40.0f);
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, time++);
    }

    std::unique_ptr<juce::Component> window;
    juce::ComponentPeer *peer = nullptr;
    juce::EventContextCallback *callback = nullptr;
    juce::int64 time = 1;
};

bench_window *s_window = nullptr;

void mouse_move(benchmark::State &state, bool with_callback)
{
    s_window->use_callback(with_callback);
    int i = 0;
    for (auto _ : state)
        s_window->move(i++);
    s_window->use_callback(true);
}

void BM_mouse_move_without_callback(benchmark::State &state)
{
    mouse_move(state, false);
}
BENCHMARK(BM_mouse_move_without_callback);

void BM_mouse_move_with_callback(benchmark::State &state)
{
    mouse_move(state, true);
}
BENCHMARK(BM_mouse_move_with_callback);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "toolkit_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    bench_window window;
    s_window = &window;
    if (argc == 4 && std::strcmp(argv[1], "--moves") == 0) {
        window.use_callback(std::strcmp(argv[3], "with") == 0);
        const int moves = std::atoi(argv[2]);
        for (int i = 0; i < moves; ++i)
            window.move(i);
        window.use_callback(true);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
