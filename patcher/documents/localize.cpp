// The interface-text table: class symbol to key symbol to text symbol.
#include "patcher/documents/localize.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <optional>
#include <unordered_map>

namespace {

using class_texts = std::unordered_map<t_symbol *, t_symbol *>;

// Exists only once start-up found the "interfaces" folder. Filled and read
// on the main thread.
std::optional<std::unordered_map<t_symbol *, class_texts>> s_table;

t_dictionary *dictionary_of(const t_atom &a)
{
    if (atom_gettype(&a) != ATOM_OBJECT)
        return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(&a));
    return o && object_valid(o) && object_classname(o) == gensym("dictionary") ? reinterpret_cast<t_dictionary *>(o)
                                                                               : nullptr;
}

// The dictionaries of an array entry, in order.
template <typename F>
void each_dictionary(t_dictionary *d, const char *key, F f)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0)
        return;
    for (long i = 0; i < ac; ++i)
        if (t_dictionary *entry = dictionary_of(av[i]))
            f(entry);
}

t_symbol *symbol_entry(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym(key), &s) == 0 ? s : nullptr;
}

} // namespace

extern "C" {

void localize_init(void)
{
    short folder = 0;
    if (path_sysnameinpath("interfaces", &folder) != 0)
        return;
    s_table.emplace();
    if (path_exists(folder, "zovelements.json"))
        localize_interface_fromjsonfile("zovelements.json", folder);
}

t_zov_err localize_lookupstring(t_symbol *cls, t_symbol *key, t_symbol **text)
{
    if (s_table) {
        auto c = s_table->find(cls);
        if (c != s_table->end()) {
            auto k = c->second.find(key);
            if (k != c->second.end()) {
                if (text)
                    *text = k->second;
                return 0;
            }
        }
    }
    if (text)
        *text = key;
    return -1;
}

t_zov_err localize_interface_fromjsonfile(const char *name, short path)
{
    if (!s_table)
        return -1;
    t_dictionary *d = nullptr;
    if (t_zov_err err = dictionary_read(name, path, &d))
        return err;
    each_dictionary(d, "zovelements", localize_class_fromdictionary);
    object_free(d);
    return 0;
}

// An element without "label" stores nothing, so its key looks up as
// itself unless an earlier element gave it a text.
void localize_class_fromdictionary(t_dictionary *entry)
{
    t_symbol *cls = entry && s_table ? symbol_entry(entry, "class") : nullptr;
    if (!cls)
        return;
    class_texts &texts = (*s_table)[cls] = class_texts{};
    each_dictionary(entry, "elements", [&texts](t_dictionary *element) {
        t_symbol *id = symbol_entry(element, "id");
        t_symbol *label = id ? symbol_entry(element, "label") : nullptr;
        if (label)
            texts[id] = symbol_tr(label);
    });
}

}
