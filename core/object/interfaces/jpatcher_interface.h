// The patcher table of the core-to-application interface: obtrusive errors,
// the outlets-disabled switch, top-level patchers, the workspace, toolbar
// additions and dependencies. Until the application registers its table the
// kernel's own answers stand.
#pragma once

#include "zov/types.h"

struct dictionary;
struct hashtab;
struct _jbox;

// Operations only; the slot order is shared with the application and fixed.
class interface_jpatcher {
public:
    // An error shown in the patcher's window for object; owner (when not
    // null) receives "errordismissed" with param when the user dismisses it.
    virtual void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message,
                                                t_object *owner, long param, const char *linktext,
                                                const char *hyperlink, t_symbol *dontshowid) = 0;
    virtual bool jpatcher_get_outletsdisabled(t_object *patcher) = 0;
    virtual void jpatcher_set_outletsdisabled(t_object *patcher, char flag) = 0;
    virtual t_object *jpatcher_get_toppatcher(t_object *x) = 0;
    virtual void jpatcher_workspace_zfd_restore(t_object *patcher, hashtab *data) = 0;
    virtual void jpatcher_workspace_recoveredits(t_object *box) = 0;
    virtual void jpatcher_workspace_add(t_object *patcher) = 0;
    virtual void jpatcher_workspace_remove(t_object *patcher) = 0;
    virtual void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, dictionary *d) = 0;
    virtual void jpatcher_toolbarmods_fromdictionary(t_object *patcher, dictionary *d) = 0;
    virtual void jpatcher_cleardependencies(t_object *patcher) = 0;
    virtual void jpatcher_cleardependencylist(t_object *patcher) = 0;
    virtual void *jpatcher_doappenddependencycachetodictionary(t_object *patcher, dictionary *d, long flags) = 0;
    virtual void *jpatcher_savedependencies(t_object *patcher, dictionary *d) = 0;
    virtual void *jpatcher_restoredependencies(t_object *patcher, dictionary *d) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_jpatcher() = default;
};

extern "C" {

// Registers the application's table; null puts the built-in one back.
ZOV_API void set_jpatcher_interface(interface_jpatcher *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_jpatcher *get_jpatcher_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_jpatcher *jpatcher_builtin_interface(void);

ZOV_API void interface_jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message,
                                                      t_object *owner, long param, const char *linktext,
                                                      const char *hyperlink, t_symbol *dontshowid);
ZOV_API long interface_jpatcher_get_outletsdisabled(t_object *patcher);
ZOV_API void interface_jpatcher_set_outletsdisabled(t_object *patcher, char flag);
ZOV_API t_object *interface_jpatcher_get_toppatcher(t_object *x);
ZOV_API void interface_jpatcher_workspace_zfd_restore(t_object *patcher, hashtab *data);
ZOV_API void interface_jpatcher_workspace_recoveredits(t_object *box);
ZOV_API void interface_jpatcher_workspace_add(t_object *patcher);
ZOV_API void interface_jpatcher_workspace_remove(t_object *patcher);
ZOV_API void interface_jpatcher_toolbarmods_appendtodictionary(t_object *patcher, dictionary *d);
ZOV_API void interface_jpatcher_toolbarmods_fromdictionary(t_object *patcher, dictionary *d);
ZOV_API void interface_jpatcher_cleardependencies(t_object *patcher);
ZOV_API void interface_jpatcher_cleardependencylist(t_object *patcher);
ZOV_API void *interface_jpatcher_doappenddependencycachetodictionary(t_object *patcher, dictionary *d, long flags);
ZOV_API void *interface_jpatcher_savedependencies(t_object *patcher, dictionary *d);
ZOV_API void *interface_jpatcher_restoredependencies(t_object *patcher, dictionary *d);

}
