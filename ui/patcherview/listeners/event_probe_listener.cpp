// The event probe: 100 ms after the pointer comes to rest on a message cord
// of an ordinary patcher, a bubble shows the last message that passed (at
// once when it is the cord probed last); option also posts it.
#include "ui/patcherview/listeners/event_probe_listener.h"

#include "app/prefs/preferences.h"
#include "app/ui/bubble_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

bool option_held()
{
    return juce::ModifierKeys::currentModifiers.isAltDown();
}

// The text on the console as the cord's source object's.
void post_from_source(PatchlineComponent *cord, const juce::String &text)
{
    // Each step may be missing; the source is then null.
    t_object *box = cord && cord->getObject() ? jpatchline_get_box1(cord->getObject()) : nullptr;
    t_object *source = box ? jbox_get_object(box) : nullptr;
    // The text goes in as an argument, so percent signs in a message are not read as format codes.
    object_post(source, "%s", text.toRawUTF8());
}

}

EventProbePatcherComponentListener::~EventProbePatcherComponentListener()
{
    // Deleted at once instead of fading; deleting null is harmless when there is no bubble.
    delete bubble.getComponent();
}

MyBubbleMessageComponent *EventProbePatcherComponentListener::getBubble() const
{
    return dynamic_cast<MyBubbleMessageComponent *>(bubble.getComponent());
}

PatchlineComponent *EventProbePatcherComponentListener::getProbed() const
{
    return dynamic_cast<PatchlineComponent *>(probed.getComponent());
}

// Falls back on the patcher's near component when the argument is no cord. Symbols are unique per
// name, so comparing the namespace pointer with gensym("box") is enough.
void EventProbePatcherComponentListener::mouseEnterLine(PatcherComponent *pc, juce::Component *c)
{
    auto *cord = dynamic_cast<PatchlineComponent *>(c);
    if (!cord && pc)
        cord = dynamic_cast<PatchlineComponent *>(pc->getNearComponent());
    if (!cord || !cord->getObject() || !preferences_class() || !preferences_getlong("eventprobing") ||
        classnamespace != gensym("box"))
        return;
    auto *x = reinterpret_cast<t_jpatchline *>(cord->getObject());
    // Signal and matrix cords carry no messages to show here.
    if (jpatchline_issignaltype(x) || jpatchline_istype(x, gensym("vdr_matrix")))
        return;
    if (cord == getProbed()) {
        timerCallback();
        return;
    }
    probed = cord;
    startTimer(100);
}

// Fires once per start. The cord may have been freed during the delay, which leaves getProbed()
// null.
void EventProbePatcherComponentListener::timerCallback()
{
    stopTimer();
    PatchlineComponent *cord = getProbed();
    if (!cord)
        return;
    const juce::String text = PatchlineComponent::getProbeValues(cord);
    object_method(cord->getObject(), gensym("eventprobe_start"));
    // Goes without a fade, so two probe bubbles never overlap.
    delete bubble.getComponent();
    auto *b = new MyBubbleMessageComponent();
    bubble = b;
    b->setFadeTimes(250, 250);
    b->setRound(6);
    b->setMargins(7, 7, 0);
    b->setMinimumWidth(20);
    b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                    juce::ComponentPeer::windowIgnoresKeyPresses);
    const juce::Point<int> mouse = juce::Desktop::getMousePosition();
    // An 8 by 8 square centred on the pointer: with the mouse at (300, 200) it spans 296 to 304
    // and 196 to 204.
    anchor = {mouse.x - 4, mouse.y - 4, 8, 8};
    b->showAt(anchor, text);
    if (option_held())
        post_from_source(cord, text);
}

// Messages count only for the probed cord and only once its bubble is up; before the delay has run
// out there is nothing to update.
void EventProbePatcherComponentListener::lineWatchpointGotMessage(PatcherComponent *, juce::Component *c)
{
    MyBubbleMessageComponent *b = getBubble();
    PatchlineComponent *cord = getProbed();
    if (!b || !cord || c != cord)
        return;
    const juce::String text = PatchlineComponent::getProbeValues(cord);
    // An empty result leaves the earlier text standing.
    if (text.isEmpty())
        return;
    b->setText(text);
    if (option_held())
        post_from_source(cord, text);
}

// Stopping the timer first means that a cord left within 100 ms never opens a bubble.
void EventProbePatcherComponentListener::mouseExitLine(PatcherComponent *, juce::Component *)
{
    stopTimer();
    if (PatchlineComponent *cord = getProbed())
        object_method(cord->getObject(), gensym("eventprobe_stop"));
    if (MyBubbleMessageComponent *b = getBubble())
        b->fadeOutAndDelete();
    // The bubble now fades and deletes itself. Letting go of it here keeps the next probe from
    // deleting it in the middle of its fade.
    bubble = nullptr;
    probed = nullptr;
}

void EventProbePatcherComponentListener::freeingLine(PatcherComponent *pc, juce::Component *going)
{
    // The full exit must run now, because it sends a message to the cord's object.
    if (going && going == probed.getComponent()) {
        mouseExitLine(pc, going);
        probed = nullptr;
    }
}
