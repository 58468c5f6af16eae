// The program's look as every component's default for a whole test
// program: it draws the bars and resolves the interface font's faces, and
// typefaces are cached by the first look that asks for them.
#pragma once

#include "app/ui/zov_look_and_feel.h"
#include "graphics/draw/jgraphics_juce.h"

namespace zov_test {

inline ZovLookAndFeel &program_look()
{
    static ZovLookAndFeel look;
    return look;
}

inline void use_program_look()
{
    juce::LookAndFeel::setDefaultLookAndFeel(&program_look());
}

// Before the toolkit goes: the look, then the faces it made.
inline void drop_program_look()
{
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    jgraphics_shutdown();
}

}
