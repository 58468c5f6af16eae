#include "ui/patcherview/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatchline.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

juce::Rectangle<int> rounded(const t_rect &r)
{
    return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
            static_cast<int>(std::lround(r.width)), static_cast<int>(std::lround(r.height))};
}

// Calls the box's method of that name with the view, when it has one.
void tell_box(t_object *box, t_symbol *message, t_object *view)
{
    if (method m = box ? zgetfn(box, message) : nullptr)
        fn_cast<void (*)(t_object *, t_object *)>(m)(box, view);
}

}

/* BoxComponent */

BoxComponent::BoxComponent(t_object *box, t_object *view) : box(box), view(view)
{
    setOpaque(false);
}

BoxComponent::~BoxComponent()
{
    // The contained component goes first: it may ask its parent on the way.
    contained.reset();
}

void BoxComponent::setContainedComponent(juce::Component *component)
{
    contained.reset(component);
    fitsContained = false;
    if (component)
        addChildComponent(component);
}

void BoxComponent::showContainedComponent(juce::Component *component)
{
    setContainedComponent(component);
    if (!component)
        return;
    fitsContained = true;
    component->setBounds(getLocalBounds());
    component->setVisible(true);
}

void BoxComponent::resized()
{
    if (contained && fitsContained)
        contained->setBounds(getLocalBounds());
}

void BoxComponent::paint(juce::Graphics &g)
{
    if (contained || !view)
        return;
    method paint = zgetfn(box, S("paint"));
    if (!paint)
        return;
    // A box may paint inside another box's paint: the outer context comes back.
    t_jgraphics *outer = patcherview_get_jgraphics(view);
    t_jgraphics *context = jgraphics_create_internal(g, juce::AffineTransform(), getWidth(), getHeight());
    patcherview_set_jgraphics(view, context);
    fn_cast<void (*)(t_object *, t_object *)>(paint)(box, view);
    patcherview_set_jgraphics(view, outer);
    jgraphics_destroy(context);
}

void BoxComponent::tell(t_symbol *message, const juce::MouseEvent &e)
{
    method m = view ? zgetfn(box, message) : nullptr;
    if (!m)
        return;
    const juce::Point<float> p = e.getEventRelativeTo(this).position;
    const t_pt pt{p.x, p.y};
    fn_cast<void (*)(t_object *, t_object *, t_pt, long)>(m)(
        box, view, pt, zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0));
}

void BoxComponent::mouseDown(const juce::MouseEvent &e)
{
    tell(S("mousedown"), e);
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e)
{
    tell(S("mousedrag"), e);
}

void BoxComponent::mouseUp(const juce::MouseEvent &e)
{
    tell(S("mouseup"), e);
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e)
{
    tell(S("mouseenter"), e);
}

void BoxComponent::mouseExit(const juce::MouseEvent &e)
{
    tell(S("mouseleave"), e);
}

void BoxComponent::mouseMove(const juce::MouseEvent &e)
{
    tell(S("mousemove"), e);
}

/* PatcherContentComponent */

PatcherContentComponent::PatcherContentComponent(t_object *patcher) : patcher(patcher)
{
    setOpaque(true);
    // The layers only hold boxes: clicks between boxes reach the content.
    for (juce::Component *layer : {&backgroundLayer, &boxLayer}) {
        layer->setInterceptsMouseClicks(false, true);
        addAndMakeVisible(layer);
    }
}

void PatcherContentComponent::paint(juce::Graphics &g)
{
    t_jrgba c{1, 1, 1, 1};
    if (patcher) {
        if (jpatcher_get_locked(patcher))
            jpatcher_get_locked_bgcolor(patcher, &c);
        else
            jpatcher_get_editing_bgcolor(patcher, &c);
    }
    g.fillAll(juce_color_from_jrgba(&c).withAlpha(1.0f));
}

void PatcherContentComponent::resized()
{
    backgroundLayer.setBounds(getLocalBounds());
    boxLayer.setBounds(getLocalBounds());
}

/* PatcherComponent */

PatcherComponent::PatcherComponent() : boxComponents(hashtab_new(0))
{
    // The table holds components, not objects: never free its values.
    hashtab_flags(boxComponents, CONTAINER_FLAG_DATA);
}

PatcherComponent::PatcherComponent(t_object *patcher, t_object *view) : PatcherComponent()
{
    this->patcher = patcher;
    patcherView = view;
    content = std::make_unique<PatcherContentComponent>(patcher);
    addAndMakeVisible(*content);
}

PatcherComponent::~PatcherComponent()
{
    ownedBoxes.clear();
    content.reset();
    hashtab_chuck(boxComponents);
}

void PatcherComponent::addBoxComponent(BoxComponent *component)
{
    hashtab_store(boxComponents, reinterpret_cast<t_symbol *>(component->box), component);
}

void PatcherComponent::removeBoxComponent(BoxComponent *component)
{
    hashtab_chuckkey(boxComponents, reinterpret_cast<t_symbol *>(component->box));
}

BoxComponent *PatcherComponent::getBoxComponent(t_object *box) const
{
    void *value = nullptr;
    if (!box || hashtab_lookup(boxComponents, reinterpret_cast<t_symbol *>(box), &value) != ERR_NONE)
        return nullptr;
    return static_cast<BoxComponent *>(value);
}

void PatcherComponent::boxnotify_newobject(t_object *box)
{
    if (!box || !content || getBoxComponent(box))
        return;
    auto owned = std::make_unique<BoxComponent>(box, patcherView);
    BoxComponent *b = owned.get();
    ownedBoxes.push_back(std::move(owned));
    addBoxComponent(b);
    boxnotify_ignoreclick(box);
    boxnotify_rect(box);
    boxnotify_zorder(box);
    boxnotify_hidden(box);
    tell_box(box, S("newpatcherview"), patcherView);
    if (patcherView && reinterpret_cast<t_patcherview *>(patcherView)->visible)
        tell_box(box, S("patcherview_vis"), patcherView);
}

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
}

void PatcherComponent::boxnotify_rect(t_object *box)
{
    BoxComponent *b = getBoxComponent(box);
    t_rect r{};
    if (b && jbox_get_rect_for_view(box, patcherView, &r) == ERR_NONE)
        b->setBounds(rounded(r));
}

void PatcherComponent::boxnotify_hidden(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->setVisible(!jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), patcherView));
}

void PatcherComponent::boxnotify_zorder(t_object *box)
{
    BoxComponent *b = getBoxComponent(box);
    if (!b || !content)
        return;
    const bool background = jbox_get_background(box) != 0;
    juce::Component &layer = background ? content->backgroundLayer : content->boxLayer;
    if (b->getParentComponent() != &layer)
        layer.addChildComponent(b);
    // Directly behind the next box of the same layer in the patcher's order,
    // else in front of the layer.
    t_object *next = jbox_get_nextobject(box);
    while (next && (jbox_get_background(next) != 0) != background)
        next = jbox_get_nextobject(next);
    BoxComponent *above = next ? getBoxComponent(next) : nullptr;
    if (above && above->getParentComponent() == &layer)
        b->toBehind(above);
    else
        b->toFront(false);
}

void PatcherComponent::boxnotify_redraw(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->repaint();
}

void PatcherComponent::boxnotify_ignoreclick(t_object *box)
{
    // As a locked view: a box that ignores clicks gets no pointer events.
    if (BoxComponent *b = getBoxComponent(box))
        b->setInterceptsMouseClicks(!jbox_get_ignoreclick(box), true);
}

void PatcherComponent::forgetAllBoxes()
{
    tellBoxes(S("freepatcherview"));
    for (auto &b : ownedBoxes)
        removeBoxComponent(b.get());
    ownedBoxes.clear();
}

void PatcherComponent::tellBoxes(t_symbol *message)
{
    // A box may change the list while it hears the message.
    std::vector<t_object *> boxes;
    for (auto &b : ownedBoxes)
        boxes.push_back(b->box);
    for (t_object *box : boxes)
        if (getBoxComponent(box))
            tell_box(box, message, patcherView);
}

t_object *PatcherComponent::patcherFromContentComponent(juce::Component *c)
{
    auto *owner = c ? dynamic_cast<PatcherComponent *>(c->getParentComponent()) : nullptr;
    return owner && owner->getContentComponent() == c ? owner->patcher : nullptr;
}

long PatcherComponent::getColorOfSelection(t_jrgba *) const
{
    return 0;
}

bool PatcherComponent::selectBoxes(const std::vector<t_object *> &boxes)
{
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

bool PatcherComponent::linenotify_free(t_object *cord)
{
    const auto it = std::find(cordSelection.begin(), cordSelection.end(), cord);
    if (it == cordSelection.end())
        return false;
    cordSelection.erase(it);
    return true;
}

void PatcherComponent::resized()
{
    if (content)
        content->setBounds(getLocalBounds());
}
