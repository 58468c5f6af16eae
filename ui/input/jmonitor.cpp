// Display geometry and scale factors from the toolkit's displays.
#include "zov/jinput.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <cmath>

namespace {

const juce::Displays &displays()
{
    // A reference to the toolkit's own list, fetched anew by each function below so that a changed
    // set of displays is seen.
    return juce::Desktop::getInstance().getDisplays();
}

t_rect rect_of(juce::Rectangle<int> r)
{
    return {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
}

// Truncated toward zero; what an int cannot hold becomes the smallest int.
int truncated(double v)
{
    // Written as a negated test so that NaN, which fails both comparisons, also gives INT_MIN. The
    // limits are one wider than int because truncation brings 2147483647.9 back into range.
    if (!(v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0))
        return INT_MIN;
    return static_cast<int>(v);
}

// To the nearest integer, halves to even.
int nearest_even(double v)
{
    // Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The value must fit an int,
    // as no range is checked here.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

extern "C" {

int jmonitor_getnumdisplays(void)
{
    return displays().displays.size();
}

void jmonitor_getdisplayrect_foralldisplays(long workarea, t_rect *rect)
{
    if (!rect)
        return;
    // Grows into the bounding box of the displays, gaps included: 1920 x 1080 at 0, 0 and 1280 x
    // 1024 at 1920, 0 give 0, 0, 3200, 1080. With no display it stays empty and four zeros are
    // stored.
    juce::Rectangle<int> all;
    bool first = true;
    for (const auto &d : displays().displays) {
        const auto r = workarea ? d.userArea : d.totalArea;
        all = first ? r : all.getUnion(r);
        first = false;
    }
    *rect = rect_of(all);
}

void jmonitor_getdisplayrect_forpoint(long workarea, t_rect *rect, double x, double y)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    const auto *d = displays().getDisplayForPoint({truncated(x), truncated(y)});
    if (d)
        *rect = rect_of(workarea ? d->userArea : d->totalArea);
}

double jmonitor_getdisplayscalefactor(long displayindex)
{
    const auto &all = displays().displays;
    // Compared as a long before the cast to int, so a large index cannot wrap onto a real display.
    if (displayindex < 0 || displayindex >= all.size())
        return 1;
    return all.getReference(static_cast<int>(displayindex)).scale;
}

double jmonitor_getdisplayscalefactor_forpoint(double x, double y)
{
    const auto *d = displays().getDisplayForPoint({truncated(x), truncated(y)});
    return d ? d->scale : 1;
}

// The toolkit's global desktop scale: unscaled positions divided by it.
t_pt jmonitor_scale_pt(double x, double y)
{
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    juce::Point<int> p(nearest_even(x), nearest_even(y));
    // Rounded twice when scaled: at 1.5, x = 10.6 becomes 11, then 7.33, then 7. At a scale of 1
    // the first rounding is the only change.
    if (scale != 1.0f)
        p = (p.toFloat() / scale).roundToInt();
    return {double(p.x), double(p.y)};
}

t_pt jmonitor_unscale_pt(double x, double y)
{
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    juce::Point<int> p(nearest_even(x), nearest_even(y));
    // The same steps with the scale multiplied: 8 at 1.5 gives 12. Because both directions round,
    // a round trip may miss the starting point.
    if (scale != 1.0f)
        p = (p.toFloat() * scale).roundToInt();
    return {double(p.x), double(p.y)};
}

}
