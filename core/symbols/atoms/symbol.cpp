#include "core/symbols/atoms/symbol.h"

#include "core/symbols/atoms/common_symbols.h"
#include "core/symbols/atoms/name_key.h"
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

// A name's place on its chain. Each static symbol has one, made at start; a
// run-time symbol's lies beside it.
struct table_entry {
    table_entry *next; // read and written only through std::atomic_ref
    uint64_t hash;
    size_t length;
    const uint64_t *text; // the name, 8-aligned and zero to its last word's end
    symbol *sym;
};

struct symbol_rec {
    symbol sym;
    table_entry entry;
};

constexpr size_t k_chain_heads = 32768;
constexpr size_t k_symbols_per_block = 160;
constexpr size_t k_string_block = 32768;
constexpr size_t k_max_name = k_string_block - 1;
static_assert(k_max_name % 8 == 7, "a cut name ends within its last word");
static_assert((k_chain_heads & (k_chain_heads - 1)) == 0, "a hash picks its chain by its low bits");
constexpr size_t k_hash_chars = 16;
constexpr size_t k_unique_pool_rest = 10000;

// Written once by mess_init before other threads exist, then only read.
table_entry **s_mess_sym_hash;
size_t s_static_entries;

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

std::atomic_ref<table_entry *> chain_link(table_entry *&slot)
{
    return std::atomic_ref<table_entry *>(slot);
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

bool view_equals(const char *stored, const name_view &v)
{
    if (v.prefix_len && std::strncmp(stored, v.prefix, v.prefix_len) != 0)
        return false;
    const char *tail = stored + v.prefix_len;
    return std::strncmp(tail, v.rest, v.rest_len) == 0 && tail[v.rest_len] == 0;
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

// The key of a name with the context digits: its bytes assembled one by one,
// as name_key_counted would take them from the whole text.
name_key view_key(const name_view &v)
{
    uint64_t h = k_name_seed;
    size_t len = v.length();
    for (size_t i = 0;; i += 8) {
        size_t n = std::min<size_t>(8, len - i);
        uint64_t w = 0;
        for (size_t j = 0; j < n; ++j)
            w |= static_cast<uint64_t>(static_cast<unsigned char>(v.at(i + j))) << (8 * j);
        if (n < 8)
            return {name_mix(h, w), len, w};
        h = name_mix(h, w);
    }
}

table_entry *&chain_head(table_entry **heads, uint64_t hash)
{
    return heads[hash & (k_chain_heads - 1)];
}

// The stored hash and length are compared before any text.
template <class Match>
[[gnu::always_inline]] inline symbol *find_entry(uint64_t hash, size_t length, Match match)
{
    table_entry **heads = s_mess_sym_hash;
    if (!heads)
        return nullptr;
    for (table_entry *e = chain_link(chain_head(heads, hash)).load(std::memory_order_acquire); e;
         e = chain_link(e->next).load(std::memory_order_acquire))
        if (e->hash == hash && e->length == length && match(e->text))
            return e->sym;
    return nullptr;
}

template <class Match>
[[gnu::always_inline]] inline symbol *find_entry(const name_key &k, Match match)
{
    return find_entry(k.hash, k.length, match);
}

// k is the key of the name at s.
[[gnu::always_inline]] inline symbol *find_name(const name_key &k, const char *s)
{
    return find_entry(k, [&k, s](const uint64_t *text) { return name_key_matches(k, text, s); });
}

// Room for a name of len characters in the string blocks: 8-aligned and
// zero to its last word's end, as name_key_matches reads it. Caller holds
// g_symtab_critical, or is mess_init.
char *store_text(size_t len)
{
    size_t room = (len + 8) & ~size_t{7};
    if (static_cast<size_t>(s_strblock_end - s_strblock_cur) < room) {
        auto *block = static_cast<char *>(sysmem_newptrclear(k_string_block));
        if (!block) {
            cpost("no space for new string");
            return nullptr;
        }
        s_strblock_cur = block;
        s_strblock_end = block + k_string_block;
    }
    char *text = s_strblock_cur;
    s_strblock_cur += room;
    return text;
}

// The entry is complete before the release store makes it reachable.
void link_entry(table_entry *e, const name_key &k, const char *text, symbol *sym)
{
    e->hash = k.hash;
    e->length = k.length;
    e->text = reinterpret_cast<const uint64_t *>(text);
    e->sym = sym;
    table_entry *&head = chain_head(s_mess_sym_hash, k.hash);
    chain_link(e->next).store(chain_link(head).load(std::memory_order_relaxed), std::memory_order_relaxed);
    chain_link(head).store(e, std::memory_order_release);
}

// Caller holds g_symtab_critical.
symbol *make_symbol(const name_view &v, const name_key &k)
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
    char *name = store_text(v.length());
    if (!name)
        return nullptr;
    if (v.prefix_len)
        std::memcpy(name, v.prefix, v.prefix_len);
    std::memcpy(name + v.prefix_len, v.rest, v.rest_len);

    symbol_rec *r = s_symblock_cur++;
    r->sym.s_name = name;
    r->sym.s_thing = nullptr;
    link_entry(&r->entry, k, name, &r->sym);
    return &r->sym;
}

// The predefined symbols go on the chains first, the earliest of a name
// nearest its chain's head.
void link_static_symbols()
{
    size_t count = s_predefined_symbol_count;
    auto *entries = static_cast<table_entry *>(sysmem_newptrclear(count * sizeof(table_entry)));
    if (!entries)
        return;
    for (size_t i = count; i-- > 0;) {
        symbol *s = &s_predefined_symbols[i];
        name_key k = name_key_scan(s->s_name, k_max_name);
        char *text = store_text(k.length);
        if (!text)
            return;
        std::memcpy(text, s->s_name, k.length);
        link_entry(&entries[i], k, text, s);
        ++s_static_entries;
    }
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
// without a context prefix): known says whether that path looked already,
// for the name whose key has this hash and length.
[[gnu::noinline]] t_symbol *gensym_rest(const char *s, bool known, uint64_t hash, size_t length)
{
    name_view v = known ? name_view{{}, 0, s, length} : make_view(s);
    name_key k = known ? name_key{hash, length, 0} : view_key(v);
    auto same = [&v](const uint64_t *text) { return view_equals(reinterpret_cast<const char *>(text), v); };
    if (!known)
        if (symbol *found = find_entry(k, same))
            return found;

    if (systhread_mutex_newlock(&g_symtab_critical, 0) != 0)
        return nullptr;
    // Another thread may have made it since.
    symbol *result = find_entry(k, same);
    if (!result)
        result = make_symbol(v, k);
    systhread_mutex_unlock(g_symtab_critical);
    return result;
}

}

namespace {

// A name of any length, from the hash h of its first i characters.
[[gnu::noinline]] t_symbol *gensym_scanned(const char *s, uint64_t h = k_name_seed, size_t i = 0)
{
    // A name longer than the stored limit is looked up cut.
    name_key k = name_key_scan_from(s, k_max_name, h, i);
    if (symbol *found = find_name(k, s))
        return found;
    return gensym_rest(s, true, k.hash, k.length);
}

// Whether the stored text is the n words w of a name shorter than 8 * n.
template <size_t n>
[[gnu::always_inline]] inline bool same_words(const uint64_t *text, const uint64_t (&w)[n])
{
    for (size_t j = 0; j < n; ++j)
        if (text[j] != w[j])
            return false;
    return true;
}

// The symbol of a name of under 8 * n characters, its words w; missed
// answers for a name not found.
template <size_t n, class Missed>
[[gnu::always_inline]] inline t_symbol *gensym_words(uint64_t h, size_t length, const uint64_t (&w)[n], Missed missed)
{
    if (symbol *found = find_entry(h, length, [&w](const uint64_t *text) { return same_words(text, w); }))
        return found;
    return missed(h, length);
}

// Whether the 24 bytes from s lie in one page.
bool short_in_page(const char *s)
{
    return (reinterpret_cast<uintptr_t>(s) & (k_name_page - 1)) <= k_name_page - 24;
}

// gensym's common case, a name of under 24 characters whose words lie in one
// page, unrolled so that the words stay in registers for the comparison.
[[gnu::always_inline]] inline t_symbol *gensym_short(const char *s)
{
    if (!short_in_page(s)) [[unlikely]]
        return gensym_scanned(s);
    auto missed = [s](uint64_t h, size_t length) { return gensym_rest(s, true, h, length); };
    uint64_t w0 = name_word_load(s);
    uint64_t z = name_zero_bytes(w0);
    if (z) {
        uint64_t w[1] = {name_bytes_before(w0, z)};
        return gensym_words(name_mix(k_name_seed, w[0]), std::countr_zero(z) / 8, w, missed);
    }
    uint64_t h = name_mix(k_name_seed, w0);
    uint64_t w1 = name_word_load(s + 8);
    z = name_zero_bytes(w1);
    if (z) {
        uint64_t w[2] = {w0, name_bytes_before(w1, z)};
        return gensym_words(name_mix(h, w[1]), 8 + std::countr_zero(z) / 8, w, missed);
    }
    h = name_mix(h, w1);
    uint64_t w2 = name_word_load(s + 16);
    z = name_zero_bytes(w2);
    if (z) {
        uint64_t w[3] = {w0, w1, name_bytes_before(w2, z)};
        return gensym_words(name_mix(h, w[2]), 16 + std::countr_zero(z) / 8, w, missed);
    }
    return gensym_scanned(s, name_mix(h, w2), 24);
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
    auto *heads = static_cast<table_entry **>(sysmem_newptrclear(k_chain_heads * sizeof(table_entry *)));
    if (!heads)
        cpost("no space for symtab 3");

    s_strblock_cur = strings;
    s_strblock_end = strings ? strings + k_string_block : nullptr;
    s_symblock_cur = records;
    s_symblock_end = records ? records + k_symbols_per_block : nullptr;
    s_mess_sym_hash = heads;

    symbols_init();

    if (heads)
        link_static_symbols();

    common_symbols_init();
}


t_symbol *gensym(const char *s)
{
    if (!s)
        s = "";
    if (prefix_applies(s))
        return gensym_rest(s, false, 0, 0);
    return gensym_short(s);
}

}

namespace {

// Whether gensym_len's own lookup serves the name: others go through gensym.
bool len_lookup_serves(const char *s, size_t len)
{
    return len <= k_max_name && !prefix_applies(s) && !is_long_obj_name(s, len);
}

}

namespace {

// gensym_len's answer for a name its lookup did not find: without a NUL
// among the len characters that lookup was gensym's own.
[[gnu::noinline]] t_symbol *gensym_len_missed(const char *s, size_t len, uint64_t h)
{
    return strnlen(s, len) == len ? gensym_rest(s, true, h, len) : gensym(s);
}

// A NUL among the counted characters gives words that match no stored name.
[[gnu::always_inline]] inline t_symbol *gensym_len_short(const char *s, size_t len)
{
    auto missed = [s](uint64_t h, size_t length) { return gensym_len_missed(s, length, h); };
    uint64_t keep = (1ULL << (8 * (len % 8))) - 1;
    uint64_t w0 = name_word_load(s);
    if (len < 8) {
        uint64_t w[1] = {w0 & keep};
        return gensym_words(name_mix(k_name_seed, w[0]), len, w, missed);
    }
    uint64_t w1 = name_word_load(s + 8);
    if (len < 16) {
        uint64_t w[2] = {w0, w1 & keep};
        return gensym_words(name_mix(name_mix(k_name_seed, w0), w[1]), len, w, missed);
    }
    uint64_t w[3] = {w0, w1, name_word_load(s + 16) & keep};
    return gensym_words(name_mix(name_mix(name_mix(k_name_seed, w0), w1), w[2]), len, w, missed);
}

}

t_symbol *gensym_len(const char *s, size_t len)
{
    if (!len_lookup_serves(s, len)) [[unlikely]]
        return gensym(s);
    if (len < 24 && short_in_page(s))
        return gensym_len_short(s, len);
    name_key k = name_key_counted(s, len);
    if (symbol *found = find_name(k, s))
        return found;
    return gensym_len_missed(s, len, k.hash);
}

bool symbol_prefetch(const char *s, size_t len, int level)
{
    table_entry **heads = s_mess_sym_hash;
    if (!heads || !len_lookup_serves(s, len))
        return false;
    table_entry *&head = chain_head(heads, name_key_counted(s, len).hash);
    if (level == 0) {
        __builtin_prefetch(&head);
        return true;
    }
    table_entry *e = chain_link(head).load(std::memory_order_acquire);
    if (!e)
        return false;
    if (level == 1) {
        __builtin_prefetch(e);
        return true;
    }
    __builtin_prefetch(e->text);
    if (table_entry *next = chain_link(e->next).load(std::memory_order_acquire))
        __builtin_prefetch(next);
    return false;
}

extern "C" {

t_atom_long symtab_total(void)
{
    long long entries = 0;
    bool locked = systhread_mutex_newlock(&g_symtab_critical, 0) == 0;
    if (table_entry **heads = s_mess_sym_hash)
        for (size_t i = 0; i < k_chain_heads; ++i)
            for (table_entry *e = chain_link(heads[i]).load(std::memory_order_acquire); e;
                 e = chain_link(e->next).load(std::memory_order_acquire))
                ++entries;
    auto statics = static_cast<long long>(s_static_entries);
    if (locked)
        systhread_mutex_unlock(g_symtab_critical);
    // Posted after unlocking: the console may make symbols.
    object_post(nullptr, "%lld static symbols", statics);
    return entries;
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
