// The top-level window of a window object: a document window with a native
// title bar whose style (floating, plain border, HUD, buttons) is kept here
// and whose native window is re-created when the style changes.
#pragma once

#include "ui/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZovTopLevelWindow : public juce::DocumentWindow, private juce::AsyncUpdater {
public:
    ZovTopLevelWindow(t_jwind *window, t_object *owner);
    ~ZovTopLevelWindow() override;

    /** The window object this window belongs to. */
    t_jwind *getWindowObject() const noexcept { return wind; }

    /** The toolkit's flags plus floating, plain border and HUD. */
    int getDesktopWindowStyleFlags() const override;
    /** The style flags of the native window as it was made (computed without one). */
    int getNativeStyleFlags() const;

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

    void setFloating(bool on);
    void setPlainBorder(bool on);
    void setHud(bool on);
    void setZoomButton(bool on);
    void setCloseButton(bool on);
    void setMinimiseButton(bool on);
    bool isFloating() const noexcept { return floating; }
    bool hasZoomButton() const noexcept { return zoomButton; }
    bool hasCloseButton() const noexcept { return closeButton; }
    bool hasMinimiseButton() const noexcept { return minimiseButton; }

    /** While set, re-creation requests are only remembered; clearing performs one. */
    void setRecreateDisabled(bool disabled);
    /** Re-creates the native window with the current flags, keeping visibility and order. */
    void recreateDesktopWindow();

    /** Full screen and zoom by the window manager's states. */
    void setReallyFullScreen(bool on);
    bool isFullScreen() const;
    void setZoomed(bool on);
    bool isZoomed() const;
    void setTopmost(bool on);

    juce::ComponentBoundsConstrainer &getSizeConstrainer() noexcept { return constrainer; }
    /** The window bounds that give the content area that rectangle. */
    juce::Rectangle<int> getBoundsForContentComponentBounds(juce::Rectangle<int> content) const;
    /** The content area in screen coordinates. */
    juce::Rectangle<int> getContentScreenBounds() const;

    void makeVisible();
    void makeInvisible();
    void updateComponent();
    void updateTitle();
    void updateDirty();
    void updateBackgroundColor();
    void updateUserWantsMenu();
    /** Whether the window shows the bar: asked for, not floating, no plain border, not full screen. */
    bool wantsMenu() const;
    /** Shows the application's bar when wanted, else none. */
    void updateMenuBar();
    void moveIfOffDisplay();

    /** The owner's modified mark as last read. */
    bool isDirtyMarked() const noexcept { return dirty; }

private:
    void handleAsyncUpdate() override;
    void applyAbove();

    t_jwind *wind;
    t_object *owner;
    juce::ComponentBoundsConstrainer constrainer;
    bool floating = false;
    bool plainBorder = false;
    bool hud = false;
    bool zoomButton = true;
    bool closeButton = true;
    bool minimiseButton = true;
    bool topmost = false;
    bool recreateDisabled = false;
    bool recreatePending = false;
    bool reallyFullScreen = false;
    bool dirty = false;
};

/** The toolkit's desktop while its message loop exists, else null: headless,
    asking for the desktop would make one that nothing frees. */
juce::Desktop *zov_running_desktop() noexcept;
