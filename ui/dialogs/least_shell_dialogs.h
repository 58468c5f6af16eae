// The shell's modal text editor over a box, which the box editor window
// runs. Until the shell's is linked, a weak least form answers as a user who
// cancels; so do the least forms of the shell's native dialogs (declared by
// the shell's own headers, app/dialogs/alerts.h and app/platform/file_panels.h).
#pragma once

#include <string>

namespace juce {
class Component;
}

// Runs the modal text editor over the box's component; nonzero when the
// user accepted, the edited text then in `edited`.
long modal_editor_window_run(juce::Component *boxcomponent, const std::string &text, const std::string &title,
                             long flag, std::string &edited);
