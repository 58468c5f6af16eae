/*
 * Two ways of showing a device's content inside a host: one component hung into a native window,
 * one placed on the desktop under a native view. Both ask the owner for its content component,
 * attach it as a child without owning it, and size it from the record's eight device rectangles.
 * Placement always passes through takeDeviceRects, which also pushes the scale factor to the owner
 * as its zoom. The window variant moves itself to the visible part and shifts the content behind
 * it; the view variant takes the full device size.
 */
#include "ui/window/dovawind_component.h"

#include "app/platform/device_holder.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Converting a float outside the int range is undefined in C++, so the range is tested before the
// cast. The tests are negated so that NaN, which fails each comparison, leaves at the first one
// with the lowest int.
int clamp_edge(float v) noexcept
{
    constexpr float lo = static_cast<float>(std::numeric_limits<int>::min());
    // The largest int has no exact float and rounds up to 2147483648, so a value equal to hi must
    // not reach the cast; the strict test below keeps it out.
    constexpr float hi = static_cast<float>(std::numeric_limits<int>::max());
    if (!(v > lo))
        return std::numeric_limits<int>::min();
    if (!(v < hi))
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Rounds so that a partly covered pixel on the right or bottom still counts. With x 10.5 and w
// 20.2, left is 10, right is 31 (30.7 raised) and the width 21. Truncation goes towards zero, so
// -0.5 becomes 0.
juce::Rectangle<int> edges(float x, float y, float w, float h) noexcept
{
    const int left = clamp_edge(std::trunc(x));
    const int top = clamp_edge(std::trunc(y));
    const int right = clamp_edge(std::ceil(x + w));
    const int bottom = clamp_edge(std::ceil(y + h));
    // Widths past the 32-bit range are cut, never wrapped.
    const auto span = [](int a, int b) {
        // Widened before subtracting, since the distance between two ints may not fit an int; a
        // right edge left of the left one gives width 0.
        const long long d = static_cast<long long>(b) - a;
        return static_cast<int>(std::clamp<long long>(d, 0, std::numeric_limits<int>::max()));
    };
    return {left, top, span(left, right), span(top, bottom)};
}

}

juce::Rectangle<int> dovawind_visible_bounds(const t_atom_long r[8]) noexcept
{
    // The visible part is relative to the device, so the offsets add up: a device at 100, 50 with
    // a visible part at 20, 0 sized 300 by 200 gives 120, 50, 300, 200.
    return edges(static_cast<float>(r[0] + r[4]), static_cast<float>(r[1] + r[5]), static_cast<float>(r[6]),
                 static_cast<float>(r[7]));
}

DovaDeviceComponent::DovaDeviceComponent(t_dovawind *x) : record(x), owner(x->assoc), eventContext(this)
{
    eventContext.eventContextParam = x;
    // Promises the toolkit that paint covers each pixel, which holds because the fill there has
    // alpha 1.
    setOpaque(true);
    setBroughtToFrontOnMouseClick(true);
}

void DovaDeviceComponent::paint(juce::Graphics &g)
{
    double c[4] = {1.0, 1.0, 1.0, 1.0};
    // Fewer than three values may have overwritten part of c, so all three channels go back to
    // white.
    if (!owner || object_attr_getdouble_array(owner, gensym("bgcolor"), 4, c) < 3)
        c[0] = c[1] = c[2] = 1.0;
    g.fillAll(juce::Colour::fromFloatRGBA(static_cast<float>(c[0]), static_cast<float>(c[1]),
                                          static_cast<float>(c[2]), 1.0f));
}

void DovaDeviceComponent::focusOfChildComponentChanged(FocusChangeType)
{
    // Focus in a child counts too, so a move between two children sends 1 again, not 0.
    if (owner)
        object_method(owner, gensym("activate"), reinterpret_cast<void *>(hasKeyboardFocus(true) ? 1 : 0));
}

juce::Component *DovaDeviceComponent::askContent() const
{
    // The owner writes its answer through this pointer; c stays null if nothing is written. The
    // cast back is valid only if the owner stored a juce::Component pointer.
    void *c = nullptr;
    if (owner)
        object_method(owner, gensym("getcomponent"), &c);
    return static_cast<juce::Component *>(c);
}

bool DovaDeviceComponent::takeDeviceRects() const
{
    if (!owner)
        return false;
    // The zoom is set even when the rectangles then turn out incomplete.
    object_attr_setfloat(owner, _sym_zoomfactor, record->scalefactor);
    t_atom_long r[8] = {};
    // Only the count matters here; after true, the callers read the values from the record itself.
    return object_attr_getlong_array(&record->ob, gensym("devicerects"), 8, r) == 8;
}

DovaDeviceWindowComponent::DovaDeviceWindowComponent(t_dovawind *x) : DovaDeviceComponent(x)
{
}

// Hidden first, so that the holder window in the host goes with it.
DovaDeviceWindowComponent::~DovaDeviceWindowComponent()
{
    makeInvisible();
}

void DovaDeviceWindowComponent::makeVisible(void *nativeWindow)
{
    juce::Component *c = askContent();
    // A component already showing is taken down first, which detaches the old content, and the
    // owner is then asked afresh.
    if (c && isVisible()) {
        makeInvisible();
        c = askContent();
    }
    if (c) {
        content = c;
        // A provisional size, which stands if the rectangles are not complete. The content is
        // added hidden and shown only after placement.
        c->setBounds(0, 0, getWidth(), getHeight());
        addChildComponent(c);
        updateDeviceRects();
        c->setVisible(true);
    }
    // Without a native window there is nothing to attach to: the component
    // never becomes a window of its own.
    if (nativeWindow)
        AddAsChildWindow(this, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(nativeWindow)));
}

void DovaDeviceWindowComponent::makeInvisible()
{
    // The holder in the host window lets go of the component once it is hidden.
    setVisible(false);
    if (isOnDesktop())
        removeFromDesktop();
    // Detached, not deleted. The safe pointer is null if the content has already been destroyed
    // elsewhere.
    if (content != nullptr)
        removeChildComponent(content.getComponent());
    content = nullptr;
}

void DovaDeviceWindowComponent::updateDeviceRects()
{
    if (!takeDeviceRects())
        return;
    const t_atom_long *r = record->devicerects;
    setBounds(dovawind_visible_bounds(r));
    // The content keeps the full device size and slides left and up by the visible offset. With an
    // offset of 20 and a width of 500 it lies at x -20, so device column 20 meets this component's
    // left edge.
    if (content != nullptr)
        content->setBounds(edges(static_cast<float>(-r[4]), static_cast<float>(-r[5]), static_cast<float>(r[2]),
                                 static_cast<float>(r[3])));
}

void DovaDeviceWindowComponent::setDeviceRects(int x, int y, int width, int height, int, int, int, int)
{
    setBounds(x, y, width, height);
}

void DovaDeviceWindowComponent::UnselectDevice()
{
    // Without focus inside there is nothing to hand back, and the parent window is left alone.
    if (hasKeyboardFocus(true))
        MakeParentKeyWindow(this);
}

DovaDeviceViewComponent::DovaDeviceViewComponent(t_dovawind *x) : DovaDeviceComponent(x)
{
}

DovaDeviceViewComponent::~DovaDeviceViewComponent()
{
    // Needed here because this variant's makeInvisible leaves the content attached.
    if (content != nullptr)
        removeChildComponent(content.getComponent());
    makeInvisible();
}

void DovaDeviceViewComponent::makeVisible(void *nativeView)
{
    // Leaves any earlier native parent first, so a call with a null view amounts to a detach.
    if (isOnDesktop())
        removeFromDesktop();
    if (!nativeView || !owner)
        return;
    addToDesktop(0, nativeView);
    setVisible(true);
    // The content survives makeInvisible, so the owner is asked again only when there is none or
    // it has been destroyed.
    if (content == nullptr) {
        juce::Component *c = askContent();
        if (!c)
            return;
        content = c;
        c->setBounds(0, 0, getWidth(), getHeight());
        addAndMakeVisible(c);
    }
    updateDeviceRects();
}

void DovaDeviceViewComponent::makeInvisible()
{
    if (isOnDesktop())
        removeFromDesktop();
}

void DovaDeviceViewComponent::updateDeviceRects()
{
    if (!takeDeviceRects())
        return;
    const t_atom_long *r = record->devicerects;
    // Only the device's width and height are used; its position and visible part play no role in
    // this variant.
    const juce::Rectangle<int> size = edges(0.0f, 0.0f, static_cast<float>(r[2]), static_cast<float>(r[3]));
    setSize(size.getWidth(), size.getHeight());
    if (content != nullptr)
        content->setBounds(size);
}

void DovaDeviceViewComponent::setDeviceRects(int, int, int width, int height, int, int, int, int)
{
    setBounds(0, 0, width, height);
}
