// A box component's construction and destruction, its place and children,
// its layers and its reactions to the view's states. Its painting is in
// box_component_paint.cpp.
#include "ui/patcherview/boxes/box_component.h"

#include "app/object/zov_sched_settings.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/boxes/box_layer.h"
#include "ui/patcherview/boxoverlays/box_mouse_listener.h"
#include "ui/patcherview/boxoverlays/param_connection_component.h"
#include "ui/patcherview/boxoverlays/pending_outlet_calls_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/text/textfield_component.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/usergesture.h"

#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The box's method of that name, or null.
method box_method(t_object *box, const char *name)
{
    return box ? zgetfn(box, S(name)) : nullptr;
}

// A box without the method is passed over silently, so these notices are optional for a box class.
void tell_box_view(t_object *box, const char *name, t_object *view)
{
    if (method m = box_method(box, name))
        fn_cast<void (*)(t_object *, t_object *)>(m)(box, view);
}

}

/* Construction. */

BoxComponent::BoxComponent(PatcherComponent *o, t_object *b)
    : SelectableComponent(o), DragRecipient(this), box(b),
      // A stand-in for a box may be handed in; only a box's record is read.
      isBox(b && object_attr_get(b, S("patching_rect")))
{
    // The static initialiser runs once, with the first box component built, and later
    // constructions skip it.
    static const bool interned = [] {
        for (const char *s : {"#framelayer", "#bglayer", "gethintdelay", "boxmousemove", "boxmouseenter",
                              "boxmouseleave", "paintoverchildren", "wantsunlockedinteraction", "cornersize"})
            gensym(s);
        return true;
    }();
    (void)interned;
    if (box && object_attr_getlong(box, S("opaque")))
        setOpaque(true);
    if (box && object_attr_getlong(box, S("useimagebuffer"))) {
        useImageBuffer = true;
        applyImageBuffering();
    }
    setViewportIgnoreDragFlag(true);
    mouseListener = std::make_unique<BoxComponentMouseListener>(this, nullptr, true);
    if (MyComponentMovementWatcher::wanted(box))
        movementWatcher = std::make_unique<MyComponentMovementWatcher>(this);
    getProperties().set(PatcherComponent::PROP_SELECTED, false);
    getProperties().set(PROP_BOXCOMPONENT, true);
    if (t_object *tf = box ? jbox_get_textfield(box) : nullptr) {
        const bool editWhenUnlocked = object_attr_getlong(tf, S("editwhenunlocked")) != 0;
        textField = std::make_unique<TextfieldComponent>(this, tf);
        textField->setUndoableEntry(editWhenUnlocked);
        addAndMakeVisible(*textField);
        textField->updateComponentBounds();
    }
    // Comes last because it uses the text field made above and tells the box the view's lock
    // state. Without an owner the box starts out as unlocked.
    notify_locked(owner && owner->getLocked());
}

BoxComponent::~BoxComponent()
{
    t_object *view = getView();
    // A view gone in the middle of a gesture would leave the thread's scope
    // open for good, and its subscribers never told.
    if (gestureOpen)
        usergesture_end(USERGESTURE_ALL);
    if (owner && owner->getInspectorButton() && owner->getInspectorButton()->getBox() == this)
        owner->freeInspectorButtonIfSafe();
    // invalidateLayer makes the table when there is none, so both calls have to come before the
    // table is freed and the pointer cleared.
    invalidateLayer(S("#framelayer"));
    invalidateLayer(S("#bglayer"));
    if (layers)
        object_free(layers);
    layers = nullptr;
    if (selectionPath)
        jgraphics_path_destroy(selectionPath);
    selectionPath = nullptr;
    mouseListener.reset();
    movementWatcher.reset();
    removePendingCallsBadge();
    hideValuePopup();
    // The safe pointer reads null when the overlay has already been deleted, and deleting null
    // does nothing.
    delete paramConnection.getComponent();
    // The box is told while its contained component still exists, so it can release or delete it
    // in answer; the safe pointer is read afresh below and then yields null.
    if (view)
        tell_box_view(box, "freepatcherview", view);
    // The contained component goes before the rest: it may ask its parent on the way.
    if (juce::Component *c = containedComponent.getComponent())
        delete c;
    // The owner hears of the end while the text field and the progress bar are still there.
    if (owner)
        owner->notifyBoxComponentIsAboutToDie(this, box);
    progressBar.reset();
    textField.reset();
}

t_symbol *BoxComponent::getType() const
{
    return S("box");
}

bool BoxComponent::canSelect() const
{
    // While its text is being edited a box cannot be selected, unless it displays a patcher view.
    return !(textField && !doesDisplayPatcherView() && textField->isEditing());
}

t_object *BoxComponent::getView() const
{
    return owner ? owner->patcherView : nullptr;
}

void BoxComponent::itemDropped(const juce::DragAndDropTarget::SourceDetails &details)
{
    setRecipientComponent(this);
    DragRecipient::itemDropped(details);
}

/* Place. */

t_rect BoxComponent::boxRect() const
{
    if (!isBox)
        return {0, 0, static_cast<double>(getWidth()), static_cast<double>(getHeight())};
    // Read from the record: a zoom asks every box at once.
    const auto *b = reinterpret_cast<const t_jbox *>(box);
    const bool presenting = owner && owner->getPresentation();
    // The presentation rectangle needs both a presenting view and a box that is in the
    // presentation; otherwise the patching one holds.
    return presenting && b->b_presentation ? b->b_presentation_rect : b->b_patching_rect;
}

juce::Rectangle<double> BoxComponent::getTargetBoundsCanvasRelative() const
{
    const t_rect r = boxRect();
    // Adds the margin of 7 on every side, in canvas units: a box at (100, 50) sized 60 by 20 gives
    // (93, 43) sized 74 by 34.
    return {r.x - 7, r.y - 7, r.width + 14, r.height + 14};
}

void BoxComponent::applyImageBuffering()
{
    const double zoom = controller ? controller->getZoom() : 1.0;
    const long limit = zov_maxbuffertoimagesize_get();
    // useImageBuffer is only the wish. The buffer is really on up to zoom 4 and while both sides
    // are below the limit, so resized() asks again whenever the pixel size changes.
    juce::Component::setBufferedToImage(useImageBuffer && zoom <= 4 && getWidth() < limit && getHeight() < limit);
}

void BoxComponent::setBufferedToImage(bool on)
{
    if (on == useImageBuffer)
        return;
    useImageBuffer = on;
    applyImageBuffering();
}

void BoxComponent::repaintCanvasInset(double inset)
{
    const double z = controller ? controller->getZoom() : 1.0;
    // An inset of 3 at zoom 2 gives 20 pixels, so a component 200 wide is repainted from 20 to
    // 180. Rounding the left and top down and the right and bottom up keeps partly covered pixels
    // in; the clamp to 0 handles an inset past the middle.
    const double d = (inset + 7) * z;
    const int left = static_cast<int>(std::floor(d)), top = left;
    const int right = static_cast<int>(std::ceil(getWidth() - d)), bottom = static_cast<int>(std::ceil(getHeight() - d));
    repaint(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void BoxComponent::resized()
{
    applyImageBuffering();
    invalidateLayer(S("#framelayer"));
    invalidateLayer(S("#bglayer"));
    if (textField)
        textField->updateComponentBounds();
    // JUCE calls moved() for a change of position, so a pure change of size has to lay out the
    // contained component and the progress bar from here.
    moved();
}

void BoxComponent::moved()
{
    layoutContained();
    if (progressBar) {
        const double z = controller ? controller->getZoom() : 1.0;
        // The tiny addition lifts an exact half so that it rounds up: at zoom 1.5 the margin is
        // 10.5 pixels and becomes 11.
        progressBar->setBounds(getLocalBounds().reduced(juce::roundToInt(z * 7 + 0.000000015)));
    }
}

void BoxComponent::layoutContained()
{
    juce::Component *c = containedComponent.getComponent();
    if (!c)
        return;
    const double z = controller ? controller->getZoom() : 1.0;
    // In this mode the child's bounds are in unscaled units and the controller's transform
    // enlarges them. At zoom 2 a component 148 wide gives w = 74, and the child is 60 wide after
    // both margins are taken off.
    if (containedFollowsTransform) {
        c->setTransform(controller ? controller->getTransform() : juce::AffineTransform());
        const int w = juce::roundToInt(getWidth() / z + 0.000000015);
        const int h = juce::roundToInt(getHeight() / z + 0.000000015);
        c->setBounds(7, 7, w - 14, h - 14);
        return;
    }
    // A transform left from the other mode would be applied on top of the pixel bounds computed
    // below.
    c->setTransform({});
    // Taking 7 off each side undoes the margin and leaves the box's own rectangle in canvas units.
    const juce::Rectangle<double> r = getTargetBoundsCanvasRelative().reduced(7);
    juce::Rectangle<float> area;
    if (controller && controller->getReference()) {
        const juce::Point<double> a = controller->canvasToReference(r.getTopLeft());
        const juce::Point<double> b = controller->canvasToReference(r.getBottomRight());
        // Both corners go from the canvas through the reference component into this component's
        // coordinates, so the child follows the box's exact position and not the component's
        // rounded one.
        area = getLocalArea(controller->getReference(),
                            juce::Rectangle<double>(a, b).toFloat());
    } else {
        area = juce::Rectangle<float>(7, 7, static_cast<float>(r.getWidth()), static_cast<float>(r.getHeight()));
    }
    // Rounds outwards, so that fractional edges of the box are still covered by the child.
    c->setBounds(area.getSmallestIntegerContainer());
}

void BoxComponent::lookAndFeelChanged()
{
    invalidateAllLayers();
}

/* Children. */

void BoxComponent::setContainedComponent(juce::Component *component, bool followTransform)
{
    // The box component owns what it holds: one handed over in place of
    // another takes its place, and the other goes.
    if (juce::Component *before = containedComponent.getComponent(); before && before != component)
        delete before;
    // Held by a safe pointer: if the component is deleted elsewhere this reads null, and it is not
    // deleted a second time here.
    containedComponent = component;
    containedFollowsTransform = followTransform;
    if (!component)
        return;
    // The component's own click settings are recorded before an unlocked view switches them off;
    // notify_locked restores them when the view is locked.
    bool self = true, children = true;
    component->getInterceptsMouseClicks(self, children);
    containedAllowsClicks = self;
    containedAllowsChildClicks = children;
    addAndMakeVisible(component);
    if (owner && !owner->getLocked())
        component->setInterceptsMouseClicks(false, false);
    // Called directly because adding a child does not change this component's size; it gives the
    // new child its bounds.
    resized();
    // A box that places things by its screen rectangle places the new component too.
    if (movementWatcher)
        movementWatcher->componentMovedOrResized(true, true);
}

void BoxComponent::releaseContainedComponent()
{
    // From here on neither the destructor nor the next setContainedComponent deletes the
    // component, so the caller has to take it over.
    if (juce::Component *c = containedComponent.getComponent())
        removeChildComponent(c);
    containedComponent = nullptr;
}

void BoxComponent::startProgress(double *progress)
{
    // A second start while a bar is showing is ignored, and the bar keeps following the first
    // value.
    if (progressBar || !progress)
        return;
    // The bar keeps a reference to the caller's number and reads it while it runs, so that number
    // must stay valid until stopProgress or the end of this component.
    progressBar = std::make_unique<juce::ProgressBar>(*progress);
    progressBar->setPercentageDisplay(false);
    progressBar->setInterceptsMouseClicks(false, true);
    progressBar->setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0x00FFFFFFu));
    t_jrgba bg{};
    if (t_object *o = jbox_get_object(box))
        object_attr_getjrgba(o, S("bgcolor"), &bg);
    // The bar's colour is chosen to contrast with the object's background and made half
    // transparent, so that the box shows through.
    progressBar->setColour(juce::ProgressBar::foregroundColourId,
                           juce::Colour::fromFloatRGBA(static_cast<float>(bg.red), static_cast<float>(bg.green),
                                                       static_cast<float>(bg.blue), static_cast<float>(bg.alpha))
                               .contrasting(1.0f)
                               .withAlpha(0.5f));
    addAndMakeVisible(*progressBar);
    // The bar has no bounds yet; resized() reaches moved(), which places it inside the margin.
    resized();
}

void BoxComponent::stopProgress()
{
    progressBar.reset();
}

/* Layers. */

t_object *BoxComponent::getLayer(t_symbol *name, bool create)
{
    if (!layers)
        layers = hashtab_new(0);
    if (!layers)
        return nullptr;
    void *value = nullptr;
    if (hashtab_lookup(layers, name, &value) == ERR_NONE)
        return static_cast<t_object *>(value);
    // With create false only the layer is withheld; the table itself has already been made above.
    if (!create)
        return nullptr;
    t_boxlayer *l = boxlayer_new(name);
    if (!l)
        return nullptr;
    // The table keeps the new layer under its name, so the next call with that name returns the
    // same object.
    hashtab_store(layers, name, &l->ob);
    return &l->ob;
}

long BoxComponent::removeLayer(t_symbol *name)
{
    if (!layers)
        return -1;
    return hashtab_delete(layers, name);
}

long BoxComponent::invalidateLayer(t_symbol *name)
{
    if (!layers)
        layers = hashtab_new(0);
    if (!layers)
        return -1;
    void *value = nullptr;
    // A name without a layer gives -1, which is the ordinary result before the first paint has
    // made one.
    if (hashtab_lookup(layers, name, &value) != ERR_NONE || !value)
        return -1;
    object_method(value, S("invalidate"));
    return 0;
}

void BoxComponent::invalidateAllLayers()
{
    if (layers)
        hashtab_methodall(layers, S("invalidate"));
}

void BoxComponent::invalidateFrame()
{
    t_object *view = getView();
    jbox_invalidate_layer(box, view, S("#framelayer"));
    jbox_invalidate_layer(box, view, S("#bglayer"));
}

/* View-state changes. */

void BoxComponent::notify_canhilite(bool locked)
{
    // In an unlocked view the box takes the keyboard focus in any case, in a locked one only if it
    // can be highlighted.
    const bool wants = !locked || jbox_get_canhilite(box);
    setWantsKeyboardFocus(wants);
    setMouseClickGrabsKeyboardFocus(wants);
}

void BoxComponent::notify_locked(bool locked)
{
    notify_canhilite(locked);
    invalidateLayer(S("#framelayer"));
    invalidateLayer(S("#bglayer"));
    if (t_object *view = getView())
        tell_box_view(box, "patcherview_notify_locked", view);
    // Locked, the contained component gets back the click settings recorded when it was handed
    // over. Unlocked, it gets no clicks, so they land on this component.
    if (juce::Component *c = containedComponent.getComponent()) {
        if (locked)
            c->setInterceptsMouseClicks(containedAllowsClicks, containedAllowsChildClicks);
        else
            c->setInterceptsMouseClicks(false, false);
    }
    if (textField && !doesDisplayPatcherView()) {
        // Locking the view ends a running edit first, and only then is the field's mouse handling
        // worked out for the new state.
        if (locked && textField->isEditing())
            textField->endEdit();
        textField->updateMouseInterception();
    }
}

void BoxComponent::notify_presentation()
{
    t_object *view = getView();
    if (view)
        tell_box_view(box, "patcherview_notify_presentation", view);
    // Asked after the box has had its notice, so a change the box makes to its hidden state in
    // answer is already counted.
    setVisible(!jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), view));
    setAlpha(1.0f);
    invalidateLayer(S("#framelayer"));
    invalidateLayer(S("#bglayer"));
    repaint();
}

void BoxComponent::notify_rect()
{
    // The layers are not dropped here: a change of size reaches resized(), which does it, and a
    // mere move keeps them.
    updateComponentBounds();
}

void BoxComponent::notify_presentation_rect()
{
    // Dropped here explicitly, since a presentation rectangle that only moves would not pass
    // through resized().
    invalidateLayer(S("#framelayer"));
    invalidateLayer(S("#bglayer"));
    updateComponentBounds();
}

void BoxComponent::notify_text()
{
    if (textField)
        textField->somethingChanged();
}

void BoxComponent::notify_editonclick()
{
    if (textField)
        textField->updateMouseInterception();
}

// Each side keeps one index, so highlighting another port of the same side replaces the one
// before; -1 means none.
void BoxComponent::setHilitedInletOutlet(int index, bool isOutlet)
{
    (isOutlet ? hilitedOutlet : hilitedInlet) = index;
    repaint();
}
