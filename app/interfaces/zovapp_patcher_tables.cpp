// The patcher-services and patcher tables: the patcher model answers what
// it has; fills, drawing references and fonts are the drawing layer's; the
// text dialog and the recent files are the application's.
#include "app/interfaces/interfaces.h"

#include "app/dialogs/alerts.h"
#include "app/dialogs/file_dialogs.h"
#include "app/interfaces/drawing_links.h"
#include "app/object/templates.h"
#include "app/prefs/preferences.h"
#include "app/object/zov_hooks.h"
#include "app/services/recent_items.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "ui/editing/dependencies/dependency_cache.h"
#include "ui/editing/dependencies/patcher_dependencies.h"
#include "ui/editing/workspace/patcher_workspace.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"

// The patcher view's, in the toolkit's library: a program without it keeps
// the kernel's answer.
#pragma weak jbox_invalidate_layer

namespace {

zovpatcher_interface *patcher_builtin()
{
    return zovpatcher_builtin_interface();
}

interface_jpatcher *jpatcher_builtin()
{
    return jpatcher_builtin_interface();
}

class zovapp_zovpatcher_interface final : public zovpatcher_interface {
public:
    t_object *jmouse_getobject() override { return patcher_builtin()->jmouse_getobject(); }
    void jboxgroup_restorefromdictionary(t_object *patcher, dictionary *d) override
    {
        patcher_builtin()->jboxgroup_restorefromdictionary(patcher, d);
    }
    void jboxgroup_appendtodictionary(t_object *patcher, dictionary *d) override
    {
        patcher_builtin()->jboxgroup_appendtodictionary(patcher, d);
    }
    void *jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) override
    {
        if (&::jbox_invalidate_layer)
            return ::jbox_invalidate_layer(box, view, layer);
        return patcher_builtin()->jbox_invalidate_layer(box, view, layer);
    }
    void fillspec_getfillcolor_atposition(_fillspec *spec, double position, _jrgba *color) override
    {
        ::fillspec_getfillcolor_atposition(spec, color, position);
    }
    long appbuilder_logfile_forstandalonecopy(const char *, short, uint32_t) override { return 0; }
    void *packages_getserverpackages() override { return nullptr; }
    void *snippet_file_to_dbid(const char *, short) override { return nullptr; }
    void templates_applyattributes(t_object *patcher, t_symbol *name) override
    {
        ::templates_applyattributes(patcher, name);
    }
    t_object *templates_loaddefault(t_symbol *name) override { return ::templates_loaddefault(name); }
    void *recent_add(const char *name, short path, uint32_t type, long flags) override
    {
        ::recent_add(name, path, type, flags);
        return nullptr;
    }
    void jgraphics_path_destroy(_jpath *path) override
    {
        if (drawing_linked())
            ::jgraphics_path_destroy(path);
    }
    void jgraphics_destroy(_jgraphics *g) override
    {
        if (drawing_linked())
            ::jgraphics_destroy(g);
    }
    // The text dialog has fixed buttons, so only their count is used: none
    // asks for a line of text (OK, Cancel), one shows the text with "OK",
    // two with "Yes" and "No", three or more with "Cancel" too. 1 answers
    // the first button, 2 the second, 0 anything else.
    long jdialog_showtext(const char *message, const char *defaulttext, long count, const char **) override
    {
        if (g_zov_testing_dialogsuppress)
            return 0;
        long flags = 0;
        if (count == 1)
            flags = 0x04 | 0x08;
        else if (count == 2)
            flags = 0x04 | 0x40;
        else if (count > 2)
            flags = 0x04 | 0x10;
        return cocoa_utils_textdialog(message ? message : "", defaulttext ? defaulttext : "", nullptr, flags,
                                      nullptr, nullptr);
    }
};

// The kernel's table already hands patchers to the patcher model (and keeps
// the switch of anything else); the editor's slots go to the workspace and
// the dependency cache.
class zovapp_jpatcher final : public interface_jpatcher {
public:
    void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message, t_object *owner,
                                        long param, const char *linktext, const char *hyperlink,
                                        t_symbol *dontshowid) override
    {
        jpatcher_builtin()->jpatcher_error_obtrusive_owner(patcher, object, message, owner, param, linktext,
                                                           hyperlink, dontshowid);
    }
    bool jpatcher_get_outletsdisabled(t_object *patcher) override
    {
        return jpatcher_builtin()->jpatcher_get_outletsdisabled(patcher);
    }
    void jpatcher_set_outletsdisabled(t_object *patcher, char flag) override
    {
        jpatcher_builtin()->jpatcher_set_outletsdisabled(patcher, flag);
    }
    t_object *jpatcher_get_toppatcher(t_object *x) override { return jpatcher_builtin()->jpatcher_get_toppatcher(x); }
    void jpatcher_workspace_zfd_restore(t_object *patcher, hashtab *data) override
    {
        ::jpatcher_workspace_zfd_restore(patcher, data);
    }
    void jpatcher_workspace_recoveredits(t_object *box) override { ::jpatcher_workspace_recoveredits(box); }
    void jpatcher_workspace_add(t_object *patcher) override { ::jpatcher_workspace_add(patcher); }
    void jpatcher_workspace_remove(t_object *patcher) override { ::jpatcher_workspace_remove(patcher); }
    void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, dictionary *d) override
    {
        jpatcher_builtin()->jpatcher_toolbarmods_appendtodictionary(patcher, d);
    }
    void jpatcher_toolbarmods_fromdictionary(t_object *patcher, dictionary *d) override
    {
        jpatcher_builtin()->jpatcher_toolbarmods_fromdictionary(patcher, d);
    }
    void jpatcher_cleardependencies(t_object *patcher) override { ::jpatcher_cleardependencies(patcher); }
    void jpatcher_cleardependencylist(t_object *patcher) override { ::jpatcher_cleardependencylist(patcher); }
    // The writer asks on every save; the preference decides.
    void *jpatcher_doappenddependencycachetodictionary(t_object *patcher, dictionary *d, long flags) override
    {
        if (!preferences_getlong("savedependencies"))
            return nullptr;
        return ::jpatcher_doappenddependencycachetodictionary(patcher, d, flags);
    }
    void *jpatcher_savedependencies(t_object *patcher, dictionary *d) override
    {
        return ::jpatcher_savedependencies(patcher, d);
    }
    void *jpatcher_restoredependencies(t_object *patcher, dictionary *d) override
    {
        return ::jpatcher_restoredependencies(patcher, d);
    }
};

zovapp_zovpatcher_interface s_zovpatcher;
zovapp_jpatcher s_jpatcher;

}

zovpatcher_interface *zovapp_zovpatcher_interface_table()
{
    return &s_zovpatcher;
}

interface_jpatcher *zovapp_jpatcher_table()
{
    return &s_jpatcher;
}
