#include "web/zov_cef_file_items.h"

#include "zov/path.h"

std::string zov_cef_file_item_text(bool folder, const char *fullName)
{
    char conformed[MAX_PATH_CHARS] = "";
    path_nameconform(fullName ? fullName : "", conformed, pathstyle_default, pathform_database);
    return std::string("{ \"kind\" : \"") + (folder ? "folder" : "file") + "\", \"path\" : \"" + conformed + "\" }";
}
