// Least forms: no array or string object can be registered yet.
#include "objects/data/data_objects.h"

namespace {

t_zov_err not_registered(long *found)
{
    if (found)
        *found = 0;
    return ERR_FAILED;
}

}

extern "C" {

t_zov_err arrayobj_toatomlist(t_symbol *, long *, t_atom **, long *found)
{
    return not_registered(found);
}

t_zov_err stringobj_toatomlist(t_symbol *, long *, t_atom **, long *found)
{
    return not_registered(found);
}

}
