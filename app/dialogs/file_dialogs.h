// The program's open, save and folder dialogs: the settings that shape the
// next dialog, and the folder each kind of dialog used last, remembered per
// four-character key across runs.
#pragma once

#include "zov/fileformat.h"
#include "zov/jdialog.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

ZOV_API void fileutils_init(void);
ZOV_API void fileutils_saveprefs(void);
ZOV_API void fileutils_setdialogpath(const char *key, const char *folder);
// The remembered folder of a key (0 when none); cancelled marks out.
short fileutils_dialogpath(uint32_t key, char *cancelled);

ZOV_API void dialog_setkey(long key);
ZOV_API void opendialog_pathset(short folder);
ZOV_API void saveasdialog_pathset(short folder, short force);
ZOV_API char *open_promptset(const char *text);
ZOV_API char *open_messageset(const char *text);
ZOV_API char *saveas_promptset(const char *text);
ZOV_API char *saveas_messageset(const char *text);
ZOV_API void saveas_autoextension(char on);
ZOV_API void saveas_setselectedtype(uint32_t type);

ZOV_API short open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count);
ZOV_API short open_dialog_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list);
ZOV_API short saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *types, short count);
ZOV_API short saveasdialog_extended_filetypelist(char *name, short *path, t_filetype *type,
                                                 t_filetypelist *list);
ZOV_API short saveas_dialog(char *name, short *path, short *binflag);
ZOV_API short getfolder(short *path);

}
