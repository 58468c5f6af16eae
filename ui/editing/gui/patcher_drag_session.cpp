// The patcher's drag session: entering, moving over, leaving and dropping,
// drops made by program, and whether a drop is running.
#include "ui/editing/gui/patcher_drag.h"
#include "core/object/messages/dispatch.h"

#include "app/platform/input_state.h"
#include "patcher/record/jpatcher_internal.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jdrag.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Drops made by program cascade by this much each.
constexpr double kInsertCascade = 24;

// With off set the message goes out with no argument at all, which differs from an argument of 0:
// entering with nothing to offer sends 0, while leaving and dropping send the bare message. A null
// view is skipped, so the handlers can pass theirs on unchecked.
void dragactive(t_object *view, long on, bool off = false)
{
    if (!view)
        return;
    t_atom a;
    atom_setlong(&a, on);
    object_method_typed(view, S("dragactive"), off ? 0 : 1, &a, nullptr);
}

long acceptsdrag(t_object *patcher, t_object *drag, t_object *view)
{
    return jpatcher_acceptsdrag(patcher, drag, view);
}

long couldacceptdrag(t_object *patcher, t_object *drag)
{
    return jpatcher_couldacceptdrag(patcher, drag);
}

// The action count is only read here, so the drag must already carry its actions when this runs
// for the view to be sent 1.
void dragenter(t_object *, t_object *drag, t_object *view)
{
    dragactive(view, jdrag_actioncount(drag) > 0 ? 1 : 0);
}

long dragmove(t_object *patcher, t_object *drag, t_object *view, void *, t_atom_long, t_atom_long,
              t_atom_long *unlocked)
{
    if (const long n = jdrag_actioncount(drag); n > 0)
        return n;
    // Holding Option over a locked view that offers no action unlocks it. The attribute is 0
    // afterwards, so later moves don't take this branch again. The result is still 0 because the
    // count was 0; the caller learns of the change through unlocked.
    if (view && object_attr_getlong(view, _sym_locked) && OptionKeyDown()) {
        object_attr_setlong(view, _sym_locked, 0);
        dragactive(view, 1);
        if (unlocked)
            *unlocked = 1;
        return 0;
    }
    (void)patcher;
    return 0;
}

void dragexit(t_object *, t_object *, t_object *view)
{
    dragactive(view, 0, true);
}

// The drag is the patcher's "dropitem" while its actions run.
void run_drop(t_object *patcher, t_object *drag, t_object *view, double x, double y)
{
    // The entry goes in before the actions run and comes out after them, so that an action can ask
    // isindrop and get the drag. It is stored as a reference, as the patcher does not own the
    // drag.
    object_obex_storeflags(patcher, S("dropitem"), drag, CONTAINER_FLAG_REF);
    jdrag_process_drop(drag, patcher, view, S("dropaction"), nullptr, x, y);
    object_obex_chuck(patcher, S("dropitem"));
}

void dragdrop(t_object *patcher, t_object *drag, t_object *view, void *, t_atom_long x, t_atom_long y)
{
    run_drop(patcher, drag, view, static_cast<double>(x), static_cast<double>(y));
    dragactive(view, 0, true);
}

void dragfail(t_object *) {}

void insertdrag(t_object *patcher, t_object *drag, t_object *view)
{
    if (!view || object_attr_getlong(view, _sym_locked))
        return;
    // Actions gathered earlier are cleared before the patcher is asked again, so the drop runs on
    // what this patcher and view offer now.
    jdrag_clearactions(drag);
    jpatcher_acceptsdrag(patcher, drag, view);
    // The zeros stand when the view gives no rectangle; the drop then lands at the cascade shift
    // alone.
    double rect[4] = {0, 0, 0, 0};
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(view, S("visiblecanvasrect"), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac && i < 4; ++i)
            rect[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    // The count lives on the patcher and stays 0 here when none is stored, so the first insertion
    // is not shifted, the second moves by 24 and the third by 48.
    t_atom_long n = 0;
    object_obex_lookuplong(patcher, S("insertdragcount"), &n);
    const double shift = kInsertCascade * static_cast<double>(n);
    object_obex_storelong(patcher, S("insertdragcount"), n + 1);
    // The drop goes to the middle of the visible canvas plus the shift. With a rectangle of 100,
    // 50, 800, 600 and a count of 2, that is x = 100 + 400 + 48 = 548 and y = 50 + 300 + 48 = 398.
    run_drop(patcher, drag, view, rect[0] + rect[2] / 2 + shift, rect[1] + rect[3] / 2 + shift);
}

// Answers from the "dropitem" entry that run_drop keeps; drag is written only when the answer is
// 1.
long isindrop(t_object *patcher, t_object **drag)
{
    t_object *item = nullptr;
    if (object_obex_lookup(patcher, S("dropitem"), &item) != ERR_NONE || !item)
        return 0;
    if (drag)
        *drag = item;
    return 1;
}

}

extern "C" {

// Callers reach these handlers by name, and the cast hides their signatures from the compiler, so
// a changed parameter list must be matched by hand wherever the message is sent.
void jpatcher_register_drag(t_class *c)
{
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(acceptsdrag), "acceptsdrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(couldacceptdrag), "couldacceptdrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragenter), "dragenter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragmove), "dragmove", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragexit), "dragexit", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragdrop), "dragdrop", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(dragfail), "dragfail", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(insertdrag), "insertdrag", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(isindrop), "isindrop", ATOM_PRIVATE, 0);
    jpatcher_drag_handlers_register(c);
}

}
