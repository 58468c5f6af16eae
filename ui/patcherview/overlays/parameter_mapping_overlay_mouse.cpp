// The overlay's clicks: the box under the pointer is found through the
// view's content (and through embedded views), then made the learning
// target, made a parameter, or given its mapping menu.
#include "ui/patcherview/overlays/parameter_mapping_overlay.h"

#include "core/object/messages/dispatch.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/patcherview/valuepopup/view_holder_box_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/eventcontext.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"
#include "zov/symbol.h"

namespace {

// Carries the search's input and result. The overlay is replaced when the search enters an
// embedded patcher, while the top view and event stay the same. Box and view are set together, and
// only on success.
struct overlay_mouseeventinfo {
    ParameterMappingOverlay *overlay;
    t_object *topview;
    const juce::MouseEvent *event;
    BoxComponent *box = nullptr;
    t_object *view = nullptr;
};

// The view answers by writing through the pointer passed. If it writes nothing, the result stays
// null, so callers have to test it.
juce::Component *view_component(t_object *view, const char *message)
{
    void *c = nullptr;
    object_method(view, gensym(message), &c);
    return static_cast<juce::Component *>(c);
}

// The box component or overlay holding the component the point hits.
juce::Component *hit(juce::Component *content, juce::Point<int> at)
{
    // getComponentAt yields the deepest component, which may be a part inside a box, so the walk
    // goes up its parents. Reaching the content itself means that no box was hit.
    for (juce::Component *c = content->getComponentAt(at); c && c != content; c = c->getParentComponent())
        if (dynamic_cast<BoxComponent *>(c) || dynamic_cast<ParameterMappingOverlay *>(c))
            return c;
    return nullptr;
}

// A view holder is looked through to what its embedded view shows there.
juce::Component *overlay_getparameterbox_handleholder(juce::Component *c, juce::Component *content,
                                                      const overlay_mouseeventinfo &r)
{
    auto *holder = dynamic_cast<ViewHolderBoxComponent *>(c);
    // Anything that is not a holder passes through unchanged, null included, which also ends the
    // recursion.
    if (!holder)
        return c;
    juce::Component *embedded = holder->getContainedComponent();
    if (!embedded)
        return nullptr;
    // With false and true the component itself lets the point through while its children can still
    // be hit. Searching again from the same content then reaches what the holder embeds.
    holder->setInterceptsMouseClicks(false, true);
    embedded->setInterceptsMouseClicks(false, true);
    juce::Component *found = hit(content, r.event->getEventRelativeTo(content).getPosition());
    // The holder itself again: nothing of the embedded view lies there.
    if (found == holder)
        found = nullptr;
    else
        found = overlay_getparameterbox_handleholder(found, content, r);
    // Restored only after the recursion, so that with nested holders each outer one stays
    // transparent until the inner search is done.
    holder->setInterceptsMouseClicks(true, true);
    embedded->setInterceptsMouseClicks(true, true);
    return found;
}

bool overlay_getparameterboxundermouse(t_object *patcher, overlay_mouseeventinfo &r)
{
    t_object *view = nullptr;
    // A patcher can have several views. The right one has the same top view as the click and shows
    // the very overlay being searched.
    for (t_object *v = patcher ? jpatcher_get_firstview(patcher) : nullptr; v; v = patcherview_get_nextview(v))
        if (patcherview_get_topview(v) == r.topview && view_component(v, "mappingoverlaycomponent") == r.overlay) {
            view = v;
            break;
        }
    if (!view)
        return false;
    auto *overlay = static_cast<ParameterMappingOverlay *>(view_component(view, "mappingoverlaycomponent"));
    juce::Component *content = view_component(view, "patchercontentcomponent");
    if (!overlay || !content)
        return false;
    // The overlay must not be the answer to its own search, so it is transparent during the hit
    // test. No return may be put between this and the call that restores it.
    overlay->setInterceptsMouseClicks(false, true);
    juce::Component *found = hit(content, r.event->getEventRelativeTo(content).getPosition());
    found = overlay_getparameterbox_handleholder(found, content, r);
    overlay->setInterceptsMouseClicks(true, true);
    if (auto *box = dynamic_cast<BoxComponent *>(found)) {
        r.box = box;
        r.view = view;
        return true;
    }
    if (auto *inner = dynamic_cast<ParameterMappingOverlay *>(found)) {
        r.overlay = inner;
        // The point fell on an embedded patcher's overlay, so the search starts again in that
        // patcher. The position is worked out anew from the event for each content, so no offset
        // has to be carried along.
        return overlay_getparameterboxundermouse(inner->getOwner().patcher, r);
    }
    return false;
}

void overlay_showcontextmenu(const overlay_mouseeventinfo &r)
{
    t_jmenu *menu = jmenu_lookup(gensym("boxmappingcontextmenu"));
    if (!menu || !r.view || !r.box)
        return;
    const juce::Point<int> at = r.event->getScreenPosition();
    // The attribute is read-only to others: the menu's commands read it.
    auto *view = reinterpret_cast<t_patcherview *>(r.view);
    // Valid only during the popupmenu call and cleared right after it, so the commands must read
    // it while that call runs.
    view->mapping_ctx_box = r.box->getObject();
    object_method(r.view, gensym("popupmenu"), menu, reinterpret_cast<void *>(static_cast<t_ptr_int>(at.x)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(at.y)));
    view->mapping_ctx_box = nullptr;
}

// Makes the box's parameter the learning target; false when it has none.
bool learn(t_object *patcher, t_object *box)
{
    t_symbol *name = parameter_api_getparamname(patcher, box);
    if (!name)
        return false;
    parameter_map_setlearning_forparameter(patcher, name);
    return true;
}

// Turns a candidate box into a parameter, one undoable edit.
void enable_parameter(t_object *patcher, t_object *box)
{
    t_object *controller = jpatcher_get_controller(patcher);
    if (!controller)
        return;
    // The context is ended only if beginning it returned one, which keeps begin and end paired.
    const bool begun = eventcontext_begin(EVENTCONTEXT_CLASS_MAPPING, 0, 4096, patcher) != nullptr;
    t_atom boxes[1], on[1];
    atom_setobj(boxes, box);
    atom_setlong(on, 1);
    jpatchercontroller_setattr(controller, 1, boxes, gensym("parameter_enable"), 0, 1, on);
    if (begun)
        eventcontext_end();
}

// Returns true when the click was used up. False sends the caller on to the context menu, for
// instance for a shift-click or a plain click on a box without a parameter name.
bool handled_click(overlay_mouseeventinfo &r)
{
    const juce::ModifierKeys mods = r.event->mods;
    t_object *patcher = patcherview_get_patcher(r.view);
    t_object *box = r.box->getObject();
    if (!patcher || !box)
        return false;
    if (!mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown())
        return learn(patcher, box);
    // Ctrl is JUCE's command key on Windows and Linux, so there a Ctrl-click takes this path.
    if (mods.isCommandDown() && parameter_api_objectismappable(patcher, box, 1)) {
        // A box that is already a parameter is not edited again, which avoids an undo step without
        // a change. Learning comes after enabling because it needs the parameter's name.
        if (!parameter_api_objectismappable(patcher, box, 0))
            enable_parameter(patcher, box);
        return learn(patcher, box);
    }
    return false;
}

}

void ParameterMappingOverlay::mouseDown(const juce::MouseEvent &e)
{
    overlay_mouseeventinfo r{this, owner.patcherView ? patcherview_get_topview(owner.patcherView) : nullptr, &e};
    // Popup clicks are dealt with first, so that they never change the learning target, even on an
    // empty spot.
    if (e.mods.isPopupMenu()) {
        if (overlay_getparameterboxundermouse(owner.patcher, r))
            overlay_showcontextmenu(r);
        repaint();
        return;
    }
    const bool found = owner.patcher && overlay_getparameterboxundermouse(owner.patcher, r);
    if (found && handled_click(r)) {
        repaint();
        return;
    }
    // A box whose click was not used gets its menu. A click that finds no box clears the learning
    // target by passing a null name.
    if (found)
        overlay_showcontextmenu(r);
    else if (owner.patcher)
        parameter_map_setlearning_forparameter(owner.patcher, nullptr);
    repaint();
}
