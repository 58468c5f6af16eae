// The patcher component's construction and destruction. Its box and cord
// components are in patcher_component_notify.cpp, its selection in
// patcher_component_selection.cpp.
#include "ui/patcherview/component/patcher_component.h"

#include "app/prefs/preferences.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/styles/style_hooks.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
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

t_symbol *S(const char *s)
{
    return gensym(s);
}

// One set of colours for all patcher components, filled by firstConstruction.
patchercomponent_colours s_colours;

// The application switch read when a component is made.
bool buffer_cords_to_image()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    // The attribute is looked for before it is read, so an application object without it, or no
    // application at all, means no buffering.
    return app && object_attr_get(app, S("buffercordstoimage")) && object_attr_getlong(app, S("buffercordstoimage"));
}

// The components of views that show patchers, for the cords' change-over.
std::vector<PatcherComponent *> &live_components()
{
    // Made on first use. The constructor taking a patcher adds to it and the destructor removes,
    // so a component made by the default constructor never appears.
    static std::vector<PatcherComponent *> components;
    return components;
}

}

int PatcherComponent::s_boxfadetime = 200;
int PatcherComponent::s_scrollanimatetime = 200;
long PatcherComponent::s_boxsnapmargin = 2;

const patchercomponent_colours &patchercomponent_statics()
{
    return s_colours;
}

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
    // An empty or null list gives 0 and a negative value is raised to 0, so the margin is never
    // below zero.
    const t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    s_boxsnapmargin = v > 0 ? static_cast<long>(v) : 0;
    return ERR_NONE;
}

// The work is done once per process, when the first component with a patcher is made; later calls
// return at once.
void PatcherComponent::firstConstruction()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    jcolor_getjucecolor(S("toolbar_background_active"), s_colours.assistance_bgcolor);
    jcolor_getjucecolor(S("zovwindow_posttext"), s_colours.assistance_textcolor);
    jcolor_getjucecolor(S("box_selection_background"), s_colours.box_selectioncolor);
    // Copied after the selection colour has been read; any earlier it would take the unset value.
    s_colours.box_activeselectioncolor = s_colours.box_selectioncolor;
    preferences_define("patcher_boxsnapmargin", "long", "Box Snap Margin", nullptr, "Patching", 0,
                       fn_cast<method>(patchercomponent_getboxsnapmargin),
                       fn_cast<method>(patchercomponent_setboxsnapmargin), 0);
}

// Several views may show one patcher, so each patcher is listed once, in the order its first
// component was made.
std::vector<t_object *> patchline_patchers_in_view()
{
    std::vector<t_object *> out;
    for (PatcherComponent *c : live_components())
        if (c->patcher && std::find(out.begin(), out.end(), c->patcher) == out.end())
            out.push_back(c->patcher);
    return out;
}

// The part both constructors share: tables and selections only. There are no layers, viewport or
// listeners yet.
PatcherComponent::PatcherComponent() : DragRecipient(this), boxMap(hashtab_new(0)), cordMap(hashtab_new(0))
{
    // The tables hold components, not objects: never free their values.
    hashtab_flags(boxMap, CONTAINER_FLAG_DATA);
    hashtab_flags(cordMap, CONTAINER_FLAG_DATA);
    // The selections are members that need the way back to their component, so this is set before
    // anything can be selected.
    boxSelection.owner = this;
    cordSelection.owner = this;
}

PatcherComponent::PatcherComponent(t_object *p, t_object *view) : PatcherComponent()
{
    patcher = p;
    patcherView = view;
    firstConstruction();
    // The queue element keeps a bare pointer to this component and must be freed before the
    // component is gone.
    boundsQelem = qelem_new(this, fn_cast<method>(updateBoundsForPatcherComponent));

    content = std::make_unique<PatcherContentComponent>(*this);
    for (auto *layer : {&backgroundLayer, &boxLayer, &cordLayer, &hideWhenDraggingLayer, &toolsLayer,
                        &patchingToolsLayer})
        *layer = std::make_unique<juce::Component>();

    disableScreen = std::make_unique<PatcherComponentDisableScreen>(juce::Colour(245, 245, 245).withAlpha(0.7f));
    t_jrgba freeze = dova_default_color_rgba(42);
    freeze.alpha = 0.39215687;
    freezeScreen = std::make_unique<PatcherComponentDisableScreen>(juce_color_from_jrgba(&freeze));
    addChildComponent(*disableScreen);
    addChildComponent(*freezeScreen);

    cordLayer->setBufferedToImage(buffer_cords_to_image());
    // Cords are found by the component's own search; the other layers pass
    // clicks to what they hold.
    cordLayer->setInterceptsMouseClicks(false, false);
    for (juce::Component *layer : {backgroundLayer.get(), boxLayer.get(), hideWhenDraggingLayer.get(),
                                   toolsLayer.get(), patchingToolsLayer.get()})
        layer->setInterceptsMouseClicks(false, true);

    // Needs the content component, which is why that is made first.
    zoomController = std::make_unique<ZoomController>(this, content.get());
    if (juce::Desktop *d = zov_running_desktop())
        d->getAnimator().addChangeListener(this);
    // Stays null without a patcher, so the commands test it before using it.
    controller = patcher ? jpatcher_get_controller(patcher) : nullptr;

    listeners.push_back(std::make_unique<AssistancePatcherComponentListener>());
    listeners.push_back(std::make_unique<SizingPatcherComponentListener>(this));
    listeners.push_back(std::make_unique<SignalProbePatcherComponentListener>(this));
    listeners.push_back(std::make_unique<PatchlinePatcherComponentListener>(this));
    listeners.push_back(std::make_unique<BoxIOComponentListener>());
    t_symbol *ns = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    listeners.push_back(std::make_unique<EventProbePatcherComponentListener>(this, ns));

    // The order sets the stacking, as later children lie on top: background lowest, cords above
    // boxes, patching tools highest.
    for (juce::Component *layer : {backgroundLayer.get(), boxLayer.get(), cordLayer.get(), toolsLayer.get(),
                                   hideWhenDraggingLayer.get(), patchingToolsLayer.get()})
        content->addAndMakeVisible(layer);

    viewport = std::make_unique<PatcherViewport>(*this);
    addAndMakeVisible(*viewport);
    viewport->setLookAndFeel(&lookAndFeel.get());
    // False leaves the content owned by this component; with true the viewport would delete it a
    // second time.
    viewport->setViewedComponent(content.get(), false);
    freeCachedImages();
    patchernotify_bglocked();
    // Last, so that the list holds only components that are fully built.
    live_components().push_back(this);
}

PatcherComponent::~PatcherComponent()
{
    // Set first, so that code called back during the teardown can tell what is happening.
    beingDeleted = true;
    inspectorButton.reset();
    auto &live = live_components();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    editBox = nullptr;
    boxScaling.reset();
    sizingComponents.clear();
    // Each selection is emptied before its components are destroyed, so it isn't left pointing at
    // dead ones. Cords go before the boxes they join.
    cordSelection.deselectAll();
    while (!cordComponents.empty())
        cordComponents.pop_back();
    boxSelection.deselectAll();
    while (!boxComponents.empty())
        boxComponents.pop_back();
    if (juce::Desktop *d = zov_running_desktop())
        d->getAnimator().removeChangeListener(this);
    horizontalGuide.reset();
    verticalGuide.reset();
    hideWhenDraggingLayer.reset();
    toolsLayer.reset();
    patchingToolsLayer.reset();
    disableScreen.reset();
    freezeScreen.reset();
    // The viewport only borrows the look and feel, and must let go of it before either is
    // destroyed.
    if (viewport)
        viewport->setLookAndFeel(nullptr);
    viewport.reset();
    // Freed only now that the box and cord components, which the tables point to, are gone.
    hashtab_chuck(boxMap);
    hashtab_chuck(cordMap);
    boxMap = cordMap = nullptr;
    if (boundsQelem)
        qelem_free(boundsQelem);
    boundsQelem = nullptr;
    listeners.clear();
    // The layers outlive the components they held, and the content outlives its layers. The zoom
    // controller, built on the content, goes last.
    cordLayer.reset();
    boxLayer.reset();
    backgroundLayer.reset();
    content.reset();
    zoomController.reset();
}

// Gives 0 without a view, so a component that has none never counts as being in a mapping mode.
long PatcherComponent::viewLong(const char *attribute) const
{
    return patcherView ? static_cast<long>(object_attr_getlong(patcherView, S(attribute))) : 0;
}

// With a view, its own lock decides and the patcher's isn't looked at, so two views of one patcher
// can differ. With neither, the answer is unlocked.
bool PatcherComponent::getLocked() const
{
    return patcherView ? patcherview_get_locked(patcherView) != 0 : (patcher && jpatcher_get_locked(patcher));
}

bool PatcherComponent::getPresentation() const
{
    return patcherView && patcherview_get_presentation(patcherView) != 0;
}

// A null box asks for the view's setting alone. For a real box the setting must be on, the box
// must not ignore clicks, and its object may still refuse by answering non-zero.
bool PatcherComponent::getAutoLockUnselected(t_object *box) const
{
    const long a = viewLong("autolockunselected");
    if (!box || a == 0)
        return a != 0;
    if (jbox_get_ignoreclick(box))
        return false;
    t_object *o = jbox_get_object(box);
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

t_object *PatcherComponent::patcherFromContentComponent(juce::Component *c)
{
    // Only the content component itself gives its patcher; something deeper inside finds the same
    // owner but fails the comparison, giving null.
    auto *owner = c ? c->findParentComponentOfClass<PatcherComponent>() : nullptr;
    return owner && owner->getContentComponent() == c ? owner->patcher : nullptr;
}

long PatcherComponent::getColorOfSelection(t_jrgba *color) const
{
    if (!color || viewLong("ismappingenabled"))
        return 0;
    // Cords come first: boxes are looked at only when no cord is selected, and the first item
    // found stands for them all.
    std::vector<t_object *> chosen = getSelectedCordObjects();
    const bool cord = !chosen.empty();
    if (!cord)
        chosen = getSelectedBoxObjects();
    if (chosen.empty())
        return 0;
    // Its colour attribute, else the one the style map names for "color";
    // a box's attributes may live on its object.
    t_object *first = chosen.front();
    // A box is tried before its object. A cord has no second candidate, so null takes that place
    // and is skipped.
    for (t_object *o : {first, cord ? nullptr : jbox_get_object(first)}) {
        if (!o)
            continue;
        t_symbol *name = object_attr_getsym(o, S("colorattrname"));
        if (!name || name == _sym_nothing || !*name->s_name)
            name = S("color");
        if (object_attr_getjrgba(o, name, color) == ERR_NONE)
            return 1;
        if (t_symbol *mapped = object_attr_attrname_forstylemap(o, S("color")))
            if (object_attr_getjrgba(o, mapped, color) == ERR_NONE)
                return 1;
    }
    // Still 1, as something is selected, although no colour was read; the caller should put a
    // usable default in color beforehand.
    return 1;
}

void PatcherComponent::freeCachedImages()
{
    for (auto &b : boxComponents) {
        t_object *o = jbox_get_object(b->box);
        if (o && object_attr_getlong(o, S("useimagebuffer"))) {
            // Switching buffering off and on drops the old image and starts a new one; setting it
            // to true alone would change nothing where it is already on. The qualified name calls
            // the base class's version directly.
            b->juce::Component::setBufferedToImage(false);
            b->juce::Component::setBufferedToImage(true);
        }
    }
    if (viewport)
        viewport->setBufferedToImage(false);
}
