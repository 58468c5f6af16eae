// The style menu: "No Style", then the local, library and factory styles,
// each set under its header.
#include "patcher/styles/style.h"

#include "zov/common_symbols.h"
#include "zov/jpopupmenu.h"
#include "zov/style.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <string>

namespace {

// Builds the style menu and tells the caller which row is ticked. One record travels through the
// helpers and carries the row count, which must advance with every row added, headers and
// separator included, since the ticked row is reported by that number. "No Style" is added by the
// first section that has names, so without any styles the menu stays empty. Ids are the caller's
// base combined with a number of the section's own range.
struct menu_rows {
    t_jpopupmenu *menu;
    t_symbol *current;
    long base;
    long *checked;
    long *section;
    long row = 0; // the next row's number
    bool nostyle = false;
    long sections = 0;
};

void add_nostyle(menu_rows &m)
{
    if (m.nostyle)
        return;
    m.nostyle = true;
    // The base is joined with OR, not added, so its low 13 bits must be clear: 65536 with 2000
    // gives 67536.
    jpopupmenu_additem(m.menu, static_cast<int>(m.base | 1), str_tr("No Style"), nullptr,
                       m.current == _sym_nothing, 0, nullptr);
    jpopupmenu_addseparator(m.menu);
    // "No Style" is row 0 and the separator row 1, so the first header is row 2 and its first
    // style row 3.
    m.row += 2;
    if (m.current == _sym_nothing)
        *m.checked = 0;
}

// The name, or "name (based on parent)" when the library or factory style
// of that name has a parent.
std::string item_title(t_symbol *name)
{
    t_object *s = style_lookup(nullptr, name);
    t_symbol *parent = s ? style_getparentname(s) : nullptr;
    if (!parent || parent == _sym_nothing || !parent->s_name[0])
        return name->s_name;
    // Longer titles are cut to 1023 bytes.
    char buf[1024];
    std::snprintf(buf, sizeof buf, "%s (%s %s)", name->s_name, str_tr("based on"), parent->s_name);
    return buf;
}

// One section: its header and items; checkable items tick the current style.
void add_section(menu_rows &m, t_symbol **names, long count, const char *header, long firstid, bool checkable,
                 bool titled)
{
    if (count <= 0)
        return;
    add_nostyle(m);
    jpopupmenu_addheader(m.menu, str_tr(header));
    ++m.row;
    ++m.sections;
    for (long i = 0; i < count; ++i, ++m.row) {
        // Compares pointers, which works because equal names share one symbol.
        const bool ticked = checkable && names[i] == m.current;
        const std::string title = titled ? item_title(names[i]) : names[i]->s_name;
        jpopupmenu_additem(m.menu, static_cast<int>(m.base | (firstid + i)), title.c_str(), nullptr, ticked, 0,
                           nullptr);
        // A current style found in two checkable sections is ticked in both, and the later one is
        // reported. Sections count from 1 and empty ones are skipped.
        if (ticked) {
            *m.checked = m.row;
            *m.section = m.sections;
        }
    }
}

}

extern "C" {

t_jpopupmenu *style_getmenu(t_object *context, t_symbol *current, long baseid, long *checkedrow, long *section)
{
    long unusedrow = 0, unusedsection = 0;
    if (!checkedrow)
        checkedrow = &unusedrow;
    if (!section)
        section = &unusedsection;
    *checkedrow = -1;
    *section = 0;
    if (!context)
        return nullptr;
    style_initclass();
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    menu_rows m{menu, current ? current : _sym_nothing, baseid, checkedrow, section};
    long count = 0;
    t_symbol **names = nullptr;
    style_getnames(context, &count, &names);
    add_section(m, names, count, "Local Styles:", 2000, true, true);
    if (names)
        sysmem_freeptr(names);
    // Cleared so that the array just freed cannot be freed again after the next section.
    names = nullptr;
    style_getnames(nullptr, &count, &names);
    add_section(m, names, count, "Library Styles:", 4000, false, true);
    if (names)
        sysmem_freeptr(names);
    names = nullptr;
    style_getfactorynames(&count, &names);
    add_section(m, names, count, "Factory Styles:", 6000, true, false);
    if (names)
        sysmem_freeptr(names);
    return menu;
}

}
