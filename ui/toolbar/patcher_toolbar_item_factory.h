// Turns the toolbar definition for one frame edge into toolbar entries:
// item i of the definition is the toolkit item i + 1; "-", " " and "--"
// are the toolkit's bar, space and flexible space, ":" a narrow spacer.
#pragma once

#include "app/interface/jtoolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PatcherToolbarComponent;

class PatcherToolbarItemFactory : public juce::ToolbarItemFactory {
public:
    static constexpr int narrowSpacerId = -100;

    /** The definition of toolbar id, or of a group's member for the edge
        (0 bottom, 1 top, 2 left, 3 right); a plain id fills the bottom only. */
    PatcherToolbarItemFactory(PatcherToolbarComponent &toolbar, t_symbol *toolbarId, int position);

    /** The narrow spacer: a quarter of the thickness. */
    class Spacer : public juce::ToolbarItemComponent {
    public:
        Spacer() : juce::ToolbarItemComponent(narrowSpacerId, {}, false) {}
        bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
        void paintButtonArea(juce::Graphics &, int, int, bool, bool) override {}
        void contentAreaChanged(const juce::Rectangle<int> &) override {}
    };

    static void appendToolbarItem(t_jtoolbaritem *item, void *factory);

    void getAllToolbarItemIds(juce::Array<int> &ids) override;
    void getDefaultItemSet(juce::Array<int> &ids) override;
    juce::ToolbarItemComponent *createItem(int itemId) override;

    /** Each entry's enabled and ticked state and caption for the active view;
        every entry is disabled while its window is inactive. */
    void updateToolbar();

    t_symbol *getToolbarId() const noexcept { return toolbarId; }
    const std::vector<t_jtoolbaritem *> &getItems() const noexcept { return items; }

private:
    PatcherToolbarComponent &toolbar;
    t_symbol *toolbarId = nullptr;
    int position;
    std::vector<t_jtoolbaritem *> items;
};
