/* Parameter mappings: MIDI controls and computer keys driving the
   parameters of a top-level patcher, with learning, MIDI feedback, saved
   forms and mapping files. Operations answer 0 on success and -1 on
   failure and then change nothing. Valid C and C++. */
#ifndef ZOV_PARAMETER_MAP_H
#define ZOV_PARAMETER_MAP_H

#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

/* Source flags. */
typedef enum _parameter_map_flags {
    PARAMETER_MAP_FLAG_SWITCH = 1,  /* keys, MIDI notes */
    PARAMETER_MAP_FLAG_RELATIVE = 2 /* the source can send relative values */
} t_parameter_map_flags;

/* One mapping. The last two fields are runtime state and never saved. */
typedef struct _parameter_mapinfo {
    t_object *patcher;
    t_symbol *srctype;
    t_symbol *srcname;
    t_symbol *dstname;
    double min;
    double zez;
    double scale;
    t_atom_long steps;
    int32_t flags;
    char active;
    int32_t relative; /* 0 absolute, 1 two's complement, 2 offset 64, 3 offset 16 */
    int32_t trigger;  /* 0 toggle, 1 momentary, 2 cycle, 3 retrigger */
    int32_t pickup;   /* 0 off, 1 pickup, 2 scale */
    double last;
    char pickup_reset;
} t_parameter_mapinfo;

/* A channel message as the MIDI input path hands it on. */
typedef struct _midi_eventnotification {
    unsigned char kind;  /* 0 note off, 1 note on, 3 control change, 6 pitch bend */
    unsigned char data1;
    unsigned char data2;
    t_atom_long channel; /* from 0 over all ports */
    t_object *port;
    int16_t portindex;   /* from 1, 0 for none */
} t_midi_eventnotification;

/* One event of a source as the tables see it. */
typedef struct _parameter_map_sourceevent {
    t_symbol *srctype;
    t_symbol *srcname;
    t_midi_eventnotification *rawevent; /* null for keys */
    t_atom rawvalue;
    double value;                       /* 0..1 */
    t_object *source;                   /* the source record */
    int32_t flags;
    int32_t result;                     /* bit 0: consumed */
} t_parameter_map_sourceevent;

/* Start-up: the classes, the special-key tables and the global state with
   the "midi" and "key" sources. Called once by the patcher start-up. */
ZOV_API void parameter_map_init(void);

/* Sources. */
ZOV_API long parameter_map_global_registersource(t_object *kind, t_symbol *srctype, long flags);
ZOV_API long parameter_map_global_verify_srctype(t_symbol *srctype);
ZOV_API t_symbol *parameter_map_readablesrcname_fromsrcname(t_symbol *srctype, t_symbol *srcname);
/* The source record's colour; 0, or -1 for a type without a record. */
ZOV_API long parameter_map_global_getsourcecolor(t_symbol *srctype, double *rgba);

/* Tables. The table of an object's top-level patcher, or null. */
ZOV_API void parameter_map_initpatcher(t_object *patcher);
ZOV_API t_object *parameter_map_gettable(t_object *x, long create);

/* Records: fromdictionary's answer is allocated (sysmem), todictionary's a
   new dictionary; both are the caller's. */
ZOV_API t_parameter_mapinfo *parameter_mapinfo_fromdictionary(t_object *patcher, t_symbol *srctype,
                                                              t_symbol *dstname, t_dictionary *d);
ZOV_API t_dictionary *parameter_mapinfo_todictionary(t_parameter_mapinfo *info, long full);

/* Direct operations (the editing controller's). The table owns a record
   given to docreate_direct_imp, also when it fails. */
ZOV_API long parameter_map_docreate_direct(t_object *x, t_dictionary *description);
ZOV_API long parameter_map_docreate_direct_imp(t_object *table, t_parameter_mapinfo *info, long lock);
ZOV_API long parameter_map_dodelete_direct(t_object *x, t_dictionary *description);
ZOV_API long parameter_map_dodelete_direct_imp(t_object *table, t_parameter_mapinfo *info, long lock);
ZOV_API long parameter_map_doupdate_direct(t_object *x, t_dictionary *before, t_dictionary *after);

/* Undoable operations, main thread (docreate from any thread). The record
   stays the caller's. */
ZOV_API t_parameter_mapinfo *parameter_map_create(t_object *table, t_symbol *srctype, t_symbol *srcname,
                                                  t_symbol *dstname, long flags);
ZOV_API long parameter_map_docreate(t_object *table, t_parameter_mapinfo *info);
ZOV_API long parameter_map_delete(t_object *table, t_parameter_mapinfo *info, long signal);
ZOV_API long parameter_map_deletemap_forsource(t_object *x, t_symbol *srctype, t_symbol *dstname);
/* list: a linklist of records, or null for all. */
ZOV_API long parameter_map_deletemaps(t_object *x, t_object *list);
ZOV_API long parameter_map_updatesrcdst(t_object *x, t_parameter_mapinfo *info, t_symbol *name, long which,
                                        t_parameter_mapinfo **result);
ZOV_API long parameter_map_updatemap(t_object *x, t_parameter_mapinfo *before, t_parameter_mapinfo *after);
ZOV_API long parameter_map_active(t_object *x, t_parameter_mapinfo *info, long on);

/* Lookups. */
ZOV_API t_parameter_mapinfo *parameter_map_lookup_dst(t_object *table, t_symbol *srctype, t_symbol *dstname);
ZOV_API long parameter_map_ismapped(t_object *x, t_symbol *srctype, t_symbol *dstname);
ZOV_API long parameter_map_ismapping(t_object *x, t_symbol **srctype);
ZOV_API long parameter_map_mapcount_forsource(t_object *x, t_symbol *srctype);

/* Events. */
ZOV_API void parameter_map_global_midievent(t_midi_eventnotification *event);
ZOV_API void parameter_map_event(t_object *table, t_parameter_map_sourceevent *event);
ZOV_API double parameter_map_default_mapping(t_parameter_mapinfo *info, double value);
ZOV_API long parameter_map_default_trigger(t_parameter_mapinfo *info, double value, double *output);
ZOV_API long parameter_map_enablemapping(t_object *table, t_symbol *srctype, long on);
ZOV_API long parameter_map_mappingenabled(t_object *x, t_symbol *srctype, long on);
ZOV_API void parameter_map_setlearning_forparameter(t_object *x, t_symbol *longname);
ZOV_API void parameter_map_valueof_set(t_object *x, t_symbol *longname);

/* Saved forms and files. */
ZOV_API void parameter_map_appendtodictionary(t_object *patcher, t_dictionary *d);
ZOV_API void parameter_map_doappendtodictionary(t_object *table, t_dictionary *d);
ZOV_API long parameter_map_fromdictionary_direct(t_object *patcher, t_dictionary *d, long verify);
ZOV_API void parameter_map_dofromdictionary(t_object *table, t_dictionary *d);
ZOV_API void parameter_map_savemappings(t_object *x, t_symbol *filename);
ZOV_API void parameter_map_dosavemappings(t_object *table, t_symbol *filename);
ZOV_API void parameter_map_loadmappings(t_object *x, t_symbol *filename);
ZOV_API void parameter_map_doloadmappings(t_object *table, t_symbol *filename);

/* Window glue. */
ZOV_API t_object *parameter_map_showmappings(t_object *x);
ZOV_API t_object *parameter_map_showwindow(t_object *table);
ZOV_API void parameter_map_updatewindow(t_object *table, t_object *window);

/* Source names (MIDI and keys). Texts in, symbols out. */
ZOV_API t_symbol *parameter_map_source_midi_getreadablename(t_object *kind, t_symbol *srcname);
ZOV_API t_symbol *parameter_map_source_midi_getreadablename_type(t_symbol *srcname, const char *prefix,
                                                                 const char *type);
ZOV_API t_symbol *parameter_map_source_midi_setreadablename(t_object *kind, t_symbol *readable);
ZOV_API t_symbol *parameter_map_source_midi_setreadablename_type(t_symbol *readable, const char *prefix,
                                                                 const char *type);
ZOV_API long parameter_map_source_midi_isequal(t_object *kind, t_symbol *a, t_symbol *b);
ZOV_API t_symbol *parameter_map_source_key_getreadablename(t_object *kind, t_symbol *srcname);
ZOV_API t_symbol *parameter_map_source_keycode_readablesym(t_atom_long code, t_atom_long modifiers);
ZOV_API t_symbol *parameter_map_source_key_readablesym(const char *utf8);
ZOV_API long parameter_map_source_key_fromreadablesym(t_symbol *name);
ZOV_API long parameter_map_source_keycode_fromreadablesym(t_symbol *name);
ZOV_API long parameter_map_source_midi_custommap(t_object *kind, t_parameter_mapinfo *info, double value,
                                                 double *output);
ZOV_API long parameter_map_source_key_custommap(t_object *kind, t_parameter_mapinfo *info, double value,
                                                double *output);
/* The key kind's "setreadablename", which the registration hook of the
   class "parameter_map_source_key" adds; and that hook. */
ZOV_API t_symbol *parameter_map_source_key_setreadablename(t_object *kind, t_symbol *readable);
ZOV_API void parameter_map_source_key_register_window(t_class *c);
/* Start-up step: the Mappings window, the "nobox" class
   "parameter_map_window" (made with the mapped patcher) and its grid box
   "parameter_map_windata". The toolkit library's. */
ZOV_API void parameter_map_window_initclass(void);

ZOV_EXTERN_C_END

#endif
