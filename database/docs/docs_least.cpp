#include "database/docs/docs_least.h"

#include "ui/sidebars/gui/sidebarsearch.h"
#include "zov/symbol.h"

#include <cstring>

// The search side bar lives in the toolkit, which some programs leave out.
#pragma weak sidebarsearchserver_notifyswapdb

extern "C" {

t_symbol *zovdb_getpath(void)
{
    return gensym("");
}

void zovdb_notifysidebarsearchserver_updatecomplete(void)
{
    if (sidebarsearchserver_notifyswapdb)
        sidebarsearchserver_notifyswapdb();
}

long object_classname_ispexo(t_symbol *, t_symbol *classname, t_symbol **shortname)
{
    constexpr const char prefix[] = "pexo_";
    if (!classname || std::strncmp(classname->s_name, prefix, sizeof prefix - 1) != 0)
        return 0;
    if (shortname)
        *shortname = gensym(classname->s_name + sizeof prefix - 1);
    return 1;
}

}
