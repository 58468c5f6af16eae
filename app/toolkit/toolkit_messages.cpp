#include "app/toolkit/toolkit_messages.h"

#include "app/toolkit/toolkit.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/post.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

void add_toolkit_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(zov_set_maxdeferredpaintrects), "setmaxdeferredpaintrects",
                    ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(zov_set_enablefontfallback), "enablefontfallback", ATOM_LONG, 0);
}

// Listed at program load, before the class "zov" is made.
const bool s_registered = (register_class_registration_hook("zov", add_toolkit_messages), true);

} // namespace

extern "C" {

void zov_set_maxdeferredpaintrects(t_object *, long n)
{
    post("Maximum of %d paint rectangles will be deferred", static_cast<int>(n));
    // Without the toolkit there is no desktop to keep the limit.
    if (patcherview_jucerunning())
        juce::Desktop::getInstance().setMaxDeferredPaintRects(static_cast<int>(n));
}

void zov_set_enablefontfallback(t_object *, long on)
{
    juce::Typeface::enableFontFallback(on != 0);
}
}
