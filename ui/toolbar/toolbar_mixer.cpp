/*
 * Both functions climb from the view to its patcher and on to the top patcher, and a null at any
 * step ends the climb.
 */
#include "ui/toolbar/toolbar_mixer.h"

#include "zov/jpatcher_api.h"
#include "zov/attr.h"
#include "zov/obex.h"
#include "zov/symbol.h"

t_object *toolbar_mixer_owner(t_object *view)
{
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
    t_object *owner = nullptr;
    // A failed look-up counts as no owner, whatever it left in the variable.
    if (top && object_obex_lookup(top, gensym("##mixerpatcherowner##"), &owner) != ERR_NONE)
        owner = nullptr;
    return owner;
}

bool toolbar_audio_is_local(t_object *view, t_object *mixer)
{
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
    // The patcher's own setting decides first; the mixer is asked only when that is off or there
    // is no top patcher.
    if (top && object_attr_getlong(top, gensym("isolateaudio")))
        return true;
    return mixer && object_attr_getlong(mixer, gensym("exclusivepatcher"));
}
