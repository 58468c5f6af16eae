// The Tarn operator owners and the Pexo object owner: no database pass;
// the class names of the served name space, in tabs from the compiler's
// operator dictionary (Tarn) or reference dictionary (Pexo).
#include "browsers/categories/operator_categoryowners.h"

#include "browsers/categories/categoryowner_helpers.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/refpage.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Lists and searches the class names of a name space without running an SQL statement.
// internal_finalize gathers the sorted names, then sends finalize_categories, which builds the
// category list and its tabs. From there internal_ouc_dictionary turns a chosen tab into a filter,
// internal_query stores filter and typed text in the owner, internal_results collects the matching
// names and internal_nthresult hands them out by row. The order matters, because the later steps
// read owner fields that the earlier ones filled. Tarn and Pexo share this path and part only
// where which is tested.
enum e_internal { INTERNAL_TARN_DSP = 0, INTERNAL_TARN_VDR = 1, INTERNAL_PEXO = 2 };

// The memory comes from object_alloc, so the containers are held by pointer, made with new in
// internal_categoryowner_new and deleted in internal_free. ob must stay the first member, since
// the owner is cast to and from t_object.
struct t_internal_categoryowner {
    t_object ob;
    long rowheight, detailsheight;
    t_symbol *label, *description, *omnistring, *prefix, *kind;
    std::vector<t_symbol *> *categorynames;
    long categorycount;
    // Keys are ordered by symbol address, not by name, while the set keeps the class names of a
    // category unique and sorted.
    std::map<t_symbol *, std::set<std::string>> *groups; // Pexo
    t_dictionary *tabs;
    char basedone;
    char multiselect;
    std::vector<t_symbol *> *classnames;
    long namecount;
    // An empty symbol in selcategory means no category is chosen, and an empty querytext matches
    // every name.
    t_symbol *classnamespace, *cmd, *selcategory, *querytext;
    std::vector<t_symbol *> *resultnames;
    // 0 stands for the "All" tab, 1 for "Recent", and -1 for a filter without an "enum" entry, as
    // a category tab gives.
    long selenum;
    t_dictionary *recentdrags;
    long which; // e_internal
};

using owner = t_internal_categoryowner;

struct internal_kind {
    const char *classname, *command, *label, *description;
};

// The rows must keep the order of e_internal: the same index picks the row here, the class in
// s_classes and the value stored in which.
const internal_kind k_kinds[] = {
    {"tarnop_dsp_categoryowner", "browsetarnop_dsp", "Operators", "Tarn DSP Operators"},
    {"tarnop_vdr_categoryowner", "browsetarnop_vdr", "Operators", "Tarn Vidra Operators"},
    {"pexo_categoryowner", "browsepexo", "Objects", "Pexo Objects"},
};
t_class *s_classes[3] = {nullptr, nullptr, nullptr};

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A dictionary bound to the symbol, or none.
t_dictionary *bound_dictionary(t_symbol *name)
{
    // The class name is checked before the cast, because any kind of object may be bound to a
    // symbol. Comparing pointers is enough, as gensym gives one symbol per string.
    auto *thing = name ? static_cast<t_object *>(name->s_thing) : nullptr;
    return thing && object_classname(thing) == S("dictionary") ? reinterpret_cast<t_dictionary *>(thing) : nullptr;
}

// Gives the keys in the dictionary's own order, or an empty list for a null dictionary or a failed
// call.
std::vector<t_symbol *> keys_of(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<t_symbol *> out;
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE) {
        // The symbols are copied out first, because the key array goes back to the dictionary
        // right after.
        out.assign(keys, keys + n);
        dictionary_freekeys(d, n, keys);
    }
    return out;
}

// Null for a null dictionary, a missing key or an entry that is no dictionary, so lookups can be
// chained without a test between them.
t_dictionary *sub_dictionary(t_dictionary *d, t_symbol *key)
{
    t_object *sub = nullptr;
    return d && dictionary_getdictionary(d, key, &sub) == ERR_NONE ? reinterpret_cast<t_dictionary *>(sub) : nullptr;
}

// Replaces tabs, names and count together. internal_ouc_dictionary maps a tab number to a position
// in categorynames, so the list has to keep the order in which the tabs were built.
void set_tabs(owner *x, const std::vector<t_symbol *> &categories)
{
    std::vector<t_dictionary *> named;
    for (t_symbol *c : categories)
        named.push_back(categoryowner_treetab(c, nullptr));
    // Finalizing can happen more than once, so the tabs of the previous pass are freed before the
    // pointer is overwritten.
    if (x->tabs)
        object_free(x->tabs);
    x->tabs = categoryowner_treetabs(named);
    *x->categorynames = categories;
    x->categorycount = static_cast<long>(categories.size());
}

// The count and array sent with the message are ignored. Pexo reads x->classnames instead, which
// internal_finalize must have filled before.
void internal_finalize_categories(owner *x, long, t_symbol **)
{
    if (x->which != INTERNAL_PEXO) {
        t_dictionary *operators = bound_dictionary(x->classnamespace);
        if (!operators) {
            object_error(&x->ob, "can't get operator dictionary");
            return;
        }
        // For Tarn the top-level keys are the categories, kept in dictionary order. Their class
        // names are not copied here but looked up again in internal_results.
        set_tabs(x, keys_of(operators));
        return;
    }
    x->groups->clear();
    if (t_dictionary *refs = bound_dictionary(S("##pexo_refdict##")))
        for (t_symbol *name : *x->classnames) {
            t_symbol *category = nullptr;
            t_dictionary *entry = sub_dictionary(refs, name);
            // A class without an entry or with an empty category gets no group and shows up only
            // among the ungrouped names. As no group has an empty name, looking up the empty
            // selcategory later finds none.
            if (entry && dictionary_getsym(entry, S("category"), &category) == ERR_NONE && category &&
                *category->s_name)
                (*x->groups)[category].insert(name->s_name);
        }
    std::vector<t_symbol *> categories;
    for (const auto &[category, names] : *x->groups)
        categories.push_back(category);
    // The map yields its keys by address, which can differ from run to run, so the tabs are put in
    // name order here.
    std::sort(categories.begin(), categories.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    set_tabs(x, categories);
}

// A null statement means there are no rows to wait for; the names come from internal_finalize
// instead, which is why internal_baseresult is empty.
void *internal_basequery(owner *, long, void *)
{
    return nullptr;
}

void internal_baseresult(owner *, long, long, long, char **) {}

// Acts only on a non-zero done. It rebuilds the list from scratch, so a repeated call leaves no
// duplicates of the earlier names.
long internal_finalize(owner *x, long done)
{
    if (!done)
        return 0;
    long n = 0;
    t_symbol **names = nullptr;
    x->classnames->clear();
    if (class_namespace_getclassnames(x->classnamespace, &n, &names) == ERR_NONE && names) {
        for (long i = 0; i < n; ++i)
            if (names[i] && names[i] != S("newobj"))
                x->classnames->push_back(names[i]);
        sysmem_freeptr(names);
    }
    std::sort(x->classnames->begin(), x->classnames->end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    x->namecount = static_cast<long>(x->classnames->size());
    x->basedone = 1;
    // Sent last, since the handler works on the finished, sorted classnames.
    object_method(&x->ob, S("finalize_categories"), reinterpret_cast<void *>(x->namecount), x->classnames->data());
    return 0;
}

// Hands out a clone, so set_tabs and internal_free can free x->tabs without touching what the
// receiver holds. Gives null while no tabs are built.
void internal_filtertab(owner *x, t_dictionary **tabs)
{
    *tabs = x->tabs ? dictionary_clone(x->tabs) : nullptr;
}

// The first two tabs are fixed, so categories start at tab 2: tab 3 gives categorynames[1]. A tab
// past the last category leaves the filter empty, which internal_query reads as no restriction.
void internal_ouc_dictionary(owner *x, long tab, long, t_dictionary **filter)
{
    *filter = dictionary_new();
    if (tab == 0 || tab == 1)
        dictionary_appendlong(*filter, S("enum"), tab);
    else if (tab - 2 < x->categorycount)
        dictionary_appendsym(*filter, S("category"), (*x->categorynames)[static_cast<size_t>(tab - 2)]);
}

// Only records the request and returns no statement; internal_results does the matching from the
// stored fields.
void *internal_query(owner *x, t_symbol *text, t_dictionary *filter, void *)
{
    x->querytext = text ? text : S("");
    x->selenum = -1;
    x->selcategory = S("");
    t_symbol *category = nullptr;
    t_atom_long which = 0;
    // A category wins over "enum"; with neither, selcategory stays empty and selenum stays -1, so
    // the search covers all class names.
    if (filter && dictionary_getsym(filter, S("category"), &category) == ERR_NONE && category)
        x->selcategory = category;
    else if (filter && dictionary_getlong(filter, S("enum"), &which) == ERR_NONE)
        x->selenum = static_cast<long>(which);
    x->recentdrags = categoryowner_getrecentdrags(x->cmd, x->classnamespace);
    return nullptr;
}

void internal_results(owner *x, long *count, long *fields)
{
    std::vector<t_symbol *> candidates;
    if (x->which != INTERNAL_PEXO) {
        t_dictionary *operators = bound_dictionary(x->classnamespace);
        if (!operators) {
            object_error(&x->ob, "can't get operator dictionary");
            return;
        }
        // With no category, or one the operator dictionary lacks, the search falls back to the
        // full class list.
        t_dictionary *group = *x->selcategory->s_name ? sub_dictionary(operators, x->selcategory) : nullptr;
        candidates = group ? keys_of(group) : *x->classnames;
    } else {
        const auto group = x->groups->find(x->selcategory);
        if (group != x->groups->end())
            for (const std::string &name : group->second)
                candidates.push_back(S(name.c_str()));
        else
            candidates = *x->classnames;
    }
    const char *text = x->querytext ? x->querytext->s_name : "";
    const size_t length = std::strlen(text);
    x->resultnames->clear();
    for (t_symbol *name : candidates) {
        // Matching is case-sensitive. Up to two characters must start the name, and from three on
        // they may stand anywhere: "ca" finds "cartopol" but not "scale", while "cal" finds
        // "scale".
        const bool found = !length || !std::strncmp(name->s_name, text, length) ||
                           (length > 2 && std::strstr(name->s_name, text));
        if (!found)
            continue;
        // On the "Recent" tab a name must also be among the recent drags; without such a
        // dictionary the tab is empty.
        if (x->selenum == 1 && !(x->recentdrags && dictionary_hasentry(x->recentdrags, name)))
            continue;
        x->resultnames->push_back(name);
    }
    *count = static_cast<long>(x->resultnames->size());
    *fields = 1;
}

void internal_nthresult(owner *x, long row, char **fields)
{
    // A row outside the results leaves fields untouched. The string belongs to the symbol and must
    // not be written to, despite the cast.
    if (row >= 0 && row < static_cast<long>(x->resultnames->size()))
        fields[0] = const_cast<char *>((*x->resultnames)[static_cast<size_t>(row)]->s_name);
}

void internal_filter(owner *, long, long count, char **fields, t_dictionary *, char *displayname, char *skip,
                     t_dictionary **metadata, t_symbol **kind)
{
    *skip = 0;
    std::snprintf(displayname, k_categoryowner_displayname_max, "%s", count > 0 && fields[0] ? fields[0] : "");
    *kind = S("object");
    *metadata = dictionary_new();
}

void internal_makedetails(owner *x, t_dictionary *result, char **text, char *mustfree)
{
    *mustfree = 0;
    t_symbol *name = nullptr;
    dictionary_getsym(result, S("filename"), &name);
    const char *digest = nullptr;
    if (x->which != INTERNAL_PEXO) {
        if (t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(x->classnamespace, name))
            dictionary_getstring(info, S("digest"), &digest);
    } else if (!name) {
        // text takes a writable char pointer, so a string literal won't do, and static storage
        // keeps the empty string valid after the return.
        static char s_empty[1] = "";
        *text = s_empty;
        return;
    } else if (t_dictionary *entry = sub_dictionary(bound_dictionary(x->classnamespace), name)) {
        dictionary_getstring(entry, S("digest"), &digest);
    }
    *text = const_cast<char *>(categoryowner_makemoduledetails(name ? name->s_name : "", digest));
}

// The containers are raw pointers in a C-style object, so nothing else would destroy them.
void internal_free(owner *x)
{
    if (x->tabs)
        object_free(x->tabs);
    delete x->categorynames;
    delete x->groups;
    delete x->classnames;
    delete x->resultnames;
}

// Runs once per kind; the test on s_classes keeps a second call from registering the class again.
void register_kind(long which)
{
    if (s_classes[which])
        return;
    const internal_kind &k = k_kinds[which];
    // The three kinds share one constructor, which tells them apart by the command it is given.
    t_class *c = class_new(k.classname, fn_cast<method>(internal_categoryowner_new), fn_cast<method>(internal_free),
                           sizeof(owner), nullptr, 0);
    categoryowner_addmethods(c, {{"filtertab", fn_cast<method>(internal_filtertab)},
                                 {"ouc_dictionary", fn_cast<method>(internal_ouc_dictionary)},
                                 {"basequery", fn_cast<method>(internal_basequery)},
                                 {"baseresult", fn_cast<method>(internal_baseresult)},
                                 {"finalize", fn_cast<method>(internal_finalize)},
                                 {"query", fn_cast<method>(internal_query)},
                                 {"filter", fn_cast<method>(internal_filter)},
                                 {"nthresult", fn_cast<method>(internal_nthresult)},
                                 {"finalize_categories", fn_cast<method>(internal_finalize_categories)},
                                 {"results", fn_cast<method>(internal_results)},
                                 {"makedetails", fn_cast<method>(internal_makedetails)}});
    categoryowner_addattr(c, "rowheight", _sym_long, offsetof(owner, rowheight));
    categoryowner_addattr(c, "detailsheight", _sym_long, offsetof(owner, detailsheight));
    for (auto [name, offset] : {std::pair{"label", offsetof(owner, label)}, {"prefix", offsetof(owner, prefix)},
                                {"description", offsetof(owner, description)},
                                {"omnistring", offsetof(owner, omnistring)}, {"kind", offsetof(owner, kind)}})
        categoryowner_addattr(c, name, _sym_symbol, offset);
    categoryowner_addattr(c, "multiselect", _sym_char, offsetof(owner, multiselect));
    // These class defaults are what internal_categoryowner_new reads back for label and
    // description.
    categoryowner_setdefault(c, "label", k.label);
    categoryowner_setdefault(c, "description", k.description);
    class_register(_sym_nobox, c);
    s_classes[which] = c;
    categoryowner_addcreator(S(k.command), internal_categoryowner_new);
}

}

extern "C" {

void tarnop_dsp_categoryowner_initclass(void)
{
    register_kind(INTERNAL_TARN_DSP);
}

void tarnop_vdr_categoryowner_initclass(void)
{
    register_kind(INTERNAL_TARN_VDR);
}

void pexo_categoryowner_initclass(void)
{
    register_kind(INTERNAL_PEXO);
}

// Finds the kind by its command. An unknown command, or one whose class is not registered yet,
// gives null, so the matching initclass function has to run first.
t_object *internal_categoryowner_new(t_symbol *command, t_symbol *classnamespace)
{
    for (long i = 0; i < 3; ++i) {
        if (command != S(k_kinds[i].command) || !s_classes[i])
            continue;
        auto *x = static_cast<owner *>(object_alloc(s_classes[i]));
        if (!x)
            return nullptr;
        x->which = i;
        x->rowheight = 20;
        x->detailsheight = 40;
        // Their own names: these labels are not translated.
        x->label = categoryowner_getdefault(&x->ob, "label");
        x->description = categoryowner_getdefault(&x->ob, "description");
        x->omnistring = x->prefix = x->kind = S("");
        x->categorynames = new std::vector<t_symbol *>;
        x->groups = new std::map<t_symbol *, std::set<std::string>>;
        x->classnames = new std::vector<t_symbol *>;
        x->resultnames = new std::vector<t_symbol *>;
        x->classnamespace = classnamespace ? classnamespace : S("");
        x->cmd = command;
        x->selcategory = x->querytext = S("");
        x->selenum = 0;
        return &x->ob;
    }
    return nullptr;
}

}
