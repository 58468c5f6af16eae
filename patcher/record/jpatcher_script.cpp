// "script": subcommands that act on the boxes of a patcher by scripting
// name. Failures are silent except for the few messages below, which go out
// without a sender: the scripting object is not what failed.
#include "patcher/record/jpatcher_script.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/symbol_binding.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Size of the text buffer including its terminator, so a creation text holds at most 4095
// characters.
constexpr size_t kTextBuffer = 4096;
// With the four cord atoms and the message selector in front, 251 further arguments make a message
// of at most 256 atoms.
constexpr long kMaxPatchlineArgs = 251;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The arguments of one subcommand.
struct script_args {
    // The argument fields describe what follows the subcommand word, so index 0 is usually the
    // scripting name. The accessors check neither index nor type: a subcommand must run
    // jpatcher_script_validate_args before using them. hidden is set when the subcommand came
    // after the word "hidden".
    t_jpatcher *x;
    long argc;
    t_atom *argv;
    bool hidden;

    t_object *patcher() const { return &x->p_ob; }
    t_symbol *symbol(long i) const { return atom_getsym(argv + i); }
    long integer(long i) const { return static_cast<long>(atom_getlong(argv + i)); }
    t_object *box(long i) const { return jpatcher_getnamedbox(patcher(), symbol(i)); }
};

t_jbox *as_box(t_object *b)
{
    return reinterpret_cast<t_jbox *>(b);
}

// Message counts travel as short. A count of 40000 is cut to 32767 here, where a plain cast would
// wrap to a negative number.
short short_count(long n)
{
    return static_cast<short>(n > SHRT_MAX ? SHRT_MAX : n);
}

// A method result read as a pointer: integers near zero or with the top
// bits set are codes, never objects, and are not read.
bool may_be_object(void *p)
{
    auto v = reinterpret_cast<std::uintptr_t>(p);
    return v >= 4096 && v < (std::uintptr_t{1} << 47);
}

t_rect rect_of(t_object *box, t_symbol *name = _sym_patching_rect)
{
    t_rect r{};
    jbox_getrect(as_box(box), name, &r);
    return r;
}

// Reads the whole rectangle first so that width and height survive the move.
void set_origin(t_object *box, double px, double py)
{
    t_rect r = rect_of(box);
    r.x = px;
    r.y = py;
    jbox_set_rect_for_sym(box, _sym_patching_rect, &r);
}

void set_flag(t_object *box, const char *attr, long v)
{
    object_attr_setlong(box, sym(attr), v);
}

void clear_name(t_object *box)
{
    object_attr_setsym(box, _sym_varname, sym(""));
}

// Types must agree before values are compared, so the integer 440 and the float 440.0 are
// different. Objects are compared by identity.
bool same_atom(const t_atom *a, const t_atom *b)
{
    if (atom_gettype(a) != atom_gettype(b))
        return false;
    switch (atom_gettype(a)) {
    case ATOM_LONG:
        return atom_getlong(a) == atom_getlong(b);
    case ATOM_FLOAT:
        return atom_getfloat(a) == atom_getfloat(b);
    case ATOM_SYMBOL:
        return atom_getsym(a) == atom_getsym(b);
    default:
        return atom_getobj(a) == atom_getobj(b);
    }
}

// What "class" looks for: the class and the exact box text after it.
struct class_match {
    t_symbol *classname;
    long argc;
    t_atom *argv;
};

/* Box making. */

// The patcher's answer to a creation message: a method with a result slot
// answers there, the others by their return value.
void *send_creation(t_jpatcher *x, t_symbol *msg, long argc, t_atom *argv)
{
    // Looks the method up first because its declared type decides how the result is fetched. A
    // patcher without such a method yields null.
    messlist *m = typedmess_lookup(x, msg, 0);
    if (!m)
        return nullptr;
    if (dispatch_first_type(m) == ATOM_VARARGS_RESULT) {
        t_atom rv;
        // The slot starts as a null object, so a method that leaves it alone counts as having made
        // nothing.
        atom_setobj(&rv, nullptr);
        object_method_typed(x, msg, argc, argv, &rv);
        return atom_gettype(&rv) == ATOM_OBJECT ? atom_getobj(&rv) : nullptr;
    }
    return typedmess_fun(x, m, msg, short_count(argc), argv);
}

void script_new(const script_args &a)
{
    if (!jpatcher_script_validate_args(a.argc, a.argv, 2, ATOM_SYMBOL, ATOM_SYMBOL))
        return;
    t_symbol *name = a.symbol(0);
    void *made = nullptr;
    {
        // #P must name this patcher while the creation message runs, since default values are
        // looked up through it. The braces end the binding before the result is examined.
        symbol_binding poundp(sym("#P"), a.x);
        // Saved and put back around the creation, so that the hidden state asked for here does not
        // carry over to boxes made later.
        const t_atom_long hiddennext = a.x->p_hiddennext;
        if (a.hidden)
            a.x->p_hiddennext = 1;
        // Cleared first, so that a box left over from an earlier creation cannot be taken for the
        // result when the method returns null.
        _sym_g_zov_newest_box->s_thing = nullptr;
        made = send_creation(a.x, a.symbol(1), a.argc - 2, a.argv + 2);
        if (!made)
            made = _sym_g_zov_newest_box->s_thing;
        a.x->p_hiddennext = hiddennext;
    }
    if (!made)
        return;
    // The cheap range test must come first: object_valid is handed just those values that could be
    // pointers at all.
    if (!may_be_object(made) || !object_valid(made)) {
        error("instantiating object via scripting: name=%s", name->s_name);
        return;
    }
    jpatcher_forceboxname(a.patcher(), static_cast<t_object *>(made), name);
}

// The name symbol is checked but not split off: all arguments, the first included, go to
// newobject_fromatoms.
void script_newobject(const script_args &a)
{
    if (jpatcher_script_validate_args(a.argc, a.argv, 1, ATOM_SYMBOL))
        newobject_fromatoms(a.patcher(), a.argc, a.argv);
}

// The text arguments as one quoted attribute value. The text escapes its own
// quotes already, so backslashes get a backslash too, else the value would
// end at the first quote. A cut text keeps its closing quote and never splits
// one of the text's escapes.
void append_quoted_text(std::string &out, long argc, t_atom *argv)
{
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(argc, argv, &size, &text, 0) != ERR_NONE || !text)
        return;
    const size_t limit = kTextBuffer - 1;
    static const char opening[] = " @text \"";
    // Room is needed for the eight characters of the opening and for the closing quote. With a
    // limit of 4095, a text longer than 4086 characters gets no text attribute at all, which is
    // better than an unclosed one.
    if (out.size() + sizeof(opening) - 1 + 1 <= limit) {
        out += opening;
        for (const char *c = text; *c;) {
            // A backslash and the character after it form one unit that is copied whole or not at
            // all. The two characters \" become the four characters \\\", because each of them is
            // escaped again.
            size_t unit = c[0] == '\\' && c[1] ? 2 : 1;
            std::string piece;
            for (size_t i = 0; i < unit; ++i) {
                if (c[i] == '"' || c[i] == '\\')
                    piece += '\\';
                piece += c[i];
            }
            // The extra 1 keeps space for the closing quote added after the loop.
            if (out.size() + piece.size() + 1 > limit)
                break;
            out += piece;
            c += unit;
        }
        out += '"';
    }
    sysmem_freeptr(text);
}

bool is_number(const t_atom *a)
{
    return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT;
}

// An empty text means the arguments had none of the accepted shapes, and no box is made.
void script_newdefault(const script_args &a)
{
    std::string text = jpatcher_script_newdefault_text(a.argc, a.argv, a.hidden);
    if (!text.empty())
        newobject_sprintf(a.patcher(), "%s", text.c_str());
}

/* Naming found boxes. */

void script_class(const script_args &a)
{
    if (!jpatcher_script_validate_args(a.argc, a.argv, 2, ATOM_SYMBOL, ATOM_SYMBOL))
        return;
    // match points into the message's own atoms, which is enough because the search ends before
    // this function returns.
    class_match match{a.symbol(1), a.argc - 2, a.argv + 2};
    t_object *found = nullptr;
    jpatcher_iterate(a.patcher(), jpatcher_classintobox_iterfun, &match, JPATCHER_ITERATE_BOXES, &found);
    if (found)
        jpatcher_forceboxname(a.patcher(), found, a.symbol(0));
}

void script_nth(const script_args &a)
{
    if (!jpatcher_script_validate_args(a.argc, a.argv, 3, ATOM_SYMBOL, ATOM_SYMBOL, ATOM_LONG))
        return;
    // Passes the class name and the position, which follow the new name. The validation above
    // guarantees both atoms, as jpatcher_nthintobox gets no count and reads two.
    if (t_object *found = jpatcher_nthintobox(a.patcher(), nullptr, a.argv + 1))
        jpatcher_forceboxname(a.patcher(), found, a.symbol(0));
}

/* Cords. */

bool cord_args(const script_args &a)
{
    return jpatcher_script_validate_args(a.argc, a.argv, 4, ATOM_SYMBOL, ATOM_LONG, ATOM_SYMBOL, ATOM_LONG);
}

// The four atoms of a cord: source box, outlet, destination box, inlet.
std::vector<t_atom> cord_atoms(const script_args &a)
{
    // An unknown name leaves a null object in its slot. The connecting subcommands rule that out
    // beforehand through connectable.
    std::vector<t_atom> av(4);
    atom_setobj(&av[0], a.box(0));
    atom_setlong(&av[1], a.integer(1));
    atom_setobj(&av[2], a.box(2));
    atom_setlong(&av[3], a.integer(3));
    return av;
}

// Sends through typedmess and reads the pointer-sized answer as an integer code, whose meaning
// depends on the selector.
long patcher_message(t_jpatcher *x, const char *selector, std::vector<t_atom> &av)
{
    return static_cast<long>(
        reinterpret_cast<std::intptr_t>(typedmess(x, sym(selector), short_count(static_cast<long>(av.size())), av.data())));
}

// False, after saying so unless the cord already stands, when the outlet
// cannot take a cord to the inlet.
bool connectable(const script_args &a)
{
    // Names are resolved here and again in cord_atoms, so nothing between the two calls may rename
    // a box.
    t_object *src = a.box(0), *dst = a.box(2);
    long out = a.integer(1), in = a.integer(3);
    // The destination box comes before the source in this call, while the outlet comes before the
    // inlet.
    if (out >= 0 && in >= 0 && src && dst && jbox_outletcanconnecttoinlet(as_box(dst), as_box(src), out, in))
        return true;
    // A cord that is already there is not worth a message, but false is returned all the same, so
    // the caller does not send "connect" a second time.
    if (!jpatcher_getpatchline(a.patcher(), src, out, dst, in))
        post("script connect: can't make connection (%s %d -> %s %d)", a.symbol(0)->s_name, static_cast<int>(out),
             a.symbol(2)->s_name, static_cast<int>(in));
    return false;
}

void script_connect(const script_args &a)
{
    if (!cord_args(a) || !connectable(a))
        return;
    std::vector<t_atom> av = cord_atoms(a);
    // A hidden cord is asked for with a fifth atom of -1. script_connectcolor uses the same
    // position for its colour number.
    if (a.hidden) {
        av.emplace_back();
        atom_setlong(&av.back(), -1);
    }
    // The answer 0 alone is not reported; the message appears when the source box also has no such
    // outlet.
    if (patcher_message(a.x, "connect", av) == 0 && !jbox_getoutlet(as_box(a.box(0)), a.integer(1)))
        error("script connect: NULL outlet returned");
}

// Takes the arguments of "connect" plus one integer, which goes to the patcher unchanged as the
// fifth atom.
void script_connectcolor(const script_args &a)
{
    if (!jpatcher_script_validate_args(a.argc, a.argv, 5, ATOM_SYMBOL, ATOM_LONG, ATOM_SYMBOL, ATOM_LONG, ATOM_LONG) ||
        !connectable(a))
        return;
    std::vector<t_atom> av = cord_atoms(a);
    av.push_back(a.argv[4]);
    patcher_message(a.x, "connect", av);
}

void script_disconnect(const script_args &a)
{
    if (!cord_args(a))
        return;
    std::vector<t_atom> av = cord_atoms(a);
    // Here a nonzero answer is the failure, unlike in script_connect, where 0 is the suspicious
    // one.
    if (patcher_message(a.x, "disconnect", av) != 0)
        error("script disconnect: connection not found");
}

void script_sendpatchline(const script_args &a)
{
    if (!jpatcher_script_validate_args(a.argc, a.argv, 5, ATOM_SYMBOL, ATOM_LONG, ATOM_SYMBOL, ATOM_LONG, ATOM_SYMBOL))
        return;
    std::vector<t_atom> av = cord_atoms(a);
    // Counts the arguments after the selector. The insert below starts at the selector itself, so
    // with seven arguments extra is 2 and three atoms are added: the selector and its two
    // arguments.
    long extra = a.argc - 5 < kMaxPatchlineArgs ? a.argc - 5 : kMaxPatchlineArgs;
    av.insert(av.end(), a.argv + 4, a.argv + 5 + extra);
    patcher_message(a.x, "sendpatchline", av);
}

/* One named box. */

// The named box of a subcommand whose arguments start with the name and
// have the given types after it, or null.
template <typename... Types>
t_object *named(const script_args &a, Types... types)
{
    // The number of required atoms is the name plus one for each type given. The casts to int
    // matter because the validator reads its variable arguments as int. Further arguments beyond
    // those are allowed.
    if (!jpatcher_script_validate_args(a.argc, a.argv, 1 + static_cast<long>(sizeof...(types)), ATOM_SYMBOL,
                                       static_cast<int>(types)...))
        return nullptr;
    return a.box(0);
}

// The name is taken off before the patcher is told to delete, so it no longer refers to this box
// while the deletion is handled.
void script_delete(const script_args &a)
{
    if (t_object *box = named(a)) {
        clear_name(box);
        object_method(a.x, sym("deleteobj"), box);
    }
}

void script_send(const script_args &a)
{
    if (t_object *box = named(a)) {
        // The message goes to the object in the box, or to the box itself when it holds none.
        // script_sendbox goes to the box in either case.
        t_object *o = jbox_getobject(box);
        jpatcher_sendmessage(o ? o : box, a.argc - 1, a.argv + 1);
    }
}

void script_sendbox(const script_args &a)
{
    if (t_object *box = named(a))
        jpatcher_sendmessage(box, a.argc - 1, a.argv + 1);
}

// Positions must be integer atoms: "move foo 10 20" works, while "move foo 10.5 20" fails
// validation and is ignored without a message. The same holds for the other subcommands that check
// for ATOM_LONG.
void script_move(const script_args &a)
{
    if (t_object *box = named(a, ATOM_LONG, ATOM_LONG))
        set_origin(box, a.integer(1), a.integer(2));
}

// Adds to the present position, where script_move sets a new one.
void script_offset(const script_args &a)
{
    if (t_object *box = named(a, ATOM_LONG, ATOM_LONG))
        jpatcher_movebox(nullptr, box, _sym_patching_rect, a.integer(1), a.integer(2));
}

// One function serves two table entries: 1 is "hide" and 0 is "show". script_ignoreclick is built
// the same way.
template <long Value>
void script_hidden(const script_args &a)
{
    if (t_object *box = named(a))
        set_flag(box, "hidden", Value);
}

template <long Value>
void script_ignoreclick(const script_args &a)
{
    if (t_object *box = named(a))
        set_flag(box, "ignoreclick", Value);
}

void script_bringtofront(const script_args &a)
{
    if (t_object *box = named(a))
        jbox_bringtofront(as_box(box));
}

void script_sendtoback(const script_args &a)
{
    if (t_object *box = named(a))
        jbox_sendtoback(as_box(box));
}

void script_background(const script_args &a)
{
    // Any nonzero integer is stored as 1.
    if (t_object *box = named(a, ATOM_LONG))
        set_flag(box, "background", a.integer(1) != 0 ? 1 : 0);
}

// Changes width and height and keeps the upper left corner where it is.
void script_size(const script_args &a)
{
    if (t_object *box = named(a, ATOM_LONG, ATOM_LONG)) {
        t_rect r = rect_of(box);
        r.width = a.integer(1);
        r.height = a.integer(2);
        jbox_set_rect_for_sym(box, _sym_patching_rect, &r);
    }
}

// Arguments are the box to move, the reference box, a corner flag and the two distances. Take a
// reference at 100, 50 that is 60 wide and 20 high, with distances 10 and 5. Flag 0 places the box
// at 110, 55, measured from the upper left corner; any other flag places it at 170, 75, measured
// from the lower right.
void script_offsetfrom(const script_args &a)
{
    t_object *box = named(a, ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, ATOM_LONG);
    t_object *ref = box ? a.box(1) : nullptr;
    if (!ref)
        return;
    t_rect r = rect_of(ref);
    double px = r.x + a.integer(3), py = r.y + a.integer(4);
    if (a.integer(2) != 0) {
        px += r.width;
        py += r.height;
    }
    set_origin(box, px, py);
}

void script_replace(const script_args &a)
{
    if (jpatcher_script_validate_args(a.argc, a.argv, 2, ATOM_SYMBOL, ATOM_SYMBOL))
        jpatcher_script_replace(a.patcher(), a.argc, a.argv);
}

// The first name is the box to copy, and the names after it are the boxes that copy replaces. All
// of them go out in a single "replace" message, with the dictionary as its first atom.
void script_pastereplace(const script_args &a)
{
    t_object *source = jpatcher_script_validate_args(a.argc, a.argv, 2, ATOM_SYMBOL, ATOM_SYMBOL) ? a.box(0) : nullptr;
    if (!source)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    t_atom one;
    atom_setobj(&one, source);
    jpatcher_appendboxestodictionary(a.patcher(), d, 1, &one);
    std::vector<t_atom> av(1);
    atom_setobj(&av[0], d);
    // Starts at 1 to leave out the source. Atoms that are no symbols are passed over; validation
    // covered just the first two.
    for (long i = 1; i < a.argc; ++i) {
        if (atom_gettype(a.argv + i) != ATOM_SYMBOL)
            continue;
        av.emplace_back();
        atom_setobj(&av.back(), a.box(i));
    }
    patcher_message(a.x, "replace", av);
    // The dictionary was made here and is released here, so it has to outlive the message above.
    object_free(d);
}

// Takes any number of names and needs the patcher's controller; without one nothing happens.
// Unknown names and atoms that are no symbols are dropped, and if no box remains the controller is
// not called.
void script_duplicate(const script_args &a)
{
    if (!jpatcher_script_validate_args(a.argc, a.argv, 1, ATOM_SYMBOL) || !a.x->p_controller)
        return;
    std::vector<t_atom> boxes;
    for (long i = 0; i < a.argc; ++i) {
        t_object *box = atom_gettype(a.argv + i) == ATOM_SYMBOL ? a.box(i) : nullptr;
        if (!box)
            continue;
        boxes.emplace_back();
        atom_setobj(&boxes.back(), box);
    }
    if (boxes.empty())
        return;
    t_object *controller = a.x->p_controller;
    t_atom dummy;
    atom_setsym(&dummy, sym("dummy"));
    // The order matters: "duplicate" has to run between the messages that open and end the
    // transaction.
    object_method_typed(controller, sym("begintransaction"), 1, &dummy, nullptr);
    object_method_typed(controller, sym("duplicate"), static_cast<long>(boxes.size()), boxes.data(), nullptr);
    object_method_typed(controller, sym("canceltransaction"), 0, nullptr, nullptr);
}

// Pairs the word after "script" with its handler. jpatcher_script takes the first match, so a name
// listed twice would run just its earlier handler.
struct subcommand {
    const char *name;
    void (*run)(const script_args &);
};

// Compared in this order.
const subcommand kSubcommands[] = {
    {"new", script_new},
    {"newobject", script_newobject},
    {"newdefault", script_newdefault},
    {"class", script_class},
    {"nth", script_nth},
    {"connect", script_connect},
    {"connectcolor", script_connectcolor},
    {"disconnect", script_disconnect},
    {"sendpatchline", script_sendpatchline},
    {"delete", script_delete},
    {"send", script_send},
    {"sendbox", script_sendbox},
    {"move", script_move},
    {"offset", script_offset},
    {"hide", script_hidden<1>},
    {"show", script_hidden<0>},
    {"ignoreclick", script_ignoreclick<1>},
    {"respondtoclick", script_ignoreclick<0>},
    {"bringtofront", script_bringtofront},
    {"sendtoback", script_sendtoback},
    {"background", script_background},
    {"size", script_size},
    {"offsetfrom", script_offsetfrom},
    {"replace", script_replace},
    {"pastereplace", script_pastereplace},
    {"duplicate", script_duplicate},
};

/* Replacing. */

t_dictionary *box_dictionary_of(long ac, t_atom *av)
{
    // Accepts exactly one atom that holds a live dictionary. Validity is tested before the class
    // name is read from the object.
    if (ac != 1 || atom_gettype(av) != ATOM_OBJECT)
        return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(av));
    return object_valid(o) && object_classname(o) == _sym_dictionary ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// Deletes first, so the key ends up with this value whatever it held before.
void set_sym(t_dictionary *d, t_symbol *key, t_symbol *value)
{
    dictionary_deleteentry(d, key);
    dictionary_appendsym(d, key, value);
}

// The patcher's "replace" takes the dictionary with the new boxes first and then the box to go.
// The dictionary stays with the caller, who frees it afterwards.
void replace_with(t_jpatcher *x, t_dictionary *top, t_object *old)
{
    std::vector<t_atom> av(2);
    atom_setobj(&av[0], top);
    atom_setobj(&av[1], old);
    patcher_message(x, "replace", av);
}

// An old-format object record whose class takes a box dictionary replaces
// the box straight from that dictionary; true when it did.
bool replace_from_record(t_jpatcher *x, t_object *old, t_symbol *name, t_symbol *msg, long argc, t_atom *argv)
{
    // The quiet lookup is used because a missing method is normal here: the caller then goes on to
    // the message route.
    messlist *m = typedmess_lookup_quiet(x, msg, 0);
    if (!m || !jpatcher_isnewinstance_method(m->m_fun))
        return false;
    symbol_binding poundp(sym("#P"), sym("#P")->s_thing);
    t_symbol *classname = msg;
    long ac = 0;
    t_atom *av = nullptr;
    if (jpatcher_newinstance_prepareargs(&x->p_ob, &classname, argc, argv, &ac, &av) != 0)
        return false;
    t_dictionary *boxd = box_dictionary_of(ac, av);
    if (!boxd) {
        // A record that names another holder made that dictionary for us.
        if (ac > 0 && atom_gettype(av) == ATOM_OBJECT && atom_getobj(av) != x && object_valid(atom_getobj(av)))
            object_free(atom_getobj(av));
        sysmem_freeptr(av);
        return false;
    }
    // Frees just the atom array. The dictionary that its atom pointed to lives on as boxd.
    sysmem_freeptr(av);
    // The record's dictionary is completed with the box class and with the old box's scripting
    // name, which the new box takes over.
    set_sym(boxd, sym("zovclass"), sym("newobj"));
    set_sym(boxd, _sym_varname, name);
    // {"boxes": [{"box": boxd}]}, each level owning the next.
    t_dictionary *wrapper = dictionary_new();
    // Returning true ends the replacement, as the caller does not try the message route after it.
    // The old box is untouched at this point.
    if (!wrapper) {
        object_free(boxd);
        return true;
    }
    dictionary_appenddictionary(wrapper, _sym_box, reinterpret_cast<t_object *>(boxd));
    t_atom element;
    atom_setobj(&element, wrapper);
    t_dictionary *top = dictionary_new();
    t_atomarray *boxes = top ? atomarray_newflags(1, &element, ATOMARRAY_FLAG_OWNED) : nullptr;
    if (!boxes) {
        if (top)
            object_free(top);
        // wrapper already owns boxd, so freeing it releases both; freeing boxd separately would
        // release it twice.
        object_free(wrapper);
        return true;
    }
    dictionary_appendatomarray(top, sym("boxes"), reinterpret_cast<t_object *>(boxes));
    // The old box gives up its name first, because the new one arrives with the same name in its
    // dictionary.
    clear_name(old);
    replace_with(x, top, old);
    // Frees the whole nest, since each level owns the one below it.
    object_free(top);
    return true;
}

// Any other message makes its box as usual; the logged box stands in for
// the old one and is then written out and freed.
void replace_from_message(t_jpatcher *x, t_object *old, t_symbol *name, t_symbol *msg, long argc, t_atom *argv)
{
    // The returned value is not used. What was made is read from the patcher's log, so the caller
    // must have started logging before this runs.
    send_creation(x, msg, argc, argv);
    long n = 0;
    t_atom *made = nullptr;
    if (jpatcher_getnewobjects(&x->p_ob, &n, &made) != 0 || n <= 0)
        return;
    auto *first = static_cast<t_object *>(atom_getobj(made));
    // The name has to leave the old box before it is given to the new one. When nothing was made,
    // the return above leaves the old box with its name.
    clear_name(old);
    jpatcher_forceboxname(&x->p_ob, first, name);
    t_dictionary *d = dictionary_new();
    if (d)
        jpatcher_appendboxestodictionary(&x->p_ob, d, n, made);
    sysmem_freeptr(made);
    // The new box is deleted only after it has been written to the dictionary, from which
    // "replace" makes it again in the old box's place.
    object_method(x, sym("deleteobj"), first);
    if (d) {
        replace_with(x, d, old);
        object_free(d);
    }
}

// Search state for jpatcher_nthintobox_iterfun: remaining counts down with each box of the class,
// and the box that brings it to 0 is the one wanted.
struct iter_nth {
    t_symbol *classname;
    long remaining;
};

} // namespace

// Builds the attribute text for a new box from a name, an optional position and the box text. With
// hidden false, the arguments foo 10 20 bar give @zovclass newobj @varname foo @hidden 0
// @patching_position 10.000000 20.000000 @text "bar".
std::string jpatcher_script_newdefault_text(long argc, t_atom *argv, bool hidden)
{
    // The two coordinates must be both integers or both floats. A mixed pair such as 10 20.5 fits
    // none of the three shapes and gives an empty text.
    if (!jpatcher_script_validate_args(argc, argv, 4, ATOM_SYMBOL, ATOM_LONG, ATOM_LONG, ATOM_SYMBOL) &&
        !jpatcher_script_validate_args(argc, argv, 4, ATOM_SYMBOL, ATOM_FLOAT, ATOM_FLOAT, ATOM_SYMBOL) &&
        !jpatcher_script_validate_args(argc, argv, 2, ATOM_SYMBOL, ATOM_SYMBOL))
        return {};
    // next is the first argument not yet used. It moves past the coordinates if there are any, so
    // that what remains is the box text.
    long next = 1;
    bool placed = false;
    double px = 0, py = 0;
    if (next < argc && is_number(argv + next)) {
        placed = true;
        px = atom_getfloat(argv + next++);
        if (next < argc && is_number(argv + next))
            py = atom_getfloat(argv + next++);
    }
    char part[kTextBuffer];
    std::string text = "@zovclass newobj";
    std::snprintf(part, sizeof(part), " @varname %s", atom_getsym(argv)->s_name);
    text += part;
    std::snprintf(part, sizeof(part), " @hidden %d", hidden ? 1 : 0);
    text += part;
    if (placed) {
        std::snprintf(part, sizeof(part), " @patching_position %f %f", px, py);
        text += part;
    }
    // A very long name can fill the buffer by itself. The cut comes before the box text is added,
    // because append_quoted_text measures the room left from this size.
    if (text.size() > kTextBuffer - 1)
        text.resize(kTextBuffer - 1);
    if (next < argc)
        append_quoted_text(text, argc - next, argv + next);
    return text;
}

extern "C" {

// Entry point of the message. Splits off the subcommand, and the word "hidden" if it comes first,
// then runs the matching handler. An unknown subcommand does nothing.
void jpatcher_script(t_jpatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    script_args a{x, argc - 1, argv + 1, false};
    t_symbol *sub = atom_getsym(argv);
    if (sub == sym("hidden")) {
        if (argc < 2 || atom_gettype(argv + 1) != ATOM_SYMBOL)
            return;
        sub = atom_getsym(argv + 1);
        // Skips both words: "hidden new foo bar" arrives with argc 4, and the handler sees two
        // arguments, foo and bar.
        a = {x, argc - 2, argv + 2, true};
    }
    for (const subcommand &c : kSubcommands) {
        // Symbols are interned, so comparing pointers compares the names.
        if (sub == sym(c.name)) {
            c.run(a);
            return;
        }
    }
}

// The first n atoms must have exactly the listed types. There may be more atoms, and these are not
// checked. The caller must pass n types as int, since a missing or differently sized argument is
// undefined behaviour.
long jpatcher_script_validate_args(long count, t_atom *atoms, long n, ...)
{
    if (count < n || (n > 0 && !atoms))
        return 0;
    va_list ap;
    va_start(ap, n);
    long ok = 1;
    for (long i = 0; i < n && ok; ++i)
        if (atom_gettype(atoms + i) != va_arg(ap, int))
            ok = 0;
    va_end(ap);
    return ok;
}

// Tries the dictionary route first and the message route second. Nothing is done unless the name
// belongs to a box in this patcher.
void jpatcher_script_replace(t_object *patcher, long count, t_atom *atoms)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !jpatcher_script_validate_args(count, atoms, 2, ATOM_SYMBOL, ATOM_SYMBOL))
        return;
    t_symbol *name = atom_getsym(atoms);
    t_object *old = jpatcher_getnamedbox(patcher, name);
    if (!old)
        return;
    t_symbol *msg = atom_getsym(atoms + 1);
    if (replace_from_record(x, old, name, msg, count - 2, atoms + 2))
        return;
    // Logging must surround the creation, as replace_from_message finds its new box through the
    // log. That function's early returns still come back here, so logging is ended each time.
    jpatcher_beginlognewobjects(patcher);
    replace_from_message(x, old, name, msg, count - 2, atoms + 2);
    jpatcher_endlognewobjects(patcher);
}

// The first atom decides the message. A symbol is the selector for the rest, a lone number is sent
// as int or float, and several atoms starting with a number become a list: 3 4 is sent as list 3
// 4. Anything else is ignored.
void jpatcher_sendmessage(t_object *target, long count, t_atom *atoms)
{
    if (!target || count <= 0 || !atoms)
        return;
    switch (atom_gettype(atoms)) {
    case ATOM_SYMBOL:
        typedmess(target, atom_getsym(atoms), short_count(count - 1), atoms + 1);
        break;
    case ATOM_LONG:
    case ATOM_FLOAT:
        if (count > 1)
            typedmess(target, _sym_list, short_count(count), atoms);
        else
            typedmess(target, atom_gettype(atoms) == ATOM_LONG ? _sym_int : _sym_float, 1, atoms);
        break;
    default:
        break;
    }
}

long jpatcher_nthintobox_iterfun(void *arg, t_object *box)
{
    auto *m = static_cast<iter_nth *>(arg);
    t_object *o = jbox_getobject(box);
    // The order of the tests matters: the countdown moves just for a box of the right class. With
    // remaining at 2, the first match lowers it to 1 and returns 0, and the second reaches 0 and
    // returns 1.
    return o && object_classname(o) == m->classname && --m->remaining == 0 ? 1 : 0;
}

long jpatcher_classintobox_iterfun(void *arg, t_object *box)
{
    auto *m = static_cast<class_match *>(arg);
    t_object *o = jbox_getobject(box);
    long first = 0;
    // A subpatcher passes even if its class name differs from the one asked for; the comparison
    // with the box text then decides.
    if (!o || (object_classname(o) != m->classname && !object_subpatcher(o, &first, nullptr)))
        return 0;
    t_atombuf *text = as_box(box)->b_binbuf;
    // The text holds the class name and its arguments, hence the + 1: a search for foo 440 needs a
    // text of exactly two atoms.
    if (!text || text->a_argc != m->argc + 1 || atom_gettype(text->a_argv) != ATOM_SYMBOL ||
        atom_getsym(text->a_argv) != m->classname)
        return 0;
    for (long i = 0; i < m->argc; ++i)
        if (!same_atom(text->a_argv + 1 + i, m->argv + i))
            return 0;
    return 1;
}

// Positions count from 1, and 0 or less finds nothing. The caller must supply at least two atoms,
// since no count is passed.
t_object *jpatcher_nthintobox(t_object *patcher, void *, t_atom *atoms)
{
    if (!atoms || atom_gettype(atoms) != ATOM_SYMBOL || atom_gettype(atoms + 1) != ATOM_LONG || atom_getlong(atoms + 1) <= 0)
        return nullptr;
    iter_nth m{atom_getsym(atoms), static_cast<long>(atom_getlong(atoms + 1))};
    t_object *found = nullptr;
    jpatcher_iterate(patcher, jpatcher_nthintobox_iterfun, &m, JPATCHER_ITERATE_BOXES, &found);
    return found;
}

// Shifts whichever rectangle rectname names and keeps its size. Returns -1 without a box or a
// rectangle name, and 0 otherwise.
long jpatcher_movebox(void *, t_object *box, t_symbol *rectname, double dx, double dy)
{
    if (!box || !rectname)
        return -1;
    t_rect r = rect_of(box, rectname);
    r.x += dx;
    r.y += dy;
    jbox_set_rect_for_sym(box, rectname, &r);
    return 0;
}

// Sends the stored message and drops its result. The answer is 0 even when nothing was sent.
long jpatcher_call_object_method_typed(t_object *x, t_jpatcher_typedmessage *m)
{
    if (x && m && m->selector)
        object_method_typed(x, m->selector, m->count, m->atoms, nullptr);
    return 0;
}

}

// Registered with variable arguments, so jpatcher_script gets the atoms unchecked and does its own
// type tests.
void jpatcher_scriptmethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_script), "script", ATOM_VARARGS, 0);
}
