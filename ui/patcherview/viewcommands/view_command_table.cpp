// The patcher view's edit commands and when each is enabled: the copy and
// paste rules, clear, duplicate, copying one box's attributes, transforms
// and the reference item.
#include "ui/patcherview/viewcommands/view_commands.h"

#include "core/object/messages/dispatch.h"
#include "ui/patcherview/transforms/box_transform_menu.h"
#include "ui/text/textfield_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/clipboard.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <vector>

namespace patcherview_detail {

// Builds a table of edit commands and registers it on the view's class, pairing each command's
// action with an enabler and with a message handler that goes through the shared dispatcher. Copy,
// cut, duplicate and attribute copying share one rule, which tests foreign focus, then the box
// being typed in, then the focused box, then the selection; paste follows the same order but ends
// at the clipboard's contents. Most actions pass on to patcherview_editcommand, some with the view
// bound to the patcher's controller meanwhile. Enablers can also change their menu entry's state
// or list.
BoxComponent *patcherview_editedbox(view *x)
{
    // The edited box is looked up through the outermost component, so nested views under the same
    // one get the same answer.
    PatcherComponent *top = outermost_component(x);
    t_object *box = top ? top->getEditBox() : nullptr;
    return box ? top->getBoxComponent(box) : nullptr;
}

// Step 1 of both rules: a toolkit text editor with focus (outside a box's
// text field) or a modal component over the view takes the commands away.
bool patcherview_focuselsewhere(view *x)
{
    PatcherComponent *c = component(x);
    const bool blocked = c && c->isCurrentlyBlockedByAnotherModalComponent();
    juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    if (!focused)
        return blocked;
    // The walk starts at the focused component itself. Finding a box's text field ends it with
    // false even when a modal component blocks the view.
    for (juce::Component *p = focused; p; p = p->getParentComponent())
        if (dynamic_cast<TextfieldComponent *>(p))
            return false;
    return dynamic_cast<juce::TextEditor *>(focused) != nullptr || blocked;
}

namespace {

long selected_boxes(view *x)
{
    PatcherComponent *c = component(x);
    return c ? static_cast<long>(c->getSelectedBoxObjects().size()) : 0;
}

// Returns a count rather than a plain flag: with three boxes selected and nothing edited or
// handled the answer is 3, and copyattributes_enable relies on telling 1 from more. A null
// boxcommand asks the focused box without naming a command.
long copy_rule(view *x, t_symbol *boxcommand)
{
    if (!component(x) || patcherview_focuselsewhere(x))
        return 0;
    // Typing takes precedence over the selection: an edited box without a text field gives 0 even
    // when boxes are selected.
    if (BoxComponent *edited = patcherview_editedbox(x))
        return edited->getTextField() ? 1 : 0;
    long handled = 0;
    // The answer counts only if the call sets handled, so a handled 0 disables the command instead
    // of falling through to the selection.
    const long answer = patcherview_focusedbox_menu_enable(x, boxcommand, &handled);
    if (handled)
        return answer;
    return selected_boxes(x);
}

// Binds this view to the patcher's controller for the length of the edit and then resets the
// binding to null, so it does not outlast the command. Without a controller the edit still runs,
// unbound.
long bound_command(view *x, t_symbol *cmd)
{
    PatcherComponent *c = component(x);
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    if (!c)
        return 0;
    if (controller)
        jpatchercontroller_setpatcherview(controller, &x->ob);
    patcherview_editcommand(x, cmd);
    if (controller)
        jpatchercontroller_setpatcherview(controller, nullptr);
    return 0;
}

long edit_command(view *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    if (!component(x))
        return 0;
    // Only cut and duplicate run inside the controller binding; the table's other edit commands go
    // straight to the component.
    if (cmd == S("cut") || cmd == S("dup"))
        return bound_command(x, cmd);
    patcherview_editcommand(x, cmd);
    return 0;
}

// Cut is refused while the message debugger is in its trace loop; copy has no such test.
long cut_enable(view *x, t_symbol *)
{
    return msg_debug_intraceloop() ? 0 : copy_rule(x, S("bcut"));
}

long dup_enable(view *x, t_symbol *)
{
    if (!component(x))
        return 0;
    // An edited box enables duplicate before copy_rule can look at focus or at whether the box has
    // a text field.
    if (patcherview_editedbox(x))
        return 1;
    return copy_rule(x, nullptr);
}

// A 1 can also come from edited text or from a focused box's answer, so copyattributes checks for
// exactly one selected box itself.
long copyattributes_enable(view *x, t_symbol *)
{
    return copy_rule(x, nullptr) == 1 ? 1 : 0;
}

// One attribute's value into the dictionary: a single atom as an atom.
void append_attribute(t_dictionary *d, t_object *o, t_symbol *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(o, name, &ac, &av) == ERR_NONE && ac > 0 && av) {
        if (ac == 1)
            dictionary_appendatom(d, name, av);
        else
            dictionary_appendatoms(d, name, ac, av);
    }
    // Released outside the test, so a value returned along with an error or a zero count is freed
    // too.
    sysmem_freeptr(av);
}

long copyattributes(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    PatcherComponent *c = component(x);
    if (!c || x->mappingstate)
        return 0;
    const std::vector<t_object *> boxes = c->getSelectedBoxObjects();
    if (boxes.size() != 1)
        return 0;
    // The attributes and the class name are read from the object the box holds, not from the box.
    t_object *o = jbox_get_object(boxes.front());
    if (!o)
        return 0;
    linklist *names = nullptr;
    object_getattrlist(o, class_is_ui(object_class(o)) ? 0 : 1, &names);
    if (!names)
        return 0;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, S("classname"), object_classname(o));
    for (t_atom_long i = 0, n = linklist_getsize(names); i < n; ++i)
        if (auto *name = static_cast<t_symbol *>(linklist_getindex(names, static_cast<long>(i))))
            append_attribute(d, o, name);
    linklist_chuck(names);
    if (auto *clip = static_cast<t_object *>(object_new(_sym_nobox, S("clipboard")))) {
        object_method(clip, S("fromdictionary"), d);
        object_free(clip);
    }
    // The dictionary is released here whether or not a clipboard object could be created.
    object_free(d);
    return 0;
}

long transform_object(view *x, t_symbol *cmd, long ac, t_atom *av, t_atom *)
{
    return zov_view::transform_selected(&x->ob, cmd, ac, av);
}

long transform_enable(view *x, t_symbol *cmd)
{
    PatcherComponent *c = component(x);
    const std::vector<t_object *> boxes = c ? c->getSelectedBoxObjects() : std::vector<t_object *>{};
    // An empty selection starts as false, which also keeps front() from being reached. Each box is
    // compared with the first: classes A, A, B give false.
    bool oneclass = !boxes.empty();
    for (t_object *b : boxes)
        oneclass = oneclass && jbox_get_zovclass(b) == jbox_get_zovclass(boxes.front());
    // The enabler also looks after the command's menu list: a selection of one class invalidates
    // it, anything else empties it.
    if (oneclass)
        jmenu_command_invalidate(cmd, nullptr, nullptr);
    else
        jmenu_clearenums(nullptr, jcommand_lookup(cmd));
    return oneclass ? 1 : 0;
}

long reference(view *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    patcherview_editcommand(x, cmd);
    return 0;
}

long reference_enable(view *x, t_symbol *cmd)
{
    return patcherview_referenceitem_enable(x, cmd, gensym(str_tr("Reference")));
}

// The lock and presentation entries of menus and toolbars turn their mode
// over. The command's state is the mode, so an entry shows its down icon
// while the mode is on.
long toggle_lock(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    patcherview_setlocked(x, x->locked ? 0 : 1);
    return 0;
}

long lock_enable(view *x, t_symbol *cmd)
{
    // Set before the enabling test, so the entry shows the lock mode even when the command comes
    // out disabled.
    jmenu_command_setstate(cmd, x->locked ? 1 : 0);
    const bool editor = (zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR) != 0;
    return editor && x->patcher && !jpatcher_get_noedit(x->patcher) ? 1 : 0;
}

long toggle_presentation(view *x, t_symbol *, long, t_atom *, t_atom *)
{
    patcherview_setpresentation(x, x->presentation ? 0 : 1);
    return 0;
}

long presentation_enable(view *x, t_symbol *cmd)
{
    jmenu_command_setstate(cmd, x->presentation ? 1 : 0);
    // Needs only a patcher: unlike locking, it depends neither on the editor target nor on the
    // patcher's noedit setting.
    return x->patcher ? 1 : 0;
}

void *updatecommand(view *x, t_symbol *cmd)
{
    // The answer is widened to an integer of atom size before it becomes a pointer, because long
    // can be narrower than a pointer on 64-bit Windows.
    return reinterpret_cast<void *>(static_cast<t_atom_long>(patcherview_updatecommand(x, cmd)));
}

}

long patcherview_copy_enable(view *x, t_symbol *cmd)
{
    // "copycompressed" shares this enabler and gets the null box command, so only a plain copy
    // asks the focused box about "bcopy".
    return copy_rule(x, cmd == S("copy") ? S("bcopy") : nullptr);
}

long patcherview_paste_enable(view *x, t_symbol *)
{
    if (!component(x) || patcherview_focuselsewhere(x))
        return 0;
    // The clipboard types are read between begin and end for this patcher; the two calls must stay
    // paired, with no return between them.
    systemclip_beginpatchercontext(x->patcher);
    const long types = jclipboard_datatypes();
    systemclip_endpatchercontext(x->patcher);
    const long patcherdata = CLIPBOARD_PATCHER_TEXT | CLIPBOARD_PATCHER_JSON;
    // While typing, only plain text can be pasted: text alone gives 1, text together with patcher
    // JSON gives 0. With no edited box and no handled answer it turns round: text alone gives 0,
    // patcher JSON gives 1.
    if (patcherview_editedbox(x))
        return (types & CLIPBOARD_TEXT) && !(types & patcherdata) ? 1 : 0;
    long handled = 0;
    const long answer = patcherview_focusedbox_menu_enable(x, S("bpaste"), &handled);
    if (handled)
        return answer;
    return types & patcherdata ? 1 : 0;
}

// Does not consult patcherview_focuselsewhere, unlike the copy and paste rules. Selected cords are
// enough to enable it, even with no box selected.
long patcherview_clear_enable(view *x, t_symbol *)
{
    PatcherComponent *c = component(x);
    if (!c || msg_debug_intraceloop())
        return 0;
    if (patcherview_editedbox(x))
        return 1;
    long handled = 0;
    const long answer = patcherview_focusedbox_menu_enable(x, S("bclear"), &handled);
    if (handled)
        return answer;
    return !c->getSelectedBoxObjects().empty() || !c->getSelectedCordObjects().empty();
}

namespace {

// These names are arrays because a string literal cannot be a template argument. Each must match
// its table entry, since patcherview_named_command falls back on it when called without a
// selector.
constexpr char k_cut[] = "cut";
constexpr char k_copy[] = "copy";
constexpr char k_copycompressed[] = "copycompressed";
constexpr char k_copyattributes[] = "copyattributes";
constexpr char k_paste[] = "paste";
constexpr char k_contextualpaste[] = "contextualpaste";
constexpr char k_clr[] = "clr";
constexpr char k_dup[] = "dup";
constexpr char k_transform_object[] = "transform_object";
constexpr char k_reference[] = "reference";
constexpr char k_edit[] = "edit";
constexpr char k_presentation[] = "presentation";

}

void patcherview_addcommands(t_class *c)
{
    struct {
        const char *name;
        method fn, enabler, handler;
    } commands[] = {
        {"cut", fn_cast<method>(edit_command), fn_cast<method>(cut_enable), fn_cast<method>(patcherview_named_command<k_cut>)},
        {"copy", fn_cast<method>(edit_command), fn_cast<method>(patcherview_copy_enable), fn_cast<method>(patcherview_named_command<k_copy>)},
        {"copycompressed", fn_cast<method>(edit_command), fn_cast<method>(patcherview_copy_enable), fn_cast<method>(patcherview_named_command<k_copycompressed>)},
        {"copyattributes", fn_cast<method>(copyattributes), fn_cast<method>(copyattributes_enable), fn_cast<method>(patcherview_named_command<k_copyattributes>)},
        {"paste", fn_cast<method>(edit_command), fn_cast<method>(patcherview_paste_enable), fn_cast<method>(patcherview_named_command<k_paste>)},
        {"contextualpaste", fn_cast<method>(edit_command), fn_cast<method>(patcherview_paste_enable), fn_cast<method>(patcherview_named_command<k_contextualpaste>)},
        {"clr", fn_cast<method>(edit_command), fn_cast<method>(patcherview_clear_enable), fn_cast<method>(patcherview_named_command<k_clr>)},
        {"dup", fn_cast<method>(edit_command), fn_cast<method>(dup_enable), fn_cast<method>(patcherview_named_command<k_dup>)},
        {"transform_object", fn_cast<method>(transform_object), fn_cast<method>(transform_enable), fn_cast<method>(patcherview_named_command<k_transform_object>)},
        {"reference", fn_cast<method>(reference), fn_cast<method>(reference_enable), fn_cast<method>(patcherview_named_command<k_reference>)},
        {"edit", fn_cast<method>(toggle_lock), fn_cast<method>(lock_enable), fn_cast<method>(patcherview_named_command<k_edit>)},
        {"presentation", fn_cast<method>(toggle_presentation), fn_cast<method>(presentation_enable), fn_cast<method>(patcherview_named_command<k_presentation>)},
    };
    for (const auto &cmd : commands)
        class_addcommand_flags(c, cmd.fn, cmd.enabler, cmd.handler, cmd.name, 0);
    // One dispatcher serves both "command" and "anything", so selectors without a method of their
    // own reach it as well.
    const method dispatch = fn_cast<method>(patcherview_command);
    class_addmethod(c, fn_cast<method>(updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, dispatch, "command", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, dispatch, "anything", ATOM_VARARGS_RESULT, 0);
    // Registered as a message in addition to its place in the table, so it can be called by name.
    class_addmethod(c, fn_cast<method>(reference_enable), "reference_enable", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(patcherview_browsercmdvisible), "browsercmdvisible", ATOM_PRIVATE, 0);
}

}
