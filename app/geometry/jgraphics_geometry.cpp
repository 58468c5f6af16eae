// The geometry tests that stand on the toolkit's path and segment
// arithmetic, so that hit tests agree with what the toolkit draws.
#include "zov/jgraphics.h"

#include <juce_graphics/juce_graphics.h>

extern "C" {

long jgraphics_ptinroundedrect(t_pt pt, double cornerwidth, double cornerheight, t_rect rect)
{
    if (!jgraphics_ptinrect(pt, rect))
        return 0;
    // The cross-shaped part away from the corners needs no path.
    if (rect.width >= 2 * cornerwidth && pt.x >= rect.x + cornerwidth && pt.x < rect.x + rect.width - cornerwidth)
        return 1;
    if (rect.height >= 2 * cornerheight && pt.y >= rect.y + cornerheight &&
        pt.y < rect.y + rect.height - cornerheight)
        return 1;
    juce::Path outline;
    outline.addRoundedRectangle(static_cast<float>(rect.x), static_cast<float>(rect.y),
                                static_cast<float>(rect.width), static_cast<float>(rect.height),
                                static_cast<float>(cornerwidth), static_cast<float>(cornerheight));
    return outline.contains(static_cast<float>(pt.x), static_cast<float>(pt.y), 1.0f);
}

long jgraphics_line_intersects_rect(t_pt start, t_pt end, t_rect rect, double *ix, double *iy)
{
    const juce::Line<float> segment(static_cast<float>(start.x), static_cast<float>(start.y),
                                    static_cast<float>(end.x), static_cast<float>(end.y));
    const float x0 = static_cast<float>(rect.x);
    const float y0 = static_cast<float>(rect.y);
    const float x1 = static_cast<float>(rect.x + rect.width);
    const float y1 = static_cast<float>(rect.y + rect.height);
    // Top, left, right, bottom: the order decides which crossing is reported.
    const juce::Line<float> sides[] = {{x0, y0, x1, y0}, {x0, y0, x0, y1}, {x1, y0, x1, y1}, {x0, y1, x1, y1}};
    for (const auto &side : sides) {
        juce::Point<float> crossing;
        bool crossed = segment.intersects(side, crossing);
        // Callers read the point after a miss too: it is the last side's.
        if (ix)
            *ix = crossing.x;
        if (iy)
            *iy = crossing.y;
        if (crossed)
            return 1;
    }
    return 0;
}

}
