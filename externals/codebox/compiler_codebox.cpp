// The compiled programs save their own text through the code box: the
// "patcher" entry a compiler writes is left out of the saved box.
#include "compiler_codebox.h"
#include "codebox_subclass.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/inherit.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstring>

namespace {

// The code box must stay the first member, since the object is used as a t_codebox through the
// same pointer.
struct t_compiler_codebox {
    t_codebox cb;
    char caption[k_codebox_caption_bytes];
};

// One row describes one class, so the shared constructor, caption and save methods need no code
// per class. The title limits fit the caption buffer: "tarn.codebox~" has 13 characters, and 3 for
// the space and parentheses plus 47 for the title make 63, leaving one byte for the terminator.
struct compiler_kind {
    const char *name;
    const char *wraps;
    const char *syntax;     // null: the code box's own
    int title_limit;        // 0: no title, the plain caption always
    bool has_precision;     // "precision", default "auto"
    bool has_nocache;       // "nocache", default 0
    bool pixel_flags;       // "t" and "dirty" hidden besides "tarn"
    bool drops_patcher;
    t_class *cls;
};

// The init functions at the end pick rows by position, so reordering them changes which class each
// one registers.
compiler_kind s_kinds[] = {
    {"tarn.codebox~", "tarn~", ".tarnexpr", 47, false, true, false, true, nullptr},
    {"tarn.codebox", "tarn", ".tarnexpr", 47, false, true, false, true, nullptr},
    {"vdr.pix.codebox", "vdr.pix", ".tarnexpr", 44, true, false, true, true, nullptr},
    {"vdr.gl.pix.codebox", "vdr.gl.pix", ".tarnexpr", 41, false, false, true, true, nullptr},
    {"nodejs.codebox", "nodejs.script", nullptr, 0, false, false, false, false, nullptr},
};

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

compiler_kind *kind_named(t_symbol *name)
{
    for (compiler_kind &k : s_kinds)
        if (name == gensym(k.name))
            return &k;
    return nullptr;
}

// Falls back to the first row when no registered class matches, so callers need no null check.
compiler_kind *kind_of(void *x)
{
    for (compiler_kind &k : s_kinds)
        if (k.cls && object_class(x) == k.cls)
            return &k;
    return &s_kinds[0];
}

void set_wrapped_defaults(t_object *wrapped, const compiler_kind &kind)
{
    codebox_attr_default(wrapped, "title", gensym(""));
    codebox_attr_save(wrapped, "title", true);
    if (kind.has_nocache) {
        object_attr_addattr_parse(wrapped, gensym("nocache"), "default", _sym_long, 0, "0");
        codebox_attr_save(wrapped, "nocache", true);
    }
    if (kind.has_precision) {
        codebox_attr_default(wrapped, "precision", gensym("auto"));
        codebox_attr_save(wrapped, "precision", true);
    }
    codebox_attr_visible(wrapped, "tarn", false);
    if (kind.pixel_flags) {
        codebox_attr_visible(wrapped, "t", false);
        codebox_attr_visible(wrapped, "dirty", false);
    }
}

void *compiler_new(t_symbol *s, long argc, t_atom *argv)
{
    // One constructor serves all the kinds, and the name it was called by tells which; an unknown
    // or unregistered one makes no object.
    compiler_kind *kind = kind_named(s);
    if (!kind || !kind->cls)
        return nullptr;
    t_dictionary *d = object_dictionaryarg(argc, argv);
    // Has to precede the construction, which receives the same dictionary through argv.
    if (d)
        codebox_dictionary_setsym(d, "wrapped_class", gensym(kind->wraps));
    auto *x = reinterpret_cast<t_compiler_codebox *>(codebox_subclass_construct(kind->cls, s, argc, argv));
    if (!x)
        return nullptr;
    x->caption[0] = 0;
    // A null syntax leaves the code box's own choice alone.
    if (kind->syntax)
        codebox_default_syntax(&x->cb, d, kind->syntax);
    // A kind without a title gets none of these defaults, the hidden "tarn" attribute included.
    if (x->cb.wrapped && kind->title_limit > 0)
        set_wrapped_defaults(x->cb.wrapped, *kind);
    return x;
}

t_symbol *compiler_getcaption(t_compiler_codebox *x)
{
    compiler_kind *kind = kind_of(x);
    t_symbol *title = nullptr;
    // The attribute is looked up before it is read; without it the title stays null and the
    // caption is the plain name.
    if (kind->title_limit > 0 && x->cb.wrapped && object_attr_get(x->cb.wrapped, gensym("title")))
        title = object_attr_getsym(x->cb.wrapped, gensym("title"));
    return codebox_caption(x->caption, kind->name, title, kind->title_limit);
}

void compiler_jsave(t_compiler_codebox *x, t_dictionary *d)
{
    // The superclass saves first; deleting "patcher" earlier would not remove an entry written
    // during that save.
    object_super_method(&x->cb.box.b_ob, gensym("jsave"), d);
    if (d && kind_of(x)->drops_patcher)
        dictionary_deleteentry(d, gensym("patcher"));
}

void compiler_initclass(compiler_kind &kind)
{
    if (kind.cls)
        return;
    t_class *c = codebox_subclass_new(kind.name, as_method(compiler_new), nullptr, sizeof(t_compiler_codebox));
    if (!c)
        return;
    class_addmethod(c, as_method(compiler_getcaption), "getcaption", 0);
    class_addmethod(c, as_method(compiler_jsave), "jsave", ATOM_PRIVATE, 0);
    // Set before registration, because compiler_new refuses a kind whose class is still null.
    kind.cls = c;
    class_register(gensym("box"), c);
}

}

void tarn_codebox_initclasses()
{
    compiler_initclass(s_kinds[0]);
    compiler_initclass(s_kinds[1]);
}

void vdr_pix_codebox_initclass()
{
    compiler_initclass(s_kinds[2]);
}

void vdr_gl_pix_codebox_initclass()
{
    compiler_initclass(s_kinds[3]);
}

void nodejs_codebox_initclass()
{
    compiler_initclass(s_kinds[4]);
}
