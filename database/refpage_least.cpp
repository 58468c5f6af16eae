#include "database/refpage_least.h"

#include "zov/object.h"
#include "zov/symbol.h"

#include <map>
#include <utility>

namespace {

// Freed with the process: the index lives as long as the classes.
std::map<std::pair<t_symbol *, t_symbol *>, t_dictionary *> s_info;

t_symbol *space_of(t_symbol *name_space)
{
    return name_space && *name_space->s_name ? name_space : gensym("box");
}

}

void object_refpage_register_class_info(t_symbol *name_space, t_symbol *classname, t_dictionary *info)
{
    if (!classname)
        return;
    auto key = std::make_pair(space_of(name_space), classname);
    auto found = s_info.find(key);
    if (found != s_info.end()) {
        object_free(found->second);
        s_info.erase(found);
    }
    if (info)
        s_info[key] = info;
}

extern "C" {

t_dictionary *object_refpage_get_class_info_fromclassname_ex(t_symbol *name_space, t_symbol *classname)
{
    if (!classname)
        return nullptr;
    auto found = s_info.find({space_of(name_space), classname});
    return found == s_info.end() ? nullptr : found->second;
}

}

void object_gethelpfilename(t_object *, char *, long) {}

long object_getrefpagefilename_ext(t_object *, t_symbol *, char *, long)
{
    return -1;
}

long openrefpage(const char *)
{
    return -1;
}
