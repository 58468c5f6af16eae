// The top-level window of a window object: a document window with a native
// title bar, placed in a six-slot cascade when its owner gives no place,
// whose size limits hold for the patcher area of its frame, and whose
// native window is re-created when its style or opacity changes.
#pragma once

#include "ui/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

extern "C" {

// True only while a window sets its title (others ignore the echo).
extern bool g_zov_inside_titleset;
// When set, a click in a window does not bring it to the front.
extern bool g_zov_activelock;

}

class ZovTopLevelWindow : public juce::DocumentWindow, private juce::AsyncUpdater {
public:
    ZovTopLevelWindow(t_jwind *window, t_object *owner);
    ~ZovTopLevelWindow() override;

    /** The window object this window belongs to. */
    t_jwind *getWindowObject() const noexcept { return wind; }

    /** Keeps the patcher area of the owner's frame within the size limits. */
    class PatcherBoundsConstrainer : public juce::ComponentBoundsConstrainer {
    public:
        explicit PatcherBoundsConstrainer(t_object *owner);
        void checkBounds(juce::Rectangle<int> &bounds, const juce::Rectangle<int> &previous,
                         const juce::Rectangle<int> &limits, bool stretchingTop, bool stretchingLeft,
                         bool stretchingBottom, bool stretchingRight) override;

    private:
        juce::Component::SafePointer<juce::Component> frame;
        t_object *owner;
    };

    /** The toolkit's flags, the drop shadow when opaque, floating, plain border and HUD. */
    int getDesktopWindowStyleFlags() const override;
    /** The style flags of the native window as it was made (computed without one). */
    int getNativeStyleFlags() const;
    /** A new native window with the current style, telling the owner before and after. */
    void recreateDesktopWindow() override;
    juce::BorderSize<int> getBorderThickness() override { return {}; }

    void setName(const juce::String &name) override;
    void lookAndFeelChanged() override;
    /** The content covers the window; the menu bar and the content's
        see-through parts stand on light grey. */
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::lightgrey); }
    void moved() override;
    void resized() override;
    void broughtToFront() override;
    void activeWindowStatusChanged() override;
    void closeButtonPressed() override;
    /** The native window entered or left full screen. */
    void fullScreenChanged(bool entered);

    void setFloating(bool on);
    void setPlainBorder(bool on);
    void setHud(bool on);
    void setZoomButton(bool on);
    void setCloseButton(bool on);
    void setMinimiseButton(bool on);
    bool isFloating() const noexcept { return floating; }
    bool hasPlainBorder() const noexcept { return plainBorder; }
    bool hasZoomButton() const noexcept { return zoomButton; }
    bool hasCloseButton() const noexcept { return closeButton; }
    bool hasMinimiseButton() const noexcept { return minimiseButton; }

    /** While set, re-creation requests are only remembered; clearing performs one. */
    void setRecreateDisabled(bool disabled);

    /** Full screen and zoom by the window manager's states; the request is kept without a peer. */
    void setReallyFullScreen(bool on);
    /** The peer is full screen or the kiosk component. */
    bool isFullScreen() const;
    void setZoomed(bool on);
    bool isZoomed() const;
    void setTopmost(bool on);

    /** The size limits, which hold for the patcher area of a patcher window. */
    juce::ComponentBoundsConstrainer &getSizeConstrainer() noexcept { return constrainer; }
    /** The window bounds that give the content area that rectangle. */
    juce::Rectangle<int> getBoundsForContentComponentBounds(juce::Rectangle<int> content) const;
    /** The content area in screen coordinates. */
    juce::Rectangle<int> getContentScreenBounds() const;

    /** Shows the window, first moved (and shrunk when it must be) into the work area of its display. */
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
    /** 0 to 5 while the window holds a cascade slot, else 127. */
    int getCascadeSlot() const noexcept { return cascadeSlot; }
    /** Gives the cascade slot back: the window was moved. */
    void releaseCascadeSlot() noexcept;
    /** The owner's background, as drawn: see the rules on transparency. */
    juce::Colour getOwnerBackgroundColor() const;

    /** Number of windows in each cascade slot that were not moved since. */
    static int getCascadeCount(int slot) noexcept;

private:
    void handleAsyncUpdate() override;
    void applyAbove();
    void setProxyIcon();
    void adopt_peer();
    void refreshActiveWasFullScreen();
    bool isPeerFullScreen() const;
    /** Moves and, when larger, shrinks the window into the work area of the display that holds most of it. */
    void keepInsideWorkArea();
    t_object *owner_of_record() const;

    t_jwind *wind;
    t_object *owner;
    PatcherBoundsConstrainer constrainer;
    int cascadeSlot = 127;
    bool dirty = false;
    bool floating = false;
    bool plainBorder = false;
    bool hud = false;
    bool reallyFullScreen = false;
    bool zoomButton = true;
    bool closeButton = true;
    bool minimiseButton = true;
    bool recreatePending = false;
    bool recreateDisabled = false;
    int nativeTitleBarHeight = 0;
    bool hiding = false;
    bool activeWasFullScreen = false;
    bool topmost = false;
    bool lastFullScreen = false;
    bool recreating = false;
};

/** The toolkit's desktop while its message loop exists and the program is
    not the headless one, else null: headless, asking for the desktop would
    make one that nothing frees, on a display that may be some other
    program's. */
juce::Desktop *zov_running_desktop() noexcept;
