// Helpers several category owners share beside the registry's (details,
// filter tabs, descriptions): the tab filters, the tree tabs and the pieces
// of their listing statements.
#pragma once

#include "browsers/categories/categoryowner.h"

#include "zov/class.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A new filter dictionary for a tab of the "All", "Recent", categories
// list: "label" for tabs 0 and 1, "category" = categories[tab - 2] after.
t_dictionary *categoryowner_ouc_fromlist(long tab, linklist *categories);
// Whether a row passes the tab of the filter dictionary: the Recent tab
// keeps the recent keys, a category the rows of that package or collection.
bool categoryowner_tabkeeps(t_dictionary *filter, t_dictionary *recentdrags, t_symbol *key, t_symbol *filename,
                            t_symbol *package);
// Appends " AND (column LIKE text% OR column LIKE %text%)" with its two
// values; nothing for an empty text.
void categoryowner_addnamecondition(categoryowner_statement *st, const char *column, const char *text);
// Appends the exclusion of built-in content: paths in the application's
// folder, relative paths and example folders.
void categoryowner_addfactoryexclusion(categoryowner_statement *st);
// The file name cut at its last ".".
std::string categoryowner_withoutextension(const char *filename);
// The window's result dictionary of a row, or none.
t_dictionary *categoryowner_rowresult(t_object *window, long row);
// The drag name of a row: "path/filename" of its metadata, or the file name.
t_symbol *categoryowner_rowpathname(t_object *window, long row, t_symbol *filename);
// Registers an owner's direct-call messages and stored attributes.
void categoryowner_addmethods(t_class *c, std::initializer_list<std::pair<const char *, method>> methods);
void categoryowner_addattr(t_class *c, const char *name, t_symbol *type, size_t offset, method get = nullptr,
                           method set = nullptr);
// Declares the value as the class's default of a symbol attribute, and
// reads it back for an owner being made.
void categoryowner_setdefault(t_class *c, const char *attr, const char *value);
t_symbol *categoryowner_getdefault(t_object *x, const char *attr);
// A tab dictionary of the tree categories: "label" and, when given,
// "subcategories" (the translated "All" first).
t_dictionary *categoryowner_treetab(t_symbol *label, const std::vector<std::string> *subcategories);
// The "tabs" of "All", "Recent" (unless left out) and the given tab
// dictionaries (taken).
t_dictionary *categoryowner_treetabs(const std::vector<t_dictionary *> &tabs, bool recent = true);
// A copy of the text escaped for the details markup.
std::string categoryowner_escaped(const char *text);
// A module's display name: the text after the package's module prefix
// when the file name holds it, cut at the last "."; prefixed tells which.
std::string categoryowner_moduledisplayname(const char *filename, t_symbol *package, bool *prefixed);
// "path/filename" of a result's metadata "path"; empty without a path.
std::string categoryowner_resultpath(t_dictionary *result);
