// What the pointer is over, found from a component: the box or the patcher
// that a patcher view's component shows.
#pragma once

#include "zov/object.h"

namespace juce {
class Component;
}

namespace zov_input {

/** The box of the innermost box component holding c, else the patcher of
    the patcher component holding it, else null. */
t_object *object_of_component(juce::Component *c);

}
