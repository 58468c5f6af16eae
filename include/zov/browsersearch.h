/* The browser search and file collections, exported by name from the
   application. Search texts are the browser's search language; every value
   taken from them reaches the file database as a bound parameter. Valid C
   and C++. */
#ifndef ZOV_BROWSERSEARCH_H
#define ZOV_BROWSERSEARCH_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;
struct linklist;
struct atomarray;

/* Rows of the search in "sqlresult", the normalised search in "optimized",
   its words by key in "elements": 0; -1 (the dictionary untouched) for an
   empty search, one without conditions or a failed query. */
ZOV_API long unibrowser_search_dosearch(const char *text, struct dictionary *result);
/* Mode 0 file names, 1 tags (0 when the query ran), 2 collection names
   (1); -1 otherwise. */
ZOV_API long unibrowser_search_autocomplete_dosearch(long mode, const char *text, struct dictionary *result);
/* The snippet records found, by file name: 0 when one was stored, else -1. */
ZOV_API long unibrowser_search_snippets_dosearch(t_atom_long id, const char *text, struct dictionary *result,
                                                 long exact);
/* A new snippet record of the file (the caller frees it), or none. */
ZOV_API struct dictionary *unibrowser_search_getsnippetdictionary(const char *filename);
/* "factory", "collections" and "packages"; answers -1. */
ZOV_API long unibrowser_search_collection_getall(struct dictionary *result);
/* "name" and "description" of the object of the day: 0, or -1. */
ZOV_API long unibrowser_search_ootd(struct dictionary *result);
/* Opens the browser on the text (target 1 the file browser, else the
   documentation), later on the main thread: 0, or -1 for no text. */
ZOV_API long unibrowser_openwithsearchstring(const char *text, long target);
/* Registers the search term class and prepares the search. Once. */
ZOV_API void unibrowser_search_initclass(void);

/* Collections: named file lists and stored searches. */
ZOV_API long collection_deletenamed(t_symbol *name);
ZOV_API long collection_renamenamed(t_symbol *oldname, t_symbol *newname);
ZOV_API long collection_updatefromdictionary(struct dictionary *collections);
/* flags: 1 the user's folder, 2 the factory list, 4 the packages'. */
ZOV_API long collection_getallnames(struct atomarray **names, long flags);
ZOV_API long collectionlist_read(const char *filename, short path, t_object **list);
ZOV_API void collection_initclass(void);

ZOV_EXTERN_C_END

#endif
