// A patcher's file: its name, folder, type, full path and the watcher that
// reports changes of the file on disk.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

#include <cstdint>

// Whether the patcher's extension holds an entry under the key.
bool jpatcher_has_extension(t_object *patcher, const char *key);

extern "C" {

// Sets the path id, the "name" and "filename" attributes and the file
// watcher (only files in real folders, negative ids, are watched).
ZOV_API void jpatcher_filename(t_object *patcher, t_symbol *name, short path);
// The type the patcher saves as: "zdev", "zSnp", "JSON", the owner's
// answer, or one made from the name space ("dsp.tarn" gives "tDSP").
ZOV_API t_symbol *jpatcher_getfiletype(t_object *patcher);
ZOV_API uint32_t jpatcher_filetype(t_object *patcher);
// The full path of the file; the bare name, or empty, without a folder.
ZOV_API t_symbol *jpatcher_getfilepath(t_object *patcher);
// The folder's full path; empty when none is known.
ZOV_API t_symbol *jpatcher_getpathname(t_object *patcher);
ZOV_API void jpatcher_startfilewatcher(t_object *patcher);
ZOV_API void jpatcher_stopfilewatcher(t_object *patcher);
// The watcher's report: the owner reloads an abstraction; a top-level
// patcher asks its editing controller to revert.
ZOV_API void jpatcher_filechanged(t_object *patcher);
ZOV_API t_zov_err jpatcher_pupdate(t_object *patcher, t_object *owner);
// 1 when the file's first "bpatcher" box embeds its patcher.
ZOV_API long jpatcher_file_contains_bpatcher(const char *name);
// Finds the patcher's file again on the search path (a moved file gets a
// deferred "filechanged" and 1) or else has its boxes find their files
// again; then the same for the subpatchers, not below one whose file moved.
ZOV_API long jpatcher_updateobjectpaths(t_object *patcher);
ZOV_API void jpatcher_updatepathids(t_object *patcher);
// The name of the help file of the patcher's box: the name of a help file
// found on the search path, else "patcher" for a "newobj" box or the box's
// class name. name holds 512 bytes.
ZOV_API void jpatcher_helpname(t_object *patcher, char *name);
// The folder of the outermost patcher, with a final separator, out of the
// path outlet of the thispatcher whose message runs; only for a patcher
// with a file name.
ZOV_API void jpatcher_path(t_object *patcher);
// Takes a reference on the collective and drops the one on the collective
// referenced before.
ZOV_API void jpatcher_setcoll(t_object *patcher, t_object *collective);
// The same, then shows the patcher as the collective's front patcher, its
// window unclosable when asked, and not editable.
ZOV_API void jpatcher_frontcoll(t_object *patcher, t_object *collective, long window);
// Tells the application object that ".json" files are of type "JSON".
ZOV_API void jpatcher_registerfileformats(void);

ZOV_API void jpatcher_filemethods_init(t_class *c);

}
