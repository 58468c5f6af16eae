#include "web/zov_cef_file_items.h"

#include "zov/json.h"
#include "zov/object.h"
#include "zov/path.h"

namespace {

// The text as a JSON string, quoted and escaped: the page parses the item,
// and a name may hold quotes, backslashes and line breaks.
std::string json_string(const char *text)
{
    std::string out;
    if (t_jsonwriter *w = jsonwriter_new()) {
        jsonwriter_writestring(w, text);
        t_handle h = nullptr;
        if (jsonwriter_getoutput(w, &h) == ERR_NONE && h && *h)
            out = *h;
        object_free(w);
    }
    return out.empty() ? "\"\"" : out;
}

}

std::string zov_cef_file_item_text(bool folder, const char *fullName)
{
    char conformed[MAX_PATH_CHARS] = "";
    path_nameconform(fullName ? fullName : "", conformed, pathstyle_default, pathform_database);
    return std::string("{ \"kind\" : \"") + (folder ? "folder" : "file") + "\", \"path\" : " + json_string(conformed)
           + " }";
}
