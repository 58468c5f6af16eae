// Snapshot dictionaries, their reader and writer, and snapshot files
// (".zovsnap", JSON, file type 'zv@s') in the snapshot folder.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

// Declares a C-linkage interface for taking snapshot dictionaries apart, building them, and moving
// them between memory and disk. Both handle types stay incomplete here, so code that sees just
// this header can hold and pass pointers but can't allocate, copy or look inside them. A reader
// starts from a dictionary, a file, another reader or a user path and is then queried through
// getters. A writer starts from separate fields or an existing snapshot, takes further parts, and
// yields a dictionary or a file. The snapshot_ functions mostly work on a dictionary directly,
// without either handle.
struct snapshotreader;
struct snapshotwriter;
typedef struct snapshotreader t_snapshotreader;
typedef struct snapshotwriter t_snapshotwriter;

extern "C" {

// Reader: parsed view of a snapshot dictionary.
ZOV_API t_snapshotreader *snapshotreader_from_dictionary(t_dictionary *d);
ZOV_API t_snapshotreader *snapshotreader_from_filename(const char *filename, short path);
// Takes a reader, not a dictionary, so a dictionary that holds a file reference has to be turned
// into a reader first.
ZOV_API t_snapshotreader *snapshotreader_from_fileref(t_snapshotreader *x);
ZOV_API t_snapshotreader *snapshotreader_from_userpath(t_symbol *path, long import);
ZOV_API void snapshotreader_free(t_snapshotreader *x);
// The array carries its length separately: to test against two types, pass 2 and an array of two
// symbol pointers.
ZOV_API long snapshotreader_fitstype(t_snapshotreader *x, long ntypes, t_symbol **types, long listok);
// The result arrives through out and nothing is returned, so the caller supplies the address of a
// t_dictionary pointer.
ZOV_API void snapshotreader_getsnapshot(t_snapshotreader *x, t_dictionary **out);
ZOV_API void snapshotreader_getpayload(t_snapshotreader *x, t_dictionary **out);
ZOV_API void snapshotreader_getlist(t_snapshotreader *x, t_dictionary **out);
ZOV_API long snapshotreader_haspayload(t_snapshotreader *x);
ZOV_API long snapshotreader_haslist(t_snapshotreader *x);
ZOV_API t_symbol *snapshotreader_getname(t_snapshotreader *x);
ZOV_API t_symbol *snapshotreader_getorigin(t_snapshotreader *x);
ZOV_API t_symbol *snapshotreader_gettype(t_snapshotreader *x);
ZOV_API t_symbol *snapshotreader_getsubtype(t_snapshotreader *x);
ZOV_API void snapshotreader_getversion(t_snapshotreader *x, t_atom_long *version, t_atom_long *minor);
ZOV_API t_symbol *snapshotreader_getfileid(t_snapshotreader *x);

// Writer: builds snapshot dictionaries and writes snapshot files.
ZOV_API t_snapshotwriter *snapshotwriter_new(t_symbol *name, t_symbol *origin, const char *type,
                                             const char *subtype, long embed, long adopt);
ZOV_API t_snapshotwriter *snapshotwriter_fromsnapshot(t_dictionary *d);
ZOV_API void snapshotwriter_free(t_snapshotwriter *x);
ZOV_API void snapshotwriter_addpayload(t_snapshotwriter *x, t_dictionary *payload);
ZOV_API void snapshotwriter_addlist(t_snapshotwriter *x, t_dictionary *list);
ZOV_API void snapshotwriter_addfileref(t_snapshotwriter *x, t_symbol *filename, t_symbol *folder, long pos);
ZOV_API void snapshotwriter_copyfileref(t_snapshotwriter *x, t_dictionary *d);
ZOV_API void snapshotwriter_setembed(t_snapshotwriter *x, long embed);
ZOV_API void snapshotwriter_setorigin(t_snapshotwriter *x, t_symbol *origin);
ZOV_API void snapshotwriter_resetfilename(t_snapshotwriter *x);
ZOV_API t_symbol *snapshotwriter_getfilename(t_snapshotwriter *x);
ZOV_API t_symbol *snapshotwriter_getfilepath(t_snapshotwriter *x);
ZOV_API void snapshotwriter_createdict(t_snapshotwriter *x, long withfileref);
ZOV_API void snapshotwriter_buildtodictionary(t_snapshotwriter *x, t_dictionary **out);
// Hands the dictionary back as the return value, where snapshotwriter_buildtodictionary delivers
// it through a pointer argument.
ZOV_API t_dictionary *snapshotwriter_extractdictionary(t_snapshotwriter *x);
ZOV_API long snapshotwriter_writefilesnapshot(t_snapshotwriter *x);
// The caller names the destination here; snapshotwriter_writefilesnapshot takes no destination
// argument.
ZOV_API long snapshotwriter_saveto(t_snapshotwriter *x, const char *filename, short path);

// Snapshot dictionaries.
ZOV_API t_symbol *snapshot_getname(t_dictionary *d);
ZOV_API t_symbol *snapshot_getorigin(t_dictionary *d);
ZOV_API t_symbol *snapshot_gettype(t_dictionary *d);
ZOV_API t_symbol *snapshot_getsubtype(t_dictionary *d);
ZOV_API char snapshot_getembed(t_dictionary *d);
ZOV_API void snapshot_setname(t_dictionary *d, t_symbol *name);
ZOV_API t_symbol *snapshot_getfileid(t_dictionary *d);
ZOV_API void snapshot_getfilepathandname(t_dictionary *d, t_symbol **folder, t_symbol **filename);
// Gives the folder as a short id, where snapshot_getfilepathandname gives it as a symbol, so the
// two folder results aren't interchangeable.
ZOV_API long snapshot_getfilenameandvol(t_dictionary *d, t_symbol **filename, short *path);
ZOV_API long snapshot_fileexists(t_dictionary *d);
ZOV_API void snapshot_deletefile(t_dictionary *d);
// mode 0 embeds, 1 keeps the content in the file only, 2 reads the content
// in and leaves the flag.
ZOV_API void snapshot_setembed(t_dictionary *d, long mode);
ZOV_API void snapshot_ensurefilesnapshot(t_dictionary *d, t_symbol **filename, t_symbol **folder);
ZOV_API void snapshot_append_fileref(t_dictionary *d, t_symbol *name, t_symbol *filename, t_symbol *folder,
                                     t_symbol *origin, long pos);
ZOV_API t_symbol *snapshot_createfileid(const char *filename, short path, t_symbol *origin, long pos);
ZOV_API t_symbol *snapshot_snapshotfolder(void);
ZOV_API t_symbol *snapshot_newname(t_snapshotwriter *x);
// Path and name go in, file name and folder id come out. The file name is a symbol, so its string
// is what snapshotreader_from_filename needs, together with the folder id.
ZOV_API long snapshot_userpathtofilename(t_symbol *path, t_symbol *name, t_symbol **filename, short *folder);
ZOV_API void snapshotlist_createmetatag(t_dictionary *d, t_dictionary **tag, const char *filename, short path,
                                        long pos);

}
