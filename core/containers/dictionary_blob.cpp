// The JSON forms of a dictionary: the blob that value classes exchange and
// the one-line value text.
#include "core/containers/dictionary.h"

#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <cstring>
#include <utility>

using namespace zov_dictionary;

extern "C" {

t_zov_err dictionary_serializeblob(t_dictionary *d, t_handle *h)
{
    if (!d || !h)
        return ERR_FAILED;
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return ERR_FAILED;
    // A failed write still goes on to the end: *h gets whatever output the writer holds, perhaps
    // null, and err tells of the failure.
    t_zov_err err = jsonwriter_writedictionary(w, d);
    t_handle out = nullptr;
    jsonwriter_getoutput(w, &out);
    // Detached before the writer is freed, so the handle outlives it and passes to the caller.
    jsonwriter_detachoutput(w, 1);
    object_free(w);
    *h = out;
    return err;
}

t_zov_err dictionary_deserializeblob(t_dictionary *d, long size, const char *text)
{
    (void)size;
    if (!d)
        return ERR_FAILED;
    t_jsonreader *r = jsonreader_new();
    if (!r)
        return ERR_FAILED;
    // Preset so that a parse that stores nothing is caught by the type test below, leaving d
    // untouched.
    t_atom result;
    result.a_type = ATOM_NONE;
    result.a_w.w_obj = nullptr;
    t_zov_err err = jsonreader_parse(r, text, &result);
    object_free(r);
    if (result.a_type != ATOM_OBJECT || !result.a_w.w_obj)
        return err;
    lock_guard lock(d);
    auto *parsed = static_cast<t_dictionary *>(object_of_class(&result, _sym_dictionary));
    // Table and order list change hands together, as both describe the same entries. After an
    // error, or for an object of another class, d keeps its content.
    if (err == ERR_NONE && parsed) {
        // The parsed dictionary leaves with d's old content.
        std::swap(d->d_hashtab, parsed->d_hashtab);
        std::swap(d->d_linklist, parsed->d_linklist);
    }
    object_free(result.a_w.w_obj);
    return err;
}

t_zov_err dictionary_getvaluetext(t_dictionary *d, long *textlen, char **text)
{
    if (!d || !textlen || !text)
        return ERR_FAILED;
    // With no text made, both outputs stay as they were and the result is still ERR_NONE. The
    // length leaves out the terminating zero.
    if (char *json = dictionary_object_stringify(d, 2)) {
        *text = json;
        *textlen = static_cast<long>(std::strlen(json));
    }
    return ERR_NONE;
}

}
