// The editor's double click on a named binding: a popup of the send,
// receive and value boxes bound to the name, one of which it shows.
#pragma once

#include "zov/types.h"

#include <string>
#include <vector>

extern "C" {

// Replaces the binding class's "dblclick".
ZOV_API void through_ui_initclass(void);

}

// The boxes bound to the name, in patcher and box order, at most 256, with
// their popup texts.
struct through_bound_box {
    t_object *box;
    std::string text;
};
std::vector<through_bound_box> through_boundboxes(t_symbol *name);
