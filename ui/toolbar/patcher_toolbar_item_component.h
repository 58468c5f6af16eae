// One entry of a patcher toolbar, for one toolbar item of the interface
// file: a command, a menu or a control (whose object makes its component).
// The entry owns the control's component and object, its icons and its
// caption.
#pragma once

#include "app/interface/jtoolbar.h"
#include "ui/toolbar/toolbar_caption_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatcherToolbarComponent;
struct _jpopupmenu;

class PatcherToolbarItemComponent : public juce::ToolbarItemComponent,
                                    private juce::Timer,
                                    public ToolbarCaptionContainer {
public:
    /** An entry of toolbar for item, or an empty one for a null item. */
    PatcherToolbarItemComponent(PatcherToolbarComponent *toolbar, int itemId, t_jtoolbaritem *item);
    ~PatcherToolbarItemComponent() override;

    /** The drawing of an icon file, found in "interfaces" or the search
        path; null for no name or a file that is missing or unreadable. */
    static std::unique_ptr<juce::Drawable> createDrawableForIcon(t_symbol *name);

    PatcherToolbarComponent *getToolbar() const noexcept { return toolbar; }
    t_jtoolbaritem *getItem() const noexcept { return item; }
    t_jcommand *getCommand() const noexcept { return command; }
    t_jcontrol *getControl() const noexcept { return control; }
    t_object *getControlObject() const noexcept { return controlObject; }
    juce::Component *getControlComponent() const noexcept { return controlComponent.get(); }
    const juce::Drawable *getIcon() const noexcept { return icon.get(); }
    const juce::Drawable *getDownIcon() const noexcept { return downIcon.get(); }
    bool isMenuShowing() const noexcept { return menuShowing; }
    /** The frame's active patcher view, null outside a frame. */
    t_object *getActivePatcherview() const;

    /** The caption text: the entry's caption or label, a suffix from the
        view and the key that inserts an object of the command's name. */
    juce::String getCaption() const;
    /** Refreshes a showing caption's text, from the view's caption owner
        when it has one. */
    void updateCaption(t_jtoolbaritem *item, t_object *view);
    /** A control's shown value changed: its caption may say so. */
    void dialValueChanged();
    /** The caption takes the tooltip's place. */
    juce::String getTooltip() override { return {}; }
    /** The icon square: side icon size, centred in w by h (0: the entry's size). */
    juce::Rectangle<float> getContentCenterArea(int w = 0, int h = 0) const;
    /** The caption's context menu (the control's entries, then documentation
        topics) and the symbol it is for; null when it would be empty. */
    _jpopupmenu *getCaptionMenu(t_symbol **symbol);
    /** Whether the control object offers entries of its own for the caption's menu. */
    bool hasCaptionMenu() const;
    /** Whether the caption's menu may offer anything: documentation topics of
        the entry's command or id, or the control's own entries. */
    bool captionOffersMenu() const;
    /** Pops the caption's context menu above the caption and carries out the choice. */
    void showCaptionMenu();

    /** Makes the caption, shown at once right after the mouse left another
        entry of the toolbar, else after a wait. */
    void showCaption();
    /** Shows the caption of an enabled entry in the active window. */
    void mouseEnter(const juce::MouseEvent &e) override;
    /** Hides the caption unless it is held or the mouse went onto it. */
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void clicked() override;
    /** Pops the item's menu at the entry for view and runs the choice. */
    void popupMenu(t_object *view);
    bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &g, int w, int h, bool over, bool down) override;
    void contentAreaChanged(const juce::Rectangle<int> &) override {}
    void resized() override;
    void visibilityChanged() override { hideCaption(); }
    void enablementChanged() override;

    /** A command without icon: the first two characters of its label. */
    void paintNameInButtonArea(juce::Graphics &g, int w, int h);
    /** Draws the icon with a glow around it. */
    void applyGlow(juce::Graphics &g, juce::Drawable &drawable, int w, int h);

    /** The long-press wait, for a test that plays the timer. */
    void timerCallback() override;
    bool isHoldPending() const noexcept { return holdPending; }

private:
    void makeControl();
    // The colour of an enabled entry by its toggle state, else the disabled one.
    juce::Colour foregroundColour(bool toggled, bool active) const;
    bool isDraggable() const noexcept { return command && (command->flags & 0x400); }
    void startCommandDrag(const juce::MouseEvent &e);
    void refreshToolbar();

    t_jtoolbaritem *item;
    PatcherToolbarComponent *toolbar;
    t_jcommand *command = nullptr;
    t_jmenu *menu = nullptr;
    std::unique_ptr<juce::Drawable> icon, downIcon;
    bool hideCaptionOnClick = false;
    bool holdPending = false, holdFired = false, menuShowing = false;
    float iconSize = 16.0f;
    std::unique_ptr<juce::Component> controlComponent;
    t_jcontrol *control = nullptr;
    t_object *controlObject = nullptr;
    std::unique_ptr<juce::GlowEffect> glow;
    double pressTime = 0.0;
};
