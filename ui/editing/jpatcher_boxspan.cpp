// The rectangle that holds boxes of a patcher as a view shows them. Cords
// do not widen it yet.
#include "zov/atom.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"

#include <algorithm>

namespace {

// Running union of rectangles. The edges start inverted, so the first box added replaces all four,
// and the flag tells that start state from a real result.
struct span {
    double left = 1e10, top = 1e10, right = -1e10, bottom = -1e10;
    bool any = false;

    void add(t_object *box, t_object *view)
    {
        if (!box || (view && jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), view)))
            return;
        // Without a view, hiding is not tested and the patching rectangle counts. A box whose
        // rectangle cannot be read is left out.
        t_rect r{};
        if ((view ? jbox_get_rect_for_view(box, view, &r) : jbox_get_patching_rect(box, &r)) != ERR_NONE)
            return;
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
        any = true;
    }
};

}

extern "C" {

t_zov_err jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *boxes, t_rect *out)
{
    if (!patcher || !out)
        return ERR_FAILED;
    span s;
    if (count > 0 && boxes) {
        for (long i = 0; i < count; ++i)
            s.add(static_cast<t_object *>(atom_getobj(boxes + i)), view);
    } else {
        // No usable list means the whole patcher. Boxes at (10, 20) sized 30 by 40 and (50, 10)
        // sized 20 by 20 give (10, 10) sized 60 by 50.
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            s.add(b, view);
    }
    *out = s.any ? t_rect{s.left, s.top, s.right - s.left, s.bottom - s.top} : t_rect{0, 0, 0, 0};
    return ERR_NONE;
}

}
