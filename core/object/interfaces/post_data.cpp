// Data posts: a string object, an atom array or a dictionary as one console
// row with the data row flags. Their text is not cut.
#include "core/object/interfaces/zovcore_interface.h"
#include "core/symbols/atoms/string.h"
#include "zov/dataobj.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kStringFormatFixed = 12; // "string " " = " and two quotes
constexpr size_t kArrayFormatFixed = 9;   // "array " and " = "

// A live object of the class: posts of anything else write nothing.
bool is_a(void *x, const char *classname)
{
    return object_valid(x) && object_classname_compare(x, gensym(classname));
}

const char *registered_name(t_symbol *name)
{
    return name && name->s_name ? name->s_name : "<unknown>";
}

// The filled format, in a block the caller frees; null when none could be
// had (the memory layer logs that).
char *filled(size_t fixed, const char *format, const char *name, const char *text)
{
    size_t size = fixed + std::strlen(name) + std::strlen(text) + 1;
    auto *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(size)));
    if (block)
        std::snprintf(block, size, format, name, text);
    return block;
}

struct string_row {
    const char *name;
    char *text = nullptr;
};

// Runs under the string's read lock, so the text cannot change under the copy.
void fill_string_row(void *context, const char *text)
{
    auto *row = static_cast<string_row *>(context);
    row->text = filled(kStringFormatFixed, "string %s = \"%s\"", row->name, text);
}

void hand_off(void *x, long kind, char *block)
{
    zovcore_object_poststring(static_cast<t_object *>(x), kind, POST_ROWFLAGS_DATA, block);
    sysmem_freeptr(block);
}

// The array as JSON, in a handle the caller frees; null when none is made.
t_handle atomarray_json(t_atomarray *aa)
{
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return nullptr;
    t_handle h = nullptr;
    if (jsonwriter_writeatomarray(w, aa) == ERR_NONE && jsonwriter_getoutput(w, &h) == ERR_NONE && h)
        jsonwriter_detachoutput(w, 1);
    else
        h = nullptr;
    object_free(w);
    return h;
}

} // namespace

extern "C" {

void object_poststringobj(void *x, t_string *s, long kind)
{
    if (!object_valid(s))
        return;
    string_row row{registered_name(stringobj_namefromptr(&s->s_obj))};
    string_object_readtext(s, fill_string_row, &row);
    if (row.text)
        hand_off(x, kind, row.text);
}

void object_postatomarray(void *x, t_atomarray *aa, long kind)
{
    if (!is_a(aa, "atomarray"))
        return;
    t_handle json = atomarray_json(aa);
    if (!json)
        return;
    if (*json && **json) {
        if (char *block = filled(kArrayFormatFixed, "array %s = %s",
                                 registered_name(arrayobj_namefromptr(&aa->ob)), *json))
            hand_off(x, kind, block);
    }
    sysmem_freehandle(json);
}

void object_postdictionary(void *x, t_dictionary *d, long kind)
{
    if (!is_a(d, "dictionary"))
        return;
    char *text = nullptr;
    if (dictionary_stringify(d, &text) != ERR_NONE || !text)
        return;
    if (*text)
        hand_off(x, kind, text);
    else
        sysmem_freeptr(text);
}

}
