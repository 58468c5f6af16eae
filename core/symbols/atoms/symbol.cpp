#include "core/symbols/atoms/symbol.h"

#include "core/symbols/atoms/common_symbols.h"
#include "core/symbols/atoms/unique_pool.h"
#include "core/object/interfaces/post.h"
#include "zov/post.h"
#include "zov/rand.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A run-time symbol: the exported two fields, then the chain link.
struct symbol_rec {
    symbol sym;
    symbol_rec *next; // read and written only through std::atomic_ref
};
static_assert(offsetof(symbol_rec, sym) == 0);

constexpr size_t k_static_slots = 1973;   // prime
constexpr size_t k_chain_heads = 32768;
constexpr size_t k_chains_used = 32749;   // prime
constexpr size_t k_symbols_per_block = 160;
constexpr size_t k_string_block = 32768;
constexpr size_t k_max_name = k_string_block - 1;
constexpr size_t k_hash_chars = 16;
constexpr size_t k_unique_pool_rest = 10000;

// Written once by mess_init before other threads exist, then only read.
symbol **s_mess_sym_stat;
symbol_rec **s_mess_sym_hash;

// Creation state, under g_symtab_critical.
t_systhread_mutex g_symtab_critical;
symbol_rec *s_symblock_cur;
symbol_rec *s_symblock_end;
char *s_strblock_cur;
char *s_strblock_end;

// Set from the main thread, read by gensym on any thread.
std::atomic<bool> s_mess_context_inuse{false};
std::atomic<int> s_mess_context_sn{0};

// Released unique names in release order, under _unique_symbol_lock; made
// on the first release. Every freed box releases its name and every new box
// may draw one, so the pool allocates nothing per name.
std::atomic<t_atom_long> _object_uid{0};
std::atomic<unique_pool *> _unique_symbol_pool{nullptr};
t_systhread_mutex _unique_symbol_lock;

// The name gensym looks for: the optional context digits, then the given
// bytes cut so that the whole stays within k_max_name.
struct name_view {
    char prefix[3];
    size_t prefix_len;
    const char *rest;
    size_t rest_len;

    size_t length() const { return prefix_len + rest_len; }
    char at(size_t i) const { return i < prefix_len ? prefix[i] : rest[i - prefix_len]; }
};

std::atomic_ref<symbol_rec *> chain_link(symbol_rec *&slot)
{
    return std::atomic_ref<symbol_rec *>(slot);
}

// rawhash's value of the characters up to the terminating zero or the
// first k_hash_chars, and whether all k_hash_chars were there.
struct head_hash {
    t_atom_ulong h;
    bool full;
};

head_hash hash_head(const char *p)
{
    const auto *c = reinterpret_cast<const signed char *>(p);
    if (!c[0])
        return {1, false};
    auto wide = [](signed char ch) { return static_cast<t_atom_ulong>(static_cast<int64_t>(ch)); };
    t_atom_ulong h = wide(c[0]) * (wide(c[0]) + 1);
    // Unrolled, each character costs its load, the end test and the step.
    auto step = [&h, c, wide](size_t i) {
        if (!c[i])
            return false;
        h = (h + wide(c[i])) * wide(c[i]);
        return true;
    };
    static_assert(k_hash_chars == 16);
    bool full = step(1) && step(2) && step(3) && step(4) && step(5) && step(6) && step(7) && step(8) && step(9) &&
                step(10) && step(11) && step(12) && step(13) && step(14) && step(15);
    return {h, full};
}

// Stops at the terminating zero or after k_hash_chars characters.
t_atom_ulong hash_chars(const char *p)
{
    return hash_head(p).h;
}

// The table places a name by all of its characters, not only the first
// k_hash_chars that rawhash takes: the paths of one folder, the messages of
// one family and the like share their start and would share a chain. The
// characters past the first k_hash_chars are mixed into rawhash's value.
constexpr t_atom_ulong k_tail_prime = 0x100000001b3ULL;

inline t_atom_ulong mix_tail_char(t_atom_ulong h, char ch)
{
    return (h ^ static_cast<unsigned char>(ch)) * k_tail_prime;
}

// The characters from p up to the terminating zero, at most n of them.
t_atom_ulong mix_tail(t_atom_ulong h, const char *p, size_t n)
{
    for (size_t i = 0; i < n && p[i]; ++i)
        h = mix_tail_char(h, p[i]);
    return h;
}

// The table's hash of a terminated name, of at most k_max_name characters.
[[gnu::always_inline]] inline t_atom_ulong table_hash(const char *s)
{
    head_hash head = hash_head(s);
    if (!head.full) [[likely]]
        return head.h;
    return mix_tail(head.h, s + k_hash_chars, k_max_name - k_hash_chars);
}

// hash_chars of n characters known to hold no NUL (n at most k_hash_chars):
// entered by the count, each character costs its load and the step alone.
t_atom_ulong hash_counted(const char *p, size_t n)
{
    if (!n)
        return 1;
    const auto *c = reinterpret_cast<const signed char *>(p);
    auto wide = [](signed char ch) { return static_cast<t_atom_ulong>(static_cast<int64_t>(ch)); };
    t_atom_ulong h = wide(c[0]) * (wide(c[0]) + 1);
    const signed char *e = c + n;
    static_assert(k_hash_chars == 16);
    // Case k steps over the last k - 1 characters, in order.
    switch (n) {
    case 16: h = (h + wide(e[-15])) * wide(e[-15]); [[fallthrough]];
    case 15: h = (h + wide(e[-14])) * wide(e[-14]); [[fallthrough]];
    case 14: h = (h + wide(e[-13])) * wide(e[-13]); [[fallthrough]];
    case 13: h = (h + wide(e[-12])) * wide(e[-12]); [[fallthrough]];
    case 12: h = (h + wide(e[-11])) * wide(e[-11]); [[fallthrough]];
    case 11: h = (h + wide(e[-10])) * wide(e[-10]); [[fallthrough]];
    case 10: h = (h + wide(e[-9])) * wide(e[-9]); [[fallthrough]];
    case 9: h = (h + wide(e[-8])) * wide(e[-8]); [[fallthrough]];
    case 8: h = (h + wide(e[-7])) * wide(e[-7]); [[fallthrough]];
    case 7: h = (h + wide(e[-6])) * wide(e[-6]); [[fallthrough]];
    case 6: h = (h + wide(e[-5])) * wide(e[-5]); [[fallthrough]];
    case 5: h = (h + wide(e[-4])) * wide(e[-4]); [[fallthrough]];
    case 4: h = (h + wide(e[-3])) * wide(e[-3]); [[fallthrough]];
    case 3: h = (h + wide(e[-2])) * wide(e[-2]); [[fallthrough]];
    case 2: h = (h + wide(e[-1])) * wide(e[-1]); [[fallthrough]];
    default: break;
    }
    return h;
}

// table_hash of n characters known to hold no NUL (n at most k_max_name).
t_atom_ulong counted_table_hash(const char *p, size_t n)
{
    size_t head = std::min(n, k_hash_chars);
    t_atom_ulong h = hash_counted(p, head);
    for (size_t i = head; i < n; ++i)
        h = mix_tail_char(h, p[i]);
    return h;
}

// Tested a character at a time, so a shorter name is never read past its end.
bool starts_obj(const char *s)
{
    return s[0] == 'o' && s[1] == 'b' && s[2] == 'j' && s[3] == ':';
}

bool is_long_obj_name(const char *s, size_t len)
{
    return len > k_hash_chars && starts_obj(s);
}

// Only a long "obj:" name needs its length: cut to the stored limit for
// lookups, whole for rawhash.
t_atom_ulong hash_name(const char *s, bool cut)
{
    if (starts_obj(s)) {
        size_t len = cut ? strnlen(s, k_max_name) : std::strlen(s);
        if (is_long_obj_name(s, len))
            return hash_chars(s + len - k_hash_chars);
    }
    return hash_chars(s);
}

t_atom_ulong view_hash(const name_view &v)
{
    if (!v.prefix_len)
        return table_hash(v.rest);
    char head[k_hash_chars + 1];
    size_t n = std::min(v.length(), k_hash_chars);
    for (size_t i = 0; i < n; ++i)
        head[i] = v.at(i);
    head[n] = 0;
    t_atom_ulong h = hash_chars(head);
    for (size_t i = n; i < v.length(); ++i)
        h = mix_tail_char(h, v.at(i));
    return h;
}

bool view_equals(const char *stored, const name_view &v)
{
    if (v.prefix_len && std::strncmp(stored, v.prefix, v.prefix_len) != 0)
        return false;
    const char *tail = stored + v.prefix_len;
    return std::strncmp(tail, v.rest, v.rest_len) == 0 && tail[v.rest_len] == 0;
}

bool same_name(const char *stored, const char *s)
{
    return stored[0] == s[0] && std::strcmp(stored, s) == 0;
}

bool prefix_applies(const char *s)
{
    return s[0] == '-' && s[1] == '-' && s[2] == '-' && s[3] != '-' &&
           s_mess_context_inuse.load(std::memory_order_relaxed);
}

name_view make_view(const char *s)
{
    name_view v{};
    if (prefix_applies(s)) {
        int n = s_mess_context_sn.load(std::memory_order_relaxed);
        v.prefix[0] = static_cast<char>('0' + n / 100 % 10);
        v.prefix[1] = static_cast<char>('0' + n / 10 % 10);
        v.prefix[2] = static_cast<char>('0' + n % 10);
        v.prefix_len = 3;
        v.rest = s + 3;
        v.rest_len = strnlen(v.rest, k_max_name - 3);
    } else {
        v.rest = s;
        v.rest_len = strnlen(s, k_max_name);
    }
    return v;
}

template <class Match>
symbol *find_static(t_atom_ulong h, Match match)
{
    symbol **stat = s_mess_sym_stat;
    if (!stat)
        return nullptr;
    for (size_t i = h % k_static_slots; stat[i]; i = (i + 1 == k_static_slots) ? 0 : i + 1)
        if (match(stat[i]->s_name))
            return stat[i];
    return nullptr;
}

template <class Match>
symbol *find_chained(t_atom_ulong h, Match match)
{
    symbol_rec **heads = s_mess_sym_hash;
    if (!heads)
        return nullptr;
    for (symbol_rec *r = chain_link(heads[h % k_chains_used]).load(std::memory_order_acquire); r;
         r = chain_link(r->next).load(std::memory_order_acquire))
        if (match(r->sym.s_name))
            return &r->sym;
    return nullptr;
}

// Caller holds g_symtab_critical.
symbol *make_symbol(const name_view &v, t_atom_ulong h)
{
    if (!s_mess_sym_hash) {
        cpost("no space for new symbol");
        return nullptr;
    }
    if (s_symblock_cur == s_symblock_end) {
        auto *block = static_cast<symbol_rec *>(sysmem_newptrclear(k_symbols_per_block * sizeof(symbol_rec)));
        if (!block) {
            cpost("no space for new symbol");
            return nullptr;
        }
        s_symblock_cur = block;
        s_symblock_end = block + k_symbols_per_block;
    }
    size_t len = v.length();
    if (static_cast<size_t>(s_strblock_end - s_strblock_cur) < len + 1) {
        auto *block = static_cast<char *>(sysmem_newptrclear(k_string_block));
        if (!block) {
            cpost("no space for new string");
            return nullptr;
        }
        s_strblock_cur = block;
        s_strblock_end = block + k_string_block;
    }
    char *name = s_strblock_cur;
    std::memcpy(name, v.prefix, v.prefix_len);
    std::memcpy(name + v.prefix_len, v.rest, v.rest_len);
    name[len] = 0;
    s_strblock_cur += len + 1;

    symbol_rec *r = s_symblock_cur++;
    r->sym.s_name = name;
    r->sym.s_thing = nullptr;
    // The record is complete before the release store makes it reachable.
    symbol_rec *&head = s_mess_sym_hash[h % k_chains_used];
    chain_link(r->next).store(chain_link(head).load(std::memory_order_relaxed), std::memory_order_relaxed);
    chain_link(head).store(r, std::memory_order_release);
    return &r->sym;
}

int wrap_context(t_atom_long n)
{
    return static_cast<int>(n % 1000);
}

bool name_is_unique(const char *p)
{
    if (p[0] != 'u')
        return false;
    for (int i = 1; i <= 9; ++i)
        if (static_cast<unsigned char>(p[i] - '0') > 9)
            return false;
    return p[10] == 0;
}

bool name_less(const t_symbol *a, const t_symbol *b)
{
    if (!a || !b)
        return !a && b;
    return std::strcmp(a->s_name, b->s_name) < 0;
}

}

namespace {

// v in decimal, at least width digits (leading zeros), written at p and
// never past end; answers the end of what was written.
char *put_zero_padded(char *p, char *end, unsigned long long v, int width)
{
    char digits[24];
    char *const last = digits + sizeof digits;
    char *d = last;
    do {
        *--d = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (last - d < width && d > digits)
        *--d = '0';
    size_t n = std::min(static_cast<size_t>(last - d), static_cast<size_t>(end - p));
    std::memcpy(p, d, n);
    return p + n;
}

}

t_zov_err symbol_unique_release(t_symbol *s)
{
    if (!symbol_is_unique(s))
        return ERR_FAILED;
    if (systhread_mutex_newlock(&_unique_symbol_lock, 0) != 0)
        return ERR_FAILED;
    t_zov_err result = ERR_NO_MEMORY;
    unique_pool *pool = _unique_symbol_pool.load(std::memory_order_relaxed);
    if (!pool && (pool = new (std::nothrow) unique_pool))
        _unique_symbol_pool.store(pool, std::memory_order_release);
    if (pool) {
        try {
            result = pool->put(s) ? ERR_NONE : ERR_DUPLICATE;
        } catch (const std::bad_alloc &) {
            result = ERR_NO_MEMORY;
        }
    }
    systhread_mutex_unlock(_unique_symbol_lock);
    return result;
}

namespace {

// The rest of gensym, kept out of its common path (a name that exists,
// without a context prefix): looked says whether that path looked already.
[[gnu::noinline]] t_symbol *gensym_rest(const char *s, bool looked)
{
    name_view v = make_view(s);
    t_atom_ulong h = view_hash(v);
    auto same = [&v](const char *stored) { return view_equals(stored, v); };
    bool cut = !v.prefix_len && v.rest[v.rest_len] != 0;
    if (!looked || cut) {
        if (symbol *found = find_static(h, same))
            return found;
        if (symbol *found = find_chained(h, same))
            return found;
    }

    if (systhread_mutex_newlock(&g_symtab_critical, 0) != 0)
        return nullptr;
    // The static table never changes after start-up; only the chain can have grown.
    symbol *result = find_chained(h, same);
    if (!result)
        result = make_symbol(v, h);
    systhread_mutex_unlock(g_symtab_critical);
    return result;
}

}

extern "C" {

t_atom_ulong rawhash(const char *s)
{
    return s ? hash_name(s, false) : 1;
}

void mess_init(void)
{
    if (s_mess_sym_hash)
        return;
    auto *strings = static_cast<char *>(sysmem_newptrclear(k_string_block));
    if (!strings)
        cpost("no space for symtab");
    auto *records = static_cast<symbol_rec *>(sysmem_newptrclear(k_symbols_per_block * sizeof(symbol_rec)));
    if (!records)
        cpost("no space for symtab 2");
    auto *heads = static_cast<symbol_rec **>(sysmem_newptrclear(k_chain_heads * sizeof(symbol_rec *)));
    if (!heads)
        cpost("no space for symtab 3");

    s_strblock_cur = strings;
    s_strblock_end = strings ? strings + k_string_block : nullptr;
    s_symblock_cur = records;
    s_symblock_end = records ? records + k_symbols_per_block : nullptr;
    s_mess_sym_hash = heads;

    symbols_init();

    auto **stat = static_cast<symbol **>(sysmem_newptrclear(k_static_slots * sizeof(symbol *)));
    if (stat) {
        for (size_t i = 0; i < s_predefined_symbol_count; ++i) {
            symbol *s = &s_predefined_symbols[i];
            size_t slot = table_hash(s->s_name) % k_static_slots;
            while (stat[slot])
                slot = (slot + 1 == k_static_slots) ? 0 : slot + 1;
            stat[slot] = s;
        }
    }
    s_mess_sym_stat = stat;

    common_symbols_init();
}


t_symbol *gensym(const char *s)
{
    if (!s)
        s = "";
    if (prefix_applies(s))
        return gensym_rest(s, false);
    // A name longer than the stored limit matches nothing here and is
    // looked up again, cut.
    t_atom_ulong h = table_hash(s);
    auto same = [s](const char *stored) { return same_name(stored, s); };
    if (symbol *found = find_static(h, same))
        return found;
    if (symbol *found = find_chained(h, same))
        return found;
    return gensym_rest(s, true);
}

}

namespace {

// Whether gensym_len's own lookup serves the name: others go through gensym.
bool len_lookup_serves(const char *s, size_t len)
{
    return len <= k_max_name && !prefix_applies(s) && !is_long_obj_name(s, len);
}

}

t_symbol *gensym_len(const char *s, size_t len)
{
    if (!len_lookup_serves(s, len)) [[unlikely]]
        return gensym(s);
    // A NUL among the hashed characters gives another hash: the lookup then
    // finds the text before the NUL or nothing, and gensym looks again.
    size_t hashed = len;
    t_atom_ulong h = counted_table_hash(s, len);
    auto same = [s](const char *stored) { return same_name(stored, s); };
    if (symbol *found = find_static(h, same))
        return found;
    if (symbol *found = find_chained(h, same))
        return found;
    // Without a NUL there the lookup was gensym's own.
    return strnlen(s, hashed) == hashed ? gensym_rest(s, true) : gensym(s);
}

bool symbol_prefetch(const char *s, size_t len, int level)
{
    symbol_rec **heads = s_mess_sym_hash;
    if (!heads || !len_lookup_serves(s, len))
        return false;
    symbol_rec *&head = heads[counted_table_hash(s, len) % k_chains_used];
    if (level == 0) {
        __builtin_prefetch(&head);
        return true;
    }
    symbol_rec *r = chain_link(head).load(std::memory_order_acquire);
    if (!r)
        return false;
    if (level == 1) {
        __builtin_prefetch(r);
        return true;
    }
    __builtin_prefetch(r->sym.s_name);
    if (symbol_rec *next = chain_link(r->next).load(std::memory_order_acquire))
        __builtin_prefetch(next);
    return false;
}

extern "C" {

t_atom_long symtab_total(void)
{
    long long statics = 0;
    long long dynamics = 0;
    bool locked = systhread_mutex_newlock(&g_symtab_critical, 0) == 0;
    if (symbol **stat = s_mess_sym_stat)
        for (size_t i = 0; i < k_static_slots; ++i)
            statics += stat[i] != nullptr;
    if (symbol_rec **heads = s_mess_sym_hash)
        for (size_t i = 0; i < k_chains_used; ++i)
            for (symbol_rec *r = chain_link(heads[i]).load(std::memory_order_acquire); r;
                 r = chain_link(r->next).load(std::memory_order_acquire))
                ++dynamics;
    if (locked)
        systhread_mutex_unlock(g_symtab_critical);
    // Posted after unlocking: the console may make symbols.
    object_post(nullptr, "%lld static symbols", statics);
    return statics + dynamics;
}

void utils_setcontext(void *, t_atom_long n)
{
    if (n < 0)
        return;
    s_mess_context_sn.store(wrap_context(n), std::memory_order_relaxed);
}

short utils_usecontext(short flag)
{
    return s_mess_context_inuse.exchange(flag != 0, std::memory_order_relaxed) ? 1 : 0;
}

t_atom_long utils_getcontextnumber(void)
{
    return s_mess_context_sn.load(std::memory_order_relaxed);
}

long utils_contextinuse(void)
{
    return s_mess_context_inuse.load(std::memory_order_relaxed) ? 1 : 0;
}

t_symbol *symbol_unique(void)
{
    if (unique_pool *pool = _unique_symbol_pool.load(std::memory_order_acquire)) {
        t_symbol *reused = nullptr;
        if (systhread_mutex_newlock(&_unique_symbol_lock, 0) == 0) {
            if (pool->size() > k_unique_pool_rest)
                reused = pool->take_oldest();
            systhread_mutex_unlock(_unique_symbol_lock);
        }
        if (reused) {
            if (g_zov_debug.load(std::memory_order_relaxed))
                post("symbol_unique: reusing %s", reused->s_name);
            return reused;
        }
    }
    long r = rerand();
    t_atom_long n = _object_uid.fetch_add(1, std::memory_order_relaxed) + 1;
    long tag = r % 1000;
    char name[32];
    if (tag < 0 || n < 0) {
        std::snprintf(name, sizeof name, "u%03ld%06lld", tag, static_cast<long long>(n));
        return gensym(name);
    }
    // Every box registers under one of these: formatted by hand, as
    // "u%03ld%06lld" would, without the cost of a formatted print.
    char *p = name;
    *p++ = 'u';
    p = put_zero_padded(p, name + sizeof name - 1, static_cast<unsigned long long>(tag), 3);
    p = put_zero_padded(p, name + sizeof name - 1, static_cast<unsigned long long>(n), 6);
    *p = '\0';
    return gensym(name);
}

long symbol_is_unique(t_symbol *s)
{
    return s && s->s_name && name_is_unique(s->s_name) ? 1 : 0;
}

long symbol_compare(void *a, void *b)
{
    return name_less(static_cast<t_symbol *>(b), static_cast<t_symbol *>(a)) ? 0 : 1;
}

t_zov_err symbolarray_sort(t_atom_long ac, t_symbol **av)
{
    if (ac <= 0)
        return ERR_NONE;
    if (!av)
        return ERR_FAILED;
    std::stable_sort(av, av + ac, name_less);
    return ERR_NONE;
}

t_symbol *symbol_stripquotes(t_symbol *s)
{
    if (!s || !s->s_name)
        return s;
    size_t len = std::strlen(s->s_name);
    if (len == 0 || s->s_name[0] != '"' || s->s_name[len - 1] != '"')
        return s;
    auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(len + 1)));
    if (!copy)
        return s;
    std::memcpy(copy, s->s_name, len + 1);
    copy[len - 1] = 0;
    t_symbol *stripped = gensym(copy + 1);
    sysmem_freeptr(copy);
    return stripped ? stripped : s;
}

}
