/*
 * Runs one file database query per category and shows the results as a box in patcher views. The
 * first box created pays for the queries; later ones find the sections in s_categories and add
 * only their own filter text, selection and scroll position. A filter message stores its text in
 * the box, applies it to the shared sections and then refreshes the box's list, if a view has made
 * one. querylist_initclass has to run first, since querylist_new allocates from s_class.
 */
#include "ui/sidebars/gui/querylist.h"
#include "ui/sidebars/gui/querylist_model.h"

#include "core/object/messages/dispatch.h"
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

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

t_class *s_class = nullptr;
// Built with the first box, shared by all and kept for the process.
reflist::Sections *s_categories = nullptr;

constexpr long k_box_flags = 67;

// Each string is at once the query kind, the section key and the label, and their order is the
// order of the sections. fill_category compares the pfft and poly names by text, so a change to
// either must be made there too.
const char *const k_categories[] = {"objects",          "abstractions",      "dsp code generator",
                                    "vidra code generator", "vidra abstractions", "sonra abstractions",
                                    "poly abstractions", "pfft abstractions", "clippings",
                                    "patchers",         "dova",              "midi",
                                    "audio"};

// Symbols are interned, so the same text gives the same pointer; this is why keys and kinds can be
// compared with ==.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// If the query object can't be made or the query fails, the category stays empty but keeps its
// place among the sections.
void fill_category(reflist::Section &category)
{
    auto *query = static_cast<t_object *>(object_new(_sym_nobox, S("querykind"), category.key));
    if (!query)
        return;
    long count = 0;
    t_symbol **names = nullptr, **kinds = nullptr;
    const t_zov_err answered = static_cast<t_zov_err>(
        reinterpret_cast<intptr_t>(object_method(query, S("execute"), &count, &names, &kinds)));
    if (answered == ERR_NONE && names) {
        const bool pfft = category.key == S("pfft abstractions"), poly = category.key == S("poly abstractions");
        for (long i = 0; i < count; ++i) {
            // The two patcher categories override the kind the query returned: an entry of "poly
            // abstractions" becomes "poly_patcher", which QueryList::getSectionItem later maps to
            // the patcher icon. Elsewhere a missing kinds array gives a null kind.
            t_symbol *kind = pfft ? S("pfft_patcher") : poly ? S("poly_patcher") : kinds ? kinds[i] : nullptr;
            if (t_objectinfo *e = objectinfo_new(names[i], nullptr, kind))
                category.items.push_back(e);
        }
    }
    // Both arrays are freed here whether or not the query succeeded; the symbols they point to are
    // left alone.
    sysmem_freeptr(names);
    sysmem_freeptr(kinds);
    object_free(query);
}

void build_categories()
{
    if (s_categories)
        return;
    s_categories = new reflist::Sections;
    for (const char *name : k_categories) {
        reflist::Section &c = s_categories->add(S(name), S(name));
        c.open = 0;
        fill_category(c);
    }
}

void update_list(t_querylist *x)
{
    if (x->component) {
        x->component->getList().updateContent();
        x->component->getList().repaint();
    }
}

// strncpy writes no terminator when the text fills the count, so the last byte is set by hand and
// the field needs filterLength + 1 bytes. Longer text is cut; a null symbol counts as empty.
void keep_filter(char *field, t_symbol *s)
{
    std::strncpy(field, s ? s->s_name : "", reflist::filterLength);
    field[reflist::filterLength] = 0;
}

void querylist_filter_contains(t_querylist *x, t_symbol *s)
{
    keep_filter(x->contains, s);
    if (s_categories)
        reflist::filterNameContains(*s_categories, x->contains);
    update_list(x);
}

void querylist_filter_startswith(t_querylist *x, t_symbol *s)
{
    keep_filter(x->startswith, s);
    if (s_categories)
        reflist::filterStartsWith(*s_categories, x->startswith);
    update_list(x);
}

// The caller receives a newly allocated array and the job of freeing it. With no categories it
// still asks for room for one pointer, so the request is never for zero bytes.
void querylist_getcategories(t_querylist *, long *count, t_symbol ***names)
{
    if (!count || !names)
        return;
    const size_t n = s_categories ? s_categories->size() : 0;
    *count = static_cast<long>(n);
    *names = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * (n ? n : 1))));
    for (size_t i = 0; *names && i < n; ++i)
        (*names)[i] = (*s_categories)[i].key;
}

void querylist_scrolltocategory(t_querylist *x, t_symbol *name)
{
    reflist::Section *c = s_categories && name ? s_categories->find(name) : nullptr;
    if (c && x->component)
        x->component->getList().scrollToSectionHeader(c);
}

void querylist_newpatcherview(t_querylist *x, t_object *view)
{
    auto *c = new QueryListComponent(x);
    c->setVisible(true);
    // Recorded before the filter call below, because update_list reaches the list through this
    // field; that call also gives the new list its first refresh.
    x->component = c;
    if (view)
        object_method(view, _sym_setcontainedcomponent, x, c);
    querylist_filter_startswith(x, S(""));
}

void querylist_nothing(t_querylist *) {}

void *querylist_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_querylist *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Cleared before jbox_new, because a failure there goes through object_free to querylist_free,
    // which reads this field.
    x->component = nullptr;
    if (jbox_new(&x->box, k_box_flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->contains[0] = x->startswith[0] = 0;
    x->selectedname = x->fontname = S("");
    x->scrollpos = 0;
    build_categories();
    // Runs after the defaults above are set, so values saved in the dictionary replace them.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

// The component can outlive the box, so it drops its pointer before the box goes. The shared
// categories stay for other boxes.
void querylist_free(t_querylist *x)
{
    if (x->component)
        x->component->forgetBox();
    x->component = nullptr;
    jbox_free(&x->box);
}

}

const reflist::Sections *querylist_categories()
{
    return s_categories;
}

extern "C" {

void querylist_initclass(void)
{
    if (s_class)
        return;
    objectinfo_initclass();
    t_class *c = class_new("querylist", fn_cast<method>(querylist_new), fn_cast<method>(querylist_free),
                           sizeof(t_querylist), nullptr, ATOM_VARARGS, 0);
    // Asks for creation with a dictionary; querylist_new returns null without one.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, k_box_flags);
    class_addmethod(c, fn_cast<method>(jbox_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querylist_nothing), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querylist_nothing), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querylist_nothing), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querylist_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querylist_filter_contains), "perform_filter_contains", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(querylist_filter_startswith), "perform_filter_startswith",
                    ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(querylist_getcategories), "getcategories", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querylist_scrolltocategory), "scrolltocategory", ATOM_PRIVATE, 0);
    // With no getter or setter, values go straight to the field at this offset, so the attribute's
    // type must match the field's: symbol for a t_symbol pointer, float64 for the double
    // scrollpos.
    class_addattr(c, attr_offset_new("selectedname", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_querylist, selectedname))));
    class_addattr(c, attr_offset_new("fontname", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_querylist, fontname))));
    class_addattr(c, attr_offset_new("scrollpos", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_querylist, scrollpos))));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 100. 100.");
    class_register(_sym_box, c);
    s_class = c;
}

}
