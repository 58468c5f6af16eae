// What a window tells its native peer that X11 has no form for: the title
// bar's background colour, the represented file and the edited mark. Kept
// per peer, so that a re-created peer starts without them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The title bar's colour; none for the system's own. */
void zov_peer_settitlebarcolour(juce::ComponentPeer *peer, std::optional<juce::Colour> colour);
std::optional<juce::Colour> zov_peer_gettitlebarcolour(juce::ComponentPeer *peer);
/** The document the window shows, as a file. */
void zov_peer_setrepresentedfile(juce::ComponentPeer *peer, const juce::File &file);
juce::File zov_peer_getrepresentedfile(juce::ComponentPeer *peer);
/** The document has unsaved changes. */
void zov_peer_setdocumentedited(juce::ComponentPeer *peer, bool edited);
bool zov_peer_getdocumentedited(juce::ComponentPeer *peer);
