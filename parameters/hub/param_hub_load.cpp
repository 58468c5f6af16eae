// A record joining its hub: the holder, the speed-limit clock, a long name
// and both name tables.
#include "parameters/flow/param_dataclock.h"
#include "parameters/hub/param_hub.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// A record without a name takes its box's scripting name, else a name of
// its class unique in the holder.
void take_default_name(t_param_object *x, t_object *holder)
{
    if (x->parameter_longname->s_name[0])
        return;
    t_object *box = param_owner_box(x->owner);
    t_symbol *name = box ? jbox_get_varname(box) : nullptr;
    if (!name || !name->s_name[0]) {
        t_symbol *base = object_classname(x->owner);
        name = jpatcher_uniqueboxname(holder, &base);
        if (!name)
            name = base;
    }
    x->parameter_longname = name;
}

// The record's previous name leaves both tables when it still maps to it.
void drop_old_name(t_param_object *x, t_hashtab *names, t_hashtab *reverse)
{
    t_symbol *old = nullptr;
    if (!reverse || hashtab_lookupsym(reverse, reinterpret_cast<t_symbol *>(x), &old) != ERR_NONE || !old)
        return;
    void *held = nullptr;
    if (names && hashtab_lookup(names, old, &held) == ERR_NONE && held == x)
        hashtab_chuckkey(names, old);
    hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(x));
}

} // namespace

void param_object_loadfn(t_param_object *x)
{
    t_object *holder = param_object_toplevelpatcher(x);
    if (!holder || (x->parameter_bogus && !x->loaded))
        return;
    if (x->patcher != holder) {
        if (x->patcher)
            object_detach_byptr(x, x->patcher);
        object_attach_byptr_register(x, holder, _sym_nobox);
        x->patcher = holder;
    } else if (x->loaded) {
        return;
    }
    t_object *hub = parameter_get_hub_for_patcher(holder, 1);
    if (!hub)
        cpost("missing phub in loadfn");
    else
        param_object_get_hub(x); // attached here, on the main thread, not by a value from another thread
    if (x->speedlim_clock)
        object_free(x->speedlim_clock);
    t_object *scheduler = hub ? static_cast<t_object *>(object_method(hub, sym("getscheduler"))) : nullptr;
    x->speedlim_clock = param_dataclock_new(x, param_object_speedlim_cfn, scheduler);
    x->table_name = param_object_patcher_to_hashtab_name(holder);
    t_hashtab *names = param_hub_name_table_for(x->table_name);
    t_hashtab *reverse = param_hub_reverse_table_for(x->table_name);
    if (!names)
        cpost("missing htab in loadfn");
    if (!reverse)
        cpost("missing rtab in loadfn");
    take_default_name(x, holder);
    void *held = nullptr;
    if (names && hashtab_lookup(names, x->parameter_longname, &held) == ERR_NONE && held == x) {
        x->loaded = 1;
        return;
    }
    drop_old_name(x, names, reverse);
    // A name another record holds is entered anyway: the hub replaces that
    // record in its lists.
    if (reverse) {
        param_hub_table_room(reverse, reinterpret_cast<t_symbol *>(x));
        hashtab_storeflags(reverse, reinterpret_cast<t_symbol *>(x), x->parameter_longname, CONTAINER_FLAG_DATA);
    }
    x->loaded = 1;
    if (names) {
        param_hub_table_room(names, x->parameter_longname);
        auto *h = param_hub_is(hub) ? reinterpret_cast<t_param_hub *>(hub) : nullptr;
        if (h)
            h->replacing = static_cast<t_param_object *>(held);
        hashtab_storeflags(names, x->parameter_longname, x, CONTAINER_FLAG_REF);
        if (h)
            h->replacing = nullptr;
    }
    x->parameter_automation_value = x->parameter_dovaval;
    // A kept record of a deleted box that held the name is replaced for
    // good: nothing else reaches it once it has left the table.
    auto *replaced = static_cast<t_param_object *>(held);
    if (replaced && replaced != x && param_object_is(replaced) &&
        (replaced->parameter_bogus == 2 || replaced->parameter_bogus == 3)) {
        if (reverse)
            hashtab_chuckkey(reverse, reinterpret_cast<t_symbol *>(replaced));
        replaced->table_name = gensym("");
        object_free(replaced);
    }
}
