// The search field's filter over a row's name, label and category.
#include "ui/inspector/gui/inspector_model.h"

#include "zov/symbol.h"
#include "zov/utils.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Upper-cased copies stop at 511 characters.
constexpr size_t kUpperMax = 511;

// Holds its own copy, so text is valid only as long as the object; the temporaries below last to
// the end of the call they are passed to. A null string gives an empty text.
struct upper {
    explicit upper(const char *s)
    {
        size_t i = 0;
        for (; s && s[i] && i < kUpperMax; ++i)
            text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        // i is at most 511 here, the last index of the 512 characters.
        text[i] = '\0';
    }
    char text[kUpperMax + 1];
};

bool has(const char *s)
{
    return s && *s;
}

bool contains(const char *haystack, const char *needle)
{
    return haystack && std::strstr(haystack, needle);
}

}

t_symbol *jinspector_alltablabel(void)
{
    static const std::string label = std::string(str_tr("All")) + " \u25BE";
    return gensym(label.c_str());
}

// These views mix rows of several categories, so passes_text lets the search text match the
// category name as well.
bool jinspector_view_matchescategory(t_symbol *view)
{
    return view == gensym("Basic") || view == gensym("Common") || view == gensym("Recent") ||
           view == jinspector_alltablabel() || view == gensym_tr("All");
}

// Tries the text as typed and at full length first, then without regard to case: "BG" misses
// "bgcolor" in the first pass and finds it as "BGCOLOR" in the second.
bool jinspector_textfilter_match(const char *filter, const jinspector_filterrow &row, bool bycategory)
{
    if (!has(filter))
        return true;
    const bool category = bycategory && has(row.category);
    if (contains(row.name, filter) || (has(row.label) && contains(row.label, filter)) ||
        (category && contains(row.category, filter)))
        return true;
    const upper wanted(filter);
    if (contains(upper(row.name).text, wanted.text) ||
        contains(upper(has(row.label) ? row.label : row.name).text, wanted.text))
        return true;
    return category && contains(upper(row.category).text, wanted.text);
}
