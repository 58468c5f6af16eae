// The window table of the core-to-application interface: the three-button
// alert on a window, unsaved-changes marks and quitting. Until the
// application registers a table no alert is answered and nothing quits.
#pragma once

#include "zov/types.h"

// Operations only; the slot order is shared with the application and fixed.
class interface_wind {
public:
    // The number of the button pressed, 1 for the first; 0 when none was.
    virtual short wind_advise_explain(t_object *wind, const char *message, const char *explanation,
                                      const char *button1, const char *button2, const char *button3) = 0;
    virtual void wind_clean(t_object *x) = 0;
    virtual void *wind_allclean() = 0;
    virtual void wind_quit() = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_wind() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_wind_interface(interface_wind *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_wind *get_wind_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_wind *wind_builtin_interface(void);

ZOV_API short interface_wind_advise_explain(t_object *wind, const char *message, const char *explanation,
                                            const char *button1, const char *button2, const char *button3);
ZOV_API void *interface_wind_allclean(void);
ZOV_API void interface_wind_quit(void);

}
