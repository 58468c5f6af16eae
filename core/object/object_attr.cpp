// Attributes of objects by name. Attribute objects do not exist yet, so
// every object answers that it has no such attribute.
#include "core/object/object_attr.h"

extern "C" {

method object_attr_method(void *x, t_symbol *s, t_object **attr, long *get)
{
    (void)x;
    (void)s;
    if (attr)
        *attr = nullptr;
    if (get)
        *get = 0;
    return nullptr;
}

void *object_attr_getdump(void *x, t_symbol *s, long ac, t_atom *av)
{
    (void)x;
    (void)s;
    (void)ac;
    (void)av;
    return nullptr;
}

t_zov_err object_attr_setvalueof(void *x, t_symbol *s, long ac, t_atom *av)
{
    (void)x;
    (void)s;
    (void)ac;
    (void)av;
    return ERR_FAILED;
}

t_zov_err object_attr_getvalueof_imp(void *x, t_symbol *s, long *ac, t_atom **av, long ext)
{
    (void)x;
    (void)s;
    (void)ac;
    (void)av;
    (void)ext;
    return ERR_FAILED;
}

}
