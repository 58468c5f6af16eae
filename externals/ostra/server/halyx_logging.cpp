/*
 * Filters the server's log lines by level and sends them either to standard output or to the
 * host's console. Two preferences control this, with their values kept in the s_thing of two
 * symbols. Their setters update both that store and the atomics halyx_log_line reads.
 */
#include "halyx_logging.h"

#include "hlx_log.h"
#include "zov/atom.h"
#include "zov/post.h"
#include "zov/preferences.h"
#include "zov/symbol.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

// The preference store is the application's: a host of the kernel alone
// keeps the defaults.
#pragma weak preferences_define

namespace {
// Atomic, so that one thread can log a line while another changes the settings.
std::atomic<long> s_level{0};
std::atomic<bool> s_stdout{false};
std::atomic<t_object *> s_sender{nullptr};

// The preferences' values live as the bound values of these symbols.
t_symbol *level_store()
{
    return gensym("halyx_loglevel__yeah");
}

t_symbol *console_store()
{
    return gensym("halyx_consolelog__yeah");
}

long stored(t_symbol *s)
{
    // The number itself sits in the pointer, so s_thing of these symbols must never be followed.
    return (long)reinterpret_cast<intptr_t>(s->s_thing);
}

void store(t_symbol *s, long value)
{
    s->s_thing = reinterpret_cast<t_object *>(static_cast<intptr_t>(value));
}

t_zov_err answer(long *ac, t_atom **av, long value)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, value);
    return ERR_NONE;
}

t_zov_err level_get(t_object *, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, stored(level_store()));
}

t_zov_err level_set(t_object *, t_object *, long ac, t_atom *av)
{
    // The clamped result is what gets stored: setting 7 applies 3, and the getter then answers 3.
    if (ac > 0 && av)
        store(level_store(), halyx_log_set_level((long)atom_getlong(av)));
    return ERR_NONE;
}

t_zov_err console_get(t_object *, t_object *, long *ac, t_atom **av)
{
    return answer(ac, av, stored(console_store()));
}

t_zov_err console_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac > 0 && av) {
        // Any nonzero value is stored as 1.
        store(console_store(), atom_getlong(av) != 0);
        halyx_log_set_console(atom_getlong(av) != 0);
    }
    return ERR_NONE;
}

template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}
} // namespace

void halyx_log_define_preferences()
{
    // The default goes in before the define, so a value set through level_set during it is kept
    // and read back below.
    store(level_store(), 0);
    if (preferences_define)
        preferences_define("halyx_loglevel", "long", "Ostra Log Level", nullptr, "Ostra", 0, as_method(level_get),
                           as_method(level_set), 0);
    store(console_store(), 0);
    if (preferences_define)
        preferences_define("halyx_consolelog", "long", "Log Ostra Output to Console", nullptr, "Ostra", 0,
                           as_method(console_get), as_method(console_set), 0);
    s_level = std::clamp(stored(level_store()), 0L, 3L);
    s_stdout = stored(console_store()) != 0;
    HLXError_SetLogLevel(0);
}

long halyx_log_set_level(long level)
{
    // Out-of-range levels are pulled to the nearest end: -2 becomes 0 and 9 becomes 3.
    level = std::clamp(level, 0L, 3L);
    s_level = level;
    HLXError_SetLogLevel((int)level);
    return level;
}

long halyx_log_get_level()
{
    return s_level;
}

void halyx_log_set_console(bool to_stdout)
{
    s_stdout = to_stdout;
}

void halyx_log_set_sender(t_object *server)
{
    s_sender = server;
}

void halyx_log_line(int level, const char *format, va_list args)
{
    // A higher level means more detail: at the default 0 only lines of level 0 pass, and level 3
    // lines need the setting 3.
    if (level > s_level)
        return;
    char line[512];
    // Bounded by the buffer: a line longer than 511 characters is cut and still ends in a null.
    vsnprintf(line, sizeof line, format, args);
    if (s_stdout) {
        fputs(line, stdout);
        fflush(stdout);
        return;
    }
    // Posted as text, never read again as a format.
    post_sym(s_sender.load(), gensym(line));
    post_sym(s_sender.load(), gensym("\n"));
}
