// The six categories of project items and the file kinds each takes. The
// table is built once and only read afterwards.
#include "projects/project/project_record.h"

#include "zov/post.h"
#include "zov/symbol.h"

#include <set>
#include <string>

namespace {

struct category {
    const char *name;
    std::set<std::string> kinds; // empty: every kind no earlier category lists
};

const std::array<category, k_project_categories> &table()
{
    // The position in the table is the category number used throughout, so reordering rows
    // renumbers the categories. Only the last row may have an empty set, because
    // project_category_of_kind searches the rows before it.
    static const std::array<category, k_project_categories> t = {{
        {"patchers", {"patcher", "helpfile", "clipping", "pexopat", "snippetfile", "zovfordova"}},
        {"media", {"audiofile", "moviefile", "imagefile", "vectorimagefile", "material", "model"}},
        {"code", {"javascript", "shader", "pass", "java", "lua", "tarnvdr", "tarndsp"}},
        {"data", {"textfile", "xmlfile", "json", "zovsnapshot", "zovdatafile", "vidradatafile"}},
        {"externals", {"object"}},
        {"other", {}},
    }};
    return t;
}

} // namespace

t_symbol *project_category_name(int index)
{
    // An index out of range, such as the -1 for a null kind, gives null.
    return index >= 0 && index < k_project_categories ? gensym(table()[index].name) : nullptr;
}

// Kind "lua" gives 2, for "code". An unlisted kind such as "file" gives 5, for "other".
int project_category_of_kind(t_symbol *kind)
{
    if (!kind)
        return -1;
    for (int i = 0; i < k_project_categories - 1; ++i)
        if (table()[i].kinds.count(kind->s_name))
            return i;
    // The last takes what the others exclude.
    return k_project_categories - 1;
}

int project_category_named(t_symbol *name)
{
    if (!name)
        return -1;
    // The std::string makes this a comparison of text, not of pointers.
    for (int i = 0; i < k_project_categories; ++i)
        if (name->s_name == std::string(table()[i].name))
            return i;
    return -1;
}

std::vector<t_dataspec *> &project_category_items(t_project *x, int category)
{
    // The index is used unchecked, so it must already lie between 0 and k_project_categories - 1.
    return (*x->contents)[category];
}

std::vector<t_symbol *> project_category_kinds(int category)
{
    // The kinds come out in the set's alphabetical order, and "other" yields an empty list.
    std::vector<t_symbol *> out;
    if (category >= 0 && category < k_project_categories)
        for (const std::string &k : table()[category].kinds)
            out.push_back(gensym(k.c_str()));
    return out;
}
