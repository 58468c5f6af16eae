// dova.miditool.out: hands a dictionary of notes back to the host. The
// device is the top-level patcher's; outside the host every dictionary
// message meets the object interface's warning for a call on no object.
#include "dova_client.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstddef>

namespace {

struct t_miditool_out {
    t_object ob;
    void *obex;
    dova_client client;
};

t_class *s_out;
// The top-level patcher's device, attached, without readiness.
const dova_check_rules kRules{true, true, false};

template <class F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void out_dictionary(t_miditool_out *x, t_symbol *, long ac, t_atom *av)
{
    t_atom rv;
    object_method_typed(x->client.device, gensym("miditool_out"), ac, av, &rv);
}

t_zov_err out_notify(t_miditool_out *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (sender && sender == x->client.device && msg == gensym("free"))
        dova_client_forget(x->client);
    return ERR_NONE;
}

void *out_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_miditool_out *>(object_alloc(s_out));
    if (!x)
        return nullptr;
    x->client.owner = &x->ob;
    if (!dova_client_check(x->client, kRules))
        dova_client_forget(x->client); // a device without a box path is not taken
    return x;
}

void out_free(t_miditool_out *x)
{
    dova_client_forget(x->client);
}

} // namespace

extern "C" ZOV_API void ext_main(void *)
{
    s_out = class_new("dova.miditool.out", as_method(out_new), as_method(out_free), sizeof(t_miditool_out), nullptr,
                      ATOM_VARARGS, 0);
    class_obexoffset_set(s_out, offsetof(t_miditool_out, obex));
    class_addmethod(s_out, as_method(out_dictionary), "dictionary", ATOM_VARARGS, 0);
    class_addmethod(s_out, as_method(out_notify), "notify", ATOM_PRIVATE, 0);
    class_register(gensym("box"), s_out);
}
