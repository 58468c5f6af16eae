// The debug output object: one instance, made on first use, whose counter
// attributes appear as the modules report them.
#include "zov/zovdebug.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdarg>
#include <cstddef>

namespace {

// Keeps a single debug object and turns reports into attributes on it. zovdebug_new has to run
// first, because it registers the class; until then reports are refused. After that a report makes
// the instance if needed, but is taken only while enabledebug is set.
struct t_zovdebug {
    t_object ob;
    // The attribute reads and writes this by offset as a char, so the type here and in
    // zovdebug_initclass must agree.
    char enabledebug;
};

t_class *s_zovdebug_class = nullptr;
t_zovdebug *s_zovdebug = nullptr;

// The class's constructor: the instance registers and binds itself.
void *zovdebug_make()
{
    // Later requests get the same instance.
    if (s_zovdebug)
        return s_zovdebug;
    auto *x = static_cast<t_zovdebug *>(object_alloc(s_zovdebug_class));
    if (!x)
        return nullptr;
    x->enabledebug = 0;
    object_register(_sym_nobox, symbol_unique(), x);
    gensym("zovdebug")->s_thing = x;
    // reporting_instance ignores object_new's result and relies on this pointer.
    s_zovdebug = x;
    return x;
}

void zovdebug_free(t_zovdebug *x)
{
    if (s_zovdebug != x)
        return;
    s_zovdebug = nullptr;
    // A binding that something else has taken over is left alone.
    if (gensym("zovdebug")->s_thing == x)
        gensym("zovdebug")->s_thing = nullptr;
}

void zovdebug_initclass()
{
    if (s_zovdebug_class)
        return;
    t_class *c = class_new("zovdebug", fn_cast<method>(zovdebug_make), fn_cast<method>(zovdebug_free),
                           sizeof(t_zovdebug), nullptr, 0, 0);
    class_addattr(c, attr_offset_new("enabledebug", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_zovdebug, enabledebug)));
    class_register(_sym_nobox, c);
    s_zovdebug_class = c;
}

// The instance a report goes to, null when reports are not taken now.
t_zovdebug *reporting_instance()
{
    if (!s_zovdebug_class)
        return nullptr;
    if (!s_zovdebug)
        object_new(_sym_nobox, gensym("zovdebug"));
    return s_zovdebug && s_zovdebug->enabledebug ? s_zovdebug : nullptr;
}

} // namespace

extern "C" {

t_object *zovdebug_new(void)
{
    zovdebug_initclass();
    return static_cast<t_object *>(zovdebug_make());
}

long zovdebug_isenabled(void)
{
    // Only looks; no instance is made.
    return s_zovdebug ? s_zovdebug->enabledebug : 0;
}

t_zov_err zovdebug_setatoms(t_symbol *name, long ac, t_atom *av)
{
    t_zovdebug *x = reporting_instance();
    // Refused reports give -1 here, but 0 from zovdebug_setformat.
    if (!x || !name)
        return -1;
    // The first report under a name adds its attribute.
    if (!object_attr_get(x, name))
        if (t_zov_err err = object_addattr_atoms(x, name->s_name, gensym("atom"), 0, 0, nullptr))
            return err;
    return object_attr_setvalueof(x, name, ac, av);
}

t_zov_err zovdebug_setformat(t_symbol *name, const char *fmt, ...)
{
    // Tested before formatting, so disabled reports cost little.
    if (!reporting_instance() || !fmt)
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    va_list args;
    va_start(args, fmt);
    const t_zov_err err = atom_setformat_va(&ac, &av, fmt, args);
    va_end(args);
    if (err)
        return err;
    const t_zov_err set = zovdebug_setatoms(name, ac, av);
    // The formatter allocated these atoms; they are freed once set.
    if (av)
        sysmem_freeptr(av);
    return set;
}

}
