/*
 * Copies a JUCE menu into a new one with shortened titles, and shows a menu at the mouse to get
 * the chosen item's ID. The copy follows the source item by item and goes down into submenus.
 */
#include "app/platform/cocoa_utils_popup.h"

#include <cstdarg>

namespace {

// The marker is found in either case: "Open<end>rest" gives "Open", and a text without it is kept
// whole.
juce::String title_of(const juce::String &text)
{
    const int end = text.indexOfIgnoreCase("<end>");
    return end < 0 ? text : text.substring(0, end);
}

void convert_into(const juce::PopupMenu &from, juce::PopupMenu &to)
{
    for (juce::PopupMenu::MenuItemIterator it(from); it.next();) {
        const juce::PopupMenu::Item &item = it.getItem();
        if (item.isSeparator) {
            to.addSeparator();
        } else if (item.isSectionHeader) {
            juce::PopupMenu::Item header(title_of(item.text));
            header.setEnabled(false);
            to.addItem(header);
        } else if (item.subMenu) {
            // The submenu is filled by recursion before it is moved into its entry, which then
            // owns it.
            juce::PopupMenu sub;
            convert_into(*item.subMenu, sub);
            juce::PopupMenu::Item entry(title_of(item.text));
            entry.setID(item.itemID).setEnabled(item.isEnabled);
            entry.subMenu = std::make_unique<juce::PopupMenu>(std::move(sub));
            to.addItem(std::move(entry));
        } else {
            juce::PopupMenu::Item entry(title_of(item.text));
            entry.setID(item.itemID).setEnabled(item.isEnabled).setTicked(item.isTicked);
            to.addItem(std::move(entry));
        }
    }
}

}

// The caller owns the returned menu; cocoa_utils_popup does not delete it.
juce::PopupMenu *cocoa_utils_convert_juce_to_nsmenu(const juce::PopupMenu &menu)
{
    auto *converted = new juce::PopupMenu;
    convert_into(menu, *converted);
    return converted;
}

void cocoa_utils_popup(juce::PopupMenu *menu, juce::Component *view, int *chosen, ...)
{
    // Stays 0 when there is no menu or it is dismissed, so chosen is written in every case.
    int result = 0;
    if (menu) {
        juce::PopupMenu::Options options = juce::PopupMenu::Options().withMousePosition();
        if (view)
            options = options.withParentComponent(nullptr).withDeletionCheck(*view);
        result = menu->showMenu(options);
    }
    if (chosen)
        *chosen = result;
}
