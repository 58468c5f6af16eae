/* The host API text library: conversions between the engine's message text
   and the host program's API text, the host's JSON replies as named
   dictionaries, and where a patcher runs. Compiled into each host-object
   bundle that talks to the host, which exports these names beside ext_main.
   Every text returned is a new sysmem_newptr block the caller frees; when
   memory cannot be had the conversions give null, the others -1, and no
   out argument is written. Valid C and C++. */
#ifndef ZOV_DOVA_API_H
#define ZOV_DOVA_API_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;

/* Drops a backslash before a comma or a semicolon; takes ownership of text
   (a sysmem_newptr block) and frees it. Null for null. */
ZOV_API char *dova_api_restring_todova(char *text);
/* Escapes commas and semicolons with a backslash and turns each "&quot;"
   into an escaped double quote. Null for null. */
ZOV_API char *dova_api_restring_fromdova(const char *text);
/* Each double quote written "&quot;": 0; -1 and null when there is none. */
ZOV_API t_atom_long dova_api_enquote_string(const char *text, char **out);
/* The atoms with each symbol's double quotes written "&quot;", in a new
   array; nothing for a count of 0 or a null pointer. */
ZOV_API void dova_api_enquote_atoms(long ac, t_atom *av, long *outac, t_atom **outav);
/* Without one leading and one trailing double quote, escapes resolved. */
ZOV_API char *dova_api_unquote(const char *text);
/* A quoted JSON object reply as a registered dictionary under *name (a
   unique name written back when null or empty); the caller releases it
   with dictobj_release. 0, or -1 and nothing made. */
ZOV_API t_atom_long dova_api_dictionary_fromstring(const char *text, struct dictionary **d, t_symbol **name);
/* Copies the first token (a quoted phrase, or up to the first space) into
   dest, which must hold it; the rest of the text behind the white space
   that follows, or null when the token does not end. */
ZOV_API char *dova_api_firsttoken(char *text, char *dest);
/* 1 when the object's patcher runs as a device inside the host program
   (respectively inside the patcher-hosting audio object), else 0. */
ZOV_API t_atom_long is_host_dova(t_object *x);
ZOV_API t_atom_long is_host_zovtilde(t_object *x);
/* Persistent mapping is not offered in MIDI-tool devices: *available 0 and
   the object's _persistence disabled there, else 1. Always 0. */
ZOV_API t_atom_long set_persistent_mapping_availability(t_object *x, long *available);

ZOV_EXTERN_C_END

#endif
