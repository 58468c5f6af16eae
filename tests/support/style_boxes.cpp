/*
 * Registers two kinds of box class over the same struct, and reads and writes box attributes as
 * doubles. Both kinds share one constructor and one free function and differ in the attributes
 * they declare: the first marks five for styling, the second has a single colour with its own
 * setter. Each class function starts the kernel, then returns the class already registered under
 * the name, if there is one.
 */
#include "support/style_boxes.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/style_attr.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>

namespace zov_test {

namespace {

// Looks the class up by s, the name the box is made under, so one constructor serves classes of
// different names. An unknown name, a failed allocation or a failing jbox_new gives null.
void *styled_box_new(t_symbol *s, long argc, t_atom *argv)
{
    t_class *c = class_findbyname(_sym_box, s);
    auto *x = c ? static_cast<styled_box *>(object_alloc(c)) : nullptr;
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, JBOX_FONTATTR, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    jbox_ready(&x->box);
    return x;
}

void styled_box_free(styled_box *x)
{
    jbox_free(&x->box);
}

// The offset must be that of a double[4] in styled_box, because the attribute covers four float64
// values from there on.
void add_colour(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, nullptr, 0, static_cast<long>(offset)));
    class_attr_addattr_parse(c, gensym(name), "style", _sym_symbol, 0, "rgba");
    class_attr_addattr_parse(c, gensym(name), "save", _sym_long, 0, "1");
}

}

t_class *styled_box_class(const char *name)
{
    kernel_init();
    if (t_class *c = class_findbyname(_sym_box, gensym(name)))
        return c;
    t_class *c = class_new(name, fn_cast<method>(styled_box_new), fn_cast<method>(styled_box_free),
                           sizeof(styled_box), nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    add_colour(c, "bgcolor", offsetof(styled_box, bgcolor));
    add_colour(c, "mycolor", offsetof(styled_box, mycolor));
    add_colour(c, "accentcolor", offsetof(styled_box, accentcolor));
    class_attr_addattr_parse(c, gensym("accentcolor"), "defaultname", _sym_symbol, 0, "accentcolor");
    class_addattr(c, attr_offset_new("bgfillcolor", _sym_object, 0, nullptr, nullptr,
                                     offsetof(styled_box, bgfillcolor)));
    class_attr_addattr_parse(c, gensym("bgfillcolor"), "fill", _sym_long, 0, "1");
    // Runs after the attributes exist, since it finds them by name. "fontsize" is not added here;
    // it comes with jbox_initclass and its JBOX_FONTATTR flag.
    for (const char *a : {"fontsize", "bgcolor", "mycolor", "accentcolor", "bgfillcolor"})
        class_attr_setstyle(c, gensym(a));
    class_attr_stylemap(c, gensym("mycolor"), gensym("elementcolor"));
    class_register(_sym_box, c);
    return c;
}

t_class *plain_colour_box_class(const char *name)
{
    kernel_init();
    if (t_class *c = class_findbyname(_sym_box, gensym(name)))
        return c;
    t_class *c = class_new(name, fn_cast<method>(styled_box_new), fn_cast<method>(styled_box_free),
                           sizeof(styled_box), nullptr, ATOM_VARARGS, 0);
    jbox_initclass(c, JBOX_FONTATTR);
    // With the colour setter that takes a theme colour's name.
    class_addattr(c, attr_offset_array_new("bgcolor", _sym_float64, 4, 0, nullptr,
                                           fn_cast<method>(jgraphics_attr_setrgba), 0,
                                           static_cast<long>(offsetof(styled_box, bgcolor))));
    class_attr_addattr_parse(c, gensym("bgcolor"), "style", _sym_symbol, 0, "rgba");
    class_register(_sym_box, c);
    return c;
}

// The values are copied out before the atom array that the getter supplied is freed, so the result
// does not depend on the box afterwards.
std::vector<double> attr_floats(void *x, const char *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(x, gensym(attr), &ac, &av) == 0)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    if (av)
        sysmem_freeptr(av);
    return out;
}

// The atom count is the size of v, so a colour needs four entries, as in {1, 0, 0, 1}.
void set_floats(void *x, const char *attr, std::vector<double> v)
{
    std::vector<t_atom> a(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        atom_setfloat(&a[i], v[i]);
    object_attr_setvalueof(x, gensym(attr), static_cast<long>(a.size()), a.data());
}

}
