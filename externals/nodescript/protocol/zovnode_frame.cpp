// Frames are written with the engine's JSON writer on one line and read
// with its JSON reader; only an object counts as a message.
#include "zovnode_frame.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

bool zovnode_frame_encode(t_dictionary *d, std::string &out)
{
    out.clear();
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return false;
    w->format = 0;
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    const char *text = h ? *h : nullptr;
    size_t n = text ? std::strlen(text) : 0;
    while (n && (text[n - 1] == '\n' || text[n - 1] == ' '))
        --n;
    if (n) {
        out.resize(4 + n);
        out[0] = static_cast<char>((n >> 24) & 0xff);
        out[1] = static_cast<char>((n >> 16) & 0xff);
        out[2] = static_cast<char>((n >> 8) & 0xff);
        out[3] = static_cast<char>(n & 0xff);
        std::memcpy(out.data() + 4, text, n);
    }
    object_free(w);
    return n != 0;
}

uint32_t zovnode_frame_length(const unsigned char prefix[4])
{
    return (static_cast<uint32_t>(prefix[0]) << 24) | (static_cast<uint32_t>(prefix[1]) << 16) |
           (static_cast<uint32_t>(prefix[2]) << 8) | static_cast<uint32_t>(prefix[3]);
}

t_dictionary *zovnode_frame_parse(const char *text, long length)
{
    t_jsonreader *r = jsonreader_new();
    if (!r)
        return nullptr;
    t_atom result;
    result.a_type = ATOM_NONE;
    jsonreader_parse_len(r, text, length, &result);
    object_free(r);
    if (atom_gettype(&result) != ATOM_OBJECT)
        return nullptr;
    t_object *o = static_cast<t_object *>(atom_getobj(&result));
    if (o && object_classname(o) == gensym("dictionary"))
        return reinterpret_cast<t_dictionary *>(o);
    object_free(o);
    return nullptr;
}
