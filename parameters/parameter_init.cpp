#include "parameters/parameter_init.h"

#include "parameters/flow/param_dataclock.h"
#include "parameters/hub/param_hub.h"
#include "parameters/object/attr_param.h"
#include "parameters/param_host.h"
#include "parameters/preset/jpreset.h"
#include "parameters/record/param_object.h"

#include "zov/symbol.h"

extern "C" {

void parameter_init(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    param_object_initclass();
    gensym("earlyarrival");
    parameter_symtab_init();
    attr_param_init();
    param_global_getinstance();
    param_hub_init();
    param_dataclock_initclass();
    jpreset_initclass();
}

void parameter_map_init(void) {}

}
