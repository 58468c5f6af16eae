// File formats: the registered suffixes and their four-character types,
// the sniffers, and the file kinds. The exported part is zov/fileformat.h.
#pragma once

#include "zov/fileformat.h"
#include "zov/path.h"
#include "zov/types.h"
#include "zov/zstring.h"

#include <cstdint>

struct format_row;

extern "C" {

// Creates the tables and registers the built-in rows and sniffers; every
// registration calls it first. Lookups before it find nothing.
void fileformat_init(void);
void fileformat_shutdown(void);
void fileformat_add(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description, t_symbol *kind);
void fileformat_addmulti(t_symbol *suffix, t_symbol *type, t_atom_long flags, t_symbol *description, long count,
                         t_symbol **kinds);
// The application messages "fileformat", "definesniffer" and "formats".
void fileformat_message(long argc, const t_atom *argv);
void fileformat_definesniffer(void *x, t_symbol *s, long argc, const t_atom *argv);
void fileformat_printlist(void);

void fileformat_symtofiletype(t_symbol *s, uint32_t *type);
// Five bytes: the four characters and a zero.
void fileformat_typetostring(uint32_t type, char *buffer);

// The first row of the name's lower-cased suffix, or null; suffix out gets
// that suffix (null without one).
const format_row *fileformat_typelist_findtype(const char *name, t_symbol **suffix);
long fileformat_type(const char *name, uint32_t *type);
uint32_t fileformat_suffixtotype(t_symbol *suffix);
t_symbol *fileformat_suffixtodesc(t_symbol *suffix);
long fileformat_subok(t_symbol *suffix);

// At most 64 suffixes (the arrays must hold them); their number, also in *count.
long fileformat_typetosuffix(uint32_t type, t_symbol **suffixes, long *count);
long fileformat_typetosuffix_description(uint32_t type, t_symbol **suffixes, t_symbol **descriptions, long *count);
t_symbol *fileformat_typetofirstsuffix(uint32_t type, t_symbol **out);
long fileformat_suffixcouldmap(const char *name, uint32_t type);

long fileformat_isxml_doublesuffix(const char *name, char *suffix);
// The name's lower-cased suffix (64 bytes) when one of the types has it.
void fileformat_typesuffix(const char *name, char *buffer, const uint32_t *types, long count);
// force non-zero also strips suffixes flagged as never substituted.
void fileformat_stripsuffixnosub(char *name, const uint32_t *types, long count, long force);

long fileformat_filetype(const char *name, short path, uint32_t *type, const uint32_t *types, long count,
                         long sniff);
long fileformat_filetype_foldertest(const char *name, short path, uint32_t *type, const uint32_t *types, long count,
                                    long sniff, long foldertest);
// 1 for a package (a bundle folder): its type and "." with its extension
// (at most 255 characters). 0 otherwise, the type 0, the suffix empty.
ZOV_API long fileformat_ispkg(const char *name, short path, char *suffix, uint32_t *type);
// The same for a ready reference: the extension (without its dot) only
// when extension is given, the type only when type is; 0 on failure.
long fileformat_ispackage(t_fileref *ref, t_string *extension, uint32_t *type);

long fileformat_sniff(const char *name, short path, uint32_t *type, const uint32_t *types, long count);
long fileformat_sniffdata(const void *data, uint64_t size, uint32_t *type, const uint32_t *types, long count);
long fileformat_sniffambiguous(const char *name, short path, const format_row *row, uint32_t *type);
long fileformat_matchdatasniffer(t_filehandle f, const unsigned char *bytes, long reserved, uint64_t available,
                                 uint64_t filesize, void *data);
long fileformat_textsniffer(t_filehandle f, const unsigned char *bytes, long reserved, uint64_t available,
                            uint64_t filesize, void *data);
long fileformat_zovbsniffer(t_filehandle f, const unsigned char *bytes, long reserved, uint64_t available,
                            uint64_t filesize, void *data);

// The built-in sniffers, in their order; fileformat_init runs it.
void fileformat_installbuiltinsniffers(void);
void fileformat_freesniffers(void);

long fileformat_filetypelist_containsfiletype(const char *name, t_filetype *entry, const t_filetypelist *list);

// File kinds.
void filekind_initclass(void);
void filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type);
long filekind_define(void *x, t_symbol *s, long argc, const t_atom *argv);
long filekind_getobj(const char *name, short path, t_object **kind);
long filekind_gettypeandsuffix(const char *name, short path, t_symbol **type, t_symbol **suffix);
long filekind_suffixtokindname(t_symbol *suffix, t_symbol *type, t_symbol **out);
long filekind_getname_fromfilename(const char *name, uint32_t type, t_symbol **out);
t_symbol *filekind_geticonfileforname(t_symbol *kind);
// A new array (freed with sysmem_freeptr) of the kind names, sorted.
void filekind_getnames(long *count, t_symbol ***names);
void filekind_dump(void);
void filekind_shutdown(void);

}

// What the sniffing of one row's suffix needs to know of the row.
uint32_t format_row_type(const format_row *row);
bool format_row_ambiguous(const format_row *row);
// The types of every row sharing the row's suffix, in table order, at most 16.
long format_row_suffixtypes(const format_row *row, uint32_t *types);

// Four-character file types.
constexpr uint32_t FILETYPE_EXTERNAL = 0x694c6158; // 'iLaX'
constexpr uint32_t FILETYPE_FOLDER = 0x666f6c64;   // 'fold'
constexpr size_t FILEFORMAT_SUFFIX_SIZE = 64;
constexpr long FILEFORMAT_MAX_SUFFIXES = 64;
constexpr long FILEFORMAT_MAX_AMBIGUOUS = 16;
