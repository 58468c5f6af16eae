// The patcher-services table of the core-to-application interface: the
// mouse, box groups, box layers, fills, templates, recent files, drawing
// references and the text dialog, as the patcher model needs them. Until
// the application registers its table the kernel's own answers stand.
#pragma once

#include "zov/types.h"

#include <cstdint>

struct dictionary;
struct _jbox;
struct _fillspec;
struct _jrgba;
struct _jpath;
struct _jgraphics;

// Operations only; the slot order is shared with the application and fixed.
class zovpatcher_interface {
public:
    virtual t_object *jmouse_getobject() = 0;
    virtual void jboxgroup_restorefromdictionary(t_object *patcher, dictionary *d) = 0;
    virtual void jboxgroup_appendtodictionary(t_object *patcher, dictionary *d) = 0;
    // A null view means every view of the box's patcher, a null layer every layer.
    virtual void *jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer) = 0;
    virtual void fillspec_getfillcolor_atposition(_fillspec *spec, double position, _jrgba *color) = 0;
    virtual long appbuilder_logfile_forstandalonecopy(const char *filename, short path, uint32_t type) = 0;
    virtual void *packages_getserverpackages() = 0;
    virtual void *snippet_file_to_dbid(const char *filename, short path) = 0;
    virtual void templates_applyattributes(t_object *patcher, t_symbol *name) = 0;
    virtual t_object *templates_loaddefault(t_symbol *name) = 0;
    virtual void *recent_add(const char *filename, short path, uint32_t type, long flags) = 0;
    virtual void jgraphics_path_destroy(_jpath *path) = 0;
    virtual void jgraphics_destroy(_jgraphics *g) = 0;
    // The answer of a text dialog showing the message; 0 while none can be shown.
    virtual long jdialog_showtext(const char *message, const char *defaulttext, long buttoncount,
                                  const char **buttons) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~zovpatcher_interface() = default;
};

extern "C" {

// Registers the application's table; null puts the built-in one back.
ZOV_API void zovpatcher_set_interface(zovpatcher_interface *table);
// The registered table, or the built-in one; never null.
ZOV_API zovpatcher_interface *zovpatcher_get_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API zovpatcher_interface *zovpatcher_builtin_interface(void);

ZOV_API t_object *zovpatcher_jmouse_getobject(void);
ZOV_API void zovpatcher_jboxgroup_restorefromdictionary(t_object *patcher, dictionary *d);
ZOV_API void zovpatcher_jboxgroup_appendtodictionary(t_object *patcher, dictionary *d);
ZOV_API void *zovpatcher_jbox_invalidate_layer(t_object *box, t_object *view, t_symbol *layer);
ZOV_API void zovpatcher_fillspec_getfillcolor_atposition(_fillspec *spec, double position, _jrgba *color);
ZOV_API void *zovpatcher_packages_getserverpackages(void);
ZOV_API void *zovpatcher_snippet_file_to_dbid(const char *filename, short path);
ZOV_API void zovpatcher_templates_applyattributes(t_object *patcher, t_symbol *name);
ZOV_API void *zovpatcher_recent_add(const char *filename, short path, uint32_t type, long flags);
ZOV_API void zovpatcher_jgraphics_path_destroy(_jpath *path);
ZOV_API void zovpatcher_jgraphics_destroy(_jgraphics *g);
ZOV_API long zovpatcher_jdialog_showtext(const char *message, const char *defaulttext, long buttoncount,
                                         const char **buttons);

}
