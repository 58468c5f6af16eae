// The patcher view's command dispatcher, its commands and their enablers,
// the key commands and the context menus: what their files share.
#pragma once

#include "ui/patcherview/patcherview_internal.h"

namespace patcherview_detail {

// The view a command acts on: the root view or the current tab's view as
// the command's flags say, else the view itself.
view *patcherview_commandtarget(view *x, t_symbol *cmd);
// "updatecommand": the owner first, else the command's enabler.
long patcherview_updatecommand(view *x, t_symbol *cmd);
// "command" and "anything": the owner first, then the view's own command.
t_zov_err patcherview_command(view *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);

// A command's class message: called without a selector (object_method), it
// still knows its own name.
template <const char *Name>
t_zov_err patcherview_named_command(view *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    if (!s)
        return patcherview_command(x, gensym(Name), 0, nullptr, rv);
    return patcherview_command(x, s, ac, av, rv);
}

// The box being typed in, in the outermost patcher component, or null.
BoxComponent *patcherview_editedbox(view *x);
// A toolkit text editor outside the boxes has the focus, or a modal
// component is over the view: the edit commands are not the view's.
bool patcherview_focuselsewhere(view *x);

// The copy and paste rules of the edit commands.
long patcherview_copy_enable(view *x, t_symbol *cmd);
long patcherview_paste_enable(view *x, t_symbol *cmd);
long patcherview_clear_enable(view *x, t_symbol *cmd);

// Carries out "cut", "copy", "copycompressed", "paste", "contextualpaste",
// "clr" and "dup" on the view's component.
void patcherview_editcommand(view *x, t_symbol *cmd);

// The zoom step a zoom key goes to from z per cent (direction 1 in, -1 out).
long patcherview_zoomstep(long z, long direction);
// The point "insertincenter" inserts at: the visible centre, stepped by 20
// past boxes whose top-left corner lies exactly there.
t_pt patcherview_centerinsertpoint(view *x);

// Where the key-command and recent menus open for a canvas point: the point
// when it is visible, else 15 in from the visible area's top left corner.
t_pt patcherview_menuplace(view *x, t_pt pt);
// A canvas point on the screen.
t_pt patcherview_toscreen(view *x, t_pt at);

void patcherview_addcommands(t_class *c);
// Save, save as, undo, redo and select all.
void patcherview_adddocumentcommands(t_class *c);
void patcherview_addkeymenus(t_class *c);
void patcherview_addkeycommands(t_class *c);
void patcherview_addcontextmenus(t_class *c);
void patcherview_addprogressmessages(t_class *c);
// The object whose context items the last "boxcontextitems" listed, and how many.
t_object *patcherview_contexttarget();
long patcherview_contextcount();
void patcherview_addfindmessages(t_class *c);
void patcherview_addmappingcommands(t_class *c);
// A new view takes the mapping mode its patcher is in.
void patcherview_followmapping(view *x);
void patcherview_addtoolbarmessages(t_class *c);

}
