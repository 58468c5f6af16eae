// One entry of a patcher toolbar, for one toolbar item of the interface
// file: a command, a menu or a control (whose object makes its component).
// The entry owns the control's component and object and its caption.
#pragma once

#include "app/interface/jtoolbar.h"
#include "ui/toolbar/toolbar_caption_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatcherToolbarComponent;

class PatcherToolbarItemComponent : public juce::ToolbarItemComponent,
                                    private juce::Timer,
                                    public ToolbarCaptionContainer {
public:
    /** An entry of toolbar for item, or an empty one for a null item. */
    PatcherToolbarItemComponent(PatcherToolbarComponent *toolbar, int itemId, t_jtoolbaritem *item);
    ~PatcherToolbarItemComponent() override;

    PatcherToolbarComponent *getToolbar() const noexcept { return toolbar; }
    t_jtoolbaritem *getItem() const noexcept { return item; }
    t_jcommand *getCommand() const noexcept { return command; }
    t_jcontrol *getControl() const noexcept { return control; }
    t_object *getControlObject() const noexcept { return controlObject; }
    juce::Component *getControlComponent() const noexcept { return controlComponent.get(); }
    /** The frame's active patcher view, null outside a frame. */
    t_object *getActivePatcherview() const;

    /** The caption text: the entry's caption or label, a suffix from the
        view and the key that inserts an object of the command's name. */
    juce::String getCaption() const;
    /** The caption takes the tooltip's place. */
    juce::String getTooltip() override { return {}; }
    /** The icon square: side icon size, centred in w by h (0: the entry's size). */
    juce::Rectangle<float> getContentCenterArea(int w = 0, int h = 0) const;

    /** Makes the caption, shown at once right after the mouse left another
        entry of the toolbar, else after a wait. */
    void showCaption();
    /** Shows the caption of an enabled entry in the active window. */
    void mouseEnter(const juce::MouseEvent &e) override;
    /** Hides the caption unless it is held or the mouse went onto it. */
    void mouseExit(const juce::MouseEvent &e) override;
    bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &g, int w, int h, bool over, bool down) override;
    void contentAreaChanged(const juce::Rectangle<int> &) override {}
    void resized() override;
    void visibilityChanged() override { hideCaption(); }
    void enablementChanged() override;

    /** A command without icon: the first two characters of its label. */
    void paintNameInButtonArea(juce::Graphics &g, int w, int h);

private:
    void timerCallback() override { stopTimer(); }
    void makeControl();

    t_jtoolbaritem *item;
    PatcherToolbarComponent *toolbar;
    t_jcommand *command = nullptr;
    bool hideCaptionOnClick = false;
    float iconSize = 16.0f;
    std::unique_ptr<juce::Component> controlComponent;
    t_jcontrol *control = nullptr;
    t_object *controlObject = nullptr;
};
