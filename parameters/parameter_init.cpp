/*
 * Starts the parameter system once per process by running the set-up function of each part in a
 * fixed order. The preset box is the exception: its set-up is handed over to wait.
 */
#include "parameters/parameter_init.h"

#include "core/object/classes/class_stubs.h"

#include "parameters/flow/param_dataclock.h"
#include "parameters/hub/param_hub.h"
#include "parameters/attributes/attr_param.h"
#include "parameters/object/param_box.h"
#include "zov/param_banks.h"
#include "zov/param_global.h"
#include "parameters/preset/jpreset.h"
#include "parameters/record/param_object.h"
#include "parameters/text/param_utils.h"

#include "zov/parameter.h"
#include "zov/symbol.h"

extern "C" {

void parameter_init(void)
{
    static bool done = false;
    if (done)
        return;
    // Set before the calls below, so that a set-up function that comes back here returns at once
    // instead of starting the sequence again.
    done = true;
    param_object_initclass();
    gensym("earlyarrival");
    parameter_symtab_init();
    attr_param_init();
    param_global_init();
    param_banks_init();
    param_hub_init();
    param_dataclock_initclass();
    parameter_utils_init();
    param_boxobj_init();
    param_api_box_init();
    paraminfoprovider_initclass();
    // The preset box is made by name only: its set-up waits for its name.
    static constexpr class_stub_name preset[] = {{"box", "preset"}};
    class_setup_waits(jpreset_initclass, preset, 1);
}

}
