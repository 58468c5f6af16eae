// Assistance over ports: a bubble with the port's text after 750 ms, or
// 200 ms when the pointer comes back to a port of the same box soon; with
// the "assistance" preference off the text goes to the clue at once. Inside
// a box, away from its edges, the box's annotation goes to the clue.
#include "ui/patcherview/listeners/assistance_listener.h"

#include "ui/editing/boxmessages/box_editor.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "app/ui/bubble_component.h"
#include "app/ui/theme_colour.h"
#include "ui/clue/jclue.h"
#include "ui/editing/hittest.h"
#include "ui/patcherview/listeners/overlay_clock.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstring>

namespace {

// Counts as on when no preferences class is registered, so a program without preferences still
// gets bubbles.
bool assistance_on()
{
    return !preferences_class() || preferences_getlong("assistance") != 0;
}

bool command_held()
{
    return juce::ModifierKeys::currentModifiers.isCommandDown();
}

// The port's text as the box editor words it, and whether an inlet is cold.
juce::String assistance_text(t_object *box, bool outlet, long index, bool &cold)
{
    char text[512] = {0};
    long c = 0;
    // The cold flag is asked for at inlets only; for an outlet c stays 0, so cold comes back
    // false.
    assist_getstring(box, outlet ? 2 : 1, index, text, outlet ? nullptr : &c);
    cold = c != 0;
    return juce::String::fromUTF8(text);
}

}

/* The bubble's owner. */

MyBubbleMessageComponent *AssistanceComponent::getBubble() const
{
    // The safe pointer turns null when the bubble deletes itself, so callers must test the result.
    return dynamic_cast<MyBubbleMessageComponent *>(bubble.getComponent());
}

// The bubble is a desktop window and not a child, so it is not destroyed with this component. It
// fades and deletes itself, and may outlive its owner for the length of the fade.
AssistanceComponent::~AssistanceComponent()
{
    if (MyBubbleMessageComponent *b = getBubble())
        b->fadeOutAndDelete();
    if (!assistance_on())
        jclue_clear(0, 1);
}

// Works from the port near the pointer now, not the one that started the timer. If the pointer has
// left for something that is no port, nothing is shown.
void AssistanceComponent::show()
{
    BoxComponent *view = owner ? dynamic_cast<BoxComponent *>(owner->getNearComponent()) : nullptr;
    const int hit = owner ? owner->getNearHit() : 0;
    if (!view || (hit != HITTEST_INLET && hit != HITTEST_OUTLET))
        return;
    t_object *box = view->box;
    const long index = owner->getNearIndex();
    const bool outlet = hit == HITTEST_OUTLET;
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    if (owner->getPresentation())
        jbox_get_presentation_rect(box, &r);
    // Both corners are converted and then subtracted, so the rectangle the bubble must avoid has
    // its size in screen pixels, zoom included.
    int ax = 0, ay = 0, bx = 0, by = 0;
    owner->canvasToScreen(r.x, r.y, ax, ay);
    owner->canvasToScreen(r.x + r.width, r.y + r.height, bx, by);
    const juce::Rectangle<int> avoid(ax, ay, bx - ax, by - ay);
    t_rect port{};
    double extra = 0;
    // The port's rectangle is relative to the box, hence the added r.x and r.y. With the box at x
    // 100 and a port 8 wide at 10, the bubble points at canvas x 114.
    jbox_ioplacement(reinterpret_cast<t_jbox *>(box), nullptr, index, &port, &extra, outlet ? 1 : 0);
    int px = 0, py = 0;
    owner->canvasToScreen(r.x + port.x + port.width / 2, r.y + port.y + port.height / 2, px, py);

    // A cord dragged in from the left opens the bubble to the right.
    int side = 0;
    const std::vector<t_object *> pending = owner->getPendingCords();
    if (!pending.empty()) {
        t_rect b{};
        jpatchline_getbounds(reinterpret_cast<t_jpatchline *>(pending.front()), &b);
        // With the box at x 200, a cord whose bounds start at 150 gives 1, one from 190 to 260
        // gives -1, and one from 185 to 195 ends short of the box and gives 0. Only the first
        // pending cord is looked at.
        side = b.x < r.x - 20 ? 1 : b.x + b.width > r.x ? -1 : 0;
    }
    bool cold = false;
    const juce::String text = assistance_text(box, outlet, index, cold);
    const juce::Colour portColour =
        theme_colour(outlet ? "patcher_outlet" : cold ? "patcher_cool_inlet" : "patcher_hot_inlet");

    MyBubbleMessageComponent *b = getBubble();
    if (!b) {
        b = new MyBubbleMessageComponent();
        bubble = b;
        // The window ignores clicks and keys, so a bubble near the pointer takes no input from the
        // patcher below it.
        b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                        juce::ComponentPeer::windowIgnoresKeyPresses);
        b->setAlwaysOnTop(true);
        b->setFadeTimes(0, 0);
    }
    b->markerEnabled = true;
    b->markerRadius = 0;
    // Scaled with the view: 3 pixels at zoom 1, 6 at zoom 2.
    b->arrowDistance = juce::roundToInt(3 * owner->getZoomFactor());
    b->horizontalPreference = outlet ? 1 : 0;
    b->markerColour = (cold ? juce::Colour(0xff0000ffu) : juce::Colour(0xffff0000u)).withAlpha(0.3f);
    b->setShowArrow(false);
    b->preferredSide = side;
    const juce::Colour fill = theme_colour("assistance_background");
    b->setColours(fill, fill, fill.darker(0.15f).withAlpha(1.0f));
    b->textColour = theme_colour("assistance_text");
    b->setRound(4);
    if (!b->activityIndicator) {
        b->activityIndicator = std::make_unique<ActivityIndicator>(*b, juce::Colour(40, 40, 40), portColour);
        b->activityIndicator->ringStyle = true;
    }
    const bool on = assistance_on();
    // With the preference off the bubble is still built and placed, but its drawing is disabled
    // and the clue carries the text instead.
    b->drawEnabled = on;
    if (!on) {
        t_object *o = jbox_get_object(box);
        // The clue gets only what follows the first ": ", so "left: start value" becomes "start
        // value". Without a colon the whole text is used.
        const int colon = text.indexOf(": ");
        const juce::String rest = colon >= 0 ? text.substring(colon + 2) : text;
        jclue_writetext(outlet ? 7 : cold ? 6 : 5, reinterpret_cast<void *>(static_cast<intptr_t>(index)),
                        o ? object_classname(o)->s_name : "", rest.toRawUTF8());
    }
    b->showAt(px, py, avoid, text);
}

/* The listener. */

AssistancePatcherComponentListener::~AssistancePatcherComponentListener()
{
    // The box holds a plain pointer to this listener, so it has to be removed before the listener
    // goes.
    if (BoxComponent *b = listenedBox.getComponent())
        b->removeMouseListener(this);
}

// The window counts from the last entry, not from the last exit. After an entry at 5000 ms, coming
// back to the same box at 6500 waits 750 ms for an outlet (window 1000) but 200 ms for an inlet
// (window 2000). The unsigned subtraction stays right when the clock wraps round.
void AssistancePatcherComponentListener::enterArea(PatcherComponent *pc, BoxComponent *box, uint32_t window)
{
    // Returns before any state changes, so inArea stays as it was and box annotations can still
    // appear.
    if (command_held())
        return;
    const uint32_t now = overlay_clock_ms();
    int delay = 750;
    if (!assistance_on())
        delay = 0;
    else if (box && box == lastBox.getComponent() && now - lastEntry < window)
        delay = 200;
    timerFor = pc;
    // Even without a delay the text goes through the timer, a millisecond later.
    startTimer(std::max(1, delay));
    lastBox = box;
    lastEntry = now;
    inArea = true;
}

void AssistancePatcherComponentListener::exitArea(bool inlet)
{
    // Destroying the component starts the bubble's fade. An outlet's pending timer keeps its
    // target, and show() then decides by what is under the pointer.
    owner.reset();
    jclue_clear(0, 0);
    inArea = false;
    // After an inlet a pending timer shows nothing.
    if (inlet)
        timerFor = nullptr;
}

void AssistancePatcherComponentListener::mouseEnterOutletArea(PatcherComponent *pc, BoxComponent *box, int)
{
    enterArea(pc, box, 1000);
}

void AssistancePatcherComponentListener::mouseEnterInletArea(PatcherComponent *pc, BoxComponent *box, int)
{
    enterArea(pc, box, 2000);
}

void AssistancePatcherComponentListener::mouseExitOutletArea(PatcherComponent *, BoxComponent *, int)
{
    exitArea(false);
}

void AssistancePatcherComponentListener::mouseExitInletArea(PatcherComponent *, BoxComponent *, int)
{
    exitArea(true);
}

void AssistancePatcherComponentListener::mouseEnterBox(PatcherComponent *, BoxComponent *box)
{
    // Drops the earlier box first, so that this listener hears one box at a time even if no exit
    // came for the old one.
    if (BoxComponent *b = listenedBox.getComponent())
        b->removeMouseListener(this);
    listenedBox = box;
    if (box)
        box->addMouseListener(this, true);
}

void AssistancePatcherComponentListener::mouseExitBox(PatcherComponent *, BoxComponent *box)
{
    if (box)
        box->removeMouseListener(this);
    // An exit from some other box must not forget the one being listened to.
    if (box == listenedBox.getComponent())
        listenedBox = nullptr;
    // A box's annotation lingers longer than a port's text.
    jclue_clear(8, 0);
}

void AssistancePatcherComponentListener::mouseMove(const juce::MouseEvent &e)
{
    BoxComponent *box = listenedBox.getComponent();
    if (inArea || !box)
        return;
    // Events also arrive from the box's children, so the position is converted to the box's own
    // coordinates before the test.
    const juce::Point<int> p = e.getEventRelativeTo(box).getPosition();
    // The lower bound of 16 keeps the inner rectangle from going negative. A box 20 wide leaves a
    // strip 4 wide starting at 8; one 12 wide leaves nothing, so its annotation does not show.
    const int w = std::max(box->getWidth(), 16), h = std::max(box->getHeight(), 16);
    if (juce::Rectangle<int>(8, 8, w - 16, h - 16).contains(p))
        box->showAnnotation();
}

void AssistancePatcherComponentListener::timerCallback()
{
    // The patcher may have been deleted during the delay, in which case the safe pointer is null.
    // The timer fires once per entry.
    if (PatcherComponent *pc = timerFor.getComponent())
        makeAssistanceComponent(pc);
    stopTimer();
}

void AssistancePatcherComponentListener::makeAssistanceComponent(PatcherComponent *pc)
{
    if (pc->getPresentation()) {
        owner.reset();
        return;
    }
    // The assignment destroys the previous component, which fades its bubble and, with the
    // preference off, clears the clue. show() must therefore come after it, or the new clue text
    // would be wiped.
    owner = std::make_unique<AssistanceComponent>(pc);
    owner->setInterceptsMouseClicks(false, false);
    // The parent does not own the child; the unique_ptr does. Being added without being made
    // visible, it only serves to hold the bubble.
    pc->addChildComponent(owner.get());
    owner->show();
}
