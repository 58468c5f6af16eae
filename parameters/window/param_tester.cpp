// The double click of a "param_tester" box: the Parameters window of the
// box's hub.
#include "parameters/parameter_hub.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

extern "C" {

void param_hub_summon(t_object *x)
{
    // An object in a box knows its patcher; a box is asked itself.
    t_object *patcher = nullptr;
    if (x && object_obex_lookup(x, gensym("#P"), &patcher) != 0)
        patcher = nullptr;
    if (x && !patcher && class_is_box(object_class(x)))
        patcher = jbox_get_patcher(x);
    t_object *holder = patcher ? jpatcher_get_hubholder(patcher) : nullptr;
    // Only a hub there is: a patcher without parameters gets none made.
    t_object *hub = holder ? parameter_get_hub_for_patcher(holder, 0) : nullptr;
    if (!hub) {
        zovcore_object_error_obtrusive(x, "parameter: missing parameter hub.");
        return;
    }
    object_method(hub, gensym("show_window"));
}

void param_tester_register_editor(t_class *c)
{
    if (c)
        class_addmethod(c, fn_cast<method>(param_hub_summon), "dblclick", ATOM_PRIVATE, 0);
}

}
