// The plug-in interface calls of an object inside a host device: least
// forms over the interface's messages, so that a host (or its stand-in)
// answers them as it answers the parameter hub.
#include "zov/audio.h"
#include "zov/dispatch.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

#include "core/object/messages/dispatch.h"

t_object *pluginterface_audiobuffer(t_object *pluginterface)
{
    return pluginterface ? static_cast<t_object *>(object_method(pluginterface, gensym("audiobuffer"))) : nullptr;
}

void audiobuffer_server_getschedtime(t_object *buffer, double *time)
{
    if (!buffer || !time)
        return;
    if (method m = zgetfn(buffer, gensym("server_getschedtime")))
        *time = fn_cast<double (*)(t_object *)>(m)(buffer);
}

t_object *pluginterface_automationoutput_audio(t_object *pluginterface)
{
    return pluginterface ? static_cast<t_object *>(object_method(pluginterface, gensym("automationoutput_audio")))
                         : nullptr;
}

long parambuffer_write(t_object *output, long flags, long count, t_param_automation_event *records)
{
    if (!output || !records || count < 1)
        return 0;
    return reinterpret_cast<t_ptr_int>(object_method(output, gensym("write"), reinterpret_cast<void *>(flags),
                                                     reinterpret_cast<void *>(count), records));
}
