/*
 * Turns JUCE mouse and movement callbacks on a box's component into messages for patcher objects.
 * The mouse handlers go through tell, which finds the patcher and converts position and modifiers;
 * box_listeners_notify then calls the listed objects that implement the message. The movement
 * watcher bypasses that list and calls methods of the box object itself.
 */
#include "ui/patcherview/boxoverlays/box_mouse_listener.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "ui/patcherview/boxes/box_component.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

}

void box_listeners_notify(t_object *patcher, t_symbol *message, t_object *box, t_object *view, t_pt *pt, long mods)
{
    if (!patcher || !object_classname_compare(patcher, S("jpatcher")))
        return;
    linklist *listeners = reinterpret_cast<t_jpatcher *>(patcher)->p_boxlisteners;
    if (!listeners)
        return;
    for (t_atom_long i = 0; i < linklist_getsize(listeners); ++i) {
        auto *o = static_cast<t_object *>(linklist_getindex(listeners, i));
        if (method m = o ? zgetfn(o, message) : nullptr)
            fn_cast<void (*)(t_object *, t_object *, t_object *, t_pt *, long)>(m)(o, box, view, pt, mods);
    }
}

BoxComponentMouseListener::BoxComponentMouseListener(BoxComponent *b, juce::Component *component, bool nested)
    : box(b), listenedTo(component ? component : b)
{
    listenedTo->addMouseListener(this, nested);
}

BoxComponentMouseListener::~BoxComponentMouseListener()
{
    // The component may have been deleted first; the safe pointer is then null and there is
    // nothing left to detach from.
    if (juce::Component *c = listenedTo.getComponent())
        c->removeMouseListener(this);
}

void BoxComponentMouseListener::tell(const juce::MouseEvent &e, const char *message)
{
    t_object *b = box->box;
    t_object *patcher = b ? jbox_get_patcher(b) : nullptr;
    if (!patcher)
        return;
    // An event from a nested child carries that child's coordinates. One at (3, 4) in a child
    // placed at (10, 5) becomes (13, 9) in the box component before boxPoint converts it.
    const juce::Point<double> p = box->boxPoint(e.getEventRelativeTo(box).position);
    t_pt pt{p.x, p.y};
    box_listeners_notify(patcher, S(message), b, box->getView(), &pt,
                         zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0));
}

void BoxComponentMouseListener::mouseMove(const juce::MouseEvent &e)
{
    tell(e, "boxmousemove");
}

// Moving from the box onto a child brings an exit, ignored because the mouse is still over the
// box, and then an enter, stopped here by the flag. Listeners thus get one enter and one leave per
// visit.
void BoxComponentMouseListener::mouseEnter(const juce::MouseEvent &e)
{
    // Entering a child of the box is no new entry.
    if (mouseInside)
        return;
    mouseInside = true;
    tell(e, "boxmouseenter");
}

void BoxComponentMouseListener::mouseExit(const juce::MouseEvent &e)
{
    // Leaving the box for one of its children is no exit.
    if (box->isMouseOver(true))
        return;
    mouseInside = false;
    tell(e, "boxmouseleave");
}

void BoxComponentMouseListener::mouseDown(const juce::MouseEvent &e)
{
    tell(e, "boxmousedown");
}

void BoxComponentMouseListener::mouseDrag(const juce::MouseEvent &e)
{
    tell(e, "boxmousedrag");
}

void BoxComponentMouseListener::mouseUp(const juce::MouseEvent &e)
{
    tell(e, "boxmouseup");
}

MyComponentMovementWatcher::MyComponentMovementWatcher(BoxComponent *b) : juce::ComponentMovementWatcher(b), box(b) {}

bool MyComponentMovementWatcher::wanted(t_object *b)
{
    // Either method is enough, so the callbacks below look up their own method again before
    // calling it.
    return b && (zgetfn(b, S("boxscreenrectchanged")) || zgetfn(b, S("boxvisibilitychanged")));
}

void MyComponentMovementWatcher::componentMovedOrResized(bool, bool)
{
    if (method m = zgetfn(box->box, S("boxscreenrectchanged")))
        fn_cast<void (*)(t_object *, t_object *)>(m)(box->box, box->getView());
}

void MyComponentMovementWatcher::componentPeerChanged()
{
    // A change of native window can alter the screen position without moving the box within its
    // parent.
    componentMovedOrResized(true, false);
}

void MyComponentMovementWatcher::componentVisibilityChanged()
{
    if (method m = zgetfn(box->box, S("boxvisibilitychanged")))
        fn_cast<void (*)(t_object *, t_object *, long)>(m)(box->box, box->getView(), box->isShowing() ? 1 : 0);
}
