// The core-to-application table: what the kernel needs of the application
// (console, prototypes, parameters, windows), reached only through here.
// Until the application registers its table a built-in one answers.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

#include <cstdarg>
#include <cstdint>

struct dictionary;
struct _midi_eventnotification;

// Operations only; the slot order is shared with the application and fixed.
class zovcore_interface {
public:
    virtual long attribute_isstyleattr(t_object *attr) = 0;
    virtual long class_buildprototype(zovclass *c) = 0;
    virtual dictionary *class_cloneprototype(zovclass *c) = 0;
    virtual long class_parameter_init(zovclass *c) = 0;
    virtual long dictionary_copyunique_defaults(dictionary *d, zovclass *c) = 0;
    virtual t_object *event_getproject(t_object **project) = 0;
    virtual short event_locatefile_collectiveload(char *filename, short *path, uint32_t *type,
                                                  const uint32_t *typelist, short numtypes) = 0;
    virtual short external_load(const char *filename, short path, symbol *classname) = 0;
    virtual void filepreferences_update() = 0;
    virtual long isnewex(t_object *x) = 0;
    virtual t_object *jbox_get_object(t_object *box) = 0;
    virtual void loadbang_clearqueue() = 0;
    virtual void loadbang_dequeue() = 0;
    virtual long loader_setdisablesetoldreadatom(long way) = 0;
    virtual void loader_setpath(uint32_t type, short path) = 0;
    virtual void *zov_unlockoverdrive(t_object *x, long way) = 0;
    virtual void object_consolepurge(t_object *x) = 0;
    virtual long object_parameter_alloc(t_object *x) = 0;
    virtual void object_poststring(t_object *x, long kind, long flags, const char *text) = 0;
    virtual void *object_refpage_get_class_info_fromclassname(symbol *classname) = 0;
    virtual t_object *object_reveal(t_object *x, long openview) = 0;
    virtual void ouchstring(const char *fmt, va_list args) = 0;
    virtual void object_error_obtrusive(t_object *x, const char *fmt, va_list args) = 0;
    virtual short packages_getpackagepath_caseinsensitive(const char *name) = 0;
    virtual const char **packages_getsearchpaths() = 0;
    virtual void packages_path_build() = 0;
    virtual void packages_resume_startup() = 0;
    virtual long packages_suspend_startup() = 0;
    virtual void packages_handlesupportfolder(short path) = 0;
    virtual void parameter_free() = 0;
    virtual void parameter_map_global_midievent(_midi_eventnotification *event) = 0;
    virtual t_object *primload(const char *filename, short path) = 0;
    virtual long single_check() = 0;
    virtual short textpreferences_default(short path) = 0;
    virtual int wiretap_redraw() = 0;
    virtual void zovwindow_showoutput(t_object *x) = 0;
    virtual t_object *popup_new() = 0;
    virtual void popup_free(t_object *popup) = 0;
    virtual void popup_show(t_object *popup, t_object *x, const char *text) = 0;
    virtual void zovwindowcontroller_showstandalone() = 0;
    virtual void zovwindowcontroller_showstandalone_frominterface() = 0;
    virtual long class_attr_dynamiccolor_init(zovclass *c, symbol *attrname, long flags) = 0;
    virtual void object_dynamiccolor_postprocess(t_object *x, dictionary *d) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~zovcore_interface() = default;
};

extern "C" {

// Registers the application's table; null puts the built-in one back.
ZOV_API void zovcore_set_interface(zovcore_interface *table);

// The registered table, or the built-in one; never null.
ZOV_API zovcore_interface *zovcore_get_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API zovcore_interface *zovcore_builtin_interface(void);

ZOV_API long zovcore_attribute_isstyleattr(t_object *attr);
ZOV_API long zovcore_class_buildprototype(zovclass *c);
ZOV_API dictionary *zovcore_class_cloneprototype(zovclass *c);
ZOV_API long zovcore_class_parameter_init(zovclass *c);
ZOV_API long zovcore_dictionary_copyunique_defaults(dictionary *d, zovclass *c);
ZOV_API t_object *zovcore_event_getproject(t_object **project);
ZOV_API short zovcore_external_load(const char *filename, short path, symbol *classname);
ZOV_API long zovcore_isnewex(t_object *x);
ZOV_API t_object *zovcore_jbox_get_object(t_object *box);
ZOV_API void zovcore_loader_setpath(uint32_t type, short path);
ZOV_API void zovcore_object_consolepurge(t_object *x);
ZOV_API long zovcore_object_parameter_alloc(t_object *x);
// The text is only borrowed for the call.
ZOV_API void zovcore_object_poststring(t_object *x, long kind, long flags, const char *text);
ZOV_API void *zovcore_object_refpage_get_class_info_fromclassname(symbol *classname);
ZOV_API t_object *zovcore_object_reveal(t_object *x, long openview);
ZOV_API void zovcore_ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void zovcore_object_error_obtrusive(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API void zovcore_packages_resume_startup(void);
ZOV_API void zovcore_packages_handlesupportfolder(short path);
// Passes on 0: the application's operation has no result.
ZOV_API long zovcore_parameter_free(void);
ZOV_API void zovcore_parameter_map_global_midievent(_midi_eventnotification *event);
ZOV_API int zovcore_wiretap_redraw(void);
ZOV_API void zovcore_zovwindow_showoutput(t_object *x);
ZOV_API t_object *zovcore_popup_new(void);
ZOV_API void zovcore_popup_free(t_object *popup);
ZOV_API void zovcore_popup_show(t_object *popup, t_object *x, const char *text);
ZOV_API void zovcore_zovwindowcontroller_showstandalone(void);
ZOV_API long zovcore_class_attr_dynamiccolor_init(zovclass *c, symbol *attrname, long flags);
ZOV_API void zovcore_object_dynamiccolor_postprocess(t_object *x, dictionary *d);

// Not a slot: the kernel's own steps for a colour attribute of a class with
// neither a dynamic colour nor a "dynamiccolor_default" of its own. Gives
// the attribute an empty "dynamiccolor_default" (posting an error when the
// class has no such attribute), then sets the colour up through slot 41
// with flags 0 and returns its answer.
ZOV_API long zovcore_class_attr_dynamiccolor_flags(zovclass *c, const char *attrname);

}

// Receives every console row the built-in table is handed (and each one a
// console table hands on through zovcore_default_postrow), after it is
// logged without its trailing line breaks: name is the display name (the
// object's "postname" answer, else its box class name; "" without an
// object), text exactly as posted.
using zovcore_posthook = void (*)(void *context, t_object *x, long kind, long flags, const char *name,
                                  const char *text);

// Installs the hook (null removes it) and returns the previous one. Waits
// for a hook call in progress, so its context may be freed afterwards.
zovcore_posthook zovcore_default_set_posthook(zovcore_posthook hook, void *context, void **previous_context);

// The name a console row shows for x: its "postname" answer, else the class
// name of its box ("jpatcher" shows as "patcher"); "" without a valid
// object. Ask it before posting: the object's answer may post.
const char *zovcore_postname(t_object *x);
// The same name as a symbol; null without a valid object.
symbol *zovcore_postname_symbol(t_object *x);
// What the built-in table does with each named row: logs it, then hands it
// to the hook. Console tables call it so the hook sees every row.
void zovcore_default_postrow(t_object *x, long kind, long flags, const char *name, const char *text);
