#include "web/zov_cef_client.h"

#include "zov/path.h"

#include <cstring>

bool ZovCefClient::OnDragEnter(CefRefPtr<CefDragData> dragData, uint32_t)
{
    if (!dragData || !dragData->IsFile())
        return false;
    m_draggedFiles.clear();
    std::vector<CefString> names;
    if (!dragData->GetFileNames(names) || names.empty())
        return false;
    CefString text = "[ ";
    bool written = false;
    for (const CefString &name : names) {
        short folder = 0;
        char file[512];
        std::memset(file, 0, sizeof file);
        // A name that does not split into folder and file is left out.
        if (path_frompathname(name.c_str(), &folder, file) != 0)
            continue;
        char conformed[MAX_PATH_CHARS] = "";
        path_nameconform(name.c_str(), conformed, pathstyle_default, pathform_database);
        if (written)
            text += ", ";
        text += std::string("{ \"kind\" : \"") + (file[0] ? "file" : "folder") + "\", \"path\" : \"" + conformed + "\" }";
        written = true;
    }
    text += " ]";
    m_draggedFiles = text;
    return false;
}
