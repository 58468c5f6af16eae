// The interface language: the installed translations, the map of
// translated texts the engine reads, the translated folders substituted in
// the search path, and the "translation" preference. The list and the map
// are made at start-up; a change of language is stored and applied at the
// next start.
#pragma once

#include "zov/types.h"

#include <string>

struct _translation;
typedef struct _translation t_translation;

extern "C" {

// Early start-up: lists the translations and reads the chosen one's texts.
void translation_init(void);
// Early start-up, after the preference folders: substitutes the chosen
// translation's folders in the search path.
void translation_initpaths(void);
// Defines the preference "translation" (called by the preference catalogue).
void translation_initpreferences(void);
// Stores the language for the next start; "%s: no such translation" when no
// translation has it. The empty name (or any English one) stores English.
void translation_set(t_symbol *name);
// The translation named by the stored preference, or null (English).
t_translation *translation_getcurrent(void);
// The folder of an interface file: the translation's "interfaces" folder
// when it has the file, else the system folder "interfaces". 0 or an error.
ZOV_API short translation_getinterfacepath(const char *filename, short *path);
// The translation's "docs" folder, else the system folder "docs".
short translation_getdocspath(short *path);
// "browser.js" and the folder of the translation holding it; 0 or -1.
short translation_getbrowsertranslation(char *filename, short *path);
// The desktop's preferred language; new blocks the caller frees.
void translation_getpreferredlanguage(char **code, char **name);
// Adds the translations folder's sub-folder of that name; version -1 reads
// its "versioninfo.json", any other is written there. Null without it.
t_translation *translation_add(const char *foldername, t_atom_long version);
// Reads the record's text and ".csv" files into the map.
void translation_read(t_translation *x);
// Reads one file into the map (made when missing).
void translation_appendfile(const char *filename, short path);
// The folder of the Extras menu a translation gives, or 0.
short translation_getextrasfolder(void);

t_symbol *translation_getname(const t_translation *x);
short translation_getfolder(const t_translation *x);
t_atom_long translation_getversion(const t_translation *x);

// The accessors of the preference "translation".
t_zov_err preferences_attr_gettranslation(t_object *x, t_object *attr, long *ac, t_atom **av);
t_zov_err preferences_attr_settranslation(t_object *x, t_object *attr, long ac, t_atom *av);

}

// Whether two language names denote one language: the same text, or the
// same two characters after the first "(" (the first two without one).
bool translation_samelanguage(const char *a, const char *b);
// The English label, "<display name> (en)", or "en" without a name.
std::string translation_englishlabel();
