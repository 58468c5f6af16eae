// Snapshot dictionaries as a saved patcher holds them.
#pragma once

#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zov_test {

// One embedded snapshot of a patcher's values, as JSON text.
inline std::string snapshot_json(const std::string &name, const std::string &origin = "Patch", long value = 0)
{
    return R"({ "filetype" : "ORVSnapshot", "version" : 2, "minorversion" : 0, "name" : ")" + name +
           R"(", "origin" : ")" + origin +
           R"(", "type" : "patcher", "subtype" : "Undefined", "embed" : 1, "snapshot" : { "valuedictionary" : { "v" : )" +
           std::to_string(value) + " }, \"value\" : " + std::to_string(value) + " } }";
}

// A saved list ("snapshot" entry) of embedded snapshots with these names;
// snapshot i holds the value i. The caller frees it.
inline t_dictionary *saved_list(const std::vector<std::string> &names, long current)
{
    std::string entries;
    for (size_t i = 0; i < names.size(); ++i)
        entries += (i ? ", " : "") + snapshot_json(names[i], "Patch", static_cast<long>(i));
    std::string text = R"({ "filetype" : "ORVSnapshot", "version" : 2, "name" : "snapshotlist", "origin" : "jpatcher",
        "type" : "list", "subtype" : "Undefined", "embed" : 1,
        "snapshotlist" : { "current_snapshot" : )" +
                       std::to_string(current) + R"(, "entries" : [ )" + entries + " ] } }";
    return dictionary_fromjson(text.c_str());
}

// A patcher's saved settings holding that list.
inline t_dictionary *saved_settings(const std::vector<std::string> &names, long current)
{
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, gensym("snapshot"), reinterpret_cast<t_object *>(saved_list(names, current)));
    return d;
}

// Makes the user's application folder below a temporary HOME, where the
// snapshot folder lives.
template <class Home>
void make_user_folder(const Home &home)
{
    std::filesystem::create_directories(home / (std::string("Documents/") + path_userzovfoldername()));
}

}
