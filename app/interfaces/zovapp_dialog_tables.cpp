// The dialog and window tables: the application's file dialogs, its alert,
// the marking of windows as saved and the quit request.
#include "app/interfaces/interfaces.h"

#include "app/dialogs/alerts.h"
#include "app/dialogs/file_dialogs.h"
#include "app/object/zov_quit.h"

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/wind_interface.h"

namespace {

// The overrides share their names with the global functions they call, so the leading :: is
// essential. Without it, a call with the same arguments would find the member itself and recurse
// without end.
class zovapp_dialog final : public interface_dialog {
public:
    short open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count) override
    {
        return ::open_dialog(name, path, type, types, count);
    }
    const char *saveas_promptset(const char *prompt) override { return ::saveas_promptset(prompt); }
    // The switch arrives as a bool and leaves as an explicit 1 or 0.
    void saveas_autoextension(bool on) override { ::saveas_autoextension(on ? 1 : 0); }
    void saveas_setselectedtype(uint32_t type) override { ::saveas_setselectedtype(type); }
    short saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *types, short count) override
    {
        return ::saveasdialog_extended(name, path, type, types, count);
    }
    short saveasdialog_extended_filetypelist(char *name, short *path, _filetype *type, _filetypelist *list) override
    {
        return ::saveasdialog_extended_filetypelist(name, path, type, list);
    }
    short getfolder(short *path) override { return ::getfolder(path); }
    // Where long has 64 bits the unsigned key keeps its value: 0xFFFFFFFF arrives as 4294967295,
    // not as -1.
    void dialog_setkey(uint32_t key) override { ::dialog_setkey(static_cast<long>(key)); }
    void opendialog_pathset(short folder) override { ::opendialog_pathset(folder); }
    // Asked for by name: the folder holds whatever the preference says.
    void saveasdialog_pathset(short folder) override { ::saveasdialog_pathset(folder, 1); }
};

// Adds no state of its own: window pointers and texts are passed on untested, so the called
// function decides what a null means.
class zovapp_wind final : public interface_wind {
public:
    short wind_advise_explain(t_object *wind, const char *message, const char *explanation, const char *button1,
                              const char *button2, const char *button3) override
    {
        // The answer is narrowed to the slot's short, so only values from -32768 to 32767 come
        // through unchanged.
        return static_cast<short>(::wind_advise_explain(wind, message, explanation, button1, button2, button3));
    }
    void wind_clean(t_object *x) override { ::wind_clean(x); }
    void *wind_allclean() override { return ::wind_allclean(); }
    void wind_quit() override { ::wind_quit(); }
};

// Local to this file and reached from outside through the two accessors below. Being static, they
// need no release by the caller.
zovapp_dialog s_dialog;
zovapp_wind s_wind;

}

interface_dialog *zovapp_dialog_table()
{
    return &s_dialog;
}

interface_wind *zovapp_wind_table()
{
    return &s_wind;
}
