// The magnifier's window: a round, always-on-top lens that shows the
// patcher under the mouse at twice its size through a second, working view
// of it, kept in step with the magnified view.
#pragma once

#include "ui/magnifier/clipped_to_path_component.h"
#include "ui/popupholder/inactive_hiding.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PatcherComponent;

class SettingsButtonComponent : public juce::Component {
public:
    struct Listener {
        virtual ~Listener() = default;
        virtual void settingsButtonClicked() = 0;
    };
    explicit SettingsButtonComponent(Listener &listener) : listener(listener) {}
    void mouseDown(const juce::MouseEvent &) override { listener.settingsButtonClicked(); }
    /** A triangle pointing down. */
    void paint(juce::Graphics &g) override;

private:
    Listener &listener;
};

class PatcherMagnifierComponent : public juce::Component, public SettingsButtonComponent::Listener {
public:
    enum Mode { underCursor = 1, underCursorWithOption = 2 };

    explicit PatcherMagnifierComponent(t_object *magnifier);
    ~PatcherMagnifierComponent() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void settingsButtonClicked() override;

    /** Shows the window at the last position (first: centred on the main display) or hides it. */
    void toggle();
    /** Copies the kept attribute from one view to the other (guarded against the echo). */
    void synchronizeAttr(t_symbol *name, bool fromMagnifiedView);
    /** Frees the lens view and forgets the source. */
    void releaseLens();
    /** Forgets the lens view without freeing it (it is being freed). */
    void forgetLensView(t_object *view);

    void updateWithScreenPosition(juce::Point<int> screen);
    /** The deepest component under the screen point, the magnifier's own windows skipped. */
    juce::Component *findComponentAt(juce::Point<int> screen);
    void createPatcherview();
    void centerMagnifierOnPosition(juce::Point<int> screen);

    int getMode() const noexcept { return mode; }
    void setMode(int m) noexcept { mode = m; }
    PatcherComponent *getSourceComponent() const noexcept { return sourceComponent; }
    t_object *getSourceView() const noexcept { return views[0]; }
    t_object *getLensView() const noexcept { return views[1]; }
    ClippedToPathComponent &getClippedHolder() noexcept { return clippedHolder; }
    SettingsButtonComponent &getSettingsButton() noexcept { return settingsButton; }
    const juce::Path &getLensPath() const noexcept { return lensPath; }
    const juce::Path &getHandlePath() const noexcept { return handlePath; }
    /** The window's last screen position when hidden (0, 0 before the first hide). */
    static juce::Point<int> lastPosition;

private:
    bool follows(const juce::MouseEvent &e) const;

    std::vector<t_symbol *> synchronizedAttributes;
    t_object *magnifier;
    int mode = underCursor;
    SettingsButtonComponent settingsButton;
    ClippedToPathComponent clippedHolder;
    float outlineWidth = 5;
    juce::Path handlePath, lensPath;
    juce::Point<int> dragOrigin;
    PatcherComponent *sourceComponent = nullptr;
    t_object *views[2] = {nullptr, nullptr};
    bool menuOpen = false;
    bool pressOutside = false;
    std::unique_ptr<zov_popup::InactiveHiding> inactiveHiding;
};
