/* File formats: suffixes mapped to four-character type codes, sniffers that
   recognise files by their first bytes, and the lists of types and
   suffixes that describe wanted files. File kinds group formats into named
   families. Valid C and C++. */
#ifndef ZOV_FILEFORMAT_H
#define ZOV_FILEFORMAT_H

#include "zov/sysfile.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

#define FILETYPELIST_MAX 128

/* Answers non-zero when the bytes are of its type. bytes holds available
   bytes (at most the sniffer's length); f is the open file or null. */
typedef long (*fileformat_sniffer)(t_filehandle f, const unsigned char *bytes, long reserved, uint64_t available,
                                   uint64_t filesize, void *data);

/* One entry of a type list: kind 0 a type code, 1 a suffix (with its dot). */
typedef struct _filetype {
    int8_t ft_kind;
    union {
        uint32_t ft_type;
        t_symbol *ft_suffix;
    } ft_u;
} t_filetype;

enum {
    FILETYPE_KIND_TYPE = 0,
    FILETYPE_KIND_SUFFIX = 1
};

typedef struct _filetypelist {
    t_filetype ftl_entries[FILETYPELIST_MAX];
    int64_t ftl_count; /* 0 matches every file */
} t_filetypelist;

typedef struct _types_and_suffixes {
    uint32_t *ts_types;
    int64_t ts_numtypes;
    t_symbol **ts_suffixes;
    int64_t ts_numsuffixes;
} t_types_and_suffixes;

ZOV_API void fileformat_installsniffer(uint32_t type, fileformat_sniffer fn, uint64_t length, void *data);
ZOV_API void fileformat_cstrtofiletype(const char *text, uint32_t *type);
ZOV_API t_symbol *fileformat_filetypetosym(uint32_t type, t_symbol **out);
ZOV_API long fileformat_suffix(const char *name, char *suffix);
ZOV_API void fileformat_divide(const char *name, char *suffix, char *base);
ZOV_API void fileformat_stripsuffix(char *name, const uint32_t *types, long count);

ZOV_API t_filetypelist *filetypelist_from_types(const uint32_t *types, long n);
ZOV_API long filetypelist_from_types_and_suffixes(const t_types_and_suffixes *record, t_filetypelist **out);
ZOV_API long filetypelist_to_types_and_suffixes(const t_filetypelist *list, t_types_and_suffixes **out);
ZOV_API void types_and_suffixes_setup(t_types_and_suffixes *record, long n);
ZOV_API void types_and_suffixes_cleanup(t_types_and_suffixes *record);
ZOV_API void types_and_suffixes_free(t_types_and_suffixes *record);
ZOV_API long filetypelist_addtypes(t_filetypelist *list, long argc, const t_atom *argv, long reset);
ZOV_API long filetype_setsym(t_filetype *entry, t_symbol *s);
ZOV_API t_symbol *filetype_getsym(const t_filetype *entry);
ZOV_API t_symbol *filetypelist_gettypesym(const t_filetypelist *list, long index);
ZOV_API long filetypelist_gettypes(const t_filetypelist *list, long n, t_atom *out);
ZOV_API long filetypelist_file_matches(const t_filetypelist *list, const char *name, uint32_t type, long *index);

/* File kinds. */
ZOV_API long filekind_getname(const char *name, short path, t_symbol **out);
ZOV_API long filekind_getfiletypes(t_symbol *kind, long *count, uint32_t **types, long *found);

ZOV_EXTERN_C_END

#endif
