// The popup menu behind t_jpopupmenu: a toolkit popup menu that carries
// its own look-and-feel and the submenus it owns.
#pragma once

#include "app/ui/zov_look_and_feel.h"
#include "zov/jpopupmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The look of one popup menu: its font and a minimum item width. */
class JPopupMenuLookAndFeel : public ZovLookAndFeel {
public:
    JPopupMenuLookAndFeel();

    juce::Font getPopupMenuFont() override { return menuFont; }
    void getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardMenuItemHeight,
                                   int &idealWidth, int &idealHeight) override;
    /** Section headers in the header colour, kept readable on the menu's fill. */
    void drawPopupMenuSectionHeader(juce::Graphics &g, const juce::Rectangle<int> &area,
                                    const juce::String &sectionName) override;

    juce::Font menuFont;
    int fixedWidth = 0;
};

struct _jpopupmenu : juce::PopupMenu {
    _jpopupmenu();
    ~_jpopupmenu();

    JPopupMenuLookAndFeel look;
    // Declared after the look: freed first.
    std::vector<std::unique_ptr<_jpopupmenu>> ownedSubmenus;
};

/** A dark-styled popup menu with a look-and-feel of its own, for drop
    menus, data-grid cells and custom components. */
class DarkStylePopupMenu : public juce::PopupMenu {
public:
    DarkStylePopupMenu(double fontSize, const t_jrgba *headerColour);
    /** Lets go of its look before the look goes. */
    ~DarkStylePopupMenu() { setLookAndFeel(nullptr); }
    DarkStylePopupMenu &operator=(const juce::PopupMenu &other);

private:
    std::unique_ptr<JPopupMenuLookAndFeel> look;
};

/** The toolkit options of a show: target area, direction (0 up, 1 down,
    2 centred on the area's top) and an item kept visible when > 0. */
juce::PopupMenu::Options jpopupmenu_juceoptions(juce::Rectangle<int> area, int visibleItem, int direction);

/** Measured total size of a menu as its look-and-feel lays it out. */
juce::Point<int> jpopupmenu_measure(t_jpopupmenu *menu);

/** The one hover callback of every show here: calls the process-wide
    hover function, when one is installed. */
class JPopupMenuCallback : public juce::PopupMenu::Options::HoverCallback {
public:
    static JPopupMenuCallback &instance();

    void mouseOverMenuItem(const juce::String &text, int itemID, bool isEnabled, bool isTicked, bool isSeparator,
                           juce::PopupMenu::CustomComponent *component) override;

    t_jpopupmenu_itemcallback function = nullptr;
    void *data = nullptr;
};
