// The data objects' fixture: the kernel with the array, string and dict
// classes, boxes made from their text, and helpers to look at named values.
#pragma once

#include "core/object/instances/registration.h"
#include "objects/data/array_box.h"
#include "objects/data/dict_box.h"
#include "objects/data/string_box.h"
#include "tests/objects/control/box_support.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/attr.h"
#include "zov/dictionary_text.h"

#include <mutex>
#include <string>
#include <vector>

namespace zov_test {

class data_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        static std::once_flag once;
        std::call_once(once, [] {
            reg_object_init();
            // Values by name reach the recorders as messages of their own.
            for (const char *sel : {"array", "string", "dictionary"})
                class_addmethod(recorder_class(), as_method(receiver_anything), sel, ATOM_VARARGS, 0);
            arrayobj_initclass();
            stringobj_initclass();
            dictobj_initclass();
        });
    }
    void SetUp() override { box_object::take(); }
};

using strings = std::vector<std::string>;

// The atoms of the array registered under name, as atom text.
inline std::string array_text(t_symbol *name)
{
    t_atomarray *a = arrayobj_findregistered_retain(name);
    if (!a)
        return "<none>";
    std::string out = atoms_text_of(static_cast<long>(a->ac), a->av);
    arrayobj_release(a);
    return out;
}

// The name a message "array NAME" or "string NAME" carried, from "outN
// array s:NAME".
inline t_symbol *sent_name(const std::string &row)
{
    size_t at = row.rfind("s:");
    return at == std::string::npos ? nullptr : gensym(row.substr(at + 2).c_str());
}

// A dictionary from relaxed text, owned by the caller.
inline t_dictionary *dict_of(const char *relaxed)
{
    t_dictionary *d = nullptr;
    dictobj_dictionaryfromstring(&d, relaxed, 0, nullptr);
    return d;
}

inline std::string json_of(t_dictionary *d)
{
    char *text = dictionary_object_stringify(d, 2);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

}
