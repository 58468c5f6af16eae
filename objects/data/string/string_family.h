// What the string processing objects share: class set-up with assistance
// texts, the lock over their texts, writing output texts, and walking UTF-8
// by lead bytes.
#pragma once

#include "objects/data/value_kind.h"
#include "zov/dataobj.h"
#include "zov/zstring.h"

#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace dataobj::strings {

// Flags of stringobj_setupclass: "dictionary" and "array" only warn.
constexpr long kWarnValues = 0x100000 | 0x200000;

t_class *begin_class(const char *name, method newfn, method freefn, size_t size, long incount, long outcount,
                     method bang, std::initializer_list<const char *> inlets,
                     std::initializer_list<const char *> outlets, long flags = kWarnValues);
void finish(t_class *c, std::initializer_list<const char *> aliases = {});
void add_helpname(t_class *c, method m);
// Assistance texts made per object; replaces the class's fixed ones.
void set_assist(t_class *c, method m);

long incount_of(t_object *x);
long outcount_of(t_object *x);
// The slots with the class's counts.
void setup_object(t_object *x);

// The object's mutex (its "lock" entry), or null.
std::mutex *object_mutex(t_object *x);

// Holds the object's lock and its texts' locks for one computation, with
// the class's counts or with counts of the object's own (any number).
class text_lock {
public:
    explicit text_lock(t_object *x);
    text_lock(t_object *x, long incount, long outcount);
    ~text_lock() { release(); }
    text_lock(const text_lock &) = delete;
    text_lock &operator=(const text_lock &) = delete;
    // The text of input n ("" when there is none).
    const char *text(long n) const;
    size_t length(long n) const;
    t_string *in(long n) const { return n < incount_ ? ins_[static_cast<size_t>(n)] : nullptr; }
    t_string *out(long n) const { return n < outcount_ ? outs_[static_cast<size_t>(n)] : nullptr; }
    void release();

private:
    t_object *x_;
    long incount_, outcount_;
    bool wide_;
    t_string *table_[16] = {};
    t_string **ins_ = table_;
    t_string **outs_ = table_ + 8;
    std::vector<t_string *> wide_table_;
    bool held_ = true;
};

// Room for n bytes and the terminator in the output, which is emptied;
// write them and call commit with the bytes written.
char *begin_write(t_string *out, size_t n);
void commit(t_string *out, size_t n);
void set_text(t_string *out, const char *text, size_t n);

// The byte length of the character led by b: 0 for a stray continuation
// byte.
inline size_t lead_length(unsigned char b)
{
    if (b < 0x80)
        return 1;
    if (b < 0xC0)
        return 0;
    if (b < 0xE0)
        return 2;
    if (b < 0xF0)
        return 3;
    if (b < 0xF8)
        return 4;
    return 1;
}

// The length of the whole character at s[i] of a text of len bytes, or 0
// when none stands there (a stray continuation byte, or a character cut
// short by the end).
inline size_t char_at(const char *s, size_t len, size_t i)
{
    const size_t k = lead_length(static_cast<unsigned char>(s[i]));
    return k && i + k <= len ? k : 0;
}

// The character starts of a text, walked once; the walk ends at the first
// byte that starts no character. starts holds n + 1 offsets, the last the
// end of the characters.
struct char_walk {
    std::vector<size_t> starts;
    void walk(const char *s, size_t len);
    long count() const { return static_cast<long>(starts.size()) - 1; }
    size_t at(long i) const { return starts[static_cast<size_t>(i)]; }
};

// Characters in a text.
long char_count(const char *s, size_t len);
// The bytes of a text's whole characters, up to the first byte that starts
// none.
size_t whole_bytes(const char *s, size_t len);

// The text of atoms as the string objects read them (flags 386).
std::string atoms_text(long ac, const t_atom *av);

// The classes of each file, registered in this order by
// string_internals_init (join_init by sprintf_init).
void basic_init();
void search_init_first();
void basic_init_second();
void search_init_second();
void basic_init_third();
void search_init_third();
void regexp_init();
void sprintf_init();
void join_init();

}
