// The preferences table of the core-to-application interface: the fonts
// the kernel draws and measures with, the template enumeration and the
// definition of preferences. Until the application registers a table the
// built-in answers stand: "Arial" 12 as the default font, "Lato Regular"
// as the interface font, no templates and no preferences.
#pragma once

#include "zov/types.h"

// Operations only; the slot order is shared with the application and fixed.
class interface_preferences {
public:
    virtual t_symbol *preferences_getdefaultfontname() = 0;
    // The interface (system) font.
    virtual t_symbol *preferences_getsystemfontname() = 0;
    virtual double preferences_getdefaultfontsize() = 0;
    virtual bool preferences_getdefaultjpatcherintegercoordinates() = 0;
    // The template names as an enumeration of the attribute.
    virtual long preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *ac, t_atom **av) = 0;
    virtual t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                         const char *category, long attrflags, method get, method set,
                                         long flags) = 0;
    virtual t_object *preferences_defineoption(const char *name, const char *label, const char *category,
                                               char *option, method notify, long flags) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_preferences() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_preferences_interface(interface_preferences *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_preferences *get_preferences_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_preferences *preferences_builtin_interface(void);

ZOV_API t_symbol *interface_preferences_getdefaultfontname(void);
ZOV_API t_symbol *interface_preferences_getsystemfontname(void);
ZOV_API double interface_preferences_getdefaultfontsize(void);
ZOV_API bool interface_preferences_getdefaultjpatcherintegercoordinates(void);
ZOV_API long interface_preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *ac, t_atom **av);
ZOV_API t_object *interface_preferences_define(const char *name, const char *type, const char *label,
                                               const char *style, const char *category, long attrflags,
                                               method get, method set, long flags);
ZOV_API t_object *interface_preferences_defineoption(const char *name, const char *label, const char *category,
                                                     char *option, method notify, long flags);

}
