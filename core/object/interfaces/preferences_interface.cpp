/*
 * Routes each preference question to the table in force and supplies the built-in answers used
 * until one is registered. The exported functions fetch the table through table() at each call and
 * pass their arguments on unchanged, so a newly set table takes effect from the next call.
 */
#include "core/object/interfaces/preferences_interface.h"

#include "core/object/interfaces/interface_table.h"
#include "zov/symbol.h"

namespace {

// Without the application's preferences the fonts are the patcher model's
// defaults, there are no templates and no preference can be defined.
class preferences_builtin final : public interface_preferences {
public:
    t_symbol *preferences_getdefaultfontname() override { return gensym("Arial"); }
    t_symbol *preferences_getsystemfontname() override { return gensym("Lato Regular"); }
    double preferences_getdefaultfontsize() override { return 12.0; }
    bool preferences_getdefaultjpatcherintegercoordinates() override { return false; }
    // Reports an empty enumeration by zeroing the count and leaves the atom pointer as it was, so
    // a caller must go by the count and not read the atoms.
    long preferences_attr_gettemplate_enum(t_object *, t_object *, long *ac, t_atom **) override
    {
        if (ac)
            *ac = 0;
        return 0;
    }
    // Null means that nothing was defined; the get and set methods are neither kept nor called.
    t_object *preferences_define(const char *, const char *, const char *, const char *, const char *, long, method,
                                 method, long) override
    {
        return nullptr;
    }
    t_object *preferences_defineoption(const char *, const char *, const char *, char *, method, long) override
    {
        return nullptr;
    }
};

preferences_builtin s_builtin;
// Starts out with the built-in object, so the functions below have a table to call before anything
// is registered.
interface_table<interface_preferences> s_table{&s_builtin};

interface_preferences *table()
{
    return s_table.get();
}

}

extern "C" {

// A pointer obtained earlier from get_preferences_interface does not follow this change; the
// wrapper functions do.
void set_preferences_interface(interface_preferences *t) { s_table.set(t); }
interface_preferences *get_preferences_interface(void) { return table(); }
// Gives the built-in table even while another is registered, so that table can hand single
// questions on to it.
interface_preferences *preferences_builtin_interface(void) { return s_table.builtin(); }

t_symbol *interface_preferences_getdefaultfontname(void) { return table()->preferences_getdefaultfontname(); }
t_symbol *interface_preferences_getsystemfontname(void) { return table()->preferences_getsystemfontname(); }
double interface_preferences_getdefaultfontsize(void) { return table()->preferences_getdefaultfontsize(); }
bool interface_preferences_getdefaultjpatcherintegercoordinates(void)
{
    return table()->preferences_getdefaultjpatcherintegercoordinates();
}
long interface_preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *ac, t_atom **av)
{
    return table()->preferences_attr_gettemplate_enum(x, attr, ac, av);
}
// The result comes straight from the table and is null under the built-in one, so callers have to
// expect null.
t_object *interface_preferences_define(const char *name, const char *type, const char *label, const char *style,
                                       const char *category, long attrflags, method get, method set, long flags)
{
    return table()->preferences_define(name, type, label, style, category, attrflags, get, set, flags);
}
t_object *interface_preferences_defineoption(const char *name, const char *label, const char *category,
                                             char *option, method notify, long flags)
{
    return table()->preferences_defineoption(name, label, category, option, notify, flags);
}

}
