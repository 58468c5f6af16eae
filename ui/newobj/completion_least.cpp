// Weak least forms: the completion module's definitions replace them.
#include "ui/newobj/completion_least.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"

extern "C" {

__attribute__((weak)) void jnewobj_autocompletion(t_jnewobj *x, t_object **out)
{
    if (out)
        *out = &x->box.b_ob;
}

__attribute__((weak)) void jnewobj_autocompletion_query(t_jnewobj *, const char *, long, long *count, t_symbol ***names,
                                                        t_symbol ***kinds, t_hashtab **history, char *sort)
{
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (kinds)
        *kinds = nullptr;
    if (history)
        *history = nullptr;
    if (sort)
        *sort = 1;
}

__attribute__((weak)) long jnewobj_tokenmode(t_jnewobj *, const char *text, long, const char **start)
{
    if (start)
        *start = text;
    return 0;
}

__attribute__((weak)) long jnewobj_replacenametext(t_jnewobj *, t_symbol *, const char *, long, char **newtext,
                                                   long *selstart, long *selend)
{
    if (newtext)
        *newtext = nullptr;
    if (selstart)
        *selstart = 0;
    if (selend)
        *selend = 0;
    return 0;
}

__attribute__((weak)) void jnewobj_getdescription(t_jnewobj *, t_symbol *, void *, const char **) {}

__attribute__((weak)) void jnewobj_getnametextandicon(t_jnewobj *, t_symbol *, t_symbol *, const char **,
                                                      t_object **)
{
}

__attribute__((weak)) long jnewobj_getargumentinfo(t_jnewobj *, t_symbol *, long *count, void **records)
{
    if (count)
        *count = 0;
    if (records)
        *records = nullptr;
    return 0;
}

__attribute__((weak)) long jnewobj_getattributeinfo(t_jnewobj *, t_symbol *, long *count, void **records)
{
    if (count)
        *count = 0;
    if (records)
        *records = nullptr;
    return 0;
}

}

void jnewobj_completion_messages(t_class *c)
{
    const struct {
        method m;
        const char *name;
    } rows[] = {{fn_cast<method>(jnewobj_autocompletion), "autocompletion"},
                {fn_cast<method>(jnewobj_autocompletion_query), "autocompletion_query"},
                {fn_cast<method>(jnewobj_tokenmode), "tokenmode"},
                {fn_cast<method>(jnewobj_replacenametext), "replacenametext"},
                {fn_cast<method>(jnewobj_getdescription), "getdescription"},
                {fn_cast<method>(jnewobj_getnametextandicon), "getnametextandicon"},
                {fn_cast<method>(jnewobj_getargumentinfo), "getargumentinfo"},
                {fn_cast<method>(jnewobj_getattributeinfo), "getattributeinfo"}};
    for (const auto &r : rows)
        class_addmethod(c, r.m, r.name, ATOM_PRIVATE, 0);
}
