// Window-manager states of a native X window, by the EWMH protocol: the
// toolkit's Linux peer has no real full screen (it only maximises) and
// re-creates itself to stay on top, so these go to the window manager
// directly. Without a window manager nothing changes and states read false.
#pragma once

#include <cstdint>
#include <vector>

namespace zov_ewmh {

enum class state { fullscreen, maximized, above, hidden };

// Whether the window manager lists the state on the window.
bool has_state(uintptr_t window, state s);
// Asks the window manager to add or remove it.
void set_state(uintptr_t window, state s, bool on);
// The top-level client windows, front to back: the manager's stacking list,
// else the root's children.
std::vector<uintptr_t> windows_front_to_back();
// The X window of that list that is or holds the given client window.
bool same_window(uintptr_t listed, uintptr_t client);
// Asks the window manager to keep the window above its owner (0: no owner).
void set_transient_for(uintptr_t window, uintptr_t owner);
// Puts the window directly behind the other (0: behind all).
void restack_below(uintptr_t window, uintptr_t sibling);
// Whether the first pointer button is held now: moves and size changes
// made meanwhile are the user's.
bool pointer_button1_down();
// Whether the first pointer button and a control key are both held now.
bool pointer_button1_down_with_control();

}
