// The attribute edits beside "setattr": the menu commands that set one flag
// of the boxes, global and parameter attributes, and snapping to the grid.
#include "ui/editing/attributes/attribute_edits.h"
#include "ui/editing/controller_messages.h"
#include "ui/editing/controller_util.h"
#include "ui/editing/undo_records.h"

#include "core/object/messages/dispatch.h"
#include "core/object/classes/object_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/parameter.h"
#include "zov/sysmem.h"

#include <cmath>
#include <vector>

namespace {

using zov_editing::recording;
using zov_editing::result_of;

// The menu command's flag edit: "setattr" name -1 1 value, then the boxes.
template <const char *Attr, long Value>
void *flag_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    // The transaction is named after the received message, not the attribute, so "hide" and "show"
    // stay distinct although both edit "hidden".
    jpatchercontroller_begintransaction_command(&x->ob, s);
    void *r = zov_editing::send_flag_setattr(x, gensym(Attr), Value, ac, av);
    jpatchercontroller_endtransaction(&x->ob);
    return r;
}

// Named arrays because a string literal cannot be a template argument; flag_message needs an
// object with a fixed address.
constexpr char kHidden[] = "hidden";
constexpr char kIgnoreclick[] = "ignoreclick";
constexpr char kPresentation[] = "presentation";

// Undo brings the boxes back where they sat in presentation.
void *removefrompresentation_message(t_jpatchercontroller *x, t_symbol *s, long ac, t_atom *av)
{
    jpatchercontroller_begintransaction_command(&x->ob, s);
    // The rectangles must be saved before the flag is cleared below, and only when undo is being
    // recorded and boxes were named. The saving sits in its own localized transaction inside the
    // command's.
    if (recording(x) && ac > 0) {
        jpatchercontroller_begintransaction_localized(&x->ob, gensym("saveboxrects"));
        jpatchercontroller_dosaveboxrects(&x->ob, nullptr, gensym("presentation_rect"), ac, av);
        jpatchercontroller_endtransaction(&x->ob);
    }
    void *r = zov_editing::send_flag_setattr(x, gensym(kPresentation), 0, ac, av);
    jpatchercontroller_endtransaction(&x->ob);
    return r;
}

// Not undoable: the object bound to a name is no box of the patcher.
void *setglobalattr_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 3 || atom_gettype(av) != ATOM_SYMBOL || atom_gettype(av + 1) != ATOM_SYMBOL)
        return result_of(-1);
    t_symbol *objname = atom_getsym(av);
    t_symbol *attr = atom_getsym(av + 1);
    long n = static_cast<long>(atom_getlong(av + 2));
    // The name must have an object bound to it, as that object is the target. A negative count is
    // refused here, whereas "setparameterattr" reads it as all the remaining atoms.
    if (n < 0 || !objname || !*objname->s_name || !attr || !objname->s_thing)
        return result_of(-1);
    // A count larger than what was sent is cut down: five atoms with a count of 9 leave two
    // values.
    if (n > ac - 3)
        n = ac - 3;
    jpatchercontroller_begintransaction(&x->ob, "setglobalattr");
    object_attr_setvalueof(objname->s_thing, attr, n, av + 3);
    jpatchercontroller_endtransaction(&x->ob);
    return result_of(0);
}

// Builds the message in the same layout setparameterattr_message parses (long name, attribute,
// count, values), so undo and redo run through that handler again. The value pointer may be null
// when n is 0.
t_invocation *parameterattr_invocation(t_jpatchercontroller *x, t_symbol *longname, t_symbol *attr, long n,
                                       t_atom *value)
{
    std::vector<t_atom> atoms(static_cast<size_t>(3 + n));
    atom_setsym(atoms.data(), longname);
    atom_setsym(&atoms[1], attr);
    atom_setlong(&atoms[2], n);
    for (long i = 0; i < n; ++i)
        atoms[static_cast<size_t>(3 + i)] = value[i];
    return invocation_new(&x->ob, gensym("setparameterattr"), static_cast<long>(atoms.size()), atoms.data());
}

void *setparameterattr_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 3 || !x->patcher)
        return result_of(-1);
    t_symbol *longname = atom_getsym(av);
    t_symbol *attr = atom_getsym(av + 1);
    t_object *param = object_parameter_get_param_object(x->patcher, longname);
    if (!param || !attr)
        return result_of(-1);
    long n = static_cast<long>(atom_getlong(av + 2));
    // Negative or too large both mean everything after the count: with five atoms, a count of -1
    // gives two values.
    if (n < 0 || n > ac - 3)
        n = ac - 3;
    t_atom *value = n > 0 ? av + 3 : nullptr;
    // Without recording, the old value is not needed and no transaction is opened.
    if (!recording(x)) {
        object_attr_setvalueof(param, attr, n, value);
        return result_of(0);
    }
    jpatchercontroller_begintransaction_localized(&x->ob, gensym("parameterattrchange"));
    long oldc = 0;
    t_atom *oldv = nullptr;
    // Has to be read before the new value is set, or undo would restore the new value.
    object_attr_getvalueof(param, attr, &oldc, &oldv);
    object_attr_setvalueof(param, attr, n, value);
    // A rename undoes by the name the parameter has now.
    t_symbol *now = object_attr_getsym(param, gensym("parameter_longname"));
    if (x->open) {
        // Undo entries go to the front and redo entries to the back, so after edits A and B the
        // undo list holds B then A while the redo list holds A then B. Redo keeps the long name
        // from the message, because once an undo has run the parameter carries that name again.
        x->open->undolist->items.push_front(parameterattr_invocation(x, now ? now : longname, attr, oldc, oldv));
        x->open->dolist->items.push_back(parameterattr_invocation(x, longname, attr, n, value));
    }
    sysmem_freeptr(oldv);
    jpatchercontroller_endtransaction(&x->ob);
    return result_of(0);
}

// Halves away from zero, as the grid menu snaps.
double snap(double v, double step)
{
    // With a step of 15, 22 goes to 15, 22.5 to 30 and -22.5 to -30. A step of 0 or less leaves
    // the value alone and avoids the division.
    return step > 0 ? std::round(v / step) * step : v;
}

// Takes the rectangle's name, the grid width and height, a flag for snapping the size too, then
// the boxes from index 4 on. When nothing is being recorded the boxes are not moved at all, and
// the result is still 0.
void *applygrid_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!recording(x) || ac < 4)
        return result_of(0);
    t_symbol *rectname = atom_getsym(av);
    const double gw = atom_getfloat(av + 1), gh = atom_getfloat(av + 2);
    const bool size = atom_getlong(av + 3) != 0;
    jpatchercontroller_begintransaction_localized(&x->ob, gensym("applygrid"));
    for (long i = 4; i < ac; ++i) {
        t_object *box = zov_editing::resolve_ref(x, av + i);
        t_rect r{};
        // A box that does not resolve, or has no rectangle of this name, is passed over and the
        // rest still snap.
        if (!box || jbox_get_rect_for_sym(box, rectname, &r) != ERR_NONE)
            continue;
        r.x = snap(r.x, gw);
        r.y = snap(r.y, gh);
        // The width and height are snapped themselves, not the far edges: on a grid of 15, x 22
        // and width 40 become 15 and 45.
        if (size) {
            r.width = snap(r.width, gw);
            r.height = snap(r.height, gh);
        }
        t_atom ref;
        atom_setobj(&ref, box);
        jpatchercontroller_setboxrect(&x->ob, 1, &ref, rectname, &r);
    }
    jpatchercontroller_endtransaction(&x->ob);
    return result_of(0);
}

}

namespace zov_editing {

// The boxes are copied as they came, without being resolved. Hiding two boxes makes six atoms:
// "hidden", -1, 1, 1 and the two boxes.
void *send_flag_setattr(t_jpatchercontroller *x, t_symbol *attr, long value, long ac, t_atom *av)
{
    std::vector<t_atom> atoms(static_cast<size_t>(4 + ac));
    atom_setsym(atoms.data(), attr);
    atom_setlong(&atoms[1], -1);
    atom_setlong(&atoms[2], 1);
    atom_setlong(&atoms[3], value);
    for (long i = 0; i < ac; ++i)
        atoms[static_cast<size_t>(4 + i)] = av[i];
    return setattr_message(x, gensym("setattr"), static_cast<long>(atoms.size()), atoms.data());
}

// Pairs of messages share one template and differ only in the value, so "respondtoclick" is
// "ignoreclick" set to 0. "removefrompresentation" has a method of its own because it also saves
// rectangles. The last two calls add the messages whose registration lives elsewhere, so the class
// needs just this one call.
void register_attribute_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(flag_message<kHidden, 1>), "hide", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(flag_message<kHidden, 0>), "show", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(flag_message<kIgnoreclick, 1>), "ignoreclick", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(flag_message<kIgnoreclick, 0>), "respondtoclick", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(flag_message<kPresentation, 1>), "addtopresentation", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(removefrompresentation_message), "removefrompresentation", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(setattr_message), "setattr", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(setpatcherattr_message), "setpatcherattr", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(setglobalattr_message), "setglobalattr", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(setparameterattr_message), "setparameterattr", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(applygrid_message), "applygrid", ATOM_VARARGS, 0);
    register_defaults_messages(c);
    register_filepaste_messages(c);
}

}

extern "C" {

// Packs its arguments as the message would carry them and calls the handler directly, so both
// routes share the same checks and undo recording. A count of 0 is allowed and leaves atoms
// unread; a negative one is refused before it can size the vector.
long jpatchercontroller_setparameterattr(t_object *controller, t_symbol *longname, t_symbol *attrname, long count,
                                         t_atom *atoms)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || count < 0)
        return -1;
    std::vector<t_atom> av(static_cast<size_t>(3 + count));
    atom_setsym(av.data(), longname);
    atom_setsym(&av[1], attrname);
    atom_setlong(&av[2], count);
    for (long i = 0; i < count; ++i)
        av[static_cast<size_t>(3 + i)] = atoms[i];
    // The handler returns its long packed in a pointer, as messages do; this unpacks it.
    return static_cast<long>(reinterpret_cast<t_ptr_int>(
        setparameterattr_message(x, gensym("setparameterattr"), static_cast<long>(av.size()), av.data())));
}

}
