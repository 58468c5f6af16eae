// The edit commands a view hands to its patcher component.
#include "ui/patcherview/viewcommands/view_commands.h"

namespace patcherview_detail {

void patcherview_editcommand(view *x, t_symbol *cmd)
{
    PatcherComponent *c = component(x);
    if (!c || !cmd)
        return;
    if (cmd == S("clr"))
        c->deleteSelection();
}

}
