// The older pen-and-rectangle calls over the drawing interface. Nothing in
// the application calls them; external objects bind them by name.
#include "zov/qd.h"

#include "core/object/messages/dispatch.h"
#include "zov/boxcolor.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

t_class *s_class = nullptr;

// Dividing by 65,535 and not 65,536 makes full intensity exactly reachable, and to_16bit returns
// each 16-bit value unchanged after the round trip.
constexpr double from_16bit = 1.5259021896696422e-05; // 1 / 65,535
constexpr double twelve_oclock = 4.71238898038469;    // 3 pi / 2
constexpr double pi = 3.14159265358979323846;

// Colours outside 0..1 (or not numbers) would wrap or be undefined as
// unsigned 16-bit values: clamp first.
unsigned short to_16bit(double d)
{
    // Written as a negated test so that a NaN, which fails every comparison, also ends up as 0.
    if (!(d > 0))
        return 0;
    if (d >= 1)
        return 65535;
    // Adding a half rounds to the nearest value, as the cast alone would cut down: 0.5 becomes
    // 32767.5, then 32768.
    return static_cast<unsigned short>(d * 65535 + 0.5);
}

t_jrgba to_jrgba(const RGBColor &c)
{
    return {c.red * from_16bit, c.green * from_16bit, c.blue * from_16bit, 1};
}

// Alpha is lost here, and to_jrgba puts back 1, so a translucent colour does not survive the trip
// through RGBColor.
RGBColor to_rgbcolor(const t_jrgba &c)
{
    return {to_16bit(c.red), to_16bit(c.green), to_16bit(c.blue)};
}

// Turns edges into origin and size: left 10, top 20, right 110, bottom 70 becomes 10, 20, 100, 50.
// The subtraction is done in int, so it cannot overflow a short.
t_rect widen(const Rect &r)
{
    return {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right - r.left),
            static_cast<double>(r.bottom - r.top)};
}

t_rect inset(t_rect r, double d)
{
    return {r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d};
}

// Keeps the record and the context's source colour in step. Painting calls use the context's
// source, so changing forecolor alone would not show.
void set_fore(t_qd *x, const t_jrgba &c)
{
    x->forecolor = c;
    jgraphics_set_source_rgba(x->g, c.red, c.green, c.blue, c.alpha);
}

// Sets only the record: the context's own source colour is untouched until set_fore runs. The
// flags and extra[3] are left out, and qd_new clears those itself.
void reset(t_qd *x, t_jgraphics *g)
{
    x->pen_h = x->pen_v = 0;
    x->g = g;
    x->forecolor = x->backcolor = {0, 0, 0, 1};
    x->pen_width = x->pen_height = 1;
    x->recording = 0;
    x->kept[0] = x->kept[1] = 0;
    x->poly = 0;
    for (int i = 0; i < 3; ++i)
        x->extra[i] = 0;
}

// While recording, each segment starts a sub-path and nothing is drawn.
// Otherwise the half-pen offset puts the line in the pixels below and to
// the right of the pen; level lines get square caps so they end on pixels.
void segment(t_qd *x, double h0, double v0, double h1, double v1)
{
    if (x->recording) {
        jgraphics_move_to(x->g, h0, v0);
        jgraphics_line_to(x->g, h1, v1);
        return;
    }
    // With a pen of 1, a line from 10, 20 to 30, 20 is stroked along y 20.5. Square caps add half
    // a pixel at each end, so it covers x 10 to 31 and y 20 to 21.
    const double p = x->pen_width * 0.5;
    jgraphics_new_path(x->g);
    jgraphics_move_to(x->g, h0 + p, v0 + p);
    jgraphics_line_to(x->g, h1 + p, v1 + p);
    jgraphics_set_line_width(x->g, x->pen_width);
    jgraphics_set_line_cap(x->g, h0 == h1 || v0 == v1 ? JGRAPHICS_LINE_CAP_SQUARE : JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_stroke(x->g);
}

void line_to(t_qd *x, double h, double v)
{
    // A recorded line continues the current sub-path, so joined lines form one outline; going
    // through segment would break it into pieces. The pen moves in both cases.
    if (x->recording)
        jgraphics_line_to(x->g, h, v);
    else
        segment(x, x->pen_h, x->pen_v, h, v);
    x->pen_h = h;
    x->pen_v = v;
}

void arc(t_qd *x, const Rect *r, double start_angle, double arc_angle, double shrink)
{
    const t_rect b = widen(*r);
    const double cx = b.x + b.width * 0.5, cy = b.y + b.height * 0.5;
    // Angles arrive in degrees with 0 at the top and grow clockwise, and the second is a sweep,
    // not an end: 0 and 90 run from 3 pi / 2 to 2 pi, top to right.
    const double start = start_angle * pi / 180 + twelve_oclock;
    const double end = arc_angle * pi / 180 + start;
    jgraphics_ovalarc(x->g, cx, cy, b.width * 0.5 - shrink, b.height * 0.5 - shrink, start, end);
}

void rounded(t_qd *x, const Rect *r, int oval_width, int oval_height)
{
    // Half the pen comes off each side so that the outer edge of a stroke falls on the rectangle
    // given.
    const t_rect b = inset(widen(*r), x->pen_width * 0.5);
    jgraphics_rectangle_rounded(x->g, b.x, b.y, b.width, b.height, oval_width, oval_height);
}

void open_recording(t_qd *x, short mode)
{
    // Opening while a recording is under way is ignored, so the first mode stays and the path
    // begun is kept. Mode 1 is a polygon and 2 a region.
    if (x->recording)
        return;
    jgraphics_new_path(x->g);
    x->recording = mode;
}

t_jpath *close_recording(t_qd *x, short mode)
{
    // Closing with the wrong mode returns null and lets the recording go on. Otherwise the caller
    // owns the copied path and releases it with qd_KillPoly or qd_DisposeRgn.
    if (x->recording != mode)
        return nullptr;
    jgraphics_close_path(x->g);
    t_jpath *path = jgraphics_copy_path(x->g);
    x->recording = 0;
    return path;
}

void replay(t_qd *x, t_jpath *path)
{
    // Starting afresh keeps segments left in the context from being painted along with the stored
    // path.
    jgraphics_new_path(x->g);
    jgraphics_append_path(x->g, path);
}

} // namespace

extern "C" {

void qd_initclass(void)
{
    if (s_class)
        return;
    // There is no free function because the drawing context is only borrowed, and it has to
    // outlive its use here.
    t_class *c = class_new("qd", fn_cast<method>(qd_new), nullptr, sizeof(t_qd), nullptr, ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_class = c;
}

t_qd *qd_new(t_jgraphics *g)
{
    // External objects may run before the start-up registered the class.
    qd_initclass();
    auto *x = static_cast<t_qd *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    reset(x, g);
    x->flags[0] = x->flags[1] = x->flags[2] = 0;
    x->extra[3] = 0;
    return x;
}

// Binds an existing object to another context, with pen, colours and recording back at their
// defaults but the flags kept.
void qd_initialize(t_qd *x, t_jgraphics *g)
{
    reset(x, g);
}

// Copies the drawing state, but dst keeps its own context and poly. The fore colour is copied as a
// record only and is not sent to that context.
void qd_copystate(t_qd *dst, const t_qd *src)
{
    t_jgraphics *g = dst->g;
    const int64_t poly = dst->poly;
    dst->pen_h = src->pen_h;
    dst->pen_v = src->pen_v;
    dst->forecolor = src->forecolor;
    dst->backcolor = src->backcolor;
    dst->pen_width = src->pen_width;
    dst->pen_height = src->pen_height;
    dst->recording = src->recording;
    for (int i = 0; i < 2; ++i)
        dst->kept[i] = src->kept[i];
    for (int i = 0; i < 3; ++i)
        dst->flags[i] = src->flags[i];
    for (int i = 0; i < 4; ++i)
        dst->extra[i] = src->extra[i];
    dst->g = g;
    dst->poly = poly;
}

void qd_PenNormal(t_qd *x)
{
    x->pen_width = x->pen_height = 1;
}

void qd_PenSize(t_qd *x, double width, double height)
{
    x->pen_width = width;
    x->pen_height = height;
}

void qd_GetPenLoc(t_qd *x, double *h, double *v)
{
    *h = x->pen_h;
    *v = x->pen_v;
}

void qd_MoveTo(t_qd *x, double h, double v)
{
    // Outside a recording only the pen record changes, as segment sends its own starting point
    // with each line.
    if (x->recording)
        jgraphics_move_to(x->g, h, v);
    x->pen_h = h;
    x->pen_v = v;
}

void qd_Move(t_qd *x, double dh, double dv)
{
    qd_MoveTo(x, x->pen_h + dh, x->pen_v + dv);
}

void qd_LineTo(t_qd *x, double h, double v)
{
    line_to(x, h, v);
}

void qd_Line(t_qd *x, double dh, double dv)
{
    line_to(x, x->pen_h + dh, x->pen_v + dv);
}

// Takes both ends from the caller and leaves the pen where it was, unlike qd_LineTo.
void qd_LineSegment(t_qd *x, double start_h, double start_v, double end_h, double end_v)
{
    segment(x, start_h, start_v, end_h, end_v);
}

void qd_SetForeJColor(t_qd *x, const t_jrgba *c)
{
    set_fore(x, *c);
}

void qd_SetBackJColor(t_qd *x, const t_jrgba *c)
{
    x->backcolor = *c;
}

void qd_GetForeJColor(t_qd *x, t_jrgba *c)
{
    *c = x->forecolor;
}

void qd_GetBackJColor(t_qd *x, t_jrgba *c)
{
    *c = x->backcolor;
}

void qd_RGBForeColor(t_qd *x, const RGBColor *c)
{
    set_fore(x, to_jrgba(*c));
}

void qd_RGBBackColor(t_qd *x, const RGBColor *c)
{
    x->backcolor = to_jrgba(*c);
}

void qd_GetForeColor(t_qd *x, RGBColor *c)
{
    *c = to_rgbcolor(x->forecolor);
}

void qd_GetBackColor(t_qd *x, RGBColor *c)
{
    *c = to_rgbcolor(x->backcolor);
}

void qd_RGBColorToJRGBA(const RGBColor *in, t_jrgba *out)
{
    *out = to_jrgba(*in);
}

void qd_JRGBAToRGBColor(const t_jrgba *in, RGBColor *out)
{
    *out = to_rgbcolor(*in);
}

void qd_BoxcolorIndexForeColor(t_qd *x, int index)
{
    // Black stands in if the lookup leaves the colour unset.
    t_jrgba c{0, 0, 0, 1};
    set_jrgba_from_boxcolor_index(index, &c);
    set_fore(x, c);
}

void qd_Black(t_qd *x)
{
    set_fore(x, {0, 0, 0, 1});
}

void qd_White(t_qd *x)
{
    set_fore(x, {1, 1, 1, 1});
}

void qd_SetCPixel(t_jsurface *s, int x, int y, const RGBColor *c)
{
    jgraphics_image_surface_set_pixel(s, x, y, to_jrgba(*c));
}

void qd_GetCPixel(t_jsurface *s, double x, double y, RGBColor *c)
{
    t_jrgba read{0, 0, 0, 0};
    // Coordinates are cut towards zero, so 3.9 reads pixel 3, and the pixel's alpha is dropped.
    jgraphics_image_surface_get_pixel(s, static_cast<int>(x), static_cast<int>(y), &read);
    *c = to_rgbcolor(read);
}

void qd_SetRect(Rect *r, short left, short top, short right, short bottom)
{
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

// Each edge moves inwards, so the size shrinks by twice the amount; negative values enlarge the
// rectangle.
void qd_InsetRect(Rect *r, short dh, short dv)
{
    r->left = static_cast<short>(r->left + dh);
    r->right = static_cast<short>(r->right - dh);
    r->top = static_cast<short>(r->top + dv);
    r->bottom = static_cast<short>(r->bottom - dv);
}

void qd_OffsetRect(Rect *r, short dh, short dv)
{
    r->left = static_cast<short>(r->left + dh);
    r->right = static_cast<short>(r->right + dh);
    r->top = static_cast<short>(r->top + dv);
    r->bottom = static_cast<short>(r->bottom + dv);
}

void qd_InsetTRect(t_rect *r, double dx, double dy)
{
    r->x += dx;
    r->y += dy;
    r->width -= 2 * dx;
    r->height -= 2 * dy;
}

void qd_OffsetTRect(t_rect *r, double dx, double dy)
{
    r->x += dx;
    r->y += dy;
}

long qd_EqualTRect(const t_rect *a, const t_rect *b)
{
    // The comparison is exact, so rectangles that differ only by rounding are not equal.
    return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height;
}

long qd_TPtInTRect(const t_rect *r, double x, double y)
{
    // All four edges count as inside, so a point on the border shared by two adjoining rectangles
    // is in both.
    return r->x <= x && x <= r->x + r->width && r->y <= y && y <= r->y + r->height;
}

void qd_TRectToRect(const t_rect *in, Rect *out)
{
    // The edges are cut to whole numbers, not the size: x 10.6 with width 5.6 gives left 10 and
    // right 16, a width of 6. The values must fit a short.
    out->left = static_cast<short>(in->x);
    out->top = static_cast<short>(in->y);
    out->bottom = static_cast<short>(in->y + in->height);
    out->right = static_cast<short>(in->x + in->width);
}

void qd_RectToTRect(const Rect *in, t_rect *out)
{
    *out = widen(*in);
}

void qd_TRectToRectZero(const t_rect *in, Rect *out)
{
    out->top = 0;
    out->left = 0;
    // Here the size itself is cut, so a width of 5.6 gives 5, and the position is dropped.
    out->right = static_cast<short>(in->width);
    out->bottom = static_cast<short>(in->height);
}

void qd_PaintTRect(t_qd *x, const t_rect *r)
{
    jgraphics_rectangle_fill_fast(x->g, r->x, r->y, r->width, r->height);
}

void qd_PaintRect(t_qd *x, const Rect *r)
{
    const t_rect b = widen(*r);
    qd_PaintTRect(x, &b);
}

void qd_EraseRect(t_qd *x, const Rect *r)
{
    // The painting calls take no colour, so the context is switched to the back colour and then
    // returned to the recorded fore colour for whatever is drawn next.
    jgraphics_set_source_jrgba(x->g, &x->backcolor);
    qd_PaintRect(x, r);
    jgraphics_set_source_jrgba(x->g, &x->forecolor);
}

void qd_FrameRect(t_qd *x, const Rect *r)
{
    const t_rect b = widen(*r);
    jgraphics_rectangle_draw_fast(x->g, b.x, b.y, b.width, b.height, x->pen_width);
}

void qd_PaintOval(t_qd *x, const Rect *r)
{
    const t_rect b = widen(*r);
    jgraphics_ellipse(x->g, b.x, b.y, b.width, b.height);
    jgraphics_fill(x->g);
}

void qd_FrameOval(t_qd *x, const Rect *r)
{
    const t_rect b = inset(widen(*r), x->pen_width * 0.5);
    jgraphics_ellipse(x->g, b.x, b.y, b.width, b.height);
    jgraphics_set_line_width(x->g, x->pen_width);
    jgraphics_stroke(x->g);
}

void qd_PaintArc(t_qd *x, const Rect *r, double start_angle, double arc_angle)
{
    arc(x, r, start_angle, arc_angle, 0);
    const t_rect b = widen(*r);
    // The line to the centre and the closing line turn the curve into a wedge; qd_FrameArc strokes
    // the curve alone.
    jgraphics_line_to(x->g, b.x + b.width * 0.5, b.y + b.height * 0.5);
    jgraphics_close_path(x->g);
    jgraphics_fill(x->g);
}

void qd_FrameArc(t_qd *x, const Rect *r, double start_angle, double arc_angle)
{
    arc(x, r, start_angle, arc_angle, x->pen_width * 0.5);
    jgraphics_set_line_width(x->g, x->pen_width);
    jgraphics_stroke(x->g);
}

void qd_PaintRoundRect(t_qd *x, const Rect *r, int oval_width, int oval_height)
{
    rounded(x, r, oval_width, oval_height);
    // The path has to survive the fill because the stroke that follows uses it again.
    jgraphics_fill_preserve(x->g);
    jgraphics_stroke(x->g);
}

void qd_FrameRoundRect(t_qd *x, const Rect *r, int oval_width, int oval_height)
{
    rounded(x, r, oval_width, oval_height);
    jgraphics_set_line_width(x->g, x->pen_width);
    jgraphics_stroke(x->g);
}

void qd_OpenPoly(t_qd *x)
{
    open_recording(x, 1);
}

t_jpath *qd_ClosePoly(t_qd *x)
{
    t_jpath *path = close_recording(x, 1);
    // poly is cleared only when a polygon really was closed, not on a mismatched call.
    if (path)
        x->poly = 0;
    return path;
}

void qd_OpenRgn(t_qd *x)
{
    open_recording(x, 2);
}

t_jpath *qd_CloseRgn(t_qd *x)
{
    return close_recording(x, 2);
}

void qd_PaintPoly(t_qd *x, t_jpath *poly)
{
    replay(x, poly);
    jgraphics_fill(x->g);
}

void qd_PaintRgn(t_qd *x, t_jpath *rgn)
{
    qd_PaintPoly(x, rgn);
}

void qd_FramePoly(t_qd *x, t_jpath *poly)
{
    replay(x, poly);
    jgraphics_set_line_width(x->g, x->pen_width);
    jgraphics_stroke(x->g);
}

void qd_FrameRgn(t_qd *x, t_jpath *rgn)
{
    replay(x, rgn);
    jgraphics_stroke(x->g);
}

void qd_KillPoly(t_qd *, t_jpath *poly)
{
    jgraphics_path_destroy(poly);
}

void qd_DisposeRgn(t_qd *, t_jpath *rgn)
{
    jgraphics_path_destroy(rgn);
}

}
