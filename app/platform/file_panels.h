// The open and save panels behind the dialog service: type lists become
// wildcard filters and a type menu, and the user's choice becomes a folder
// path id, a name and a file-type record.
#pragma once

#include "zov/fileformat.h"
#include "zov/path.h"
#include "zov/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct linklist;

// One item chosen in the multiple-file panel.
struct t_panel_item {
    char name[MAX_PATH_CHARS]; // empty for a folder
    short path;                // its folder (a chosen folder: the folder itself)
    uint32_t type;             // 'fold' for a folder, 0 when no type is known
};

extern "C" {

ZOV_API short cocoa_utils_savedialog_filetypelist(void *view, char *name, short *path, t_filetype *type,
                                                  t_filetypelist *list, short start, const char *defaultname,
                                                  const char *prompt, const char *message, char autoextension);
ZOV_API short cocoa_utils_openfiledialog_filetypelist(const char *title, short start, char *name, short *path,
                                                      t_filetype *type, t_filetypelist *list, char folders);
ZOV_API short cocoa_utils_openfiledialog(const char *title, short start, char *name, short *path, uint32_t *type,
                                         const uint32_t *types, short count, char folders);
// The list holds t_panel_item blocks; absent when cancelled.
ZOV_API short cocoa_utils_openmultiplefiledialog(const char *title, short start, struct linklist **list,
                                                 void *ignored, const uint32_t *types, short count, long flags);
// Patterns joined by ",", at most 1,023 characters.
ZOV_API void cocoa_utils_typelist_topatterns(const t_filetypelist *list, char *out);

}

// A type menu entry: its extensions (without the dot) and description.
struct panel_type {
    std::vector<std::string> extensions;
    std::string description;
};

// What a panel asks the window system for.
struct panel_request {
    std::string title;
    std::string folder;             // start folder path ("" none)
    std::vector<std::string> filters; // open: wildcard filters ("" none)
    long flags = 1;                 // open: 1 files, 2 folders, 4 several
    bool save = false;
    std::string filename;           // save: the name field
    std::string message;            // save: shown above the list
    std::vector<panel_type> types;  // save: the type menu, first chosen
};
// The chosen paths (empty when cancelled) and, for a save, the type menu
// entry chosen.
struct panel_answer {
    std::vector<std::string> paths;
    size_t type = 0;
};
using panel_presenter = panel_answer (*)(const panel_request &request);
// Without a presenter every panel is cancelled.
void file_panels_setpresenter(panel_presenter fn);

// The filters of a pattern text: "," and ":" separate like ";", pieces
// trimmed, empty ones dropped.
std::vector<std::string> panel_filters(const char *patterns);
// Whether a file name matches one of the filters (case ignored).
bool panel_name_matches(const char *name, const std::vector<std::string> &filters);
// Whether the open panel lists the item at the full path.
bool panel_shows(const std::string &path, const std::vector<std::string> &filters);
// Whether a folder is a package, listed and chosen as a file.
bool panel_is_package(const std::string &path);
// The save panel's type menu; empty when none is used.
std::vector<panel_type> panel_type_menu(const t_filetypelist *list, const char *defaultname);
// The record of a saved extension from the last menu (kind 0, code 0 when
// none).
t_filetype panel_type_for_extension(const std::vector<panel_type> &menu, const std::string &extension);
// A saved name lacking the chosen entry's extensions gets its first; the
// extension the file ends with.
std::string panel_save_name(std::string &path, const std::vector<panel_type> &menu, size_t chosen);
// "Description (*.a, *.b)", the bracketed list kept to 255 characters.
std::string panel_complete_description(const panel_type &type);
