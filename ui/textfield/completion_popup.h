// The list of completions shown under a box while its class name is typed:
// what the box's completion object offers for the typed word, the names
// used lately first; while arguments or attributes are typed, the class's
// documented ones as hints that are not chosen. It never takes the
// keyboard focus from the editor.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class CompletionPopup : public juce::Component, private juce::ListBoxModel {
public:
    struct Item {
        t_symbol *name;
        t_symbol *kind;
        juce::String digest;
        t_atom_long rank; // of its last use, -1 for none
        bool hint = false; // shown, never selected or chosen
    };

    /** pick is called with the chosen item's name. */
    explicit CompletionPopup(std::function<void(t_symbol *)> pick);
    ~CompletionPopup() override;

    /** The candidates of the completion object for the word, ranked; empty when there are none. */
    static std::vector<Item> collect(t_object *completer, const char *word);
    /** The class's documented arguments as hints, optional ones in brackets. */
    static std::vector<Item> argumentHints(t_object *completer, t_symbol *classname);
    /** The class's settable attributes whose name begins with the prefix, as hints ("@name"). */
    static std::vector<Item> attributeHints(t_object *completer, t_symbol *classname, const char *prefix);
    /** The names used lately first (the most recent first), the rest in their order. */
    static void rank(std::vector<Item> &items);

    void setItems(std::vector<Item> items);
    const std::vector<Item> &getItems() const noexcept { return items; }
    /** The selected row, or -1. */
    int getSelectedRow() const;
    /** Up, Down, Return with a row selected, and Escape; false for any other key. */
    bool keyPressed(const juce::KeyPress &key) override;
    /** Chooses the row as a click on it does. */
    void pickRow(int row);
    juce::ListBox &getList() noexcept { return list; }
    static int rowHeight() noexcept { return 18; }

    void resized() override;
    void paint(juce::Graphics &g) override;

private:
    class RowView;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing) override;

    std::function<void(t_symbol *)> pick;
    std::vector<Item> items;
    juce::ListBox list;
};
