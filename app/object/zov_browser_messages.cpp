// The application object's messages of the file browser, answered by its
// category registry where the toolkit's library is linked.
#include "app/object/zov_handlers.h"

extern "C" void categoryowner_definemodule(long argc, t_atom *argv) __attribute__((weak));

void zov_definemodule(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (categoryowner_definemodule)
        categoryowner_definemodule(argc, argv);
}
