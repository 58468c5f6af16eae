// The start-up tour: the application object decides whether it shows.
#include "app/startup/startup_stubs.h"

#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

void zov_startuptour(void)
{
    if (auto *app = static_cast<t_object *>(gensym("zov")->s_thing))
        typedmess(app, gensym("startuptour"), 0, nullptr);
}
