/* The regular-expression wrapper: the "nobox" class "zovpcre" holds one
   compiled pattern and finds every match of it in a subject text. Callers
   make it with object_new(nobox, "zovpcre", pattern, substitution) (either
   text may be null) and call its methods by name ("execute",
   "execute_string", "execute_string_offsets", "set",
   "set_substitution_string"). An instance is used by one caller at a time.
   Valid C and C++. */
#ifndef ZOV_ZOVPCRE_H
#define ZOV_ZOVPCRE_H

#include "zov/atomarray.h"
#include "zov/types.h"
#include "zov/zstring.h"

ZOV_EXTERN_C_BEGIN

typedef struct _zovpcre t_zovpcre;

/* Registers the class; later calls do nothing. */
ZOV_API void zovpcre_init(void);

ZOV_API t_zovpcre *zovpcre_new(const char *pattern, const char *substitution);
ZOV_API void zovpcre_free(t_zovpcre *x);

/* Every match of the pattern in subject. 0 with *results (an owning atom
   array: per match its text, then an atom array of its captures when the
   pattern has groups) and, when subst is given and a substitution text is
   set, *subst (the subject with every match replaced); the caller frees
   both. Negative without results: -1 for no match or no pattern, else
   the library's error code. Texts that are not numbers become symbols. */
ZOV_API long zovpcre_execute(t_zovpcre *x, const char *subject, t_atomarray **results, t_string **subst);
/* The same with texts that are not numbers as string objects. */
ZOV_API long zovpcre_execute_string(t_zovpcre *x, const char *subject, t_atomarray **results,
                                    t_string **subst);
/* The same, handing back in *offsets (owned by the caller, also on
   failure) the byte offsets where each recorded match begins and ends. */
ZOV_API long zovpcre_execute_string_offsets(t_zovpcre *x, const char *subject, t_atomarray **results,
                                            t_string **subst, t_atomarray **offsets);

/* Compiles pattern; when it does not compile or study, the error is posted
   and the previous pattern stays. */
ZOV_API void zovpcre_set_regex(t_zovpcre *x, const char *pattern);
/* Keeps a copy of text as the substitution text ("%N" a capture, "%%" a
   percent sign); null removes it. */
ZOV_API void zovpcre_set_substitution_string(t_zovpcre *x, const char *text);

ZOV_EXTERN_C_END

#endif
