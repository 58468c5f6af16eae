// The object-defaults registry's settings files ("loadskin", "saveskin").
#pragma once

// The "default-settings" folder is looked up again (tests).
void default_settings_forget_folder();
