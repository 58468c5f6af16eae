// The toolkit side of a deletable style-menu item.
#pragma once

#include "graphics/formatpalette/palette_boxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A popup-menu row drawn like the menu's own, with a cross on its right
// that deletes what the row names.
class DeleteableItemComponent : public juce::PopupMenu::CustomComponent {
public:
    DeleteableItemComponent(t_object *owner, _jpopupmenu *menu, long id, const juce::String &title, t_symbol *data,
                            bool ticked);

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void getIdealSize(int &width, int &height) override;

    /** True while the pointer is over the cross. */
    bool isOverDelete() const noexcept { return overdelete; }
    /** The cross's top edge for a row of the given height. */
    static int crossTop(int height) noexcept { return static_cast<int>(height / 2.0 - 3.5); }
    /** Whether a point of a row of that size is on the cross. */
    static bool onCross(int width, int height, juce::Point<int> p) noexcept;

private:
    void update(const juce::MouseEvent &e);

    t_object *owner;
    _jpopupmenu *menu;
    long id;
    juce::String title;
    t_symbol *data;
    bool ticked;
    bool overdelete = false;
};
