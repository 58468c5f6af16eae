// Pop-up menus in the desktop's form: the toolkit's own menus, converted by
// the platform rules and shown synchronously at the pointer.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A new menu (the caller owns it) with the items of the given one: titles
    end before "<end>", section headers become disabled items, submenus
    are converted the same way, ids, enabled and ticked states are kept. */
juce::PopupMenu *cocoa_utils_convert_juce_to_nsmenu(const juce::PopupMenu &menu);

/** Shows the menu at the pointer over the view and waits for it; chosen
    gets the chosen item's id, or 0. */
void cocoa_utils_popup(juce::PopupMenu *menu, juce::Component *view, int *chosen, ...);
