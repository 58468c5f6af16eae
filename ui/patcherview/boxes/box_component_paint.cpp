// Painting a box component: the cached background under the box's own
// drawing, then over its children the selection outline, the cached frame
// with the ports, and the drag, use and annotation highlights.
#include "ui/patcherview/boxes/box_component.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool same(const t_jrgba &a, const t_jrgba &b)
{
    // Exact comparison is enough here, since the cached colours are plain copies of earlier
    // values. Any difference at all, even in alpha alone, makes the callers redraw a layer.
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The two variants of one theme colour, as jcolor_getcolor hands them out. In paintFrame the
// highlighted port's ring takes off; the other uses in these paint methods take on.
struct theme_colour {
    t_jrgba on{}, off{};
};

theme_colour theme(const char *name)
{
    // Starts zeroed, so a colour that is not filled in stays fully transparent.
    theme_colour c;
    jcolor_getcolor(S(name), &c.on, &c.off);
    return c;
}

// x and y are the top left of the enclosing square and d is the diameter, so the centre lies at x
// + d / 2, y + d / 2. paintFrame relies on this to nest discs of different sizes.
void fill_disc(t_jgraphics *g, double x, double y, double d, const t_jrgba &c)
{
    jgraphics_new_path(g);
    jgraphics_ellipse(g, x, y, d, d);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_fill(g);
}

// Half a disc about (cx, cy): the lower half from 0 to pi, the upper from pi to 0.
void fill_half_disc(t_jgraphics *g, double cx, double cy, double r, bool lower, const t_jrgba &c)
{
    jgraphics_new_path(g);
    if (lower)
        jgraphics_arc(g, cx, cy, r, 0, kPi);
    else
        jgraphics_arc(g, cx, cy, r, kPi, 2 * kPi);
    // Joins the two ends of the arc with the straight diameter.
    jgraphics_close_path(g);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_fill(g);
}

// The stroke is centred on the path: half of width falls outside the given rectangle. Callers
// inset the rectangle by half the width when the line must stay within the box.
void stroke_rounded(t_jgraphics *g, double x, double y, double w, double h, double r, double width, const t_jrgba &c)
{
    jgraphics_new_path(g);
    jgraphics_rectangle_rounded(g, x, y, w, h, r, r);
    jgraphics_set_line_width(g, width);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_stroke(g);
}

// Whether an inlet is cold, as the object's "inletinfo" says (hot without one).
bool inlet_is_cold(t_object *box, long index)
{
    t_object *o = jbox_get_object(box);
    method m = o ? zgetfn(o, S("inletinfo")) : nullptr;
    // Preset to hot, which is also the answer when there is no object or no method to ask.
    char cold = 0;
    if (m)
        fn_cast<void (*)(t_object *, t_object *, long, char *)>(m)(o, box, index, &cold);
    return cold != 0;
}

}

// Gives a context whose origin is the box's top left corner, 7 units inside the painted area,
// leaving a 7 unit margin on every side for outlines and ports. The shift is applied before t, so
// the margin scales with the zoom in t. The caller must destroy the context.
t_jgraphics *BoxComponent::makeContext(juce::Graphics &g, const juce::AffineTransform &t, double w, double h) const
{
    // W + 14 by H + 14 as floats, unrounded.
    return jgraphics_create_internal(g, juce::AffineTransform::translation(7, 7).followedBy(t),
                                     static_cast<float>(w + 14), static_cast<float>(h + 14));
}

// Runs a box's own drawing method, clipped to the box. The method receives the box and the view
// but no context, so the caller must first set g as the view's current context. Save and restore
// keep the clip and other drawing state from leaking into what is painted next.
void BoxComponent::callPaintMethod(t_jgraphics *g, method m, double w, double h)
{
    jgraphics_save(g);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_clip(g, 0, 0, w, h);
    // Drops the rectangle added above, which would otherwise become part of the first shape the
    // box fills or strokes.
    jgraphics_new_path(g);
    fn_cast<void (*)(t_object *, t_object *)>(m)(box, getView());
    // A path the box left unfinished must not join the next drawing.
    jgraphics_new_path(g);
    jgraphics_restore(g);
}

// Publishes a fresh context on the view, paints the cached background, then calls the box's
// "paint" method. Selection, border and ports follow in paintOverChildren.
void BoxComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    t_object *view = getView();
    if (!view || !isBox)
        return;
    t_jboxdrawparams params{};
    jbox_getdrawparams(reinterpret_cast<t_jbox *>(box), view, &params);
    const t_rect r = boxRect();
    const double W = r.width, H = r.height;
    // A box may paint inside another box's paint: the outer context comes back.
    t_jgraphics *outer = patcherview_get_jgraphics(view);
    t_jgraphics *ctx = makeContext(g, t, W, H);
    patcherview_set_jgraphics(view, ctx);

    const auto *jb = reinterpret_cast<const t_jbox *>(box);
    if (jb->b_classbit16 && params.d_boxfillcolor.alpha > 0) {
        // The layer itself notices a change of size or zoom but not of colour or corner, so those
        // are compared here and the layer is invalidated by hand.
        if (!same(params.d_boxfillcolor, cachedBackgroundColour) || params.d_cornersize != cachedBackgroundCorner) {
            invalidateLayer(S("#bglayer"));
            cachedBackgroundColour = params.d_boxfillcolor;
            cachedBackgroundCorner = params.d_cornersize;
        }
        // A context comes back when the layer has to be redrawn. Null normally means that the
        // cached image still holds, so the painting below runs in both cases.
        if (t_jgraphics *l = jbox_start_layer(box, view, S("#bglayer"), W + 14, H + 14)) {
            const double b = params.d_borderthickness;
            // Same margin as in makeContext. Painting the layer at -7, -7 cancels this shift, so
            // layer and direct drawing line up.
            jgraphics_translate(l, 7, 7);
            // Inset by half the border, so the fill ends under the middle of the border line: with
            // b = 2 and W = 100 it spans 1 to 99.
            jgraphics_rectangle_rounded(l, b / 2, b / 2, W - b, H - b, params.d_cornersize, params.d_cornersize);
            jgraphics_set_source_jrgba(l, &params.d_boxfillcolor);
            jgraphics_fill(l);
            jbox_end_layer(box, view, S("#bglayer"));
        }
        jbox_paint_layer(box, view, S("#bglayer"), -7, -7);
    }
    // A component the box handed over draws the box instead.
    if (!containedComponent)
        if (method m = zgetfn(box, S("paint")))
            callPaintMethod(ctx, m, W, H);

    // The view gets the outer context back before ctx is destroyed, so it is not left pointing at
    // a dead one.
    patcherview_set_jgraphics(view, outer);
    jgraphics_destroy(ctx);
}

// Strokes a line just outside the box: 2 wide at 0.8 alpha for a selected box, 4 wide and fainter
// for an auto-locked box under the mouse. The path is kept between paints and rebuilt when line
// width, corner or size differs from what it was built for. Colour is not part of that test, as it
// is applied at stroking.
void BoxComponent::paintSelectionOutline(t_jgraphics *g, double w, double h, double corner)
{
    const bool autolock = owner && owner->getAutoLockUnselected(box);
    const bool hovered = autolock && hoverHighlight;
    const double L = hovered ? 4 : 2;
    t_jrgba c = theme("patcher_box_selection").on;
    c.alpha = hovered ? 0.4 : 0.8;
    if (!selectionPath || selectionPathLineWidth != L || selectionPathCorner != corner || selectionPathWidth != w ||
        selectionPathHeight != h) {
        if (selectionPath)
            jgraphics_path_destroy(selectionPath);
        // The scratch context serves to build the path. The copy belongs to this component, which
        // is why the old one is destroyed before it is replaced.
        t_jgraphics *scratch = jgraphics_create(nullptr);
        // The path runs L / 2 outside the box, so the stroke covers 0 to L outside it: with L = 2
        // it lies at -1 and covers -2 to 0. Even the 4 wide line fits in the 7 unit margin.
        if (corner != 0)
            jgraphics_rectangle_rounded(scratch, -L / 2, -L / 2, w + L, h + L, corner + 3, corner + 3);
        else
            jgraphics_rectangle(scratch, -L / 2, -L / 2, w + L, h + L);
        selectionPath = jgraphics_copy_path(scratch);
        jgraphics_destroy(scratch);
        selectionPathLineWidth = L;
        selectionPathCorner = corner;
        selectionPathWidth = w;
        selectionPathHeight = h;
    }
    jgraphics_new_path(g);
    jgraphics_append_path(g, selectionPath);
    jgraphics_set_line_width(g, L);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_stroke(g);
}

// Draws from bottom to top: the box's own "paintoverchildren", the selection outline, the border
// with the ports, then the highlights. As in paint, the view's context is swapped for the duration
// and put back at the end.
void BoxComponent::paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t)
{
    t_object *view = getView();
    if (!view || !isBox)
        return;
    const bool locked = owner && owner->getLocked();
    const auto *jb = reinterpret_cast<const t_jbox *>(box);
    const double C = object_attr_getfloat(box, S("cornersize"));
    t_jboxdrawparams params{};
    jbox_getdrawparams(reinterpret_cast<t_jbox *>(box), view, &params);
    const t_rect r = boxRect();
    const double W = r.width, H = r.height;
    t_jgraphics *outer = patcherview_get_jgraphics(view);
    t_jgraphics *ctx = makeContext(g, t, W, H);
    patcherview_set_jgraphics(view, ctx);

    if (jb->b_paintoverchildren)
        if (method m = zgetfn(box, S("paintoverchildren")))
            callPaintMethod(ctx, m, W, H);

    t_object *o = jbox_get_object(box);
    method aware = o ? zgetfn(o, S("selection_aware")) : nullptr;
    // The view is asked whether it knows the message before it is sent. A yes overrules the
    // object's claim to show its selection itself, so the outline is drawn after all.
    const bool target = zgetfn(view, S("formatpalette_istarget")) &&
                        object_method(view, S("formatpalette_istarget"), box) != nullptr;
    const bool selectionAware = aware && fn_cast<long (*)(t_object *)>(aware)(o) != 0 && !target;
    const bool editing = owner && owner->getEditBox() == box;
    const bool moving = owner && owner->movingBoxes;
    // No outline while boxes are being moved or while this box is the one being edited.
    if (!selectionAware && !moving && !editing &&
        (isSelected() || (owner && owner->getAutoLockUnselected(box) && hoverHighlight)))
        paintSelectionOutline(ctx, W, H, C);

    // These three values shape the cached frame, and the layer cannot see them change.
    if (!same(params.d_bordercolor, cachedBorderColour) || params.d_borderthickness != cachedBorderThickness ||
        params.d_cornersize != cachedFrameCorner) {
        invalidateLayer(S("#framelayer"));
        // Border thickness also insets the background fill, so that layer has to be redrawn too.
        invalidateLayer(S("#bglayer"));
        cachedBorderColour = params.d_bordercolor;
        cachedBorderThickness = params.d_borderthickness;
        cachedFrameCorner = params.d_cornersize;
    }
    // With a visible border, the frame and the ports share one cached image. A change in
    // connections, highlight, lock state or selection therefore shows up only once "#framelayer"
    // is invalidated. Without a visible border the ports are drawn afresh at each paint.
    if (params.d_borderthickness > 0 && params.d_bordercolor.alpha > 0) {
        if (t_jgraphics *l = jbox_start_layer(box, view, S("#framelayer"), W + 14, H + 14)) {
            jgraphics_translate(l, 7, 7);
            paintFrame(l, &params);
            jbox_end_layer(box, view, S("#framelayer"));
        }
        jbox_paint_layer(box, view, S("#framelayer"), -7, -7);
    } else {
        paintFrame(ctx, &params);
    }

    // The box's drag handlers flag it while a drag hovers over it.
    t_atom_long dragHover = 0;
    // A 6 wide line inset by 3 covers exactly the outermost 6 units within the box.
    if (object_obex_lookuplong(box, S("draghilite"), &dragHover) == ERR_NONE && dragHover)
        stroke_rounded(ctx, 3, 3, W - 6, H - 6, C, 6, t_jrgba{0, 0, 205 / 255.0, 0.25});
    if (!locked) {
        // This line is centred on the box's edge, so 3.5 of its 7 units fall in the margin.
        if (owner && owner->getCurrentUseBox() == this)
            stroke_rounded(ctx, 0, 0, W, H, C, 7, t_jrgba{0.03, 0.86, 0.24, 0.15});
        const char *annotation = jbox_get_annotation(box);
        if (annotation && *annotation) {
            const t_jrgba gold{238 / 255.0, 232 / 255.0, 170 / 255.0, 0.7};
            jgraphics_new_path(ctx);
            // A 6 by 6 marker, 3 units from the top and right edges: W - 9 + 6 = W - 3.
            jgraphics_rectangle(ctx, W - 9, 3, 6, 6);
            jgraphics_set_source_jrgba(ctx, &gold);
            jgraphics_fill(ctx);
        }
    }
    patcherview_set_jgraphics(view, outer);
    jgraphics_destroy(ctx);
}

// Draws the border, the inlets and outlets and the presentation frame in box coordinates. The
// caller has already applied the margin shift, whether g is the layer or the direct context.
void BoxComponent::paintFrame(t_jgraphics *g, t_jboxdrawparams *params)
{
    t_object *view = getView();
    const bool locked = owner && owner->getLocked();
    const bool presentation = owner && owner->getPresentation();
    auto *jb = reinterpret_cast<t_jbox *>(box);
    const bool D = jb->b_classbit15 != 0;
    const double Z = controller ? controller->getZoom() : 1.0;
    const t_rect r = boxRect();
    const double W = r.width, H = r.height;

    // U tells whether unconnected ports are shown. A locked patcher hides them unless D is set,
    // and an auto-locked box that is neither selected, hovered nor highlighted at a port hides
    // them as well.
    bool U = !(locked && !D);
    if (U && owner && owner->getAutoLockUnselected(box) && !isSelected() && !hoverHighlight && hilitedInlet < 0)
        U = hilitedOutlet >= 0;

    const double b = params->d_borderthickness;
    if (b > 0 && params->d_bordercolor.alpha > 0) {
        // The path lies b / 2 inside the edge, so the whole border stays within the box.
        stroke_rounded(g, b / 2, b / 2, W - b, H - b, params->d_cornersize, std::fabs(b), params->d_bordercolor);
    }

    const theme_colour unconnected = theme("patcher_io_unconnected"), inside = theme("patcher_io_connected_inside"),
                       hot = theme("patcher_hot_inlet"), cool = theme("patcher_cool_inlet"),
                       outletc = theme("patcher_outlet");
    // The object's own bgcolor comes first, then the patcher's. The contrasting colour derived
    // from it is used for unconnected ports.
    t_jrgba bg{};
    t_object *o = jbox_get_object(box);
    if (!(o && object_attr_get(o, S("bgcolor")) && object_attr_getjrgba(o, S("bgcolor"), &bg) == ERR_NONE))
        if (t_object *p = jbox_get_patcher(box))
            object_attr_getjrgba(p, S("bgcolor"), &bg);
    t_jrgba contrast{};
    jgraphics_jrgba_contrasting(&contrast, &bg, 0.21);

    // In presentation mode the border is all that is drawn.
    if (presentation)
        return;
    if (U || hilitedInlet != -1 || hilitedOutlet != -1) {
        // A highlighted port switches the others from half discs to full discs.
        const bool A = hilitedInlet != -1 || hilitedOutlet != -1;
        for (int pass = 0; pass < 2; ++pass) {
            const bool outlet = pass == 1;
            const long n = outlet ? jbox_numoutlets(jb) : jbox_numinlets(jb);
            for (long i = 0; i < n; ++i) {
                const bool cold = !outlet && inlet_is_cold(box, i);
                t_rect pr{};
                // A port without a placement is skipped.
                if (jbox_ioplacement(jb, view, i, &pr, nullptr, outlet ? 1 : 0) != 0)
                    continue;
                const double x = pr.x, y = pr.y;
                const int hilited = outlet ? hilitedOutlet : hilitedInlet;
                const theme_colour &kind = outlet ? outletc : (cold ? cool : hot);
                // All discs below share the centre x + 3.5, y + 4: for instance x - 2 + 11 / 2 and
                // x + 1 + 5 / 2 are both x + 3.5. Up to a zoom of 1.5 the highlighted port grows
                // from 7 to 11 units; above that it keeps the normal size.
                if (i == hilited) {
                    if (Z > 1.5) {
                        fill_disc(g, x, y + 0.5, 7, kind.off);
                        fill_disc(g, x + 1, y + 1.5, 5, inside.on);
                    } else {
                        fill_disc(g, x - 2, y - 1.5, 11, kind.off);
                        fill_disc(g, x, y + 0.5, 7, inside.on);
                    }
                } else if (jbox_io_isconnected(jb, outlet ? 1 : 0, i)) {
                    if (A) {
                        fill_disc(g, x, y + 0.5, 7, kind.on);
                        fill_disc(g, x + 1, y + 1.5, 5, inside.on);
                    } else {
                        // Radii of 3.5 and 2.5 leave a rim 1 unit wide in the port's own colour.
                        // Inlets show the lower half, outlets the upper.
                        fill_half_disc(g, x + 3.5, y + 4, 3.5, !outlet, kind.on);
                        fill_half_disc(g, x + 3.5, y + 4, 2.5, !outlet, inside.on);
                    }
                } else if (U) {
                    const t_jrgba &c = !D && !A ? contrast : unconnected.on;
                    if (A)
                        fill_disc(g, x, y + 0.5, 7, c);
                    else
                        fill_half_disc(g, x + 3.5, y + 4, 3.5, !outlet, c);
                }
            }
        }
    }
    // Marks a box that belongs to the presentation while the patcher shows the patching view;
    // presentation mode has already returned above.
    if (!locked && !isSelected() && jbox_get_presentation(box))
        stroke_rounded(g, 0, 0, W, H, params->d_cornersize, 5, theme("presentation_frame").on);
}
