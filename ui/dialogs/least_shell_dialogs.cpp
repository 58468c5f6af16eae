/*
 * Supplies weak definitions of the dialog functions and the suppress flag, which the linker uses
 * only when no strong definition of the same name is linked in. Signatures must match the included
 * headers exactly.
 */
#include "ui/dialogs/least_shell_dialogs.h"

#include "app/dialogs/alerts.h"
#include "app/platform/file_panels.h"
#include "zov/jdialog.h"

extern "C" {

// Zero means that dialogs are not suppressed.
__attribute__((weak)) long g_zov_testing_dialogsuppress = 0;

__attribute__((weak)) long cocoa_utils_textdialog(const char *, const char *, const char *, long, char **, long *)
{
    return 0;
}

__attribute__((weak)) short cocoa_utils_openfiledialog_filetypelist(const char *, short, char *, short *,
                                                                    t_filetype *, t_filetypelist *, char)
{
    return 1;
}

// Reports -1 where the two open dialogs report 1; name, path and type stay unwritten.
__attribute__((weak)) short cocoa_utils_savedialog_filetypelist(void *, char *, short *, t_filetype *,
                                                                t_filetypelist *, short, const char *, const char *,
                                                                const char *, char)
{
    return -1;
}

__attribute__((weak)) short cocoa_utils_openmultiplefiledialog(const char *, short, struct linklist **list, void *,
                                                              const uint32_t *, short, long)
{
    // Cleared so that the caller never reads an unset list pointer.
    if (list)
        *list = nullptr;
    return 1;
}

}
