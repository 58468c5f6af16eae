// The text of a box as its text field holds it.
#pragma once

#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/symbol.h"

#include <string>

namespace zov_editing {

// Empty for a box without a text field.
inline std::string box_text(t_object *box)
{
    t_object *tf = box ? jbox_get_textfield(box) : nullptr;
    if (!tf || !zgetfn(tf, gensym("gettextptr")))
        return "";
    char *text = nullptr;
    long size = 0;
    object_method(tf, gensym("gettextptr"), &text, &size);
    return text ? std::string(text) : std::string();
}

}
