// Objects made from a box's quick reference: a control for a message or an
// attribute of the box's object, placed above the box and connected to the
// chosen inlet in one undoable step.
#include "ui/editing/boxmessages/box_editor.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/documents/localize.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Builds a new box for a chosen message or attribute name and wires it to an inlet.
// jbox_quickref_makeobject first offers the request to the patcher's associated object when the
// namespace is not box; otherwise place works out the position and made_box the description. That
// description travels as a quickref_box, whose dictionary goes to the controller and whose text
// later guides start_edit. Creation, connection and the start of editing all happen between one
// begin and end of a transaction.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The result of made_box. Whoever receives it owns the dictionary, which may be null if it could
// not be built.
struct quickref_box {
    t_dictionary *box = nullptr;
    std::string text; // quoted; what the edit highlights
    bool edit = false;
};

// atom_gettext allocates the text here because it is given a null pointer and zero size, so it is
// copied and released with sysmem_freeptr. No atoms or a failed conversion gives "".
std::string atoms_text(long ac, t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    if (ac <= 0 || atom_gettext(ac, av, &size, &text, 0) != ERR_NONE || !text)
        return "";
    std::string out = text;
    sysmem_freeptr(text);
    return out;
}

// The attribute's owner and the attribute: the object's (or its target's),
// else the box's.
t_object *find_attr(t_object *box, t_object *o, t_symbol *name, bool *onbox)
{
    // An object can name another object as the holder of its attributes. If it answers attr_target
    // with null, the object itself is searched.
    t_object *target = o;
    if (o && zgetfn(o, S("attr_target")))
        if (auto *t = static_cast<t_object *>(object_method(o, S("attr_target"))))
            target = t;
    *onbox = false;
    // The object comes before the box, so a name that both have resolves to the object's
    // attribute. onbox is also left true when neither has it, but then the returned attribute is
    // null.
    if (target)
        if (t_object *attr = object_attr_get(target, name))
            return attr;
    *onbox = true;
    return object_attr_get(box, name);
}

quickref_box attribute_box(t_object *box, t_object *attr, bool onbox, t_symbol *name, double x, double y)
{
    quickref_box q;
    // An attribute can be set by a message with a different name; msgattrname, when not empty,
    // replaces the chosen name in both the box and the text.
    t_symbol *msgname = object_attr_getsym(attr, S("msgattrname"));
    if (!msgname || !msgname->s_name[0])
        msgname = name;
    q.box = dictionary_sprintf("@zovclass attrui @patching_position %.6f %.6f @attr %s", x, y, msgname->s_name);
    long ac = 0;
    t_atom *av = nullptr;
    object_method(attr, S("getformat"), onbox ? box : jbox_get_object(box), &ac, &av);
    std::string format = atoms_text(ac, av);
    sysmem_freeptr(av);
    if (format.empty())
        format = "$1";
    // The sendbox prefix marks an attribute of the box rather than of its object. For a box
    // attribute "hidden" with no format the text is "sendbox hidden $1", inside quotes.
    q.text = "\"" + std::string(onbox ? "sendbox " : "") + msgname->s_name + " " + format + "\"";
    q.edit = true;
    return q;
}

quickref_box message_box(t_object *o, t_symbol *name, double x, double y)
{
    quickref_box q;
    // The argument types are read from the class's method entry. An object without such a method
    // leaves m null, and the message then gets a single $1.
    t_object *mo = o ? class_getmethod_object(object_class(o), name) : nullptr;
    const messlist *m = mo ? &reinterpret_cast<t_method_object *>(mo)->messlist_entry : nullptr;
    // A message without arguments is complete as it is: the text is the bare name, unquoted, and
    // no editing follows.
    if (m && m->m_type[0] == ATOM_NONE) {
        q.text = name->s_name;
    } else {
        long k = 1;
        if (m) {
            k = 0;
            while (k < 7 && m->m_type[k] != ATOM_NONE)
                ++k;
            // At most five placeholders are made. Three argument types for "foo" give "foo $1 $2
            // $3", while six or seven stop at $5.
            k = std::clamp<long>(k, 1, 5);
        }
        std::string t = name == S("anything") ? "" : name->s_name;
        for (long i = 1; i <= k; ++i)
            t += " $" + std::to_string(i);
        q.text = "\"" + t + "\"";
        q.edit = true;
    }
    q.box = dictionary_sprintf("@zovclass message @patching_position %.6f %.6f @text %s", x, y, q.text.c_str());
    return q;
}

// bang, int and float are settled before any lookup, so they give a button, number or flonum even
// if an attribute has the same name. For other names an attribute wins over a message.
quickref_box made_box(t_object *box, t_symbol *name, double x, double y)
{
    const char *fixed = name == S("bang")    ? "button"
                        : name == S("int")   ? "number"
                        : name == S("float") ? "flonum"
                                             : nullptr;
    if (fixed) {
        quickref_box q;
        q.box = dictionary_sprintf("@zovclass %s @patching_position %.6f %.6f", fixed, x, y);
        return q;
    }
    bool onbox = false;
    t_object *o = jbox_get_object(box);
    if (t_object *attr = find_attr(box, o, name, &onbox))
        return attribute_box(box, attr, onbox, name, x, y);
    return message_box(o, name, x, y);
}

// Halves move away from zero: with a step of 15, 22.5 becomes 30 and -22.5 becomes -30. A step of
// zero or less, as when no grid size could be read, returns the value unchanged and avoids a
// division by zero.
double round_half_away(double v, double step)
{
    return step > 0 ? std::round(v / step) * step : v;
}

void place(t_object *box, t_object *view, long inlet, double *x, double *y)
{
    t_jpatcher *p = jpatcher_cast(jbox_get_patcher(box));
    t_rect r{};
    jbox_get_rect_for_view(box, view, &r);
    *x = r.x;
    if (inlet > 0) {
        t_rect port{};
        double extra = 0;
        // The port's x is relative to the box, and the new box never starts left of it. With r.x
        // 100 and an inset of 5, a port at 40 gives 135, but a port at 2 gives 97, which is raised
        // to 100.
        jbox_ioplacement(reinterpret_cast<t_jbox *>(box), nullptr, inlet, &port, &extra, 0);
        *x = std::max(r.x, r.x + port.x - (p ? p->p_inletinset : 0));
    }
    *y = r.y - 30;
    if (view)
        object_method(view, S("quantizetozoom"), x, y);
    // Only y is snapped, using the second gridsize value, so x keeps its alignment with the inlet.
    // Rounding to whole coordinates comes last because a fractional grid can leave a fraction.
    if (view && object_attr_getlong(view, S("gridsnap"))) {
        double grid[2] = {0, 0};
        if (p) {
            long ac = 0;
            t_atom *av = nullptr;
            if (object_attr_getvalueof(&p->p_ob, S("gridsize"), &ac, &av) == ERR_NONE && ac > 1)
                grid[1] = atom_getfloat(av + 1);
            sysmem_freeptr(av);
        }
        *y = round_half_away(*y, grid[1]);
    }
    if (p && p->p_integercoordinates)
        *y = std::round(*y);
}

void start_edit(t_object *view, t_object *made, const std::string &t)
{
    t_atom a;
    atom_setobj(&a, made);
    object_method_typed(view, S("begineditbox"), 1, &a, nullptr);
    const long len = static_cast<long>(t.size());
    const size_t found = t.find(" $");
    const long i = found == std::string::npos ? len : static_cast<long>(found);
    t_atom caret;
    atom_setlong(&caret, i + len - 2);
    object_method_typed(view, S("seteditboxcaretposition"), 1, &caret, nullptr);
    t_atom region[2];
    atom_setlong(region, i);
    // Offsets count in the text without its two quotes. For "foo $1 $2" the quoted length is 11
    // and " $" is found at 4, so the region runs from 4 to 9 and covers "$1 $2".
    atom_setlong(region + 1, len - 2);
    object_method_typed(view, S("seteditboxhighlightedregion"), 2, region, nullptr);
}

}

extern "C" {

void jbox_quickref_makeobject(t_object *box, t_object *view, long inlet, t_symbol *name)
{
    t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
    if (!patcher || !name)
        return;
    t_symbol *ns = object_attr_getsym(patcher, S("classnamespace"));
    // Another namespace may handle the request through the patcher's associated object; without a
    // quickref_attribute method there, the ordinary path below is used.
    if (ns && ns->s_name[0] && ns != _sym_box) {
        auto *assoc = static_cast<t_object *>(object_method(patcher, S("getassoc")));
        if (assoc && zgetfn(assoc, S("quickref_attribute"))) {
            object_method(assoc, S("quickref_attribute"), view, name, box);
            return;
        }
    }
    double x = 0, y = 0;
    place(box, view, inlet, &x, &y);
    quickref_box q = made_box(box, name, x, y);
    t_object *controller = jpatcher_get_controller(patcher);
    if (!q.box || !controller) {
        // Nothing has taken over the dictionary yet, so it must be freed here.
        if (q.box)
            object_free(q.box);
        return;
    }
    t_symbol *label = nullptr;
    localize_lookupstring(S("transactions"), S("insertobject"), &label);
    jpatchercontroller_begintransaction(controller, label ? label->s_name : "");
    jpatchercontroller_setpatcherview(controller, view);
    // Kept on while jpatchercontroller_newobjects runs so that jpatcher_getnewobjects can read the
    // result afterwards. It is then switched off and the log ended here.
    jpatchercontroller_setkeepnewobjects(controller, 1);
    t_dictionary *wrapper = dictionary_new();
    // From here the wrapper owns q.box, and the single object_free at the end releases both.
    dictionary_appenddictionary(wrapper, _sym_box, reinterpret_cast<t_object *>(q.box));
    t_atom a;
    atom_setobj(&a, wrapper);
    // Bit 0x10 is added only when no text edit will follow.
    jpatchercontroller_newobjects(controller, q.edit ? 0x20 : 0x30, 1, &a);
    long n = 0;
    t_atom *made = nullptr;
    t_object *first = nullptr;
    if (jpatcher_getnewobjects(patcher, &n, &made) == 0 && n > 0)
        first = static_cast<t_object *>(atom_getobj(made));
    sysmem_freeptr(made);
    jpatchercontroller_setkeepnewobjects(controller, 0);
    jpatcher_endlognewobjects(patcher);
    // Outlet 0 of the new box goes to the chosen inlet. If no box was made, both this and the edit
    // are skipped, but the transaction is still closed.
    if (first)
        jpatchercontroller_connectobjects(controller, first, 0, box, inlet, nullptr);
    if (first && q.edit && view)
        start_edit(view, first, q.text);
    jpatchercontroller_endtransaction(controller);
    object_free(wrapper);
}

}
