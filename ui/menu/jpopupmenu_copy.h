// A popup-menu object's items as a toolkit popup menu, for a menu that
// shows them in a look of its own.
#pragma once

#include "zov/jpopupmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The object itself as the toolkit menu it is, for callers that take one. */
juce::PopupMenu *jpopupmenu_getjucemenu(t_jpopupmenu *menu);

/** The items, sub-menus included; the copy has no look of its own. Empty for no menu. */
juce::PopupMenu jpopupmenu_copyjucemenu(t_jpopupmenu *menu);
