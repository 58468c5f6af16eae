// The dialog table of the core-to-application interface: the open, save
// and folder dialogs and the key under which a dialog remembers its folder.
// Until the application registers a table the kernel answers as a user who
// cancels every dialog.
#pragma once

#include "zov/types.h"

#include <cstdint>

struct _filetype;
struct _filetypelist;

// Operations only; the slot order is shared with the application and fixed.
// A dialog answers 0 for a choice and non-zero for none.
class interface_dialog {
public:
    // The chosen file's name (2,048 bytes), path id and type are written.
    virtual short open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count) = 0;
    // The prompt of the next save dialog; answers the kept copy.
    virtual const char *saveas_promptset(const char *prompt) = 0;
    virtual void saveas_autoextension(bool on) = 0;
    virtual void saveas_setselectedtype(uint32_t type) = 0;
    virtual short saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *types,
                                        short count) = 0;
    virtual short saveasdialog_extended_filetypelist(char *name, short *path, _filetype *type,
                                                     _filetypelist *list) = 0;
    virtual short getfolder(short *path) = 0;
    // The key under which the next file dialog remembers its folder.
    virtual void dialog_setkey(uint32_t key) = 0;
    // The folder the next open dialog, and the next save dialog, starts in.
    virtual void opendialog_pathset(short folder) = 0;
    virtual void saveasdialog_pathset(short folder) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_dialog() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_dialog_interface(interface_dialog *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_dialog *get_dialog_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_dialog *dialog_builtin_interface(void);

ZOV_API short interface_open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count);
ZOV_API const char *interface_saveas_promptset(const char *prompt);
ZOV_API void interface_saveas_autoextension(bool on);
ZOV_API void interface_saveas_setselectedtype(uint32_t type);
ZOV_API short interface_saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *types,
                                              short count);
ZOV_API short interface_saveasdialog_extended_filetypelist(char *name, short *path, _filetype *type,
                                                           _filetypelist *list);
ZOV_API short interface_getfolder(short *path);
ZOV_API void interface_dialog_setkey(uint32_t key);
ZOV_API void interface_opendialog_pathset(short folder);
ZOV_API void interface_saveasdialog_pathset(short folder);

}
