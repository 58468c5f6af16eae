// The harvest of JSON documents (patchers, help files, snippets, projects):
// the description, the tags given and guessed from the objects used, the
// searchable text of classes and box texts, the comments (written to the
// row's `_filtertext`), a snippet's references (`_refs`) and the icon.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

// Fills what the caller writes into the row: description (1,024 bytes,
// empty on entry), tags, *text (a new buffer the caller frees with
// sysmem_freeptr, or null), *icon (a new copy, or untouched).
void zovdb_harvest_json(const char *filename, short path, t_atom_long row_id, t_symbol *kind, char *description,
                        t_object *tags, char **text, char **icon);
// The box walk of an embedded patcher; flags holds ten bytes.
void zovdb_harvest_json_subpatchers(t_dictionary *patcher, char *text, char *comments, long limit, char *flags);
void zovdb_tags_fromnewobjtext(const char *text, char *flags);
void zovdb_tags_fromdataminingtags(t_object *tags, const char *flags);
// Appends in the normal form: one space before a non-empty buffer's new
// part, runs of white space as one space, double quotes as single ones;
// the buffer keeps at most limit - 1 characters.
void zovdb_appendtostring(const char *text, char *buffer, long limit);

}

// A dictionary's text (a symbol or string) or sub-dictionary under a key;
// null when missing.
const char *zovdb_dictionary_text(t_dictionary *d, const char *key);
t_dictionary *zovdb_dictionary_dictionary(t_dictionary *d, const char *key);
