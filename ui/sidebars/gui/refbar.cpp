/*
 * Lists the reference entries of one object class in a box, grouped in sections. refbar_new reads
 * the object name and namespace from the box's dictionary, looks up that class's reference
 * information and builds the sections from it; a dictionary_categories message later replaces them
 * with sections built from another dictionary's keys. Each box owns its sections, so a filter
 * affects that box alone. Filters and rebuilding change the sections first and refresh the list
 * afterwards, which does nothing until a view has made the component.
 */
#include "ui/sidebars/gui/refbar.h"
#include "ui/sidebars/gui/refbar_model.h"

#include "core/object/messages/dispatch.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstring>

namespace {

t_class *s_class = nullptr;

constexpr long k_box_flags = 67;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Needed after each change to the sections, since the list must count its rows again before it
// repaints.
void update_list(t_refbar *x)
{
    if (x->component) {
        x->component->getList().updateContent();
        x->component->getList().repaint();
    }
}

// The field must hold filterLength + 1 bytes: text that fills the count gets no terminator from
// strncpy, so the last byte is written by hand.
void keep_filter(char *field, t_symbol *s)
{
    std::strncpy(field, s ? s->s_name : "", reflist::filterLength);
    field[reflist::filterLength] = 0;
}

// sections is used without a test, as refbar_new creates it before returning the box and only
// refbar_free deletes it.
void refbar_filter_contains(t_refbar *x, t_symbol *s)
{
    keep_filter(x->contains, s);
    reflist::filterContains(*x->sections, x->contains);
    update_list(x);
}

void refbar_filter_startswith(t_refbar *x, t_symbol *s)
{
    keep_filter(x->startswith, s);
    reflist::filterStartsWith(*x->sections, x->startswith);
    update_list(x);
}

// The old sections go first, so a null dictionary or a failed key query leaves an empty list. The
// current filter texts are not applied again to the new sections.
void refbar_dictionary_categories(t_refbar *x, t_dictionary *d)
{
    x->sections->clear();
    long n = 0;
    t_symbol **keys = nullptr;
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i) {
            reflist::buildSection(*x->sections, d, keys[i]->s_name, gensym_tr(keys[i]->s_name), x->classnamespace);
            for (t_objectinfo *e : (*x->sections)[x->sections->size() - 1].items)
                e->kind = S("object");
        }
    }
    // The key array came from this dictionary and is released through it, with the same count. It
    // can be non-null only if d was.
    if (keys)
        dictionary_freekeys(d, n, keys);
    update_list(x);
}

// The caller takes over the new array. Its size is at least one pointer even without sections, and
// count is set even if the allocation fails.
void refbar_getcategories(t_refbar *x, long *count, t_symbol ***keys)
{
    if (!count || !keys)
        return;
    const size_t n = x->sections->size();
    *count = static_cast<long>(n);
    *keys = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * (n ? n : 1))));
    for (size_t i = 0; *keys && i < n; ++i)
        (*keys)[i] = (*x->sections)[i].key;
}

void refbar_scrolltocategory(t_refbar *x, t_symbol *key)
{
    reflist::Section *s = key ? x->sections->find(key) : nullptr;
    if (s && x->component)
        x->component->getList().scrollToSectionHeader(s);
}

void refbar_newpatcherview(t_refbar *x, t_object *view)
{
    auto *c = new refbarComponent(x);
    c->setVisible(true);
    // Must be set before the filter call below, which refreshes the list through this field.
    x->component = c;
    if (view)
        object_method(view, _sym_setcontainedcomponent, x, c);
    refbar_filter_startswith(x, S(""));
}

void refbar_nothing(t_refbar *) {}

void *refbar_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_refbar *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->component = nullptr;
    // Cleared with component before jbox_new, because a failure there ends in refbar_free, which
    // reads one and deletes the other.
    x->sections = nullptr;
    if (jbox_new(&x->box, k_box_flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->contains[0] = x->startswith[0] = 0;
    x->selectedname = x->fontname = x->objectname = x->classnamespace = S("");
    x->scrollpos = 0;
    // Both atoms get a valid symbol, so the two-element attribute can be read before anything is
    // selected.
    atom_setsym(x->selecteditem, S(""));
    atom_setsym(x->selecteditem + 1, S(""));
    x->sections = new reflist::Sections;
    attr_dictionary_process(x, d);
    // Tested after the dictionary is read, because a saved value may itself be null or empty. The
    // lookup below needs the final namespace and object name, and if it finds nothing the list
    // starts empty.
    if (!x->classnamespace || !*x->classnamespace->s_name)
        x->classnamespace = S("box");
    if (t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(x->classnamespace, x->objectname))
        reflist::buildClassSections(*x->sections, info, x->classnamespace);
    jbox_ready(&x->box);
    return x;
}

void refbar_free(t_refbar *x)
{
    // The view deletes the component; it must not reach this box after now.
    if (x->component)
        x->component->forgetBox();
    x->component = nullptr;
    jbox_free(&x->box);
    // Null when jbox_new failed, which delete accepts.
    delete x->sections;
    x->sections = nullptr;
}

// The field at the offset must be a t_symbol pointer, since without a getter or setter the
// attribute reads and writes it directly.
void add_sym(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
}

}

extern "C" {

void refbar_initclass(void)
{
    if (s_class)
        return;
    objectinfo_initclass();
    t_class *c = class_new("refbar", fn_cast<method>(refbar_new), fn_cast<method>(refbar_free), sizeof(t_refbar),
                           nullptr, ATOM_VARARGS, 0);
    // refbar_new depends on this flag: it returns null when its arguments hold no dictionary.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_box_flags);
    class_addmethod(c, fn_cast<method>(jbox_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbar_dictionary_categories), "dictionary_categories", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbar_nothing), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbar_nothing), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbar_nothing), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbar_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbar_filter_contains), "perform_filter_contains", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(refbar_filter_startswith), "perform_filter_startswith", ATOM_DEFAULT_SYMBOL,
                    0);
    class_addmethod(c, fn_cast<method>(refbar_getcategories), "getcategories", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(refbar_scrolltocategory), "scrolltocategory", ATOM_PRIVATE, 0);
    add_sym(c, "selectedname", offsetof(t_refbar, selectedname));
    add_sym(c, "fontname", offsetof(t_refbar, fontname));
    class_addattr(c, attr_offset_new("scrollpos", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_refbar, scrollpos))));
    // Setting this attribute on a finished box only stores the name; the class's sections are
    // built in refbar_new alone.
    add_sym(c, "objectname", offsetof(t_refbar, objectname));
    add_sym(c, "classnamespace", offsetof(t_refbar, classnamespace));
    // The size of 2 matches the two atoms refbar_new fills in.
    class_addattr(c, attr_offset_array_new("selecteditem", _sym_atom, 2, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_refbar, selecteditem))));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 100. 100.");
    class_register(_sym_box, c);
    // Set only after registration, so the guard at the top sees a complete class.
    s_class = c;
}

}
