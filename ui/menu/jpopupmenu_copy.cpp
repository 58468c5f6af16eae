/*
 * Hands out a popup-menu object as the JUCE menu it derives from, directly or as an independent
 * copy.
 */
#include "ui/menu/jpopupmenu_copy.h"

#include "ui/menu/jpopupmenu_records.h"

juce::PopupMenu *jpopupmenu_getjucemenu(t_jpopupmenu *menu)
{
    return menu;
}

juce::PopupMenu jpopupmenu_copyjucemenu(t_jpopupmenu *menu)
{
    if (!menu)
        return {};
    juce::PopupMenu copy(*static_cast<juce::PopupMenu *>(menu));
    // The object's look goes with the object.
    copy.setLookAndFeel(nullptr);
    return copy;
}
