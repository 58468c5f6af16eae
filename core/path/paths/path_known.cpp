// The user's home and desktop folders.
#include "core/path/paths/pathobject.h"

extern "C" {

short path_userfolder(void)
{
    return path_folder_fromposix(platform_files_home(), false);
}

short path_desktopfolder(void)
{
    return path_folder_fromposix(platform_files_userdir("XDG_DESKTOP_DIR", "Desktop"), false);
}

}
