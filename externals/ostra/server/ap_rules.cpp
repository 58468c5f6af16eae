/*
 * Parses the JSON rules and copies those whose pattern fits a class name into four tables keyed by
 * class symbol, from which the query functions at the end read. Where several rules match, a later
 * one replaces accessors, profile entries and flags set earlier, while buddy lists grow. The
 * queries load nothing themselves, so a class must be loaded before its entries can be found.
 */
#include "ap_rules.h"

#include "zov/object.h"

#include <fnmatch.h>
#include <jansson.h>

#include <cstdio>
#include <fstream>
#include <sstream>

// The "!" applies to the whole list, not to its first alternative: "!a*|b" accepts "c" but refuses
// both "abc" and "b".
bool ap_pattern_matches(const char *pattern, const char *classname)
{
    std::string rest(pattern);
    bool negate = !rest.empty() && rest[0] == '!';
    if (negate)
        rest.erase(0, 1);
    bool matched = false;
    size_t start = 0;
    while (!matched) {
        // For "a|b" the first pass takes "a" and moves start to 2; the second finds no bar, takes
        // the rest and ends the loop.
        size_t bar = rest.find('|', start);
        std::string alternative = rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        matched = fnmatch(alternative.c_str(), classname, 0) == 0;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return matched != negate;
}

// Answers null without a lookup function and for a name that is missing or not a string, so a
// triple of one name leaves the other two accessors null.
static void *rules_function(const ap_profiles *x, json_t *name)
{
    if (!x->lookup || !json_is_string(name))
        return nullptr;
    return x->lookup(gensym(json_string_value(name)));
}

// Position decides the type: count, values, set. A name in the wrong place would be cast to the
// wrong signature. A later triple replaces the whole earlier one, nulls included.
static void rules_apply_special(ap_profiles *x, t_symbol *cls, json_t *special)
{
    const char *attr;
    json_t *triple;
    json_object_foreach(special, attr, triple) {
        if (!json_is_array(triple))
            continue;
        ap_accessors a;
        a.count = (HLXParamCountFunc)rules_function(x, json_array_get(triple, 0));
        a.values = (HLXParamValuesFunc)rules_function(x, json_array_get(triple, 1));
        a.set = (HLXParamSetFunc)rules_function(x, json_array_get(triple, 2));
        x->special[cls][gensym(attr)] = a;
    }
}

// Appends to the list without looking for duplicates, so two matching rules that name the same
// buddy leave it there twice.
static void rules_apply_buddies(ap_profiles *x, t_symbol *cls, json_t *buddies)
{
    const char *attr;
    json_t *names;
    json_object_foreach(buddies, attr, names) {
        if (!json_is_array(names))
            continue;
        std::vector<t_symbol *> &list = x->buddies[cls][gensym(attr)];
        size_t i;
        json_t *name;
        json_array_foreach(names, i, name) {
            if (json_is_string(name))
                list.push_back(gensym(json_string_value(name)));
        }
    }
}

static void rules_apply_profile(t_dictionary *d, json_t *entries)
{
    const char *key;
    json_t *value;
    json_object_foreach(entries, key, value) {
        t_symbol *k = gensym(key);
        // The old entry goes before the type is looked at. A null, array or object therefore adds
        // nothing and takes away a value set by an earlier rule.
        if (dictionary_hasentry(d, k))
            dictionary_deleteentry(d, k);
        switch (json_typeof(value)) {
        case JSON_STRING: dictionary_appendsym(d, k, gensym(json_string_value(value))); break;
        case JSON_INTEGER: dictionary_appendlong(d, k, (t_atom_long)json_integer_value(value)); break;
        case JSON_REAL: dictionary_appendfloat(d, k, (float)json_real_value(value)); break;
        case JSON_TRUE: dictionary_appendlong(d, k, 1); break;
        case JSON_FALSE: dictionary_appendlong(d, k, 0); break;
        default: break;
        }
    }
}

// Takes integers alone; a JSON true is skipped and does not become 1.
static void rules_apply_flags(ap_profiles *x, t_symbol *cls, json_t *flags)
{
    const char *attr;
    json_t *value;
    json_object_foreach(flags, attr, value) {
        if (json_is_integer(value))
            x->flags[cls][gensym(attr)] = (long)json_integer_value(value);
    }
}

bool ap_load_rules_text(ap_profiles *x, t_symbol *classname, const char *text)
{
    json_error_t error;
    json_t *root = json_loads(text, 0, &error);
    if (!root) {
        printf("Error loading a_priori.json:");
        printf("line: %d, column: %d\n", error.line, error.column);
        printf("%s", error.text);
        return false;
    }
    // Indexing creates empty entries for the class even when no rule matches. The profile is made
    // further down, on the first match, so a null profile tells "no rule matched" from "matched
    // without entries".
    x->special[classname];
    x->buddies[classname];
    x->flags[classname];
    const char *pattern;
    json_t *rule;
    json_object_foreach(root, pattern, rule) {
        if (!ap_pattern_matches(pattern, classname->s_name))
            continue;
        // A reference to the map's pointer, so the new dictionary is stored in the table as it is
        // assigned.
        t_dictionary *&profile = x->profile[classname];
        if (!profile)
            profile = dictionary_new();
        if (!json_is_object(rule))
            continue;
        if (json_t *special = json_object_get(rule, "special_cb"); json_is_object(special))
            rules_apply_special(x, classname, special);
        if (json_t *buddies = json_object_get(rule, "buddies"); json_is_object(buddies))
            rules_apply_buddies(x, classname, buddies);
        if (json_t *entries = json_object_get(rule, "halyx_attrs"); json_is_object(entries))
            rules_apply_profile(profile, entries);
        if (json_t *flags = json_object_get(rule, "attr_flags"); json_is_object(flags))
            rules_apply_flags(x, classname, flags);
    }
    // json_object_get lends its results, so releasing the root is enough.
    json_decref(root);
    return true;
}

// Without a path or a readable file it returns quietly and leaves the tables as they are.
void ap_load_classname(ap_profiles *x, t_symbol *classname)
{
    if (x->rules_path.empty())
        return;
    std::ifstream in(x->rules_path, std::ios::binary);
    if (!in)
        return;
    std::ostringstream text;
    text << in.rdbuf();
    ap_load_rules_text(x, classname, text.str().c_str());
}

// The table owns the dictionaries, so they are freed before the map forgets them. The path and the
// lookup function stay, and loading can start again.
void ap_profiles_clear(ap_profiles *x)
{
    for (auto &[cls, d] : x->profile)
        object_free(d);
    x->special.clear();
    x->buddies.clear();
    x->profile.clear();
    x->flags.clear();
}

// The result points into the table. Adding other entries does not move it, but ap_profiles_clear
// destroys it.
const ap_accessors *ap_getset_cbs(const ap_profiles *x, t_symbol *classname, t_symbol *attr)
{
    auto cls = x->special.find(classname);
    if (cls == x->special.end())
        return nullptr;
    auto found = cls->second.find(attr);
    return found == cls->second.end() ? nullptr : &found->second;
}

const std::vector<t_symbol *> *ap_buddy_attrs(const ap_profiles *x, t_symbol *classname, t_symbol *attr)
{
    auto cls = x->buddies.find(classname);
    if (cls == x->buddies.end())
        return nullptr;
    auto found = cls->second.find(attr);
    return found == cls->second.end() ? nullptr : &found->second;
}

// The dictionary still belongs to the table, so the caller must not free it.
t_dictionary *ap_halyx_attrs(const ap_profiles *x, t_symbol *classname)
{
    auto found = x->profile.find(classname);
    return found == x->profile.end() ? nullptr : found->second;
}

// Answers 0 both for an attribute without flags and for one whose flags are 0.
long ap_halyx_class_attr_flags(const ap_profiles *x, t_symbol *classname, t_symbol *attr)
{
    auto cls = x->flags.find(classname);
    if (cls == x->flags.end())
        return 0;
    auto found = cls->second.find(attr);
    return found == cls->second.end() ? 0 : found->second;
}
