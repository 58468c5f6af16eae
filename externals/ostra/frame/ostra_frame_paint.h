// Drawing the frame: the tablet outline (turned, zoomed, faded), the screen
// in the frame's colour, the status lamp and the tab name.
#pragma once

#include "zov/jgraphics.h"

struct t_ostra_frame;

// The lamp's colour: lit while any client is connected.
void ostra_frame_lamp_color(const t_ostra_frame *x, t_jrgba *c);
// Paints the frame into g over a box of w × h.
void ostra_frame_draw(t_ostra_frame *x, t_jgraphics *g, double w, double h);
// The box's "paint" method.
void ostra_frame_paint(t_ostra_frame *x, t_object *view);
