// The preset box's attributes: behaviour switches, the slot size, the
// themable colours, the storage link's name, the loaded data and the old
// attributes that are accepted and ignored.
#include "parameters/preset/jpreset_class.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/style.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cstddef>

namespace {

using namespace zov_preset;

// Registers the box's attributes on its class and supplies accessors for those that need more than
// a plain field store. Switches and colours are described by byte offset into t_jpreset, so a
// value lands directly in the box's record, while bubblesize, pattrstorage and preset_data pass
// through setters of their own. The link setter only queues its work, and the data setter hands
// its atoms to load_preset_data. The old names share one pair of accessors that take any value and
// give back none.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// An empty value is refused and leaves the size as it was. Otherwise the size is raised to at
// least 2: 0 and -5 both give 2, while 12 stays 12.
t_zov_err bubblesize_set(t_jpreset *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // The grid divides the box by bubblesize plus spacing, so a size of 0 with no spacing would
    // divide by zero.
    x->bubblesize = std::max<long>(2, static_cast<long>(atom_getlong(av)));
    redraw(x);
    return ERR_NONE;
}

// Anything but a symbol in the first place, including no atom at all, becomes the empty name,
// which makes link_set drop the link.
void pattrstorage_change(t_jpreset *x, t_symbol *, long ac, t_atom *av)
{
    link_set(x, ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : gensym(""));
}

// The link changes from the low-priority queue: the storage box may be
// made after this one while the patcher loads.
t_zov_err pattrstorage_set(t_jpreset *x, t_object *, long ac, t_atom *av)
{
    // At most one atom is passed on, as only the name is used. Zero atoms still queue the call,
    // because that is how the link is cleared. Until the call runs, the getter answers with the
    // old name.
    defer_low(x, fn_cast<method>(pattrstorage_change), nullptr, static_cast<short>(ac > 0 ? 1 : 0), av);
    return ERR_NONE;
}

// Answers with the name even while its storage object has not been found.
t_zov_err pattrstorage_get(t_jpreset *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, x->storage_name);
}

t_zov_err preset_data_set(t_jpreset *x, t_object *, long ac, t_atom *av)
{
    load_preset_data(x, ac, av);
    return ERR_NONE;
}

// Answers with zero atoms; saving goes through save_slots instead.
t_zov_err preset_data_get(t_jpreset *, t_object *, long *ac, t_atom **)
{
    *ac = 0;
    return ERR_NONE;
}

t_zov_err ignored_set(t_jpreset *, t_object *, long, t_atom *)
{
    return ERR_NONE;
}

t_zov_err ignored_get(t_jpreset *, t_object *, long *ac, t_atom **)
{
    *ac = 0;
    return ERR_NONE;
}

// With no accessors given, the value goes straight into the field at the offset, so that field
// must be a char like the attribute's type.
void add_switch(t_class *c, const char *name, size_t offset, const char *meta)
{
    class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
    jbox_attr_describe(c, name, meta);
}

// One colour attribute: where it lives in the box, how it is described, and its theme and legacy
// defaults.
struct colour {
    const char *name;
    size_t offset;
    const char *meta;
    const char *stylemap; // null: the theme's colour of the same name
    const char *legacy;
};

const colour k_colours[] = {
    {"bgcolor", offsetof(t_jpreset, bgcolor),
     "save|paint|style:rgba|label:Background Color|category:Color|preview:rect_fill|basic", nullptr, ".94 .94 .94 1."},
    {"textcolor", offsetof(t_jpreset, textcolor),
     "save|paint|style:rgba|label:Text Color|category:Color|preview:text_number", nullptr, ".5 .5 .5 1."},
    {"stored1", offsetof(t_jpreset, stored1),
     "save|paint|style:rgba|label:Stored Color|category:Color|preview:rect_fill", "accentcolor", ".412 .412 .412 1."},
    {"active1", offsetof(t_jpreset, active1),
     "save|paint|style:rgba|label:Active Color|category:Color|preview:rect_fill", "color", ".79 .83 1. 1."},
    {"emptycolor", offsetof(t_jpreset, emptycolor),
     "save|paint|style:rgba|label:Empty Color|category:Color|preview:rect_fill", "elementcolor", ".83 .83 .83 1."},
};

}

namespace zov_preset {

// An attribute is added before it is described or styled, since those calls find it by name. The
// font attributes and "style" are not added here, so they must already be on the class.
void add_attributes(t_class *c)
{
    add_switch(c, "embed", offsetof(t_jpreset, embed),
               "save|style:onoff|label:Save Preset in Patcher|category:Behavior|basic|default:1");
    add_switch(c, "paramonly", offsetof(t_jpreset, paramonly),
               "save|style:onoff|label:Capture Only Object Parameters|category:Behavior|basic|default:0");
    add_switch(c, "dirty", offsetof(t_jpreset, dirty),
               "save|style:onoff|label:Changes Make Patcher Dirty|category:Behavior|default:0");
    class_addattr(c, attr_offset_new("bubblesize", _sym_long, 0, nullptr, fn_cast<method>(bubblesize_set),
                                     static_cast<long>(offsetof(t_jpreset, bubblesize))));
    jbox_attr_describe(c, "bubblesize", "save|paint|label:Slot Size|category:Appearance|default:8");
    for (const colour &k : k_colours) {
        // Registers four doubles starting at the offset, which must therefore be that of a
        // t_jrgba.
        class_addattr(c, attr_offset_array_new(k.name, _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0,
                                               static_cast<long>(k.offset)));
        jbox_attr_describe(c, k.name, k.meta);
        if (k.stylemap)
            class_attr_stylemap(c, sym(k.name), sym(k.stylemap));
        class_attr_addattr_parse(c, sym(k.name), "legacydefault", _sym_float64, 0, k.legacy);
        class_attr_setstyle(c, sym(k.name));
    }
    for (const char *font : {"fontname", "fontsize", "fontface"})
        class_attr_setstyle(c, sym(font));
    class_addattr(c, attribute_new("pattrstorage", _sym_symbol, 0, fn_cast<method>(pattrstorage_get),
                                   fn_cast<method>(pattrstorage_set)));
    jbox_attr_describe(c, "pattrstorage", "label:Pattrstorage|selfsave");
    class_addattr(c, attribute_new("preset_data", _sym_atom, 0, fn_cast<method>(preset_data_get),
                                   fn_cast<method>(preset_data_set)));
    jbox_attr_describe(c, "preset_data", "invisible");
    // Setting "margin" or "spacing" through these attributes does not touch the box's fields of
    // the same names.
    for (const char *old : {"active2", "bordercolor", "circlecolor", "clicked1", "clicked2", "margin", "showtrack",
                            "spacing", "stored2"}) {
        class_addattr(c, attribute_new(old, _sym_atom, 0, fn_cast<method>(ignored_get), fn_cast<method>(ignored_set)));
        jbox_attr_describe(c, old, "invisible");
    }
    class_attr_addattr_parse(c, sym("style"), "introduced", _sym_symbol, 0, "7.0.0");
}

}
