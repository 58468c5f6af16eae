// The theme lists and the current theme and syntax colour set, for the
// preferences' enumerations.
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds two theme lists and the current theme and syntax set names, and answers the preferences
// from them. The lists are filled and emptied through the add and clear functions, and the
// enumeration strings are built anew from them on request. The attribute getters read only the
// current names, which are set separately and need not match a list entry.
std::vector<t_jcolor_theme> s_lists[2];
t_symbol *s_theme = nullptr;
t_symbol *s_syntaxset = nullptr;

std::vector<t_jcolor_theme> *list_of(long which)
{
    // Other values give null, so add and clear do nothing instead of indexing past the two lists.
    return which == JCOLOR_THEMELIST_THEMES || which == JCOLOR_THEMELIST_SYNTAX ? &s_lists[which] : nullptr;
}

char *copy_out(const std::string &text)
{
    // One byte more than the text for its terminator: five characters take six bytes. The pointer
    // is not kept here, so the caller owns the block.
    auto *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
    if (out)
        std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

t_zov_err answer_sym(long *ac, t_atom **av, t_symbol *s)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setsym(*av, s);
    *ac = 1;
    return 0;
}

}

extern "C" {

void jcolor_themelist_add(long which, t_symbol *name, short path, t_symbol *filename)
{
    if (std::vector<t_jcolor_theme> *l = list_of(which); l && name)
        l->push_back({name, path, filename});
}

void jcolor_themelist_clear(long which)
{
    if (std::vector<t_jcolor_theme> *l = list_of(which))
        l->clear();
}

void jcolor_theme_getenumstring(char **out)
{
    if (!out)
        return;
    std::string text;
    for (const t_jcolor_theme &t : s_lists[JCOLOR_THEMELIST_THEMES])
        text += (text.empty() ? "" : " ") + std::string(t.name->s_name);
    *out = text.empty() ? nullptr : copy_out(text);
}

void jcolor_syntaxcolorset_getenumstring(char **out)
{
    if (!out)
        return;
    *out = nullptr;
    // With no sets listed the answer stays null, so the default entry is not offered alone.
    if (s_lists[JCOLOR_THEMELIST_SYNTAX].empty())
        return;
    // Quoted, so the two words stay one menu item.
    std::string text = std::string("\"") + str_tr("Theme Default") + "\"";
    for (const t_jcolor_theme &t : s_lists[JCOLOR_THEMELIST_SYNTAX])
        text += std::string(" ") + t.name->s_name;
    *out = copy_out(text);
}

void jcolor_getnamedtheme(t_symbol *name, t_jcolor_theme **out)
{
    if (!out)
        return;
    *out = nullptr;
    // Walks by reference because the caller gets a pointer into the list itself; a later add or
    // clear can invalidate it. Of equal names the first wins.
    for (t_jcolor_theme &t : s_lists[JCOLOR_THEMELIST_THEMES])
        if (t.name == name) {
            *out = &t;
            return;
        }
}

void jcolor_setcurrenttheme(t_symbol *name)
{
    // Null is allowed and makes the getter answer the default symbol again.
    s_theme = name;
}

void jcolor_setcurrentsyntaxcolorset(t_symbol *name)
{
    s_syntaxset = name;
}

t_zov_err jcolor_attr_gettheme(void *, void *, long *ac, t_atom **av)
{
    return answer_sym(ac, av, s_theme ? s_theme : _sym_default);
}

t_zov_err jcolor_getattr_syntaxcolorset(void *, void *, long *ac, t_atom **av)
{
    return answer_sym(ac, av, s_syntaxset ? s_syntaxset : gensym_tr("Theme Default"));
}

}
