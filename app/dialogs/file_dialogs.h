// The program's open, save and folder dialogs: the settings that shape the
// next dialog, and the folder each kind of dialog used last, remembered per
// four-character key across runs.
#pragma once

#include "zov/fileformat.h"
#include "zov/types.h"

#include <cstdint>

extern "C" {

// The testing switch of "testing_dialogsuppress": no dialog is shown.
ZOV_API extern long g_zov_testing_dialogsuppress;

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

// The dialog service the dialogs run (its window layer shows the panels).
// While it is not linked in, every dialog answers as cancelled.
ZOV_API short jdialog_getfile_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list,
                                           short start, const char *message, const char *prompt)
    __attribute__((weak));
ZOV_API short jdialog_savefile_filetypelist(char *name, short *path, t_filetype *type, t_filetypelist *list,
                                            short start, const char *defaultname, const char *prompt,
                                            const char *message, char autoextension) __attribute__((weak));
ZOV_API short jdialog_choosefolder(short *path, short start) __attribute__((weak));

}
