// What the editor's hit testing and contained views ask of patcher views:
// the selection, the cursor and the cord-priority preference, given to the
// editing layer when the view class is set up.
#include "ui/patcherview/patcherview_internal.h"

#include "app/prefs/preferences.h"
#include "ui/editing/editing_view_services.h"
#include "zov/jinput.h"

namespace patcherview_detail {

namespace {

long isboxselected(t_object *pv, t_object *box)
{
    if (!box || !is_view(pv))
        return 0;
    PatcherComponent *c = component(reinterpret_cast<view *>(pv));
    BoxComponent *b = c ? c->boxComponentFromBox(box) : nullptr;
    return b && b->isSelected() ? 1 : 0;
}

// As the box hit test asks: nothing is selected in a locked view, nor the
// box the format palette edits.
long selected_in_view(t_object *box, t_object *pv)
{
    if (!is_view(pv) || reinterpret_cast<view *>(pv)->locked)
        return 0;
    if (zgetfn(pv, S("formatpalette_istarget")) && object_method(pv, S("formatpalette_istarget"), box) != nullptr)
        return 0;
    return isboxselected(pv, box);
}

void setcursor(t_object *pv, t_object *box, long cursor)
{
    jmouse_setcursor(pv, box, static_cast<t_jmouse_cursortype>(cursor));
}

long prioritizepatchlines()
{
    return preferences_class() && preferences_getlong("prioritizepatchlines") ? 1 : 0;
}

}

void patcherview_addselectionservices()
{
    // The selection, mouse and group slots keep the kernel's answers.
    static const zov_editing::editing_view_services services{selected_in_view, isboxselected, setcursor,
                                                             prioritizepatchlines, nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr};
    zov_editing::editing_view_services_set(&services);
}

}

using namespace patcherview_detail;

extern "C" {

long patcherview_isboxselected(t_object *pv, t_object *box)
{
    return isboxselected(pv, box);
}

long jbox_is_selected_in_view(t_object *box, t_object *pv)
{
    return selected_in_view(box, pv);
}

}
