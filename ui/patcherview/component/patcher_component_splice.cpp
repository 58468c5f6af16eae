// Dropping a box onto a cord: shift-dragging one box that has ports and no
// cords over a cord that could run through it highlights the cord, and the
// release splices the box into it, keeping the cord's colour and corners.
#include "ui/patcherview/component/patcher_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_traverse.h"
#include "ui/editing/hittest.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

t_jbox *jb(t_object *box)
{
    return reinterpret_cast<t_jbox *>(box);
}

// The new cord is looked up by its ends after connecting, and the answer may be null, so callers
// have to check it.
t_object *connect_through(t_object *controller, t_object *patcher, t_object *src, long outlet, t_object *dst,
                          long inlet)
{
    jpatchercontroller_connectobjects(controller, src, outlet, dst, inlet, nullptr);
    return jpatcher_getpatchline(patcher, src, outlet, dst, inlet);
}
}

// Null unless exactly one item is selected and it is a box.
BoxComponent *PatcherComponent::singleSelectedBox() const
{
    if (boxSelection.getNumSelected() != 1)
        return nullptr;
    return dynamic_cast<BoxComponent *>(boxSelection.getSelectedItem(0));
}

// Each call drops the previous highlight first, so every early return below leaves no cord marked
// and a release then splices nothing.
void PatcherComponent::handleDragBoxOverLineHitTest()
{
    clearDragBoxOverLineState();
    BoxComponent *b = singleSelectedBox();
    if (!b || !juce::ModifierKeys::currentModifiers.isShiftDown() || getPresentation())
        return;
    t_object *box = b->box;
    // The splice uses inlet 0 and outlet 0 of the box, so it needs at least one of each.
    if (jbox_numinlets(jb(box)) < 1 || jbox_numoutlets(jb(box)) < 1)
        return;
    long into = 0, outof = 0;
    jpatcher_getboxconnectioncounts(patcher, box, &into, &outof);
    if (into != 0 || outof != 0)
        return;
    t_rect r{}, port{};
    jbox_get_rect_for_view(box, patcherView, &r);
    jbox_ioplacement(jb(box), nullptr, 0, &port, nullptr, 0);
    // The port rectangle is relative to the box, so the box position is added. A box at 100, 50
    // with a port at 2, 0 sized 8 by 4 is tested at 106, 52; the mouse position plays no part.
    const juce::Point<double> centre(r.x + port.x + port.width / 2, r.y + port.y + port.height / 2);
    t_object *cord = nullptr;
    long segment = 0;
    jpatcher_hittest_line(patcher, patcherView, &cord, &segment, centre.x, centre.y);
    PatchlineComponent *found = cord ? getPatchlineComponent(cord) : nullptr;
    if (!found || !jpatchline_get_box1(cord) || !jpatchline_get_box2(cord))
        return;
    // Both connections the splice would make are checked: the cord's source into inlet 0 of the
    // box, and outlet 0 of the box into the cord's destination. The receiving box is the first
    // argument.
    if (!jbox_outletcanconnecttoinlet(jb(box), jb(jpatchline_get_box1(cord)),
                                      static_cast<long>(jpatchline_get_outletnum(cord)), 0) ||
        !jbox_outletcanconnecttoinlet(jb(jpatchline_get_box2(cord)), jb(box), 0,
                                      static_cast<long>(jpatchline_get_inletnum(cord))))
        return;
    // Set once every check has passed, because handleDragBoxOverLineMouseUp takes a remembered
    // cord as leave to splice without testing again.
    cordUnderDraggedBox = found;
    cordSegmentUnderDraggedBox = segment;
    found->hiliteConnectedInletAndOutlet(true);
    found->setMouseIsOver(true);
    b->setHilitedInletOutlet(0, false);
    b->setHilitedInletOutlet(0, true);
}

void PatcherComponent::clearDragBoxOverLineState()
{
    // Without a remembered cord there is no highlight to undo, so calling this repeatedly does no
    // harm.
    PatchlineComponent *cord = cordUnderDraggedBox.getComponent();
    if (!cord)
        return;
    if (BoxComponent *b = singleSelectedBox()) {
        b->setHilitedInletOutlet(-1, false);
        b->setHilitedInletOutlet(-1, true);
    }
    cord->hiliteConnectedInletAndOutlet(false);
    cord->setMouseIsOver(false);
    cord->repaint();
    cordUnderDraggedBox = nullptr;
}

// Acts on what the last hit test found. Everything needed from the old cord is read first, then
// the cord is removed, the two new ones are made, and colour and corners are handed on to them.
void PatcherComponent::handleDragBoxOverLineMouseUp()
{
    PatchlineComponent *component = cordUnderDraggedBox.getComponent();
    BoxComponent *b = singleSelectedBox();
    if (!component || !b || !controller) {
        clearDragBoxOverLineState();
        return;
    }
    t_object *cord = component->getObject(), *box = b->box;
    t_object *src = jpatchline_get_box1(cord), *dst = jpatchline_get_box2(cord);
    const long outlet = static_cast<long>(jpatchline_get_outletnum(cord));
    const long inlet = static_cast<long>(jpatchline_get_inletnum(cord));
    std::vector<t_atom> corners;
    long ac = 0;
    t_atom *av = nullptr;
    // The corners are copied into a vector so that the attribute's own array can be freed at once
    // and they outlive the cord.
    if (object_attr_getvalueof(cord, gensym("midpoints"), &ac, &av) == ERR_NONE && ac > 0)
        corners.assign(av, av + ac);
    sysmem_freeptr(av);
    t_jrgba colour{};
    jpatchline_getcolor(reinterpret_cast<t_jpatchline *>(cord), &colour);
    // A cord without a colour of its own passes on 1 here, so the new cords are marked as
    // inheriting too.
    const long inherited = reinterpret_cast<t_jpatchline *>(cord)->l_owncolor ? 0 : 1;
    const long s = cordSegmentUnderDraggedBox;
    // The highlight is cleared while the cord and its component still exist, since clearing
    // touches and repaints that component.
    clearDragBoxOverLineState();

    t_atom removed;
    atom_setobj(&removed, cord);
    jpatchercontroller_removelines(controller, 1, &removed);
    t_object *first = connect_through(controller, patcher, src, outlet, box, 0);
    t_object *second = connect_through(controller, patcher, box, 0, dst, inlet);
    std::vector<t_atom> made;
    // Either connection may have failed, so only the cords that exist are coloured, in one call
    // for both.
    for (t_object *c : {first, second})
        if (c) {
            t_atom a;
            atom_setobj(&a, c);
            made.push_back(a);
        }
    if (!made.empty())
        jpatchercontroller_setcolorattr(controller, static_cast<long>(made.size()), made.data(),
                                        gensym("patchlinecolor"), inherited, &colour);
    // The corners before the segment under the box go to the first cord, the rest to the second.
    const size_t split = s > 0 ? std::min(corners.size(), static_cast<size_t>(2 * s)) : 0;
    // Each corner takes two atoms. With three corners, six atoms, and segment 1, the split is 2:
    // the first cord gets one corner and the second gets two. Segment 0 gives them all to the
    // second, and the minimum keeps a larger segment number inside the list.
    if (first && split > 0)
        object_attr_setvalueof(first, gensym("midpoints"), static_cast<long>(split), corners.data());
    if (second && split < corners.size())
        object_attr_setvalueof(second, gensym("midpoints"), static_cast<long>(corners.size() - split),
                               corners.data() + split);
}
