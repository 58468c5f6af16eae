// The step popup of a video lesson: a card floating over the work patcher
// beside the side bar with the step's title and description, the
// introduction picture before the start, or the completed-lesson card with
// its three buttons. Cards open where the user last dragged one.
#pragma once

#include "zov/object.h"

extern "C" {

// Registers "lessondesc" (nobox) and its card box "lessondescui".
ZOV_API void lessondesc_initclass(void);
// The card's size for a step (-1 introduction, 1000 completed, else a step
// number) with its description.
ZOV_API void lessondesc_cardsize(long step, const char *text, double *width, double *height);

}

// For tests: the card offset that dragging keeps, and the introduction
// picture's size as read (0 until found).
void lessondesc_userorigin(double *x, double *y);
void lessondesc_setuserorigin(double x, double y);
void lessondesc_introsize(double *width, double *height);
