// The query tree of the modules and objects categories: placed in the
// filter column, filled from a filter-tab dictionary and read back as the
// package and folder conditions of a listing.
#pragma once

#include "browsers/categories/categoryowner.h"
#include "zov/jgraphics.h"

#include <map>
#include <string>

// Tree item name to 1 (opened by the user) or 0 (closed).
using categoryowner_openstate = std::map<std::string, long>;

extern "C" {

// Makes the tree at the rectangle on first use (the owner attached to it);
// otherwise moves it there.
void categoryowner_dtquery_layout(t_object *owner, t_object *patcher, t_rect *rect, t_object **tree);

}

// Fills the tree from the "tabs" of the dictionary; the selected category
// and subcategory select their item, open items open again.
void categoryowner_dtquery_populate(void *ignored, t_object *tree, t_dictionary *tabs,
                                    const categoryowner_openstate &open, t_symbol *category, t_symbol *subcategory);
// The selected item as a category, subcategory and the statement pieces:
// " AND _package IS ?" for a package, and the folder's path condition.
void categoryowner_dtquery_queryconditions_path(void *ignored, t_object *tree, t_symbol **category,
                                                t_symbol **subcategory, categoryowner_statement *package,
                                                categoryowner_statement *path);
// The same for the objects' tree, whose children are tags: the tag
// condition asks that _tags begin with the tag or hold it after a comma.
void categoryowner_dtquery_queryconditions_tags(void *ignored, t_object *tree, t_symbol **category,
                                                t_symbol **subcategory, categoryowner_statement *package,
                                                categoryowner_statement *tag);
// A notification of the tree: "vis" fills it, "selected" asks the window
// to query again, opening and closing an item are recorded; false for a
// notification of another sender.
bool categoryowner_dtquery_notify(t_object *tree, void *sender, t_symbol *msg, void *data, t_object *window,
                                  t_dictionary *tabs, categoryowner_openstate &open, t_symbol *category,
                                  t_symbol *subcategory);
// Records an item opened or closed by the user.
void categoryowner_dtquery_openclose(categoryowner_openstate &open, t_object *item, long opened);
