// What the editor asks of the application: the labels of menu commands and
// menus that name transactions, the workspace's restoring state and the
// editing preferences.
#include "app/interface/editing_labels.h"

#include "app/interface/jmenu_records.h"
#include "app/object/zov_userhistory.h"
#include "app/prefs/preferences.h"
#include "app/services/filekind_icons.h"
#include "app/services/zovworkspace.h"
#include "ui/editing/editing_services.h"
#include "zov/jmenu.h"
#include "zov/sysmem.h"

namespace {

t_symbol *command_label(t_symbol *command)
{
    // A message with no command gives null, not an empty label.
    t_jcommand *c = jcommand_lookup(command);
    return c ? c->label : nullptr;
}

t_symbol *menu_label(t_symbol *menu)
{
    t_jmenu *m = jmenu_lookup(menu);
    return m ? m->label : nullptr;
}

long preference(const char *name)
{
    // Answers 0 as long as there is no preferences class, so the editor can ask early in start-up.
    return preferences_class() ? static_cast<long>(preferences_getlong(name)) : 0;
}

long restoring()
{
    // The call needs somewhere to write its flag; only its return value is used.
    long flag = 0;
    return zovworkspace_inside_restore(zovworkspace_getglobal(), &flag);
}

void history_search(t_symbol *category, const char *text, std::vector<zov_editing::history_match> &out)
{
    long count = 0;
    t_userhistory_item *items = nullptr;
    // Matches are appended to out, which is not cleared first. The items array belongs to this
    // function after the call and is freed below, even when count is 0.
    userhistory_search(category, text, &count, &items);
    for (long i = 0; items && i < count; ++i)
        out.emplace_back(items[i].text, items[i].rank);
    if (items)
        sysmem_freeptr(items);
}

}

void zovapp_editing_services_init()
{
    // Static because the editor is given this table's address, which has to stay valid after the
    // function returns.
    static const zov_editing::editing_services services{
        command_label, menu_label, restoring, preference, history_search, userhistory_add, filekind_nametoicon};
    zov_editing::editing_services_set(&services);
}
