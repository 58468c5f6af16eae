// Helpers of the string processing objects' tests: texts in by name, and
// what reached the outlets with the named texts and arrays written out.
#pragma once

#include "tests/objects/data/data_support.h"

#include <string>

namespace zov_test {

inline std::string text_named(t_symbol *name)
{
    t_string *s = stringobj_findregistered_retain(name);
    if (!s)
        return "<none>";
    std::string out = string_getptr(s) ? string_getptr(s) : "";
    stringobj_release(s);
    return out;
}

// What reached the outlets, "string NAME" as the quoted text and "array
// NAME" as the array's atoms.
inline strings decoded()
{
    strings rows = box_object::take();
    for (std::string &r : rows) {
        if (size_t at = r.find(" string s:"); at != std::string::npos)
            r = r.substr(0, at) + " '" + text_named(sent_name(r)) + "'";
        else if (size_t at2 = r.find(" array s:"); at2 != std::string::npos)
            r = r.substr(0, at2) + " [" + array_text(sent_name(r)) + "]";
    }
    return rows;
}

// Sends text into inlet n as a named string.
inline void put(const box_object &x, long n, const std::string &text)
{
    t_string *s = string_new(text.c_str());
    t_symbol *name = symbol_unique();
    stringobj_register(&s->s_obj, &name);
    x.send(n, "string", {S(name->s_name)});
    stringobj_unregister(&s->s_obj);
    object_free(s);
}

}
