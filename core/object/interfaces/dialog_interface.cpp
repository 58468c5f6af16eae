/*
 * Sends the kernel's file and folder dialog calls to the current table and supplies the answers
 * that stand while none is registered. Each interface_ function fetches the table anew through
 * table(), so a registration takes effect from the next call on. The built-in answers hold no
 * state: settings for a coming dialog are dropped, and the dialogs themselves report no choice.
 */
#include "core/object/interfaces/dialog_interface.h"

#include "core/object/interfaces/interface_table.h"

namespace {

// Without an application no dialog can be shown: each one is cancelled.
class dialog_builtin final : public interface_dialog {
public:
    // Name, path and type are left untouched, so a caller must test the result before it reads
    // them.
    short open_dialog(char *, short *, uint32_t *, const uint32_t *, short) override { return 1; }
    // Nothing is kept here, so callers must be ready for null.
    const char *saveas_promptset(const char *) override { return nullptr; }
    void saveas_autoextension(bool) override {}
    void saveas_setselectedtype(uint32_t) override {}
    short saveasdialog_extended(char *, short *, uint32_t *, const uint32_t *, short) override { return 1; }
    short saveasdialog_extended_filetypelist(char *, short *, _filetype *, _filetypelist *) override { return 1; }
    short getfolder(short *path) override
    {
        // Unlike the file dialogs, this one clears its output, so a caller that reads the path
        // after a cancel finds 0. A null pointer is accepted.
        if (path)
            *path = 0;
        // The file dialogs answer 1 and this one -1: test for non-zero, not for one value or sign.
        return -1;
    }
    void dialog_setkey(uint32_t) override {}
    void opendialog_pathset(short) override {}
    void saveasdialog_pathset(short) override {}
};

dialog_builtin s_builtin;
interface_table<interface_dialog> s_table{&s_builtin};

interface_dialog *table()
{
    return s_table.get();
}

}

extern "C" {

void set_dialog_interface(interface_dialog *t) { s_table.set(t); }
interface_dialog *get_dialog_interface(void) { return table(); }
// Stays reachable after a registration, so an application table can pass single calls on to it.
interface_dialog *dialog_builtin_interface(void) { return s_table.builtin(); }

short interface_open_dialog(char *name, short *path, uint32_t *type, const uint32_t *types, short count)
{
    return table()->open_dialog(name, path, type, types, count);
}
const char *interface_saveas_promptset(const char *prompt) { return table()->saveas_promptset(prompt); }
void interface_saveas_autoextension(bool on) { table()->saveas_autoextension(on); }
void interface_saveas_setselectedtype(uint32_t type) { table()->saveas_setselectedtype(type); }
short interface_saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *types, short count)
{
    return table()->saveasdialog_extended(name, path, type, types, count);
}
short interface_saveasdialog_extended_filetypelist(char *name, short *path, _filetype *type, _filetypelist *list)
{
    return table()->saveasdialog_extended_filetypelist(name, path, type, list);
}
short interface_getfolder(short *path) { return table()->getfolder(path); }
void interface_dialog_setkey(uint32_t key) { table()->dialog_setkey(key); }
void interface_opendialog_pathset(short folder) { table()->opendialog_pathset(folder); }
void interface_saveasdialog_pathset(short folder) { table()->saveasdialog_pathset(folder); }

}
