// Putting attributes back to what styles and classes supply, dictionary
// values and box transforms.
#include "ui/editing/attributes/attribute_edits.h"
#include "ui/editing/controller_messages.h"
#include "ui/editing/controller_util.h"
#include "ui/editing/undo_records.h"

#include "core/object/messages/dispatch.h"
#include "core/object/classes/attr_args.h"
#include "core/object/classes/object_attr.h"
#include "core/object/interfaces/textfield_interface.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/zstring.h"
#include "zov/utils.h"
#include "ui/editing/transforms/box_transforms.h"
#include "zov/objectlist.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <vector>

namespace {

using zov_editing::result_of;

// Owns the atom block an attribute getter hands out and frees it when the scope ends, which is why
// the `continue` and early `return` paths of its users need no cleanup. The implicit copy
// duplicates only the pointer, so a filled one must not be copied: both would free the same block.
struct atoms_read {
    long ac = 0;
    t_atom *av = nullptr;
    ~atoms_read() { sysmem_freeptr(av); }
};

// Packs one edit in the layout setattr_message takes: name, inherit, count, the values, then the
// box. A colour of four values makes eight atoms, with the count at index 2, the values at 3 to 6
// and the box at 7.
void send_setattr(t_jpatchercontroller *x, t_symbol *name, long inherit, long n, t_atom *value, t_atom *ref)
{
    std::vector<t_atom> atoms(static_cast<size_t>(4 + n));
    atom_setsym(atoms.data(), name);
    atom_setlong(&atoms[1], inherit);
    atom_setlong(&atoms[2], n);
    for (long i = 0; i < n; ++i)
        atoms[static_cast<size_t>(3 + i)] = value[i];
    atoms.back() = *ref;
    zov_editing::setattr_message(x, gensym("setattr"), static_cast<long>(atoms.size()), atoms.data());
}

// Turns a missing display style into the empty symbol, so callers can compare the result by
// pointer without a null check.
t_symbol *display_style(t_object *box, t_symbol *name)
{
    t_symbol *s = object_attr_attr_getsym(box, name, gensym("style"));
    return s ? s : gensym("");
}

// The class default of an attribute that no style supplies; empty for none.
void default_value(t_object *box, t_symbol *name, atoms_read &out)
{
    if (object_attr_attr_getvalueof(box, name, gensym("default"), &out.ac, &out.av) != ERR_NONE || out.ac == 0) {
        // The assignment below overwrites the pointer without freeing what it pointed to, so the
        // block has to go first.
        sysmem_freeptr(out.av);
        out = {};
        object_attr_attr_getvalueof(box, name, gensym("defaultname"), &out.ac, &out.av);
    }
    t_symbol *dynamic = object_attr_attr_getsym(box, name, gensym("dynamiccolor_default"));
    // A colour that follows a dynamic colour is passed on as six atoms: its four components, the
    // dynamic colour's name and a 1. Fewer than four values cannot be a full colour and stay as
    // they are.
    if (dynamic && *dynamic->s_name && out.ac >= 4) {
        // Allocated with sysmem because atoms_read will release it with sysmem_freeptr.
        auto *six = static_cast<t_atom *>(sysmem_newptr(6 * sizeof(t_atom)));
        for (int i = 0; i < 4; ++i)
            six[i] = out.av[i];
        atom_setsym(six + 4, dynamic);
        atom_setlong(six + 5, 1);
        sysmem_freeptr(out.av);
        out.av = six;
        out.ac = 6;
    }
}

// Works in two steps: drop the box's style, then walk its attributes. Those a style can supply are
// sent with inherit 1, the others with inherit -1 and their class default. Each change goes
// through send_setattr, so nothing is written to the box directly here.
void reset_box(t_jpatchercontroller *x, t_atom *ref, t_object *box, bool keepstyle, bool colorsonly)
{
    t_symbol *style = gensym("style"), *parentstyle = gensym("parentstyle"), *rgba = gensym("rgba");
    // Comes before the loop so that the values read there are read after the style was cleared.
    if (!keepstyle && object_attr_get(box, style)) {
        t_atom empty;
        atom_setsym(&empty, gensym(""));
        send_setattr(x, style, 0, 1, &empty, ref);
        send_setattr(x, parentstyle, 0, 1, &empty, ref);
    }
    long count = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(box, &count, &names);
    for (long i = 0; i < count; ++i) {
        t_symbol *name = names[i];
        // Already handled above, and with keepstyle they must stay untouched.
        if (name == style || name == parentstyle)
            continue;
        const bool colour = display_style(box, name) == rgba;
        atoms_read value;
        if (object_attr_isstyleattr(box, name)) {
            if (colorsonly && !colour)
                continue;
            // The value sent is the one the box reports now, whether or not the attribute is
            // dirty; the inherit flag of 1 is what distinguishes this edit from setting the value.
            object_attr_getvalueof(box, name, &value.ac, &value.av);
            if (value.ac > 0)
                send_setattr(x, name, 1, value.ac, value.av, ref);
            continue;
        }
        if (object_attr_jboxattr(box, name) || !object_attr_hasdefault(box, name))
            continue;
        // Unlike the style attributes above, these are reset only when dirty, so an attribute
        // nobody changed produces no edit.
        if ((colorsonly && !colour) || !object_attr_getdirty(box, name))
            continue;
        default_value(box, name, value);
        if (value.ac > 0)
            send_setattr(x, name, -1, value.ac, value.av, ref);
    }
    // Only the array is released; the names in it are symbols and live on.
    sysmem_freeptr(names);
}

// Direct call: (count, references, keep style, colours only, patcher too).
long setdefaults_method(t_jpatchercontroller *x, long count, t_atom *refs, long keepstyle, long colorsonly,
                        long patchertoo)
{
    // One transaction encloses all the boxes and the patcher step, so the single edits nest inside
    // it. A reference that resolves to no box is skipped without ending the loop.
    jpatchercontroller_begintransaction_command(&x->ob, gensym("setdefaults"));
    for (long i = 0; i < count && refs; ++i)
        if (t_object *box = zov_editing::resolve_ref(x, refs + i))
            reset_box(x, refs + i, box, keepstyle != 0, colorsonly != 0);
    if (patchertoo)
        jpatchercontroller_setpatcherdefaults(&x->ob);
    jpatchercontroller_endtransaction(&x->ob);
    return 0;
}

// The preference "Auto Fix Width" (on without the application).
long autofixwidth()
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    return app ? static_cast<long>(object_attr_getlong(app, _sym_autofixwidth)) : 1;
}

// A transformed text keeps the width of a box whose text the user has
// laid out over two or more lines.
long transform_fixwidth(t_jpatchercontroller *x, t_object *box)
{
    // The result is the fix-width flag for "settext": 0 when the preference is off, 1 for a box
    // without a text field, and otherwise decided by the line count, so one line gives 1 and two
    // give 0.
    if (!autofixwidth())
        return 0;
    t_object *field = jbox_get_textfield(box);
    if (!field)
        return 1;
    t_rect r{};
    if (x->view)
        jbox_get_rect_for_view(box, x->view, &r);
    else
        jbox_get_patching_rect(box, &r);
    // Copies, because the layout call takes their addresses. The line count starts at 0, so if it
    // is not filled in the answer is 1.
    double w = r.width, h = r.height;
    long lines = 0;
    interface_textfield_getlayoutinfo(reinterpret_cast<_textfield *>(field), 0, &w, &h, &lines, nullptr, nullptr);
    return lines >= 2 ? 0 : 1;
}

}

namespace zov_editing {

void register_defaults_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(setdefaults_method), "setdefaults", ATOM_PRIVATE, 0);
}

}

extern "C" {

// Marks the patcher's style attributes as inherited, the counterpart for the patcher of what
// reset_box does for a box. The result is 0 even when there is no patcher to work on.
long jpatchercontroller_setpatcherdefaults(t_object *controller)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher)
        return 0;
    long count = 0;
    t_symbol **names = nullptr;
    object_attr_getnames(x->patcher, &count, &names);
    t_object *patcher = x->patcher;
    // objectlist_setinherited works on a list, so the patcher is wrapped in a list of one, reused
    // for each name and freed after the loop.
    t_objectlist *list = objectlist_new(1, &patcher);
    for (long i = 0; i < count; ++i) {
        t_symbol *name = names[i];
        if (name == gensym("style") || name == gensym("bgfillcolor_dictionary")
            || !object_attr_isstyleattr(x->patcher, name))
            continue;
        objectlist_setinherited(list, name, controller, 1);
    }
    objectlist_free(list);
    sysmem_freeptr(names);
    return 0;
}

// Spreads a dictionary over attributes named prefix_key: prefix "fill" with key "angle" sets
// "fill_angle". Each key is a separate setattr on the same boxes, in the dictionary's order, and a
// key whose atoms cannot be read is skipped. No transaction is opened here.
long jpatchercontroller_dictionary_setattr(t_object *controller, t_symbol *prefix, t_dictionary *d, long inherit,
                                           long count, t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !prefix || !d)
        return 0;
    long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &nkeys, &keys);
    for (long k = 0; k < nkeys; ++k) {
        char name[512];
        std::snprintf(name, sizeof name, "%s_%s", prefix->s_name, keys[k]->s_name);
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, keys[k], &ac, &av) != ERR_NONE)
            continue;
        jpatchercontroller_setattr(controller, count, boxes, gensym(name), inherit, ac, av);
    }
    dictionary_freekeys(d, nkeys, keys);
    return 0;
}

long jpatchercontroller_transformobject(t_object *controller, t_object *box, t_symbol *name)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    t_dictionary *d = nullptr;
    if (x && box && name)
        jbox_make_transform_dictionary(box, name, &d);
    // Also catches a null controller, box or name, since d is only filled when all three are
    // present; x can be used freely below.
    if (!d)
        return -1;
    jpatchercontroller_begintransaction(controller, str_tr("Transform"));
    long result = -1;
    // Measured once, before any text is sent, so that the new text cannot influence the line
    // count. An entry without a usable text is skipped; if none has one the result stays -1, and
    // with several the last one's result is returned.
    if (name == gensym("transform_changedattrs")) {
        // The new text is set in place: the box keeps its cords and place.
        const long fix = transform_fixwidth(x, box);
        long ac = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(d, gensym("boxes"), &ac, &av);
        for (long i = 0; i < ac; ++i) {
            auto *entry = atom_gettype(av + i) == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(av + i))
                                                               : nullptr;
            t_dictionary *b = nullptr;
            const char *text = nullptr;
            if (!entry || dictionary_getdictionary(entry, gensym("box"), reinterpret_cast<t_object **>(&b)) != ERR_NONE ||
                !b || dictionary_getstring(b, gensym("text"), &text) != ERR_NONE || !text)
                continue;
            // Arguments of "settext": the box, the fix-width flag, the text as a string object,
            // and 1. The string object belongs to this loop and is freed once the message has
            // returned.
            t_atom sent[4];
            atom_setobj(sent, box);
            atom_setlong(sent + 1, fix);
            auto *str = reinterpret_cast<t_object *>(string_new(text));
            atom_setobj(sent + 2, str);
            atom_setlong(sent + 3, 1);
            result = static_cast<long>(reinterpret_cast<t_ptr_int>(typedmess(controller, gensym("settext"), 4, sent)));
            object_free(str);
        }
    } else {
        t_atom ref;
        atom_setobj(&ref, box);
        result = jpatchercontroller_replaceboxes(controller, d, 1, &ref, 18);
    }
    object_free(d);
    jpatchercontroller_endtransaction(controller);
    return result;
}

// Answers 1 only when the frozen and current values both exist, are not empty, have the same count
// and match atom by atom. A 0 therefore means either "differs" or "nothing frozen to compare";
// callers cannot tell the two apart.
long frozen_comparevalue(t_object *x, t_symbol *attrname)
{
    atoms_read frozen, now;
    if (object_attr_getvalueof_frozen(x, attrname, 1, &frozen.ac, &frozen.av) != ERR_NONE || frozen.ac <= 0)
        return 0;
    if (object_attr_getvalueof(x, attrname, &now.ac, &now.av) != ERR_NONE || now.ac <= 0)
        return 0;
    if (now.ac != frozen.ac)
        return 0;
    for (long i = 0; i < now.ac; ++i)
        if (!atom_equal(now.av + i, frozen.av + i))
            return 0;
    return 1;
}

}
