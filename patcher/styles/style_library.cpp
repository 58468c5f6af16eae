// The style library folder, and moving style files from where older
// versions kept them.
#include "patcher/styles/style_define.h"

#include "zov/kernel.h"
#include "zov/path.h"

#include <vector>
#include <string>

namespace {

// Finds the folder for library styles and moves style files there from the application's
// "Packages/Zov/styles" folder. Asking for the library path also runs the move, so a caller gets
// the folder with those files already handled.
short prefs_styles()
{
    short prefs = 0, styles = 0;
    if (preferences_path(nullptr, 1, &prefs) != 0 || !prefs)
        return 0;
    return preferences_subpath("styles", prefs, 1, &styles) == 0 ? styles : 0;
}

short documents_styles()
{
    short docs = path_userdocfolder();
    short styles = 0;
    if (!docs || path_createfolder(docs, "Styles", &styles) != 0)
        return 0;
    return styles;
}

}

extern "C" {

short style_prefslibrarypath(void)
{
    return prefs_styles();
}

short style_getlibrarypath(void)
{
    unsigned int target = zov_target_flags_get();
    // A runtime target without the ZFD flag tries the preferences first; other targets start with
    // the documents folder. The preferences are also the last resort, and 0 means that no folder
    // was found.
    short folder = (target & ZOV_TARGET_RUNTIME) && !(target & ZOV_TARGET_ZFD) ? prefs_styles() : 0;
    if (!folder)
        folder = documents_styles();
    if (!folder)
        folder = prefs_styles();
    if (folder)
        style_fixup(folder);
    return folder;
}

void style_fixup(short librarypath)
{
    short packages = 0, zov = 0, styles = 0;
    short app = path_getapppath();
    if (!app || path_getpath(app, "Packages", &packages) != 0 || !packages ||
        path_getpath(packages, "Zov", &zov) != 0 || !zov)
        return;
    if (path_getpath(zov, "styles", &styles) == 0 && styles) {
        // The names are collected before anything is moved, so the folder does not change while it
        // is being walked.
        std::vector<std::string> files;
        if (t_folderstate *f = path_openfolder(styles)) {
            char name[MAX_FILENAME_CHARS];
            uint32_t type = 0;
            while (path_foldernextfile(f, &type, name, 0))
                files.emplace_back(name);
            path_closefolder(f);
        }
        for (const std::string &file : files)
            path_movefile(styles, file.c_str(), librarypath, file.c_str());
        path_deletefolder(zov, "styles");
    }
    // Runs even when there was no "styles" folder, and spares a "Zov" folder that still holds
    // something else.
    if (path_folder_is_essentially_empty(zov))
        path_deletefolder(packages, "Zov");
}

}

