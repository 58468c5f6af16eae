// What the lesson tests in real patcher windows share: the classes that a
// work patcher's window, its side bar, its popups and the lesson window's
// boxes need, and reading the lesson window's boxes back.
#pragma once

#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "platform/uiboxes/uiboxes.h"
#include "tests/ui/ui_services_fixture.h"
#include "support/patcher_fixture.h"
#include "support/x_errors.h"
#include "ui/patcherview/patcherview.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jwind.h"
#include "zov/symbol.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <string>

namespace zov_test {

// After kernel_init: patcher windows with their side bar and popups, and the
// boxes the lesson window and the lesson browser make.
inline void lesson_window_classes_init()
{
    toolbar_suite_init();
    ignore_x_errors();
    zov_patcher_init();
    zov_patcher_internals_init();
    patcherview_initclass();
    jwind_initclass();
    jpopupholder_initclass();
    uiboxes_initclasses();
    svgcolor_initclass();
}

// The text of a comment box, "(none)" without one.
inline std::string text_of(t_object *box)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    t_symbol *s = o ? object_attr_getsym(o, gensym("text")) : nullptr;
    return s ? s->s_name : "(none)";
}

inline bool enabled(t_object *box)
{
    return box && !jbox_get_ignoreclick(box);
}

// The side bar opens with an animation: the size of its view once it is open.
inline t_rect open_rect(t_object *view)
{
    t_rect r{}, before{-1, -1, -1, -1};
    for (int i = 0; i < 200; ++i) {
        pump_for(50);
        object_attr_get_rect(view, gensym("rect"), &r);
        if (r.width > 100 && r.width == before.width && r.height == before.height)
            break;
        before = r;
    }
    return r;
}

// Keeps a picture in the test's log folder under the name, to be looked at.
inline void keep_picture(const juce::Image &image, const char *name)
{
    const char *logs = std::getenv("ZOV_LOG_FOLDER");
    if (!logs)
        return;
    juce::File file(juce::String(logs) + "/" + name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

}
