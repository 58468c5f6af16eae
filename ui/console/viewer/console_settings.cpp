/*
 * Keeps one process-wide record of console settings and publishes it as preferences. The getters
 * and setters registered with the preferences and the public functions work on that same record,
 * so a value stored by one route is seen by the other. The setters check a value and store it
 * first, then pass font and queue changes on to the console. The display flags are bound by
 * address instead, so the record has to outlive the preferences. Registration waits until the
 * preferences class exists and then happens once.
 */
#include "ui/console/viewer/console_settings.h"

#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/console/zovwindow.h"

#include "app/prefs/preferences.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

constexpr long kLeastDequeueSize = 128;
constexpr long kLeastQueueSize = 10000;
constexpr double kLeastSide = 100;
constexpr unsigned kFlagHost = 0x08;
const char *const kCategory = "Console";

// The values follow the field order of the struct, so a field moved or inserted there shifts what
// they mean. As it stands, only-errors and time stamps start off, the REPL starts on, and the REPL
// in a host starts off.
console_settings &settings()
{
    // The font name is read through zovwindowcontroller_fontname ("Arial" until set).
    static console_settings s = {nullptr, 12.0, {730, 100, 575, 480}, 0, 0, 1, 0, 128, 10000};
    return s;
}

// Prepares room for count atoms for a getter. The allocation flag is dropped, so the getters learn
// only whether it worked, and they fill the atoms after that.
t_zov_err answer(long *ac, t_atom **av, long count)
{
    char alloc = 0;
    return atom_alloc_array(count, ac, av, &alloc);
}

t_zov_err rect_get(t_object *, t_object *, long *ac, t_atom **av)
{
    double r[4];
    // The stored rectangle is the fallback: without a stand-alone window, or without a view in it,
    // the saved numbers are the answer. With a view, its current rectangle goes over the local
    // copy and the stored record stays as it was.
    std::copy(settings().rect, settings().rect + 4, r);
    t_object *standalone = zovwindowcontroller_getstandalone();
    t_object *view = standalone ? object_attr_getobj(standalone, gensym("patcherview")) : nullptr;
    if (view)
        object_attr_getdouble_array(view, gensym("rect"), 4, r);
    if (answer(ac, av, 4) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (int i = 0; i < 4; ++i)
        atom_setfloat(*av + i, r[i]);
    *ac = 4;
    return ERR_NONE;
}

t_zov_err rect_set(t_object *, t_object *, long ac, t_atom *av)
{
    // A list shorter than four is refused before anything is read, so a partial rectangle changes
    // nothing.
    if (ac < 4 || !av)
        return ERR_FAILED;
    double r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = atom_getfloat(av + i);
    console_settings_setrect(r);
    return ERR_NONE;
}

t_zov_err fontname_get(t_object *, t_object *, long *ac, t_atom **av)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setsym(*av, zovwindowcontroller_fontname());
    *ac = 1;
    return ERR_NONE;
}

t_zov_err fontname_set(t_object *, t_object *, long ac, t_atom *av)
{
    // A number is refused here and does not become a font name.
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return ERR_FAILED;
    t_symbol *name = atom_getsym(av);
    settings().fontname = name;
    if (zovwindow *w = zovwindow_instance()) {
        // The font notice is a pair of name and size. Here -1 fills the size, since only the name
        // changes; fontsize_set puts a null object in the place of the name.
        t_atom pair[2];
        atom_setsym(pair, name);
        atom_setfloat(pair + 1, -1.0);
        object_notify(w, gensym("font"), pair);
    }
    return ERR_NONE;
}

t_zov_err long_answer(long *ac, t_atom **av, t_atom_long value)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, value);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err fontsize_get(t_object *, t_object *, long *ac, t_atom **av)
{
    // The preference is a whole number while the setting is a double, so a stored 12.5 is answered
    // as 12.
    return long_answer(ac, av, static_cast<t_atom_long>(settings().fontsize));
}

t_zov_err fontsize_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    const double size = atom_getfloat(av);
    // Zero and negative sizes are ignored but answered as success; the stored size stays and the
    // window gets no notice.
    if (size <= 0)
        return ERR_NONE;
    settings().fontsize = size;
    if (zovwindow *w = zovwindow_instance()) {
        t_atom pair[2];
        atom_setobj(pair, nullptr);
        atom_setfloat(pair + 1, size);
        object_notify(w, gensym("font"), pair);
    }
    return ERR_NONE;
}

t_zov_err dequeue_get(t_object *, t_object *, long *ac, t_atom **av)
{
    return long_answer(ac, av, settings().dequeuesize);
}

t_zov_err dequeue_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // The least size is checked in the public setter, whose -1 becomes the error: 127 is refused,
    // 128 is taken.
    return console_settings_setdequeuesize(static_cast<long>(atom_getlong(av)));
}

t_zov_err queue_get(t_object *, t_object *, long *ac, t_atom **av)
{
    return long_answer(ac, av, settings().queuesize);
}

t_zov_err queue_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    return console_settings_setqueuesize(static_cast<long>(atom_getlong(av)));
}

}

const console_settings &console_settings_get()
{
    return settings();
}

// Writes through this reference skip the minimums and the window notices that the setters apply.
console_settings &console_settings_mutable()
{
    return settings();
}

void console_settings_setrect(const double rect[4])
{
    console_settings &s = settings();
    // The position may be any number, negative ones included; only the sides are raised. {-200,
    // 50, 80, 300} is kept as {-200, 50, 100, 300}.
    s.rect[0] = rect[0];
    s.rect[1] = rect[1];
    s.rect[2] = std::max(rect[2], kLeastSide);
    s.rect[3] = std::max(rect[3], kLeastSide);
}

long console_settings_setdequeuesize(long size)
{
    if (size < kLeastDequeueSize)
        return -1;
    settings().dequeuesize = size;
    // This call needs no window, unlike the one for the queue size, which is made only while a
    // window exists. Without a window the queue size just stays in the record.
    zovwindow_setdequeuesize(size);
    return 0;
}

long console_settings_setqueuesize(long size)
{
    if (size < kLeastQueueSize)
        return -1;
    settings().queuesize = size;
    if (zovwindow *w = zovwindow_instance())
        zovwindow_setqueuesize(w, size);
    return 0;
}

void zovwindowcontroller_definepreferences()
{
    static bool defined = false;
    // Leaving before the flag is set lets a call that came too early be repeated once the
    // preferences class is there.
    if (defined || !preferences_class())
        return;
    defined = true;
    const bool host = (zov_target_flags_get() & kFlagHost) != 0;
    console_settings &s = settings();
    // The rectangle has a different preference name inside the host, so the two uses do not share
    // one entry. The other names defined up to the options are the same in both.
    preferences_define(host ? "zovfordovawindow_rect" : "zovwindow_rect", "atom",
                       host ? "Zov for Dova Console Location" : "Zov Console Location", "rect", kCategory, 0,
                       fn_cast<method>(rect_get), fn_cast<method>(rect_set), PREFERENCES_FLAG_HIDDEN);
    preferences_define("zovwindow_fontname", "symbol", "Zov Console Font Name", "font", kCategory, 0,
                       fn_cast<method>(fontname_get), fn_cast<method>(fontname_set), 0);
    preferences_define("zovwindow_fontsize", "long", "Zov Console Font Size", nullptr, kCategory, 0,
                       fn_cast<method>(fontsize_get), fn_cast<method>(fontsize_set), 0);
    preferences_define("zovwindow_dequeuesize", "long", "Zov Console Dequeue Chunk Size", nullptr, kCategory, 0,
                       fn_cast<method>(dequeue_get), fn_cast<method>(dequeue_set), 0);
    preferences_define("zovwindow_queuesize", "long", "Zov Console Queue Size", nullptr, kCategory, 0,
                       fn_cast<method>(queue_get), fn_cast<method>(queue_set), 0);
    // Options take the address of a field in place of a getter and a setter. The record is static,
    // so these addresses hold until the program ends.
    preferences_defineoption("zovwindow_showtime", "Zov Console Show Message Time", kCategory, &s.showtimestamps,
                             nullptr, PREFERENCES_FLAG_HIDDEN);
    preferences_defineoption("zovwindow_showonlyerrors", "Zov Console Show Only Errors", kCategory,
                             &s.showonlyerrors, nullptr, PREFERENCES_FLAG_HIDDEN);
    preferences_defineoption("zovwindow_showrepl", "Zov Console Show REPL", kCategory, &s.showrepl, nullptr,
                             PREFERENCES_FLAG_HIDDEN);
    if (host)
        preferences_defineoption("zovwindow_showreplindova", "Zov Console Show REPL", kCategory,
                                 &s.showreplinhost, nullptr, PREFERENCES_FLAG_HIDDEN);
}
