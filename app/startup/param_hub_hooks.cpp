// The editor's additions to the parameter hub class, registered before the
// parameter system starts: without them a loading record finds no identity
// saved for its box.
#include "parameters/parameter_hub.h"
#include "zov/class.h"

namespace {

const bool s_registered = (register_class_registration_hook("param_hub", param_hub_register_editor), true);

}
