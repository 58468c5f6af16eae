// Weak: the package database's own definition replaces it.
#include "ui/newobj/newobj_least.h"

extern "C" {

__attribute__((weak)) long zovdb_object_typed(void *, t_symbol *)
{
    return 0;
}

}
