// "stripnote": passes note-on pairs (velocity first) and drops note-offs.
#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"

namespace {

// Filters pairs of pitch and velocity by holding the last velocity until a pitch reaches the left
// inlet. The pitch is sent on with the stored velocity when that is non-zero and dropped when it
// is zero. The right inlet only replaces the velocity, which then stays in force for later
// pitches, so the velocity of a note must arrive before its pitch.
struct t_stripnote {
    t_object ob;
    t_atom_long velocity;
    void *velocity_outlet;
    void *pitch_outlet;
};

t_class *s_class = nullptr;

void stripnote_int(t_stripnote *x, t_atom_long pitch)
{
    // Velocity 64 and then pitch 60 sends 64 followed by 60; velocity 0 and then pitch 60 sends
    // nothing.
    if (x->velocity == 0)
        return;
    outlet_int(x->velocity_outlet, x->velocity);
    outlet_int(x->pitch_outlet, pitch);
}

void stripnote_float(t_stripnote *x, double f)
{
    stripnote_int(x, ex_toint(f));
}

void stripnote_in1(t_stripnote *x, t_atom_long v)
{
    x->velocity = v;
}

void stripnote_ft1(t_stripnote *x, double f)
{
    // Converted before it is stored, so a float that converts to 0 silences the next pitch just as
    // an int 0 does.
    x->velocity = ex_toint(f);
}

void stripnote_assist(t_stripnote *, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, index == 0 ? " Pitch" : " Velocity if Note-on Message");
    else
        control_assist::write(dst, index == 0 ? " Pitch (from notein Left Outlet)"
                                              : " Velocity (from notein Velocity Outlet)");
}

}

extern "C" {

void *stripnote_new(void)
{
    if (!s_class)
        stripnote_initclass();
    auto *x = static_cast<t_stripnote *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    inlet4(x, x, "int", "in1");
    // Outlets are made right to left, so the pitch outlet, made last, is the leftmost and has
    // index 0 in the assist text.
    x->velocity_outlet = outlet_new(x, "int");
    x->pitch_outlet = outlet_new(x, "int");
    return x;
}

void stripnote_initclass(void)
{
    if (s_class)
        return;
    using small_object::as_method;
    t_class *c = class_new("stripnote", as_method(stripnote_new), nullptr, sizeof(t_stripnote), nullptr, 0);
    class_addmethod(c, as_method(stripnote_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(stripnote_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(stripnote_in1), "in1", ATOM_LONG, 0);
    class_addmethod(c, as_method(stripnote_ft1), "ft1", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(stripnote_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
}

}
