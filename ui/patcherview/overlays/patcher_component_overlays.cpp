// The patcher component's overlays: tinges over boxes, ports and
// rectangles, the palette target, and the cords highlighted at a port.
#include "ui/patcherview/component/patcher_component.h"

#include "app/ui/theme_colour.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

namespace {

// The hit kinds a tinge is drawn for.
constexpr int k_hitbox = 1, k_hitinlet = 2, k_hitoutlet = 3, k_hitboxframe = 7;

}

// Entries become null when a tinge deletes itself at the end of its fade. Those still alive are
// deleted here, and deleting null does nothing.
PatcherComponent::TimedTinges::~TimedTinges()
{
    for (auto &t : list)
        delete t.getComponent();
}

// With keep set, the tinge is stored in tinges and returned, to be ended later through
// fadeTingeAndDelete. Otherwise it runs on its own timer and null is returned, so the caller
// cannot hold a pointer that goes stale. Null with keep set means there is no layer or zoom
// controller.
TingeComponent *PatcherComponent::tinge(juce::Rectangle<double> r, bool highlight, bool scrollToShow,
                                        bool scrollOption, bool keep)
{
    if (!toolsLayer || !zoomController)
        return nullptr;
    // A locked view that scrolls one way only keeps its place.
    const bool scrollsBothWays = !getLocked() || (viewLong("enablehscroll") && viewLong("enablevscroll"));
    if (scrollToShow && scrollsBothWays)
        scrollViewportToShow(r, scrollOption);
    juce::Colour colour = highlight ? juce::Colour(0x99f28c1b) : juce::Colour(0x803d8bf2);
    jcolor_getjucecolor(gensym(highlight ? "patcher_tinge_hilite" : "patcher_tinge_object"), colour);
    // Grown by 4 canvas units on each side: a box of 100 by 20 gets a tinge of 108 by 28.
    auto *t = new TingeComponent(zoomController.get(), r.expanded(4), colour);
    toolsLayer->addAndMakeVisible(t);
    t->updateComponentBounds();
    if (keep) {
        tinges.emplace_back(t);
        return t;
    }
    // Drops the entries of tinges that have already deleted themselves, so the list does not grow
    // with every call.
    timedTinges.list.erase(std::remove_if(timedTinges.list.begin(), timedTinges.list.end(),
                                          [](const auto &p) { return p == nullptr; }),
                           timedTinges.list.end());
    timedTinges.list.emplace_back(t);
    // The time is the wait before the fade begins, not the whole life of the tinge.
    t->startTimed(highlight ? 2500 : 1000);
    return nullptr;
}

// Works out the rectangle for the hit kind and flashes it highlighted. Other kinds, and ports
// without a placement, draw nothing.
void PatcherComponent::structuredTinge(int hit, t_object *box, long index)
{
    if (!box)
        return;
    t_rect r{};
    jbox_get_rect_for_view(box, patcherView, &r);
    if (hit == k_hitinlet || hit == k_hitoutlet) {
        t_rect port{};
        if (jbox_ioplacement(reinterpret_cast<t_jbox *>(box), nullptr, index, &port, nullptr,
                             hit == k_hitoutlet ? 1 : 0) != 0)
            return;
        // The port's place is relative to its box: a box at 100, 50 with a port at 10, 0 gives
        // 110, 50. The size is the port's own.
        r = {port.x + r.x, port.y + r.y, port.width, port.height};
    } else if (hit != k_hitbox && hit != k_hitboxframe) {
        return;
    }
    tinge({r.x, r.y, r.width, r.height}, true, true, true, false);
}

void PatcherComponent::fadeTingeAndDelete(TingeComponent *t, long time)
{
    auto it = std::find_if(tinges.begin(), tinges.end(), [t](const auto &p) { return p.get() == t; });
    // A null pointer or a tinge that is not in the kept list is ignored, so a second call for the
    // same one does nothing.
    if (!t || it == tinges.end())
        return;
    // Ownership must be given up before the erase, which would otherwise delete the tinge while it
    // is still needed below.
    it->release();
    tinges.erase(it);
    // Only the sign of the time counts: negative deletes at once, anything else starts the usual
    // fade, after which the tinge deletes itself.
    if (time < 0) {
        t->clear();
        delete t;
        return;
    }
    timedTinges.list.emplace_back(t);
    t->startFading();
}

void PatcherComponent::showTarget(int x, int y)
{
    // Done before the test, so an old target goes even when no new one can be made.
    targetComponent.reset();
    if (!toolsLayer || !zoomController)
        return;
    targetComponent = std::make_unique<PaletteTargetComponent>(zoomController.get(), x, y);
    toolsLayer->addAndMakeVisible(*targetComponent);
    targetComponent->updateComponentBounds();
}

void PatcherComponent::hideTarget()
{
    targetComponent.reset();
}

void PatcherComponent::freeInspectorButtonIfSafe()
{
    // JUCE notices a component deleted inside its own mouse handler, so the
    // button may go from its mouse-down too.
    inspectorButton.reset();
}

void PatcherComponent::showInspectorButtonFor(BoxComponent *box)
{
    // A button already on this box is kept, so repeated calls neither rebuild it nor make it
    // flicker.
    if (!box || !toolsLayer || (inspectorButton && inspectorButton->getBox() == box))
        return;
    // The old button's destructor takes the mark off its own box before the new button marks
    // another.
    inspectorButton.reset();
    inspectorButton = std::make_unique<InspectorButtonComponent>(box);
    toolsLayer->addAndMakeVisible(*inspectorButton);
    inspectorButton->updateComponentBounds();
}

void PatcherComponent::setHilitedLines(long count, t_atom *cords, bool on)
{
    for (long i = 0; cords && i < count; ++i)
        if (PatchlineComponent *c = getPatchlineComponent(static_cast<t_object *>(atom_getobj(cords + i)))) {
            c->setMouseIsOver(on);
            c->updateBadge();
            c->repaint();
        }
}

void PatcherComponent::hiliteConnectedLines(t_object *box, long index, bool isOutlet)
{
    // The remembered cords may have gone since: only those still shown are touched.
    std::vector<t_atom> old(hilitedLines.size());
    for (size_t i = 0; i < hilitedLines.size(); ++i)
        atom_setobj(&old[i], hilitedLines[i]);
    hilitedLines.clear();
    long count = 0;
    t_atom *found = nullptr;
    // A negative index or a null box finds nothing, so such a call just clears the present
    // highlight.
    if (index >= 0 && box && patcher)
        jpatcher_getconnectedlines(patcher, box, index, isOutlet ? 1 : 0, &count, &found);
    // Off before on: a cord in both the old and the new set has to end up highlighted.
    setHilitedLines(static_cast<long>(old.size()), old.data(), false);
    for (long i = 0; found && i < count; ++i)
        hilitedLines.push_back(static_cast<t_object *>(atom_getobj(found + i)));
    setHilitedLines(count, found, true);
    // The array is released here, after its last use; the remembered list holds the cord objects,
    // not the array.
    if (found)
        sysmem_freeptr(found);
    repaint();
}
