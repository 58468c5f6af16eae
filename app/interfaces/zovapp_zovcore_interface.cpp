// The core table: posts, obtrusive errors and reveals are the console's,
// prototypes and the loader are the patcher model's.
#include "app/dialogs/alerts.h"
#include "app/interfaces/interfaces.h"
#include "app/interfaces/popup_operations.h"
#include "app/object/zov_object.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/collectives/xpcoll.h"
#include "database/packages/packages.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/record/jpatcher_prototypes.h"
#include "projects/project/project.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/inspector/gui/filepreferences/filepreferences.h"
#include "zov/console.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <atomic>

// The console window comes with the toolkit.
#pragma weak zovwindowcontroller_showstandalone
#pragma weak zovwindowcontroller_showstandalone_frominterface

// The file preferences window is the toolkit library's: absent in headless
// programs.
#pragma weak filepreferences_update

// Projects are the toolkit library's: absent in headless programs.
#pragma weak event_getproject

namespace {

// The table last given to zov_core_interface_set_popups, null while there is none. It is atomic
// because a popup call may read it on one thread while another thread stores it. Only the pointer
// is kept, so the operations must stay alive for as long as a popup call may still use them.
std::atomic<const zov_popup_operations *> s_popups{nullptr};

// The core's own table, used for entries this program does not answer itself. It is asked for at
// each call and not kept here.
zovcore_interface *builtin()
{
    return zovcore_builtin_interface();
}

// The class holds no data, so its entries share only s_popups. An entry goes to a global function,
// to the built-in table, or to one of the two chosen at run time. The leading :: matters wherever
// the names are equal: inside the class the member hides the global function, so a plain
// class_buildprototype(c) would call itself without end.
class zovapp_zovcore_interface final : public zovcore_interface {
public:
    long attribute_isstyleattr(t_object *attr) override { return builtin()->attribute_isstyleattr(attr); }
    long class_buildprototype(zovclass *c) override { return ::class_buildprototype(c); }
    dictionary *class_cloneprototype(zovclass *c) override { return ::class_cloneprototype(c); }
    long class_parameter_init(zovclass *c) override { return builtin()->class_parameter_init(c); }
    long dictionary_copyunique_defaults(dictionary *d, zovclass *c) override
    {
        return ::dictionary_copyunique_defaults(d, c);
    }
    t_object *event_getproject(t_object **project) override
    {
        // A weak function that is not linked in has a null address, so the address is tested
        // before the call. Without the function the built-in table answers.
        return ::event_getproject ? ::event_getproject(project) : builtin()->event_getproject(project);
    }
    short event_locatefile_collectiveload(char *name, short *path, uint32_t *type, const uint32_t *types,
                                          short count) override
    {
        return ::xpcoll_event_locatefile_collectiveload(name, path, type, types, count);
    }
    short external_load(const char *name, short path, symbol *classname) override
    {
        return builtin()->external_load(name, path, classname);
    }
    void filepreferences_update() override
    {
        // There is no fallback here, unlike in the other weak entries: without the window nothing
        // is left to update and the call does nothing.
        if (::filepreferences_update)
            ::filepreferences_update();
    }
    long isnewex(t_object *x) override { return ::isnewex(x); }
    t_object *jbox_get_object(t_object *box) override { return jbox_getobject(box); }
    void loadbang_clearqueue() override { ::loadbang_clearqueue(); }
    void loadbang_dequeue() override { ::loadbang_dequeue(); }
    long loader_setdisablesetoldreadatom(long way) override { return ::loader_setdisablesetoldreadatom(way); }
    void loader_setpath(uint32_t type, short path) override { ::loader_setpath(type, path); }
    void *zov_unlockoverdrive(t_object *, long way) override
    {
        // The object passed in is ignored; the message goes to the zov instance. The flag is
        // widened to pointer size because it travels as an untyped argument. With no instance
        // nothing is sent, and the caller gets null in both cases.
        if (t_object *zov = zov_instance())
            object_method(zov, gensym("unlockoverdrive"), reinterpret_cast<void *>(static_cast<intptr_t>(way)));
        return nullptr;
    }
    void object_consolepurge(t_object *x) override { ::object_consolepurge(x); }
    long object_parameter_alloc(t_object *x) override { return builtin()->object_parameter_alloc(x); }
    void object_poststring(t_object *x, long kind, long flags, const char *text) override
    {
        ::object_poststring(x, kind, flags, text);
    }
    // Answers null whatever the name, so a caller has to cope with having no class information.
    void *object_refpage_get_class_info_fromclassname(symbol *) override { return nullptr; }
    t_object *object_reveal(t_object *x, long openview) override { return ::object_reveal(x, openview); }
    void ouchstring(const char *fmt, va_list args) override { ouchstring_va(fmt, args); }
    void object_error_obtrusive(t_object *x, const char *fmt, va_list args) override
    {
        ::object_error_obtrusive_va(x, fmt, args);
    }
    short packages_getpackagepath_caseinsensitive(const char *name) override
    {
        return ::packages_getpackagepath_caseinsensitive(name);
    }
    const char **packages_getsearchpaths() override { return ::packages_getsearchpaths(); }
    void packages_path_build() override { ::packages_path_build(); }
    void packages_resume_startup() override { ::packages_resume_startup(); }
    long packages_suspend_startup() override { return ::packages_suspend_startup(); }
    // Accepts the folder and does nothing with it; the built-in table is not asked either.
    void packages_handlesupportfolder(short) override {}
    void parameter_free() override { builtin()->parameter_free(); }
    void parameter_map_global_midievent(_midi_eventnotification *event) override
    {
        builtin()->parameter_map_global_midievent(event);
    }
    t_object *primload(const char *name, short path) override
    {
        // The cast only changes the pointer's type. It does not check what was loaded, and null
        // stays null.
        return static_cast<t_object *>(::primload(name, path));
    }
    long single_check() override { return ::single_check(); }
    short textpreferences_default(short path) override { return builtin()->textpreferences_default(path); }
    int wiretap_redraw() override { return builtin()->wiretap_redraw(); }
    void zovwindow_showoutput(t_object *x) override { ::zovwindow_showoutput(x); }
    // Object popups: the toolkit's when installed (popup_show may come
    // from any thread), else the built-in answers.
    t_object *popup_new() override
    {
        // The pointer is loaded once into a local, so the test and the call see the same table.
        // With two loads, a null stored in between would pass the test and then be called through.
        const zov_popup_operations *p = s_popups.load();
        return p ? p->create() : builtin()->popup_new();
    }
    void popup_free(t_object *popup) override
    {
        // The table in force now frees the popup, whichever table created it. Tables should
        // therefore change only while no popup is alive, or one implementation is handed the
        // other's object. The same holds for popup_show.
        if (const zov_popup_operations *p = s_popups.load())
            p->free(popup);
        else
            builtin()->popup_free(popup);
    }
    void popup_show(t_object *popup, t_object *x, const char *text) override
    {
        if (const zov_popup_operations *p = s_popups.load())
            p->show(popup, x, text);
        else
            builtin()->popup_show(popup, x, text);
    }
    void zovwindowcontroller_showstandalone() override
    {
        // The same choice as in event_getproject: the weak address is tested first, and the
        // built-in table answers when the console window is not linked in.
        if (::zovwindowcontroller_showstandalone)
            ::zovwindowcontroller_showstandalone();
        else
            builtin()->zovwindowcontroller_showstandalone();
    }
    void zovwindowcontroller_showstandalone_frominterface() override
    {
        if (::zovwindowcontroller_showstandalone_frominterface)
            ::zovwindowcontroller_showstandalone_frominterface();
        else
            builtin()->zovwindowcontroller_showstandalone_frominterface();
    }
    long class_attr_dynamiccolor_init(zovclass *c, symbol *name, long flags) override
    {
        return builtin()->class_attr_dynamiccolor_init(c, name, flags);
    }
    void object_dynamiccolor_postprocess(t_object *x, dictionary *d) override
    {
        builtin()->object_dynamiccolor_postprocess(x, d);
    }
};

// The one instance, with static lifetime. Callers of zovapp_zovcore_interface_table get its
// address and must not delete it.
zovapp_zovcore_interface s_table;

}

zovcore_interface *zovapp_zovcore_interface_table()
{
    return &s_table;
}

// Takes effect from the next popup call; a call that has already loaded the old pointer finishes
// with it. Passing null brings the built-in answers back.
extern "C" void zov_core_interface_set_popups(const zov_popup_operations *operations)
{
    s_popups.store(operations);
}
