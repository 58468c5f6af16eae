// Transports: none exist yet.
#include "zov/itm.h"

extern "C" {

t_itm *itm_getglobal(void)
{
    return nullptr;
}

}
