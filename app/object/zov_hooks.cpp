// The messages other modules add to the application object when its class
// is made. The collective and skin-file messages are accepted and ignored,
// as the application object gives them no work.
#include "app/interface/app_commands.h"
#include "app/interface/doc_commands.h"
#include "app/interface/jmenu_records.h"
#include "app/interface/key_commands.h"
#include "app/interface/menu_lists.h"
#include "app/interface/trace_commands.h"
#include "app/object/zov_hooks.h"
#include "app/object/zov_messages.h"
#include "app/object/zov_support_messages.h"
#include "app/prefs/preferences_catalogue.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_user.h"
#include "ui/tours/tourguide.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/symbol.h"

// The tours come with the toolkit library.
#pragma weak zov_showtour

#include <initializer_list>

bool g_zov_lowprioritycollectives = false;

namespace {

// The start-up tour: forced, or only when its preference is on and the
// application was not started for the host program.
void zov_show_startuptour(t_object *x, t_symbol *s, long, t_atom *)
{
    if (!zov_showtour)
        return;
    const bool forced = s == gensym("forcestartuptour");
    if (!forced && (!object_attr_getlong(x, gensym("startuptour")) || (zov_target_flags_get() & ZOV_TARGET_ZFD)))
        return;
    zov_showtour(x, gensym("zov_startuptour.zovtour"));
}

// Documentation, help and web pages. "documentation" is the class's own.
void add_doc_commands(t_class *c)
{
    interface_adddoccommands(c);
    interface_addlistmessages(c, fn_cast<method>(zov_show_startuptour), {"startuptour", "forcestartuptour"});
}

void mark_undocumented(t_class *c, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (t_object *m = class_getmethod_object(c, gensym(name)))
            object_addattr(m, attribute_new_long("undocumented", _sym_long, 0, 1));
}

void zov_db_reset(t_object *)
{
    zovdb_reset();
}

void zov_userdb_reset(t_object *)
{
    zovdb_user_singleton_drop();
}

void zov_userdb_purge(t_object *)
{
    zovdb_user_singleton_purge();
}

void zov_userdb_resetvalidated(t_object *)
{
    userdb_reset_validatedexterns();
}
void zov_lowprioritycollectives(t_object *, long flag)
{
    g_zov_lowprioritycollectives = flag != 0;
}

// Collectives are not built from the application object here.
long zov_buildcollective(t_object *, t_symbol *, t_symbol *)
{
    return 0;
}
void zov_listskinfiles(t_object *) {}

template <size_t N>
void add(t_class *c, const zov_message_row (&rows)[N])
{
    zov_addrows(c, rows, N);
}

}

extern "C" {

void zovobj_register_zovdb(t_class *c)
{
    static const zov_message_row rows[] = {
        {"db.reset", fn_cast<method>(zov_db_reset), {}},
        {"userdb.reset", fn_cast<method>(zov_userdb_reset), {}},
        {"userdb.purge", fn_cast<method>(zov_userdb_purge), {}},
        {"userdb.resetvalidated", fn_cast<method>(zov_userdb_resetvalidated), {}},
    };
    add(c, rows);
}

// The menu commands' messages by group; only the graphics-engine
// installers are marked.
void zovobj_register_interface(t_class *c)
{
    interface_addmenumessages(c);
    interface_addappcommands(c);
    interface_addtracecommands(c);
    add_doc_commands(c);
    interface_addmenulistmessages(c);
    interface_addkeycommandmessages(c);
    mark_undocumented(c, {"installvideoengine", "installglengine", "glengine", "getglengine"});
}

void zovobj_register_zovgui(t_class *c)
{
    zov_supportinfo_make();
    static const zov_message_row rows[] = {
        {"copysupportinfotoclipboard", fn_cast<method>(zov_copysupportinfotoclipboard), {}},
        {"getsupportinfo", fn_cast<method>(zov_getsupportinfo), {ATOM_SYMBOL}},
    };
    add(c, rows);
}

void zovobj_register_collective(t_class *c)
{
    static const zov_message_row rows[] = {
        {"lowprioritycollectives", fn_cast<method>(zov_lowprioritycollectives), {ATOM_LONG}},
        {"buildcollective", fn_cast<method>(zov_buildcollective), {ATOM_SYMBOL, ATOM_DEFAULT_SYMBOL}},
    };
    add(c, rows);
    if (t_object *m = class_getmethod_object(c, gensym("buildcollective")))
        object_addattr_parse(m, "undocumented", _sym_long, 0, "0");
}

void zovobj_register_defaults(t_class *c)
{
    static const zov_message_row rows[] = {
        {"listskinfiles", fn_cast<method>(zov_listskinfiles), {ATOM_PRIVATE}},
    };
    add(c, rows);
}

}
