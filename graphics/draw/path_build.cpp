// Building the current path: points, curves and shapes. The path holds
// device coordinates: user points pass through U on the way in.
#include "graphics/draw/draw_records.h"

#include <cmath>

namespace {

// Collects the context's path in device units, so a later change of U does not move points already
// added. Single points are mapped on the way in, and relative calls bring the current position
// back through the inverse, which therefore has to match U. Shapes such as rectangles and bubbles
// are built whole in user units and then appended through U; arcs instead take the whole path back
// to user units for a moment, as they may join onto its last point.
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float half_pi = juce::MathConstants<float>::halfPi;

juce::Point<float> mapped(t_jgraphics *g, double x, double y)
{
    zov_draw::map_point(g->state->user, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// The current position in user units, moved by (dx, dy), back in device units.
juce::Point<float> relative(t_jgraphics *g, juce::Point<float> from, double dx, double dy)
{
    // The offset is in user units, so it cannot be added to a device position. Under a U that
    // scales by 2, device (20, 20) is user (10, 10); moving by (5, 0) gives (15, 10), which is
    // device (30, 20).
    double x = from.x;
    double y = from.y;
    zov_draw::map_point(g->state->inverse, &x, &y);
    return mapped(g, x + dx, y + dy);
}

void append_user(t_jgraphics *g, const juce::Path &p)
{
    g->path.addPath(p, g->state->user);
}

float f(double v)
{
    return static_cast<float>(v);
}

// The kinds differ in direction and limit: negative runs backwards for at most one turn, oval
// forwards for at most one, pie forwards for at most 1.25, and arc forwards without a limit.
enum class arc_kind { arc, negative, oval, pie };

// Adds an arc in user units; `box` is the arc's bounding box.
void add_arc(t_jgraphics *g, arc_kind kind, juce::Rectangle<float> box, double a1, double a2, double inner)
{
    constexpr double two_pi = juce::MathConstants<double>::twoPi;
    if (kind == arc_kind::negative) {
        // The end moves by whole turns until it no longer lies after the start: 0 to π/2 becomes 0
        // to -3π/2, three quarters of a turn backwards.
        while (a1 < a2)
            a2 -= two_pi;
        if (a1 - a2 > two_pi)
            a2 = a1 - two_pi;
    } else {
        // Going forwards, 3π/2 to 0 becomes 3π/2 to 2π, a quarter turn.
        while (a1 > a2)
            a2 += two_pi;
        if (kind == arc_kind::oval && a2 - a1 > two_pi)
            a2 = a1 + two_pi;
        if (kind == arc_kind::pie && a2 - a1 > 2.5 * juce::MathConstants<double>::pi)
            a2 = a1 + 2.5 * juce::MathConstants<double>::pi;
    }
    // JUCE measures angles clockwise from the top, the interface from the positive x axis, so 0
    // here is π/2 there.
    float from = f(a1) + half_pi;
    float to = f(a2) + half_pi;
    // JUCE's isEmpty() counts a lone move as empty; a move must be joined.
    bool start_new = !juce::Path::Iterator(g->path).next();
    const juce::AffineTransform &u = g->state->user;
    bool plain = u.isIdentity();
    // The arc is added in user units and mapped with the rest, so a skewed U shapes it correctly.
    // An identity U skips the trip there and back.
    if (!plain)
        g->path.applyTransform(g->state->inverse);
    if (kind == arc_kind::pie)
        g->path.addPieSegment(box, from, to, f(inner));
    else
        g->path.addArc(box.getX(), box.getY(), box.getWidth(), box.getHeight(), from, to, start_new);
    if (!plain)
        g->path.applyTransform(u);
}

juce::Rectangle<float> circle_box(double xc, double yc, double rx, double ry)
{
    return {f(xc - rx), f(yc - ry), f(2 * rx), f(2 * ry)};
}

}

extern "C" {

void jgraphics_new_path(t_jgraphics *g)
{
    g->path.clear();
}

void jgraphics_close_path(t_jgraphics *g)
{
    g->path.closeSubPath();
}

void jgraphics_move_to(t_jgraphics *g, double x, double y)
{
    g->path.startNewSubPath(mapped(g, x, y));
}

void jgraphics_line_to(t_jgraphics *g, double x, double y)
{
    g->path.lineTo(mapped(g, x, y));
}

void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3)
{
    g->path.cubicTo(mapped(g, x1, y1), mapped(g, x2, y2), mapped(g, x3, y3));
}

void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy)
{
    g->path.startNewSubPath(relative(g, g->path.getCurrentPosition(), dx, dy));
}

void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy)
{
    g->path.lineTo(relative(g, g->path.getCurrentPosition(), dx, dy));
}

void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3)
{
    // All three offsets count from the start of the curve, not from one another.
    juce::Point<float> from = g->path.getCurrentPosition();
    g->path.cubicTo(relative(g, from, dx1, dy1), relative(g, from, dx2, dy2), relative(g, from, dx3, dy3));
}

void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y)
{
    // JUCE gives the device origin for an empty path, which a translated U turns into a user point
    // other than (0, 0).
    juce::Point<float> p = g->path.getCurrentPosition();
    *x = p.x;
    *y = p.y;
    zov_draw::map_point(g->state->inverse, x, y);
}

void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height)
{
    // Sorting the corners keeps the direction of travel the same for negative sizes, which
    // non-zero winding depends on: x 10 with width -4 runs from 6 to 10.
    float x0 = f(std::min(x, x + width));
    float x1 = f(std::max(x, x + width));
    float y0 = f(std::min(y, y + height));
    float y1 = f(std::max(y, y + height));
    juce::Path p;
    p.startNewSubPath(x0, y0);
    p.lineTo(x1, y0);
    p.lineTo(x1, y1);
    p.lineTo(x0, y1);
    p.closeSubPath();
    append_user(g, p);
}

void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height, double ovalwidth,
                                 double ovalheight)
{
    // The oval sizes are whole diameters, held between 0 and the body's size; if either ends at 0,
    // both do and the corners are square.
    double oh = std::max(0.0, std::min(height, ovalheight));
    double ow = std::max(0.0, std::min(width, ovalwidth));
    bool round = ow > 0 && oh > 0;
    if (!round)
        ow = oh = 0;
    float fx = f(x), fy = f(y), w = f(width), h = f(height), fw = f(ow), fh = f(oh);
    juce::Path p;
    p.startNewSubPath(fx, fy + fh / 2);
    auto corner = [&](float bx, float by, float from, float cx, float cy) {
        if (round)
            p.addArc(bx, by, fw, fh, from, from + half_pi, false);
        else
            p.lineTo(cx, cy);
    };
    corner(fx, fy, 3 * half_pi, fx, fy);
    // Ovals as wide as the body leave no straight part. Otherwise, with w 100 and fw 20, the line
    // ends at fx + 10 + 80, where the next corner starts.
    if (w - fw > 0)
        p.lineTo(fx + fw / 2 + (w - fw), fy);
    corner(fx + w - fw, fy, 0, fx + w, fy);
    if (h - fh > 0)
        p.lineTo(fx + w, fy + fh / 2 + (h - fh));
    corner(fx + w - fw, fy + h - fh, half_pi, fx + w, fy + h);
    if (w - fw > 0)
        p.lineTo(fx + fw / 2, fy + h);
    corner(fx, fy + h - fh, pi, fx, fy + h);
    p.closeSubPath();
    append_user(g, p);
}

void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Path p;
    p.addEllipse(f(x), f(y), f(width), f(height));
    append_user(g, p);
}

void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height)
{
    g->path.startNewSubPath(f(x + width / 2), f(y));
    g->path.addArc(f(x), f(y), f(width), f(height), 0, 2 * pi, true);
    g->path.closeSubPath();
}

void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3)
{
    juce::Path p;
    p.addTriangle(f(x1), f(y1), f(x2), f(y2), f(x3), f(y3));
    append_user(g, p);
}

void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2)
{
    add_arc(g, arc_kind::arc, circle_box(xc, yc, radius, radius), angle1, angle2, 0);
}

void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2)
{
    add_arc(g, arc_kind::negative, circle_box(xc, yc, radius, radius), angle1, angle2, 0);
}

void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                       double angle2)
{
    add_arc(g, arc_kind::oval, circle_box(xc, yc, radiusx, radiusy), angle1, angle2, 0);
}

void jgraphics_piesegment(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2,
                          double innercircleproportionalsize)
{
    add_arc(g, arc_kind::pie, circle_box(xc, yc, radius, radius), angle1, angle2, innercircleproportionalsize);
}

void jgraphics_bubble(t_jgraphics *g, double bodyx, double bodyy, double bodywidth, double bodyheight,
                      double cornersize, double arrowtipx, double arrowtipy, t_jgraphics_bubble_side whichside,
                      double arrowedgeprop, double arrowwidth)
{
    if (!(bodywidth > 1 && bodyheight > 1))
        return;
    float x = f(bodyx), y = f(bodyy), w = f(bodywidth), h = f(bodyheight);
    // The radius stops at half the shorter side, so that neighbouring corners cannot overlap.
    float cr = std::min({f(cornersize), w / 2, h / 2});
    float d = 2 * cr;
    float p = f(arrowedgeprop);
    // The arrow's base fits between the corners, and p from 0 to 1 slides it along the room left
    // over. With w 100, cr 10, arrow width 20 and p 0.5, bw is 20 and hx is x + 10 + 60 * 0.5 = x
    // + 40, which centres the base.
    float bw = std::min(w - d, f(arrowwidth));
    float hx = x + cr + std::max(0.0f, (w - (bw + d)) * p);
    float bh = std::min(h - d, f(arrowwidth));
    float vy = y + cr + std::max(0.0f, (h - (bh + d)) * p);
    juce::Point<float> tip{f(arrowtipx), f(arrowtipy)};
    juce::Path b;
    // The outline runs clockwise, so the bottom and left sides pass their base points in reverse
    // order.
    auto arrow = [&](float ax, float ay, float cx, float cy) {
        b.lineTo(ax, ay);
        b.lineTo(tip);
        b.lineTo(cx, cy);
    };
    auto corner = [&](float bx, float by, float from) {
        if (cr > 0)
            b.addArc(bx, by, d, d, from, from + half_pi, false);
    };
    b.startNewSubPath(x + cr, y);
    if (whichside == JGRAPHICS_BUBBLE_SIDE_TOP)
        arrow(hx, y, hx + bw, y);
    b.lineTo(x + w - cr, y);
    corner(x + w - d, y, 0);
    if (whichside == JGRAPHICS_BUBBLE_SIDE_RIGHT)
        arrow(x + w, vy, x + w, vy + bh);
    b.lineTo(x + w, y + h - cr);
    corner(x + w - d, y + h - d, half_pi);
    if (whichside == JGRAPHICS_BUBBLE_SIDE_BOTTOM)
        arrow(hx + bw, y + h, hx, y + h);
    b.lineTo(x + cr, y + h);
    corner(x, y + h - d, pi);
    if (whichside == JGRAPHICS_BUBBLE_SIDE_LEFT)
        arrow(x, vy + bh, x, vy);
    b.lineTo(x, y + cr);
    corner(x, y, 3 * half_pi);
    b.closeSubPath();
    append_user(g, b);
}

void jgraphics_append_path(t_jgraphics *g, t_jpath *path)
{
    // The object's points count as user units here; null adds nothing.
    if (path)
        append_user(g, path->path);
}

void jgraphics_path_roundcorners(t_jgraphics *g, double cornerradius)
{
    g->path = g->path.createPathWithRoundedCorners(f(cornerradius));
}

}
