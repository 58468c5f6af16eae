#include "ui/newobj/completion.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/symbol.h"

t_symbol *jnewobj_completion_namespace(t_jbox *x)
{
    t_symbol *name_space = x && x->b_patcher ? object_attr_getsym(x->b_patcher, gensym("classnamespace")) : nullptr;
    return name_space && *name_space->s_name ? name_space : gensym("box");
}

void jnewobj_completion_addmethods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jnewobj_autocompletion), "autocompletion", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_autocompletion_query), "autocompletion_query", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_tokenmode), "tokenmode", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_replacenametext), "replacenametext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_getdescription), "getdescription", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_getnametextandicon), "getnametextandicon", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_getargumentinfo), "getargumentinfo", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jnewobj_getattributeinfo), "getattributeinfo", ATOM_PRIVATE, 0);
}

extern "C" {

void jnewobj_autocompletion(t_jbox *x, t_object **out)
{
    if (out)
        *out = x ? &x->b_ob : nullptr;
}

}
