// The dialog table of the core-to-application interface: the open-file
// dialog, its remembered-folder key and the alerts shown on a window.
// Until the application registers a table a built-in one answers as a user
// who cancels every dialog and dismisses every alert.
#pragma once

#include "zov/types.h"

#include <cstdint>

// Operations only; the slot order is shared with the application and fixed.
class interface_dialog {
public:
    // The key under which the next file dialog remembers its folder.
    virtual void dialog_setkey(long key) = 0;
    // 0 with the chosen file's name (2,048 bytes), path id and type written.
    virtual short open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count) = 0;
    // The number of the button pressed, 1 for the first; 0 when none was.
    virtual long wind_advise_explain(t_object *wind, const char *message, const char *explanation,
                                     const char *button1, const char *button2, const char *button3) = 0;
    // 0 with the path id of the folder the user chose; non-zero when none was.
    // Last, and with an answer of its own, so that older tables keep theirs.
    virtual short getfolder(short *path)
    {
        if (path)
            *path = 0;
        return -1;
    }

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_dialog() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_dialog_interface(interface_dialog *table);

ZOV_API void interface_dialog_setkey(long key);
ZOV_API short interface_open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count);
ZOV_API long interface_wind_advise_explain(t_object *wind, const char *message, const char *explanation,
                                           const char *button1, const char *button2, const char *button3);
// Asks the user for a folder: 0 and its path id when one was chosen.
ZOV_API short interface_getfolder(short *path);
// A text with a question and its answers; the number of the answer given
// (1 for the first).
ZOV_API long zovpatcher_jdialog_showtext(const char *text, const char *question, const char *options,
                                         long defaultanswer);

}
