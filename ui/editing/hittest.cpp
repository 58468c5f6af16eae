// Hit testing of boxes, patcher views and patch cords.
#include "ui/editing/hittest.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "ui/editing/editing_view_services.h"
#include "ui/editing/jboxview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long k_option = 8;

// The defaults describe an unlocked view at 100 %, and they are what a null view gets.
struct view_state {
    bool interacting = false; // locked, or operating an object while unlocked
    bool presentation = false;
    long autolock = 0;
    double zoom = 1;
};

view_state state_of(t_object *view)
{
    view_state s;
    if (!view)
        return s;
    static t_symbol *const unlockedinteraction = gensym("unlockedinteraction");
    static t_symbol *const autolockunselected = gensym("autolockunselected");
    s.interacting = patcherview_get_locked(view) || object_attr_getlong(view, unlockedinteraction);
    s.presentation = patcherview_get_presentation(view) != 0;
    s.autolock = static_cast<long>(object_attr_getlong(view, autolockunselected));
    // A zoom of zero or less counts as 1, so the port zones are never sized from a meaningless
    // factor.
    const double z = patcherview_get_zoomfactor(view);
    s.zoom = z > 0 ? z : 1;
    return s;
}

// Port zones grow with the zoom up to 125 %, then shrink by what it adds.
void growth(double zoom, double &gx, double &gy)
{
    gx = 4;
    gy = 3;
    // The zones are 4 by 3 larger at a zoom of 1, 3.5 by 2.5 at 1.5 and 3 by 2 at 2. Above 4 the
    // vertical growth turns negative and trims the port instead.
    if (zoom > 1.25) {
        gx = 5 - zoom;
        gy = 4 - zoom;
    }
}

// The left and top edges belong to the rectangle, the right and bottom ones don't, so two
// rectangles that touch never both claim a point.
bool holds(const t_rect &r, double x, double y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// A box that ignores clicks never operates; one that declines auto-lock
// does not either, and without that answer it needs a mouse method.
bool operable(t_object *box)
{
    if (jbox_get_ignoreclick(box))
        return false;
    static t_symbol *const noautolock = gensym("noautolockunselected");
    // The box's own answer is final: 0 means that it operates, anything else that it declines, and
    // the mouse methods are not looked at.
    if (method m = zgetfn(box, noautolock))
        return fn_cast<long (*)(t_object *)>(m)(box) == 0;
    static t_symbol *const mousedown = gensym("mousedown"), *const mt_mousedown = gensym("mt_mousedown");
    return zgetfn(box, mousedown) || zgetfn(box, mt_mousedown);
}

// Compares the point with the centre of the nearest corner circle; away from the corners the
// distance shrinks to one axis or to nothing. In a 100 by 20 box with radius 6, the point 1, 1 is
// 5 and 5 from the centre 6, 6, and 50 > 36 puts it outside, while 2, 2 gives 32 and is inside.
// The radius is held to half the shorter side.
bool in_rounded_rect(double w, double h, double radius, double x, double y)
{
    if (!(x >= 0 && x < w && y >= 0 && y < h))
        return false;
    const double r = std::min({radius, w / 2, h / 2});
    if (r <= 0)
        return true;
    const double cx = x < r ? r : (x > w - r ? w - r : x);
    const double cy = y < r ? r : (y > h - r ? h - r : y);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
}

// The first port of the kind whose grown zone holds the point, or -1.
long port_under(t_jbox *b, bool outlet, double gx, double gy, bool cordpriority, double height, double px, double py)
{
    const long n = outlet ? jbox_numoutlets(b) : jbox_numinlets(b);
    for (long i = 0; i < n; ++i) {
        t_rect r{};
        if (jbox_ioplacement(b, nullptr, i, &r, nullptr, outlet ? 1 : 0) != 0)
            continue;
        // The growth is split evenly, so a gx of 4 adds 2 on each side.
        r.x -= gx / 2;
        r.y -= gy / 2;
        r.width += gx;
        r.height += gy;
        // When cords come first, an inlet zone may not stick out above the box, which leaves that
        // area to the cords. A zone from -1.5 with height 5 becomes one from 0 with height 3.5.
        if (cordpriority && !outlet && r.y < 0) {
            r.height += r.y;
            r.y = 0;
        }
        // An outlet zone that sticks out below is ended 1 past the bottom edge: in a box 20 high,
        // a zone starting at 16.5 gets height 4.5 and ends at 21.
        if (cordpriority && outlet && r.y + r.height > height)
            r.height = height + 1 - r.y;
        if (holds(r, px, py))
            return i;
    }
    return -1;
}

// How far outside its rectangle a box of the patcher can answer: the
// editing margin or a port zone, whichever reaches further.
double reach_of(t_object *box, const view_state &s)
{
    // While interacting, neither ports nor the editing margin are tested, so nothing outside the
    // rectangle can answer.
    if (s.interacting)
        return 0;
    t_jboxdrawparams d{};
    jbox_getdrawparams(reinterpret_cast<t_jbox *>(box), nullptr, &d);
    const double ports = std::max(std::fabs(d.d_inletheight) + std::fabs(d.d_inletvoffset),
                                  std::fabs(d.d_outletheight) + std::fabs(d.d_outletvoffset));
    // 6 is the widest editing margin jbox_hittest uses, and the 4 covers the growth of the port
    // zones. Ports reaching 5 give max(6, 9) + 1 = 10.
    return std::max(6.0, ports + 4) + 1;
}

// Zero inside and on the edges. A point 3 left of and 4 above the rectangle is 5 away.
double distance_to(const t_rect &r, double x, double y)
{
    const double dx = x < r.x ? r.x - x : (x > r.x + r.width ? x - (r.x + r.width) : 0);
    const double dy = y < r.y ? r.y - y : (y > r.y + r.height ? y - (r.y + r.height) : 0);
    return std::sqrt(dx * dx + dy * dy);
}

// Hidden boxes, boxes that ignore clicks, background boxes over a locked
// background and, in presentation, boxes outside it never answer.
bool candidate(t_object *box, bool bglocked, bool presentation)
{
    return box && !jbox_get_hidden(box) && !jbox_get_ignoreclick(box) && !(bglocked && jbox_get_background(box)) &&
           !(presentation && !jbox_get_presentation(box));
}

}

extern "C" {

// The tests run in a fixed order and the first that settles the point ends the search: ports, the
// margin outside the rectangle, a contained view, the box's own "hittest" method, and last the
// rounded body. Ports come first because their zones can stick out of the rectangle.
void jbox_hittest(t_object *box, t_object *view, long modifiers, _HitTestResult *code, long *index, double x,
                  double y)
{
    if (!code)
        return;
    *code = HITTEST_NONE;
    if (!box)
        return;
    const zov_editing::editing_view_services &services = zov_editing::editing_view_services_get();
    const view_state s = state_of(view);
    // Option reverses the preference: it gives cords priority when the setting is off and takes it
    // away when the setting is on.
    const bool cordpriority = (services.prioritizepatchlines() != 0) != ((modifiers & k_option) != 0);
    const bool canoperate = s.autolock && operable(box);
    double gx = 0, gy = 0;
    growth(s.zoom, gx, gy);

    t_rect r{};
    jbox_get_rect_for_view(box, view, &r);
    const double px = x - r.x, py = y - r.y;
    t_jboxdrawparams d{};
    jbox_getdrawparams(reinterpret_cast<t_jbox *>(box), view, &d);
    double indepth = d.d_inletheight + d.d_inletvoffset;
    double outdepth = d.d_outletheight + d.d_outletvoffset;
    // An unselected box that can be operated gives up its ports so that clicks near its edges
    // reach the box; once selected, it offers them again.
    if (view && canoperate && !services.patcherview_isboxselected(view, box))
        indepth = outdepth = 0;

    // A zone of depth 0 is no zone: an unselected box that operates while
    // unlocked offers no port, not even where a zone would stick out.
    if (!s.interacting && !s.presentation) {
        auto *b = reinterpret_cast<t_jbox *>(box);
        // The point may lie above the box here, as py can be negative. In a low box the two strips
        // can overlap, and the inlet strip then wins: with height 8 and depths of 5, a py of 4 is
        // tested against inlets only. A miss goes on to the body tests below.
        if (py <= indepth) {
            const long i = indepth > 0 ? port_under(b, false, gx, gy, cordpriority, r.height, px, py) : -1;
            if (i >= 0) {
                *code = HITTEST_INLET;
                if (index)
                    *index = i;
                return;
            }
        } else if (py >= r.height - outdepth) {
            const long i = outdepth > 0 ? port_under(b, true, gx, gy, cordpriority, r.height, px, py) : -1;
            if (i >= 0) {
                *code = HITTEST_OUTLET;
                if (index)
                    *index = i;
                return;
            }
        }
    }

    if (px < 0 || px >= r.width || py < 0 || py >= r.height) {
        if (!s.interacting && (s.autolock || services.jbox_is_selected_in_view(box, view))) {
            // With auto-lock the margin is 6 whether or not the box is selected; otherwise only a
            // selected box has one, of 3. A box 100 wide then answers from -6 up to 106, or from
            // -3 up to 103.
            const double m = s.autolock ? 6 : 3;
            if (holds({-m, -m, r.width + 2 * m, r.height + 2 * m}, px, py))
                *code = HITTEST_FRAME;
        }
        return;
    }

    if (!s.interacting && s.autolock && jbox_get_jboxview(box)) {
        _HitTestResult inner = HITTEST_NONE;
        t_object *innerbox = nullptr;
        long innerindex = 0;
        jboxview_hittest(box, view, &inner, &innerbox, &innerindex, px, py);
        // A hit inside is passed on as the result of this box, unless the inner box ignores
        // clicks. In that case, or when nothing inside is hit, the outer box answers as a frame
        // and can still be edited.
        if (inner != HITTEST_NONE && !(innerbox && jbox_get_ignoreclick(innerbox))) {
            *code = inner;
            if (index && (inner == HITTEST_INLET || inner == HITTEST_OUTLET))
                *index = innerindex;
        } else {
            *code = HITTEST_FRAME;
        }
        return;
    }
    static t_symbol *const hittest = gensym("hittest");
    // While interacting, a box with this method decides alone: a result of 0 means no hit, and the
    // rounded shape is not consulted.
    if (s.interacting)
        if (method m = zgetfn(box, hittest)) {
            *code = fn_cast<long (*)(t_object *, t_object *, double, double)>(m)(box, view, px, py) ? HITTEST_BOX
                                                                                                    : HITTEST_NONE;
            return;
        }
    // A point in a cut-off corner leaves the code at none, which lets jpatcher_hittest go on to
    // another box there.
    if (in_rounded_rect(r.width, r.height, d.d_cornersize, px, py))
        *code = s.interacting || canoperate ? HITTEST_BOX : HITTEST_FRAME;
}

// Asks for the nearest box, tests it, and on a miss marks and excludes it before asking again,
// until a box answers or the rest are out of reach.
long jpatcher_hittest(t_object *patcher, t_object *view, _HitTestResult *code, t_object **box, long *index, double x,
                      double y)
{
    if (!patcher || !view)
        return -1;
    if (code)
        *code = HITTEST_NONE;
    if (box)
        *box = nullptr;
    if (index)
        *index = 0;

    // The marks are pushed because this function can run inside itself through a contained view,
    // and its marks must not disturb those of the outer search. There is no return between this
    // and the pop at the end.
    jpatcher_box_pushtemp(patcher);
    jpatcher_box_cleartemp(patcher);
    long n = 0;
    t_atom *atoms = nullptr;
    const long status = jpatcher_getboxes(patcher, &n, &atoms);
    const view_state s = state_of(view);
    const bool bglocked = jpatcher_get_bglocked(patcher) != 0;
    long kept = 0;
    // The atoms are compacted in place and keep their order, so n below counts only the boxes that
    // may answer.
    for (long i = 0; i < n; ++i)
        if (candidate(static_cast<t_object *>(atom_getobj(atoms + i)), bglocked, s.presentation))
            atoms[kept++] = atoms[i];
    n = kept;

    _HitTestResult found = HITTEST_NONE;
    t_object *foundbox = nullptr;
    long foundindex = 0;
    const double reach = n > 0 ? reach_of(static_cast<t_object *>(atom_getobj(atoms)), s) : 0;
    while (n > 0) {
        t_object *b = nullptr;
        jpatcher_nearestbox(patcher, view, n, atoms, &b, x, y);
        // None is given when every box lies very far away.
        if (!b)
            break;
        // The nearest box left is beyond what any box can answer for: so
        // is every other.
        t_rect r{};
        jbox_get_rect_for_view(b, view, &r);
        if (distance_to(r, x, y) > reach)
            break;
        _HitTestResult c = HITTEST_NONE;
        long i = 0;
        jbox_hittest(b, view, 0, &c, &i, x, y);
        if (c != HITTEST_NONE) {
            found = c;
            foundbox = b;
            foundindex = i;
            break;
        }
        // Excluding drops the marked box from the atoms and lowers n. Without this step the same
        // box would be nearest again and the loop would not end.
        jpatcher_box_settemp(patcher, b, 1);
        jpatcher_excludemarkedboxes(patcher, &n, atoms);
    }
    if (atoms)
        sysmem_freeptr(atoms);
    if (code)
        *code = found;
    if (box)
        *box = foundbox;
    // Other hits leave the index at the 0 written at the start.
    if (index && (found == HITTEST_INLET || found == HITTEST_OUTLET))
        *index = foundindex;
    jpatcher_box_poptemp(patcher);
    // A negative status from collecting the boxes is passed on; any other becomes 0.
    return status < 0 ? status : 0;
}

// Calls jpatcher_hittest on the contained view's patcher, which tests its boxes with jbox_hittest,
// so nested views are followed to any depth. The outputs are cleared first and stay so when there
// is no contained view or patcher.
void jboxview_hittest(t_object *box, t_object *view, _HitTestResult *code, t_object **innerbox, long *index, double x,
                      double y)
{
    if (code)
        *code = HITTEST_NONE;
    if (innerbox)
        *innerbox = nullptr;
    if (index)
        *index = 0;
    t_object *contained = jboxview_find_containedview(box, view);
    if (!contained)
        return;
    double ox = 0, oy = 0;
    jboxview_getoffset(box, &ox, &oy);
    // Moves the point from box to contained canvas coordinates: with an offset of 10, 20 the point
    // 50, 50 becomes 40, 30.
    x -= ox;
    y -= oy;
    static t_symbol *const patcher_sym = gensym("patcher");
    t_object *patcher = object_attr_getobj(contained, patcher_sym);
    if (!patcher)
        return;
    _HitTestResult c = HITTEST_NONE;
    t_object *inner = nullptr;
    long i = 0;
    jpatcher_hittest(patcher, contained, &c, &inner, &i, x, y);
    // When the box found shows a view of its own, the search goes one level down and its answer
    // replaces this one. The point is made relative to that box's corner, as this function
    // expects.
    if (inner && jboxview_find_containedview(inner, contained)) {
        t_rect r{};
        jbox_get_rect_for_view(inner, contained, &r);
        jboxview_hittest(inner, contained, code, innerbox, index, x - r.x, y - r.y);
        return;
    }
    if (code)
        *code = c;
    if (innerbox)
        *innerbox = inner;
    if (index && (c == HITTEST_INLET || c == HITTEST_OUTLET))
        *index = i;
}

// Called by the list search for one cord after another; a nonzero result stops it at that cord.
long jpatcher_hittestline_cmpfun(t_object *cord, t_hittestline_search *search)
{
    if (!cord || !search)
        return 0;
    static t_symbol *const hittest = gensym("hittest");
    t_atom av[4];
    // The square reaches 2 to the left of and above the point, so 100, 50 is tested as the area
    // from 98, 48 with sides of 5.
    atom_setfloat(av, search->x - 2);
    atom_setfloat(av + 1, search->y - 2);
    atom_setfloat(av + 2, 5);
    atom_setfloat(av + 3, 5);
    t_atom rv;
    // Segment 0 is a real hit, so a miss has to be negative. The preset of -1 keeps a cord that
    // returns nothing from counting as hit.
    atom_setlong(&rv, -1);
    if (object_method_typed(cord, hittest, 4, av, &rv) != ERR_NONE)
        return 0;
    const t_atom_long segment = atom_getlong(&rv);
    if (segment < 0)
        return 0;
    search->segment = static_cast<long>(segment);
    return 1;
}

// The result is 0 with or without a hit; the caller tells them apart by whether cord is null.
long jpatcher_hittest_line(t_object *patcher, t_object *, t_object **cord, long *segment, double x, double y)
{
    if (cord)
        *cord = nullptr;
    if (segment)
        *segment = 0;
    t_jpatcher *p = jpatcher_cast(patcher);
    if (!p || !p->p_lines)
        return 0;
    t_hittestline_search search{x, y, 0};
    void *found = nullptr;
    linklist_findfirst(p->p_lines, &found, fn_cast<method>(jpatcher_hittestline_cmpfun), &search);
    if (cord)
        *cord = static_cast<t_object *>(found);
    if (segment && found)
        *segment = search.segment;
    return 0;
}

}
