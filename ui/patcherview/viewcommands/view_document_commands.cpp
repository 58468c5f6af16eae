// The patcher view's document commands: save and save as through the
// view's window, undo and redo through the patcher's editing controller
// (their items named after the step they take back or again), and select
// all. Saving is the editor's: a runtime program leaves them disabled.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "ui/editing/editing_services.h"
#include "ui/text/textfield_component.h"
#include "zov/atom.h"
#include "zov/class_commands.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"

#include <string>
#include <vector>

namespace patcherview_detail {

namespace {

t_object *controller_of(view *x)
{
    return x && x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
}

// The window that shows the view, when it has one that saves.
t_object *saving_window(view *x)
{
    t_object *w = view_window(root_view(x));
    return w && w != &root_view(x)->ob && zgetfn(w, S("save")) ? w : nullptr;
}

long save_command(view *x, t_symbol *cmd, long, t_atom *, t_atom *rv)
{
    if (!editor_target() || !x->patcher)
        return 0;
    if (t_object *w = saving_window(x))
        object_method(w, cmd == S("windsaveas") ? S("saveas") : S("save"));
    if (rv)
        atom_setlong(rv, 1);
    return 0;
}

long save_enable(view *x, t_symbol *)
{
    return editor_target() && x->patcher && saving_window(x) ? 1 : 0;
}

// The step the controller takes back or again, named as the Edit menu
// shows it: the command's label and the transaction's name.
void name_item(t_symbol *cmd, const char *step)
{
    t_symbol *label = zov_editing::editing_services_get().command_label(cmd);
    std::string text = label ? label->s_name : cmd->s_name;
    if (step && *step)
        text += std::string(" ") + step;
    jmenu_command_settext(cmd, gensym(text.c_str()));
}

// A half-typed text is the text editor's to undo; the controller's steps
// wait until it is entered.
bool history_ready(view *x, t_object *controller)
{
    return editor_target() && controller && component(x) && !jpatchercontroller_insidetransaction(controller) &&
           !patcherview_editedbox(x);
}

long undo_enable(view *x, t_symbol *cmd)
{
    t_object *controller = controller_of(x);
    const bool redo = cmd == S("redo");
    if (!history_ready(x, controller)) {
        name_item(cmd, nullptr);
        return 0;
    }
    const long can = redo ? jpatchercontroller_canredo(controller) : jpatchercontroller_canundo(controller);
    name_item(cmd, can ? (redo ? jpatchercontroller_topredoname(controller)
                               : jpatchercontroller_topundoname(controller))
                       : nullptr);
    return can ? 1 : 0;
}

long undo_command(view *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    t_object *controller = controller_of(x);
    if (!history_ready(x, controller))
        return 0;
    // The steps taken select what they changed in this view.
    jpatchercontroller_setpatcherview(controller, &x->ob);
    if (cmd == S("redo"))
        jpatchercontroller_redo(controller);
    else
        jpatchercontroller_undo(controller);
    jpatchercontroller_setpatcherview(controller, nullptr);
    return 0;
}

juce::TextEditor *typing_editor(view *x)
{
    BoxComponent *b = patcherview_editedbox(x);
    TextfieldComponent *field = b ? b->getTextField() : nullptr;
    return field ? field->getEditor() : nullptr;
}

long selectall_enable(view *x, t_symbol *)
{
    PatcherComponent *c = component(x);
    if (!c || patcherview_focuselsewhere(x))
        return 0;
    if (patcherview_editedbox(x))
        return typing_editor(x) ? 1 : 0;
    return !c->getLocked() && !c->getBoxComponents().empty() ? 1 : 0;
}

// Every box shown, and the cords with them outside presentation; a box
// being typed in selects its whole text instead.
long selectall_command(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    PatcherComponent *c = component(x);
    if (!c)
        return 0;
    if (patcherview_editedbox(x)) {
        if (juce::TextEditor *editor = typing_editor(x))
            editor->selectAll();
        return 0;
    }
    if (c->getLocked())
        return 0;
    std::vector<t_atom> boxes;
    for (BoxComponent *b : c->getBoxComponents()) {
        boxes.emplace_back();
        atom_setobj(&boxes.back(), b->box);
    }
    c->setSelectedBoxes(static_cast<long>(boxes.size()), boxes.data());
    if (x->presentation || !x->patcher)
        return 0;
    std::vector<t_atom> cords;
    for (t_object *l = jpatcher_get_firstline(x->patcher); l; l = jpatchline_get_nextline(l)) {
        cords.emplace_back();
        atom_setobj(&cords.back(), l);
    }
    c->setSelectedLines(static_cast<long>(cords.size()), cords.data());
    return 0;
}

constexpr char k_windsave[] = "windsave";
constexpr char k_windsaveas[] = "windsaveas";
constexpr char k_undo[] = "undo";
constexpr char k_redo[] = "redo";
constexpr char k_selectall[] = "selectall";

}

void patcherview_adddocumentcommands(t_class *c)
{
    struct {
        const char *name;
        method fn, enabler, handler;
    } commands[] = {
        {"windsave", fn_cast<method>(save_command), fn_cast<method>(save_enable),
         fn_cast<method>(patcherview_named_command<k_windsave>)},
        {"windsaveas", fn_cast<method>(save_command), fn_cast<method>(save_enable),
         fn_cast<method>(patcherview_named_command<k_windsaveas>)},
        {"undo", fn_cast<method>(undo_command), fn_cast<method>(undo_enable),
         fn_cast<method>(patcherview_named_command<k_undo>)},
        {"redo", fn_cast<method>(undo_command), fn_cast<method>(undo_enable),
         fn_cast<method>(patcherview_named_command<k_redo>)},
        {"selectall", fn_cast<method>(selectall_command), fn_cast<method>(selectall_enable),
         fn_cast<method>(patcherview_named_command<k_selectall>)},
    };
    for (const auto &cmd : commands)
        class_addcommand_flags(c, cmd.fn, cmd.enabler, cmd.handler, cmd.name, 0);
}

}
