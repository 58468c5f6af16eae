/*
 * Turns a dictionary into JSON text and saves text under a path and name; prefs_write_dictionary
 * ends in prefs_write_handle, so both kinds of content are written the same way.
 */
#include "app/prefs/prefs_files.h"

#include "core/path/paths/path_replacefile.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <cstring>

short prefs_write_handle(short path, const char *name, t_handle text)
{
    const char *data = text ? *text : "";
    // The writer's text ends with a zero byte that the file does not hold.
    size_t size = text ? std::strlen(data) : 0;
    return path_writefile_if_changed(path, name, data, size);
}

short prefs_write_dictionary(struct dictionary *d, short path, const char *name)
{
    if (!d)
        return ERR_BAD_POINTER;
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return ERR_NO_MEMORY;
    t_handle text = nullptr;
    jsonwriter_writedictionary(w, d);
    jsonwriter_getoutput(w, &text);
    // Detached before the writer is freed, the text belongs to this function, which frees it after
    // the write.
    jsonwriter_detachoutput(w, 1);
    object_free(w);
    const short err = prefs_write_handle(path, name, text);
    if (text)
        sysmem_freehandle(text);
    return err;
}
