/*
 * Bridges the colour editor's name callback to the text dialog, with cancelling reported as false.
 */
#include "app/dialogs/colour_file_dialog.h"

#include "app/dialogs/alerts.h"
#include "graphics/colortools/coloreditor.h"

#include <string>

namespace {

bool ask_name(const char *title, const char *text, std::string &answer)
{
    char *typed = nullptr;
    if (cocoa_utils_textdialog(title, text, nullptr, 0, &typed, nullptr) != 1 || !typed)
        return false;
    // Copied at once, because the dialog's text lasts only until the next one.
    answer = typed;
    return true;
}

} // namespace

void colour_file_dialog_install(void)
{
    zov_colortools::coloreditor_set_text_dialog(ask_name);
}
