// The content of a patcher window: the view's patcher area in the middle,
// with the four toolbars, the bar containers and the drawer around it. Its
// layout places every part; its conversions turn a frame rectangle into the
// patcher area inside it and back, for the window's size limits.
#pragma once

#include "app/ui/message_bar.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/window/divider_component.h"
#include "ui/window/drawer_component.h"
#include "ui/window/find_component.h"
#include "ui/window/frame_focus_container.h"
#include "ui/window/info_bar_component.h"
#include "ui/window/patcher_frame_parts.h"
#include "ui/widgets/save_by_name_component.h"

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatcherTabbedComponent;

class PatcherFrameComponent : public juce::Component,
                              public juce::ComponentListener,
                              public juce::ChangeListener,
                              public MessageBarComponentListener,
                              public DividerComponentListener {
public:
    /** Takes the view's patcher component ("patchercomponent") into its focus container. */
    explicit PatcherFrameComponent(t_object *view);
    ~PatcherFrameComponent() override;

    /** Places every part; a nonzero width first resizes the drawer. */
    void layout(int drawerWidth);
    /** The patcher area inside a frame rectangle (any coordinate space). */
    juce::Rectangle<int> getPatcherComponentBoundsForPatcherFrameComponentBounds(juce::Rectangle<int> r) const;
    /** The frame rectangle around a patcher area (any coordinate space). */
    juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> p) const;
    /** The content extended by the toolbars and bars around it, in frame coordinates. */
    juce::Rectangle<int> getBoundsForPatcherAndVisibleBars() const;
    /** The top bars' heights that the patcher area gives up. */
    int getHeightOfTopBarsThatCurrentlyConsumePatcherSpace() const;
    /** The left bar's width (and its divider's) that the patcher area gives up. */
    int getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace() const;

    /** 0 toolbars take no room, 1 always, 2 while pinned (only for the editors' toolbars). */
    void setToolbarMode(int mode, bool resizeWindow);
    int getToolbarMode() const noexcept { return toolbarMode; }
    /** Each toolbar takes the active view's toolbar definition again. */
    void toolbarChanged();
    /** The tabs follow the patcher's tab list: made for its first tab, dropped with its last. */
    void updateTabs();
    /** The view of the front tab, else the view that made the frame. */
    t_object *getActivePatcherview() const noexcept;
    /** The tabs while the patcher has any, else null. */
    PatcherTabbedComponent *getTabs() const noexcept;
    /** The browser's current command: none without a browser controller. */
    t_symbol *getActiveBrowserCommand() const;
    /** The toolbar item carrying the command, null when none. */
    juce::Component *getToolbarItemForCommand(t_symbol *command) const;

    // Bars: each slides its container in or out and lays out again.
    /** The find bar slides in over 150 ms, a fresh one on its first show. */
    void setFindVisible(bool show, bool selectAllVisible = false);
    bool isFindVisible() const noexcept { return findVisible; }
    bool isFindSelectAllVisible() const noexcept { return findSelectAllVisible; }
    FindComponent &getFindComponent() const noexcept { return *findComponent; }
    void setFindMaster(t_object *master) noexcept { findComponent->setFindMaster(master); }
    juce::String getFindText() const { return findComponent->getFindText(); }
    void setFindText(const juce::String &text) { findComponent->setFindText(text); }
    unsigned long getFindFlags() const noexcept { return findComponent->getFindFlags(); }
    void setFindFlags(unsigned long flags) noexcept { findComponent->setFindFlags(flags); }
    void setFindResult1Text(const juce::String &text) { findComponent->setFindResult1Text(text); }
    void setFindResult2Text(const juce::String &text) { findComponent->setFindResult2Text(text); }
    void setFindEnablement(bool enabled) { findComponent->setFindEnablement(enabled); }
    /** The format palette of the active view, made on its first show and closed when hidden. */
    void setFormatPaletteVisible(bool show);
    bool isFormatPaletteVisible() const noexcept { return formatPaletteVisible; }
    /** The heights of the format palette, find and message containers that show their bars. */
    int getHeightOfTopBarsShowing() const;
    /** The format palette container's height while it shows its bar, else 0. */
    int getFormatPaletteBarHeight() const;
    /** The patcher's top bar extension, made on show and closed when hidden. */
    void setTransportBarVisible(bool show);
    bool isTransportBarVisible() const noexcept;
    /** The browser bar at the left, behind a divider; the left toolbar stays out while it shows. */
    void setBrowserBarVisible(bool show);
    bool isBrowserBarVisible() const noexcept { return browserBarVisible; }
    BarComponent *getBrowserBar() const noexcept { return browserBar.get(); }
    /** The width the browser bar gets when it shows again. */
    int getBrowserBarWidth() const noexcept { return browserBarWidth; }
    DividerComponent *getLeftDivider() const noexcept { return leftDivider.get(); }
    /** The clue bar at the bottom, holding the info bar while it shows. */
    void setClueBarVisible(bool show);
    bool isClueBarVisible() const noexcept;
    BarComponent *getClueBar() const noexcept { return clueBar.get(); }
    void showSaveByName(t_object *owner);
    /** The window's browser controller, made on first need once its class exists. */
    t_object *browserController() const;

    /** A screen over the frame that tells the object of clicks; each nonzero
        border side leaves that toolbar uncovered. Replaces an earlier one. */
    void addClickScreen(t_object *object, juce::BorderSize<int> border);
    void removeClickScreen();
    void sizeClickScreen();
    PatcherFrameClickScreenComponent *getClickScreen() const noexcept { return clickScreen.get(); }

    /** Shows the side bar's content in the drawer at the frame's right, opening it. */
    void openDrawer(juce::Component *content);
    void closeDrawer();
    bool isDrawerOpen() const noexcept { return drawerOpen; }
    /** The drawer's width while it is open, else 0. */
    int getDrawerWidth() const noexcept;
    DrawerComponent *getDrawer() const noexcept { return drawer.get(); }
    DividerComponent *getDrawerDivider() const noexcept { return drawerDivider.get(); }
    void dividerBarDragStart(juce::Component *target) override;
    void dividerBarDragged(juce::Component *target, int width, int height) override;
    void dividerBarDragStop(juce::Component *target, const juce::Rectangle<int> &boundsAtStart) override;

    /** Grows or shrinks the window around the patcher area (or, without room,
        the patcher area inside the window) over 200 ms. */
    void updateWindowBounds();
    /** Jumps a running window or patcher-area animation to its end and finishes it. */
    void cancelCurrentWindowAnimation();
    /** The toolbar whose pinning the next window animation shows. */
    void setAnimatedToolbar(juce::Component *toolbar) noexcept { animatedToolbar = toolbar; }
    juce::Component *getAnimatedToolbar() const noexcept { return animatedToolbar.getComponent(); }
    bool isWindowAnimating() const noexcept { return windowAnimating; }
    bool isContentAnimating() const noexcept { return contentAnimating; }
    bool isAnimatingInside() const noexcept { return animateInside; }
    /** Whether the find, format palette or message container holds the keyboard focus. */
    bool anyTopBarsHaveFocus() const;
    PatcherFrameInfoComponent *getInfoBar() const noexcept { return infoBar.get(); }
    /** Shows the patcher's first obtrusive error in the message bar, or slides it out. */
    void updateObtrusiveErrors();
    MessageBarComponent *getMessageBar() const noexcept { return messageBar; }
    PatcherFrameBarContainerComponent *getMessageContainer() const noexcept { return messageContainer.get(); }
    void messageBarClicked(MessageBarComponent *bar) override;
    void messageBarClearButtonClicked(MessageBarComponent *bar) override;
    void messageBarLinkButtonClicked(MessageBarComponent *bar, juce::Button *link) override;

    t_object *getOwnerView() const noexcept { return ownerView; }
    juce::Component *getPatcherComponent() const noexcept { return patcherComponent.getComponent(); }
    /** The tabs component while there are tabs, else the patcher component. */
    juce::Component *getContent() const noexcept;
    PatcherToolbarComponent *getToolbar(PatcherToolbarComponent::Position p) const noexcept;
    PatcherFrameBarContainerComponent *getBottomContainer() const noexcept { return bottomContainer.get(); }
    PatcherFrameBarContainerComponent *getFindContainer() const noexcept { return findContainer.get(); }
    PatcherFrameBarContainerComponent *getFormatPaletteContainer() const noexcept { return formatPaletteContainer.get(); }
    PatcherFrameBarContainerComponent *getTransportContainer() const noexcept { return transportContainer.get(); }
    PatcherFrameBarContainerComponent *getLeftContainer() const noexcept { return leftContainer.get(); }
    PatcherFrameComponentFocusContainer *getFocusContainer() const noexcept { return focusContainer.get(); }
    /** Layouts run so far (the first paint adds one). */
    int getLayoutCount() const noexcept { return layoutCount; }

    void paint(juce::Graphics &) override;
    void resized() override;
    void componentMovedOrResized(juce::Component &component, bool moved, bool resized) override;
    /** Ends a window or patcher-area animation once the animator lets go. */
    void changeListenerCallback(juce::ChangeBroadcaster *) override;

private:
    // The room a toolbar takes from the patcher area.
    int toolbarSpace(const PatcherToolbarComponent *toolbar) const;
    int topToolbarSpace() const { return toolbarSpace(topToolbar.get()); }
    int leftToolbarSpace() const { return toolbarSpace(leftToolbar.get()); }
    int rightToolbarSpace() const { return toolbarSpace(rightToolbar.get()); }
    int bottomToolbarSpace() const { return toolbarSpace(bottomToolbar.get()); }
    int rightBar() const;
    int bottomBar() const;
    bool inKiosk() const;
    /** The user drags the window's edge with the command key held. */
    bool userResizingWithCommand() const;
    // Shows or closes an object's bar (the format palette, the transport bar).
    void setObjectBarVisible(bool show, t_object *(*make)(t_object *), t_object *&object,
                             juce::Component::SafePointer<juce::Component> &component,
                             PatcherFrameBarContainerComponent &container);
    // During a window animation: shifts the focus container so that the
    // patcher area keeps its place on screen.
    void keepContentOnScreen();

    t_object *ownerView; // not owned
    juce::Component::SafePointer<juce::Component> tabs;
    juce::Component::SafePointer<juce::Component> animatedToolbar;
    juce::Component::SafePointer<juce::Component> patcherComponent;
    std::unique_ptr<PatcherFrameComponentFocusContainer> focusContainer;
    std::unique_ptr<DrawerComponent> drawer;
    std::unique_ptr<DividerComponent> drawerDivider;
    std::unique_ptr<PatcherToolbarComponent> bottomToolbar, topToolbar, leftToolbar, rightToolbar;
    int toolbarMode = 1;
    bool windowAnimating = false;
    bool drawerOpen = false;
    bool kioskState = false;
    bool toolbarModeChanged = false;
    bool needsFirstLayout = true;
    // The bars outlive their containers, which hold them.
    std::unique_ptr<FindComponent> findComponent;
    bool findVisible = false;
    bool findSelectAllVisible = true;
    bool findIsInitial = true;
    t_object *formatPaletteObject = nullptr;
    juce::Component::SafePointer<juce::Component> formatPaletteComponent; // the palette's
    bool formatPaletteVisible = false;
    t_object *transportObject = nullptr;
    juce::Component::SafePointer<juce::Component> transportComponent; // the extension's
    std::unique_ptr<BarComponent> browserBar;
    int browserBarWidth = 300;
    bool browserBarVisible = false;
    std::unique_ptr<DividerComponent> leftDivider;
    mutable t_object *browserControllerObject = nullptr;
    std::unique_ptr<BarComponent> clueBar;
    bool clueIsInitial = true;
    std::unique_ptr<MessageBarComponent> messageBarOwner;
    std::unique_ptr<PatcherFrameClickScreenComponent> clickScreen;
    juce::BorderSize<int> clickScreenBorder;
    std::unique_ptr<SaveByNameComponent> saveByName;
    std::unique_ptr<PatcherFrameInfoComponent> infoBar;
    MessageBarComponent *messageBar = nullptr; // messageBarOwner's
    std::unique_ptr<PatcherFrameBarContainerComponent> formatPaletteContainer, findContainer, messageContainer,
        transportContainer, leftContainer, bottomContainer, rightContainer;
    int layoutCount = 0;
    // The window animation's state.
    bool contentAnimating = false;
    bool animateInside = false;
    juce::Rectangle<int> contentScreenRect;
    juce::Point<int> savedViewPosition, viewPositionAfterScroll;
    bool viewPositionSaved = false;
};
