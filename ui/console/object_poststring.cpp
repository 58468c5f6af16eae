#include "ui/console/object_poststring.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "objects/control/system/error_listener.h"
#include "zov/post.h"

extern "C" {

void object_poststring(t_object *x, long kind, long flags, const char *text)
{
    if (!text)
        return;
    const char *name = zovcore_postname(x);
    zovcore_default_postrow(x, kind, flags, name, text);
    if (kind == POST_KIND_ERROR)
        error_dispatch(x, name, text);
    else if (kind == POST_KIND_POST)
        post_dispatch(x, name, text);
}

}
