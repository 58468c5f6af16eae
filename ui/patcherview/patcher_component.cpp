// The patcher component's construction and destruction, its box components
// and its selection.
#include "ui/patcherview/patcher_component.h"

#include "app/prefs/preferences.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/param_global.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

// Equal text yields the same symbol pointer, so the result can serve directly as a message or
// attribute name.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Calls the box's method of that name with the view, when it has one.
bool tell_box(t_object *box, t_symbol *message, t_object *view)
{
    // A null box counts as having no method, so the answer is false. boxnotify_newobject uses that
    // answer to try a second message.
    method m = box ? zgetfn(box, message) : nullptr;
    if (m)
        fn_cast<void (*)(t_object *, t_object *)>(m)(box, view);
    return m != nullptr;
}

// Holds default-constructed colours until firstConstruction fills it in.
patchercomponent_colours s_colours;

// The application switch read when a component is made.
bool buffer_cords_to_image()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    // The attribute is checked for existence before its value is read, so an application object
    // without it counts as off, as does having no application object at all.
    return app && object_attr_get(app, S("buffercordstoimage")) && object_attr_getlong(app, S("buffercordstoimage"));
}

}

int PatcherComponent::s_boxfadetime = 200;
int PatcherComponent::s_scrollanimatetime = 200;
long PatcherComponent::s_boxsnapmargin = 2;

const patchercomponent_colours &patchercomponent_statics()
{
    return s_colours;
}

// atom_alloc supplies the atom array when the caller brings none. The count is set only once the
// value is in place; when memory runs out, the margin is not written.
t_zov_err PatcherComponent::patchercomponent_getboxsnapmargin(t_object *, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, s_boxsnapmargin);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err PatcherComponent::patchercomponent_setboxsnapmargin(t_object *, t_object *, long ac, t_atom *av)
{
    // A missing or empty argument list reads as 0, and negative values are clamped to 0: -3 stores
    // 0, 5 stores 5. An empty list therefore means no margin, not the initial 2.
    const t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    s_boxsnapmargin = v > 0 ? static_cast<long>(v) : 0;
    return ERR_NONE;
}

void PatcherComponent::firstConstruction()
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls below, so a construction nested inside them would return at once
    // instead of registering the preference twice.
    done = true;
    jcolor_getjucecolor(S("toolbar_background_active"), s_colours.assistance_bgcolor);
    jcolor_getjucecolor(S("zovwindow_posttext"), s_colours.assistance_textcolor);
    jcolor_getjucecolor(S("box_selection_background"), s_colours.box_selectioncolor);
    // The active colour is a copy of the selection colour just read, so this must follow that
    // read.
    s_colours.box_activeselectioncolor = s_colours.box_selectioncolor;
    preferences_define("patcher_boxsnapmargin", "long", "Box Snap Margin", nullptr, "Patching", 0,
                       fn_cast<method>(patchercomponent_getboxsnapmargin),
                       fn_cast<method>(patchercomponent_setboxsnapmargin), 0);
}

PatcherComponent::PatcherComponent() : DragRecipient(this), boxComponents(hashtab_new(0))
{
    // The table holds components, not objects: never free its values.
    hashtab_flags(boxComponents, CONTAINER_FLAG_DATA);
}

// Delegating first means the lookup table exists and is flagged before anything here can enter a
// box. The patcher and view are borrowed and either may be null; the helpers below test for that.
PatcherComponent::PatcherComponent(t_object *p, t_object *view) : PatcherComponent()
{
    patcher = p;
    patcherView = view;
    firstConstruction();
    // The queue element keeps a raw pointer to this component, so the destructor has to free it.
    boundsQelem = qelem_new(this, fn_cast<method>(updateBoundsForPatcherComponent));

    content = std::make_unique<PatcherContentComponent>(*this);
    for (auto *layer : {&backgroundLayer, &boxLayer, &cordLayer, &hideWhenDraggingLayer, &toolsLayer,
                        &patchingToolsLayer})
        *layer = std::make_unique<juce::Component>();

    disableScreen = std::make_unique<PatcherComponentDisableScreen>(juce::Colour(245, 245, 245).withAlpha(0.7f));
    t_jrgba freeze = dova_default_color_rgba(42);
    freeze.alpha = 0.39215687;
    freezeScreen = std::make_unique<PatcherComponentDisableScreen>(juce_color_from_jrgba(&freeze));
    // Both screens are added hidden, unlike the layers and the viewport, which are made visible as
    // they are added.
    addChildComponent(*disableScreen);
    addChildComponent(*freezeScreen);

    cordLayer->setBufferedToImage(buffer_cords_to_image());
    // Cords are found by the component's own search; the other layers pass
    // clicks to what they hold.
    cordLayer->setInterceptsMouseClicks(false, false);
    for (juce::Component *layer : {backgroundLayer.get(), boxLayer.get(), hideWhenDraggingLayer.get(),
                                   toolsLayer.get(), patchingToolsLayer.get()})
        layer->setInterceptsMouseClicks(false, true);

    // Needs the content component to exist already. Each box component is later handed this
    // controller's raw pointer, so it has to outlive them all.
    zoomController = std::make_unique<ZoomController>(this, content.get());
    if (juce::Desktop *d = zov_running_desktop())
        d->getAnimator().addChangeListener(this);
    controller = patcher ? jpatcher_get_controller(patcher) : nullptr;

    // The order matters: eachListener walks this list backwards, so the event probe, added last,
    // hears first and the assistance listener hears last.
    listeners.push_back(std::make_unique<AssistancePatcherComponentListener>());
    listeners.push_back(std::make_unique<SizingPatcherComponentListener>(this));
    listeners.push_back(std::make_unique<SignalProbePatcherComponentListener>(this));
    listeners.push_back(std::make_unique<PatchlinePatcherComponentListener>(this));
    listeners.push_back(std::make_unique<BoxIOComponentListener>());
    t_symbol *ns = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    listeners.push_back(std::make_unique<EventProbePatcherComponentListener>(this, ns));

    // Each added child goes in front of the earlier ones, so this list is the stacking order from
    // back to front: background, boxes, cords, then the tools, with the patching tools on top.
    for (juce::Component *layer : {backgroundLayer.get(), boxLayer.get(), cordLayer.get(), toolsLayer.get(),
                                   hideWhenDraggingLayer.get(), patchingToolsLayer.get()})
        content->addAndMakeVisible(layer);

    viewport = std::make_unique<PatcherViewport>(*this);
    addAndMakeVisible(*viewport);
    viewport->setLookAndFeel(&lookAndFeel.get());
    // False leaves ownership of the content with this class. With true the viewport would delete
    // it too, and it would be freed twice.
    viewport->setViewedComponent(content.get(), false);
    freeCachedImages();
    patchernotify_bglocked();
}

// Teardown is spelled out instead of left to member order, because the parts hold raw pointers to
// each other: boxes go while their layers, table and zoom controller still live, and the viewport
// goes before the content it shows.
PatcherComponent::~PatcherComponent()
{
    if (editBox)
        editBox = nullptr;
    // Last first, as the selection lets them go.
    cordSelection.clear();
    boxSelection.clear();
    while (!ownedBoxes.empty()) {
        // The table key is read from the component, so the entry must be removed before pop_back
        // destroys it.
        removeBoxComponent(ownedBoxes.back().get());
        ownedBoxes.pop_back();
    }
    if (juce::Desktop *d = zov_running_desktop())
        d->getAnimator().removeChangeListener(this);
    horizontalGuide.reset();
    verticalGuide.reset();
    hideWhenDraggingLayer.reset();
    toolsLayer.reset();
    patchingToolsLayer.reset();
    disableScreen.reset();
    freezeScreen.reset();
    // The look and feel is shared and only borrowed by the viewport, so it is detached before the
    // viewport goes.
    if (viewport)
        viewport->setLookAndFeel(nullptr);
    viewport.reset();
    // Frees the table but not the components still entered in it, since those added through
    // addBoxComponent belong to their caller. The null pointer then makes any later
    // getBoxComponent answer null.
    hashtab_chuck(boxComponents);
    boxComponents = nullptr;
    if (boundsQelem)
        qelem_free(boundsQelem);
    boundsQelem = nullptr;
    listeners.clear();
    cordLayer.reset();
    boxLayer.reset();
    backgroundLayer.reset();
    content.reset();
    zoomController.reset();
}

long PatcherComponent::viewLong(const char *attribute) const
{
    return patcherView ? static_cast<long>(object_attr_getlong(patcherView, S(attribute))) : 0;
}

// The view's own state wins over the patcher's, which is asked only when there is no view. With
// neither, the answer is unlocked.
bool PatcherComponent::getLocked() const
{
    return patcherView ? patcherview_get_locked(patcherView) != 0 : (patcher && jpatcher_get_locked(patcher));
}

bool PatcherComponent::getPresentation() const
{
    return patcherView && patcherview_get_presentation(patcherView) != 0;
}

bool PatcherComponent::getAutoLockUnselected(t_object *box) const
{
    // Without a box, the answer is the view's setting alone. With the setting off it is false for
    // every box, and the box is not asked.
    const long a = viewLong("autolockunselected");
    if (!box || a == 0)
        return a != 0;
    if (jbox_get_ignoreclick(box))
        return false;
    t_object *o = jbox_get_object(box);
    // Having the method is not enough to decline: only a non-zero result does. An object without
    // the method takes part.
    if (method m = o ? zgetfn(o, S("noautolockunselected")) : nullptr)
        if (fn_cast<long (*)(t_object *)>(m)(o))
            return false;
    return true;
}

void PatcherComponent::notifyView(const char *message)
{
    if (patcherView)
        object_notify(patcherView, S(message), nullptr);
}

/* Box components. */

void PatcherComponent::addBoxComponent(BoxComponent *component)
{
    // The cast only satisfies the table's key type; the box's address is the key, and it is not a
    // real symbol.
    hashtab_store(boxComponents, reinterpret_cast<t_symbol *>(component->box), component);
}

void PatcherComponent::removeBoxComponent(BoxComponent *component)
{
    hashtab_chuckkey(boxComponents, reinterpret_cast<t_symbol *>(component->box));
}

BoxComponent *PatcherComponent::getBoxComponent(t_object *box) const
{
    void *value = nullptr;
    // Tolerates a null box and a table already freed, so callers may ask at any time and need only
    // test the result.
    if (!box || !boxComponents ||
        hashtab_lookup(boxComponents, reinterpret_cast<t_symbol *>(box), &value) != ERR_NONE)
        return nullptr;
    return static_cast<BoxComponent *>(value);
}

std::vector<BoxComponent *> PatcherComponent::getBoxComponents() const
{
    std::vector<BoxComponent *> out;
    out.reserve(ownedBoxes.size());
    for (const auto &b : ownedBoxes)
        out.push_back(b.get());
    return out;
}

// A repeated notice for a known box is ignored, which keeps one component per box. The component
// is owned and entered in the table first, because every notification called below looks it up
// there.
void PatcherComponent::boxnotify_newobject(t_object *box)
{
    if (!box || !content || getBoxComponent(box))
        return;
    auto owned = std::make_unique<BoxComponent>(box, patcherView, zoomController.get());
    BoxComponent *b = owned.get();
    ownedBoxes.push_back(std::move(owned));
    addBoxComponent(b);
    boxnotify_zorder(box);
    setBoundsQelem();
    boxnotify_ignoreclick(box);
    // Runs after the z-order step, which has given the component its layer, and settles the final
    // visibility.
    boxnotify_hidden(box);
    b->updateComponentBounds();
    // The internal message is a fallback, sent only when the box has no "newpatcherview" method.
    if (!tell_box(box, S("newpatcherview"), patcherView))
        tell_box(box, S("internalnewpatcherview"), patcherView);
    // Only a shown view is announced as shown.
    if (patcherView && patcherview_get_visible(patcherView))
        tell_box(box, S("patcherview_vis"), patcherView);
}

// The selection and edit box drop their raw pointers first, then the table entry goes while the
// component is still alive to supply its key, and the erase finally deletes it. An unknown box
// changes nothing.
void PatcherComponent::boxnotify_free(t_object *box)
{
    BoxComponent *b = getBoxComponent(box);
    if (!b)
        return;
    boxSelection.erase(std::remove(boxSelection.begin(), boxSelection.end(), box), boxSelection.end());
    if (editBox == box)
        editBox = nullptr;
    removeBoxComponent(b);
    for (auto it = ownedBoxes.begin(); it != ownedBoxes.end(); ++it)
        if (it->get() == b) {
            ownedBoxes.erase(it);
            break;
        }
    setBoundsQelem();
}

void PatcherComponent::boxnotify_rect(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->updateComponentBounds();
}

void PatcherComponent::boxnotify_hidden(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box)) {
        // Restores full opacity, so a box left partly faded does not stay translucent when shown.
        b->setAlpha(1.0f);
        b->setVisible(!jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), patcherView));
    }
    setBoundsQelem();
}

void PatcherComponent::boxnotify_zorder(t_object *box)
{
    BoxComponent *b = getBoxComponent(box);
    if (!b || !content)
        return;
    const bool background = jbox_get_background(box) != 0;
    juce::Component &layer = background ? *backgroundLayer : *boxLayer;
    // Reparenting happens only when the box changes layer, and its bounds are then set again under
    // the new parent.
    if (b->getParentComponent() != &layer) {
        layer.addChildComponent(b);
        b->updateComponentBounds();
    }
    // Directly behind the next box of the same layer in the patcher's order,
    // else in front of the layer.
    t_object *next = jbox_get_nextobject(box);
    // Boxes of the other layer are skipped. With the order A, B, C and only B in the background,
    // placing A passes over B and puts A directly behind C.
    while (next && (jbox_get_background(next) != 0) != background)
        next = jbox_get_nextobject(next);
    BoxComponent *above = next ? getBoxComponent(next) : nullptr;
    // The next box may have no component yet, or one still in its old layer. Neither can serve as
    // a neighbour, so the box goes to the front without taking focus.
    if (above && above->getParentComponent() == &layer)
        b->toBehind(above);
    else
        b->toFront(false);
    // This only ever shows the box; hiding is left to boxnotify_hidden.
    if (!jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), patcherView))
        b->setVisible(true);
}

void PatcherComponent::boxnotify_redraw(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->repaint();
}

void PatcherComponent::boxnotify_ignoreclick(t_object *box)
{
    // In an unlocked view the component's click handling is left as it is. When locked, the flag
    // covers both the component and its children.
    if (BoxComponent *b = getBoxComponent(box); b && getLocked()) {
        const bool takes = !jbox_get_ignoreclick(box);
        b->setInterceptsMouseClicks(takes, takes);
    }
}

void PatcherComponent::forgetAllBoxes()
{
    // Must come before the table is emptied, because tellBoxes skips any box without a component.
    tellBoxes(S("freepatcherview"));
    for (auto &b : ownedBoxes)
        removeBoxComponent(b.get());
    ownedBoxes.clear();
    boxSelection.clear();
    editBox = nullptr;
}

void PatcherComponent::tellBoxes(t_symbol *message)
{
    // A box may change the list while it hears the message.
    std::vector<t_object *> boxes;
    // Copies box pointers, not components, and looks each one up again before its turn. If A's
    // handler frees B, B is skipped and C is still told; boxes added meanwhile are not.
    for (auto &b : ownedBoxes)
        boxes.push_back(b->box);
    for (t_object *box : boxes)
        if (getBoxComponent(box))
            tell_box(box, message, patcherView);
}

t_object *PatcherComponent::patcherFromContentComponent(juce::Component *c)
{
    auto *owner = c ? c->findParentComponentOfClass<PatcherComponent>() : nullptr;
    // The component must be the content itself. A box component inside it finds the same owner but
    // gets null.
    return owner && owner->getContentComponent() == c ? owner->patcher : nullptr;
}

long PatcherComponent::getColorOfSelection(t_jrgba *) const
{
    return 0;
}

void PatcherComponent::freeCachedImages()
{
    for (auto &b : ownedBoxes) {
        t_object *o = jbox_get_object(b->box);
        if (o && object_attr_getlong(o, S("useimagebuffer"))) {
            // Switching buffering off and on again discards the old image, so the next paint draws
            // a fresh one. Objects without the attribute set are left alone.
            b->setBufferedToImage(false);
            b->setBufferedToImage(true);
        }
    }
    if (viewport)
        viewport->setBufferedToImage(false);
}

/* Selection. */

bool PatcherComponent::selectBoxes(const std::vector<t_object *> &boxes)
{
    // Keeps the given order while dropping duplicates and boxes without a component here: A, B, A
    // gives A, B. The result is true only on a change, and the same boxes in another order count
    // as one.
    std::vector<t_object *> chosen;
    for (t_object *box : boxes)
        if (getBoxComponent(box) && std::find(chosen.begin(), chosen.end(), box) == chosen.end())
            chosen.push_back(box);
    if (chosen == boxSelection)
        return false;
    boxSelection = std::move(chosen);
    return true;
}

bool PatcherComponent::selectCords(const std::vector<t_object *> &cords)
{
    std::vector<t_object *> chosen;
    for (t_object *cord : cords) {
        if (!cord || std::find(chosen.begin(), chosen.end(), cord) != chosen.end())
            continue;
        // The cord is compared by address against the patcher's own lines and is never
        // dereferenced, so a pointer that is no longer in the patcher is just left out. Without a
        // patcher nothing is chosen.
        for (t_object *c = patcher ? jpatcher_get_firstline(patcher) : nullptr; c; c = jpatchline_get_nextline(c))
            if (c == cord) {
                chosen.push_back(cord);
                break;
            }
    }
    if (chosen == cordSelection)
        return false;
    cordSelection = std::move(chosen);
    return true;
}

void PatcherComponent::deselectAll(int which)
{
    if (which == selectionBoxes)
        boxSelection.clear();
    else if (which == selectionCords)
        cordSelection.clear();
}

// Drops the raw pointer to a cord that is going away. True means the selection changed; a cord
// that was not selected gives false.
bool PatcherComponent::linenotify_free(t_object *cord)
{
    const auto it = std::find(cordSelection.begin(), cordSelection.end(), cord);
    if (it == cordSelection.end())
        return false;
    cordSelection.erase(it);
    return true;
}
