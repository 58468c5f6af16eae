// The patcher table of the core-to-application interface: what the kernel
// needs of the patcher model (obtrusive errors, the outlets-disabled switch,
// top-level patchers), reached only through here. Until the application
// registers its table a built-in one answers.
#pragma once

#include "zov/types.h"

// Operations only; the slot order is shared with the application and fixed.
// The later slots arrive with the patcher model.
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

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_jpatcher() = default;
};

extern "C" {

// Registers the application's table; null puts the built-in one back.
ZOV_API void set_jpatcher_interface(interface_jpatcher *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_jpatcher *get_jpatcher_interface(void);

ZOV_API void interface_jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message,
                                                      t_object *owner, long param, const char *linktext,
                                                      const char *hyperlink, t_symbol *dontshowid);
ZOV_API long interface_jpatcher_get_outletsdisabled(t_object *patcher);
ZOV_API void interface_jpatcher_set_outletsdisabled(t_object *patcher, char flag);
ZOV_API t_object *interface_jpatcher_get_toppatcher(t_object *x);

}
