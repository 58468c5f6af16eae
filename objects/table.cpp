// Tables made from saved values. The table object arrives with the built-in
// objects; until then no table is made.
#include "zov/table.h"

extern "C" {

void *tabfromhandle(t_handle, long)
{
    return nullptr;
}

}
