// The code box's object: its record, attributes, saving, compiling and
// error list; its views are in codebox_views.cpp.
#include "ui/text/codebox.h"
#include "ui/text/codebox_views.h"
#include "ui/text/codebox_wrapped.h"
#include "ui/text/jed_window.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

// Index 0 is "codebox" and 1 is "codebox~" in all three arrays. An entry stays null until
// make_class has registered its class.
t_class *s_classes[2] = {};
constexpr const char *k_names[2] = {"codebox", "codebox~"};
constexpr const char *k_captions[2] = {"CodeBox", "CodeBox~"};
constexpr long k_box_flags = 67;
constexpr long k_class_box_flags = 0x40000;
// Both defaults are set in codebox_new and left out by codebox_jsave, so a saved box without the
// entry takes the value in force when it loads. Changing one changes such boxes too.
constexpr int32_t k_default_margin = 4;
constexpr int32_t k_default_gutter = 20;

t_symbol *S(const char *s)
{
    return gensym(s);
}

char *copy_text(const char *text)
{
    // The count includes the closing zero, so "abc" takes 4 bytes. A null text gives an empty
    // string of its own; null comes back only when the allocation fails. The caller releases the
    // block with sysmem_freeptr.
    const size_t n = std::strlen(text ? text : "") + 1;
    auto *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n)));
    if (p)
        std::memcpy(p, text ? text : "", n);
    return p;
}

void *codebox_new(t_symbol *name, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    // Both classes share this constructor, and the name they are created under picks the class.
    const int which = name == S("codebox~") ? 1 : 0;
    if (!d || !s_classes[which])
        return nullptr;
    auto *x = static_cast<t_codebox *>(object_alloc(s_classes[which]));
    if (!x)
        return nullptr;
    // A size outside 1 to 256 becomes the editors' own, written back.
    double size = zov_jed::jed_default_fontsize();
    // The size is corrected before jbox_new, which receives the same arguments and with them the
    // same dictionary. A stored 300 is replaced, while 1 and 256 are kept.
    if (dictionary_getfloat(d, S("fontsize"), &size) != 0 || size < 1 || size > 256) {
        size = zov_jed::jed_default_fontsize();
        dictionary_deleteentry(d, S("fontsize"));
        dictionary_appendfloat(d, S("fontsize"), size);
    }
    if (jbox_new(&x->box, k_box_flags, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    const char *code = nullptr;
    // The record keeps a copy of its own, which codebox_free releases.
    if (dictionary_getstring(d, S("code"), &code) == 0 && code)
        x->code = copy_text(code);
    // The defaults come before attr_dictionary_process, so that saved attributes can override
    // them. The views table is also made before it, since setters such as follow_set address the
    // views.
    x->syntax = S(".js");
    x->margin = k_default_margin;
    x->linenumberwidth = k_default_gutter;
    x->fontpanel_isfixedwidth = x->drawicon = x->linenumbers = x->embed = 1;
    x->views = hashtab_new(0);
    hashtab_flags(x->views, CONTAINER_FLAG_REF);
    object_attr_setsym(x, S("fontname"), zov_jed::jed_default_fontname());
    attr_dictionary_process(x, d);
    // Loading is not an edit, so whatever the dictionary did to dirty is undone.
    x->dirty = 0;
    x->wheelGuard = 0;
    x->wrapped = nullptr;
    x->textUpdateQueue = nullptr;
    x->updating = 0;
    t_symbol *wrapped = nullptr;
    // An object is wrapped only when the dictionary names a class for it. This comes after the
    // code and attributes are in the record and after wrapped has been set to null.
    if (dictionary_getsym(d, S("wrapped_class"), &wrapped) == 0 && wrapped && *wrapped->s_name)
        zov_codebox::codebox_makewrapped(x, wrapped, d);
    jbox_ready(&x->box);
    x->annotations = linklist_new();
    // Ties the theme's editor background to dummycolor, whose setter is then the signal that the
    // theme has changed.
    jcolor_linkcolor(&x->box.b_ob, S("jed_background"), S("dummycolor"));
    return x;
}

void codebox_free(t_codebox *x)
{
    // The wrapped object is released first, while the code and the views it was used with still
    // exist.
    zov_codebox::codebox_freewrapped(x);
    sysmem_freeptr(x->code);
    x->code = nullptr;
    if (x->views)
        object_free(x->views);
    jbox_free(&x->box);
    if (x->annotations)
        object_free(x->annotations);
}

t_symbol *codebox_getcaption(t_codebox *x)
{
    // The class pointer tells the two kinds apart, so anything that is not "codebox~" gets the
    // plain caption.
    return S(object_class(x) == s_classes[1] ? k_captions[1] : k_captions[0]);
}

void codebox_compile(t_codebox *x)
{
    // A box with a wrapped object hands its code to that object; one without passes the message to
    // compileTarget, if it has one, and leaves dirty as it is.
    if (x->wrapped) {
        // The flag is up while the wrapped object handles textfile_eddidsave, so a compile that
        // this sets off returns at once instead of looping.
        if (x->updating)
            return;
        zov_codebox::codebox_takecode(x);
        zov_codebox::codebox_handcode(x);
        // The message is sent only if the wrapped object has a method for it.
        if (zgetfn(x->wrapped, S("textfile_eddidsave"))) {
            x->updating = 1;
            object_method(x->wrapped, S("textfile_eddidsave"));
            x->updating = 0;
        }
        x->dirty = 0;
        return;
    }
    if (x->compileTarget)
        object_method(x->compileTarget, S("compile"));
}

// Only what differs from the defaults is written.
void codebox_jsave(t_codebox *x, t_dictionary *d)
{
    if (!d)
        return;
    // Called before x->code is read, so that the saved text is the current one.
    zov_codebox::codebox_takecode(x);
    // With embed off the text stays out of the patcher, and the entry below records that choice.
    // An untouched box writes none of the entries below up to the wrapped part; a margin of 6
    // writes just its own.
    if (x->embed && x->code)
        dictionary_appendstring(d, S("code"), x->code);
    if (x->embed != 1)
        dictionary_appendlong(d, S("embed"), x->embed);
    if (x->editlocked)
        dictionary_appendlong(d, S("editlocked"), 1);
    if (!x->linenumbers)
        dictionary_appendlong(d, S("linenumbers"), 0);
    if (x->margin != k_default_margin)
        dictionary_appendlong(d, S("margin"), x->margin);
    if (x->linenumberwidth != k_default_gutter)
        dictionary_appendlong(d, S("linenumberwidth"), x->linenumberwidth);
    zov_codebox::codebox_savewrapped(x, d);
}

void *codebox_notify(t_codebox *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // The wrapped object's handler sees each notice first, and a true result ends the matter.
    // Otherwise the views hear it, and then the box's standard handling, whose result is returned.
    if (zov_codebox::codebox_wrappednotice(x, msg, sender))
        return nullptr;
    zov_codebox::codebox_viewnotice(x, msg, sender, data);
    return jbox_notify(&x->box, s, msg, sender, data);
}

// Registered for patcherview_vis and patcherview_invis, which need no action here.
void codebox_nothing(t_codebox *, t_object *) {}

t_zov_err dirty_set(t_codebox *x, t_object *, long ac, t_atom *av)
{
    // A call without a value clears the flag.
    x->dirty = ac > 0 && av ? atom_getlong(av) != 0 : 0;
    if (x->dirty && x->wrapped)
        zov_codebox::codebox_takecode(x);
    // The patcher needs saving only if it holds the text, so embed must be on, and loading must
    // not count as an edit. Clearing the box's flag leaves the patcher's alone, as other changes
    // may have set it.
    if (x->dirty && x->embed && !x->loading)
        if (t_object *patcher = jbox_get_patcher(&x->box.b_ob))
            object_attr_setlong(patcher, S("dirty"), 1);
    return 0;
}

void refresh_colours(t_codebox *x, t_symbol *, long, t_atom *)
{
    // The unused parameters give this the shape in which defer_low calls a function.
    zov_codebox::codebox_refreshcolours(x);
}

// Nothing is kept: a theme change only asks for fresh editor colours.
t_zov_err dummycolor_set(t_codebox *x, t_object *, long, t_atom *)
{
    // Deferred, so that the colours are refreshed later from the queue and not inside the setter.
    defer_low(x, fn_cast<method>(refresh_colours), nullptr, 0, nullptr);
    return 0;
}

// Reads as transparent black: the box keeps no value for it.
t_zov_err dummycolor_get(t_codebox *, t_object *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return -1;
    // An array from the caller with room for four atoms is filled in place; otherwise a new one is
    // allocated and handed back for the caller to free.
    if (!*av || *ac < 4) {
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(4 * sizeof(t_atom))));
        if (!*av)
            return -1;
    }
    *ac = 4;
    for (int i = 0; i < 4; ++i)
        atom_setfloat(*av + i, 0);
    return 0;
}

// Stores the value, then lets every view follow.
template <typename T, T t_codebox::*field, bool boolean>
t_zov_err follow_set(t_codebox *x, t_object *attr, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return -1;
    // Stored values are compared, after the conversion. With boolean set, 5 becomes 1, so writing
    // 5 over 1 tells the views nothing. The attribute's own name is passed on, which lets one
    // template serve several fields.
    const T old = x->*field;
    const t_atom_long v = atom_getlong(av);
    x->*field = static_cast<T>(boolean ? v != 0 : v);
    if (x->*field != old)
        zov_codebox::codebox_viewsfollow(x, static_cast<t_symbol *>(object_method(attr, _sym_getname)));
    return 0;
}

void add_attr(t_class *c, const char *name, t_symbol *type, size_t offset, method set = nullptr, long flags = 0)
{
    // A null setter leaves the plain store at the offset in place. The type must match the width
    // of the field there, such as _sym_int32 for an int32_t, or neighbouring fields would be
    // overwritten.
    class_addattr(c, attr_offset_new(name, type, flags, nullptr, set, static_cast<long>(offset)));
}

// Labels, styles and defaults of the attributes; labels are translated when shown.
void describe_attributes(t_class *c)
{
    // The text is parsed into atoms, so labels with spaces carry inner quotes; without them "Side
    // Margin" would be read as two words.
    auto a = [c](const char *attr, const char *what, t_symbol *type, const char *text) {
        class_attr_addattr_parse(c, gensym(attr), what, type, 0, text);
    };
    for (const char *hidden : {"syntax", "dirty", "insidebar", "drawermode", "fontpanel_isfixedwidth", "drawicon",
                               "editlocked", "embed", "dummycolor"})
        a(hidden, "invisible", _sym_long, "1");
    a("margin", "label", _sym_symbol, "\"Side Margin\"");
    a("margin", "save", _sym_long, "1");
    a("linenumberwidth", "label", _sym_symbol, "\"Line Number Width\"");
    a("linenumberwidth", "save", _sym_long, "1");
    a("editlocked", "style", _sym_symbol, "onoff");
    a("editlocked", "label", _sym_symbol, "\"Edit in Locked Patcher\"");
    a("linenumbers", "style", _sym_symbol, "onoff");
    a("linenumbers", "label", _sym_symbol, "\"Show Line Numbers\"");
    a("linenumbers", "save", _sym_long, "1");
    a("embed", "style", _sym_symbol, "onoff");
    a("embed", "label", _sym_symbol, "\"Save Contents with Patcher\"");
    for (const char *colour : {"textcolor", "bgcolor"}) {
        a(colour, "paint", _sym_long, "1");
        a(colour, "style", _sym_symbol, "rgba");
        a(colour, "save", _sym_long, "1");
        a(colour, "category", _sym_symbol, "Color");
    }
    a("textcolor", "preview", _sym_symbol, "text_letter");
    a("textcolor", "label", _sym_symbol, "\"Text Color\"");
    a("bgcolor", "preview", _sym_symbol, "rect_fill");
    a("bgcolor", "label", _sym_symbol, "\"Background Color\"");
    a("bgcolor", "legacydefault", _sym_float64, "0.49019607843137 0.49803921568627 0.51764705882353 1.");
    a("dummycolor", "paint", _sym_long, "1");
    // Both colours come from the box's style; the text takes the style's
    // text colour for dark boxes.
    class_attr_setstyle(c, S("textcolor"));
    class_attr_setstyle(c, S("bgcolor"));
    class_attr_stylemap(c, S("textcolor"), S("textcolor_inverse"));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 340. 200.");
}

void make_class(int which)
{
    t_class *c = class_new(k_names[which], fn_cast<method>(codebox_new), fn_cast<method>(codebox_free),
                           sizeof(t_codebox), nullptr, ATOM_VARARGS, 0);
    // Has the constructor receive a dictionary, without which codebox_new returns null.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_class_box_flags);
    class_addmethod(c, fn_cast<method>(codebox_getcaption), "getcaption", 0);
    class_addmethod(c, fn_cast<method>(codebox_compile), "compile", 0);
    class_addmethod(c, fn_cast<method>(codebox_jsave), "jsave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(codebox_notify), "notify", ATOM_PRIVATE, 0);
    zov_codebox::codebox_addviewmethods(c);
    for (const char *name : {"patcherview_vis", "patcherview_invis"})
        class_addmethod(c, fn_cast<method>(codebox_nothing), name, ATOM_PRIVATE, 0);
    add_attr(c, "syntax", _sym_symbol, offsetof(t_codebox, syntax));
    add_attr(c, "margin", _sym_int32, offsetof(t_codebox, margin),
             fn_cast<method>(follow_set<int32_t, &t_codebox::margin, false>));
    add_attr(c, "linenumberwidth", _sym_int32, offsetof(t_codebox, linenumberwidth),
             fn_cast<method>(follow_set<int32_t, &t_codebox::linenumberwidth, false>));
    add_attr(c, "dirty", _sym_char, offsetof(t_codebox, dirty), fn_cast<method>(dirty_set));
    add_attr(c, "insidebar", _sym_long, offsetof(t_codebox, insidebar),
             fn_cast<method>(follow_set<int64_t, &t_codebox::insidebar, true>));
    add_attr(c, "drawermode", _sym_char, offsetof(t_codebox, drawermode));
    // The colours are arrays of four doubles in the record, read at their offset and set through
    // the shared colour setter.
    class_addattr(c, attr_offset_array_new("textcolor", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(jgraphics_attr_setrgba), 0,
                                           static_cast<long>(offsetof(t_codebox, textcolor))));
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(jgraphics_attr_setrgba), 0,
                                           static_cast<long>(offsetof(t_codebox, bgcolor))));
    add_attr(c, "fontpanel_isfixedwidth", _sym_char, offsetof(t_codebox, fontpanel_isfixedwidth));
    add_attr(c, "drawicon", _sym_char, offsetof(t_codebox, drawicon));
    add_attr(c, "editlocked", _sym_char, offsetof(t_codebox, editlocked));
    add_attr(c, "linenumbers", _sym_char, offsetof(t_codebox, linenumbers),
             fn_cast<method>(follow_set<char, &t_codebox::linenumbers, true>));
    add_attr(c, "embed", _sym_char, offsetof(t_codebox, embed));
    // This attribute has no field in the record, so it has no offset and both accessors are given.
    class_addattr(c, attribute_new("dummycolor", _sym_float64, 0, fn_cast<method>(dummycolor_get),
                                      fn_cast<method>(dummycolor_set)));
    describe_attributes(c);
    class_register(_sym_box, c);
    // Filled in last, so codebox_new refuses to build a box of a class that is not yet registered.
    s_classes[which] = c;
}

}

namespace zov_jed {

void codebox_initclass()
{
    // Both classes are made together, so the first entry stands for the pair.
    if (s_classes[0])
        return;
    make_class(0);
    make_class(1);
}

}

extern "C" {

long jbox_get_font_slant(t_object *b)
{
    // Faces 2 and 3 are slanted and 1 and 3 are bold, so 3 answers 1 here and in
    // jbox_get_font_weight. A null box counts as face 0, which is neither.
    const long face = b ? object_attr_getchar(b, S("fontface")) : 0;
    return face == 2 || face == 3;
}

long jbox_get_font_weight(t_object *b)
{
    const long face = b ? object_attr_getchar(b, S("fontface")) : 0;
    return face == 1 || face == 3;
}

}
