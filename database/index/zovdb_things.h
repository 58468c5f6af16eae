// Things and tags of the file database: a tag list ("zovdb_tags") keyed by
// the lower-cased tag, a thing ("dbthing") with its row id and tag list in
// a map by "name/kind" whose tags are written back in one pass, the
// listener that relays the database's changes, and the progress value.
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "zovdb_tags" and "dbthing" once.
void zovdb_things_initclasses(void);
// Empties and frees the thing map (shut-down).
void zovdb_things_free(void);

t_object *zovdb_tags_new(void);
void zovdb_tags_append(t_object *tags, const char *tag);
void zovdb_tags_fromstring(t_object *tags, const char *text, const char *separator);
// The comma-joined texts; the text belongs to the list ("" for null).
const char *zovdb_tags_tostring(t_object *tags);
void zovdb_tags_append_fromtags(t_object *target, t_object *source);
void zovdb_tags_remove_fromtags(t_object *target, t_object *source);
// The text itself, or a new text (the caller frees it with sysmem_freeptr
// when it differs from the argument) in normal form.
char *zovdb_normalizetagstring(char *text, const char *separator);

t_object *dbthing_get_withdbid(const char *name, const char *kind, t_atom_long id);
t_object *dbthing_set(const char *name, const char *kind, t_atom_long id, const char *tags);
t_atom_long dbthing_getid(t_object *thing);
t_object *dbthing_gettags(t_object *thing);
void zovdb_tag_dequeue(void);

void zovdb_listener_init(void);
void zovdb_listener_free(void);
t_object *zovdb_getlistener(void);
void zovdb_enablenotifications(long on);
// The count of notification requests (tests).
long zovdb_notifications_count(void);
void zovdb_notifications_set(long count);
void zovdb_notify(t_atom_long *progress);
// The main-thread qelem each notification sets: the active patcher window's
// toolbar redraws its progress. Made with the index, freed with it.
void zovdb_toolbar_qelem_new(void);
void zovdb_toolbar_qelem_free(void);

}
