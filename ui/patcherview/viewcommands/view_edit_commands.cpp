// The edit commands a view hands to its patcher component.
#include "ui/patcherview/viewcommands/view_commands.h"

namespace patcherview_detail {

// Compares the command symbol with known names and calls the matching menu method of the view's
// component; paired names share one method and differ by its argument. An unknown name, null
// symbol or missing component does nothing.
void patcherview_editcommand(view *x, t_symbol *cmd)
{
    PatcherComponent *c = component(x);
    if (!c || !cmd)
        return;
    if (cmd == S("cut"))
        c->menu_cut();
    else if (cmd == S("copy") || cmd == S("copycompressed"))
        c->menu_copy(cmd == S("copycompressed") ? 1 : 0);
    else if (cmd == S("paste") || cmd == S("contextualpaste"))
        c->menu_paste(cmd == S("contextualpaste"));
    else if (cmd == S("clr"))
        c->menu_clear();
    else if (cmd == S("dup"))
        c->menu_dup();
    else if (cmd == S("reference"))
        c->menu_reference();
}

}
