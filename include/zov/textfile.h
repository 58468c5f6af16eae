/* Text documents: the text an object keeps (a script, a code box), held
   inside its patcher or in a watched file, and the editor window opened on
   it. The owner is told of each step through methods found by name
   ("textfile_didread", "textfile_okclose", ...). Valid C and C++. */
#ifndef ZOV_TEXTFILE_H
#define ZOV_TEXTFILE_H

#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;

enum {
    TEXTFILE_FLAG_EXPLICIT_EMBED = 0x1, /* embedding was set explicitly */
    TEXTFILE_FLAG_TEMPFILE = 0x2        /* without a file the text lives in a temporary file */
};

/* The "nobox" class "textfile"; later calls do nothing. */
ZOV_API void textfile_initclass(void);

/* A document of the owner; file name, syntax and name may be null. Null
   when a temporary file was asked for and cannot be made. */
ZOV_API t_object *textfile_new(t_object *owner, t_symbol *filename, t_symbol *syntax, t_symbol *name,
                               struct dictionary *patcherdict, t_atom_long flags);
/* The class's constructor: "owner", "syntax", "name", "filename",
   "patcherdict" and "flags" of the dictionary. */
ZOV_API t_object *textfile_new_fromzov(struct dictionary *d);
ZOV_API void textfile_free(t_object *x);

/* Reading. A null, empty or "none" name asks the user for a file. 0 or -1. */
ZOV_API long textfile_read(t_object *x, t_symbol *filename, long argc, t_atom *argv);
ZOV_API long textfile_readagain(t_object *x);
ZOV_API long textfile_readfile(t_object *x, const char *filename, short path);
/* name holds 2,048 bytes: in, the name looked for; out, the name found. */
ZOV_API short textfile_locatefile(t_object *x, char *name, short *path);
ZOV_API long textfile_loadtemplate(t_object *x, t_symbol *filename);
ZOV_API long textfile_writetexttofile(t_object *x);

/* The text, null-terminated UTF-8; null before any. The handle is the
   text's own: its size counts the final zero. */
ZOV_API long textfile_settext(t_object *x, const char *text);
ZOV_API const char *textfile_gettext(t_object *x);
ZOV_API t_handle textfile_gethandle(t_object *x);

ZOV_API t_symbol *textfile_getfilename(t_object *x);
ZOV_API void textfile_setfilename(t_object *x, t_symbol *filename);
ZOV_API short textfile_getpath(t_object *x);
ZOV_API char textfile_getembed(t_object *x);
ZOV_API void textfile_setembed(t_object *x, char embed);
ZOV_API long textfile_embedisexplicit(t_object *x);
ZOV_API char textfile_getautowatch(t_object *x);
ZOV_API void textfile_setautowatch(t_object *x, char autowatch);
/* The open editor's "dirty" attribute; 0 without editor. */
ZOV_API char textfile_getdirty(t_object *x);
ZOV_API void textfile_setdirty(t_object *x, char dirty);
ZOV_API void textfile_selectline(t_object *x, long line);
ZOV_API void textfile_errorstatuschanged(t_object *x);
/* 1 while the text lives in the document's temporary file. */
ZOV_API long textfile_usetempfile(t_object *x);

/* The document's entries under "textfile" of a patcher dictionary, below
   its name when it has one. */
ZOV_API void textfile_appendtodictionary(t_object *x, struct dictionary *d);
ZOV_API void textfile_frompatcherdictionary(t_object *x, struct dictionary *d);

/* An alert on the editor's window: 1 (the first button: *closeanswer
   becomes 4, do not close) or 2 (the error text is posted). */
ZOV_API long textfile_dialog_advise_errors(t_object *x, const char *message, const char *explanation,
                                           const char *button1, const char *button2, const char *errortext,
                                           short *closeanswer);

/* The name with the suffix, unless it already ends with it (or, from a
   list, with any of them); null, the empty symbol and "none" unchanged. */
ZOV_API t_symbol *textfile_enforcesuffix(t_symbol *filename, const char *suffix);
ZOV_API t_symbol *textfile_enforcesuffixfromlist(t_symbol *filename, const char *defaultsuffix, long count,
                                                 const char **suffixes);

ZOV_EXTERN_C_END

#endif
