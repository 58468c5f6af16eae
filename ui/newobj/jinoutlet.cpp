// The inlet box "inlet" and the outlet box "outlet": the ports they add to
// their patcher, the parent box that shows them, their comment, index,
// assistance, saving and old-format records.
#include "ui/newobj/jinoutlet.h"

#include "core/object/classes/class_hooks.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

// Highlighting boxes is the application's; kernel-only programs show nothing.
#pragma weak object_show

namespace {

constexpr long kBoxFlags = 0x26;               // no frame, drawn last, grows in height; no first inlet
constexpr long kDataObjectClass = 0x10000000;  // strings and dictionaries pass as they are
constexpr long kPortAttrFlags = 0x302;         // read-only, hidden from users
constexpr size_t kAssistLimit = 500;

t_class *s_inlet_box_class = nullptr;
t_class *s_outlet_box_class = nullptr;

bool is_outlet_box(const t_jinoutlet *x)
{
    return object_class_of(&x->box.b_ob) == s_outlet_box_class;
}

// The box that hosts x's patcher in its parent, when one does: a box still
// under construction (a subpatcher's "###box###", an abstraction's load
// box) hosts nothing yet and gets the ports when it takes the patcher.
t_jbox *hosting_box(const t_jinoutlet *x)
{
    t_jpatcher *p = jpatcher_cast(x->patcher);
    t_object *box = p ? p->p_box : nullptr;
    if (!box || jbox_getobject(box) != x->patcher)
        return nullptr;
    return reinterpret_cast<t_jbox *>(box);
}

void show_port(t_jinoutlet *x, t_jbox *parent)
{
    t_object *refused = nullptr;
    if (object_obex_lookup(parent, gensym("##noimbedinoutlets##"), &refused) == ERR_NONE)
        return;
    if (is_outlet_box(x))
        jbox_outlet(parent, x->port);
    else
        jbox_inlet(parent, x->port);
}

const char *comment_text(const t_jinoutlet *x)
{
    const char *text = x->comment ? string_getptr(reinterpret_cast<t_string *>(x->comment)) : nullptr;
    return text ? text : "";
}

t_zov_err comment_get(t_jinoutlet *x, t_object *, long *ac, t_atom **av)
{
    if (!x->comment) {
        *ac = 0;
        return ERR_NONE;
    }
    return jbox_answer_sym(ac, av, gensym(comment_text(x)));
}

// One symbol is its name; several atoms or a number, their text; none, the
// empty text.
t_zov_err comment_set(t_jinoutlet *x, t_object *, long ac, t_atom *av)
{
    if (!x->comment)
        return ERR_NONE;
    auto *str = reinterpret_cast<t_string *>(x->comment);
    if (ac == 1 && av && atom_gettype(av) == ATOM_SYMBOL)
        return string_setvaluetext(str, atom_getsym(av)->s_name);
    long size = 0;
    char *text = nullptr;
    if (ac <= 0 || !av || atom_gettext(ac, av, &size, &text, 0) != ERR_NONE || !text)
        return string_setvaluetext(str, "");
    t_zov_err err = string_setvaluetext(str, text);
    sysmem_freeptr(text);
    return err;
}

// The comment's first bytes that fit in n, never splitting a character.
size_t utf8_cut(const char *text, size_t n)
{
    size_t len = std::strlen(text);
    if (len <= n)
        return len;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void *inoutlet_new(t_class *c, long argc, t_atom *argv)
{
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = static_cast<t_jinoutlet *>(object_alloc(c));
    if (!x)
        return nullptr;
    // Without "#P" (typed into an object box, made by its factory) there is
    // no patcher to give a port to.
    if (jbox_new(&x->box, kBoxFlags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    t_jbox *b = &x->box;
    x->patcher = b->b_patcher;
    if (c == s_outlet_box_class) {
        void *out = outlet_new(x->patcher, nullptr);
        if (void *in = inlet4(x, out, nullptr, nullptr))
            inlet_chain(static_cast<t_inlet *>(in));
        x->port = out;
    } else {
        void *out = outlet_new(x, nullptr);
        void *in = inlet4(x->patcher, out, nullptr, nullptr);
        if (in)
            inlet_chain(static_cast<t_inlet *>(in));
        x->port = in;
    }
    b->b_firstin = &b->b_ob;
    x->comment = reinterpret_cast<t_object *>(string_new(""));
    x->index = 0;
    x->tricolor = {0, 0, 0, 1};
    if (t_jbox *parent = x->port ? hosting_box(x) : nullptr)
        show_port(x, parent);
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    jbox_ready(b);
    return x;
}

void *jinlet_new(t_symbol *, long argc, t_atom *argv)
{
    return inoutlet_new(s_inlet_box_class, argc, argv);
}

void *joutlet_new(t_symbol *, long argc, t_atom *argv)
{
    return inoutlet_new(s_outlet_box_class, argc, argv);
}

void jinoutlet_free(t_jinoutlet *x)
{
    if (x->port) {
        // The parent patcher takes the cords at that port with it and
        // renumbers the parent box's other ports.
        t_jbox *parent = hosting_box(x);
        t_object *outer = parent ? parent->b_patcher : nullptr;
        if (outer && zgetfn(outer, gensym("freelinesconnectedto")))
            object_method(outer, gensym("freelinesconnectedto"), parent, reinterpret_cast<void *>(1), x->port);
        else
            object_free(x->port);
        x->port = nullptr;
        jbox_redrawpeers(&x->box);
    }
    jbox_free(&x->box);
    if (x->comment) {
        object_free(x->comment);
        x->comment = nullptr;
    }
}

void jinoutlet_jsave(t_jinoutlet *x, t_dictionary *d)
{
    long index = jinoutlet_getindex(x);
    dictionary_appendsym(d, gensym("comment"), gensym(comment_text(x)));
    dictionary_appendlong(d, gensym("index"), index);
}

void jinoutlet_imbed(t_jinoutlet *x, t_jbox *parent)
{
    if (parent && x->port)
        show_port(x, parent);
}

void jinoutlet_assist(t_jinoutlet *x, void *, long, long, char *s)
{
    if (!s)
        return;
    const char *comment = comment_text(x);
    if (comment[0]) {
        // Two quotes and the terminator fit beside it.
        int n = static_cast<int>(utf8_cut(comment, kAssistLimit - 3));
        std::snprintf(s, kAssistLimit, "\"%.*s\"", n, comment);
        return;
    }
    const char *fallback =
        is_outlet_box(x) ? "Sends Messages Out Patcher's Outlet" : "Outputs Incoming Messages to Patcher";
    std::snprintf(s, kAssistLimit, "%s", str_tr(fallback));
}

// An old-format record: x, y and a size; the comment the reader left
// under "g_inout_binlet" is this box's.
long jinoutlet_stdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv)
{
    if (!d)
        return 0;
    auto arg = [&](long i) { return i < argc && argv ? static_cast<double>(atom_getlong(argv + i)) : 0.0; };
    t_atom rect[4];
    atom_setfloat(rect, arg(0));
    atom_setfloat(rect + 1, arg(1));
    atom_setfloat(rect + 2, arg(2));
    atom_setfloat(rect + 3, arg(2));
    dictionary_appendatoms(d, _sym_patching_rect, 4, rect);
    t_symbol *binlet = _sym_g_inout_binlet;
    auto *held = static_cast<t_object *>(binlet->s_thing);
    if (held && object_classname(held) == gensym("binbuf")) {
        auto *bb = reinterpret_cast<t_binbuf *>(held);
        t_handle h = sysmem_newhandle(0);
        long size = 0;
        if (h && binbuf_totext(bb, h, &size) == 0)
            dictionary_appendsym(d, gensym("comment"), gensym(std::string(*h, static_cast<size_t>(size)).c_str()));
        if (h)
            sysmem_freehandle(h);
        binlet->s_thing = nullptr;
        object_free(held);
    }
    return 0;
}

long jinoutlet_donothing()
{
    return 0;
}

// "Open Parent": the box that holds this patcher, shown in its patcher.
long jinoutlet_openparent(t_jinoutlet *x)
{
    t_jbox *parent = hosting_box(x);
    if (!parent || !object_show)
        return 0;
    t_object *box = &parent->b_ob;
    object_show(1, &box, nullptr);
    return 0;
}

t_class *make_class(const char *name, method mnew, bool outlet)
{
    t_class *c = class_new(name, mnew, fn_cast<method>(jinoutlet_free), sizeof(t_jinoutlet), nullptr, ATOM_VARARGS,
                           0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY | kDataObjectClass;
    c->c_noinlet = 1;
    jbox_initclass(c, JBOX_FIXWIDTH);
    jbox_attr_describe(c, "patching_rect", "default:0. 0. 30. 30.");
    class_addattr(c, attribute_new("comment", _sym_symbol, 0, fn_cast<method>(comment_get), fn_cast<method>(comment_set)));
    jbox_attr_describe(c, "comment",
                       "style:text_onesymbol|label:Assistance Comment|category:Description|selfsave|basic|order:3|"
                       "introduced:7.0.0");
    class_addattr(c, attr_offset_new(outlet ? "outlet" : "inlet", _sym_object, kPortAttrFlags, nullptr, nullptr,
                                     offsetof(t_jinoutlet, port)));
    class_addattr(c, attr_offset_array_new("tricolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           offsetof(t_jinoutlet, tricolor)));
    jbox_attr_describe(c, "tricolor",
                       "save|paint|style:rgba|label:Triangle Color|preview:triangle_fill_270|stylemap:color|"
                       "introduced:7.0.0");
    if (!outlet) {
        class_addattr(c, attr_offset_new("cool", _sym_char, 0, nullptr, nullptr, offsetof(t_jinoutlet, cool)));
        jbox_attr_describe(c, "cool", "save|paint|style:onoff|label:Show as Cold|default:0|introduced:8.0.2");
    }
    class_addmethod(c, fn_cast<method>(jinoutlet_jsave), "jsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinoutlet_imbed), "imbed", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinoutlet_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinoutlet_stdargs), "stdargs", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinoutlet_getindex), "getindex", ATOM_PRIVATE, 0);
    for (const char *selector : {"dblclick", "mousedoubleclick"})
        class_addmethod(c, fn_cast<method>(jinoutlet_openparent), selector, ATOM_PRIVATE, 0);
    // The label object menus show for the double click.
    if (t_object *mo = class_getmethod_object(c, gensym("dblclick")))
        object_addattr_parse(mo, "label", _sym_symbol, 0, "\"Open Parent\"");
    if (outlet)
        class_addmethod(c, fn_cast<method>(jinoutlet_donothing), "vdr_geometry", ATOM_VARARGS, 0);
    // The picture comes with the toolkit's library.
    run_class_registration(c);
    class_register(_sym_box, c);
    return c;
}

} // namespace

extern "C" {

long jinoutlet_getindex(t_jinoutlet *x)
{
    t_jbox *parent = x->port ? hosting_box(x) : nullptr;
    if (!parent)
        x->index = 0;
    else
        x->index = is_outlet_box(x) ? jbox_getoutletindex(parent, x->port) : jbox_getinletindex(parent, x->port);
    return x->index;
}

void jinlet_initclass(void)
{
    if (!s_inlet_box_class)
        s_inlet_box_class = make_class("inlet", fn_cast<method>(jinlet_new), false);
}

void joutlet_initclass(void)
{
    if (!s_outlet_box_class)
        s_outlet_box_class = make_class("outlet", fn_cast<method>(joutlet_new), true);
}

}
