// The cord under the pointer of an unlocked view: drawn hovered, with its
// channel badge, and a resize cursor over a middle segment that can be
// dragged (left-right for a vertical one, up-down for a horizontal one).
#include "ui/patcherview/listeners/cord_hover_listener.h"

#include "ui/patcherview/component/patcher_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jpatchline.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

// Null when no cord is hovered, or when the hovered one has been deleted.
PatchlineComponent *PatchlinePatcherComponentListener::getHovered() const
{
    return dynamic_cast<PatchlineComponent *>(hovered.getComponent());
}

// The cord is taken from the patcher's near component, not from the argument. The previous cord is
// cleared first, so at most one is marked as hovered.
void PatchlinePatcherComponentListener::mouseEnterLine(PatcherComponent *pc, juce::Component *)
{
    handleMouseExitLine();
    auto *cord = pc ? dynamic_cast<PatchlineComponent *>(pc->getNearComponent()) : nullptr;
    if (!cord)
        return;
    hovered = cord;
    cord->setMouseIsOver(true);
    if (cord->isMultichannel() && !cord->getTemporaryBadge())
        cord->showTemporaryBadge();
    cord->repaint();
    const long n = pc->getNearIndex();
    t_object *line = cord->getObject();
    const long mids = line ? jpatchline_get_nummidpoints(line) : 0;
    // Segment n runs from midpoint n - 1 to midpoint n. Segments 0 and mids end at a box and are
    // left out: with 3 midpoints only segments 1 and 2 get a cursor.
    if (!(n > 0 && n < mids) || !pc->getContentComponent())
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // With a zero count and a null pointer passed in, the call allocates the atoms, which are
    // freed below.
    object_attr_getvalueof(line, gensym("midpoints"), &ac, &av);
    // Coordinates come in x, y pairs, so segment 1 needs 4 atoms and reads 0 to 3.
    if (ac >= 2 * (n + 1)) {
        const double x0 = atom_getfloat(av + 2 * (n - 1)), y0 = atom_getfloat(av + 2 * (n - 1) + 1);
        const double x1 = atom_getfloat(av + 2 * n), y1 = atom_getfloat(av + 2 * n + 1);
        pc->getContentComponent()->setMouseCursor(x0 == x1   ? juce::MouseCursor::LeftRightResizeCursor
                                                  : y0 == y1 ? juce::MouseCursor::UpDownResizeCursor
                                                             : juce::MouseCursor::UpDownLeftRightResizeCursor);
    }
    sysmem_freeptr(av);
}

void PatchlinePatcherComponentListener::mouseExitLine(PatcherComponent *pc, juce::Component *)
{
    if (getHovered())
        handleMouseExitLine();
    // Done even when no cord was hovered, since port highlights may have lit cords.
    if (pc)
        pc->hiliteConnectedLines(nullptr, -1, true);
}

void PatchlinePatcherComponentListener::freeingLine(PatcherComponent *, juce::Component *going)
{
    // Runs while the cord still exists, so its badge and highlight can be taken down.
    if (going && going == hovered.getComponent())
        handleMouseExitLine();
}

void PatchlinePatcherComponentListener::handleMouseExitLine()
{
    // Can be called repeatedly: without a hovered cord the cursor is left alone, so entering a box
    // or port does not reset a cursor set elsewhere.
    if (PatchlineComponent *cord = getHovered()) {
        cord->setMouseIsOver(false);
        cord->deleteTemporaryBadge();
        cord->repaint();
        hovered = nullptr;
        if (owner && owner->getContentComponent())
            owner->getContentComponent()->setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    stopTimer();
}
