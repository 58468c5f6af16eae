// The texts every category owner builds the same way: details, module
// details, the filter-tab list and the description inside a file's text.
#include "browsers/categories/categoryowner.h"

#include "graphics/markup/markup.h"
#include "zov/atom.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the markup texts, tab dictionaries and descriptions that owners hand to the browser
// window. The two details functions escape their parts and print them into one static buffer, so a
// returned pointer keeps its text only until the next call of either. The tab list and the
// description go into dictionaries and leave that buffer alone.
constexpr size_t k_details_size = 2000;
constexpr size_t k_description_max = 510;

char s_details[k_details_size];

// Copies the buffer markup_escapedtext_util allocates into a string and frees it, so callers own
// nothing. Null counts as empty text.
std::string escaped(const char *text)
{
    char *out = nullptr;
    markup_escapedtext_util(text ? text : "", &out);
    std::string s = out ? out : "";
    sysmem_freeptr(out);
    return s;
}

t_dictionary *tab_of(const char *label)
{
    // The label is quoted, so that a blank or a quote in it stays part of it.
    return dictionary_sprintf("@label %s", quotestring(label));
}

}

extern "C" {

const char *categoryowner_makedetails(const char *title, const char *second, const char *third)
{
    std::snprintf(s_details, sizeof s_details, "<b>%s</b><br/>%s<br/>%s", escaped(title).c_str(),
                  escaped(second).c_str(), escaped(third).c_str());
    return s_details;
}

const char *categoryowner_makemoduledetails(const char *name, const char *digest)
{
    // An empty digest is treated like a null one, so that no bare " - " trails the name.
    if (digest && *digest)
        std::snprintf(s_details, sizeof s_details, "<b>%s</b> - %s", escaped(name).c_str(), escaped(digest).c_str());
    else
        std::snprintf(s_details, sizeof s_details, "<b>%s</b>", escaped(name).c_str());
    return s_details;
}

void categoryowner_filtertab_list(t_object *, linklist *labels, t_dictionary **out)
{
    std::vector<t_atom> tabs;
    const auto add = [&tabs](const char *label) {
        if (t_dictionary *tab = tab_of(label)) {
            t_atom a;
            atom_setobj(&a, tab);
            tabs.push_back(a);
        }
    };
    add(gensym_tr("All")->s_name);
    add(gensym_tr("Recent")->s_name);
    // Labels follow the two fixed tabs, so the first label is tab 2, the offset
    // categoryowner_ouc_fromlist takes off again.
    for (t_atom_long i = 0; labels && i < linklist_getsize(labels); ++i)
        if (auto *label = static_cast<t_symbol *>(linklist_getindex(labels, i)))
            add(label->s_name);
    t_dictionary *d = dictionary_new();
    dictionary_appendatoms(d, gensym("tabs"), static_cast<long>(tabs.size()), tabs.data());
    dictionary_appendlong(d, gensym("defaultvalue"), 0);
    *out = d;
}

void categoryowner_append_description(const char *text, t_dictionary *d)
{
    if (!text || !d)
        return;
    const char *start = std::strstr(text, "##");
    if (!start)
        return;
    start += 2;
    if (*start == ' ')
        ++start;
    // The search takes the blank before the closing marker first, to keep it out of the text: "##
    // Plays a tone ##" gives "Plays a tone". Only then does a bare marker count, as in "##tone##".
    const char *end = std::strstr(start, " ##");
    if (!end)
        end = std::strstr(start, "##");
    if (!end)
        return;
    const std::string description(start, std::min(static_cast<size_t>(end - start), k_description_max));
    dictionary_appendstring(d, gensym("description"), description.c_str());
}

}
