// The "obc" box: its sections from the object category data's filter,
// section states kept across refreshes and boxes, the category messages and
// the notifications its list sends.
#include "browsers/objects/obc.h"
#include "browsers/objects/obc_component.h"
#include "browsers/objects/objdata.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

using zov_browsers::obc_section;

namespace {

constexpr long k_box_flags = 67;

t_class *s_class = nullptr;
// Section name → open, shared by every box for the life of the process.
std::unordered_map<t_symbol *, char> *s_obc_opentab = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The vector holds raw pointers, so clearing it alone would leak the entries. Their records and
// digests are borrowed and stay.
void free_sections(std::vector<obc_section> &sections)
{
    for (obc_section &s : sections)
        for (t_objectinfo *e : s.items)
            object_free(e);
    sections.clear();
}

const obc_section *find_section(const t_obc *x, t_symbol *name)
{
    for (const obc_section &s : *x->categories)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Dropping const is legitimate because x was not const to begin with; both overloads thus share
// one search.
obc_section *find_section(t_obc *x, t_symbol *name)
{
    return const_cast<obc_section *>(find_section(static_cast<const t_obc *>(x), name));
}

void refresh_list(t_obc *x)
{
    if (!x->component)
        return;
    x->component->getList().updateContent();
    x->component->getList().repaint();
}

// Rebuilds all sections from one filter run. The old ones are kept aside until the new ones have
// taken over their flags, and only then are the old entries and the filter's result freed.
void obc_performfilter(t_obc *x, objdata_filterfn fn, void *data, long flags, long count, t_object **items)
{
    // Skipped on a component's first fill: saving then would write this box's flags over the
    // shared table before the states in it had been restored.
    if (x->component && !x->component->firstfill)
        zov_browsers::obc_savestates(x);
    hashtab *result = objdata_performfilter(fn, data, flags, count, items);
    std::vector<obc_section> previous;
    // Leaves the box's vector empty for the new sections while the old flags remain readable.
    previous.swap(*x->categories);
    long n = 0;
    t_symbol **keys = nullptr;
    if (result)
        hashtab_getkeys(result, &n, &keys);
    std::vector<t_objdata_category *> found;
    for (long i = 0; i < n; ++i) {
        t_objdata_category *c = nullptr;
        if (keys[i] && keys[i] != S("#owned") &&
            hashtab_lookup(result, keys[i], reinterpret_cast<void **>(&c)) == ERR_NONE && c)
            found.push_back(c);
    }
    // The key array is done with here, but the categories in found still belong to the result,
    // which therefore has to live until the sections are built.
    sysmem_freeptr(keys);
    std::stable_sort(found.begin(), found.end(), [](t_objdata_category *a, t_objdata_category *b) {
        // stable_sort needs a strict order, where nothing comes before itself. Asking both ways
        // ensures that: if the function gives a yes in both directions, the two count as equal and
        // keep their relative order.
        return objdata_categoryname_sort(a, b) != 0 && objdata_categoryname_sort(b, a) == 0;
    });
    for (t_objdata_category *c : found) {
        // A category not seen before starts open and showing all its items; the flags of an old
        // section with the same name replace these.
        obc_section s{c->name, {}, 1, 1, 0, 0};
        for (const obc_section &old : previous)
            if (old.name == c->name) {
                s.open = old.open;
                s.showsall = old.showsall;
            }
        const t_atom_long size = c->objects ? linklist_getsize(c->objects) : 0;
        for (t_atom_long k = 0; k < size; ++k) {
            auto *record = static_cast<t_dictionary *>(linklist_getindex(c->objects, k));
            t_symbol *name = nullptr, *digest = nullptr;
            if (!record || dictionary_getsym(record, S("name"), &name) != ERR_NONE || !name)
                continue;
            if (dictionary_getsym(record, S("digest"), &digest) != ERR_NONE)
                digest = nullptr;
            t_objectinfo *e = objectinfo_new(name, _sym_box, S("object"));
            if (!e)
                continue;
            e->dragrole = S("object");
            // An empty digest is stored as null, which is what makes the list look for one in the
            // reference pages.
            e->digest = digest && *digest->s_name ? digest : nullptr;
            e->record = record;
            s.items.push_back(e);
            ++s.filled;
        }
        // Counts the entries made, not the records offered: three records of which one has no name
        // give 2.
        s.itemcount = static_cast<long>(s.items.size());
        x->categories->push_back(std::move(s));
    }
    x->count = static_cast<long>(x->categories->size());
    free_sections(previous);
    if (result)
        objdata_freefilter(result);
    if (x->component) {
        x->component->getList().updateContent();
        // From the next run on, the states on show are saved first. On this first run the shared
        // table has the last word over flags carried from the old sections.
        x->component->firstfill = false;
        zov_browsers::obc_restorestates(x);
        x->component->getList().repaint();
    }
}

// The array is allocated here and not kept, so releasing it with sysmem_freeptr falls to the
// caller. With no sections the results are 0 and null.
void obc_getcategories(t_obc *x, long *count, t_symbol ***names)
{
    *count = 0;
    *names = nullptr;
    if (x->categories->empty())
        return;
    *names = static_cast<t_symbol **>(sysmem_newptr(static_cast<long>(x->categories->size() * sizeof(t_symbol *))));
    for (const obc_section &s : *x->categories)
        (*names)[(*count)++] = s.name;
}

void obc_scrolltocategory(t_obc *x, t_symbol *name)
{
    obc_section *s = name ? find_section(x, name) : nullptr;
    if (s && x->component)
        x->component->getList().scrollToSectionHeader(s);
}

void obc_getname(t_obc *x, t_symbol **name)
{
    if (name)
        *name = x->selectedname;
}

// The empty name opens all sections. A known name opens that section, closes the others and
// scrolls to it; an unknown name or null changes nothing.
void obc_disclosecategory(t_obc *x, t_symbol *name)
{
    if (!name)
        return;
    auto *model = x->component ? dynamic_cast<ObjectsByCategory *>(x->component->getList().getModel()) : nullptr;
    // With a model, each change also tells the box's listeners "countchanged"; without one only
    // the flag is set, silently.
    auto set_open = [&](obc_section &s, bool open) {
        if (model)
            model->sectionSetOpen(&s, open);
        else
            s.open = open ? 1 : 0;
    };
    if (name == _sym_nothing) {
        for (obc_section &s : *x->categories)
            set_open(s, true);
    } else {
        obc_section *chosen = find_section(x, name);
        if (!chosen)
            return;
        for (obc_section &s : *x->categories)
            set_open(s, &s == chosen);
        // Must precede the scroll, since opening and closing sections moves the rows the list
        // scrolls to.
        refresh_list(x);
        obc_scrolltocategory(x, name);
        return;
    }
    refresh_list(x);
}

// Takes one row per section off the list's total: 25 rows with 4 sections give 21.
long obc_count(t_obc *x)
{
    if (!x->component)
        return 0;
    return static_cast<long>(x->component->getList().getNumRows() - x->count);
}

void obc_newpatcherview(t_obc *x, t_object *view)
{
    auto *c = new ObjectsByCategoryComponent(x);
    c->setVisible(true);
    x->component = c;
    if (view)
        object_method(view, _sym_setcontainedcomponent, x, c);
}

// The view deletes the component.
void obc_freepatcherview(t_obc *x, t_object *)
{
    if (!x->component)
        return;
    zov_browsers::obc_savestates(x);
    // The component can live on until the view deletes it, so it has to drop its pointer to the
    // box before the box drops its own.
    x->component->forgetBox();
    x->component = nullptr;
}

void obc_nothing(t_obc *, t_object *) {}

void *obc_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = static_cast<t_obc *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Set before jbox_new because the failure path frees the object, and obc_free tests these
    // pointers.
    x->component = nullptr;
    x->categories = nullptr;
    x->count = 0;
    if (jbox_new(&x->box, k_box_flags, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->selectedname = _sym_nothing;
    x->fontname = _sym_nothing;
    x->dragrole = S("object");
    x->scrollpos = 0;
    x->categories = new std::vector<obc_section>;
    // Comes after the defaults so that values from the dictionary replace them, and after the
    // vector exists, which most methods here use without a null test.
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

void obc_free(t_obc *x)
{
    if (x->component)
        x->component->forgetBox();
    x->component = nullptr;
    if (x->categories) {
        free_sections(*x->categories);
        delete x->categories;
        x->categories = nullptr;
    }
    jbox_free(&x->box);
}

// With neither getter nor setter given, the attribute works directly on the field at this offset;
// setting "selectedname" from the list is thus what obc_getname returns.
void add_sym(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_new(name, _sym_symbol, 0, nullptr, nullptr, static_cast<long>(offset)));
}

}

namespace zov_browsers {

void obc_notify_listeners(t_obc *x, const char *message, t_symbol *data)
{
    object_notify(x, S(message), data);
}

// Symbols are unique per string, so the pointer serves as key. Names not among the current
// sections keep their earlier entries, and a section that a filter hides for a while can get its
// state back.
void obc_savestates(t_obc *x)
{
    if (!s_obc_opentab)
        s_obc_opentab = new std::unordered_map<t_symbol *, char>;
    for (const obc_section &s : *x->categories)
        (*s_obc_opentab)[s.name] = s.open;
}

void obc_restorestates(t_obc *x)
{
    auto *model = x->component ? dynamic_cast<ObjectsByCategory *>(x->component->getList().getModel()) : nullptr;
    if (!model || !s_obc_opentab)
        return;
    for (obc_section &s : *x->categories) {
        const int saved = obc_savedopen(s.name);
        // A name the table lacks gives -1 and leaves the section's flag as it is.
        if (saved >= 0)
            model->sectionSetOpen(&s, saved != 0);
    }
}

int obc_savedopen(t_symbol *name)
{
    if (!s_obc_opentab)
        return -1;
    auto it = s_obc_opentab->find(name);
    return it == s_obc_opentab->end() ? -1 : it->second;
}

}

extern "C" {

void obc_initclass(void)
{
    if (s_class)
        return;
    objectinfo_initclass();
    t_class *c = class_new("obc", fn_cast<method>(obc_new), fn_cast<method>(obc_free), sizeof(t_obc), nullptr,
                           ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(jbox_notify), "notify"},
        {fn_cast<method>(obc_nothing), "patcherview_vis"},
        {fn_cast<method>(obc_nothing), "patcherview_invis"},
        {fn_cast<method>(obc_newpatcherview), "newpatcherview"},
        {fn_cast<method>(obc_freepatcherview), "freepatcherview"},
        {fn_cast<method>(obc_getcategories), "getcategories"},
        {fn_cast<method>(obc_scrolltocategory), "scrolltocategory"},
        {fn_cast<method>(obc_getname), "getname"},
        {fn_cast<method>(obc_performfilter), "performfilter"},
        {fn_cast<method>(obc_disclosecategory), "disclosecategory"},
        {fn_cast<method>(obc_count), "count"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
    add_sym(c, "selectedname", offsetof(t_obc, selectedname));
    add_sym(c, "fontname", offsetof(t_obc, fontname));
    add_sym(c, "dragrole", offsetof(t_obc, dragrole));
    class_addattr(c, attr_offset_new("scrollpos", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_obc, scrollpos))));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 100. 100.");
    class_register(_sym_box, c);
    s_class = c;
}

}
