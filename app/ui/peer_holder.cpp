/*
 * Passes the holder's wheel, focus, text input and rendering engine requests on to the owner's
 * parent or peer, and does nothing or answers empty when there is none.
 */
#include "app/ui/peer_holder.h"

void PeerHolderComp::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    if (juce::Component *parent = owner.getParentComponent())
        parent->mouseWheelMove(e.getEventRelativeTo(this), wheel);
}

juce::ComponentPeer *PeerHolderComp::createNewPeer(int styleFlags, void *)
{
    // JUCE calls this from addToDesktop and deletes the peer when the holder leaves the desktop.
    return new ClippedToPathPeer(*this, styleFlags, owner);
}

bool ClippedToPathPeer::isFocused() const
{
    // True also counts focus held by a child of the owner.
    return host.hasKeyboardFocus(true);
}

void ClippedToPathPeer::grabFocus()
{
    if (juce::ComponentPeer *peer = host.getPeer())
        peer->grabFocus();
}

// The host's peer asks its own focused target again.
void ClippedToPathPeer::textInputRequired(juce::Point<int>, juce::TextInputTarget &)
{
    if (juce::ComponentPeer *peer = host.getPeer())
        peer->refreshTextInputTarget();
}

juce::StringArray ClippedToPathPeer::getAvailableRenderingEngines()
{
    if (juce::ComponentPeer *peer = host.getPeer())
        return peer->getAvailableRenderingEngines();
    return {};
}
