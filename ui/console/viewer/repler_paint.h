// Drawing of the command line box, which lives outside the drawing library:
// background, frame, prompt, shortcut buttons and the lines between them.
#pragma once

#include "zov/jgraphics.h"

struct repler_shortcuts;

struct repler_look {
    t_jrgba bgcolor, textcolor, buttoncolor, framecolor;
    const char *prompt;
    double fontsize;
    const repler_shortcuts *shortcuts;
};

extern "C" {

// Draws the box of that size with its top-left corner at 0, 0.
void repler_paint_box(t_jgraphics *g, const struct repler_look *look, double width, double height);

}
