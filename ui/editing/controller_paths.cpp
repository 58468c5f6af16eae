// The controller's cord path edits, recorded as the cords' midpoints, and
// lining up the connections among boxes so that their cords run straight
// down.
#include "ui/editing/controller_util.h"

#include "patcher/cords/jpatchline.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/sysmem.h"

namespace {

// Edits the bends of cords, and shifts boxes sideways until connected ports line up. The three
// cord edits resolve their atoms and pass the change as a function to recorded_path_edit, which
// saves the midpoints before and after it unless undo or redo is running. The alignment instead
// moves whole boxes through the controller's rectangle edit, all within one command. It uses the
// patcher's temporary marks to remember which boxes must stay where they are.
t_symbol *midpoints_sym()
{
    static t_symbol *const s = gensym("midpoints");
    return s;
}

// Records the cords' midpoints around an edit, in a short transaction that
// nests inside the view's drag.
template <typename Edit>
void recorded_path_edit(t_jpatchercontroller *x, const char *key, bool firststep, long count, t_atom *cords,
                        Edit edit)
{
    // The answer is kept for the whole edit, so the transaction is closed exactly when it was
    // opened. During undo and redo the edit still runs, but nothing is recorded.
    const bool record = zov_editing::recording(x);
    if (record) {
        jpatchercontroller_begintransaction_localized(&x->ob, gensym(key));
        // Only the first step of a drag saves the old midpoints; a later step would read positions
        // the drag has already changed.
        if (firststep)
            jpatchercontroller_saveattr(&x->ob, 0, count, cords, midpoints_sym());
    }
    edit();
    if (record) {
        // The new midpoints are saved at each step, because no step knows whether it is the last
        // one.
        jpatchercontroller_saveattr(&x->ob, 1, count, cords, midpoints_sym());
        jpatchercontroller_endtransaction(&x->ob);
    }
}

// The horizontal centre of a port of the box, in patcher coordinates.
double port_centre(t_object *box, long index, bool outlet)
{
    // The port's rectangle is relative to the box, so the box's own position is added. A box at x
    // 100 with a port at 20 that is 8 wide has its centre at 100 + 20 + 4 = 124.
    t_rect port{}, r{};
    jbox_ioplacement(reinterpret_cast<t_jbox *>(box), nullptr, index, &port, nullptr, outlet ? 1 : 0);
    jbox_get_patching_rect(box, &r);
    return r.x + port.x + port.width / 2;
}

void move_box_by(t_jpatchercontroller *x, t_object *box, double dx)
{
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    r.x += dx;
    // This moniker serves only the call below. The rectangle edit makes a fresh one for whatever
    // it records, so this one is freed here. The flag 1 makes that edit save the old rectangle as
    // well.
    t_atom ref = zov_editing::moniker_atom(x, box);
    jpatchercontroller_setboxrect(&x->ob, 1, &ref, gensym("patching_rect"), &r);
    object_free(atom_getobj(&ref));
}

}

extern "C" {

long jpatchercontroller_movelines(t_object *controller, long firststep, long count, t_atom *cords, double dx,
                                  double dy)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || count <= 0 || !cords)
        return -1;
    // Cords that do not resolve are skipped without changing the result; -1 is returned only when
    // there is no controller or no cord to work on.
    recorded_path_edit(x, "movelines", firststep, count, cords, [&] {
        for (long i = 0; i < count; ++i)
            if (t_object *cord = zov_editing::resolve_ref(x, cords + i))
                jpatchline_offsetmidpoints(reinterpret_cast<t_jpatchline *>(cord), dx, dy);
    });
    return 0;
}

long jpatchercontroller_movesegment(t_object *controller, t_atom *cord, long firststep, long index, double a,
                                    double b)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    // The cord is resolved before anything is recorded, so a reference that leads nowhere opens no
    // transaction.
    t_object *line = x ? zov_editing::resolve_ref(x, cord) : nullptr;
    if (!line)
        return -1;
    // The transaction has the same key as in movelines. The cord's own "movesegment" method takes
    // the index and the two numbers and does the work.
    recorded_path_edit(x, "movelines", firststep, 1, cord, [&] {
        t_atom av[3];
        atom_setlong(av, index);
        atom_setfloat(av + 1, a);
        atom_setfloat(av + 2, b);
        t_atom rv;
        object_method_typed(line, gensym("movesegment"), 3, av, &rv);
    });
    return 0;
}

long jpatchercontroller_removesegment(t_object *controller, t_atom *cord, long index)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    t_object *line = x ? zov_editing::resolve_ref(x, cord) : nullptr;
    if (!line)
        return -1;
    // This is a single edit and not a drag, so it always counts as the first step and the old
    // midpoints are always saved.
    recorded_path_edit(x, "removesegment", true, 1, cord, [&] {
        t_atom av;
        atom_setlong(&av, index);
        object_method_typed(line, gensym("removesegment"), 1, &av, nullptr);
    });
    return 0;
}

long jpatchercontroller_alignconnections_imp(t_object *controller, t_symbol *, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher)
        return -1;
    t_object *p = x->patcher;
    jpatcher_box_pushtemp(p);
    long n = 0;
    t_atom *lines = nullptr;
    const long result = jpatcher_getfullyconnectedlines(p, count, boxes, &n, &lines);
    // From here on a mark means that the box must stay put, so whatever marks the query may have
    // left are cleared first.
    jpatcher_box_cleartemp(p);
    bool opened = false;
    for (long i = 0; i < n; ++i) {
        t_object *cord = static_cast<t_object *>(atom_getobj(lines + i));
        t_object *src = cord ? jpatchline_get_box1(cord) : nullptr;
        t_object *dst = cord ? jpatchline_get_box2(cord) : nullptr;
        const long outlet = cord ? jpatchline_get_outletnum(cord) : -1;
        const long inlet = cord ? jpatchline_get_inletnum(cord) : -1;
        // One end must be the leftmost port, numbered 0. A cord from outlet 1 to inlet 0 is lined
        // up, and one from outlet 1 to inlet 2 is left alone.
        if (!src || !dst || (outlet != 0 && inlet != 0))
            continue;
        // The centres are read anew for each cord, because an earlier pass may have moved either
        // box. With the outlet at 124 and the inlet at 90 the delta is 34: the lower box moves by
        // 34, or the upper one by -34.
        const double delta = port_centre(src, outlet, true) - port_centre(dst, inlet, false);
        // The command is opened at the first cord that qualifies, so a selection without any
        // leaves no command behind.
        if (!opened) {
            jpatchercontroller_begintransaction_command(controller, gensym("lineupconnections"));
            opened = true;
        }
        // A box that stayed put for one cord is not moved by a later one.
        if (inlet == 0) {
            // With A to B and then B to C, A is marked and B moves, then B is marked and C moves
            // under B's new place. If B to C comes first, B is already marked when A to B is
            // reached, so it stays and the cord to C remains straight.
            if (!jpatcher_box_checktemp(p, dst)) {
                jpatcher_box_settemp(p, src, 1);
                move_box_by(x, dst, delta);
            }
        } else if (!jpatcher_box_checktemp(p, src)) {
            jpatcher_box_settemp(p, dst, 1);
            move_box_by(x, src, -delta);
        }
    }
    sysmem_freeptr(lines);
    if (opened)
        jpatchercontroller_endtransaction(controller);
    // The marks are cleared and popped on the way out, which pairs with the push at the start.
    jpatcher_box_cleartemp(p);
    jpatcher_box_poptemp(p);
    return result;
}

}
