// The colour editor asks for the name of a saved colour file with the
// program's text dialog.
#pragma once

void colour_file_dialog_install(void);
