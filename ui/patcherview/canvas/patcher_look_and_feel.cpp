/*
 * Derives scrollbar fade time and width from the application's mode: 0 gives 700 and 11, others 0
 * and 15. Mode 2, also the fallback without the application object, counts as 1.
 */
#include "ui/patcherview/component/patcher_look_and_feel.h"

#include "zov/attr.h"
#include "zov/symbol.h"

long PatcherLookAndFeel::effectiveScrollbarMode()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    const long mode = app ? static_cast<long>(object_attr_getlong(app, gensym("scrollbarmode"))) : 2;
    return mode == 2 ? 1 : mode;
}

int PatcherLookAndFeel::getScrollbarFadeOutTime()
{
    return effectiveScrollbarMode() == 0 ? 700 : 0;
}

int PatcherLookAndFeel::getDefaultScrollbarWidth()
{
    return getScrollbarFadeOutTime() < 1 ? 15 : 11;
}
