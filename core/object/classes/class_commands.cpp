// Class commands. The menus ask the front object which command function
// runs and whether it is enabled; both answers come from two tables in the
// class's extras, read without locks once filled.
#include "core/object/classes/class_commands.h"

#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"


namespace {

using command_fn = long (*)(void *, t_symbol *, long, t_atom *, t_atom *);
using enabler_fn = long (*)(void *, t_symbol *);

t_symbol *commandtab_key()
{
    static t_symbol *s = gensym("commandtab");
    return s;
}

t_symbol *enablertab_key()
{
    static t_symbol *s = gensym("enablertab");
    return s;
}

// The table under key in the class's extras, made (read-only) when missing.
hashtab *class_table(t_class *c, t_symbol *key)
{
    // Commands added later to the same class share the table its first command made.
    if (auto *t = static_cast<hashtab *>(class_extra_lookup(c, key)))
        return t;
    hashtab *t = hashtab_new(0);
    if (!t)
        return nullptr;
    hashtab_readonly(t, 1);
    // The extras own the table only once the store succeeds, so a failed store frees it here.
    if (class_extra_storeflags(c, key, &t->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
        object_free(t);
        return nullptr;
    }
    return t;
}

// Clears the caller's fn before any check, so every failure with a non-null fn leaves it null. A
// name stored with a null function counts as absent.
t_zov_err lookup(void *x, t_symbol *key, t_symbol *name, method *fn)
{
    if (fn)
        *fn = nullptr;
    if (!fn || !name || !object_valid(x))
        return ERR_FAILED;
    t_class *c = object_class(x);
    if (!c || !c->c_extra)
        return ERR_FAILED;
    auto *t = static_cast<hashtab *>(class_extra_lookup(c, key));
    void *value = nullptr;
    if (!t || hashtab_lookup(t, name, &value) != ERR_NONE || !value)
        return ERR_FAILED;
    *fn = reinterpret_cast<method>(value);
    return ERR_NONE;
}

template <typename F>
F as(method m)
{
    // The step through void (*)() changes one function pointer type into another without calling;
    // the caller must name the signature the function really has.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(m));
}

} // namespace

extern "C" {

t_zov_err class_addcommand_flags(t_class *c, method cmd, method enabler, method handler, const char *name,
                                 long flags)
{
    if (!c || !name || !*name)
        return ERR_FAILED;
    hashtab *commands = class_table(c, commandtab_key());
    hashtab *enablers = class_table(c, enablertab_key());
    // Both tables must exist before anything is added, so a failure here leaves the class without
    // the method or a half-made command.
    if (!commands || !enablers)
        return ERR_FAILED;
    // Bit 0 of flags leaves out the method and fills only the tables. Otherwise the message runs
    // handler when there is one, while the command table below holds cmd in either case.
    if (!(flags & 1))
        class_addmethod(c, handler ? handler : cmd, name, ATOM_VARARGS_RESULT, 0);
    t_symbol *s = gensym(name);
    hashtab_storeflags(commands, s, reinterpret_cast<void *>(cmd), CONTAINER_FLAG_DATA);
    // A null enabler stores nothing, so an enabler kept by an earlier call for the same name
    // stays.
    if (enabler)
        hashtab_storeflags(enablers, s, reinterpret_cast<void *>(enabler), CONTAINER_FLAG_DATA);
    return ERR_NONE;
}

t_zov_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *name)
{
    return class_addcommand_flags(c, cmd, enabler, handler, name, 0);
}

t_zov_err object_getcommand(void *x, t_symbol *name, method *fn)
{
    return lookup(x, commandtab_key(), name, fn);
}

t_zov_err object_getenabler(void *x, t_symbol *name, method *fn)
{
    return lookup(x, enablertab_key(), name, fn);
}

long object_commandenabled(void *x, t_symbol *name)
{
    method fn = nullptr;
    // An object without an enabler for the name answers 0, the same as an enabler that says no.
    if (object_getenabler(x, name, &fn) != ERR_NONE)
        return 0;
    return as<enabler_fn>(fn)(x, name);
}

long object_handlecommand(void *x, t_symbol *name, long ac, t_atom *av, t_atom *rv)
{
    method fn = nullptr;
    // The result 0 may mean no such command or a command that returned 0; object_getcommand tells
    // them apart.
    if (object_getcommand(x, name, &fn) != ERR_NONE)
        return 0;
    return as<command_fn>(fn)(x, name, ac, av, rv);
}

}
