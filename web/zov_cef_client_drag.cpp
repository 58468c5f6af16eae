/*
 * Turns the files of a drag entering the page into a bracketed list of items, which the client
 * keeps as its dragged-files text.
 */
#include "web/zov_cef_client.h"

#include "web/zov_cef_file_items.h"
#include "zov/path.h"

#include <cstring>

bool ZovCefClient::OnDragEnter(CefRefPtr<CefDragData> dragData, uint32_t)
{
    if (!dragData || !dragData->IsFile())
        return false;
    // Reached only for drags with files, so a drag of anything else keeps the earlier text.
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
        if (written)
            text += ", ";
        text += zov_cef_file_item_text(file[0] == '\0', name.c_str());
        written = true;
    }
    // If every name was left out, the text is still a list, "[  ]".
    text += " ]";
    m_draggedFiles = text;
    return false;
}
