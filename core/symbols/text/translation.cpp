// Interface-text lookups through the installed translation table.
#include "zov/hashtab.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Installed on the main thread, read from any thread without a lock.
std::atomic<hashtab *> s_translation_core_map{nullptr};

// The translation of s, or null; an entry holding null counts as none.
t_symbol *lookup(hashtab *table, t_symbol *s)
{
    t_symbol *t = nullptr;
    if (hashtab_lookupsym(table, s, &t) != ERR_NONE)
        return nullptr;
    return t;
}

} // namespace

extern "C" {

void translation_core_map(struct hashtab *table)
{
    s_translation_core_map.store(table, std::memory_order_release);
}

t_symbol *symbol_tr(t_symbol *s)
{
    hashtab *table = s_translation_core_map.load(std::memory_order_acquire);
    if (!s || !table)
        return s;
    t_symbol *t = lookup(table, s);
    return t ? t : s;
}

t_symbol *gensym_tr(const char *s)
{
    return symbol_tr(gensym(s));
}

const char *str_tr(const char *s)
{
    if (!s_translation_core_map.load(std::memory_order_acquire))
        return s;
    t_symbol *t = symbol_tr(gensym(s));
    return t ? t->s_name : s;
}

int sprintf_tr(char *dst, const char *fmt, ...)
{
    if (!dst)
        return 0;
    *dst = 0;
    if (!fmt)
        return 0;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsprintf(dst, str_tr(fmt), ap);
    va_end(ap);
    return n;
}

}
