// Messages of modules that are not built yet: each is understood and does
// nothing, so start-up files and patchers that send them run unchanged.
#include "app/object/zov_handlers.h"

void zov_listcolorfiles(t_object *) {}
void zov_newobj_border(t_object *, t_symbol *, long, t_atom *) {}
void zov_onlinedocsbrowser(t_object *, t_symbol *, long, t_atom *) {}
void zov_documentation(t_object *, t_symbol *, long, t_atom *) {}
