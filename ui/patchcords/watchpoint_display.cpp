// The bubble with the last message of a cord's watchpoint, next to the
// cord's badge; its dot blinks at every message.
#include "ui/patchcords/patchline_badges.h"

#include "patcher/cords/jpatchline.h"
#include "ui/patcherview/cords/patchline_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

WatchpointDisplayComponent::WatchpointDisplayComponent(PatchlineComponent *c) : cord(c)
{
    setFadeTimes(0, 250);
    hideDelayMs = 1500;
    activityIndicator = std::make_unique<ActivityIndicator>(*this, juce::Colour(255, 230, 128), juce::Colour(153, 153, 153));
}

// Without a wiretap or with an empty text it returns before touching the window, so whatever was
// shown earlier stays as it was.
void WatchpointDisplayComponent::show()
{
    const t_jpatchline *x = cord ? reinterpret_cast<t_jpatchline *>(cord->getObject()) : nullptr;
    if (!x || !x->l_wiretap)
        return;
    juce::String text;
    long ac = 0, size = 0;
    t_atom *av = nullptr;
    char *chars = nullptr;
    // Any step may fail and leave the text empty. Both buffers start as null and are freed below
    // whichever step was reached.
    if (object_attr_getvalueof(x->l_wiretap, gensym("lastmessage"), &ac, &av) == ERR_NONE && ac > 0 &&
        atom_gettext(ac, av, &size, &chars, 0) == ERR_NONE && chars)
        text = juce::String::fromUTF8(chars);
    sysmem_freeptr(chars);
    sysmem_freeptr(av);
    if (text.isEmpty())
        return;
    // The window is made at the first message that has text; while it stays on the desktop, later
    // messages reuse it.
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    setText(text);
    showContentAt(cord->getBadge());
    // Visibility is tested after placing the bubble, so the dot blinks only if it is really on
    // show.
    if (isVisible() && activityIndicator)
        activityIndicator->blink();
}
