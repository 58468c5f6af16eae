// The regular-expression wrapper over PCRE's 8-bit interface.
#include "zov/zovpcre.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/tokenizer.h"

#include <pcre.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Compiles regular expressions as UTF-8, collects the successive matches in a subject and can
// build a copy of the subject with the matches replaced. zovpcre_execute_impl drives a run:
// zovpcre_do_execute fills one array with match texts and captures and another with byte offsets,
// and zovpcre_substitute then walks the two in step. The public execute functions differ just in
// the kind of atoms they ask for and in whether the offsets are handed back. zovpcre_init has to
// run first, because construction returns null until the class is registered.
struct _zovpcre {
    t_object ob;
    pcre *pattern;
    pcre_extra *study;
    const unsigned char *tables; // the pattern refers to them for its whole life
    // Null means matching without replacement.
    t_string *substitution;
};

namespace {

t_class *s_class = nullptr;

// Room for the whole match and 255 capture groups.
constexpr int kMaxPairs = 256;
// pcre_exec needs three ints per pair: the first two thirds of the vector return the offsets and
// the last third is its work space. That makes 256 * 3 = 768 ints.
constexpr int kVectorSize = kMaxPairs * 3;
// In bytes, without the closing zero. Longer match texts are cut to this length, but the offsets
// still give the full range.
constexpr long kMaxText = 32767;

// The texts of one execution are copied through here, and read back as
// atoms with the tokenizer's token buffer beside it.
struct text_buffers {
    char text[kMaxText + 1];
    char token[kMaxText + 1];
};

// Decides what a text becomes when it does not read as one token: an interned symbol or a string
// object of its own.
enum class atom_mode { symbols, strings };

// Any of the three may be null, as after a failed compile, when there are just tables to free.
void free_compiled(pcre *pattern, pcre_extra *study, const unsigned char *tables)
{
    if (study)
        pcre_free_study(study);
    if (pattern)
        pcre_free(pattern);
    if (tables)
        pcre_free(const_cast<unsigned char *>(tables));
}

// Builds the new pattern, study data and tables completely before it frees the old ones. A pattern
// that fails to compile is reported, and the previous one stays in use.
void zovpcre_compile(t_zovpcre *x, const char *text)
{
    const unsigned char *tables = pcre_maketables();
    const char *message = nullptr;
    int at = 0;
    pcre *pattern = pcre_compile(text, PCRE_UTF8, &message, &at, tables);
    if (!pattern) {
        object_error(x, "PCRE compile error %s", message ? message : "");
        free_compiled(nullptr, nullptr, tables);
        return;
    }
    message = nullptr;
    pcre_extra *study = pcre_study(pattern, 0, &message);
    // No study data without a message only means studying found nothing to add.
    if (message) {
        object_error(x, "PCRE study error %s", message);
        free_compiled(pattern, study, tables);
        return;
    }
    free_compiled(x->pattern, x->study, x->tables);
    x->pattern = pattern;
    x->study = study;
    x->tables = tables;
}

// One text as one atom: what the tokenizer reads from it when it reads all
// of it, otherwise the whole text as a symbol or a string object.
void append_single_atom(const char *text, long length, t_atomarray *array, atom_mode mode, char *token)
{
    t_atom a;
    bool whole = false;
    if (length > 0) {
        char *cursor = const_cast<char *>(text);
        t_ptr_int n = 0;
        int flags = READFLAG_COMMA_IS_TEXT | READFLAG_SEMICOLON_IS_TEXT | READFLAG_KEEP_QUOTES;
        if (mode == atom_mode::strings)
            flags |= READFLAG_STRING_OBJECTS;
        if (readatom_flags(token, &cursor, &n, length, &a, flags)) {
            // Trailing white space does not count as unread text. For "12 34" the first token ends
            // before the 34, so the atom read is dropped and the whole text is used.
            while (n < length && std::isspace(static_cast<unsigned char>(text[n])))
                ++n;
            whole = n >= length;
            // The token read may have created a string object; it is freed here because the atom
            // is about to be overwritten.
            if (!whole && a.a_type == ATOM_OBJECT)
                object_free(atom_getobj(&a));
        }
    }
    if (!whole) {
        if (mode == atom_mode::strings)
            atom_setobj(&a, string_new_fromcstring(text, length));
        else
            atom_setsym(&a, gensym(text));
    }
    atomarray_appendatom(array, &a);
}

// The bytes [s, e) of subject, cut to the text limit, into buf->text.
long copy_text(const char *subject, int s, int e, text_buffers *buf)
{
    long length = e > s ? e - s : 0;
    if (length > kMaxText)
        length = kMaxText;
    std::memcpy(buf->text, subject + s, static_cast<size_t>(length));
    buf->text[length] = 0;
    return length;
}

// Appends two integers to offsets and one or two atoms to results: the match text and, if a group
// took part, an array of captures. With pairs 3 and a vector starting 2, 6, 2, 3, 5, 6 the offsets
// gain 2 and 6, and the captures are the bytes [2, 3) and [5, 6). zovpcre_substitute relies on
// this layout.
void zovpcre_add_result(int pairs, const int *vector, const char *subject, int n, t_atomarray *offsets,
                        t_atomarray *results, atom_mode mode, text_buffers *buf)
{
    int s = vector[0];
    int e = vector[1];
    // An empty match at the very end of the subject is not recorded. It leaves both arrays alone,
    // so they stay in step.
    if (s == n && e == n)
        return;
    t_atom a;
    atom_setlong(&a, s);
    atomarray_appendatom(offsets, &a);
    atom_setlong(&a, e);
    atomarray_appendatom(offsets, &a);
    long length = copy_text(subject, s, e, buf);
    append_single_atom(buf->text, length, results, mode, buf->token);
    if (pairs < 2)
        return;
    t_atomarray *captures = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    for (int g = 1; g < pairs; ++g) {
        int gs = vector[2 * g];
        int ge = vector[2 * g + 1];
        // PCRE gives -1 as the offset of a group that took no part in the match. Such a group
        // still adds an empty element, so that group g stays at index g - 1.
        length = gs < 0 ? 0 : copy_text(subject, gs, ge, buf);
        // Needed for the unmatched group, where copy_text is not called and the buffer still holds
        // the previous text.
        buf->text[length] = 0;
        append_single_atom(buf->text, length, captures, mode, buf->token);
    }
    atom_setobj(&a, captures);
    atomarray_appendatom(results, &a);
}

bool newline_is_crlf_aware(const pcre *pattern)
{
    unsigned long options = 0;
    pcre_fullinfo(pattern, nullptr, PCRE_INFO_OPTIONS, &options);
    unsigned long own = options & (PCRE_NEWLINE_CR | PCRE_NEWLINE_LF | PCRE_NEWLINE_CRLF | PCRE_NEWLINE_ANY |
                                   PCRE_NEWLINE_ANYCRLF);
    // A newline option held by the pattern overrides the library's default, which is consulted
    // only when the pattern has none.
    if (own)
        return own == PCRE_NEWLINE_CRLF || own == PCRE_NEWLINE_ANY || own == PCRE_NEWLINE_ANYCRLF;
    int library = 0;
    pcre_config(PCRE_CONFIG_NEWLINE, &library);
    return library == 3338 || library == -1 || library == -2;
}

bool pattern_is_utf8(const pcre *pattern)
{
    unsigned long options = 0;
    pcre_fullinfo(pattern, nullptr, PCRE_INFO_OPTIONS, &options);
    return options & PCRE_UTF8;
}

struct matcher {
    const pcre *pattern;
    const pcre_extra *study;
    const char *subject;
    int n;
    int vector[kVectorSize];
    int checked = 0; // the subject's UTF-8 is checked by the first call only

    int run(int start, int options)
    {
        int rc = pcre_exec(pattern, study, subject, n, start, options | checked, vector, kVectorSize);
        // The subject stays the same between calls, so its UTF-8 is not checked again. In return,
        // each later start offset must lie on a character boundary.
        checked = PCRE_NO_UTF8_CHECK;
        // PCRE returns 0 when it matched but the vector was too small for all the groups. The
        // pairs that did fit are valid, so the match is kept with 256 of them.
        if (rc == 0) {
            error("too many substrings, zez: %d\n", kMaxPairs - 1);
            rc = kMaxPairs;
        }
        return rc;
    }
};

// Returns 0 with a new results array in out, -1 without a pattern or a recorded match, or PCRE's
// own negative code. Out is left alone on failure, but offsets may already hold entries.
int zovpcre_do_execute(const t_zovpcre *x, const char *subject, t_atomarray *offsets, t_atomarray **out,
                       atom_mode mode)
{
    if (!x->pattern)
        return -1;
    auto m = std::make_unique<matcher>();
    m->pattern = x->pattern;
    m->study = x->study;
    m->subject = subject;
    m->n = static_cast<int>(std::strlen(subject));
    int rc = m->run(0, 0);
    if (rc < 0)
        return rc;
    // The two text buffers take 64 KB together and are allocated on the heap to spare the caller's
    // stack, as is the matcher with its vector.
    auto buf = std::make_unique<text_buffers>();
    t_atomarray *results = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    zovpcre_add_result(rc, m->vector, subject, m->n, offsets, results, mode, buf.get());
    bool crlf = newline_is_crlf_aware(x->pattern);
    bool utf8 = pattern_is_utf8(x->pattern);
    for (;;) {
        int s = m->vector[0];
        int e = m->vector[1];
        if (s < e) {
            rc = m->run(e, 0);
        } else {
            if (e >= m->n)
                break;
            // After an empty match, a plain search from the same place would find it again for
            // ever. So a non-empty match starting exactly here is tried first, and only if there
            // is none does the search move on by one character.
            rc = m->run(e, PCRE_NOTEMPTY_ATSTART | PCRE_ANCHORED);
            if (rc == PCRE_ERROR_NOMATCH) {
                int next = e + 1;
                if (crlf && subject[e] == '\r' && subject[e + 1] == '\n')
                    next = e + 2;
                else if (utf8)
                    while (next < m->n && (static_cast<unsigned char>(subject[next]) & 0xc0) == 0x80)
                        ++next;
                rc = m->run(next, 0);
            }
        }
        if (rc == PCRE_ERROR_NOMATCH)
            break;
        if (rc < 0) {
            object_free(results);
            return rc;
        }
        zovpcre_add_result(rc, m->vector, subject, m->n, offsets, results, mode, buf.get());
    }
    if (atomarray_getsize(results) == 0) {
        object_free(results);
        return -1;
    }
    *out = results;
    return 0;
}

// Captures were stored as typed atoms, so numbers have to be turned back into text here; symbols
// and strings are appended as they are.
void append_capture(t_string *out, const t_atom *a)
{
    char number[64];
    switch (atom_gettype(a)) {
    case ATOM_SYMBOL:
        string_append(out, atom_getsym(a)->s_name);
        return;
    case ATOM_LONG:
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(atom_getlong(a)));
        break;
    case ATOM_OBJECT:
        if (auto *s = static_cast<t_string *>(atom_getobjclass(a, _sym_string))) {
            string_append(out, string_getptr(s));
            return;
        }
        [[fallthrough]];
    default:
        std::snprintf(number, sizeof number, "%f", static_cast<double>(atom_getfloat(a)));
        break;
    }
    string_append(out, number);
}

// Expands the substitution text for one match into a new string that the caller frees. "%1" is the
// first capture, "%%" a percent sign, and "%0" adds nothing. A percent sign at the end, or before
// another character, is copied. With the capture "X", "a%1b%%" gives "aXb%".
t_string *zovpcre_prepare_substitution_string(const char *text, t_atomarray *captures)
{
    t_string *out = string_new("");
    long count = captures ? static_cast<long>(atomarray_getsize(captures)) : 0;
    const char *p = text;
    while (*p) {
        const char *percent = std::strchr(p, '%');
        if (!percent || !percent[1]) {
            string_append(out, p);
            break;
        }
        string_append_len(out, p, percent - p);
        const char *after = percent + 1;
        if (*after == '%') {
            string_append(out, "%");
            p = after + 1;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(*after))) {
            string_append_len(out, percent, 2);
            p = after + 1;
            continue;
        }
        char *end = nullptr;
        long index = std::strtol(after, &end, 0);
        // A reference beyond the captures is reported and ends the expansion: the rest of the text
        // is added as it stands, without its percent sign. With two captures, "%3-%1" gives
        // "3-%1".
        if (index > 0 && index > count) {
            error("only %d backreferences in result\n", static_cast<int>(count));
            string_append(out, after);
            break;
        }
        if (index > 0) {
            t_atom a;
            atomarray_getindex(captures, index - 1, &a);
            append_capture(out, &a);
        }
        p = end;
    }
    return out;
}

long zovpcre_substitute(const t_zovpcre *x, const char *subject, t_atomarray *offsets, t_atomarray *results,
                        t_string *out)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(offsets, &ac, &av);
    if (ac % 2) {
        error("substring result array malformed\n");
        return -1;
    }
    long rc_count = 0;
    t_atom *rv = nullptr;
    atomarray_getatoms(results, &rc_count, &rv);
    const char *text = string_getptr(x->substitution);
    long n = static_cast<long>(std::strlen(subject));
    long p = 0;
    long k = 0;
    for (long i = 0; i + 1 < ac; i += 2) {
        long s = static_cast<long>(atom_getlong(&av[i]));
        long e = static_cast<long>(atom_getlong(&av[i + 1]));
        t_atomarray *captures = nullptr;
        // The text of a match is never stored as an array, so an array in the next place must be
        // the captures of this match. k then moves by 2, otherwise by 1, while i moves by one
        // offset pair.
        if (k + 1 < rc_count && atom_getobjclass(&rv[k + 1], _sym_atomarray)) {
            captures = static_cast<t_atomarray *>(atom_getobj(&rv[k + 1]));
            k += 2;
        } else {
            k += 1;
        }
        t_string *replacement = zovpcre_prepare_substitution_string(text, captures);
        if (s > p)
            string_append_len(out, subject + p, s - p > kMaxText ? kMaxText : s - p);
        string_append(out, string_getptr(replacement));
        object_free(replacement);
        p = e;
    }
    if (p < n)
        string_append_len(out, subject + p, n - p > kMaxText ? kMaxText : n - p);
    return 0;
}

// On success the caller owns the results and, if a substitution text is set, the new string. If
// substitution fails, both are freed and neither pointer is written.
long zovpcre_execute_impl(t_zovpcre *x, const char *subject, t_atomarray **results, t_string **subst,
                          t_atomarray **offsets_out, atom_mode mode)
{
    if (!x || !subject || !results)
        return -1;
    t_atomarray *offsets = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    t_atomarray *found = nullptr;
    long r = zovpcre_do_execute(x, subject, offsets, &found, mode);
    if (r == 0 && subst && x->substitution) {
        t_string *out = string_new("");
        long sr = zovpcre_substitute(x, subject, offsets, found, out);
        if (sr) {
            object_free(out);
            object_free(found);
            r = sr;
        } else {
            *subst = out;
        }
    }
    if (r == 0)
        *results = found;
    // Past the argument check, the offsets are handed over even when nothing matched, so a caller
    // that asks for them must free them whatever the return value.
    if (offsets_out)
        *offsets_out = offsets;
    else
        object_free(offsets);
    return r;
}

// A pattern that does not compile still yields an object. Executing it returns -1 until
// zovpcre_set_regex supplies one that does.
void *zovpcre_construct(const char *pattern, const char *substitution)
{
    if (!s_class)
        return nullptr;
    auto *x = static_cast<t_zovpcre *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (pattern)
        zovpcre_compile(x, pattern);
    if (substitution)
        x->substitution = string_new(substitution);
    return x;
}

void zovpcre_destroy(t_zovpcre *x)
{
    free_compiled(x->pattern, x->study, x->tables);
    x->pattern = nullptr;
    x->study = nullptr;
    x->tables = nullptr;
    if (x->substitution)
        object_free(x->substitution);
    x->substitution = nullptr;
}

} // namespace

extern "C" {

void zovpcre_init(void)
{
    if (s_class)
        return;
    t_class *c = class_new("zovpcre", fn_cast<method>(zovpcre_construct), fn_cast<method>(zovpcre_destroy),
                           sizeof(t_zovpcre), nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(zovpcre_execute), "execute", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovpcre_execute_string), "execute_string", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovpcre_execute_string_offsets), "execute_string_offsets", ATOM_PRIVATE,
                    0);
    class_addmethod(c, fn_cast<method>(zovpcre_set_regex), "set", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovpcre_set_substitution_string), "set_substitution_string",
                    ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    // Set last, since a non-null s_class is what lets construction go ahead and turns later calls
    // of zovpcre_init into no-ops.
    s_class = c;
}

t_zovpcre *zovpcre_new(const char *pattern, const char *substitution)
{
    return static_cast<t_zovpcre *>(zovpcre_construct(pattern, substitution));
}

void zovpcre_free(t_zovpcre *x)
{
    if (x)
        object_free(x);
}

long zovpcre_execute(t_zovpcre *x, const char *subject, t_atomarray **results, t_string **subst)
{
    return zovpcre_execute_impl(x, subject, results, subst, nullptr, atom_mode::symbols);
}

long zovpcre_execute_string(t_zovpcre *x, const char *subject, t_atomarray **results, t_string **subst)
{
    return zovpcre_execute_impl(x, subject, results, subst, nullptr, atom_mode::strings);
}

long zovpcre_execute_string_offsets(t_zovpcre *x, const char *subject, t_atomarray **results, t_string **subst,
                                    t_atomarray **offsets)
{
    return zovpcre_execute_impl(x, subject, results, subst, offsets, atom_mode::strings);
}

// A null or faulty pattern leaves the present one in place.
void zovpcre_set_regex(t_zovpcre *x, const char *pattern)
{
    if (x && pattern)
        zovpcre_compile(x, pattern);
}

// Null text turns replacement off. The old string is freed before the new one is made, so text
// must not point into the present substitution.
void zovpcre_set_substitution_string(t_zovpcre *x, const char *text)
{
    if (!x)
        return;
    if (x->substitution)
        object_free(x->substitution);
    x->substitution = text ? string_new(text) : nullptr;
}

}
