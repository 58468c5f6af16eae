// Object profiles: how each class of boxes is mirrored, read from the rules
// resource "a_priori.json" (one rule per class-name pattern) into the
// server's profile tables.
#pragma once

#include "hlx_state.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"

#include <string>
#include <unordered_map>
#include <vector>

struct ap_accessors {
    HLXParamCountFunc count = nullptr;
    HLXParamValuesFunc values = nullptr;
    HLXParamSetFunc set = nullptr;
};

// Resolves an accessor name of the rules to its function, null when unknown.
using ap_func_lookup = void *(*)(t_symbol *name);

struct ap_profiles {
    std::string rules_path; // empty: no rules resource
    ap_func_lookup lookup = nullptr;
    std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, ap_accessors>> special;
    std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, std::vector<t_symbol *>>> buddies;
    std::unordered_map<t_symbol *, t_dictionary *> profile; // owned
    std::unordered_map<t_symbol *, std::unordered_map<t_symbol *, long>> flags;
};

// Whether `classname` matches a rule's pattern: "|" alternatives of shell
// wildcards, the whole negated by a leading "!".
bool ap_pattern_matches(const char *pattern, const char *classname);

// Applies every rule of the JSON text that matches `classname`. Answers false
// when the text does not parse (the position and message go to standard output).
bool ap_load_rules_text(ap_profiles *x, t_symbol *classname, const char *text);
// Reads the rules resource afresh and applies it to `classname`.
void ap_load_classname(ap_profiles *x, t_symbol *classname);
void ap_profiles_clear(ap_profiles *x);

const ap_accessors *ap_getset_cbs(const ap_profiles *x, t_symbol *classname, t_symbol *attr);
const std::vector<t_symbol *> *ap_buddy_attrs(const ap_profiles *x, t_symbol *classname, t_symbol *attr);
t_dictionary *ap_halyx_attrs(const ap_profiles *x, t_symbol *classname);
long ap_halyx_class_attr_flags(const ap_profiles *x, t_symbol *classname, t_symbol *attr);
