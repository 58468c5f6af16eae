// Small patcher messages kept from old patchers and code: the locked
// background colour, the last box's flags, the background lock, the class
// name space and the patcher's resources.
#include "patcher/record/jpatcher_internal.h"

#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_symbol *locked_bgcolor()
{
    static t_symbol *s = gensym("locked_bgcolor");
    return s;
}

// Whole components 0..255; missing ones are 0, alpha is 1.
void brgb(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    double v[3] = {0, 0, 0};
    for (long i = 0; i < argc && i < 3 && argv; ++i)
        v[i] = static_cast<double>(atom_getlong(argv + i)) / 255.0;
    const t_jrgba c = {v[0], v[1], v[2], 1};
    object_attr_setcolor(x, locked_bgcolor(), &c);
}

void brgba(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    t_jrgba c;
    if (atoms_to_jrgba(argc, argv, &c) == ERR_NONE)
        object_attr_setcolor(x, locked_bgcolor(), &c);
}

// The newest box is the head of the list.
void background(t_jpatcher *x)
{
    if (auto *b = static_cast<t_object *>(x->p_boxes ? linklist_getindex(x->p_boxes, 0) : nullptr))
        object_attr_setlong(b, _sym_background, 1);
}

void noclick(t_jpatcher *x)
{
    if (x->p_lastbox)
        object_attr_setlong(x->p_lastbox, _sym_ignoreclick, 1);
}

void origin(t_jpatcher *, t_atom_long, t_atom_long) {}

// A missing value reads as 0.
void setbglock(t_jpatcher *x, t_atom_long v)
{
    object_attr_setlong(x, _sym_bglocked, v);
}

void setclassnamespace(t_jpatcher *x, t_symbol *s)
{
    if (s)
        x->p_classnamespace = s;
}

void releaseresources(t_jpatcher *x)
{
    if (x->p_filewatcher) {
        object_free(x->p_filewatcher);
        x->p_filewatcher = nullptr;
    }
}

void vdr_geometry(t_jpatcher *) {}

}

void jpatcher_messagemethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(brgb), "brgb", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(brgba), "brgba", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(background), "background", 0);
    class_addmethod(c, fn_cast<method>(noclick), "noclick", 0);
    class_addmethod(c, fn_cast<method>(origin), "origin", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(setbglock), "setbglock", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(setclassnamespace), "setclassnamespace", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(releaseresources), "releaseresources", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(vdr_geometry), "vdr_geometry", ATOM_PRIVATE, 0);
}
