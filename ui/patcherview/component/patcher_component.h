// The component of one patcher view: a viewport scrolling a content
// component whose six layers hold the box components, the cords and the
// editing tools, and the zoom controller that maps the patcher's canvas to
// content pixels. It follows the view's locked and presentation states and
// keeps the content sized to the boxes and the visible area.
#pragma once

#include "ui/dragdrop/drag_recipient.h"
#include "ui/patcherview/component/alignment_guide_component.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/boxes/box_scaling_component.h"
#include "ui/patcherview/boxes/box_sizing_component.h"
#include "ui/patcherview/cords/patchline_component.h"
#include "ui/patcherview/component/selectable_component.h"
#include "ui/patcherview/component/patcher_component_disable_screen.h"
#include "ui/patcherview/component/patcher_component_listener.h"
#include "ui/patcherview/component/patcher_content_component.h"
#include "ui/patcherview/component/patcher_look_and_feel.h"
#include "ui/patcherview/component/patcher_viewport.h"
#include "ui/patcherview/overlays/edit_aids.h"
#include "ui/patcherview/overlays/tinge_component.h"
#include "ui/toolbar/zoom_controller.h"
#include "zov/hashtab.h"
#include "zov/jgraphics.h"
#include "zov/qelem.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

struct t_pvselinfo;

class PatcherComponent : public juce::Component,
                         public DragRecipient,
                         public juce::DragAndDropContainer,
                         public juce::TooltipClient,
                         public juce::TooltipClientHooks,
                         public juce::ChangeListener {
public:
    /** Without a view: box components are added by the caller. */
    PatcherComponent();
    /** The component of the view onto the patcher. */
    PatcherComponent(t_object *patcher, t_object *view);
    ~PatcherComponent() override;

    /** The patcher shown (null without a view). */
    t_object *getPatcher() const { return patcher; }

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
    void boxnotify_editonclick(t_object *box);
    void boxnotify_grabfocus(t_object *box);
    void boxnotify_inletoutlet(t_object *box);
    void boxnotify_annotation(t_object *box);
    void boxnotify_showannotation(t_object *box);
    void boxnotify_clearannotation(t_object *box);
    void boxnotify_pendingoutletcalls(t_object *box);
    /** The box's circle menu at its left edge (boxmenus/). */
    void showCircleMenuFor(BoxComponent *box);
    /** Inside a view-holder box of a locked view, some clicks go to the box (valuepopup/). */
    bool hitTest(int x, int y) override;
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
    /** The colour of the first selected cord, else box: 1 when one was read. */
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
    /** 1 deselects the boxes (and the group member selected on its own), 2 the cords, anything else nothing. */
    void deselectAll(int which);
    /** The grouped box selected on its own by a double click, or null. */
    BoxComponent *getGroupIndividualSelection() const { return groupIndividualSelection.getComponent(); }
    /** Adds the box's group to the array, or selects it when there is none; false when the box is in no group.
        Inside a group whose member is selected on its own, the box becomes that member alone. */
    bool handleBoxGroup(BoxComponent *box, juce::Array<SelectableComponent *> *array);
    void updateSelectedBoxesForView() { boxSelection.updateSelectionForView(); }
    /** Forgets the last duplicate span and marks a canvas drag's selection as changed. */
    void notifySelectionChanged(t_symbol *kind);
    /** The box whose object takes the pointer in an unlocked view, or null. */
    BoxComponent *getCurrentUseBox() const { return currentUseBox.getComponent(); }
    /** Makes the box the use box, repainting the old and the new one. */
    void setCurrentUseBox(BoxComponent *box);
    /** The box whose text is being edited, or null. */
    t_object *getEditBox() const noexcept { return editBox; }
    void setEditBox(t_object *box) noexcept { editBox = box; }
    /** The box now being typed in: the box edited before repaints its frame, and the view tells
        that its "editbox" changed. */
    void setCurrentEditBox(BoxComponent *box);
    /** The box a mapping mode learns for (null for none); with reveal the view scrolls to it. */
    void setLearningFocusBox(t_object *box, bool reveal);
    t_object *getLearningFocusBox() const noexcept { return learningFocusBox; }
    /** Whether the box's parameter has a mapping of the source type. */
    bool isBoxMapped(BoxComponent *box, t_symbol *srctype) const;
    /** The patcher's mapping mode went on or off: the overlay follows, in the source's colour. */
    void patcherviewnotify_mappingenabled(bool on, t_symbol *srctype, const t_jrgba *colour);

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
    /** Cords being drawn from the pointer. */
    bool hasPendingLines() const noexcept { return !pendingCords.empty(); }
    BoxComponent *getHoveredBox() const { return hoveredBox.getComponent(); }
    /** Records what the pointer is near, telling the listeners what it left and entered. */
    void updateMouseNearParameters(int hit, juce::Component *near, long index);
    juce::Component *getNearComponent() const { return nearComponent.getComponent(); }
    long getNearIndex() const noexcept { return nearIndex; }

    /* Connecting boxes and editing cords (patcher_component_cords.cpp). */

    /** Records the event's canvas position, newest first, ten at most. */
    void addMousePositionToHistory(const juce::MouseEvent &e);
    /** A new pending cord from the box's outlet (or to its inlet), or null. */
    t_object *startConnecting(t_object *box, long index, bool fromOutlet);
    /** A corner at the loose end (segmented mode). */
    void insertPendingLineEndpoint(t_object *cord, juce::Point<double> contentPoint);
    /** Moves the loose ends to the content point and chooses the target. */
    void updatePendingLinesEndpoint(juce::Point<double> contentPoint);
    /** Chooses the inlet or outlet the pending cords would connect to. */
    void updateHighlightedInletOrOutlet(double x, double y);
    /** The first drag on a cord-end handle: the selected cords with that end become pending. */
    void handleDragConnection(const juce::MouseEvent &e);
    /** The cord component under the event, or null; its segment in `segment`. */
    PatchlineComponent *getPatchLineForMouseEvent(const juce::MouseEvent &e, long &segment);
    void handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord, long segment);
    /** One drag step of the clicked cord segment. */
    void handleDragPatchline(const juce::MouseEvent &e);
    /** Connects the pending cords to the inlet or outlet the pointer is near. */
    void finishPendingLine(const juce::MouseEvent &e);
    /** Frees the pending cords and closes the gesture's transaction. */
    void abandonPendingLine(bool atOnce);
    /** The pending cord objects, oldest first. */
    std::vector<t_object *> getPendingCords() const;
    bool isSegmentedConnecting() const noexcept { return segmentedConnecting; }
    bool isContinuedConnecting() const noexcept { return continuedConnecting; }
    /** The cord-end handle under the pointer (set by the handle's enter and exit). */
    void setActiveCordHandle(PatchlineHandleComponent *handle);
    PatchlineHandleComponent *getActiveCordHandle() const { return activeCordHandle.getComponent(); }
    /** A drag that began on a cord-end handle is moving cord ends. */
    bool isDraggingCordEnd() const noexcept { return multiCordOffsets; }
    /** Set once the component's destructor runs. */
    bool isBeingDeleted() const noexcept { return beingDeleted; }
    /** A freed cord leaves the pending list and the segment drag. */
    void forgetPendingCord(t_object *cord);
    /** The pointer is near nothing once what it was near goes (no listener is told). */
    void forgetNear(juce::Component *going);

    /* A box dropped onto a cord (patcher_component_splice.cpp). */

    /** After a move step: the cord under the one shift-dragged box that could run through it. */
    void handleDragBoxOverLineHitTest();
    void clearDragBoxOverLineState();
    /** The release: the box goes into the cord, which keeps its colour and corners. */
    void handleDragBoxOverLineMouseUp();
    PatchlineComponent *getCordUnderDraggedBox() const { return cordUnderDraggedBox.getComponent(); }

    /* The canvas: events no box took, cords being drawn, clicks on cords
       and their handles (canvas/canvas_mouse.cpp). */

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &) override {}
    void mouseMagnify(const juce::MouseEvent &e, float scale) override;
    /** Scrolls while a drag leaves the visible area (box drags too). */
    void handleDragAutoScroll(const juce::MouseEvent &e);
    /** Moves the view by the drag since the last step. */
    void handleDragScroll(const juce::MouseEvent &e);
    void repaintDragRect();
    /** Selects the eligible boxes (cords) touching the content rectangle, all without one. */
    void selectWithin(bool doBoxes, bool doCords, const juce::Rectangle<int> *rect, bool toggle);
    /** Whether the pointer lies on the window-size outline; the caller clears the flags. */
    void canSizeOpenRect(const juce::MouseEvent &e, bool &onWidthEdge, bool &onHeightEdge, bool &deviceSize);
    /** A new object box at the clicked point. */
    void showObjectPalette(const juce::MouseEvent &e);
    bool isRubberBandActive() const noexcept { return rubberBandActive; }
    juce::Rectangle<int> getRubberBandRect() const noexcept { return rubberBandRect; }
    /** The steady clock of the drag auto-scroll and of pinches, in milliseconds (tests set it). */
    static double (*canvasClock)();

    /* Keys and focus (patcher_component_keys.cpp). */

    /** The view's key handling; true when handled. */
    bool keyPressedFromContentComponent(const juce::KeyPress &key);
    /** Releases the keys no longer held: engine key-ups and the delegate's "keyup". */
    bool keyStateChangedFromContentComponent(bool isKeyDown);
    /** Calls the object's key method (view, key code, modifiers, character); true when handled. */
    bool sendKeyMessageToObject(t_object *object, const juce::KeyPress &key, t_symbol *selector);
    using juce::Component::focusGained;
    using juce::Component::keyPressed;
    /** Removes the selected boxes (shift on one box between cords extracts it first), then the selected cords. */
    void deleteSelection();

    /* Edit commands (commands/edit_commands.cpp): to a box being typed in,
       to a box keeping focus for its object, else on the selection through
       the editing controller. Nothing in a mapping mode. */

    void menu_cut();
    void menu_copy(long compressed);
    /** At the last mouse-down with atMouse, else where the controller places it. */
    void menu_paste(bool atMouse);
    void menu_clear();
    /** Duplicates the selected boxes; a repeat keeps the displacement of the last one. */
    void menu_dup();
    void menu_listprototypes(t_object *menu, t_symbol *command);
    void menu_listtransforms(t_object *menu, t_symbol *command);
    void menu_listgeneralhelp(t_object *menu, t_symbol *command);
    void menu_listboxcontextitems(t_object *menu, t_symbol *command);
    /** Pops up the interface definition's "boxcontextmenu" with the box's own items, at the screen point. */
    void showBoxContextMenu(t_object *box, juce::Point<int> screen);
    void menu_reference();
    /** The 23 counts of the selection summary. */
    void menu_selectioninfo(t_pvselinfo *info);
    void addBoxesToSelection(long count, t_atom *boxes);
    /** Shifts the view's span by (-dx, -dy) and scrolls there. */
    void updateOffset(double dx, double dy);
    /** Connected in at inlet 0 only and out at outlet 0 only, every source fitting every destination. */
    static bool canBoxBeExtracted(t_object *patcher, t_object *box);
    /** Joins the box's sources to its destinations (corners and colour kept) and removes its cords. */
    static void extractBox(t_object *patcher, t_object *box);
    /** Shows the scaling frame around the selected boxes in the mode, or takes it away when it shows in it. */
    void handle_scale_menu(int mode);
    bool isScaleActive() const noexcept { return boxScaling && boxScaling->getScaleMode() == BoxScalingComponent::scale; }
    bool isScaleSpaceActive() const noexcept
    {
        return boxScaling && boxScaling->getScaleMode() == BoxScalingComponent::scaleSpace;
    }
    BoxScalingComponent *getBoxScaling() const noexcept { return boxScaling.get(); }
    /** The boxes the last duplicate copied (canvas); empty when none. */
    t_rect getLastDuplicateSpan() const noexcept { return lastDuplicateSpan; }
    void forgetLastDuplicateSpan() noexcept { lastDuplicateSpan = {}; }
    /** Edits the object's box alone, with the text in place of its own when given. */
    void beginEditBox(t_object *object, const char *text);
    /** Ends the edit of the box being edited; the box of its object afterwards (which may be new), or null. */
    BoxComponent *endEditBox();
    /** The view is locked, unlocked or rearranged: edits and cords being drawn end, then the content follows. */
    void patcherviewnotify_internal(bool animate, bool defaultFade);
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
    /** The round button over the hovered box's left edge, or null. */
    InspectorButtonComponent *getInspectorButton() const noexcept { return inspectorButton.get(); }
    void freeInspectorButtonIfSafe();
    /** Badges the boxes that moved boxes would drop onto, or that accept them; final removes every badge. */
    void updateDragoverFeedback(bool final);
    /** Puts the inspector button over the box, unless it is there already. */
    void showInspectorButtonFor(BoxComponent *box);
    /** Whether the hovered box gets the button at this hit, whatever the point. */
    bool wantsInspectorButton(BoxComponent *box, int hit, long mods);
    /** Sets the cords' highlight (their mouse-over flag) and repaints them. */
    void setHilitedLines(long count, t_atom *cords, bool on);
    /** Highlights the cords at the box's inlet or outlet, dropping the last ones; index -1 only drops. */
    void hiliteConnectedLines(t_object *box, long index, bool isOutlet);
    const std::vector<t_object *> &getHilitedLines() const noexcept { return hilitedLines; }

    /* Toolkit slots. */

    void paint(juce::Graphics &) override {}
    void paintOverChildren(juce::Graphics &) override {}
    /** The animator stopped: a bounds update put off meanwhile is made. */
    void changeListenerCallback(juce::ChangeBroadcaster *source) override;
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
    /** Placement and delay are the box's under the mouse. */
    void updateTooltipBounds(const juce::String &text, juce::Point<int> position, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;
    int getDelayBeforeTipAppears() override;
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
    void endSizeBoxes(bool cancel = false);
    /** Moves the edges a handle's mode drags so the start rectangle's aspect stays. */
    static void constrainAspectRatio(int mode, double &L, double &T, double &R, double &B, const t_rect &start);
    bool isSizingBoxes() const noexcept { return sizingBoxes; }
    /** The box views being moved or sized. */
    std::vector<BoxComponent *> getMovedBoxComponents() const;
    /** The sizing handle in use (0 to 7; 9 none). */
    int getSizingMode() const noexcept { return sizingMode; }
    /** The window-rectangle sizing: what is sized and the sizes at its start. */
    void getOpenRectSizing(bool &width, bool &height, bool &device, t_rect &start, double &startDeviceWidth) const
    {
        width = openRectSizingWidth;
        height = openRectSizingHeight;
        device = openRectSizingDevice;
        start = openRectAtStart;
        startDeviceWidth = deviceWidthAtStart;
    }
    /** Ends the gesture's transaction; a cancel puts the boxes back. */
    void finishMoveOrSizeObjects(bool cancel);
    void endEditGesturesForLockOrPresentation();

private:
    void endTransaction(bool cancel);
    /** Opens the gesture's transaction by its translated name unless one is open. */
    void openGestureTransaction(const char *key);
    // A pending cord and the port its dragged end had before (re-wiring).
    struct PendingCord {
        t_object *cord;
        long earlierPort;
    };
    std::vector<PendingCord> pendingCords;
    bool pendingFromOutlet = true, segmentedConnecting = false, continuedConnecting = false;
    bool multiCordOffsets = false, movingCordEnds = false;
    t_object *cordEndOriginBox = nullptr;
    long cordEndOriginPort = -1;
    double pendingSpacing = 40;
    juce::Component::SafePointer<PatchlineHandleComponent> activeCordHandle;
    juce::Component::SafePointer<PatchlineComponent> draggedSegmentCord;
    long draggedSegment = 0;
    bool firstSegmentDrag = false;
    juce::Component::SafePointer<PatchlineComponent> cordUnderDraggedBox;
    long cordSegmentUnderDraggedBox = 0;
    BoxComponent *singleSelectedBox() const;
    t_symbol *rectAttributeForView() const;
    // The boxes of the move with their start rectangles (read once: a step
    // sets each rectangle without reading anything back).
    struct MovedBox {
        juce::Component::SafePointer<BoxComponent> component;
        t_rect start;
    };
    std::vector<MovedBox> movedBoxes;
    std::vector<t_atom> movedCords; // the cords between them
    bool firstMoveStep = false;
    // Boxes badged because a moved box accepts them.
    std::vector<juce::Component::SafePointer<BoxComponent>> dragoverHits;
    /** One arrow step of the selected boxes: the grid size when "gridsnap" differs from shift, else 1. */
    void moveSelectedBoxesByKey(const juce::KeyPress &key);
    bool walkCordsByKey(const juce::KeyPress &key);
    /** The application's single-key command of the key's letter, run by the
        view at the mouse; answers whether one ran. */
    bool performKeyCommand(const juce::KeyPress &key);
    /** Mapping mode's Tab: the learning focus to the next box of a parameter
        in reading order, the previous one when back. */
    void moveLearningFocusByTab(bool back);
    /** Ends the tracked gesture: "enddrag", state cleared, a deferred bounds update applied. */
    void endGesture();
    /** The view's "unlockedinteraction" attribute. */
    bool unlockedInteraction() const { return viewLong("unlockedinteraction") != 0; }
    void setUnlockedInteraction(bool on);
    /** True when the event's source is the tracked gesture's. */
    bool isTrackedSource(const juce::MouseEvent &e) const;

    bool cordsUnderBoxes = false;
    bool beingDeleted = false;
    bool sizingBoxes = false;
    // The tracked gesture (see the mouse routing).
    juce::Component::SafePointer<juce::Component> mouseDownComponent;
    int mouseSourceType = 0;
    bool lockedAtMouseDown = false;
    int mouseDownModifiers = 0;
    std::vector<juce::Point<double>> mouseHistory; // canvas points, newest first
    int clickHit = 0, lastClickHit = 0;
    long clickHitIndex = 0;
    bool editOnMouseUp = false, addedOnMouseDown = false, duplicatedOnDrag = false, transactionOpen = false;
    bool contextClickToggle = false;
    t_rect lastDuplicateSpan{};
    std::unique_ptr<BoxScalingComponent> boxScaling;
    // The edit commands' hand-off: true when a box's text or a box's object took the command.
    bool editCommandTaken(const char *boxMessage);
    // The canvas gestures.
    bool rubberBandActive = false;
    juce::Rectangle<int> rubberBandRect;
    bool dragScrolling = false;
    juce::Point<int> dragScrollOffset;
    double autoScrollLastTime = 0;
    bool openRectSizingWidth = false, openRectSizingHeight = false, openRectSizingDevice = false;
    t_rect openRectAtStart{};
    double deviceWidthAtStart = 0;
    bool dragInProgress = false, selectionChangedDuringDrag = false;
    bool cordAddedOnMouseDown = false;
    double lastMagnifyZoom = 1, lastMagnifyTime = -1e9;
    juce::int64 mouseDownTime = 0;
    bool previousGestureHitBox = false;
    /** Ends the tracked gesture without telling the view. */
    void releaseGesture();
    juce::Point<float> contentPoint(const juce::MouseEvent &e) const;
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
    juce::Component::SafePointer<BoxComponent> groupIndividualSelection;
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
    std::unique_ptr<InspectorButtonComponent> inspectorButton;
    std::vector<t_object *> hilitedLines;
};

/** The colours of assistance captions and selections, read at the first construction. */
struct patchercomponent_colours {
    juce::Colour assistance_bgcolor, assistance_textcolor, box_selectioncolor, box_activeselectioncolor;
};
const patchercomponent_colours &patchercomponent_statics();
