// The message box: its text read into a message buffer, evaluated with what
// arrives as $1..$9, replaced by "set", and read from old-format records.
#include "ui/newobj/jmessage.h"
#include "ui/newobj/typed_textfield.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kClassFlags =
    JBOX_DRAWFIRSTIN | JBOX_TEXTFIELD | JBOX_FONTATTR | JBOX_FIXWIDTH | JBOX_TEXTJUSTIFICATIONATTR;
constexpr long kBoxFlags = JBOX_DRAWFIRSTIN | JBOX_TEXTFIELD;
constexpr long kMaxArguments = 9; // $1..$9
constexpr long kOldBoxArguments = 4; // x, y, width, font word

t_class *s_jmessage_class = nullptr;

std::string buffer_text(t_binbuf *bb)
{
    std::string text;
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    if (h && binbuf_totext(bb, h, &size) == 0 && *h && size > 0)
        text.assign(*h, static_cast<size_t>(size));
    if (h)
        sysmem_freehandle(h);
    return text;
}

// Converted copies of the atoms replace the buffer: binbuf_set converts in
// place and the atoms are the sender's. Counts past one call's limit are
// appended in further calls.
void buffer_set(t_binbuf *bb, long argc, const t_atom *argv)
{
    std::vector<t_atom> copy;
    if (argv && argc > 0)
        copy.assign(argv, argv + argc);
    const long n = static_cast<long>(copy.size());
    const long first = std::min<long>(n, SHRT_MAX);
    binbuf_set(bb, nullptr, static_cast<short>(first), copy.data());
    for (long at = first; at < n; at += SHRT_MAX)
        binbuf_append(bb, nullptr, static_cast<short>(std::min<long>(n - at, SHRT_MAX)), copy.data() + at);
}

// The box text follows the buffer, so a save writes the buffer's atoms.
void show_text(t_jmessage *x)
{
    jbox_settext(&x->box, buffer_text(x->messages).c_str());
}

void read_text(t_jmessage *x, const char *text)
{
    if (!text || !*text)
        return;
    char *p = const_cast<char *>(text); // the reader does not write to it
    binbuf_text(x->messages, &p, static_cast<long>(std::strlen(text)));
}

void evaluate(t_jmessage *x, long argc, t_atom *argv)
{
    binbuf_eval_dynamic(x->messages, std::min(argc, kMaxArguments), argv, x->outlet, 0);
}

void jmessage_bang(t_jmessage *x)
{
    evaluate(x, 0, nullptr);
}

// A click in a locked view sends the message as a bang does.
void jmessage_mousedown(t_jmessage *x, t_object *, t_pt, long)
{
    evaluate(x, 0, nullptr);
}

void jmessage_int(t_jmessage *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    evaluate(x, 1, &a);
}

void jmessage_float(t_jmessage *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    evaluate(x, 1, &a);
}

void jmessage_list(t_jmessage *x, t_symbol *, long argc, t_atom *argv)
{
    evaluate(x, argc, argv);
}

// The selector is the first argument.
void jmessage_anything(t_jmessage *x, t_symbol *s, long argc, t_atom *argv)
{
    t_atom args[kMaxArguments];
    atom_setsym(args, s);
    const long rest = std::clamp(argc, 0L, kMaxArguments - 1);
    if (argv)
        std::copy(argv, argv + rest, args + 1);
    evaluate(x, argv ? rest + 1 : 1, args);
}

void jmessage_set(t_jmessage *x, t_symbol *, long argc, t_atom *argv)
{
    buffer_set(x->messages, argc, argv);
    show_text(x);
}

// The typed text becomes the message; an empty text empties it.
void jmessage_enter(t_jmessage *x)
{
    t_object *field = jbox_get_textfield(&x->box.b_ob);
    auto *text = field ? static_cast<const char *>(object_method(field, gensym("getptr"))) : nullptr;
    if (!text)
        return;
    if (*text)
        read_text(x, text);
    else
        buffer_set(x->messages, 0, nullptr);
    show_text(x);
}

void *jmessage_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_jmessage *>(object_alloc(s_jmessage_class));
    if (!x)
        return nullptr;
    x->messages = binbuf_new();
    if (!x->messages || jbox_new(&x->box, kBoxFlags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    typed_textfield_setup(&x->box);
    x->box.b_firstin = &x->box.b_ob;
    x->outlet = outlet_new(x, nullptr);
    const char *text = nullptr;
    if (dictionary_getstring(d, _sym_text, &text) == ERR_NONE)
        read_text(x, text);
    show_text(x);
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void jmessage_free(t_jmessage *x)
{
    jbox_free(&x->box);
    if (x->messages)
        object_free(x->messages);
    x->messages = nullptr;
}

}

extern "C" {

long jmessage_stdargs(t_dictionary *d, t_symbol *s, long argc, t_atom *argv)
{
    if (!d)
        return 0;
    if (argc < 0 || !argv)
        argc = 0;
    jnewobj_stdargs(d, s, std::min(argc, kOldBoxArguments), argv);
    if (argc <= kOldBoxArguments)
        return 0;
    // Old text escapes the separators and dollar arguments of a message box;
    // they read as symbols, which the conversion makes separators and
    // placeholders again.
    t_binbuf *bb = binbuf_new();
    if (!bb)
        return 0;
    buffer_set(bb, argc - kOldBoxArguments, argv + kOldBoxArguments);
    std::string text = buffer_text(bb);
    object_free(bb);
    if (!text.empty())
        dictionary_appendstring(d, _sym_text, text.c_str());
    return 0;
}

void jmessage_initclass(void)
{
    if (s_jmessage_class)
        return;
    t_class *c = class_new("message", fn_cast<method>(jmessage_new), fn_cast<method>(jmessage_free),
                           sizeof(t_jmessage), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, kClassFlags);
    class_addmethod(c, fn_cast<method>(jmessage_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(jmessage_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(jmessage_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(jmessage_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jmessage_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jmessage_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(jmessage_enter), "enter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmessage_mousedown), "mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jmessage_stdargs), "stdargs", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_jmessage_class = c;
}

}
