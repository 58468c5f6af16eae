// The preferences table: the preference store and its font and template
// answers.
#include "app/interfaces/interfaces.h"

#include "app/prefs/preferences.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/interfaces/preferences_interface.h"
#include "core/object/messages/dispatch.h"

namespace {

// Each slot forwards to the global function of the same name; what differs is the type of some
// arguments and results, converted on the way.
class zovapp_prefs final : public interface_preferences {
public:
    t_symbol *preferences_getdefaultfontname() override { return ::preferences_getdefaultfontname(); }
    t_symbol *preferences_getsystemfontname() override { return ::preferences_getsystemfontname(); }
    double preferences_getdefaultfontsize() override { return static_cast<double>(::preferences_getdefaultfontsize()); }
    bool preferences_getdefaultjpatcherintegercoordinates() override
    {
        return ::preferences_getdefaultjpatcherintegercoordinates() != 0;
    }
    // The count and the atom array are passed as pointers, so the called function can write both
    // back to the caller. Nothing here reads or frees them.
    long preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *ac, t_atom **av) override
    {
        return ::preferences_attr_gettemplate_enum(x, attr, ac, av);
    }
    t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                 const char *category, long attrflags, method get, method set, long flags) override
    {
        return ::preferences_define(name, type, label, style, category, attrflags, get, set, flags);
    }
    t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *option,
                                       method notify, long flags) override
    {
        // The table carries the callback as a generic method, while the store takes a
        // preferences_notifier. The cast does not check the signature, so the caller must supply a
        // function that really has the notifier's form.
        return ::preferences_defineoption(name, label, category, option, fn_cast<preferences_notifier>(notify), flags);
    }
};

zovapp_prefs s_table;

}

interface_preferences *zovapp_prefs_table()
{
    return &s_table;
}
