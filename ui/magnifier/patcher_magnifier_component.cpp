#include "ui/magnifier/patcher_magnifier_component.h"
#include "ui/magnifier/magnifier.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/window/ewmh.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// One magnifier, so one guard: the copy's own change notice comes back.
bool s_synchronizing = false;

PatcherComponent *patcher_component_of(t_object *view)
{
    juce::Component *c = nullptr;
    if (view && zgetfn(view, S("patchercomponent")))
        object_method(view, S("patchercomponent"), &c);
    return dynamic_cast<PatcherComponent *>(c);
}

void set_floats(t_object *x, const char *name, std::initializer_list<double> values)
{
    std::vector<t_atom> av(values.size());
    size_t i = 0;
    for (double v : values)
        atom_setfloat(&av[i++], v);
    object_attr_setvalueof(x, S(name), static_cast<long>(av.size()), av.data());
}

}

juce::Point<int> PatcherMagnifierComponent::lastPosition;

void SettingsButtonComponent::paint(juce::Graphics &g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    juce::Path triangle;
    triangle.addTriangle(0.2f * w, 0.3f * h, 0.8f * w, 0.3f * h, 0.5f * w, 0.7f * h);
    g.setColour(theme_colour("toolbar_enabled_off"));
    g.fillPath(triangle);
}

PatcherMagnifierComponent::PatcherMagnifierComponent(t_object *m)
    : synchronizedAttributes{S("presentation"), S("locked"), S("selectedboxes"), S("selectedlines")}, magnifier(m),
      settingsButton(*this)
{
    addAndMakeVisible(settingsButton);
    addAndMakeVisible(clippedHolder);
    settingsButton.toFront(false);
    setAlwaysOnTop(true);
    setBounds(100, 100, 200, 200);
}

PatcherMagnifierComponent::~PatcherMagnifierComponent()
{
    if (isOnDesktop())
        toggle();
    releaseLens();
}

void PatcherMagnifierComponent::resized()
{
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    clippedHolder.setBounds(getLocalBounds());
    lensPath.clear();
    lensPath.addEllipse(5, 5, W - 10, H - 10);
    clippedHolder.setClippingPath(lensPath);
    handlePath.clear();
    handlePath.addCentredArc(W / 2, H / 2, (W - 10) / 2, (H - 10) / 2, 0, juce::MathConstants<float>::halfPi,
                             juce::MathConstants<float>::pi, true);
    handlePath.lineTo(W - 5, H - 5);
    handlePath.closeSubPath();
    const double f = std::sqrt((W / 2.0) * (W / 2.0) + (H / 2.0) * (H / 2.0)) - W / 2.0;
    const int h = static_cast<int>(std::lround(std::sqrt(f * f / 2)));
    settingsButton.setBounds(getWidth() - h, getHeight() - h, h / 2, h / 2);
}

void PatcherMagnifierComponent::paint(juce::Graphics &g)
{
    const juce::PathStrokeType stroke(outlineWidth);
    g.setColour(theme_colour("formatpalette_background"));
    g.strokePath(lensPath, stroke);
    g.fillPath(handlePath);
    g.strokePath(handlePath, stroke);
    if (!sourceComponent) {
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.fillPath(lensPath);
    }
}

bool PatcherMagnifierComponent::follows(const juce::MouseEvent &e) const
{
    return mode == underCursor || (mode == underCursorWithOption && e.mods.isAltDown());
}

void PatcherMagnifierComponent::mouseMove(const juce::MouseEvent &e)
{
    if (follows(e))
        updateWithScreenPosition(e.getScreenPosition());
}

void PatcherMagnifierComponent::mouseDown(const juce::MouseEvent &e)
{
    const bool ours = e.eventComponent && e.eventComponent->getTopLevelComponent() == this;
    const juce::Point<float> p = ours ? getLocalPoint(e.eventComponent, e.position) : juce::Point<float>();
    if (ours && (lensPath.contains(p) || handlePath.contains(p))) {
        dragOrigin = getScreenPosition();
        pressOutside = false;
    } else {
        pressOutside = true;
    }
}

void PatcherMagnifierComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (menuOpen || pressOutside)
        return;
    if (e.eventComponent && e.eventComponent->getTopLevelComponent() == this)
        setTopLeftPosition(dragOrigin + (e.getScreenPosition() - e.getMouseDownScreenPosition()));
    else if (follows(e))
        updateWithScreenPosition(e.getScreenPosition());
}

void PatcherMagnifierComponent::settingsButtonClicked()
{
    if (menuOpen)
        return;
    juce::PopupMenu menu;
    menu.addItem(1, str_tr("Magnify Under Cursor"), true, mode == underCursor);
    menu.addItem(2, str_tr("Magnify Under Cursor (Option Down)"), true, mode == underCursorWithOption);
    menuOpen = true;
    juce::Component::SafePointer<PatcherMagnifierComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&settingsButton), [self](int chosen) {
        if (!self)
            return;
        self->menuOpen = false;
        if (chosen > 0 && chosen != self->mode) {
            self->mode = chosen;
            self->updateWithScreenPosition(juce::Desktop::getMousePosition());
        }
    });
}

juce::Component *PatcherMagnifierComponent::findComponentAt(juce::Point<int> screen)
{
    // X11 has no window transparent to hit tests: the walk skips ours.
    juce::Desktop &desktop = juce::Desktop::getInstance();
    std::vector<juce::Component *> order;
    for (uintptr_t listed : zov_ewmh::windows_front_to_back())
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (juce::Component *c = desktop.getComponent(i); c && c->getPeer() && c->getPeer()->getNativeHandle())
                if (zov_ewmh::same_window(listed, reinterpret_cast<uintptr_t>(c->getPeer()->getNativeHandle())) &&
                    std::find(order.begin(), order.end(), c) == order.end())
                    order.push_back(c);
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (juce::Component *c = desktop.getComponent(i); std::find(order.begin(), order.end(), c) == order.end())
            order.push_back(c);
    for (juce::Component *c : order) {
        if (c == this || clippedHolder.isComponentContentComponentOrHolderComponent(c) || !c->isVisible())
            continue;
        if (!c->getScreenBounds().contains(screen))
            continue;
        juce::Component *deepest = c->getComponentAt(c->getLocalPoint(nullptr, screen));
        return deepest ? deepest : c;
    }
    return nullptr;
}

void PatcherMagnifierComponent::updateWithScreenPosition(juce::Point<int> screen)
{
    juce::Component *under = findComponentAt(screen);
    if (!under)
        return;
    bool made = false;
    if (under != sourceComponent) {
        PatcherComponent *outer = nullptr;
        for (juce::Component *c = under; c; c = c->getParentComponent())
            if (auto *p = dynamic_cast<PatcherComponent *>(c))
                outer = p;
        if (!outer)
            return;
        if (outer != sourceComponent) {
            t_object *view = outer->patcherView;
            if (!view || view == views[1])
                return;
            if (t_object *owner = object_attr_getobj(view, S("owner"))) {
                method allow = zgetfn(owner, S("allowmagnifier"));
                void *allowed = nullptr;
                if (allow)
                    fn_cast<void (*)(t_object *, void **)>(allow)(owner, &allowed);
                if (!allowed)
                    return;
            }
            t_symbol *toolbar = object_attr_getsym(view, S("toolbarid"));
            if (!toolbar || toolbar == S(""))
                return;
            sourceComponent = outer;
            views[0] = view;
            createPatcherview();
            made = true;
        }
    }
    if (!sourceComponent)
        return;
    centerMagnifierOnPosition(screen);
    if (made)
        for (t_symbol *name : synchronizedAttributes)
            synchronizeAttr(name, true);
    repaint();
}

void PatcherMagnifierComponent::createPatcherview()
{
    object_attr_setobj(magnifier, S("patcherview"), nullptr);
    object_attr_setobj(magnifier, S("floatingpatcherview"), nullptr);
    if (views[1]) {
        clippedHolder.setContentComponent(nullptr);
        t_object *old = views[1];
        views[1] = nullptr;
        object_free(old);
    }
    t_object *patcher = sourceComponent ? sourceComponent->patcher : nullptr;
    if (!patcher)
        return;
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setsym(av + 1, S(""));
    auto *lens = static_cast<t_object *>(object_new_typed(S("nobox"), S("patcherview"), 2, av));
    PatcherComponent *pc = patcher_component_of(lens);
    if (!lens || !pc) {
        if (lens)
            object_free(lens);
        return;
    }
    if (PatcherViewport *vp = pc->getViewport())
        vp->clampsViewPosition = false;
    object_attr_setlong(lens, S("enablehscroll"), 0);
    object_attr_setlong(lens, S("enablevscroll"), 0);
    pc->patcherviewnotify_enablescrollbars();
    clippedHolder.setContentComponent(pc);
    if (juce::Component *content = pc->getContentComponent())
        content->setWantsKeyboardFocus(false);
    patcherview_set_visible(lens, 1);
    views[1] = lens;
    object_attr_setobj(magnifier, S("patcherview"), views[0]);
    object_attr_setobj(magnifier, S("floatingpatcherview"), lens);
}

void PatcherMagnifierComponent::centerMagnifierOnPosition(juce::Point<int> screen)
{
    if (!sourceComponent || !views[0] || !views[1])
        return;
    const int W = getWidth(), H = getHeight();
    t_rect source{};
    object_attr_get_rect(views[0], S("rect"), &source);
    set_floats(views[1], "minimumviewspan", {-W / 2.0, -H / 2.0, source.width + W, source.height + H});
    double cx = 0, cy = 0;
    object_method(views[0], S("screentocanvas"), reinterpret_cast<void *>(static_cast<t_atom_long>(screen.x)),
                  reinterpret_cast<void *>(static_cast<t_atom_long>(screen.y)), &cx, &cy);
    set_floats(views[1], "visiblecanvasrect", {cx - W / 4.0, cy - H / 4.0, static_cast<double>(W / 2),
                                               static_cast<double>(H / 2)});
    repaint();
}

void PatcherMagnifierComponent::synchronizeAttr(t_symbol *name, bool fromMagnifiedView)
{
    if (std::find(synchronizedAttributes.begin(), synchronizedAttributes.end(), name) == synchronizedAttributes.end() ||
        !views[0] || !views[1] || s_synchronizing)
        return;
    s_synchronizing = true;
    t_object *from = views[fromMagnifiedView ? 0 : 1], *to = views[fromMagnifiedView ? 1 : 0];
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(from, name, &ac, &av) == ERR_NONE)
        object_attr_setvalueof(to, name, ac, av);
    if (av)
        sysmem_freeptr(av);
    s_synchronizing = false;
}

void PatcherMagnifierComponent::releaseLens()
{
    object_attr_setobj(magnifier, S("patcherview"), nullptr);
    object_attr_setobj(magnifier, S("floatingpatcherview"), nullptr);
    if (t_object *lens = views[1]) {
        clippedHolder.setContentComponent(nullptr);
        views[0] = views[1] = nullptr;
        object_free(lens);
    }
    views[0] = nullptr;
    sourceComponent = nullptr;
    repaint();
}

void PatcherMagnifierComponent::forgetLensView(t_object *view)
{
    if (!view || view != views[1])
        return;
    object_attr_setobj(magnifier, S("patcherview"), nullptr);
    object_attr_setobj(magnifier, S("floatingpatcherview"), nullptr);
    clippedHolder.setContentComponent(nullptr);
    views[0] = views[1] = nullptr;
    sourceComponent = nullptr;
    repaint();
}

void PatcherMagnifierComponent::toggle()
{
    juce::Desktop &desktop = juce::Desktop::getInstance();
    if (isOnDesktop()) {
        lastPosition = getScreenPosition();
        desktop.removeGlobalMouseListener(this);
        inactiveHiding.reset();
        removeFromDesktop();
        setVisible(false);
        releaseLens();
        return;
    }
    setVisible(true);
    if (lastPosition.x != 0 && lastPosition.y != 0) {
        setTopLeftPosition(lastPosition);
    } else if (const juce::Displays::Display *main = desktop.getDisplays().getPrimaryDisplay()) {
        const juce::Rectangle<int> area = main->userArea;
        setTopLeftPosition(area.getX() + area.getWidth() / 2 - getWidth() / 2,
                           area.getY() + area.getHeight() / 2 - getHeight() / 2);
    }
    // The window ignores keys and leaves with the application.
    inactiveHiding = zov_popup::addToDesktopHidingWhenInactive(
        *this, juce::ComponentPeer::windowIgnoresKeyPresses | zov_popup::kHideWhenInactive);
    setAlwaysOnTop(true);
    desktop.addGlobalMouseListener(this);
    updateWithScreenPosition(juce::Desktop::getMousePosition());
}
