// The bubble shown over a lesson's segment in the lesson browser's level
// bars: the lesson's status, title and length, hiding itself after a while.
#pragma once

#include "projects/lessons/lesson.h"

namespace juce {
class Component;
}

// A visible bubble below the screen point, with its arrow's tip there.
juce::Component *lessonbubble_show(t_lesson *x, int screenx, int screeny);
void lessonbubble_free(juce::Component *bubble);
