// Short help texts ("clues") about what lies under the mouse in a patcher:
// a title (usually a class name) and a description. The info bar fills the
// clue bar while that shows, else it is a pill inside the top toolbar
// between the "edit" and "transport" entries, as "toolbarcluemode" allows.
// Clicking the title opens the object's help menu.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherFrameComponent;

class PatcherFrameInfoComponent : public juce::Component, public juce::ComponentListener, public juce::Timer {
public:
    explicit PatcherFrameInfoComponent(PatcherFrameComponent &frame);
    ~PatcherFrameInfoComponent() override;

    /** Shows the texts (kinds 5, 6 inlet and 7 outlet assistance colour the description). */
    void activate(long kind, long index, const juce::String &title, const juce::String &description);
    /** Clears after 3 s for kinds 2 and 8, else 1.5 s; at once when asked. */
    void clear(long kind, bool immediately);
    /** The clue bar (not in the toolbar) or the frame (in the toolbar). */
    void setParent(juce::Component *parent, bool inToolbar);
    void layout();
    /** Opens the menu of the object the title names. */
    void showMenu();

    const juce::String &getTitle() const noexcept { return title; }
    const juce::String &getDescription() const noexcept { return description; }
    int getTitleWidth() const noexcept { return titleWidth; }
    int getDescriptionWidth() const noexcept { return descriptionWidth; }
    bool isInToolbar() const noexcept { return inToolbar; }
    bool isTitleHovered() const noexcept { return titleHovered; }
    bool isMenuOpen() const noexcept { return menuOpen; }
    juce::Component *getShownParent() const noexcept { return parent.getComponent(); }
    /** The text as it is drawn at the current width (cut to two lines). */
    juce::AttributedString getDrawnText() const;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void timerCallback() override;
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;

private:
    void assign(long kind, long index, const juce::String &title, const juce::String &description);
    void objectPopup(const char *nameSpace, const char *className);
    bool clueBarShown() const;
    bool onTitle(const juce::MouseEvent &e) const;
    void listenTo(juce::Component *c);
    juce::AttributedString buildText(int descriptionChars, bool cut) const;

    PatcherFrameComponent &frame;
    juce::Component::SafePointer<juce::Component> parent;
    juce::Component::SafePointer<juce::Component> listened;
    juce::String title, description, moreLink;
    int titleWidth = 0, descriptionWidth = 0;
    bool menuOpen = false;
    bool inToolbar = true;
    bool titleHovered = false;
    long kind = 0, index = 0;
};
