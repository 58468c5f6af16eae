// Channel messages (status 128 to 239) go to voice channel + 1, or in MPE
// mode to voice channel, so the master channel 1 is voice 0; everything
// else goes to voice 0. A float status counts as its integer part, and one
// that is not a number as no status.
#include "midiroute.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>

namespace {

// The object header stays first, since the struct's pointer is used as the object. The attribute
// reads and writes mpemode by offset as a "char", so its type here and in midiroute_initclass must
// agree.
struct t_midiroute {
    t_object ob;
    void *out;
    char mpemode;
};

t_class *s_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Status 146 is 0x92, low nibble 2: voice 3, or voice 2 in MPE mode.
t_atom_long midiroute_voice(const t_midiroute *x, long ac, const t_atom *av)
{
    // An empty message is caught before av is read; a leading symbol also means voice 0.
    if (ac < 1 || (atom_gettype(av) != ATOM_LONG && atom_gettype(av) != ATOM_FLOAT))
        return 0;
    const t_atom_long status = atom_getlong(av);
    if (status < 128 || status > 239)
        return 0;
    const t_atom_long channel = status & 0x0f;
    return x->mpemode ? channel : channel + 1;
}

void midiroute_midievent(t_midiroute *x, t_symbol *, long ac, t_atom *av)
{
    enum { local_count = 16 };
    t_atom local[local_count] = {};
    // Two atoms go in front of the event, so up to 14 incoming atoms fit the local array; if no
    // room can be had the event is dropped.
    t_atom *out = atom_dynamic_start(local, local_count, ac + 2);
    if (!out)
        return;
    // For 146 60 100 the outlet sends "setvalue 3 midievent 146 60 100".
    atom_setlong(out, midiroute_voice(x, ac, av));
    atom_setsym(out + 1, gensym("midievent"));
    if (ac > 0)
        std::memcpy(out + 2, av, sizeof(t_atom) * static_cast<size_t>(ac));
    outlet_anything(x->out, gensym("setvalue"), static_cast<short>(ac + 2), out);
    // Comes after the outlet call, which still reads out.
    atom_dynamic_end(local, out);
}

void midiroute_assist(t_midiroute *, void *, long io, long, char *text)
{
    std::snprintf(text, 512, "%s", io == 1 ? "midievent Message" : "setvalue Index Followed by midievent Message");
}

void *midiroute_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_midiroute *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->out = outlet_new(x, nullptr);
    // The default is set before the typed arguments are processed, so that they can override it.
    x->mpemode = 0;
    attr_args_process(x, ac, av);
    return x;
}

} // namespace

void midiroute_initclass()
{
    // A repeated call does nothing; s_class is set last, once the class is registered, and
    // midiroute_new allocates from it.
    if (s_class)
        return;
    t_class *c = class_new("wv.midiroute", as_method(midiroute_new), nullptr, sizeof(t_midiroute), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(midiroute_midievent), "midievent", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(midiroute_assist), "assist", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("mpemode", gensym("char"), 0, nullptr, nullptr, offsetof(t_midiroute, mpemode)));
    class_attr_addattr_parse(c, gensym("mpemode"), "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_format(c, gensym("mpemode"), "label", gensym("symbol"), 0, "s", gensym("MPE Mode"));
    class_register(gensym("box"), c);
    s_class = c;
}
