#include "database/docs/docs_least.h"

extern "C" {

short zovcache_getpath(void)
{
    return 0;
}

}
