// The preferences table. The preference store does not exist yet: every
// slot gives the kernel's built-in answer.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/preferences_interface.h"

namespace {

interface_preferences *builtin()
{
    return preferences_builtin_interface();
}

class zovapp_prefs final : public interface_preferences {
public:
    t_symbol *preferences_getdefaultfontname() override { return builtin()->preferences_getdefaultfontname(); }
    t_symbol *preferences_getsystemfontname() override { return builtin()->preferences_getsystemfontname(); }
    double preferences_getdefaultfontsize() override { return builtin()->preferences_getdefaultfontsize(); }
    bool preferences_getdefaultjpatcherintegercoordinates() override
    {
        return builtin()->preferences_getdefaultjpatcherintegercoordinates();
    }
    long preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *ac, t_atom **av) override
    {
        return builtin()->preferences_attr_gettemplate_enum(x, attr, ac, av);
    }
    t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                 const char *category, long attrflags, method get, method set, long flags) override
    {
        return builtin()->preferences_define(name, type, label, style, category, attrflags, get, set, flags);
    }
    t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *option,
                                       method notify, long flags) override
    {
        return builtin()->preferences_defineoption(name, label, category, option, notify, flags);
    }
};

zovapp_prefs s_table;

}

interface_preferences *zovapp_prefs_table()
{
    return &s_table;
}
