// The application object's messages that open windows of the engine's own:
// each window binds its opening function to a name when its classes are
// made, so a program without the window answers nothing.
#include "app/object/zov_handlers.h"

#include "core/object/messages/dispatch.h"
#include "zov/symbol.h"

void zov_showwatchpoints(t_object *, t_symbol *, long, t_atom *)
{
    if (void *bound = gensym("tapcontroller_show")->s_thing)
        fn_cast<void (*)()>(reinterpret_cast<method>(bound))();
}
