// The view's edit messages: each hands the command to its patcher component.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jpatchercontroller.h"

namespace patcherview_detail {

// Registers one handler per message name. The lambdas capture nothing, which is what lets them be
// stored as plain function pointers.
void patcherview_addeditmessages(t_class *c)
{
    struct {
        const char *name;
        void (*fn)(view *);
    } messages[] = {
        {"cut",
         [](view *x) {
             PatcherComponent *pc = component(x);
             if (!pc)
                 return;
             // menu_cut doesn't set the controller's view as menu_paste and menu_dup do, so it is
             // set here. It is cleared again even when menu_cut returns early, since that return
             // only leads back here.
             jpatchercontroller_setpatcherview(pc->controller, &x->ob);
             pc->menu_cut();
             jpatchercontroller_setpatcherview(pc->controller, nullptr);
         }},
        {"copy", [](view *x) { if (PatcherComponent *pc = component(x)) pc->menu_copy(0); }},
        {"copycompressed", [](view *x) { if (PatcherComponent *pc = component(x)) pc->menu_copy(1); }},
        {"paste", [](view *x) { if (PatcherComponent *pc = component(x)) pc->menu_paste(false); }},
        {"clr", [](view *x) { if (PatcherComponent *pc = component(x)) pc->menu_clear(); }},
        {"dup", [](view *x) { if (PatcherComponent *pc = component(x)) pc->menu_dup(); }},
    };
    for (const auto &m : messages)
        class_addmethod(c, fn_cast<method>(m.fn), m.name, 0);
}

}
