// The shell's native dialog services the dialog wrappers stand on, and its
// modal text editor over a box. Until the shell's are linked, weak least
// forms answer as a user who cancels.
#pragma once

#include "zov/fileformat.h"
#include "zov/types.h"

#include <string>

namespace juce {
class Component;
}

extern "C" {

long cocoa_utils_textdialog(const char *title, const char *text, const char *checklabel, long flags, char **textout,
                            long *checkstate);
short cocoa_utils_openfiledialog_filetypelist(const char *prompt, short start, char *name, short *path,
                                              t_filetype *type, t_filetypelist *list, long folders);
short cocoa_utils_savedialog_filetypelist(const char *prompt, char *name, short *path, t_filetype *type,
                                          t_filetypelist *list, short start, const char *text);
long cocoa_utils_openmultiplefiledialog(const char *prompt, short start, t_object **list, void *unused,
                                        const uint32_t *types, short count, long mode);

}

// Runs the modal text editor over the box's component; nonzero when the
// user accepted, the edited text then in `edited`.
long modal_editor_window_run(juce::Component *boxcomponent, const std::string &text, const std::string &title,
                             long flag, std::string &edited);
