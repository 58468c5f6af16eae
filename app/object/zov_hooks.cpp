// The messages other modules add to the application object when its class
// is made. The modules behind most of them are not built yet: their
// messages are understood and do nothing.
#include "app/interface/jmenu_records.h"
#include "app/object/zov_hooks.h"
#include "app/object/zov_messages.h"
#include "app/prefs/preferences_catalogue.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "zov/atom.h"
#include "zov/class.h"

namespace {

// "traceenable" flag (0 when missing): patchers switch their tracing on and
// off through it, so the count is the number of patchers tracing; the
// answer is 1 while any does.
long zov_traceenable(t_object *, t_symbol *, long argc, t_atom *argv)
{
    const bool on = argc > 0 && argv && atom_getlong(argv) != 0;
    long count = g_zov_trace.load();
    count = on ? (count > 0 ? count : 0) + 1 : (count > 1 ? count - 1 : 0);
    g_zov_trace.store(count);
    return count > 0;
}

// No documentation viewer exists yet.
void zov_showdoc(t_object *, t_symbol *, long, t_atom *)
{
}

// The preferences window is the inspector's, which is not built.
void zov_preferences(t_object *, t_symbol *, long, t_atom *)
{
}

void zov_db_reset(t_object *) {}
void zov_userdb_reset(t_object *) {}
void zov_userdb_purge(t_object *) {}
void zov_userdb_resetvalidated(t_object *) {}
void zov_copysupportinfotoclipboard(t_object *) {}
void zov_getsupportinfo(t_object *, t_symbol *) {}
void zov_lowprioritycollectives(t_object *, long) {}
void zov_buildcollective(t_object *, t_symbol *, t_symbol *) {}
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

void zovobj_register_interface(t_class *c)
{
    static const zov_message_row rows[] = {
        {"traceenable", fn_cast<method>(zov_traceenable), {ATOM_VARARGS}},
        {"showdoc", fn_cast<method>(zov_showdoc), {ATOM_VARARGS}},
        {"preferences", fn_cast<method>(zov_preferences), {ATOM_VARARGS}},
    };
    interface_addmenumessages(c);
    add(c, rows);
}

void zovobj_register_zovgui(t_class *c)
{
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
}

void zovobj_register_defaults(t_class *c)
{
    static const zov_message_row rows[] = {
        {"listskinfiles", fn_cast<method>(zov_listskinfiles), {ATOM_PRIVATE}},
    };
    add(c, rows);
}

}
