// The documentation the completion pop-up shows for a class or a candidate:
// descriptions, digests, icons, and the records of the class's arguments and
// attributes, all read from the class's reference information.
#include "ui/newobj/completion.h"

#include "database/help_open.h"
#include "database/refpage.h"
#include "ui/editing/editing_services.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/external.h"
#include "zov/nametab.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

// The text under the key (a symbol's name or a string's text), or null.
const char *text_of(t_dictionary *d, const char *key)
{
    const char *text = nullptr;
    return d && dictionary_getstring(d, gensym(key), &text) == ERR_NONE ? text : nullptr;
}

bool empty(const char *text)
{
    return !text || !*text;
}

t_dictionary *info_of(t_jbox *x, t_symbol *classname)
{
    return classname ? object_refpage_get_class_info_fromclassname_ex(jnewobj_completion_namespace(x), classname)
                     : nullptr;
}

// The entries of a dictionary of the reference information, in document
// order: each key with its dictionary, or null when the entry has none.
std::vector<std::pair<t_symbol *, t_dictionary *>> entries_of(t_dictionary *info, const char *key)
{
    std::vector<std::pair<t_symbol *, t_dictionary *>> out;
    t_object *held = nullptr;
    if (!info || dictionary_getdictionary(info, gensym(key), &held) != ERR_NONE || !held)
        return out;
    auto *d = reinterpret_cast<t_dictionary *>(held);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return out;
    for (long i = 0; i < n; ++i) {
        t_object *entry = nullptr;
        if (dictionary_getdictionary(d, keys[i], &entry) != ERR_NONE)
            entry = nullptr;
        out.emplace_back(keys[i], reinterpret_cast<t_dictionary *>(entry));
    }
    dictionary_freekeys(d, n, keys);
    return out;
}

template <typename Record>
Record *records_block(size_t n)
{
    return n ? static_cast<Record *>(sysmem_newptrclear(static_cast<t_ptr_size>(n * sizeof(Record)))) : nullptr;
}

}

extern "C" {

void jnewobj_getdescription(t_jbox *x, t_symbol *classname, void *, const char **description)
{
    t_dictionary *info = info_of(x, classname);
    if (!info || !description)
        return;
    const char *text = text_of(info, "description_xml");
    if (empty(text))
        text = text_of(info, "description");
    *description = text ? text : "";
}

void jnewobj_getnametextandicon(t_jbox *x, t_symbol *name, t_symbol *kind, const char **text, t_jsurface **icon)
{
    const char *digest = text_of(info_of(x, name), "digest");
    if (empty(digest) && name) {
        char file[512];
        if (nametab_filename(file, name))
            digest = text_of(info_of(x, gensym(file)), "digest");
    }
    if (text)
        *text = empty(digest) ? nullptr : digest;
    if (icon)
        *icon = kind ? zov_editing::editing_services_get().filekind_icon(kind) : nullptr;
}

long jnewobj_getargumentinfo(t_jbox *x, t_symbol *classname, long *count, t_newobj_argument_info **records)
{
    if (count)
        *count = 0;
    if (records)
        *records = nullptr;
    if (!classname)
        return 0;
    // Interface classes take no arguments worth offering.
    if (class_is_ui(class_findbyname_casefree(jnewobj_completion_namespace(x), classname)))
        return 1;
    t_dictionary *info = info_of(x, classname);
    if (!info || !dictionary_hasentry(info, gensym("objargs")))
        return 0;
    auto entries = entries_of(info, "objargs");
    auto *made = records_block<t_newobj_argument_info>(entries.size());
    if (!made)
        return 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto &[key, d] = entries[i];
        t_newobj_argument_info &r = made[i];
        r.name = key;
        r.optional = 1;
        if (!d)
            continue;
        r.fullname = text_of(d, "fullname");
        r.type = text_of(d, "type");
        r.digest = text_of(d, "digest");
        r.description = text_of(d, "description");
        t_atom_long optional = 0;
        dictionary_getdeflong(d, gensym("optional"), &optional, 0);
        r.optional = optional ? 1 : 0;
    }
    long n = static_cast<long>(entries.size());
    if (count)
        *count = n;
    if (records)
        *records = made;
    else
        sysmem_freeptr(made);
    return n;
}

long jnewobj_getattributeinfo(t_jbox *x, t_symbol *classname, long *count, t_newobj_attribute_info **records)
{
    if (count)
        *count = 0;
    if (records)
        *records = nullptr;
    std::vector<std::pair<t_symbol *, t_dictionary *>> kept;
    for (const auto &entry : entries_of(info_of(x, classname), "attributes")) {
        t_atom_long settable = 1;
        if (entry.second && dictionary_hasentry(entry.second, gensym("set")))
            dictionary_getdeflong(entry.second, gensym("set"), &settable, 1);
        if (settable != 0)
            kept.push_back(entry);
    }
    auto *made = records_block<t_newobj_attribute_info>(kept.size());
    if (!made)
        return 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        auto &[key, d] = kept[i];
        t_newobj_attribute_info &r = made[i];
        r.name = key;
        if (!d)
            continue;
        r.type = text_of(d, "type");
        r.description = text_of(d, "description");
        r.digest = text_of(d, "digest");
        t_atom_long size = 0;
        dictionary_getdeflong(d, gensym("size"), &size, 0);
        r.size = static_cast<long>(size);
        r.default_value = text_of(d, "default_value");
    }
    long n = static_cast<long>(kept.size());
    if (count)
        *count = n;
    if (records)
        *records = made;
    else
        sysmem_freeptr(made);
    return n;
}

}
