// Whether the window system may constrain a window's bounds, kept per
// window peer. X11 window managers give no way to lift their constraints,
// so the flag is only kept and read back.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

void zov_peer_setinhibitosboundsconstraints(juce::ComponentPeer *peer, bool inhibit);
bool zov_peer_getinhibitosboundsconstraints(juce::ComponentPeer *peer);
