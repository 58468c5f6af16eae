// The hover caption ("caption", "nobox"): the caption bubble beside a
// rectangle, shown after the pointer rests there and hidden again.
#pragma once

#include "zov/jgraphics.h"
#include "zov/object.h"

namespace juce {
class Component;
}

extern "C" {

ZOV_API void caption_initclass(void);
// The bold face of the interface font: its name with "Regular" made
// "Bold", in double quotes when it has blanks at its ends; a static buffer.
ZOV_API const char *systemfontname_bold(void);

}

namespace zov_browsers {

// The caption's bubble while it is there (on the desktop once its delay
// has passed), else null.
juce::Component *caption_window(t_object *caption);
// Its text while shown.
const char *caption_text(t_object *caption);

}
