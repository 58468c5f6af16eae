// Path objects handed to callers, and what can be asked of a path.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"

#include "zov/sysmem.h"

namespace zov_draw {

// Hands out copies of a context's path as separate objects that live until jgraphics_path_destroy,
// and measures paths. Calls on a path object work in the object's own units, while those on a
// context first map the user's points through U, as its path is in device units, and map extents
// back through the inverse. The join and cap numbers of every stroke become JUCE's here: 0 is
// mitered or butt, 1 curved or rounded, anything else beveled or square.
juce::PathStrokeType stroke_type(double thickness, int join, int cap)
{
    auto j = join == 0 ? juce::PathStrokeType::mitered
             : join == 1 ? juce::PathStrokeType::curved
                         : juce::PathStrokeType::beveled;
    auto c = cap == 0 ? juce::PathStrokeType::butt : cap == 1 ? juce::PathStrokeType::rounded
                                                              : juce::PathStrokeType::square;
    return {static_cast<float>(thickness), j, c};
}

}

namespace {

// How far flattened lines may stray from a curve; shared, so that lengths, points and extents rest
// on the same flattening.
constexpr float tolerance = 0.6f;

void put(double *out, float v)
{
    if (out)
        *out = v;
}

}

juce::Path *jgraphics_juce_path_from_path(t_jpath *path)
{
    return path ? &path->path : nullptr;
}

extern "C" {

t_jpath *jgraphics_copy_path(t_jgraphics *g)
{
    // The copy is in device units and no longer follows the context.
    return new t_jpath{g->path};
}

t_jpath *jgraphics_path_createstroked(t_jpath *p, double thickness, t_jgraphics_line_join join,
                                      t_jgraphics_line_cap cap)
{
    if (!p)
        return nullptr;
    auto *out = new t_jpath;
    zov_draw::stroke_type(thickness, join, cap).createStrokedPath(out->path, p->path, {}, 1.0f);
    return out;
}

void jgraphics_path_destroy(t_jpath *path)
{
    delete path;
}

double jgraphics_path_getlength(t_jpath *path)
{
    return path->path.getLength({}, tolerance);
}

void jgraphics_path_getpointalongpath(t_jpath *path, double distancefromstart, double *x, double *y)
{
    // A distance beyond the end gives the path's last point.
    auto p = path->path.getPointAlongPath(static_cast<float>(distancefromstart), {}, tolerance);
    put(x, p.x);
    put(y, p.y);
}

double jgraphics_path_getnearestpoint(t_jpath *path, double x, double y, double *path_x, double *path_y)
{
    juce::Point<float> nearest;
    // The result is the distance from the start to the nearest point, the kind of value
    // jgraphics_path_getpointalongpath takes.
    float along = path->path.getNearestPoint({static_cast<float>(x), static_cast<float>(y)}, nearest, {}, tolerance);
    put(path_x, nearest.x);
    put(path_y, nearest.y);
    return along;
}

long jgraphics_path_getpathelems(t_jpath *path, t_jgraphics_pathelem **elems)
{
    long count = 0;
    // A first pass counts, so that one block can hold all the elements: a triangle gives a move,
    // two lines and a close, 4 in all.
    for (juce::Path::Iterator it(path->path); it.next();)
        ++count;
    auto *out = static_cast<t_jgraphics_pathelem *>(sysmem_newptrclear(count * sizeof(t_jgraphics_pathelem)));
    long i = 0;
    // Without a block nothing is written, and the caller gets null with a count of 0.
    for (juce::Path::Iterator it(path->path); it.next() && out; ++i) {
        t_jgraphics_pathelem &e = out[i];
        using E = juce::Path::Iterator;
        switch (it.elementType) {
        case E::startNewSubPath:
            e = {it.x1, it.y1, 0, 0, 0, 0, JGRAPHICS_PATH_STARTNEWSUBPATH};
            break;
        case E::lineTo:
            e = {it.x1, it.y1, 0, 0, 0, 0, JGRAPHICS_PATH_LINETO};
            break;
        case E::quadraticTo:
            e = {it.x1, it.y1, it.x2, it.y2, 0, 0, JGRAPHICS_PATH_QUADRATICTO};
            break;
        case E::cubicTo:
            e = {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3, JGRAPHICS_PATH_CUBICTO};
            break;
        case E::closePath:
            // A close has no points; its coordinates stay at the zeros the block was cleared to.
            e.type = JGRAPHICS_PATH_CLOSEPATH;
            break;
        }
    }
    *elems = out;
    return out ? count : 0;
}

long jgraphics_path_intersectsline(t_jpath *path, double x1, double y1, double x2, double y2)
{
    juce::Line<float> line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                           static_cast<float>(y2));
    return path->path.intersectsLine(line, 1.0f) ? 1 : 0;
}

long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2)
{
    zov_draw::map_point(g->state->user, &x1, &y1);
    zov_draw::map_point(g->state->user, &x2, &y2);
    t_jpath view;
    // Swapping lends the path to the object without copying it. The second swap must come before
    // the return, or the context's path would be destroyed with view.
    view.path.swapWithPath(g->path);
    long hit = jgraphics_path_intersectsline(&view, x1, y1, x2, y2);
    view.path.swapWithPath(g->path);
    return hit;
}

int jgraphics_in_fill(t_jgraphics *g, double x, double y)
{
    zov_draw::map_point(g->state->user, &x, &y);
    return g->path.contains(static_cast<float>(x), static_cast<float>(y), 1.0f) ? 1 : 0;
}

void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2)
{
    // A path of moves alone has no segments to flatten, and the loop below would leave its 1e9 and
    // -1e9 start values, so the bounds of the points stand in.
    bool drawn = false;
    for (juce::Path::Iterator it(g->path); it.next();)
        if (it.elementType != juce::Path::Iterator::startNewSubPath &&
            it.elementType != juce::Path::Iterator::closePath) {
            drawn = true;
            break;
        }
    double minx, miny, maxx, maxy;
    if (!drawn) {
        auto b = g->path.getBounds();
        minx = b.getX();
        miny = b.getY();
        maxx = b.getRight();
        maxy = b.getBottom();
    } else {
        minx = miny = 1e9;
        maxx = maxy = -1e9;
        // Flattening measures the curve itself, where getBounds would count control points: a
        // quadratic from (0, 0) to (100, 0) with control (50, 100) reaches y 50, not 100.
        for (juce::PathFlatteningIterator it(g->path, {}, tolerance); it.next();) {
            minx = std::min({minx, double(it.x1), double(it.x2)});
            miny = std::min({miny, double(it.y1), double(it.y2)});
            maxx = std::max({maxx, double(it.x1), double(it.x2)});
            maxy = std::max({maxy, double(it.y1), double(it.y2)});
        }
    }
    zov_draw::map_point(g->state->inverse, &minx, &miny);
    zov_draw::map_point(g->state->inverse, &maxx, &maxy);
    *x1 = minx;
    *y1 = miny;
    *x2 = maxx;
    *y2 = maxy;
}

}
