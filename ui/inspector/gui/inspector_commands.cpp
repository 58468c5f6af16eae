// The inspector controller's menu and toolbar commands: each with the rule
// that enables it and, where it has one, its check mark.
#include "ui/inspector/gui/inspector_controller.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "patcher/styles/objectdefaults.h"
#include "ui/editing/boxmessages/box_editor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class_commands.h"
#include "zov/clipboard.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <vector>

namespace {

using ctl = t_inspectorcontroller;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The inspector as a plain object for sending messages: the address of the object embedded at its
// box, or null when the controller has no inspector.
t_object *insp(ctl *x)
{
    return x->inspector ? &x->inspector->box.b_ob : nullptr;
}

t_object *first_of(t_attreditor *row)
{
    return row ? objectlist_getfirst(row->objects) : nullptr;
}

// One frozen object is enough, so a row over several objects counts as frozen even when they
// disagree.
bool any_frozen(t_attreditor *row)
{
    for (t_object *o : inspector_objects(row->objects))
        if (object_attr_frozen(o, row->name))
            return true;
    return false;
}

// False for a null row, which lets callers dereference the row after this test. Only the first of
// the row's objects is asked.
bool settable(t_attreditor *row)
{
    return row && object_attr_usercanset(first_of(row), row->name);
}

// The method is looked up before it is called, so an inspector without "textselected" counts as
// having no selected text.
bool text_selected(ctl *x)
{
    t_object *i = insp(x);
    return i && zgetfn(i, S("textselected")) && object_method(i, S("textselected"));
}

void check(t_symbol *cmd, bool on)
{
    if (jcommand_lookup(cmd))
        jmenu_command_setstate(cmd, on ? 1 : 0);
}

// Gives a command's menu entry an attribute-specific text: the label "Copy" yields "Copy
// Attribute" where no translation applies. The format is translated too, so a translation has to
// keep exactly one %s. Text beyond 255 characters is cut.
void attribute_text(t_symbol *cmd, const char *label)
{
    if (!jcommand_lookup(cmd))
        return;
    char text[256];
    std::snprintf(text, sizeof text, str_tr("%s Attribute"), str_tr(label));
    jmenu_command_settext(cmd, gensym(text));
}

void redraw_row(ctl *x, t_attreditor *row)
{
    if (x->inspector && x->inspector->dv)
        jdataview_redrawrow(x->inspector->dv, row);
}

// Equal means same count, same types and same values in order. The type is compared first, so a
// long 1 and a float 1.0 differ: 1 2 against 1 2.0 fails at the second atom. Symbols and objects
// are compared by pointer.
bool same_atoms(long ac, t_atom *av, long bc, t_atom *bv)
{
    if (ac != bc)
        return false;
    for (long i = 0; i < ac; ++i) {
        if (atom_gettype(av + i) != atom_gettype(bv + i))
            return false;
        switch (atom_gettype(av + i)) {
        case ATOM_LONG: if (atom_getlong(av + i) != atom_getlong(bv + i)) return false; break;
        case ATOM_FLOAT: if (atom_getfloat(av + i) != atom_getfloat(bv + i)) return false; break;
        case ATOM_SYMBOL: if (atom_getsym(av + i) != atom_getsym(bv + i)) return false; break;
        default: if (atom_getobj(av + i) != atom_getobj(bv + i)) return false; break;
        }
    }
    return true;
}

}

// Compares the first object's current value with the copy kept in the row. The row must not be
// null; a row without a kept copy never differs.
bool inspector_revertdiffers(t_attreditor *row)
{
    if (!row->revert)
        return false;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(first_of(row), row->name, &ac, &av);
    const bool same = same_atoms(ac, av, row->revertcount, row->revert);
    // The atoms were fetched for this call and are released here, which is why the comparison is
    // stored in a local first.
    sysmem_freeptr(av);
    return !same;
}

// True as soon as one object both has a default for the attribute and gets a non-zero answer from
// defaults_comparevalue.
bool inspector_hasnameddefault(t_attreditor *row)
{
    for (t_object *o : inspector_objects(row->objects))
        if (object_attr_hasdefault(o, row->name) && defaults_comparevalue(o, row->name))
            return true;
    return false;
}

namespace {

/* Enablers: non-zero when the command may run. */

long has_inspector(ctl *x, t_symbol *)
{
    return x->inspector != nullptr;
}

long always(ctl *, t_symbol *)
{
    return 1;
}

long row_selected(ctl *x, t_symbol *)
{
    return inspectorcontroller_selectedrow(x) != nullptr;
}

long removeattr_enabled(ctl *x, t_symbol *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    return row && object_attr_instanceattr(first_of(row), row->name);
}

// Besides answering, it brings the check mark up to date. That happens before the result is worked
// out, so the mark is also cleared when no row is selected.
long freeze_enabled(ctl *x, t_symbol *cmd)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    const bool frozen = row && any_frozen(row);
    check(cmd, frozen);
    return row && !object_attr_attr_getlong(first_of(row), row->name, S("nofreeze")) && settable(row);
}

long unfreeze_enabled(ctl *x, t_symbol *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    return row && any_frozen(row);
}

// Without a data view it returns before touching the check mark, which then keeps its last state.
long showattrs_enabled(ctl *x, t_symbol *cmd)
{
    if (!x->inspector || !x->inspector->dv)
        return 0;
    check(cmd, jdataview_colname_getvisible(x->inspector->dv, S("attrname")) != 0);
    return 1;
}

long showheader_enabled(ctl *x, t_symbol *cmd)
{
    if (!x->inspector || !x->inspector->dv)
        return 0;
    // A header height of zero is how a hidden header is recognised; showheader uses the same test
    // to choose the next state.
    check(cmd, jdataview_getcolumnheaderheight(x->inspector->dv) != 0);
    return 1;
}

long showattrdetails_enabled(ctl *x, t_symbol *cmd)
{
    check(cmd, false);
    return x->inspector != nullptr;
}

// The target view decides, under the same command name. Its pointer is tested for null and then
// for validity, since the controller's pointer can outlast the view.
long forward_enabled(ctl *x, t_symbol *cmd)
{
    return x->targetview && object_valid(x->targetview) && object_commandenabled(x->targetview, cmd);
}

long cut_enabled(ctl *x, t_symbol *)
{
    return inspectorcontroller_selectedrow(x) && text_selected(x);
}

// Enabled for a selected row either way. The entry is renamed only when no text is selected, as
// the command then concerns the whole attribute.
long copy_enabled(ctl *x, t_symbol *cmd)
{
    if (!inspectorcontroller_selectedrow(x))
        return 0;
    if (!text_selected(x))
        attribute_text(cmd, "Copy");
    return 1;
}

long paste_enabled(ctl *x, t_symbol *cmd)
{
    if (!inspectorcontroller_selectedrow(x))
        return 0;
    const long types = jclipboard_datatypes();
    // The types are a bit mask and bit 16 is tested first, so 17 enables an attribute paste
    // whether or not text is selected. With only bit 1 set, selected text is required. The paste
    // command tests in the same order, and the two must stay in step.
    if (types & 16) {
        attribute_text(cmd, "Paste");
        return 1;
    }
    return (types & 1) && text_selected(x);
}

long makeselectedattr_enabled(ctl *x, t_symbol *)
{
    return inspectorcontroller_selectedrow(x) && !x->inspectedpatcher;
}

long sidebarpatcherinspector_enabled(ctl *x, t_symbol *cmd)
{
    check(cmd, x->showpatcher != 0);
    return 1;
}

// The order of the tests matters: inspector_revertdiffers dereferences the row, so the null test
// has to come first. The command stays disabled while the value still equals the kept copy.
long revert_enabled(ctl *x, t_symbol *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    return row && row->revert && inspector_revertdiffers(row) && settable(row);
}

// The row is dereferenced only after settable has answered true, which it does not do for a null
// row.
long setdefault_enabled(ctl *x, t_symbol *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    return settable(row) && (objectlist_anyhasstyle(row->objects) || row->hasclassdefault);
}

long setnameddefault_enabled(ctl *x, t_symbol *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    return settable(row) && inspector_hasnameddefault(row);
}

// Needs a single object that is frozen and for which frozen_comparevalue answers non-zero; the
// remaining objects are then not asked.
long setfrozen_enabled(ctl *x, t_symbol *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!settable(row))
        return 0;
    for (t_object *o : inspector_objects(row->objects))
        if (object_attr_frozen(o, row->name) && frozen_comparevalue(o, row->name))
            return 1;
    return 0;
}

long closesidebar_enabled(ctl *x, t_symbol *)
{
    return x->sidebar != 0;
}

// Belongs to a command whose handler does nothing: the useful work is here, setting the check mark
// from the view's focus.
long titleenabler_enabled(ctl *x, t_symbol *cmd)
{
    if (!x->ownview)
        return 0;
    check(cmd, zgetfn(x->ownview, S("hasfocus")) && object_method(x->ownview, S("hasfocus")));
    return 1;
}

/* Commands. */

long addattr(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->inspector || !x->inspectees)
        return 0;
    char name[64];
    // The counter moves on with each use, so names are not repeated by one inspector: at 4 this
    // gives untitled_attr_4 and leaves 5. The longest possible number still fits in 64 characters.
    std::snprintf(name, sizeof name, "untitled_attr_%ld", static_cast<long>(x->inspector->untitled++));
    objectlist_addattr(x->inspectees, gensym(name), S("atom"), 0, 0, nullptr);
    void *row = nullptr;
    // Adding the attribute may already have produced its row through a notification. "attr_added"
    // is sent only when the table has no such row, which avoids adding it twice.
    if (hashtab_lookup(x->inspector->rows, gensym(name), &row) != ERR_NONE || !row)
        object_method(insp(x), S("attr_added"), gensym(name));
    return 1;
}

long removeattr(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    t_object *first = x->inspectees ? objectlist_getfirst(x->inspectees) : nullptr;
    // Only attributes that belong to the instance can be removed, and this must hold for the row's
    // first object as well as the first inspected one.
    if (!row || !first || !object_attr_instanceattr(first_of(row), row->name) ||
        !object_attr_instanceattr(first, row->name))
        return 0;
    // The name is taken out first because deleting the attribute can make the row go away, and the
    // message below still needs it.
    t_symbol *name = row->name;
    objectlist_deleteattr(x->inspectees, name);
    // Takes the row out of the data view and the table, if still there.
    object_method(insp(x), S("attr_deleted"), name);
    return 1;
}

long attr_reveal(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->inspector || !x->inspectees)
        return 0;
    objectlist_show(x->inspectees);
    return 1;
}

// Works as a toggle over all the row's objects and leaves them in one state. With one of three
// frozen, the first run unfreezes all three and the next freezes all three.
long freeze(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!row)
        return 0;
    // Decided once before the loop: asking again inside it would see objects already changed and
    // could switch direction halfway.
    const bool unfreeze = any_frozen(row);
    for (t_object *o : inspector_objects(row->objects))
        object_attr_freeze(o, row->name, unfreeze ? 0 : 1);
    redraw_row(x, row);
    return 1;
}

long unfreeze(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!row)
        return 0;
    for (t_object *o : inspector_objects(row->objects))
        object_attr_freeze(o, row->name, 0);
    redraw_row(x, row);
    return 1;
}

long showattrs(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->inspector || !x->inspector->dv)
        return 0;
    // Holds the new state, the opposite of the current one, and goes to both the view and the
    // preferences so that the two agree.
    const long shown = jdataview_colname_getvisible(x->inspector->dv, S("attrname")) ? 0 : 1;
    jdataview_colname_setvisible(x->inspector->dv, S("attrname"), shown);
    inspector_prefs().showattrs = shown;
    return 1;
}

long showheader(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->inspector || !x->inspector->dv)
        return 0;
    const bool show = jdataview_getcolumnheaderheight(x->inspector->dv) == 0;
    // Hiding is done by a height of zero. The preference records only shown or hidden, not the
    // height, so showing always restores 24.
    jdataview_setcolumnheaderheight(x->inspector->dv, show ? 24 : 0);
    inspector_prefs().showheader = show ? 1 : 0;
    return 1;
}

// Handler for entries that matter only through their enabler; it returns 0, as the other commands
// do when they have done nothing.
long nothing(ctl *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

// Serves several commands, passing the command symbol and its arguments on unchanged. The view is
// validated again here because it may have gone since the enabler ran.
long forward(ctl *x, t_symbol *cmd, long ac, t_atom *av, t_atom *rv)
{
    if (!x->targetview || !object_valid(x->targetview))
        return 0;
    return object_handlecommand(x->targetview, cmd, ac, av, rv);
}

long cut(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!inspectorcontroller_selectedrow(x))
        return 0;
    object_method(insp(x), S("cut"));
    return 1;
}

long copy(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!inspectorcontroller_selectedrow(x))
        return 0;
    jinspector_copy(x->inspector);
    return 1;
}

// Attribute data is preferred over text: the text branch is reached only when the clipboard lacks
// type 16, and it also needs selected text. Returns 1 once a row is selected, even if nothing was
// pasted.
long paste(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!row)
        return 0;
    // A non-null row implies an inspector, so it can be dereferenced here. The flag stays set for
    // the whole paste and has to be cleared on the way out, so no early return belongs in between.
    x->inspector->changing = 1;
    auto *clip = static_cast<t_object *>(object_new(_sym_nobox, S("clipboard")));
    if (clip && object_method(clip, S("hasdatatype"), reinterpret_cast<void *>(16))) {
        t_dictionary *d = nullptr;
        object_method(clip, S("todictionary"), &d);
        t_object *attrs = nullptr;
        if (d && dictionary_getdictionary(d, S("attributes"), &attrs) == ERR_NONE && attrs)
            objectlist_apply(row->objects, row->name, reinterpret_cast<t_dictionary *>(attrs));
        // attrs was obtained from d, so d is released only after the values have been applied.
        if (d)
            object_free(d);
    } else if (clip && object_method(clip, S("hasdatatype"), reinterpret_cast<void *>(1)) && text_selected(x)) {
        object_method(insp(x), S("paste"));
    }
    if (clip)
        object_free(clip);
    // The inspector is tested again because the calls above can run other code that may have
    // changed the controller's pointer.
    if (x->inspector)
        x->inspector->changing = 0;
    return 1;
}

// Builds a reference file name from the row's object and sends it to the application object with
// the attribute name. When a patcher is inspected, the name stays "patcher" and the lookup is
// skipped.
long attr_ref(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!row)
        return 0;
    char page[512] = "patcher";
    if (!x->inspectedpatcher) {
        t_object *box = nullptr;
        object_obex_lookup(first_of(row), S("#B"), &box);
        if (!box)
            box = first_of(row);
        // The object may not be a box at all, since the lines above fall back to the row's first
        // object. The namespace is therefore checked before asking for its patcher.
        t_object *patcher = object_namespace(box) == _sym_box ? jbox_get_patcher(box) : nullptr;
        t_symbol *ns = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
        // Without a documentation database the page is named for the class.
        if (object_getrefpagefilename_ext(box, ns && *ns->s_name ? ns : _sym_box, page, sizeof page) != 0)
            std::snprintf(page, sizeof page, "%s", object_classname(first_of(row))->s_name);
    }
    // A page name of "patcher" becomes "patcher.zovref.xml". The page holds at most 511 characters
    // and the suffix adds 11, so 600 leaves room.
    char file[600];
    std::snprintf(file, sizeof file, "%s.zovref.xml", page);
    if (auto *app = static_cast<t_object *>(gensym("zov")->s_thing)) {
        t_atom a[3];
        atom_setsym(a, gensym(file));
        atom_setsym(a + 1, S("reference"));
        atom_setsym(a + 2, row->name);
        object_method_typed(app, S("showdoc"), 3, a, nullptr);
    }
    return 1;
}

// Needs a box: the row's first object if it is one itself, otherwise the box it is linked to under
// "#B". Without either, nothing is made and 0 is returned.
long makeselectedattr(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!row || x->inspectedpatcher)
        return 0;
    t_object *box = nullptr;
    t_object *first = first_of(row);
    if (object_namespace(first) == _sym_box)
        box = first;
    else
        object_obex_lookup(first, S("#B"), &box);
    if (!box)
        return 0;
    jbox_quickref_makeobject(box, x->targetview, 0, row->name);
    if (x->targetview) {
        t_atom a;
        atom_setobj(&a, box);
        // Sets the view's selection to this one box, replacing what was selected; it is skipped
        // when there is no target view.
        object_attr_setvalueof(x->targetview, S("selectedboxes"), 1, &a);
    }
    return 1;
}

// The flag is flipped before the selection is checked, so that the check works with the new
// setting.
long sidebarpatcherinspector(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    x->showpatcher = x->showpatcher ? 0 : 1;
    inspectorcontroller_checkselection(x, 0);
    return 1;
}

long revert(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!row || !row->revert)
        return 0;
    // The change may replace the row's copy: set from one of our own.
    const long ac = row->revertcount;
    std::vector<t_atom> values(row->revert, row->revert + ac);
    jinspector_setrowvalue(x->inspector, row, ac, values.data());
    return 1;
}

// Turns a tool function into a command handler. The tool is a template argument, so each
// instantiation is a separate function with the plain signature the command table needs. Tools
// return nothing, so the result is 1 whenever a row was selected.
template <void (*tool)(t_jinspector *, t_attreditor *)>
long row_tool(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_attreditor *row = inspectorcontroller_selectedrow(x);
    if (!row)
        return 0;
    tool(x->inspector, row);
    return 1;
}

long closesidebar(ctl *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (!x->sidebar || !x->targetview)
        return 0;
    object_method(x->targetview, S("closesidebar"));
    return 1;
}

// Serves two commands, with the command's name choosing whether only colors are set. An inspected
// patcher is signalled by the last argument and sent without atoms; otherwise the inspected
// objects are passed as atoms.
long setdefaults(ctl *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    t_object *patcher = x->targetview ? patcherview_get_patcher(x->targetview) : nullptr;
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    if (!controller)
        return 0;
    const long colorsonly = cmd == S("setdefaultcolors") ? 1 : 0;
    t_object *first = x->inspectees ? objectlist_getfirst(x->inspectees) : nullptr;
    if (first == patcher) {
        // Untyped message arguments travel at pointer width, hence the casts of plain numbers to
        // void pointers.
        object_method(controller, S("setdefaults"), nullptr, nullptr, nullptr, reinterpret_cast<void *>(colorsonly),
                      reinterpret_cast<void *>(1));
        return 1;
    }
    long ac = 0;
    t_atom *av = nullptr;
    if (x->inspectees)
        objectlist_toatoms(x->inspectees, &ac, &av);
    object_method(controller, S("setdefaults"), reinterpret_cast<void *>(ac), av, nullptr,
                  reinterpret_cast<void *>(colorsonly), nullptr);
    // The atom array is released only after the message has returned, since the controller reads
    // it during the call.
    sysmem_freeptr(av);
    return 1;
}

}

// The one place that asks the inspector for its selection, used by the row commands and their
// enablers. The inspector writes the answer into row; both null and -1 mean no row, and callers
// see only null.
t_attreditor *inspectorcontroller_selectedrow(t_inspectorcontroller *x)
{
    if (!x->inspector)
        return nullptr;
    t_attreditor *row = nullptr;
    object_method(&x->inspector->box.b_ob, S("getselected"), &row);
    return reinterpret_cast<t_ptr_int>(row) == -1 ? nullptr : row;
}

void inspectorcontroller_addcommands(t_class *c)
{
    // Pairs each command name with its handler and enabler. The typed members let the compiler
    // check every signature before fn_cast erases it below. Handlers shared by several names, such
    // as forward and setdefaults, tell them apart by the symbol they receive.
    const struct {
        const char *name;
        long (*cmd)(ctl *, t_symbol *, long, t_atom *, t_atom *);
        long (*enabler)(ctl *, t_symbol *);
    } commands[] = {
        {"addattr", addattr, has_inspector},
        {"removeattr", removeattr, removeattr_enabled},
        {"attr_reveal", attr_reveal, has_inspector},
        {"freeze", freeze, freeze_enabled},
        {"unfreeze", unfreeze, unfreeze_enabled},
        {"showattrs", showattrs, showattrs_enabled},
        {"showheader", showheader, showheader_enabled},
        {"showattrdetails", nothing, showattrdetails_enabled},
        {"undo", forward, forward_enabled},
        {"redo", forward, forward_enabled},
        {"cut", cut, cut_enabled},
        {"copy", copy, copy_enabled},
        {"copyattribute", copy, row_selected},
        {"paste", paste, paste_enabled},
        {"attr_ref", attr_ref, row_selected},
        {"makeselectedattr", makeselectedattr, makeselectedattr_enabled},
        {"sidebarpatcherinspector", sidebarpatcherinspector, sidebarpatcherinspector_enabled},
        {"revert", revert, revert_enabled},
        {"setdefault", row_tool<jinspector_tool_default>, setdefault_enabled},
        {"setnameddefault", row_tool<jinspector_tool_settonamedvalue>, setnameddefault_enabled},
        {"setfrozen", row_tool<jinspector_tool_settofrozenvalue>, setfrozen_enabled},
        {"closesidebar", closesidebar, closesidebar_enabled},
        {"setdefaults", setdefaults, always},
        {"setdefaultcolors", setdefaults, always},
        {"sidebarsearchbarenabler", nothing, always},
        {"titleenabler", nothing, titleenabler_enabled},
    };
    for (const auto &k : commands)
        class_addcommand(c, fn_cast<method>(k.cmd), fn_cast<method>(k.enabler), nullptr, k.name);
}
