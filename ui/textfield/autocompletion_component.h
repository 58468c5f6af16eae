// The completion popup under a box being typed into: names that complete
// the typed class name, then the class's arguments and attributes. It
// floats below the editor and never takes the keyboard focus; the editor
// hands it keys, clicks and text changes. What it lists comes from the
// box's completion source.
#pragma once

#include "ui/lists/hierarchical_list_box.h"
#include "ui/widgets/close_button.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class AutoCompletionContentComp;
class BoxComponent;

class AutoCompletionComponent : public juce::ResizableWindow,
                                public HierarchicalListBoxModel,
                                public juce::TextEditor::Listener,
                                public juce::ComponentMovementWatcher,
                                public juce::Button::Listener {
public:
    struct Argument {
        t_symbol *name;
        juce::String type, digest, description;
        bool optional;
    };
    struct Attribute {
        t_symbol *name;
        juce::String type, description, digest;
        bool marked;
        long size;
        juce::String defaultValue;
        bool hasDefault;
    };
    struct Name {
        t_symbol *name;
        t_symbol *kind;
    };

    AutoCompletionComponent(BoxComponent *box, juce::TextEditor *editor, t_object *source, int bottomMargin);
    ~AutoCompletionComponent() override;

    /** Completes now; fill asks for the first name to be filled in. */
    void tryToComplete(bool fill);
    void notifyKeyPressed(const juce::KeyPress &key);
    void notifyMouseDown() { tryToComplete(false); }
    void notifyTextChanged();
    void notifyAttributeCount(int n);
    /** Accepts a filled-in name; never uses the key (the space is typed after). */
    bool handleSpaceBar();
    juce::String getActualText() const { return chosentext; }
    bool listBoxVisible() const noexcept { return listbox != nullptr; }

    int getMode() const noexcept { return mode; }
    HierarchicalListBox *getListBox() const noexcept { return listbox.get(); }
    AutoCompletionContentComp *getContent() const noexcept { return content.get(); }
    const std::vector<Name> &getCompletions() const noexcept { return completions; }
    const std::vector<Name> &getMatches() const noexcept { return matches; }
    CloseButton *getDoneButton() const noexcept { return donebutton.get(); }
    /** The content's size for that many list rows: 350 wide, 20 a row, 7 to 10 rows. */
    static juce::Point<int> defaultContentSize(int rows) noexcept;
    /** Forgets the size the user gave (every popup shares it). */
    static void forgetRememberedSize();

    // The list model.
    int getNumSections() override;
    bool getSelectionIsCircular() override { return true; }
    bool getTopIsSelectable() override { return false; }
    void *getSectionAtIndex(int index) override;
    bool isSectionOpen(void *section) override;
    bool isSectionHeaderVisible(void *section) override;
    bool getSectionHeaderShowItemCount(void *section) override;
    int getSectionDefaultShowingItemCount(void *section) override;
    int getRowHeight() override { return 20; }
    void sectionItemClicked(void *section, int row, const juce::MouseEvent &e) override;
    void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e) override;
    void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                        juce::String &detail) override;
    int getNumRowsForSection(void *section) override;
    juce::String getSectionHeaderName(void *section) override;
    void sectionSetOpen(void *section, bool open) override;
    void topWasSelected() override;
    bool sectionShowsAll(void *) override { return true; }
    juce::Colour getSectionHeaderTextColour(void *section, bool selected) override;
    juce::Colour getSectionItemTextColour(void *section, int row, bool selected) override;
    juce::Colour getSectionItemBackgroundColour(void *section, int row, bool selected) override;
    bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected) override;
    void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;

    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override {}
    void textEditorTextChanged(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override { removeListBox(); }
    void textEditorEscapeKeyPressed(juce::TextEditor &) override { removeListBox(); }
    void buttonClicked(juce::Button *) override { removeListBox(); }

    void paint(juce::Graphics &g) override;
    void resized() override;
    int getDesktopWindowStyleFlags() const override;
    juce::BorderSize<int> getBorderThickness() override { return {0, 0, 20, 0}; }

    /** The ordered "text_completion", "descriptions_tags", "arguments" and "attributes" keys. */
    static t_symbol *sectionKey(int which);

private:
    using ComponentMovementWatcher::componentMovedOrResized;

    void nameCompletion(const juce::String &text);
    void argumentCompletion(const juce::String &text, int previous);
    void attributeCompletion(const juce::String &text, int previous);
    /** Shows the class's information when it has any, its mode's section open. */
    void showInformation(const juce::String &text, int previous);
    int autoFill(const juce::String &text);
    int chooseName(t_symbol *candidate);
    void describeName(const Name &n);
    void classInformation(t_symbol *name);
    void markAttributes();
    void showListBox(const juce::String &text);
    void removeListBox();
    void autocompleteWithSelectedRow();
    void takeArgumentOrAttributeRow(void *section, int row);
    void setDescription(const juce::String &text);
    void emptySelection();
    std::vector<Name> query(const juce::String &word, long kind);
    const Attribute *markedAttribute(int index) const;
    void acceptFilledName();

    BoxComponent *box;
    std::unique_ptr<HierarchicalListBox> listbox;
    juce::TextEditor *editor; // not owned
    t_object *source;
    juce::String listtext;
    std::vector<Name> completions, matches;
    int firstindex = -1;
    bool deleting = false;
    std::unique_ptr<AutoCompletionContentComp> content;
    std::unique_ptr<CloseButton> donebutton;
    int mode = 0;
    bool hasinfo = false;
    juce::String infoname;
    std::vector<Attribute> attributes;
    std::vector<Argument> arguments;
    int markedcount = 0;
    int editorheight = 0;
    juce::String attrprefix;
    int ignorechanges = 0;
    bool inserted = false;
    bool spacebaraccepts = false;
    int bottommargin = 0;
    bool autofilled = false;
    juce::String chosentext;
    juce::String expectedtext;
    bool settingtext = false;
    bool sizing = false;    // our own sizing is not the user's
    juce::String heardtext; // the text as the last handled notice left it
    juce::Point<int> topLevelPosition;
};
