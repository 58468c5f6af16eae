// The "markup" box: holds the markup source and its element definitions,
// lays the source out into its component when a patcher view shows it and
// answers link clicks.
#include "graphics/markup/markup.h"
#include "graphics/markup/markup_component.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstring>
#include <string>

struct t_markup {
    t_jbox box;
    // The view owns the component: held safely, never deleted twice.
    juce::Component::SafePointer<MarkupComponent> *component;
    void *outlet;
    int border;
    char *text;
    t_jrgba textcolor;
    t_jrgba linkcolor;
    t_jrgba bgcolor;
    t_object *listener;
    t_symbol *listenermessage;
    int justification;
    char linkunderline;
    char linkbold;
    char preservehref;
    char noviewport;
    char evaluatehref;
    t_hashtab *elements;
};

namespace {

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

MarkupComponent *component(t_markup *x)
{
    return x->component ? x->component->getComponent() : nullptr;
}

void set_text(t_markup *x, const std::string &text)
{
    sysmem_freeptr(x->text);
    x->text = static_cast<char *>(sysmem_newptr(static_cast<long>(text.size() + 1)));
    std::memcpy(x->text, text.c_str(), text.size() + 1);
}

std::string atoms_text(long ac, t_atom *av, bool quoted)
{
    if (ac <= 0 || !av)
        return {};
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, quoted ? 0 : TEXTFLAG_SYMBOL_PLAIN);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

void layout(t_markup *x)
{
    MarkupComponent *c = component(x);
    if (!c || !x->text)
        return;
    auto *l = static_cast<t_object *>(object_new(S("nobox"), S("markuplayout")));
    if (!l)
        return;
    object_method(l, S("setcomponent"), c);
    object_method(l, S("setbgcolor"), &x->bgcolor);
    object_method(l, S("setjustification"), reinterpret_cast<void *>(static_cast<t_atom_long>(x->justification)));
    t_symbol *fontname = object_attr_getsym(x, S("fontname"));
    const t_atom_long fontsize = object_attr_getlong(x, S("fontsize"));
    object_method(l, S("setinitialfont"), fontname, reinterpret_cast<void *>(fontsize), &x->textcolor);
    object_method(l, S("setlinkstyle"), reinterpret_cast<void *>(static_cast<t_atom_long>(x->linkbold)),
                  reinterpret_cast<void *>(static_cast<t_atom_long>(x->linkunderline)), &x->linkcolor);
    object_method(l, S("initparsing"), x->text, x->elements);
    const auto ok = reinterpret_cast<t_atom_long>(object_method(l, S("parse")));
    c->resized();
    if (!ok) {
        long line = 0;
        const char *reason = "";
        const char *source = "";
        object_method(l, S("geterror"), &line, &reason, &source);
        object_error(x, "parsing error at line %ld: %s", line, reason);
        error("text: %s", source);
    } else
        jbox_redraw(&x->box);
    object_free(l);
}

// Messages.

void markup_set(t_markup *x, t_symbol *, long ac, t_atom *av)
{
    set_text(x, atoms_text(ac, av, true));
    layout(x);
}

bool append_atoms(t_markup *x, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return false;
    set_text(x, std::string(x->text ? x->text : "") + " " + atoms_text(ac, av, false));
    return true;
}

void markup_append(t_markup *x, t_symbol *, long ac, t_atom *av)
{
    if (append_atoms(x, ac, av))
        layout(x);
}

void markup_appendset(t_markup *x, t_symbol *, long ac, t_atom *av)
{
    append_atoms(x, ac, av);
}

void prepend_text(t_markup *x, const std::string &text)
{
    const bool had = x->text && x->text[0];
    set_text(x, text + (had ? " " : "") + (x->text ? x->text : ""));
    layout(x);
}

void markup_prepend(t_markup *x, t_symbol *, long ac, t_atom *av)
{
    prepend_text(x, atoms_text(ac, av, false));
}

void markup_prepend2(t_markup *x, const char *text)
{
    prepend_text(x, text ? text : "");
}

void markup_escapeandprepend(t_markup *x, const char *text)
{
    char *escaped = nullptr;
    markup_escapedtext_util(text ? text : "", &escaped);
    prepend_text(x, escaped);
    sysmem_freeptr(escaped);
}

void markup_escapedtext(t_markup *, const char *text, char **out)
{
    if (out)
        markup_escapedtext_util(text ? text : "", out);
}

void markup_bang(t_markup *x)
{
    layout(x);
}

void free_element(hashtab_entry *e, void *)
{
    sysmem_freeptr(e->he_value);
    e->he_value = nullptr;
}

void markup_define_element(t_markup *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 6) {
        object_error(x, "not enough arguments for define_element");
        return;
    }
    t_jrgba colour{0, 0, 0, 0};
    if (ac > 6) {
        const std::string text = atoms_text(1, av + 6, false);
        colour = zov_markup::parse_colour(text.c_str());
    }
    t_symbol *name = atom_getsym(av);
    t_element *e = element_new(name, atom_getsym(av + 1), atom_getlong(av + 2) != 0, atom_getlong(av + 3) != 0,
                               atom_getlong(av + 4) != 0, atom_getlong(av + 5) != 0, &colour);
    // The flags are stored as given; the colour tells whether one was set.
    e->link = atom_getlong(av + 2);
    e->bold = atom_getlong(av + 3);
    e->italic = atom_getlong(av + 4);
    e->underline = atom_getlong(av + 5);
    void *old = nullptr;
    if (hashtab_lookup(x->elements, name, &old) == 0)
        sysmem_freeptr(old);
    hashtab_store_safe(x->elements, name, e);
}

void markup_undefine_element(t_markup *x, t_symbol *name)
{
    void *old = nullptr;
    if (hashtab_lookup(x->elements, name, &old) != 0)
        return;
    hashtab_chuckkey(x->elements, name);
    sysmem_freeptr(old);
}

void markup_action(t_markup *x, const char *target)
{
    if (!target)
        return;
    if (x->evaluatehref) {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, target);
        if (ac > 2) {
            long mac = 0;
            t_atom *mav = nullptr;
            atom_setparse(&mac, &mav, atoms_text(1, av + 2, false).c_str());
            if (mac > 0) {
                t_atombuf *buf = atombuf_new(mac, mav);
                atombuf_eval(buf, 0, nullptr, nullptr);
                object_free(buf);
            }
            sysmem_freeptr(mav);
        }
        sysmem_freeptr(av);
        return;
    }
    if (x->preservehref) {
        if (x->listener)
            object_method(x->listener, x->listenermessage, const_cast<char *>(target));
        else
            outlet_anything(x->outlet, S(target), 0, nullptr);
        return;
    }
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, target);
    if (ac > 2 && atom_gettype(av) == ATOM_SEMICOLON) {
        t_symbol *receiver = atom_getsym(av + 1);
        if (receiver->s_thing)
            typedmess(receiver->s_thing, atom_getsym(av + 2), static_cast<short>(ac - 3), av + 3);
    } else if (ac > 0) {
        if (x->listener)
            object_method(x->listener, x->listenermessage, reinterpret_cast<void *>(ac), av);
        else
            outlet_atoms(x->outlet, static_cast<short>(ac), av);
    }
    sysmem_freeptr(av);
}

t_zov_err markup_getattrtext(t_markup *x, t_symbol *attr, long, t_atom *, long *length, char **text)
{
    if (attr != S("text") || !length || !text)
        return -1;
    const char *source = x->text ? x->text : "";
    *length = static_cast<long>(std::strlen(source));
    *text = static_cast<char *>(sysmem_newptr(*length + 1));
    std::memcpy(*text, source, static_cast<size_t>(*length) + 1);
    return 0;
}

void markup_newpatcherview(t_markup *x, t_object *view)
{
    auto *c = new MarkupComponent(&x->box.b_ob, !x->noviewport);
    c->setVisible(true);
    c->setBorderSize(x->border);
    // Shown before any text is laid out (an empty details area, say).
    c->setBackgroundColor(juce_color_from_jrgba(&x->bgcolor));
    delete x->component;
    x->component = new juce::Component::SafePointer<MarkupComponent>(c);
    object_method(view, _sym_setcontainedcomponent, x, c);
    if (x->text)
        layout(x);
}

void markup_view_nothing(t_markup *, t_object *) {}

void *markup_notify(t_markup *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_attr_modified && sender == x) {
        auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name && name != _sym_text) {
            t_atom_long paint = 0;
            long ac = 0;
            t_atom *av = nullptr;
            if (object_attr_attr_getvalueof(x, name, _sym_paint, &ac, &av) == 0 && ac > 0)
                paint = atom_getlong(av);
            sysmem_freeptr(av);
            if (paint)
                layout(x);
        }
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

void markup_assist(t_markup *, void *, long m, long, char *s)
{
    std::strcpy(s, m == 1 ? "Messages to Set or Modify Text" : "Output When Link Clicked");
}

void markup_test(t_markup *x)
{
    MarkupComponent *c = component(x);
    if (!c)
        return;
    HypertextComponent *h = c->getLayout();
    h->clear();
    const juce::Font plain("Arial", 13.0f, juce::Font::plain);
    h->appendText("foo", plain, juce::Colours::black);
    h->appendText("bar", plain.boldened(), juce::Colours::black);
    h->appendText("bas", plain, juce::Colours::black);
    h->relayout();
    jbox_redraw(&x->box);
}

// Attributes.

t_zov_err text_get(t_markup *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setobj(*av, string_new(x->text ? x->text : ""));
    *ac = 1;
    return 0;
}

t_zov_err text_set(t_markup *x, t_object *, long ac, t_atom *av)
{
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && object_classname(atom_getobj(av)) == S("string")) {
        const char *text = static_cast<const char *>(object_method(atom_getobj(av), _sym_getptr));
        set_text(x, text ? text : "");
    } else if (ac == 1 && atom_gettype(av) == ATOM_SYMBOL)
        set_text(x, atom_getsym(av)->s_name);
    else
        set_text(x, atoms_text(ac, av, true));
    layout(x);
    return 0;
}

t_zov_err border_set(t_markup *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->border = static_cast<int>(atom_getlong(av));
    if (MarkupComponent *c = component(x)) {
        c->setBorderSize(x->border);
        layout(x);
    }
    return 0;
}

t_zov_err justification_set(t_markup *x, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        x->justification = static_cast<int>(atom_getlong(av));
    if (MarkupComponent *c = component(x))
        c->getLayout()->setJustification(juce::Justification(zov_markup::justification_flags(x->justification)));
    return 0;
}

void add_attr(t_class *c, const char *name, t_symbol *type, size_t offset, method set, const char *label,
              const char *category, const char *style, bool paint, bool save, bool invisible = false)
{
    class_addattr(c, attr_offset_new(name, type, 0, nullptr, set, static_cast<long>(offset)));
    t_symbol *n = S(name);
    if (label)
        class_attr_addattr_format(c, n, "label", _sym_symbol, 0, "s", S(label));
    if (category)
        class_attr_addattr_format(c, n, "category", _sym_symbol, 0, "s", S(category));
    if (style)
        class_attr_addattr_parse(c, n, "style", _sym_symbol, 0, style);
    if (paint)
        class_attr_addattr_parse(c, n, "paint", _sym_long, 0, "1");
    if (save)
        class_attr_addattr_parse(c, n, "save", _sym_long, 0, "1");
    if (invisible)
        class_attr_addattr_parse(c, n, "invisible", _sym_long, 0, "1");
}

void add_colour(t_class *c, const char *name, size_t offset, const char *label, const char *fallback)
{
    class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, fn_cast<method>(jgraphics_attr_setrgba),
                                           0, static_cast<long>(offset)));
    t_symbol *n = S(name);
    class_attr_addattr_format(c, n, "label", _sym_symbol, 0, "s", S(label));
    class_attr_addattr_format(c, n, "category", _sym_symbol, 0, "s", S("Color"));
    class_attr_addattr_parse(c, n, "style", _sym_symbol, 0, "rgba");
    class_attr_addattr_parse(c, n, "default", _sym_float64, 0, fallback);
    class_attr_addattr_parse(c, n, "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, n, "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, n, "basic", _sym_long, 0, "1");
}

void *markup_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_markup *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    const long flags = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH;
    if (jbox_new(&x->box, flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->outlet = outlet_new(x, nullptr);
    x->text = nullptr;
    x->textcolor = {0, 0, 0, 1};
    x->linkcolor = {0, 0, 1, 1};
    x->bgcolor = {0, 0, 0, 0};
    x->linkunderline = 1;
    x->noviewport = 0;
    x->elements = hashtab_new(0);
    hashtab_flags(x->elements, 0);
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void markup_free(t_markup *x)
{
    if (x->elements) {
        hashtab_funall(x->elements, fn_cast<method>(free_element), nullptr);
        hashtab_chuck(x->elements);
    }
    jbox_free(&x->box);
    delete x->component;
    x->component = nullptr;
    sysmem_freeptr(x->text);
}

}

MarkupComponent *zov_markup::component_of(t_object *box)
{
    return box && object_classname(box) == S("markup") ? component(reinterpret_cast<t_markup *>(box)) : nullptr;
}

extern "C" {

void markup_escapedtext_util(const char *text, char **escaped)
{
    if (!escaped)
        return;
    std::string out;
    for (const char *p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&': out += "&#0038;"; break;
        case '<': out += "&#0060;"; break;
        case '>': out += "&#0062;"; break;
        default: out += *p;
        }
    }
    *escaped = static_cast<char *>(sysmem_newptr(static_cast<long>(out.size() + 1)));
    std::memcpy(*escaped, out.c_str(), out.size() + 1);
}

void markup_initclass(void)
{
    if (s_class)
        return;
    layout_initclass();
    t_class *c = class_new("markup", fn_cast<method>(markup_new), fn_cast<method>(markup_free), sizeof(t_markup),
                           nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR | JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH);
    class_addmethod(c, fn_cast<method>(markup_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(markup_append), "append", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(markup_appendset), "appendset", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(markup_prepend), "prepend", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(markup_prepend2), "prepend2", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_escapeandprepend), "escapeandprepend", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_escapedtext), "escapedtext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(markup_define_element), "define_element", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(markup_undefine_element), "undefine_element", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(markup_action), "action", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_getattrtext), "getattrtext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    for (const char *name : {"patcherview_vis", "patcherview_invis", "freepatcherview"})
        class_addmethod(c, fn_cast<method>(markup_view_nothing), name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(markup_test), "__test", 0);

    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    add_attr(c, "border", _sym_int32, offsetof(t_markup, border), fn_cast<method>(border_set), "Border Size",
             "Appearance", nullptr, true, true);
    class_addattr(c, attribute_new("text", _sym_atom, 0, fn_cast<method>(text_get), fn_cast<method>(text_set)));
    class_attr_addattr_format(c, _sym_text, "label", _sym_symbol, 0, "s", S("Source Text"));
    class_attr_addattr_format(c, _sym_text, "category", _sym_symbol, 0, "s", S("Text"));
    class_attr_addattr_parse(c, _sym_text, "style", _sym_symbol, 0, "text_large_stringobject");
    class_attr_addattr_parse(c, _sym_text, "paint", _sym_long, 0, "1");
    class_attr_addattr_parse(c, _sym_text, "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, _sym_text, "basic", _sym_long, 0, "1");
    add_colour(c, "bgcolor", offsetof(t_markup, bgcolor), "Background Color", "0. 0. 0. 0.");
    add_colour(c, "textcolor", offsetof(t_markup, textcolor), "Text Color", "0. 0. 0. 1.");
    add_colour(c, "linkcolor", offsetof(t_markup, linkcolor), "Link Color", "0. 0. 1. 1.");
    add_attr(c, "linkunderline", _sym_char, offsetof(t_markup, linkunderline), nullptr, "Underline Links", "Text",
             "onoff", true, true);
    add_attr(c, "linkbold", _sym_char, offsetof(t_markup, linkbold), nullptr, "Links in Boldface", "Text", "onoff",
             true, true);
    add_attr(c, "preservehref", _sym_char, offsetof(t_markup, preservehref), nullptr, "Output HREFs as Symbols",
             "Text", "onoff", false, true);
    add_attr(c, "evaluatehref", _sym_char, offsetof(t_markup, evaluatehref), nullptr, "Evaluate HREFs as Messages",
             "Text", "onoff", false, true);
    add_attr(c, "justification", _sym_int32, offsetof(t_markup, justification), fn_cast<method>(justification_set),
             "Justification", "Text", "enumindex", true, true);
    class_attr_addattr_parse(c, S("justification"), "enumvals", _sym_atom, 0, "left center right");
    class_addattr(c, attr_offset_new("listener", _sym_object, ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_markup, listener))));
    class_attr_addattr_parse(c, S("listener"), "invisible", _sym_long, 0, "1");
    add_attr(c, "listenermessage", _sym_symbol, offsetof(t_markup, listenermessage), nullptr, nullptr, nullptr,
             nullptr, false, false, true);
    add_attr(c, "noviewport", _sym_char, offsetof(t_markup, noviewport), nullptr, nullptr, nullptr, nullptr, false,
             true, true);
    class_register(_sym_box, c);
    s_class = c;
}

}
