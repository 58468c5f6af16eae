// What the editor's hit testing, contained views and edits ask of patcher
// views: the selection and additions to it, the cursor and the mouse
// position, and the cord-priority preference, given to the editing layer
// when the view class is set up.
#include "ui/patcherview/patcherview_internal.h"

#include "app/prefs/preferences.h"
#include "ui/editing/editing_view_services.h"
#include "patcher/record/jpatcher.h"
#include "zov/jinput.h"

#include <algorithm>
#include <vector>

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

// The edits' additions to the selection: boxes or cords named by object or
// moniker, kept after those already selected.
template <bool Boxes>
void addtoselection(t_object *pv, long count, t_atom *refs)
{
    if (!is_view(pv))
        return;
    auto *v = reinterpret_cast<view *>(pv);
    PatcherComponent *c = component(v);
    if (!c || !v->patcher)
        return;
    std::vector<t_object *> objects = Boxes ? c->getSelectedBoxObjects() : c->getSelectedCordObjects();
    for (long i = 0; i < count; ++i) {
        t_object *o = jpatcher_boxfromatom(v->patcher, refs + i);
        if (o && std::find(objects.begin(), objects.end(), o) == objects.end())
            objects.push_back(o);
    }
    std::vector<t_atom> atoms(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        atom_setobj(&atoms[i], objects[i]);
    if (Boxes)
        c->setSelectedBoxes(static_cast<long>(atoms.size()), atoms.data());
    else
        c->setSelectedLines(static_cast<long>(atoms.size()), atoms.data());
}

// Where the mouse is, in the view's canvas coordinates.
long mouse_canvas(t_object *pv, t_pt *pt)
{
    PatcherComponent *c = is_view(pv) ? component(reinterpret_cast<view *>(pv)) : nullptr;
    if (!c || !pt)
        return 0;
    const juce::Point<float> m = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    c->screenToCanvas(juce::roundToInt(m.x), juce::roundToInt(m.y), pt->x, pt->y);
    return 1;
}

void deselectall(t_object *pv)
{
    if (PatcherComponent *c = is_view(pv) ? component(reinterpret_cast<view *>(pv)) : nullptr) {
        c->deselectAll(PatcherComponent::selectionBoxes);
        c->deselectAll(PatcherComponent::selectionCords);
    }
}

}

void patcherview_addselectionservices()
{
    // The group slots keep the kernel's answers.
    static const zov_editing::editing_view_services services{
        selected_in_view, isboxselected, setcursor, prioritizepatchlines, addtoselection<true>, addtoselection<false>,
        deselectall,      mouse_canvas,  nullptr,   nullptr};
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
