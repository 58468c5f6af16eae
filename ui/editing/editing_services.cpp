/*
 * Keeps the editor's two tables of application callbacks, one for general services and one for the
 * clipboard context. Both start out filled with functions that do nothing or answer zero or null.
 * Setting a table copies it and fills its null slots with those functions, so callers can use any
 * slot without testing it. The getters return references to the kept copies, so a reference held
 * across a later set sees the new callbacks.
 */
#include "ui/editing/editing_services.h"

namespace zov_editing {

namespace {

t_symbol *no_label(t_symbol *)
{
    return nullptr;
}

long never_restoring()
{
    return 0;
}

long no_preference(const char *)
{
    return 0;
}

void no_history(t_symbol *, const char *, std::vector<history_match> &) {}

void no_history_add(t_symbol *, t_symbol *, t_symbol *, t_symbol *) {}

t_jsurface *no_icon(t_symbol *)
{
    return nullptr;
}

void no_collection(t_symbol *, t_symbol *, t_symbol *, const char *) {}

const editing_services k_kernel{no_label,   no_label,       never_restoring, no_preference,
                                no_history, no_history_add, no_icon,         no_collection};
editing_services s_services = k_kernel;

void no_context(t_object *) {}

const editing_clipboard_context k_no_context{no_context, no_context};
editing_clipboard_context s_context = k_no_context;

}

void editing_services_set(const editing_services *services)
{
    // Replaces the whole table rather than merging: a slot left null falls back to the kernel's
    // answer, not to the callback set before. The caller's struct is copied and need not outlive
    // the call.
    s_services = services ? *services : k_kernel;
    if (!s_services.command_label)
        s_services.command_label = no_label;
    if (!s_services.menu_label)
        s_services.menu_label = no_label;
    if (!s_services.restoring)
        s_services.restoring = never_restoring;
    if (!s_services.preference)
        s_services.preference = no_preference;
    if (!s_services.history_search)
        s_services.history_search = no_history;
    if (!s_services.history_add)
        s_services.history_add = no_history_add;
    if (!s_services.filekind_icon)
        s_services.filekind_icon = no_icon;
    if (!s_services.collection_addtext)
        s_services.collection_addtext = no_collection;
}

const editing_services &editing_services_get()
{
    return s_services;
}

void editing_clipboard_context_set(const editing_clipboard_context *context)
{
    s_context = context ? *context : k_no_context;
    if (!s_context.begin)
        s_context.begin = no_context;
    if (!s_context.end)
        s_context.end = no_context;
}

const editing_clipboard_context &editing_clipboard_context_get()
{
    return s_context;
}

}
