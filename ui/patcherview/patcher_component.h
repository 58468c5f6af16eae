// The component of one patcher view: a viewport scrolling a content
// component whose six layers hold the box components, the cords and the
// editing tools, and the zoom controller that maps the patcher's canvas to
// content pixels. It follows the view's locked and presentation states and
// keeps the content sized to the boxes and the visible area.
#pragma once

#include "ui/dragdrop/drag_recipient.h"
#include "ui/patcherview/alignment_guide_component.h"
#include "ui/patcherview/box_component.h"
#include "ui/patcherview/box_sizing_component.h"
#include "ui/patcherview/patchline_component.h"
#include "ui/patcherview/selectable_component.h"
#include "ui/patcherview/patcher_component_disable_screen.h"
#include "ui/patcherview/patcher_component_listener.h"
#include "ui/patcherview/patcher_content_component.h"
#include "ui/patcherview/patcher_look_and_feel.h"
#include "ui/patcherview/patcher_viewport.h"
#include "ui/patcherview/overlays/tinge_component.h"
#include "ui/toolbar/zoom_controller.h"
#include "zov/hashtab.h"
#include "zov/jgraphics.h"
#include "zov/qelem.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PatcherComponent : public juce::Component,
                         public DragRecipient,
                         public juce::DragAndDropContainer,
                         public juce::TooltipClient,
                         public juce::ChangeListener {
public:
    /** Without a view: box components are added by the caller. */
    PatcherComponent();
    /** The component of the view onto the patcher. */
    PatcherComponent(t_object *patcher, t_object *view);
    ~PatcherComponent() override;

    enum PatcherComponentSelection { selectionBoxes = 1, selectionCords = 2 };

    static int s_boxfadetime;
    static int s_scrollanimatetime;
    static long s_boxsnapmargin;
    // Component property names of the editing state.
    static constexpr const char *PROP_SELECTED = "selected";
    static constexpr const char *PROP_START_X = "start_x";
    static constexpr const char *PROP_START_Y = "start_y";
    static constexpr const char *PROP_START_WIDTH = "start_width";
    static constexpr const char *PROP_START_HEIGHT = "start_height";
    static constexpr const char *PROP_START_FONTSIZE = "start_fontsize";
    static constexpr const char *PROP_SELECTED_AT_DRAG_START = "selected_at_drag_start";

    /* Box components. */

    /** Enters a box's component in the table (the caller owns it). */
    void addBoxComponent(BoxComponent *component);
    void removeBoxComponent(BoxComponent *component);
    /** The box's component in this view, or null. */
    BoxComponent *getBoxComponent(t_object *box) const;
    BoxComponent *boxComponentFromBox(t_object *box) const { return getBoxComponent(box); }
    /** The box components in creation order. */
    std::vector<BoxComponent *> getBoxComponents() const;
    /** The cord's component in this view, or null. */
    PatchlineComponent *getPatchlineComponent(t_object *cord) const;
    std::vector<PatchlineComponent *> getPatchlineComponents() const;

    /* Box notifications. */

    void boxnotify_newobject(t_object *box);
    void boxnotify_canhilite(t_object *box);
    /** In a locked view the component takes clicks exactly when the box does not ignore them. */
    void boxnotify_ignoreclick(t_object *box);
    void boxnotify_hidden(t_object *box);
    void boxnotify_presentation(t_object *box);
    void boxnotify_free(t_object *box);
    void boxnotify_zorder(t_object *box);
    /** Places the component at the box's rectangle for this view. */
    void boxnotify_rect(t_object *box);
    void boxnotify_presentation_rect(t_object *box);
    /** Repaints the component inside the box's border. */
    void boxnotify_redraw(t_object *box);
    void boxnotify_color(t_object *box);
    /** The text notices: the box's text field draws again. */
    void boxnotify_text(t_object *box);
    void boxnotify_textmargins(t_object *box);
    void boxnotify_grabfocus(t_object *box);
    void boxnotify_inletoutlet(t_object *box);
    void boxnotify_annotation(t_object *box);
    void boxnotify_opaque(t_object *box);
    void boxnotify_useimagebuffer(t_object *box);

    /* Cord notifications. */

    void linenotify_newobject(t_object *cord);
    void linenotify_hidden(t_object *cord);
    void linenotify_free(t_object *cord);
    void linenotify_linechanged(t_object *cord);
    void linenotify_wiretap(t_object *cord);
    void linenotify_pulsate(t_object *cord);
    void linenotify_watchpoint_gotmessage(t_object *cord);
    void linenotify_color(t_object *cord);

    /** Called by a box component as it goes. */
    void notifyBoxComponentIsAboutToDie(BoxComponent *component, t_object *box);
    /** Tells every box the view goes ("freepatcherview") and deletes their components and the cords'. */
    void forgetAllBoxes();
    /** Sends the message with the view to every box that has a method for it. */
    void tellBoxes(t_symbol *message);

    /* Sizing handles of selected boxes. */

    void createBoxSizingComponent(BoxComponent *box, int mode, int position);
    void freeBoxSizingComponentsForBoxComponent(BoxComponent *box);
    const std::vector<std::unique_ptr<BoxSizingComponent>> &getSizingComponents() const noexcept
    {
        return sizingComponents;
    }

    /** The background layer takes clicks unless unlocked over a locked background. */
    void patchernotify_bglocked();
    /** Unlocked both scroll bars; locked as the view's "enablehscroll" and "enablevscroll". */
    void patcherviewnotify_enablescrollbars();

    /* Parts. */

    juce::Component *getContentComponent() const noexcept { return content.get(); }
    PatcherViewport *getViewport() const noexcept { return viewport.get(); }
    ZoomController *getZoomController() const noexcept { return zoomController.get(); }
    juce::Component *getHideWhenDraggingLayer() const noexcept { return hideWhenDraggingLayer.get(); }
    juce::Component *getToolsLayer() const noexcept { return toolsLayer.get(); }
    juce::Component *getPatchingToolsLayer() const noexcept { return patchingToolsLayer.get(); }
    juce::Component *getBoxLayer() const noexcept { return boxLayer.get(); }
    juce::Component *getBackgroundLayer() const noexcept { return backgroundLayer.get(); }
    juce::Component *getCordLayer() const noexcept { return cordLayer.get(); }
    PatcherComponentDisableScreen *getDisableScreen() const noexcept { return disableScreen.get(); }
    PatcherComponentDisableScreen *getFreezeScreen() const noexcept { return freezeScreen.get(); }
    const std::vector<std::unique_ptr<PatcherComponentListener>> &getListeners() const noexcept { return listeners; }
    /** The patcher whose content component it is, or null. */
    static t_object *patcherFromContentComponent(juce::Component *c);

    bool getLocked() const;
    bool getPresentation() const;
    /** A box takes part in auto-lock unless it ignores clicks or declines it. */
    bool getAutoLockUnselected(t_object *box) const;
    /** The colour of the selection: none here (0). */
    long getColorOfSelection(t_jrgba *color) const;

    /* Selection. */

    SelectedComponentSet &getBoxSelection() noexcept { return boxSelection; }
    SelectedComponentSet &getCordSelection() noexcept { return cordSelection; }
    /** The selection as object atoms, as the view hands it out; -1 in mapping mode. */
    long getSelectedBoxes(long &count, t_atom *&atoms, long before, long after) const;
    long getSelectedLines(long &count, t_atom *&atoms) const;
    /** Selects exactly the boxes (cords) the atoms name that have components here. */
    void setSelectedBoxes(long count, t_atom *atoms);
    void setSelectedLines(long count, t_atom *atoms);
    /** The selected boxes' objects, in selection order. */
    std::vector<t_object *> getSelectedBoxObjects() const;
    std::vector<t_object *> getSelectedCordObjects() const;
    /** 1 deselects the boxes, 2 the cords, anything else nothing. */
    void deselectAll(int which);
    void updateSelectedBoxesForView() { boxSelection.updateSelectionForView(); }
    void notifySelectionChanged(t_symbol *) {}
    /** The box whose object takes the pointer in an unlocked view, or null. */
    BoxComponent *getCurrentUseBox() const { return currentUseBox.getComponent(); }
    /** Makes the box the use box, repainting the old and the new one. */
    void setCurrentUseBox(BoxComponent *box);
    /** The box whose text is being edited, or null. */
    t_object *getEditBox() const noexcept { return editBox; }
    void setEditBox(t_object *box) noexcept { editBox = box; }
    /** The box a mapping mode learns for (null for none); with reveal the view scrolls to it. */
    void setLearningFocusBox(t_object *box, bool reveal);
    t_object *getLearningFocusBox() const noexcept { return learningFocusBox; }

    /* Bounds, scrolling and zoom. */

    void resized() override;
    /** Sizes the canvas to the boxes and the visible area (at most three passes). */
    void doUpdateBounds(bool force, bool keepViewOrigin);
    /** The bounds qelem's function. */
    static void updateBoundsForPatcherComponent(PatcherComponent *c);
    void setBoundsQelem();
    bool isBoundsUpdatePending() const noexcept { return boundsUpdatePending; }
    void scrollViewportTo(juce::Point<double> canvasPoint, bool animate);
    void scrollViewportToShow(juce::Rectangle<double> canvasRect, bool animate);
    void scrollSelectedObjectsIntoView(bool animate);
    /** Keeps the view position inside the content while the viewport clamps. */
    void clampViewPosition();
    /** Zooms keeping the canvas point in place; false for a zoom that is not above 0 or not finite. */
    bool ZoomTo(double zoom, juce::Point<double> canvasPoint);
    /** Zooms about the selection's centre, else the visible area's. */
    bool ZoomTo(double zoom);
    double getZoomFactor() const noexcept;

    /* Conversions. */

    void screenToCanvas(int x, int y, double &cx, double &cy) const;
    void canvasToScreen(double cx, double cy, int &x, int &y) const;
    juce::Point<double> componentPositionToCanvas(const juce::Component *c, juce::Point<float> p) const;
    void quantizeCanvasPositionForCurrentZoomFactor(double &cx, double &cy) const;
    juce::Point<double> contentToCanvas(juce::Point<double> p) const;
    juce::Point<double> canvasToContent(juce::Point<double> p) const;
    /** The part of the content no ancestor clips, in canvas coordinates. */
    juce::Rectangle<double> getVisibleCanvasRect() const;

    /* Display state. */

    /** Shows, hides and layers boxes and tools for the locked and presentation states. */
    void updateVisibilityOfContent(bool animate, bool defaultFade);
    void setCordsUnderBoxes(bool under) noexcept { cordsUnderBoxes = under; }
    bool getCordsUnderBoxes() const noexcept { return cordsUnderBoxes; }
    void setAnimatorRunning(bool running);
    bool isRenderingSnapshot() const noexcept { return renderingSnapshot; }
    /** The content under the canvas rectangle (else the selection's span with
        selectedOnly, else all of it) without selection highlights; with a PDF
        name written to that file instead, giving an empty image. */
    juce::Image createPatcherSnapshot(const t_rect *rect, bool selectedOnly, bool noFade, const char *pdfName,
                                      short pdfPath);
    /** Writes the content's area (content pixels) as a one-page PDF file. */
    void renderPDF(const char *name, short path, juce::Rectangle<int> area);
    void freeCachedImages();

    /* Mouse routing: each box hook answers whether the event goes to the
       box's object (patcher_component_mouse.cpp). */

    using juce::Component::mouseDoubleClick;
    using juce::Component::mouseDown;
    using juce::Component::mouseDrag;
    using juce::Component::mouseEnter;
    using juce::Component::mouseExit;
    using juce::Component::mouseMove;
    using juce::Component::mouseUp;
    bool mouseEnter(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseMove(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseDown(const juce::MouseEvent &e, BoxComponent *box, int hit, long hitIndex, bool mayEdit,
                   bool wantsUnlockedInteraction);
    bool mouseDrag(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseUp(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseWheelMoveOverBox(const juce::MouseEvent &e, const juce::MouseWheelDetails &details, BoxComponent *box);
    bool mouseExit(const juce::MouseEvent &e, BoxComponent *box);
    /** Starts tracking the gesture of the event's source on the component. */
    void beginMouseDown(const juce::MouseEvent &e, juce::Component *component);
    bool isTrackingGesture() const noexcept { return mouseIsDown; }
    /** The near hit the pointer last found (a _HitTestResult). */
    int getNearHit() const noexcept { return nearHit; }
    /** Cords being drawn from the pointer: none yet. */
    bool hasPendingLines() const noexcept { return false; }
    BoxComponent *getHoveredBox() const { return hoveredBox.getComponent(); }
    void updateMouseNearParameters(int hit, juce::Component *near, long index);

    /* Keys and focus (patcher_component_keys.cpp). */

    /** The view's key handling; true when handled. */
    bool keyPressedFromContentComponent(const juce::KeyPress &key);
    /** Releases the keys no longer held: engine key-ups and the delegate's "keyup". */
    bool keyStateChangedFromContentComponent(bool isKeyDown);
    /** Calls the object's key method (view, key code, modifiers, character); true when handled. */
    bool sendKeyMessageToObject(t_object *object, const juce::KeyPress &key, t_symbol *selector);
    using juce::Component::focusGained;
    using juce::Component::keyPressed;
    /** Deletes the selected cords, then the selected boxes. */
    void deleteSelection();
    /** Whether a key press on the box goes to its object. */
    bool keyPressed(const juce::KeyPress &key, BoxComponent *box);
    /** Whether the box may keep keyboard focus for its object. */
    bool focusGained(juce::Component::FocusChangeType change, BoxComponent *box);

    /* Overlays: tinges, the palette target, highlighted cords
       (overlays/patcher_component_overlays.cpp). */

    /** Tinges the canvas rectangle grown by 4; answers the tinge only when kept. */
    TingeComponent *tinge(juce::Rectangle<double> rect, bool highlight, bool scrollToShow, bool scrollOption,
                          bool keep);
    /** Tinges the box (a box or frame hit), or its inlet or outlet number index. */
    void structuredTinge(int hit, t_object *box, long index);
    /** Ends a kept tinge: a negative time at once, else by fading. */
    void fadeTingeAndDelete(TingeComponent *tinge, long time);
    const std::vector<std::unique_ptr<TingeComponent>> &getTinges() const noexcept { return tinges; }
    void showTarget(int x, int y);
    void hideTarget();
    PaletteTargetComponent *getTargetComponent() const noexcept { return targetComponent.get(); }
    /** Sets the cords' highlight (their mouse-over flag) and repaints them. */
    void setHilitedLines(long count, t_atom *cords, bool on);
    /** Highlights the cords at the box's inlet or outlet, dropping the last ones; index -1 only drops. */
    void hiliteConnectedLines(t_object *box, long index, bool isOutlet);
    const std::vector<t_object *> &getHilitedLines() const noexcept { return hilitedLines; }

    /* Toolkit slots. */

    void paint(juce::Graphics &) override {}
    void paintOverChildren(juce::Graphics &) override {}
    void changeListenerCallback(juce::ChangeBroadcaster *) override {}
    t_object *getDragReceiver() override { return patcher; }
    void *getDragReference() override { return patcherView; }

    /* Drops: positions snap to the grid or to boxes (with guides) and reach
       the drag recipient in canvas units. */

    void itemDragEnter(const SourceDetails &details) override;
    void itemDragMove(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;
    /** Snaps a point of this component for the drag (colour drags and locked views never snap). */
    virtual void itemSnapDragPosition(const SourceDetails &details, juce::Point<int> &position);
    /** Grid and object snapping after the held modifier keys. */
    void getEffectiveSnapSettings(bool &snapToGrid, bool &snapToObjects);
    AlignmentGuideComponent *getHorizontalGuide() const noexcept { return horizontalGuide.get(); }
    AlignmentGuideComponent *getVerticalGuide() const noexcept { return verticalGuide.get(); }
    /** Set by the option-drag that duplicates: option then inverts no snapping until released. */
    bool snapOptionLatch = false;

    /* Tooltips of locked views: the hint of the box under the mouse. */

    juce::String getTooltip() override;
    void updateTooltipBounds(const juce::String &text, juce::Point<int> position, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds);
    int getDelayBeforeTipAppears();
    /** The box component under the mouse that has a hint, front to back; null unlocked. */
    BoxComponent *getTooltipClientForHintObjectUnderMouse() const;

    /** Box snap margin preference accessors. */
    static t_zov_err patchercomponent_getboxsnapmargin(t_object *x, t_object *attr, long *ac, t_atom **av);
    static t_zov_err patchercomponent_setboxsnapmargin(t_object *x, t_object *attr, long ac, t_atom *av);

    t_object *patcher = nullptr;     // not owned
    t_object *patcherView = nullptr; // not owned
    t_object *controller = nullptr;  // not owned
    // box object -> its BoxComponent, cord object -> its PatchlineComponent (keys are the pointers).
    t_hashtab *boxMap;
    t_hashtab *cordMap;

    // Content points of the current gesture: they follow a world-offset change.
    juce::Point<float> mouseDownPosition, lastMousePosition;
    bool mouseIsDown = false;
    bool movingBoxes = false;

protected:
    juce::Point<int> dropPointToScreen(juce::Point<int> canvasPoint) const override;

private:
    void notifyView(const char *message);
    void deleteGuides();
    template <typename Fn>
    void eachListener(Fn &&fn)
    {
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            fn(**it);
    }
    void placeCordLayer();
    /** To the content point, animated when asked and the animation time is not 0. */
    void scrollContentTo(juce::Point<int> target, bool animate);
    long viewLong(const char *attribute) const;
    static void firstConstruction();

    /* Moving boxes (patcher_component_move.cpp). */
public:
    void beginMoveSelectedBoxes(bool flag);
    void beginMoveBoxes(const std::vector<t_object *> &boxes, const char *name, bool flag);
    /** Moves the gesture's boxes to their start plus (dx, dy) canvas units. */
    void moveBoxes(double dx, double dy);
    void endMoveBoxes(bool cancel);
    /** Sizing the boxes by one handle's mode (0 top-left, clockwise to 7 left). */
    void beginSizeBoxes(const std::vector<t_object *> &boxes, bool flag, int mode);
    /** Sizes the gesture's boxes by the handle's drag (dx, dy) canvas units from their start. */
    void sizeBoxes(double dx, double dy);
    void endSizeBoxes();
    bool isSizingBoxes() const noexcept { return sizingBoxes; }
    /** Ends the gesture's transaction; a cancel puts the boxes back. */
    void finishMoveOrSizeObjects(bool cancel);

private:
    void endTransaction(bool cancel);
    t_symbol *rectAttributeForView() const;
    // The boxes of the move with their start rectangles (read once: a step
    // sets each rectangle without reading anything back).
    struct MovedBox {
        juce::Component::SafePointer<BoxComponent> component;
        t_rect start;
    };
    std::vector<MovedBox> movedBoxes;
    /** One arrow step of the selected boxes: the grid size when "gridsnap" differs from shift, else 1. */
    void moveSelectedBoxesByKey(const juce::KeyPress &key);
    /** Ends the tracked gesture: "enddrag", state cleared, a deferred bounds update applied. */
    void endGesture();
    /** The view's "unlockedinteraction" attribute. */
    bool unlockedInteraction() const { return viewLong("unlockedinteraction") != 0; }
    void setUnlockedInteraction(bool on);
    /** True when the event's source is the tracked gesture's. */
    bool isTrackedSource(const juce::MouseEvent &e) const;

    bool cordsUnderBoxes = false;
    bool sizingBoxes = false;
    // The tracked gesture (see the mouse routing).
    juce::Component::SafePointer<juce::Component> mouseDownComponent;
    int mouseSourceType = 0;
    bool lockedAtMouseDown = false;
    int mouseDownModifiers = 0;
    std::vector<juce::Point<float>> mouseHistory;
    int clickHit = 0, lastClickHit = 0;
    long clickHitIndex = 0;
    bool editOnMouseUp = false, addedOnMouseDown = false, duplicatedOnDrag = false, transactionOpen = false;
    bool contextClickToggle = false;
    juce::Component::SafePointer<BoxComponent> hoveredBox;
    int nearHit = 0;
    long nearIndex = 0;
    juce::Component::SafePointer<juce::Component> nearComponent;
    bool animatorRunning = false;
    bool boundsUpdatePending = false;
    bool renderingSnapshot = false;
    int sizingMode = 9;
    int mouseSourceIndex = -1;
    // Declared before the viewport, which holds it.
    juce::SharedResourcePointer<PatcherLookAndFeel> lookAndFeel;
    std::unique_ptr<ZoomController> zoomController;
    std::unique_ptr<PatcherContentComponent> content;
    std::unique_ptr<juce::Component> backgroundLayer, boxLayer, cordLayer, hideWhenDraggingLayer, toolsLayer,
        patchingToolsLayer;
    std::unique_ptr<PatcherViewport> viewport;
    std::unique_ptr<PatcherComponentDisableScreen> disableScreen, freezeScreen;
    std::vector<std::unique_ptr<BoxComponent>> boxComponents; // made for the view, in creation order
    std::vector<std::unique_ptr<PatchlineComponent>> cordComponents;
    std::vector<std::unique_ptr<BoxSizingComponent>> sizingComponents;
    std::vector<std::unique_ptr<PatcherComponentListener>> listeners;
    std::unique_ptr<AlignmentGuideComponent> horizontalGuide, verticalGuide;
    SelectedComponentSet boxSelection;
    SelectedComponentSet cordSelection;
    juce::Component::SafePointer<BoxComponent> currentUseBox;
    t_object *editBox = nullptr;
    t_object *learningFocusBox = nullptr; // not owned
    t_qelem *boundsQelem = nullptr;
    // Last, so they go first, after the layers: tinges that timed out
    // deleted themselves; the rest go with the component.
    std::vector<std::unique_ptr<TingeComponent>> tinges;
    struct TimedTinges {
        std::vector<juce::Component::SafePointer<TingeComponent>> list;
        ~TimedTinges();
    } timedTinges;
    std::unique_ptr<PaletteTargetComponent> targetComponent;
    std::vector<t_object *> hilitedLines;
};

/** The colours of assistance captions and selections, read at the first construction. */
struct patchercomponent_colours {
    juce::Colour assistance_bgcolor, assistance_textcolor, box_selectioncolor, box_activeselectioncolor;
};
const patchercomponent_colours &patchercomponent_statics();
