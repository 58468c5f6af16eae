// The application object's messages of the menu layer: the refresh before
// a menu shows, rebuilding an enumerated command and the file database's
// change. The Window menu's list and choice come with the menu commands.
#include "app/interface/jmenu_records.h"
#include "app/interface/window_menu.h"

#include "core/object/messages/dispatch.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/symbol.h"

namespace {

void zov_updatemenu(t_object *x, t_jm *native)
{
    t_jmenu *menu = jmenu_native_owner(native);
    if (menu)
        interface_update_enuerated_menus(menu);
    interface_setmenus_forwindow(object_attr_getobj(x, gensym("activewindow")), native);
}

void zov_refreshmenu(t_object *, t_symbol *name)
{
    jmenu_command_invalidate(name, nullptr, nullptr);
}

void zov_handle_dbupdated(t_object *)
{
    interface_clearbuiltflags();
}

}

// The application object's hook for the menu commands adds these first.
void interface_addmenumessages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(zov_updatemenu), "updatemenu", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zov_refreshmenu), "refreshmenu", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(zov_handle_dbupdated), "dbupdated", 0);
}

// Pulls this file into programs that link the application library as a
// plain archive.
void interface_messages_link() {}
