// The exported overlay functions: each does nothing without an overlay.
#include "ui/overlays/desktop_ui_component.h"

#include <cmath>

namespace {

// The handle is the component's own address under another type: jdesktopui_new casts it out and
// this casts it back. Both sides must name DesktopUIComponent exactly, since a cast to one of its
// bases would skip the pointer adjustment.
DesktopUIComponent *component(t_jdesktopui *x)
{
    return reinterpret_cast<DesktopUIComponent *>(x);
}

// Halves go up.
int whole(double v)
{
    // The small addend lifts values that rounding error left just under a half: 2.49999999 becomes
    // 3. Halves go up for negatives too, so -2.5 becomes -2.
    return static_cast<int>(std::floor(v + 1.5e-8 + 0.5));
}

juce::Rectangle<int> whole_rect(const t_rect &r)
{
    // Position and size are rounded apart, so the right edge may differ from the rounded sum: x
    // 0.4 and width 1.4 give 0 and 1.
    return {whole(r.x), whole(r.y), whole(r.width), whole(r.height)};
}

} // namespace

extern "C" {

t_jdesktopui *jdesktopui_new(t_object *owner, long flags, t_rect *rect)
{
    const juce::Rectangle<int> bounds = rect ? whole_rect(*rect) : juce::Rectangle<int>();
    return reinterpret_cast<t_jdesktopui *>(new DesktopUIComponent(owner, static_cast<int>(flags), bounds));
}

void jdesktopui_destroy(t_jdesktopui *x)
{
    // Deleting null does nothing, so this needs no check.
    delete component(x);
}

void jdesktopui_setvisible(t_jdesktopui *x, long way)
{
    if (x)
        component(x)->setShowing(way != 0);
}

void jdesktopui_setalwaysontop(t_jdesktopui *x, long way)
{
    if (x)
        component(x)->setAlwaysOnTop(way != 0);
}

void jdesktopui_setrect(t_jdesktopui *x, t_rect *rect)
{
    if (x && rect)
        component(x)->setBounds(whole_rect(*rect));
}

void jdesktopui_getrect(t_jdesktopui *x, t_rect *rect)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    // The rectangle is zeroed before this test, so a caller without an overlay reads an empty one,
    // not stale values.
    if (!x)
        return;
    const auto b = component(x)->getBounds();
    *rect = {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
}

void jdesktopui_setposition(t_jdesktopui *x, double left, double top)
{
    if (x)
        component(x)->setTopLeftPosition(whole(left), whole(top));
}

void jdesktopui_setfadetimes(t_jdesktopui *x, int fade_in_ms, int fade_out_ms)
{
    if (x)
        component(x)->setFadeTimes(fade_in_ms, fade_out_ms);
}

t_jgraphics *jdesktopui_get_jgraphics(t_jdesktopui *x)
{
    return x ? component(x)->currentGraphics() : nullptr;
}

void jdesktopui_redraw(t_jdesktopui *x)
{
    if (x)
        component(x)->repaint();
}

void jdesktopui_redrawrect(t_jdesktopui *x, t_rect *rect)
{
    // Rounds outward so that partly covered pixels are repainted: x 1.2 with width 2 covers 1 to
    // 4, where whole_rect would stop at 3.
    if (x && rect)
        component(x)->repaint(juce::Rectangle<double>(rect->x, rect->y, rect->width, rect->height)
                                  .getSmallestIntegerContainer());
}

}
