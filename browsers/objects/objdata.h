// Object category data: the palette categories, flags and badges of object
// classes, read once from the interfaces folder's "obj-qlookup.json" and the
// packages' files of that name, kept for the life of the process.
#pragma once

#include "zov/types.h"

struct dictionary;
struct hashtab;
struct linklist;

extern "C" {

// One category of a filter result: its classes' records in name order
// (case-insensitive). The list refers to the records and does not own them.
typedef struct _objdata_category {
    t_symbol *name;
    struct linklist *objects;
} t_objdata_category;

// Keeps an entry when nonzero: (data, name, digest or null, flags, kind or role).
typedef long (*objdata_filterfn)(void *data, t_symbol *name, t_symbol *digest, long flags, t_symbol *kind);

// 0 when the main file was read, -1 when it is missing.
ZOV_API long objdata_init(void);
ZOV_API long objdata_ismemberofcategory(t_symbol *classname, t_symbol *category);
ZOV_API t_symbol *objdata_getcategorybadge(t_symbol *category);
ZOV_API void objdata_addobjecttocategory(t_symbol *classname, t_symbol *category);
ZOV_API void objdata_setcategorybadge(t_symbol *category, t_symbol *badge);
// Category name → t_objdata_category of the classes the filter keeps; null
// before the data is loaded. The caller owns the table and its records
// (objdata_freefilter frees both).
ZOV_API struct hashtab *objdata_performfilter(objdata_filterfn fn, void *data, long flags, long count, t_object **items);
ZOV_API void objdata_freefilter(struct hashtab *result);
// "Basic" first, else byte order of the names.
ZOV_API long objdata_categoryname_sort(void *a, void *b);

}

namespace zov_browsers {

// Loads from the given main folder (0: none) and package folders; what
// objdata_init does with the translation's and the packages' folders.
long objdata_load(short mainfolder, const short *packagefolders, long count);
// Drops the loaded data (tests load several times).
void objdata_reset();
// The categories in name order, each with its classes' records in order.
long objdata_categorycount();
t_symbol *objdata_categoryname(long index);
long objdata_categorysize(long index);
struct dictionary *objdata_categoryobject(long index, long n);
// The record of a class, or null.
struct dictionary *objdata_record(t_symbol *classname);

}
