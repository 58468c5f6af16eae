// The shortcut list, made on first use and kept for the process.
#include "objects/control/system/shortcuts.h"

#include "zov/atom.h"
#include "zov/key.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// A local static is built on the first call, so entries can be added whatever the order of
// start-up.
std::vector<shortcut_entry> &entries()
{
    static std::vector<shortcut_entry> list;
    return list;
}

} // namespace

const std::vector<shortcut_entry> &shortcut_entries()
{
    return entries();
}

extern "C" void shortcut_addentry(t_atom *key, long ac, t_atom *av)
{
    if (!key)
        return;
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac, av, &size, &text, TEXTFLAG_SYMBOL_PLAIN) != ERR_NONE)
        return;
    // Key and symbol outlive the caller's atom and the text block freed below. Equal keys stay as
    // separate entries.
    entries().push_back({*key, gensym(text ? text : "")});
    sysmem_freeptr(text);
}
