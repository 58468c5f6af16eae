// A 30-item popup menu's window painted into an image with the
// application's look-and-feel, beside JUCE's LookAndFeel_V4 painting it.
// Needs a display (the toolkit starts as the application starts it).
//   lookandfeel_bench [benchmark options]   the timings
//   lookandfeel_bench --count N zov|v4      N menus and nothing else, for
//                                           bench/count-instructions
#include "app/toolkit/toolkit.h"
#include "app/ui/zov_look_and_feel.h"

#include "zov/kernel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kItems = 30;

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

// The menu's own window, as the toolkit opens it with that look-and-feel,
// painted with its item components into an image of its size.
struct open_menu {
    explicit open_menu(juce::LookAndFeel &laf)
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel(&laf);
        juce::PopupMenu sub;
        sub.addItem(100, "Inside");
        for (int i = 0; i < kItems; ++i) {
            const juce::String text = "Menu item number " + juce::String(i + 1);
            if (i % 10 == 9)
                menu.addSeparator();
            else if (i == 12)
                menu.addSubMenu(text, sub);
            else {
                juce::PopupMenu::Item item(text);
                item.setID(i + 1).setEnabled(i % 7 != 3).setTicked(i % 5 == 0);
                item.shortcutKeyDescription = i % 3 == 0 ? "Ctrl+K" : "";
                menu.addItem(std::move(item));
            }
        }
        const int before = juce::Desktop::getInstance().getNumComponents();
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({100, 100, 1, 1}));
        for (int i = 0; i < 100 && juce::Desktop::getInstance().getNumComponents() == before; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        window = juce::Desktop::getInstance().getComponent(juce::Desktop::getInstance().getNumComponents() - 1);
        image = juce::Image(juce::Image::ARGB, window->getWidth(), window->getHeight(), true);
    }
    ~open_menu()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }

    void paint()
    {
        image.clear(image.getBounds());
        juce::Graphics g(image);
        window->paintEntireComponent(g, true);
    }

    juce::Component *window = nullptr;
    juce::Image image;
};

ZovLookAndFeel *s_zov = nullptr;
juce::LookAndFeel_V4 *s_v4 = nullptr;

void menu(benchmark::State &state, juce::LookAndFeel &laf)
{
    open_menu m(laf);
    for (auto _ : state)
        m.paint();
}

void BM_menu_zov(benchmark::State &state)
{
    menu(state, *s_zov);
}
BENCHMARK(BM_menu_zov)->Unit(benchmark::kMicrosecond);

void BM_menu_v4(benchmark::State &state)
{
    menu(state, *s_v4);
}
BENCHMARK(BM_menu_v4)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "lookandfeel_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_core_init(0x06);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    {
        ZovLookAndFeel zov;
        juce::LookAndFeel_V4 v4;
        s_zov = &zov;
        s_v4 = &v4;
        if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
            const int n = std::atoi(argv[2]);
            juce::LookAndFeel &laf = std::strcmp(argv[3], "zov") == 0 ? static_cast<juce::LookAndFeel &>(zov) : v4;
            open_menu m(laf);
            // Fonts and glyphs are made once, before anything is counted.
            m.paint();
            for (int i = 0; i < n; ++i)
                m.paint();
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    patcherview_uninitjuce();
    zov_core_deinit();
    return 0;
}
