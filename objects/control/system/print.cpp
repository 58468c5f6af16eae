/*
 * Turns incoming messages into console rows and, with the popup attribute on, into popups as well.
 * A print owns one printobj for each name argument, and the inlet a message arrives at picks the
 * printobj that posts it. Plain messages become text in message_text and go through print_post;
 * dictionary, array and string messages that name a registered object are posted as that object by
 * post_registered, and print as plain text when none is found. print_initclass has to run before
 * objects are made, and print_new builds the posters before it applies attributes, because the
 * popup setter walks them.
 */
#include "objects/control/system/print.h"

#include "objects/control/common/control_common.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/symbols/text/scratch_text.h"
#include "zov/dataobj.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct t_printobj;

// Inlet k posts through posters[k]. count is at least 1, so posters[0] exists in every print that
// print_new returns.
struct t_print {
    t_object ob;
    t_printobj **posters; // one per name
    t_atom_long count;
    void **proxies;       // count - 1, for inlets 1 and up; null with one name
    char popup;
    char time;
    char deltatime;
    // Scheduler time of the last row posted with time or deltatime on; rows posted with both off
    // leave it alone.
    double prevtime;
    t_atom_long floatprecision; // 0 regular, 1 low, 2 high
    t_atom_long level;          // 0 Print, 1 Warn, 2 Error, 3 Bug
    char bettersymquotes;
};

struct t_printobj {
    t_object ob;
    // Back pointer, not owned: the print frees its printobjs in print_free.
    t_print *owner;
    t_atom name; // a symbol, or the number given as a name
    // Null while popups are off. print_setpopup makes and frees it, and printobj_free drops one
    // that is still there.
    t_object *popup;
};

t_class *s_print_class;
t_class *s_printobj_class;

// Longest popup texts in characters, the first for arrays and the second for strings, counting the
// marks added around a cut value.
constexpr size_t kPopupTextMax = 511;
constexpr size_t kPopupStringMax = 510;

/* printobj */

t_symbol *name_symbol(const t_atom &name)
{
    if (name.a_type == ATOM_SYMBOL)
        return name.a_w.w_sym;
    // A number given as a name is turned into text here, since rows and popups need a symbol.
    char text[256] = "";
    atoms_totext(text, 1, &name);
    return gensym(text);
}

void printobj_postname(t_printobj *x, t_symbol **out)
{
    if (out)
        *out = name_symbol(x->name);
}

t_object *printobj_postreference(t_printobj *x)
{
    return &x->owner->ob;
}

// Hands out a one-atom block that is not kept or freed here, so it passes to the caller. If the
// allocation fails the count is 0 and no atom is written.
void printobj_enumerate(t_printobj *, long *count, t_atom **items)
{
    if (!count || !items)
        return;
    *items = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    *count = *items ? 1 : 0;
    if (*items)
        atom_setsym(*items, gensym_tr("Show Output"));
}

// The menu has a single item, so the choice is not looked at.
void printobj_itemchosen(t_printobj *x, void *)
{
    zovcore_zovwindow_showoutput(&x->ob);
}

void printobj_free(t_printobj *x)
{
    if (x->popup)
        zovcore_popup_free(x->popup);
    x->popup = nullptr;
}

void printobj_initclass()
{
    t_class *c = class_new("printobj", nullptr, fn_cast<method>(printobj_free), sizeof(t_printobj), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(printobj_postname), "postname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(printobj_postreference), "postreference", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(printobj_enumerate), "objectspecific_enumerate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(printobj_itemchosen), "objectspecific_itemchosen", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    s_printobj_class = c;
}

/* Text of a message. */

long text_flags(const t_print *x)
{
    // floatprecision 0, or a value other than 1 and 2, adds no precision flag and leaves the
    // regular format.
    long flags = TEXTFLAG_NO_ESCAPE;
    if (x->floatprecision == 1)
        flags |= TEXTFLAG_PRECISION_LOW;
    else if (x->floatprecision == 2)
        flags |= TEXTFLAG_PRECISION_HIGH;
    if (x->bettersymquotes)
        flags |= TEXTFLAG_QUOTE_NUMERIC;
    return flags;
}

// The selector, quoted where it needs it, then the atoms. The selector text
// is built in a 32,768-character block off the stack (a longer one is cut).
std::string message_text(const t_print *x, t_symbol *s, long ac, t_atom *av)
{
    std::string row;
    // ps_ stands for "no selector": lists and floats pass it, so their rows hold only the atoms.
    if (s && s != ps_) {
        scratch_text source;
        scratch_text quoted;
        // If either block could not be had, the row goes on without its selector.
        if (source.get() && quoted.get()) {
            strncpy_zero(source.get(), s->s_name, scratch_text::k_size - 8);
            // Only bettersymquotes asks for quotes around a selector that reads as a number, to
            // tell the symbol from the number.
            const bool numeric = x->bettersymquotes && text_is_numeric(source.get());
            quotestring_copy(source.get(), quoted.get(), numeric ? 1 : 0, x->bettersymquotes ? 1 : 0);
            quoted.get()[scratch_text::k_size - 1] = '\0';
            row = quoted.get();
        }
    }
    if (ac > 0 && av) {
        long size = 0;
        char *text = nullptr;
        // The text block belongs to this function once the call succeeds, and is freed after it is
        // copied into the row.
        if (atom_gettext(ac, av, &size, &text, text_flags(x)) == ERR_NONE && text) {
            if (!row.empty())
                row += ' ';
            row += text;
            sysmem_freeptr(text);
        }
    }
    return row;
}

// The cases follow the order of the "level" enumeration in print_initclass. Values outside 1 to 3
// post as ordinary rows.
long post_kind(t_atom_long level)
{
    switch (level) {
    case 1:
        return POST_KIND_WARNING;
    case 2:
        return POST_KIND_ERROR;
    case 3:
        return POST_KIND_BUG;
    default:
        return POST_KIND_POST;
    }
}

// proxy_getinlet tells which inlet the running message came in by, so this is called while the
// message is handled. An index outside 0 to count - 1 falls back to the first name.
t_printobj *poster(t_print *x)
{
    const t_atom_long k = proxy_getinlet(x);
    return x->posters[k >= 0 && k < x->count ? k : 0];
}

void show_popup(t_print *x, t_printobj *p, const std::string &text)
{
    if (!x->popup || !p->popup)
        return;
    const std::string name = name_symbol(p->name)->s_name;
    // The name is put in front only when there are several to tell apart: with names a and b, a 5
    // at the second inlet shows "b: 5", while a single name shows "5".
    const std::string shown = x->count > 1 && !name.empty() ? name + ": " + text : text;
    zovcore_popup_show(p->popup, &p->ob, shown.c_str());
}

// The time prefix goes only into the console row; the popup gets the bare text.
void print_post(t_print *x, const std::string &text)
{
    t_printobj *p = poster(x);
    std::string row = text;
    if (x->time || x->deltatime) {
        double now = 0;
        clock_getftime(&now);
        char prefix[128];
        // With both on, the absolute time comes first, then the difference. For prevtime 1000 and
        // now 1250.5 the prefix is "1250.5 ms 250.5 ms - ".
        if (x->time && x->deltatime)
            snprintf_zero(prefix, sizeof prefix, "%.1f ms %.1f ms - ", now, now - x->prevtime);
        else
            snprintf_zero(prefix, sizeof prefix, "%.1f ms - ", x->time ? now : now - x->prevtime);
        // Moved only after the prefix is written, because the difference needs the old value.
        x->prevtime = now;
        row = prefix + row;
    }
    zovcore_object_poststring(&p->ob, post_kind(x->level), POST_ROWFLAGS_FORMATTED, row.c_str());
    show_popup(x, p, text);
}

void print_anything(t_print *x, t_symbol *s, long ac, t_atom *av)
{
    print_post(x, message_text(x, s, ac, av));
}

void print_bang(t_print *x)
{
    print_post(x, "bang");
}

void print_int(t_print *x, t_atom_long n)
{
    char text[32];
    snprintf_zero(text, sizeof text, "%lld", n);
    print_post(x, text);
}

// Goes through the atom path rather than formatting here, so that floatprecision applies.
void print_float(t_print *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    print_anything(x, ps_, 1, &a);
}

void print_list(t_print *x, t_symbol *, long ac, t_atom *av)
{
    print_anything(x, ps_, ac, av);
}

/* Registered dictionaries, arrays and strings. */

std::string array_popup(t_atomarray *a, std::string text)
{
    // Any failure to serialize leaves the popup with kind and name only.
    t_handle h = nullptr;
    if (atomarray_serializeblob(a, &h) != ERR_NONE || !h)
        return text;
    text += " = ";
    // The handle's size bounds the search for the terminator, so a blob without one is not read
    // past its end.
    const std::string blob(*h, strnlen(*h, sysmem_handlesize(h)));
    sysmem_freehandle(h);
    if (text.size() + blob.size() > kPopupTextMax) {
        // Five characters are kept for "... ]". For "array foo = ", 12 characters, a long blob is
        // cut to 494, and 12 + 494 + 5 gives 511. A name that fills the limit by itself keeps
        // nothing of the blob.
        const size_t keep = kPopupTextMax > text.size() + 5 ? kPopupTextMax - text.size() - 5 : 0;
        text += blob.substr(0, keep) + "... ]";
    } else {
        text += blob;
    }
    return text;
}

std::string string_popup(t_string *s, std::string text)
{
    const char *value = string_getptr(s);
    const std::string body = value ? value : "";
    // The 5 counts space, equals sign, space and two quotes. A cut value ends in "... " with no
    // closing quote, hence 8 below: "string foo" has 10 characters, so 492 are kept and the total
    // is 510.
    if (text.size() + 5 + body.size() > kPopupStringMax) {
        const size_t keep = kPopupStringMax > text.size() + 8 ? kPopupStringMax - text.size() - 8 : 0;
        return text + " = \"" + body.substr(0, keep) + "... ";
    }
    return text + " = \"" + body + "\"";
}

// True when an object of the kind was posted.
bool post_registered(t_print *x, t_symbol *kind, t_symbol *name)
{
    // These rows do not pass through print_post: they carry no time prefix and leave prevtime as
    // it was.
    t_printobj *p = poster(x);
    const long post = post_kind(x->level);
    // For a dictionary this is the whole popup; arrays and strings add their value.
    std::string popup = std::string(kind->s_name) + " " + name->s_name;
    if (kind == _sym_dictionary) {
        // The find call retains what it returns, so each branch releases it once, after its last
        // use. For arrays and strings that is after the popup text is built.
        t_dictionary *d = dictobj_findregistered_retain(name);
        if (!d)
            return false;
        object_postdictionary(&p->ob, d, post);
        dictobj_release(d);
    } else if (kind == gensym("array")) {
        t_atomarray *a = arrayobj_findregistered_retain(name);
        if (!a)
            return false;
        object_postatomarray(&p->ob, a, post);
        popup = array_popup(a, popup);
        // Reached for "string", the only other message bound to print_registered.
        arrayobj_release(a);
    } else {
        t_string *s = stringobj_findregistered_retain(name);
        if (!s)
            return false;
        object_poststringobj(&p->ob, s, post);
        popup = string_popup(s, popup);
        stringobj_release(s);
    }
    show_popup(x, p, popup);
    return true;
}

// Looks up an object only for a lone symbol. "dictionary foo" posts the dictionary registered as
// foo, or the words themselves if there is none; "dictionary foo 3" is always printed as words.
void print_registered(t_print *x, t_symbol *kind, long ac, t_atom *av)
{
    if (ac <= 0 || !av || av[0].a_type != ATOM_SYMBOL) {
        print_anything(x, kind, ac, av);
        return;
    }
    t_symbol *name = av[0].a_w.w_sym;
    if (std::strncmp(name->s_name, "obj:", 4) == 0) {
        // With more atoms after it, the "obj:" symbol itself becomes the selector and the kind is
        // left out of the row.
        if (ac > 1) {
            print_anything(x, name, ac - 1, av + 1);
            return;
        }
        t_symbol *name_space = nullptr;
        t_symbol *part = nullptr;
        t_object *found = nullptr;
        // The part after the split is used for the lookup only; the fallback row below still
        // prints the symbol as it came.
        if (reg_object_singlesym_split_resolve(name, &name_space, &part, &found) == ERR_NONE && part)
            name = part;
    }
    if (ac == 1 && post_registered(x, kind, name))
        return;
    print_anything(x, kind, ac, av);
}

void print_dblclick(t_print *)
{
    zovcore_zovwindowcontroller_showstandalone();
}

void print_assist(t_print *x, void *, long which, long index, char *text)
{
    if (which != kAssistInlet)
        return;
    // Numeric names and the default "print" get the plain text without a name in parentheses.
    const t_atom *name = index >= 0 && index < x->count ? &x->posters[index]->name : nullptr;
    if (name && name->a_type == ATOM_SYMBOL && name->a_w.w_sym != gensym("print"))
        snprintf_zero(text, kAssistSize, " Anything to be Printed in Zov Window (%s)", name->a_w.w_sym->s_name);
    else
        strncpy_zero(text, " Anything to be Printed in Zov Window", kAssistSize);
}

void print_postname(t_print *x, t_symbol **out)
{
    printobj_postname(x->posters[0], out);
}

// Keeps one popup per name while on, and none while off. Any nonzero value counts as 1, and
// setting the same value again does nothing.
t_zov_err print_setpopup(t_print *x, void *, long ac, t_atom *av)
{
    const char on = ac > 0 && av && atom_getlong(av) ? 1 : 0;
    if (on == x->popup)
        return ERR_NONE;
    x->popup = on;
    for (t_atom_long k = 0; k < x->count; ++k) {
        t_printobj *p = x->posters[k];
        if (on && !p->popup) {
            p->popup = zovcore_popup_new();
        } else if (!on && p->popup) {
            zovcore_popup_free(p->popup);
            p->popup = nullptr;
        }
    }
    return ERR_NONE;
}

void *print_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_print *>(object_alloc(s_print_class));
    if (!x)
        return nullptr;
    if (ac < 0 || !av)
        ac = 0;
    // Names are the arguments before the first attribute. "a b @time 1" gives two names; "@time 1"
    // alone gives none, and one poster with the default name is made.
    const long names = attr_args_offset(ac, av);
    x->count = names > 0 ? names : 1;
    // Cleared, so that print_free can skip the empty slots when a later poster cannot be made.
    x->posters = static_cast<t_printobj **>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(void *) * x->count)));
    if (!x->posters) {
        object_free(x);
        return nullptr;
    }
    // "#B" and "#P" are bound to the box and patcher while the object is being made, so they are
    // read here and passed on to each printobj.
    auto *box = static_cast<t_object *>(gensym("#B")->s_thing);
    auto *patcher = static_cast<t_object *>(gensym("#P")->s_thing);
    for (t_atom_long k = 0; k < x->count; ++k) {
        t_printobj *p = reinterpret_cast<t_printobj *>(printobj_new(&x->ob, names > 0 ? &av[k] : nullptr));
        if (!p) {
            object_free(x);
            return nullptr;
        }
        x->posters[k] = p;
        if (box)
            object_obex_storeflags(p, gensym("#B"), box, CONTAINER_FLAG_REF);
        if (patcher)
            object_obex_storeflags(p, gensym("#P"), patcher, CONTAINER_FLAG_REF);
    }
    if (x->count > 1) {
        x->proxies = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(void *) * x->count)));
        // Runs from the highest inlet down, as ports are made right to left. Inlet k sits in slot
        // k - 1: for three names, inlet 2 goes to slot 1 and inlet 1 to slot 0.
        for (t_atom_long k = x->count - 1; x->proxies && k >= 1; --k)
            x->proxies[k - 1] = proxy_new(x, k, nullptr);
    }
    // Comes last: "@popup 1" calls print_setpopup, which reads every poster.
    attr_args_process(x, ac, av);
    return x;
}

// Also runs on an object print_new gave up on, so both the block and its entries may be null.
void print_free(t_print *x)
{
    if (x->posters) {
        for (t_atom_long k = 0; k < x->count; ++k) {
            if (x->posters[k])
                object_free(x->posters[k]);
        }
        sysmem_freeptr(x->posters);
    }
    control_free_proxies(x->proxies, static_cast<long>(x->count) - 1);
}

// The offset and type must match the field in t_print, as values are stored there directly when
// the setter is null.
void add_attribute(t_class *c, const char *name, const char *type, long offset, method setter, const char *style,
                   const char *label)
{
    t_symbol *attr = gensym(name);
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, setter, offset));
    class_attr_addattr_parse(c, attr, "category", _sym_symbol, 0, "Behavior");
    class_attr_addattr_parse(c, attr, "basic", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, attr, "style", _sym_symbol, 0, style);
    // The label is passed as a ready atom, so a translated text with spaces stays one symbol.
    t_atom a;
    atom_setsym(&a, gensym_tr(label));
    class_attr_addattr_atoms(c, attr, "label", _sym_symbol, 0, 1, &a);
}

void add_enumeration(t_class *c, const char *name, std::initializer_list<const char *> values)
{
    std::vector<t_atom> atoms;
    for (const char *v : values) {
        t_atom a;
        atom_setsym(&a, gensym_tr(v));
        atoms.push_back(a);
    }
    class_attr_addattr_atoms(c, gensym(name), "enumvals", _sym_atom, 0, static_cast<long>(atoms.size()),
                             atoms.data());
}

}

extern "C" {

// The name atom is copied, so the caller's argument list need not outlive the call.
t_object *printobj_new(t_object *owner, const t_atom *name)
{
    auto *x = static_cast<t_printobj *>(object_alloc(s_printobj_class));
    if (!x)
        return nullptr;
    x->owner = reinterpret_cast<t_print *>(owner);
    if (name)
        x->name = *name;
    else
        atom_setsym(&x->name, gensym("print"));
    return &x->ob;
}

void print_initclass(void)
{
    if (s_print_class)
        return;
    // First, because print_new allocates its posters from the printobj class.
    printobj_initclass();
    t_class *c = class_new("print", fn_cast<method>(print_new), fn_cast<method>(print_free), sizeof(t_print),
                           nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    c->c_flags |= kClassFlagObjectValue;
    class_addmethod(c, fn_cast<method>(print_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(print_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(print_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(print_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(print_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(print_registered), "dictionary", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(print_registered), "array", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(print_registered), "string", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(print_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(print_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(print_postname), "postname", ATOM_PRIVATE, 0);

    add_attribute(c, "popup", "char", offsetof(t_print, popup), fn_cast<method>(print_setpopup), "onoff",
                  "Popup When Message Received");
    add_attribute(c, "time", "char", offsetof(t_print, time), nullptr, "onoff", "Print Message Time");
    add_attribute(c, "deltatime", "char", offsetof(t_print, deltatime), nullptr, "onoff",
                  "Print Time Between Messages");
    add_attribute(c, "floatprecision", "long", offsetof(t_print, floatprecision), nullptr, "enumindex",
                  "Float Precision");
    // The position is the stored value, so this order must agree with text_flags, and that of
    // "level" with post_kind.
    add_enumeration(c, "floatprecision", {"regular", "low", "high"});
    add_attribute(c, "level", "long", offsetof(t_print, level), nullptr, "enumindex", "Alert Level");
    add_enumeration(c, "level", {"Print", "Warn", "Error", "Bug"});
    add_attribute(c, "bettersymquotes", "char", offsetof(t_print, bettersymquotes), nullptr, "onoff",
                  "Clearer Symbol Quotes");
    class_register(gensym("box"), c);
    // Set last, so a call that failed to make the class can be repeated.
    s_print_class = c;
}

}
