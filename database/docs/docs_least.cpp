#include "database/docs/docs_least.h"

#include "ui/sidebars/gui/sidebarsearch.h"
#include "zov/symbol.h"

// The search side bar lives in the toolkit, which some programs leave out.
#pragma weak sidebarsearchserver_notifyswapdb

extern "C" {

void zovdb_notifysidebarsearchserver_updatecomplete(void)
{
    if (sidebarsearchserver_notifyswapdb)
        sidebarsearchserver_notifyswapdb();
}

}
