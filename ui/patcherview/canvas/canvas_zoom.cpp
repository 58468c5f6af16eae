// Zoom steps through the view's table, pinches, and the new object box a
// double click on the canvas opens.
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview_internal.h"

#include "zov/attr.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

// The upper end of each band of current zooms; a zoom in band b steps from entry b.
const long k_bands[] = {50, 75, 100, 125, 150, 200, 300};

// The percentage a step through the nine steps goes to from c; c itself when there is none.
long zoom_step_target(const long *k_steps, long c, bool zoomIn)
{
    if (c < 25)
        return zoomIn ? 25 : c;
    if (c > 400)
        return zoomIn ? c : 400;
    if (c > 300)
        return zoomIn ? 400 : 300;
    // c is at most 300 here, so the search stops within the table and b is at most 6.
    long b = 0;
    while (c > k_bands[b])
        ++b;
    // Standing on entry b + 1 already, the step goes one further so that it moves. The highest
    // index is 8, the last of nine.
    if (zoomIn)
        return k_steps[b + 1] == c ? k_steps[b + 2] : k_steps[b + 1];
    // Up to 50 the band is 0 and b - 1 would fall before the table.
    if (c < 51)
        return k_steps[0];
    return k_steps[b] == c ? k_steps[b - 1] : k_steps[b];
}

}

// A zoom other than 0 is the target itself and zoomIn is ignored; 0 asks for one table step. Zooms
// are compared as whole percentages, so a change that rounds away does nothing, nor does a table
// without nine steps.
void patcherview_zoom_aroundpoint(t_object *pv, long zoomIn, const t_pt *point, double zoom)
{
    if (!(zov_target_flags_get() & (0x01 | 0x20)))
        return;
    PatcherComponent *c = pv ? reinterpret_cast<t_patcherview *>(pv)->patchercomponent : nullptr;
    if (!c)
        return;
    const long current = std::lround(patcherview_get_zoomfactor(pv) * 100);
    long target = current;
    if (zoom != 0) {
        target = std::lround(zoom * 100);
    } else {
        long count = 0;
        const long *steps = nullptr;
        patcherview_detail::patcherview_get_zoomtable(reinterpret_cast<t_patcherview *>(pv), &count, &steps);
        if (count == 9 && steps)
            target = zoom_step_target(steps, current, zoomIn != 0);
    }
    if (target == current)
        return;
    if (point)
        c->ZoomTo(target / 100.0, {point->x, point->y});
    else
        c->ZoomTo(target / 100.0);
}

void PatcherComponent::mouseMagnify(const juce::MouseEvent &e, float scale)
{
    if (getLocked() || !patcherView)
        return;
    const double now = canvasClock();
    // Events within a second build on the unsnapped zoom, so small movements add up even while the
    // view holds at a snapped value. After a pause the view's own zoom is the start.
    const double base = now - lastMagnifyTime > 1000 ? patcherview_get_zoomfactor(patcherView) : lastMagnifyZoom;
    const double z = scale * base;
    const double whole = std::floor(2 * z);
    // Holds just above each half step: 1.08 gives 0.16 < 0.216 and snaps to 1, while 1.3 gives 0.6
    // and stays.
    const double snapped = 2 * z - whole < 0.2 * z ? whole / 2 : z;
    const juce::Point<double> p = componentPositionToCanvas(e.eventComponent, e.position);
    const t_pt at{p.x, p.y};
    patcherview_zoom_aroundpoint(patcherView, snapped > 1, &at, snapped);
    lastMagnifyZoom = z;
    lastMagnifyTime = now;
}

void PatcherComponent::showObjectPalette(const juce::MouseEvent &e)
{
    if (!patcherView)
        return;
    juce::Point<double> p = componentPositionToCanvas(e.eventComponent, e.position);
    if (viewLong("gridsnap") && patcher)
        jpatcher_snappointtogrid(patcher, &p.x, &p.y);
    if (patcher && object_attr_getlong(patcher, gensym("integercoordinates")))
        p = {std::round(p.x), std::round(p.y)};
    // A point at exactly the origin is replaced by the middle of the visible canvas.
    if (p.x == 0 && p.y == 0)
        p = getVisibleCanvasRect().getCentre();
    patcherview_detail::patcherview_inserttextobj_autocomplete(reinterpret_cast<t_patcherview *>(patcherView), 0, nullptr, {p.x, p.y}, 0);
}
