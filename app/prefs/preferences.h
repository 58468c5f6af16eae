// The preference store: every preference is an attribute of the class
// "zov"; the store reads them from "zovpreferences.zovpref" at start-up and
// writes them back once per burst of changes.
#pragma once

#include "zov/class.h"
#include "zov/preferences.h"
#include "zov/sysmem.h"
#include "zov/types.h"

struct dictionary;

extern "C" {

// Preference flags (the last argument of every define call).
enum {
    PREFERENCES_FLAG_HIDDEN = 1,  // "invisible" 1
    PREFERENCES_FLAG_NOTSAVED = 2 // no "save"
};

// Called after an option preference was set, with the new byte.
typedef void (*preferences_notifier)(t_object *attr, signed char value);
// A client of loads (kind 1) and saves (kind 2), with the preferences folder.
typedef void (*preferences_client)(long kind, short path);

ZOV_API t_object *preferences_defineoption(const char *name, const char *label, const char *category,
                                           char *optionpointer, preferences_notifier notifier, long flags);
ZOV_API t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                           const char *style, const char *category, long ignored,
                                           method getter, method setter, long flags);
ZOV_API t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label,
                                                 const char *category, char *optionpointer,
                                                 preferences_notifier notifier, long flags);
ZOV_API void preferences_addattrattrs(t_class *c, const char *name, const char *label, const char *category,
                                      const char *style, char *optionpointer, preferences_notifier notifier,
                                      long flags);
ZOV_API t_class *preferences_class(void);
ZOV_API t_zov_err preferences_attr_getoption(t_object *x, t_object *attr, long *ac, t_atom **av);
ZOV_API t_zov_err preferences_attr_setoption(t_object *x, t_object *attr, long ac, t_atom *av);

ZOV_API t_atom_long preferences_getlong(const char *key);
ZOV_API void preferences_setlong(const char *key, t_atom_long value);
ZOV_API signed char preferences_getchar(const char *key);
ZOV_API void preferences_setchar(const char *key, signed char value);
ZOV_API void preferences_getatoms(const char *key, long *ac, t_atom **av);
ZOV_API void preferences_setatoms(const char *key, long ac, t_atom *av);
ZOV_API long preferences_getatomforkey(t_symbol *key, t_atom *value);
ZOV_API t_zov_err preferences_writedictionary(struct dictionary *d, const char *filename);
ZOV_API t_zov_err preferences_readdictionary(const char *filename, struct dictionary **d);

ZOV_API void preferences_defaults(void);
ZOV_API void preferences_preload(void);
ZOV_API void preferences_startup(void);
ZOV_API void preferences_savenow(void);
ZOV_API void preferences_shutdown(void);
ZOV_API long preferences_restore(t_object *target, const char *filename, t_symbol *section, short path,
                                 struct dictionary **d, struct dictionary **sectiondict);
ZOV_API long preferences_savetohandle(t_object *x, t_symbol *section, t_handle *h, long flags);
ZOV_API void preferences_addclient(preferences_client fn);
ZOV_API long prefeditors_filter(const char *name);

// The "syntaxcolorset" value the preload found (null when none).
t_symbol *preferences_preloaded_syntaxcolorset(void);

}

// Counts the changes of which preferences exist and are saved.
long preferences_generation(void);
void preferences_changed(void);
