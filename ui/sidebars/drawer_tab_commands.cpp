// The patcher views' commands that switch the drawer between its tabs (the
// buttons of the window's right toolbar): each toggles one tab and shows as
// on while that tab is open.
#include "ui/sidebars/drawercontroller.h"

#include "ui/patcherview/patcherview_internal.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <map>
#include <utility>
#include <vector>

namespace {

using namespace patcherview_detail;

// Command to tab; commands asked for before the view class exists wait.
std::map<t_symbol *, t_symbol *> s_tabs;
std::vector<std::pair<t_symbol *, t_symbol *>> s_waiting;

t_symbol *tab_of(t_symbol *command)
{
    const auto found = s_tabs.find(command);
    return found == s_tabs.end() ? nullptr : found->second;
}

long toggle_tab(view *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    t_symbol *tab = tab_of(cmd);
    view *root = root_view(x);
    PatcherFrameComponent *f = frame(root);
    if (!tab || !f || !root->drawercontroller)
        return 0;
    if (f->isDrawerOpen() && object_attr_getsym(root->drawercontroller, S("activeviewname")) == tab)
        patcherview_closepatcherdrawer(root, nullptr);
    else
        drawercontroller_clicked(root->drawercontroller, tab);
    return 0;
}

long tab_enabled(view *x, t_symbol *cmd)
{
    t_symbol *tab = tab_of(cmd);
    return tab ? patcherview_sidebartab_enable(x, cmd, tab, 0, nullptr, 1, 0) : 0;
}

bool view_class_ready()
{
    return class_findbyname(_sym_nobox, S("patcherview")) != nullptr;
}

void add_now(t_symbol *command, t_symbol *tab)
{
    const bool known = tab_of(command) != nullptr;
    s_tabs[command] = tab;
    if (!known)
        patcherview_addcommand_dynamic(fn_cast<method>(toggle_tab), fn_cast<method>(tab_enabled), command);
}

}

extern "C" {

void drawercontroller_addtabcommand(t_symbol *command, t_symbol *tab)
{
    if (!command || !tab || !*command->s_name)
        return;
    if (!view_class_ready()) {
        s_waiting.emplace_back(command, tab);
        return;
    }
    add_now(command, tab);
}

}

void drawercontroller_addwaitingtabcommands()
{
    if (s_waiting.empty() || !view_class_ready())
        return;
    auto waiting = std::move(s_waiting);
    s_waiting.clear();
    for (const auto &[command, tab] : waiting)
        add_now(command, tab);
}
