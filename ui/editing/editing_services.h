// What the editor asks of the application: menu-command and menu labels
// for transaction names, whether the workspace is restoring patchers, and
// the editing preferences. The kernel alone answers no labels, never
// restoring, every preference off, no history, no icons and no
// collections.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

#include <utility>
#include <vector>

namespace zov_editing {

// A user-history entry as the object box sees it: the text and the rank of
// its last use (higher is more recent).
using history_match = std::pair<t_symbol *, t_atom_long>;

struct editing_services {
    // The label, or null when the command or menu is not defined.
    t_symbol *(*command_label)(t_symbol *command);
    t_symbol *(*menu_label)(t_symbol *menu);
    // Non-zero while the workspace restores patchers with its restore flag.
    long (*restoring)();
    // A preference read as a long ("loadbangonpaste", "patchingmechanics",
    // "autoconnectusesmouseposition"); 0 when there are none.
    long (*preference)(const char *name);
    // The entries of the history category whose text contains the text
    // (case-sensitive), most recent first; none without a history.
    void (*history_search)(t_symbol *category, const char *text, std::vector<history_match> &out) = nullptr;
    // Moves the text to the front of the category (a null kind or other
    // text is the empty one).
    void (*history_add)(t_symbol *category, t_symbol *text, t_symbol *kind, t_symbol *othertext) = nullptr;
    // The icon of a file kind with one reference for the caller, or null.
    t_jsurface *(*filekind_icon)(t_symbol *kind) = nullptr;
    // Adds a typed text to a collection of a category.
    void (*collection_addtext)(t_symbol *name_space, t_symbol *category, t_symbol *collection,
                               const char *text) = nullptr;
};

// Null restores the kernel's answers.
void editing_services_set(const editing_services *services);
const editing_services &editing_services_get();

// The patcher's private clipboard context, opened around copy, cut and
// paste. The clipboard class gives it when it is set up; the kernel alone
// opens none.
struct editing_clipboard_context {
    void (*begin)(t_object *patcher);
    void (*end)(t_object *patcher);
};

// Null restores the kernel's (none).
void editing_clipboard_context_set(const editing_clipboard_context *context);
const editing_clipboard_context &editing_clipboard_context_get();

}
