/*
 * Paints a patcher view's background and passes input on to its patcher component. It keeps no
 * state but a reference to that owner, so colours, zoom and device size are asked for afresh on
 * each paint. A locked view ends after its background; an unlocked one goes on with the shading
 * outside the device area, the grid and then the device outline, in that order. Rectangles in
 * canvas units go through the owner's canvasToContent before they are drawn. The focus traverser
 * at the end follows links between boxes and falls back to the content or the owner when a link
 * leads nowhere.
 */
#include "ui/patcherview/component/patcher_content_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/editing/patchermessages/patcher_editor.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

juce::Colour colour_of(const t_jrgba &c)
{
    return juce_color_from_jrgba(&c);
}

// The editing background, white when the patcher has none.
juce::Colour editing_colour(t_object *patcher)
{
    t_jrgba c{1, 1, 1, 1};
    if (!patcher || jpatcher_get_editing_bgcolor(patcher, &c) != ERR_NONE)
        c = {1, 1, 1, 1};
    return colour_of(c);
}

// The locked background, the editing one when the patcher has none.
t_jrgba locked_colour(t_object *patcher)
{
    // The bgcolor is read into its own variable, so a failed call cannot disturb the editing
    // colour already in place.
    t_jrgba c{}, locked{};
    jrgba_from_juce_color(editing_colour(patcher), &c);
    if (patcher && jpatcher_get_bgcolor(patcher, &locked) == ERR_NONE)
        c = locked;
    return c;
}

// Zero stands for a missing object as well as for an unset size; getDeviceArea treats both alike.
double float_attr(t_object *x, const char *name)
{
    return x ? object_attr_getfloat(x, S(name)) : 0;
}

}

PatcherContentComponent::PatcherContentComponent(PatcherComponent &o) : owner(o)
{
    // Not opaque: a translucent background, or a holder that draws the
    // rounded background itself, shows what lies behind.
    setOpaque(false);
    // Without this the component would not take the focus itself and its keyPressed would not get
    // the keys.
    setWantsKeyboardFocus(true);
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
}

PatcherContentComponent::~PatcherContentComponent() = default;

// Only the front view of an opaque window fills without transparency.
bool PatcherContentComponent::forcesOpaqueFill() const
{
    // A component that is its own top level sits in no window, so there is nothing to be opaque
    // for.
    const juce::Component *top = getTopLevelComponent();
    if (!top || top == this || !top->isOpaque())
        return false;
    const auto *frame = findParentComponentOfClass<PatcherFrameComponent>();
    t_object *active = frame ? frame->getActivePatcherview() : nullptr;
    // Stays null when the frame has no active view or that view lacks the method, and the
    // comparison below then fails. A view embedded in a box of the same window is not the active
    // one either, so it keeps its transparency.
    juce::Component *shown = nullptr;
    if (active && zgetfn(active, S("patchercomponent")))
        object_method(active, S("patchercomponent"), &shown);
    return shown == &owner;
}

juce::Colour PatcherContentComponent::getBackgroundColour() const
{
    const juce::Colour c = owner.getLocked() ? colour_of(locked_colour(owner.patcher)) : editing_colour(owner.patcher);
    return forcesOpaqueFill() ? c.withAlpha(1.0f) : c;
}

juce::Colour PatcherContentComponent::getEmbeddedBackgroundColour() const
{
    // The locked colour is the starting value, which the override call receives by address and may
    // replace.
    t_jrgba c = locked_colour(owner.patcher);
    jpatcher_bgcolor_override(owner.patcher, &c);
    return forcesOpaqueFill() ? colour_of(c).withAlpha(1.0f) : colour_of(c);
}

juce::Rectangle<int> PatcherContentComponent::getDeviceArea() const
{
    t_object *patcher = owner.patcher;
    // The device area belongs to the mode the patcher opens in: a patcher that opens in
    // presentation shows none while its patching view is displayed.
    if (!patcher || owner.isRenderingSnapshot() ||
        owner.getPresentation() != (object_attr_getlong(patcher, S("openinpresentation")) != 0))
        return {};
    t_rect open{};
    object_attr_get_rect(patcher, S("openrect"), &open);
    const double dw = float_attr(patcher, "devicewidth"), dh = float_attr(patcher, "deviceheight");
    // With no size given at all the device is the whole content, so nothing is shaded and the
    // outline falls just outside the visible bounds.
    if (dw <= 0 && dh <= 0 && open.width <= 0 && open.height <= 0)
        return getLocalBounds();
    // Each axis is settled by itself. A device width of 320, no device height and an open
    // rectangle of 600 by 400 give 320 by 400.
    const double w = dw != 0 ? dw : std::max(0.0, open.width), h = dh != 0 ? dh : std::max(0.0, open.height);
    const juce::Point<double> origin = owner.canvasToContent({0, 0});
    juce::Point<double> far = owner.canvasToContent({w, h});
    // An axis still without a size runs to the edge of the content, so a device with just a width
    // becomes a full-height strip.
    if (w == 0)
        far.x = getWidth();
    if (h == 0)
        far.y = getHeight();
    return juce::Rectangle<double>(origin, far).toNearestInt();
}

void PatcherContentComponent::paint(juce::Graphics &g)
{
    const juce::Colour background = getBackgroundColour();
    if (owner.getLocked()) {
        // A view without a holder shows its patcher inside a box, whose
        // background mode decides the colour; a holder with round corners
        // draws the background itself.
        t_object *view = owner.patcherView;
        // A view without the getholder method leaves this null and is treated as embedded.
        t_object *holder = nullptr;
        if (view && zgetfn(view, S("getholder")))
            object_method(view, S("getholder"), &holder);
        if (!holder) {
            g.fillAll(getEmbeddedBackgroundColour());
            return;
        }
        // Nothing is filled here, which works because the component is not opaque and the holder's
        // own drawing shows through.
        if (object_attr_getfloat(holder, S("bordercornersize")) != 0)
            return;
        g.fillAll(background);
        return;
    }
    g.fillAll(background);
    const juce::Rectangle<int> device = getDeviceArea();
    if (!device.isEmpty()) {
        // Subtracting the device from the bounds leaves the surrounding strips, which are filled
        // in a slightly contrasting shade.
        juce::RectangleList<int> outside(getLocalBounds());
        outside.subtract(device);
        g.setColour(background.contrasting(0.05f));
        g.fillRectList(outside);
    }
    // The grid comes after the shading, which would otherwise cover it, and before the outline, so
    // that the outline stays unbroken.
    paintGridDirect(g);
    if (!device.isEmpty()) {
        // Growing the rectangle by one pixel puts the line around the device instead of over its
        // outermost pixels.
        const juce::Rectangle<int> outline = device.expanded(1);
        g.setColour(background.contrasting(0.7f));
        g.drawRect(outline.withSize(std::max(0, outline.getWidth()), std::max(0, outline.getHeight())), 1);
    }
}

void PatcherContentComponent::paintGridDirect(juce::Graphics &g)
{
    t_object *patcher = owner.patcher;
    double sx = 0, sy = 0;
    if (!patcher || jpatcher_get_gridsize(patcher, &sx, &sy) != ERR_NONE)
        return;
    const double zoom = owner.getZoomFactor();
    // Grid steps are in canvas units, so 15 at a zoom of 2 is a line or dot every 30 pixels.
    const float gx = static_cast<float>(sx * zoom), gy = static_cast<float>(sy * zoom);
    // A step of zero would keep the line loops below from ending. Writing the test as not greater
    // than zero catches NaN as well.
    if (!(gx > 0) || !(gy > 0) || !std::isfinite(gx) || !std::isfinite(gy))
        return;
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    const juce::Colour base = editing_colour(patcher);
    const bool lines = owner.patcherView && object_attr_getlong(owner.patcherView, S("grid")) != 0;
    if (lines) {
        g.setColour(base.contrasting(0.1f));
        // Positions are the index times the step, not a running sum, so rounding errors do not
        // build up across a wide view.
        for (int i = 0; i * gx < W; ++i)
            g.fillRect(juce::Rectangle<float>(i * gx, 0, 1, H));
        for (int j = 0; j * gy < H; ++j)
            g.fillRect(juce::Rectangle<float>(0, j * gy, W, 1));
        return;
    }
    const juce::Rectangle<int> clip = g.getClipBounds();
    if (clip.isEmpty())
        return;
    // Only the dots touching the clip: a fine grid far out holds millions.
    const auto first = [](int edge, float step) { return std::max(0, static_cast<int>(std::floor((edge - 1) / step))); };
    // The end index is exclusive, and the edge is limited to the component's size so that no dots
    // are counted beyond it.
    const auto past = [](int edge, float step, float size) {
        return static_cast<int>(std::ceil(std::min(static_cast<float>(edge), size) / step));
    };
    // The range is a close estimate and the loops test each dot exactly. For a clip from 31 to 100
    // and a step of 15 it runs from 2 up to but not including 7; the dot at 30 ends where the clip
    // begins and is dropped, leaving 45, 60, 75 and 90.
    const int i0 = first(clip.getX(), gx), i1 = past(clip.getRight(), gx, W);
    const int j0 = first(clip.getY(), gy), j1 = past(clip.getBottom(), gy, H);
    if (i1 <= i0 || j1 <= j0)
        return;
    juce::RectangleList<float> dots;
    dots.ensureStorageAllocated((i1 - i0) * (j1 - j0));
    for (int j = j0; j < j1; ++j) {
        const float y = j * gy;
        if (!(y + 1 > clip.getY() && y < clip.getBottom() && y < H))
            continue;
        for (int i = i0; i < i1; ++i) {
            const float x = i * gx;
            // Dots are added without merging because the list would otherwise compare each new one
            // with those already there.
            if (x + 1 > clip.getX() && x < clip.getRight() && x < W)
                dots.addWithoutMerging({x, y, 1, 1});
        }
    }
    g.setColour(base.contrasting(0.2f));
    g.fillRectList(dots);
}

void PatcherContentComponent::resized()
{
    // Every layer covers the whole content, so layers and content share one coordinate system.
    for (int i = 0; i < getNumChildComponents(); ++i)
        getChildComponent(i)->setBounds(getLocalBounds());
}

void PatcherContentComponent::paintOverChildren(juce::Graphics &g)
{
    // The fill is drawn after the white outline and covers it too, so the edge shows only as far
    // as the selection colour is translucent.
    if (owner.isRubberBandActive()) {
        const juce::Rectangle<int> band = owner.getRubberBandRect();
        g.setColour(juce::Colours::white);
        g.drawRect(band, 1);
        g.setColour(patchercomponent_statics().box_selectioncolor);
        g.fillRect(band);
    }
    t_object *view = owner.patcherView;
    // The owner's dragactive property reads as false when it was never set, so no frame is drawn
    // outside a drag.
    if (view && static_cast<bool>(owner.getProperties()["dragactive"]) && zgetfn(view, S("getvisiblecanvasrect"))) {
        t_rect r{};
        object_method(view, S("getvisiblecanvasrect"), &r);
        const juce::Point<double> a = owner.canvasToContent({r.x, r.y});
        const juce::Point<double> b = owner.canvasToContent({r.x + r.width, r.y + r.height});
        g.setColour(juce::Colour(0xFF0000CD).withAlpha(0.25f));
        g.drawRect(juce::Rectangle<double>(a, b).toFloat(), 6.0f);
    }
}

void PatcherContentComponent::mouseEnter(const juce::MouseEvent &e)
{
    // This and the other mouse handlers pass the event on unchanged, so its position is still
    // relative to the content, not to the owner.
    owner.mouseEnter(e);
}

void PatcherContentComponent::mouseExit(const juce::MouseEvent &e)
{
    owner.mouseExit(e);
}

void PatcherContentComponent::mouseDown(const juce::MouseEvent &e)
{
    owner.mouseDown(e);
}

void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e)
{
    owner.mouseDrag(e);
}

void PatcherContentComponent::mouseUp(const juce::MouseEvent &e)
{
    owner.mouseUp(e);
}

void PatcherContentComponent::mouseMove(const juce::MouseEvent &e)
{
    owner.mouseMove(e);
}

void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e)
{
    owner.mouseDoubleClick(e);
}

void PatcherContentComponent::mouseMagnify(const juce::MouseEvent &e, float scale)
{
    owner.mouseMagnify(e, scale);
}

bool PatcherContentComponent::keyPressed(const juce::KeyPress &key)
{
    // The owner's answer is returned as it is, because it decides whether the key counts as used
    // or is offered to the parent components.
    return owner.keyPressedFromContentComponent(key);
}

bool PatcherContentComponent::keyStateChanged(bool)
{
    // The argument is ignored and the owner is told false in either case. Returning false leaves
    // the change open to other components.
    owner.keyStateChangedFromContentComponent(false);
    return false;
}

std::unique_ptr<juce::ComponentTraverser> PatcherContentComponent::createKeyboardFocusTraverser()
{
    // Components inside the layers that make no traverser of their own ask their parents for one,
    // so moving the focus from a box ends up here.
    return std::make_unique<PatcherKeyboardFocusTraverser>(owner);
}

juce::String PatcherContentComponent::getTooltip()
{
    return owner.getTooltip();
}

int PatcherContentComponent::getDelayBeforeTipAppears()
{
    return owner.getDelayBeforeTipAppears();
}

void PatcherContentComponent::updateTooltipBounds(const juce::String &text, juce::Point<int> position,
                                                  juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    owner.updateTooltipBounds(text, position, parentArea, bounds);
}

// The component the box's attribute names (scripting name, else box id),
// or null for any missing piece.
juce::Component *PatcherKeyboardFocusTraverser::follow(juce::Component *current, const char *attribute) const
{
    // Links between boxes count in a locked view only; in an unlocked one both directions use
    // their fallback.
    if (!current || !owner.getLocked() || !owner.patcher)
        return nullptr;
    // The focused component has to be the box's component itself. Anything else gives null and no
    // link is followed.
    auto *from = dynamic_cast<BoxComponent *>(current);
    t_object *box = from ? from->getObject() : nullptr;
    t_symbol *name = box ? object_attr_getsym(box, S(attribute)) : nullptr;
    // Symbols are unique for their text, so names are compared by pointer here and in the searches
    // below.
    if (!name || name == S(""))
        return nullptr;
    t_object *target = nullptr;
    // Two passes give scripting names priority: a box whose name matches wins over an earlier box
    // whose id matches. Within a pass the first match in the patcher's order is taken, and the
    // second pass is skipped once a target is found.
    for (t_object *b = jpatcher_get_firstobject(owner.patcher); b && !target; b = jbox_get_nextobject(b))
        if (jbox_get_varname(b) == name)
            target = b;
    for (t_object *b = jpatcher_get_firstobject(owner.patcher); b && !target; b = jbox_get_nextobject(b))
        if (jbox_get_id(b) == name)
            target = b;
    BoxComponent *to = target ? owner.getBoxComponent(target) : nullptr;
    // A target that does not accept keyboard focus counts as no link, so the focus is not sent
    // where it cannot stay.
    return to && to->getWantsKeyboardFocus() ? to : nullptr;
}

juce::Component *PatcherKeyboardFocusTraverser::getNextComponent(juce::Component *current)
{
    juce::Component *to = follow(current, "nextfocus");
    // Going forward without a usable link returns the focus to the content component, which still
    // receives the view's keys.
    return to ? to : owner.getContentComponent();
}

juce::Component *PatcherKeyboardFocusTraverser::getPreviousComponent(juce::Component *current)
{
    juce::Component *to = follow(current, "prevfocus");
    // Going backward the fallback is the patcher component itself, not its content.
    return to ? to : &owner;
}
