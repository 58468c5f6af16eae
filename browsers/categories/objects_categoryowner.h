// The objects category: object classes of the database by package and
// tag, in a tree of "All", "Recent" and the packages with their tags.
#pragma once

#include "zov/types.h"

#include <string>
#include <vector>

extern "C" {

void objects_categoryowner_initclass(void);
t_object *objects_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}

// The tag names of a tags text of a package: split at commas, the
// package's name taken off the front, the first character upper-cased;
// each tag cut at 255 characters.
std::vector<std::string> objects_categoryowner_tagnames(const char *tags, const char *package);
