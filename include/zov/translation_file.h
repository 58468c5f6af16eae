/* Readers of translation files into a table of source text to translated
   text (symbols; see translation_core_map). Valid C. */
#ifndef ZOV_TRANSLATION_FILE_H
#define ZOV_TRANSLATION_FILE_H

#include "zov/hashtab.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Pairs of double-quoted strings, source then translation; everything
   outside the quotes is skipped. */
ZOV_API void translation_processfile(const char *text, hashtab *table);
/* One entry a line: source, comma, translation. */
ZOV_API void translation_processcsvfile(const char *text, hashtab *table);

ZOV_EXTERN_C_END

#endif
