// The font panel's lists: a model over an array of strings with a text
// translator per list, a list box that selects by typed prefixes, and the
// size slider.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class StringArrayListBoxModel : public juce::ListBoxModel {
public:
    using Translator = std::function<juce::String(const juce::String &)>;

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onIemSelected(StringArrayListBoxModel *model, const juce::String &item) = 0;
    };

    // Gives its argument back: the list shows its items unchanged.
    static const Translator NullTranslator;

    StringArrayListBoxModel(juce::ListBox &list, const juce::StringArray &items, const juce::Font &font,
                            Translator translator);
    ~StringArrayListBoxModel() override;

    void setItems(const juce::StringArray &items, Translator translator);
    const juce::StringArray &getItems() const { return items; }
    juce::String shownText(int row) const;
    // Selects the row equal to the text (none when it is missing).
    void selectItem(const juce::String &text);
    void setSuppressSelection(bool suppress) { suppressSelection = suppress; }
    // The first row at or after the last selected that begins with the
    // text, ignoring case; a repeated letter steps on; -1 for no items.
    int findNextRowClosestToString(const juce::String &text) const;

    void addListener(Listener *l) { listeners.add(l); }
    void removeListener(Listener *l) { listeners.remove(l); }

    int getNumRows() override { return items.size(); }
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;

private:
    juce::ListBox &list;
    juce::StringArray items;
    Translator translator;
    juce::ListenerList<Listener> listeners;
    juce::Font font;
    bool suppressSelection = false;
};

// Reports are held back while it lives, so that showing a value is no choice.
class SuppressedSelection {
public:
    explicit SuppressedSelection(StringArrayListBoxModel &m) : model(m) { model.setSuppressSelection(true); }
    ~SuppressedSelection() { model.setSuppressSelection(false); }
    SuppressedSelection(const SuppressedSelection &) = delete;
    SuppressedSelection &operator=(const SuppressedSelection &) = delete;

private:
    StringArrayListBoxModel &model;
};

class FontPanelListBox : public juce::ListBox {
public:
    FontPanelListBox();
    bool keyPressed(const juce::KeyPress &key) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;
    // The time source of the type-ahead pause (tests set their own).
    static std::function<juce::uint32()> clock;

private:
    juce::String searchText;
    juce::uint32 lastKeyTime = 0;
};

class FontPanelSlider : public juce::Slider {
public:
    FontPanelSlider();
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void focusGained(FocusChangeType) override { repaint(); }
    void focusLost(FocusChangeType) override { repaint(); }
};
