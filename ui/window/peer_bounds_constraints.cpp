#include "ui/window/peer_bounds_constraints.h"

namespace {

constexpr const char *k_property = "inhibitosboundsconstraints";

}

// On the peer's component, so that a peer made again for a style change keeps it.
void zov_peer_setinhibitosboundsconstraints(juce::ComponentPeer *peer, bool inhibit)
{
    if (peer)
        peer->getComponent().getProperties().set(k_property, inhibit);
}

bool zov_peer_getinhibitosboundsconstraints(juce::ComponentPeer *peer)
{
    return peer && static_cast<bool>(peer->getComponent().getProperties().getWithDefault(k_property, false));
}
