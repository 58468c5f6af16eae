// The drawing tests: the kernel, JUCE's GUI side without a display, and
// small helpers to read back what a context drew.
#pragma once

#include "graphics/draw/draw_records.h"
#include "graphics/draw/font_resolve.h"
#include "graphics/draw/jgraphics_juce.h"
#include "support/kernel_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zov_test {

// JUCE's GUI side from the first drawing test to the end of the run, shut
// down before the program's statics go.
// Fonts come through the font map, as in the application.
class juce_environment : public ::testing::Environment {
public:
    juce_environment() { juce::LookAndFeel::setDefaultLookAndFeel(look.get()); }
    void TearDown() override
    {
        jgraphics_shutdown();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        look.reset();
        juce.reset();
    }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    std::unique_ptr<zov_draw::font_map_look_and_feel> look = std::make_unique<zov_draw::font_map_look_and_feel>();
};

// Drawing needs no display; without one the desktop has scale 1. JUCE
// takes an unset DISPLAY for ":0.0", so the name is one no server has.
inline void draw_init(long flags = 0x06)
{
    static bool started = [flags] {
        setenv("DISPLAY", "no-display", 1);
        kernel_init(flags);
        ::testing::AddGlobalTestEnvironment(new juce_environment);
        return true;
    }();
    (void)started;
}

class draw_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { draw_init(); }
};

// An ARGB surface and a context on it, freed together.
struct canvas {
    t_jsurface *surface;
    t_jgraphics *g;

    explicit canvas(int width = 40, int height = 40)
        : surface(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, width, height)),
          g(jgraphics_create(surface))
    {
    }
    ~canvas()
    {
        jgraphics_destroy(g);
        jgraphics_surface_destroy(surface);
    }
    canvas(const canvas &) = delete;
    canvas &operator=(const canvas &) = delete;

    juce::Colour at(int x, int y) const { return surface->image.getPixelAt(x, y); }
    juce::uint8 alpha(int x, int y) const { return at(x, y).getAlpha(); }
    // How many pixels of row y (or column x) have some alpha.
    int covered_in_row(int y) const
    {
        int n = 0;
        for (int x = 0; x < surface->image.getWidth(); ++x)
            n += alpha(x, y) > 127;
        return n;
    }
    int covered_in_column(int x) const
    {
        int n = 0;
        for (int y = 0; y < surface->image.getHeight(); ++y)
            n += alpha(x, y) > 127;
        return n;
    }
};

}
