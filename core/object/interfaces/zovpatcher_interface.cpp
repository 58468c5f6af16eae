/*
 * Holds the current patcher-services table and forwards the exported C functions to it, looking
 * the table up at each call so that a change of table takes effect at once. The built-in table is
 * current from the start. It passes box groups and fill colours on to the kernel's own functions
 * and gives a null, 0 or empty answer for the rest. Callers must therefore be ready for null from
 * the pointer operations.
 */
#include "core/object/interfaces/zovpatcher_interface.h"

#include "core/object/interfaces/interface_table.h"
#include "zov/jboxgroup.h"
#include "zov/jgraphics.h"

namespace {

// Without the application there is no mouse, no view, no template, no
// recent list and no dialog; fills and box groups still work.
class zovpatcher_builtin final : public zovpatcher_interface {
public:
    t_object *jmouse_getobject() override { return nullptr; }
    // Groups are model data: headless runs load and save them too.
    void jboxgroup_restorefromdictionary(t_object *patcher, dictionary *d) override
    {
        ::jboxgroup_restorefromdictionary(patcher, d);
    }
    // The leading :: picks the kernel's global function. Without it the name would resolve to this
    // very member, which would call itself without end.
    void jboxgroup_appendtodictionary(t_object *patcher, dictionary *d) override
    {
        ::jboxgroup_appendtodictionary(patcher, d);
    }
    void *jbox_invalidate_layer(t_object *, t_object *, t_symbol *) override { return nullptr; }
    // The slot takes position before color, the kernel function color before position, so the two
    // arguments change places here.
    void fillspec_getfillcolor_atposition(_fillspec *spec, double position, _jrgba *color) override
    {
        ::fillspec_getfillcolor_atposition(spec, color, position);
    }
    // No exported function below forwards this slot, nor templates_loaddefault: both are called on
    // the table that zovpatcher_get_interface answers.
    long appbuilder_logfile_forstandalonecopy(const char *, short, uint32_t) override { return 0; }
    void *packages_getserverpackages() override { return nullptr; }
    void *snippet_file_to_dbid(const char *, short) override { return nullptr; }
    void templates_applyattributes(t_object *, t_symbol *) override {}
    t_object *templates_loaddefault(t_symbol *) override { return nullptr; }
    void *recent_add(const char *, short, uint32_t, long) override { return nullptr; }
    void jgraphics_path_destroy(_jpath *) override {}
    void jgraphics_destroy(_jgraphics *) override {}
    // Reads neither the texts nor the button array; 0 tells the caller that no dialog was shown.
    long jdialog_showtext(const char *, const char *, long, const char **) override { return 0; }
};

zovpatcher_builtin s_builtin;
// Starts out with the address of s_builtin, so the forwarding functions work before anything has
// been registered.
interface_table<zovpatcher_interface> s_table{&s_builtin};

zovpatcher_interface *table()
{
    return s_table.get();
}

}

extern "C" {

void zovpatcher_set_interface(zovpatcher_interface *t) { s_table.set(t); }
zovpatcher_interface *zovpatcher_get_interface(void) { return table(); }
// Unlike zovpatcher_get_interface, ignores what is registered, so an application's table can fall
// back on these answers without ending up in itself.
zovpatcher_interface *zovpatcher_builtin_interface(void) { return s_table.builtin(); }

t_object *zovpatcher_jmouse_getobject(void) { return table()->jmouse_getobject(); }
void zovpatcher_jboxgroup_restorefromdictionary(t_object *patcher, dictionary *d)
{
    table()->jboxgroup_restorefromdictionary(patcher, d);
}
void zovpatcher_jboxgroup_appendtodictionary(t_object *patcher, dictionary *d)
{
    table()->jboxgroup_appendtodictionary(patcher, d);
}
void *zovpatcher_jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer)
{
    return table()->jbox_invalidate_layer(box, view, layer);
}
void zovpatcher_fillspec_getfillcolor_atposition(_fillspec *spec, double position, _jrgba *color)
{
    table()->fillspec_getfillcolor_atposition(spec, position, color);
}
void *zovpatcher_packages_getserverpackages(void) { return table()->packages_getserverpackages(); }
void *zovpatcher_snippet_file_to_dbid(const char *filename, short path)
{
    return table()->snippet_file_to_dbid(filename, path);
}
void zovpatcher_templates_applyattributes(t_object *patcher, t_symbol *name)
{
    table()->templates_applyattributes(patcher, name);
}
void *zovpatcher_recent_add(const char *filename, short path, uint32_t type, long flags)
{
    return table()->recent_add(filename, path, type, flags);
}
void zovpatcher_jgraphics_path_destroy(_jpath *path) { table()->jgraphics_path_destroy(path); }
void zovpatcher_jgraphics_destroy(_jgraphics *g) { table()->jgraphics_destroy(g); }
long zovpatcher_jdialog_showtext(const char *message, const char *defaulttext, long buttoncount, const char **buttons)
{
    return table()->jdialog_showtext(message, defaulttext, buttoncount, buttons);
}

}
