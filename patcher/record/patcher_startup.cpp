// The patcher model's start-up steps and the editing controller every
// patcher makes.
#include "patcher/record/jpatcher_internal.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/loader_globals.h"
#include "objects/control/system/patcher_control.h"
#include "parameters/parameter_init.h"
#include "zov/logging.h"
#include "patcher/styles/style.h"
#include "zov/jcolor.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zov_core_init.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/textfile.h"
#include "zov/xpcoll.h"

#include <cstddef>
#include <utility>
#include "ui/newobj/jinoutlet.h"
#include "ui/newobj/jmessage.h"
#include "ui/newobj/jnewobj.h"

namespace {

// The editing controller: changes apply at once, with no undo. It keeps
// the name of its open transaction, which parameter records ask for when
// their box goes.
struct jpatchercontroller {
    t_object ob;
    t_object *patcher;
    t_symbol *transaction;
    // The undo manager's counters: non-zero while an undo or redo runs.
    t_atom_long undoing;
    t_atom_long redoing;
};

t_class *s_controller_class = nullptr;

void *jpatchercontroller_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<jpatchercontroller *>(object_alloc(s_controller_class));
    if (x)
        x->patcher = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    return x;
}

void jpatchercontroller_initclass()
{
    if (s_controller_class)
        return;
    t_class *c = class_new("jpatchercontroller", fn_cast<method>(jpatchercontroller_new), nullptr,
                           sizeof(jpatchercontroller), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(+[](jpatchercontroller *, t_dictionary *) {}), "restoreundofromdictionary",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(+[](jpatchercontroller *, long, t_object **) {}), "setdefaults",
                    ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(+[](jpatchercontroller *, long) {}), "reverttosaved", ATOM_PRIVATE, 0);
    // No transactions or copies yet: taken and ignored, but for the name.
    class_addmethod(c, fn_cast<method>(+[](jpatchercontroller *x, t_symbol *, long ac, t_atom *av) {
                        x->transaction = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : nullptr;
                    }),
                    "begintransaction", ATOM_VARARGS, 0);
    for (const char *name : {"endtransaction", "canceltransaction"})
        class_addmethod(c, fn_cast<method>(+[](jpatchercontroller *x, t_symbol *, long, t_atom *) {
                            x->transaction = nullptr;
                        }),
                        name, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(+[](jpatchercontroller *, t_symbol *, long, t_atom *) {}), "duplicate",
                    ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(+[](jpatchercontroller *x) -> void * { return x->transaction; }),
                    "gettransactionname", ATOM_PRIVATE, 0);
    for (auto [name, offset] : {std::pair{"undoing", offsetof(jpatchercontroller, undoing)},
                                std::pair{"redoing", offsetof(jpatchercontroller, redoing)}})
        class_addattr(c, attr_offset_new(name, _sym_long, ATTR_FLAG_NO_USER_SET, nullptr, nullptr, offset));
    class_register(_sym_nobox, c);
    s_controller_class = c;
}

// The editor's additions to the patcher class: stored settings only.
void jpatcher_editor_hook(t_class *c)
{
    class_addattr(c, attr_offset_new("toolbarid", _sym_symbol, 0, nullptr, nullptr, offsetof(t_jpatcher, p_toolbarid)));
    class_attr_addattr_parse(c, gensym("toolbarid"), "label", _sym_symbol, 0, "\"Toolbar ID\"");
    class_attr_addattr_parse(c, gensym("toolbarid"), "category", _sym_symbol, 0, "View");
    class_attr_addattr_parse(c, gensym("toolbarid"), "invisible", _sym_long, 0, "1");
    class_addattr(c, attr_offset_new("showrootpatcherontab", _sym_char, 0, nullptr, nullptr,
                                     offsetof(t_jpatcher, p_showrootpatcherontab)));
    class_addattr(c, attribute_new_long("showontab", _sym_char, 0, 0));
}

void patcher_init_classes()
{
    static bool hooked = false;
    if (!hooked)
        register_class_registration_hook("jpatcher", jpatcher_editor_hook);
    hooked = true;
    jpatchercontroller_initclass();
    jpatcher_initclass();
    jpatchline_initclass();
    xpcoll_setloadhook(loader_collective_document);
}


}

extern "C" {

t_object *jpatchercontroller_getpatcher(t_object *controller)
{
    return controller && object_classname(controller) == gensym("jpatchercontroller")
               ? reinterpret_cast<jpatchercontroller *>(controller)->patcher
               : nullptr;
}

t_zov_err jpatchercontroller_setattr(t_object *, long objc, t_atom *objv, t_symbol *attrname, long, long ac, t_atom *av)
{
    for (long i = 0; i < objc; ++i)
        if (auto *o = static_cast<t_object *>(atom_getobj(objv + i)))
            object_attr_setvalueof(o, attrname, ac, av);
    return ERR_NONE;
}

t_zov_err jpatchercontroller_setpatcherattr(t_object *controller, t_symbol *attrname, long ac, t_atom *av)
{
    t_object *patcher = jpatchercontroller_getpatcher(controller);
    if (!patcher)
        return ERR_FAILED;
    return object_attr_setvalueof(patcher, attrname, ac, av);
}

long g_zov_safemode = 0;

void zov_patcher_early_init(void)
{
    if (g_zov_safemode)
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Zov: safemode enabled");
    zov_startup_step("parameter_init", parameter_init);
}

void zov_patcher_init(void)
{
    zov_startup_step("style_initclass", style_initclass);
    zov_startup_step("jpatcher_initclass", patcher_init_classes);
    zov_startup_step("parameter_map_init", parameter_map_init);
}

void zov_patcher_internals_init(void)
{
    zov_startup_step("jbogus_initclass", jbogus_initclass);
    zov_startup_step("jnewobj_initclass", jnewobj_initclass);
    zov_startup_step("jmessage_initclass", jmessage_initclass);
    zov_startup_step("jinlet_initclass", jinlet_initclass);
    zov_startup_step("joutlet_initclass", joutlet_initclass);
    zov_startup_step("jcolor_initclass", jcolor_initclass);
    zov_startup_step("jcolorlistener_initclass", jcolorlistener_initclass);
    zov_startup_step("loadbang_initclass", loadbang_initclass);
    zov_startup_step("pvar_initclass", pvar_initclass);
    zov_startup_step("textfile_initclass", textfile_initclass);
    // Until the application's start-up registers it.
    zov_startup_step("themecolor_initclass", themecolor_initclass);
    zov_startup_step("thispatcher_initclass", thispatcher_initclass);
}

}
