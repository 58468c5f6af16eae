#include "database/index/zovdb_config.h"

// Least form until the configuration files are read: no filters, no
// exclusions and no packages, so every folder is crawled and every file
// current.

extern "C" {

void zovdb_config(void)
{
}

void zovdb_config_free(void)
{
}

long zovdb_getfiltered_kinds(t_symbol *, t_dictionary **kinds, short *include)
{
    if (kinds)
        *kinds = nullptr;
    if (include)
        *include = 0;
    return 0;
}

long zovdb_excluded(const char *)
{
    return 0;
}

t_symbol *zovdb_path2package(const char *)
{
    return nullptr;
}

}
