// The component of one box in one patcher view: it covers the box's
// rectangle grown by a margin of 7, lets the box paint itself inside, and
// draws the frame around it (border, ports, selection outline, highlights),
// caching the background and the frame in layers. It hosts the box's text
// field and a component the box hands over. In a locked view the pointer
// reaches the box.
#pragma once

#include "ui/dragdrop/drag_recipient.h"
#include "ui/patcherview/component/selectable_component.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/mouse/juce_TooltipClientHooks.h>

#include <memory>
#include <utility>
#include <vector>

class PatcherComponent;
class TextfieldComponent;
class BoxComponentMouseListener;
class MyComponentMovementWatcher;
class PendingOutletCallsComponent;
class ParamConnectionComponent;
class MyBubbleMessageComponent;

class BoxComponent : public SelectableComponent,
                     public juce::TooltipClient,
                     public juce::TooltipClientHooks,
                     public DragRecipient {
public:
    BoxComponent(PatcherComponent *owner, t_object *box);
    ~BoxComponent() override;

    static constexpr const char *PROP_BOXCOMPONENT = "BoxComponent";

    /* Selection. */
    t_object *getObject() const override { return box; }
    t_object *getSelectedObject() const { return box; }
    t_symbol *getType() const override;
    bool canSelect() const override;

    /* Place and painting. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    static double getMargin() { return 7.0; }
    void setBufferedToImage(bool on);
    using ZoomableComponent::paint;
    using ZoomableComponent::paintOverChildren;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;
    void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t) override;
    virtual void paintFrame(t_jgraphics *g, t_jboxdrawparams *params);
    /** Repaints the component inset by (inset + 7) x zoom pixels on every side. */
    void repaintCanvasInset(double inset);
    void resized() override;
    void moved() override;
    void lookAndFeelChanged() override;

    /* Layers. */
    t_object *getLayer(t_symbol *name, bool create);
    long removeLayer(t_symbol *name);
    long invalidateLayer(t_symbol *name);
    void invalidateAllLayers();
    void invalidateFrame();

    /* View-state changes. */
    void notify_locked(bool locked);
    void notify_presentation();
    void notify_rect();
    void notify_presentation_rect();
    void notify_canhilite(bool locked);
    /** The forwarded text notices: the text field draws again. */
    void notify_text();
    /** Whether a click in a locked view edits the text has changed. */
    void notify_editonclick();
    void setHilitedInletOutlet(int index, bool isOutlet);

    /* Children. */
    void setContainedComponent(juce::Component *component, bool followTransform);
    juce::Component *getContainedComponent() const { return containedComponent.getComponent(); }
    /** Lets the contained component go without deleting it. */
    void releaseContainedComponent();
    void startProgress(double *progress);
    void stopProgress();
    virtual bool doesDisplayPatcherView() const { return false; }
    virtual void forgetContainedComponent() {}
    TextfieldComponent *getTextField() const { return textField.get(); }
    /** Starts editing the text when the box may be edited; false when not (box_component_text.cpp). */
    bool beginEdit(const juce::KeyPress *key = nullptr);
    void endEdit();
    bool canCutOrCopyTextEditing() const;
    /** The edit commands on the running editor's text; nothing without one. */
    void menu_cut();
    void menu_copy();
    void menu_paste();
    void menu_clear();
    /** The editor's text: to the object's "settext", then the bounds again. */
    void textfieldComponentNotifyTextChanged(const char *text);
    /** A press in the editor: "mousedownonchar" with the caret, its character and word. */
    void textfieldComponentMouseDownOnCharacter(int position, int character, const juce::String &word);
    /** The box's "keyfilter" may rewrite the key the editor is about to handle; false: the key is used up. */
    bool keyPressedFilter(juce::KeyPress &key);

    /* Drops and tooltips. */
    /** Drags go to the box, with the view (box_component_drop.cpp). */
    t_object *getDragReceiver() override;
    void *getDragReference() override;
    void itemDropped(const juce::DragAndDropTarget::SourceDetails &details) override;
    /** Who speaks for the pointer over this box: this component for a box
        with a hint, else a hint object under the mouse, else null. */
    juce::TooltipClient *getTooltipClientUnderMouse();
    /** The text of that client: this box's hint, or the client's own tooltip. */
    juce::String getTooltip() override;
    /** This box's tip sits centred below it; another client places its own. */
    void updateTooltipBounds(const juce::String &text, juce::Point<int> position, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;
    /** The box's "gethintdelay" answer in milliseconds, 0 without one. */
    int getDelayBeforeTipAppears() override;

    /* Input (box_component_mouse.cpp): each event is offered to the owner
       first; what the owner hands back goes to the box's object. */
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &details) override;
    bool hitTest(int x, int y) override;
    /** Sends the box the mouse message; 0 when it was not sent or the box lacks it. */
    long sendMouseMessage(const juce::MouseEvent &e, t_symbol *message);
    /** Starts following the event's source (and the mouse gesture with the first one). */
    void beginMouseDown(const juce::MouseEvent &e);
    void sendMouseWheelMessage(const juce::MouseEvent &e, double dx, double dy);
    /* Keys (box_component_keys.cpp): the owner decides; "key" and "keyup" go
       through its sendKeyMessageToObject. */
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isDown) override;
    void focusLost(juce::Component::FocusChangeType cause) override;
    /** The focus reached this box or a child of it, or left them. */
    void focusOfChildComponentChanged(juce::Component::FocusChangeType cause) override;
    /** When the owner lets the box keep the focus: "focusgained" to the box and text editing begun. */
    void handleFocusGained(juce::Component::FocusChangeType cause);
    /** Ends an unlocked interaction and sends "focuslost" when "focusgained" went. */
    void handleFocusLost(juce::Component::FocusChangeType cause);
    /** A box selected loses its focus message; one deselected in an auto-locking view keeps the focus. */
    void selectionStatusChanged(bool selected) override;

    /* Overlays (boxoverlays/). */
    /** Shows, updates or removes the badge of the first outlet with held calls. */
    void notify_pendingoutletcalls();
    PendingOutletCallsComponent *getPendingCallsBadge() const;
    /** Drops the badge (its close button). */
    void removePendingCallsBadge();
    /** Shows or hides where the box's parameter is connected. */
    void visualizeParamConnect(bool show);
    ParamConnectionComponent *getParamConnection() const;
    /** The bubble with the object's value, when the box asks for one (valuepopup/). */
    void showValuePopup();
    void hideValuePopup();
    MyBubbleMessageComponent *getValuePopupBubble() const;
    t_object *getValuePopup() const { return valuePopup; }
    /** The box's annotation, else its class's digest, in the window's clue. */
    void showAnnotation();
    void clearAnnotation();
    /** Inside a host: the help text for the host's info view (its title,
        body and visible flag), sent through writeAnnotation. */
    void showHostAnnotation(t_object *view, t_object *object, const char *annotation);
    /** Sends the text to the host's info view when the box's top patcher
        holds a device; the top-level flag says whether the box lies in it. */
    void writeAnnotation(long visible, const char *title, const char *body);
    bool isAnnotationShown() const noexcept { return annotationShown; }
    /** The patcher's inlet menu for this box; the numbers are not read. */
    void showInletMenu(long inlet, long unused);

    /** Help on option-click: nothing yet. */
    long help(bool) { return 0; }
    bool boxWantsDoubleClick() const;
    /** Whether a click may begin editing the box's text. */
    bool canEdit() const;
    /** The point of the component in the box (canvas units from the box's origin). */
    juce::Point<double> boxPoint(juce::Point<float> componentPoint) const;

    /** The view this component paints for, or null. */
    t_object *getView() const;
    /** The box's rectangle for the view: presentation or patching. */
    t_rect boxRect() const;

    t_object *const box; // not owned
    const bool isBox;
    int hilitedInlet = -1, hilitedOutlet = -1;
    bool hoverHighlight = false;

protected:
    /** Runs a paint method of the box (box, view) clipped to the box, with fresh paths around it. */
    void callPaintMethod(t_jgraphics *g, method m, double w, double h);

private:
    bool annotationShown = false;
    /** Stops following the source; the last one closes the mouse gesture. */
    void removePressedSource(const juce::MouseEvent &e);
    bool isPressedSource(const juce::MouseEvent &e) const;
    /** The box's answer to a point message ("wantsunlockedinteraction", "boxcontextmenu"). */
    long askBox(const char *message, const juce::MouseEvent &e);
    /** The context over the toolkit graphics for the box: (0, 0) at its top-left. */
    t_jgraphics *makeContext(juce::Graphics &g, const juce::AffineTransform &t, double w, double h) const;
    void paintSelectionOutline(t_jgraphics *g, double w, double h, double corner);
    void applyImageBuffering();
    void layoutContained();

    std::unique_ptr<BoxComponentMouseListener> mouseListener;
    std::unique_ptr<MyComponentMovementWatcher> movementWatcher;
    // Overlays in the tools layer and the value bubble on the desktop.
    juce::Component::SafePointer<juce::Component> pendingCallsBadge, paramConnection, valuePopupBubble;
    t_object *valuePopup = nullptr;
    std::vector<std::pair<int, int>> pressedSources; // (type, index) of the sources down on the box
    bool gestureOpen = false;
    bool focusMessageSent = false; // "focusgained" went, "focuslost" is owed
    juce::Point<float> lastDragPosition;
    juce::Component::SafePointer<juce::Component> unlockedTarget;
    juce::MouseCursor savedCursor;
    std::unique_ptr<TextfieldComponent> textField;
    juce::Component::SafePointer<juce::Component> containedComponent;
    bool containedFollowsTransform = false;
    bool containedAllowsClicks = true, containedAllowsChildClicks = true;
    bool useImageBuffer = false;
    hashtab *layers = nullptr;
    float cachedBackgroundCorner = 0;
    t_jrgba cachedBackgroundColour{};
    float cachedFrameCorner = 0, cachedBorderThickness = 0;
    t_jrgba cachedBorderColour{};
    std::unique_ptr<juce::ProgressBar> progressBar;
    t_jpath *selectionPath = nullptr;
    double selectionPathLineWidth = 0, selectionPathCorner = 0, selectionPathWidth = 0, selectionPathHeight = 0;
};

