// The JSON reader: a table-driven automaton. Each byte is put in a class,
// (state, class) gives the next state or an action, and a stack of entries
// collects the containers being built. The loop reads a table by (state,
// byte) made from those two at compile time, and takes runs of string
// bytes, blanks and digits, which keep the state, many at a time. Besides strict JSON it gives back the
// separators and arguments of message text that the writer puts out as
// strings (";", ",", "$1").
#include "core/containers/jsonreader.h"

#include "core/containers/dictionary.h"

#include "core/object/messages/dispatch.h"
#include "core/symbols/atoms/string.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <locale.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <mutex>

struct jsonreader_stack_entry;

// A container or key being read: the stack holds these by value, each
// place keeping its atoms' room from push to push.
struct jsonreader_entry {
    int32_t e_mode;
    t_atom_long e_argc;
    t_atom *e_argv;
    t_atom_long e_capacity;
};

// A '{' whose scan gives other than the default slots: the slots its
// first level's colons ask for, or 0 when the scan passes more than the
// deepest nesting the sizing allows.
struct jsonreader_sizing_answer {
    t_atom_long position;
    long slots;
};

// A key name of up to sixteen bytes and its symbol, the bytes as two
// words with zeros past the name.
struct jsonreader_key_slot {
    uint64_t lo;
    uint64_t hi;
    t_atom_long length; // 0 for an empty slot
    t_symbol *symbol;
};

struct jsonreader {
    t_object ob;
    const char *text;          // not owned; kept for the error text of the last parse
    t_atom_long length;
    t_atom_long position;      // the byte being read; the failing byte after a failure
    int32_t state;             // after a failure: what errorstring explains (see zov/json.h)
    t_symbol *key;             // the dictionary key most recently completed
    // The stack entries, bottom first, top last; only during a parse. The
    // stack is pushed and popped for every key and value, so it is an
    // array of entries rather than a list that makes an element each time.
    jsonreader_entry *stack;
    t_atom_long stackcount;
    t_atom_long stackcap;
    t_atom_long stackmade;     // the places whose atoms' room is made
    t_atom_long error;
    t_atom_long line;
    t_atom_long linestart;
    t_atom_long column;
    int32_t finalmode;
    char *token;
    t_atom_long tokenlen;
    t_atom_long tokencap;
    char escaped;              // the token held a \u escape
    char sizingoff;
    char discarding;           // the parse gives nothing: entries free their objects
    char checking;             // the parse makes nothing: dictionaries are null objects, other values none
    char unfinished;           // the last parse ended without error before its value was whole
    uint32_t hexvalue;         // the \u escape being read
    t_atom_long depth;         // dictionaries and arrays open
    // The top entry; never null while the loop runs, as the entry of the
    // whole text lies below every other.
    jsonreader_entry *top;
    // The braces of a large text whose sizing scan gives other than the
    // default, made in one pass at the first dictionary, in the order of
    // the text, and closed by a place past every position; null before.
    jsonreader_sizing_answer *sizing;
    t_atom_long sizingnext;
    // The symbols of the short keys read, kept from parse to parse: a
    // document repeats a handful of key names, and symbols live as long as
    // the program.
    jsonreader_key_slot keys[64];
};

// The registered class of stack entries: compact objects, the short
// header, no inlet and outlet words.
struct jsonreader_stack_entry {
    struct messlist *e_messlist;
    t_ptr_uint e_magic;
    jsonreader *e_reader;
    int32_t e_mode;
    t_atom_long e_argc;
    t_atom *e_argv;
    t_atom_long e_capacity;
};

namespace {

using stack_entry = jsonreader_entry;

t_class *s_jsonreader_class;
t_class *s_stack_entry_class;
std::once_flag s_class_once;

enum reader_mode : int32_t {
    MODE_UNKNOWN = 0,
    MODE_DONE = 1,
    MODE_DICTIONARY = 2,
    MODE_KEY = 3,
    MODE_STRING = 4,
    MODE_DICTVALUE = 5,
    MODE_VALUE = 6,
    MODE_NUMBER = 7,
    MODE_STRINGVALUE = 8,
    MODE_ARRAY = 9
};

// The words of the modes in failure texts.
const char *const s_json_err_sring[] = {"unknown", "done",   "dictionary", "key",    "string",
                                        "dictvalue", "value", "number",     "string", "array"};

enum : int32_t {
    ACT_ERROR = -1,
    ACT_COLON = -2,
    ACT_COMMA = -3,
    ACT_QUOTE = -4,
    ACT_CLOSE_ARRAY = -5,
    ACT_OPEN_ARRAY = -6,
    ACT_CLOSE_OBJECT = -7,
    ACT_OPEN_OBJECT = -8,
    ACT_CLOSE_EMPTY = -9
};

enum : int32_t {
    ST_START = 0,
    ST_OBJECT = 1,
    ST_ARRAY = 2,
    ST_STRING = 3,
    ST_ESCAPE = 4,
    ST_HEX1 = 5,
    ST_HEX4 = 8,
    ST_AFTER_VALUE = 9,
    ST_TRUE = 10,
    ST_TRUE_END = 12,
    ST_FALSE = 13,
    ST_FALSE_END = 16,
    ST_NULL = 17,
    ST_NULL_END = 19,
    ST_MINUS = 20,
    ST_ZERO = 21,
    ST_INTEGER = 22,
    ST_FRACTION = 23,
    ST_EXPONENT = 24,
    ST_EXPONENT_SIGN = 25,
    ST_EXPONENT_DIGITS = 26,
    ST_AFTER_KEY = 27,
    ST_VALUE = 28,
    ST_KEY = 29,
    NSTATES = 30
};

enum : int32_t {
    C_SPACE, C_WHITE, C_LBRACE, C_RBRACE, C_LBRACKET, C_RBRACKET, C_COLON, C_COMMA, C_QUOTE, C_BACKSLASH,
    C_SLASH, C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_A, C_B, C_C, C_D, C_E, C_F, C_L, C_N, C_R, C_S,
    C_T, C_U, C_UPPER_HEX, C_UPPER_E, C_OTHER, NCLASSES
};
constexpr int32_t C_IGNORED = -1;

constexpr std::array<int32_t, 128> make_ascii_class()
{
    std::array<int32_t, 128> t{};
    for (int b = 0; b < 128; ++b)
        t[b] = b < 32 ? C_IGNORED : C_OTHER;
    t[' '] = C_SPACE;
    t['\t'] = t['\n'] = t['\r'] = C_WHITE;
    t['{'] = C_LBRACE;
    t['}'] = C_RBRACE;
    t['['] = C_LBRACKET;
    t[']'] = C_RBRACKET;
    t[':'] = C_COLON;
    t[','] = C_COMMA;
    t['"'] = C_QUOTE;
    t['\\'] = C_BACKSLASH;
    t['/'] = C_SLASH;
    t['+'] = C_PLUS;
    t['-'] = C_MINUS;
    t['.'] = C_POINT;
    t['0'] = C_ZERO;
    for (int b = '1'; b <= '9'; ++b)
        t[b] = C_DIGIT;
    for (int b = 'a'; b <= 'f'; ++b)
        t[b] = C_A + (b - 'a');
    t['l'] = C_L;
    t['n'] = C_N;
    t['r'] = C_R;
    t['s'] = C_S;
    t['t'] = C_T;
    t['u'] = C_U;
    t['A'] = t['B'] = t['C'] = t['D'] = t['F'] = C_UPPER_HEX;
    t['E'] = C_UPPER_E;
    return t;
}

constexpr std::array<int32_t, 128> ascii_class = make_ascii_class();

// The bytes the sizing scan looks at.
constexpr std::array<bool, 256> make_sizing_stop()
{
    std::array<bool, 256> t{};
    t['{'] = t['}'] = t[':'] = t[0] = true;
    return t;
}

constexpr std::array<bool, 256> sizing_stop = make_sizing_stop();

using transition_table = std::array<std::array<int32_t, NCLASSES>, NSTATES>;

struct table_builder {
    transition_table t{};

    constexpr table_builder()
    {
        for (auto &row : t)
            for (auto &w : row)
                w = ACT_ERROR;
    }
    constexpr void set(int32_t s, int32_t c, int32_t w) { t[s][c] = w; }
    constexpr void white(int32_t s, int32_t w)
    {
        set(s, C_SPACE, w);
        set(s, C_WHITE, w);
    }
    constexpr void digits(int32_t s, int32_t w)
    {
        set(s, C_ZERO, w);
        set(s, C_DIGIT, w);
    }
    constexpr void hex(int32_t s, int32_t w)
    {
        digits(s, w);
        for (int32_t c = C_A; c <= C_F; ++c)
            set(s, c, w);
        set(s, C_UPPER_HEX, w);
        set(s, C_UPPER_E, w);
    }
    // Where a number may end.
    constexpr void value_ends(int32_t s)
    {
        white(s, ST_AFTER_VALUE);
        set(s, C_RBRACE, ACT_CLOSE_OBJECT);
        set(s, C_RBRACKET, ACT_CLOSE_ARRAY);
        set(s, C_COMMA, ACT_COMMA);
    }
    constexpr void value_starts(int32_t s)
    {
        set(s, C_LBRACE, ACT_OPEN_OBJECT);
        set(s, C_LBRACKET, ACT_OPEN_ARRAY);
        set(s, C_QUOTE, ST_STRING);
        set(s, C_MINUS, ST_MINUS);
        set(s, C_ZERO, ST_ZERO);
        set(s, C_DIGIT, ST_INTEGER);
        set(s, C_F, ST_FALSE);
        set(s, C_N, ST_NULL);
        set(s, C_T, ST_TRUE);
    }
};

constexpr transition_table make_transitions()
{
    table_builder b;
    b.white(ST_START, ST_START);
    b.set(ST_START, C_LBRACE, ACT_OPEN_OBJECT);
    b.set(ST_START, C_LBRACKET, ACT_OPEN_ARRAY);

    b.white(ST_OBJECT, ST_OBJECT);
    b.set(ST_OBJECT, C_RBRACE, ACT_CLOSE_EMPTY);
    b.set(ST_OBJECT, C_QUOTE, ST_STRING);

    b.white(ST_ARRAY, ST_ARRAY);
    b.value_starts(ST_ARRAY);
    b.set(ST_ARRAY, C_RBRACKET, ACT_CLOSE_ARRAY);

    for (int32_t c = 0; c < NCLASSES; ++c)
        b.set(ST_STRING, c, ST_STRING);
    b.set(ST_STRING, C_QUOTE, ACT_QUOTE);
    b.set(ST_STRING, C_BACKSLASH, ST_ESCAPE);
    b.set(ST_STRING, C_WHITE, ACT_ERROR);

    for (int32_t c : {C_QUOTE, C_BACKSLASH, C_SLASH, C_B, C_F, C_N, C_R, C_T})
        b.set(ST_ESCAPE, c, ST_STRING);
    b.set(ST_ESCAPE, C_U, ST_HEX1);
    b.hex(5, 6);
    b.hex(6, 7);
    b.hex(7, ST_HEX4);
    b.hex(ST_HEX4, ST_STRING);

    b.white(ST_AFTER_VALUE, ST_AFTER_VALUE);
    b.set(ST_AFTER_VALUE, C_RBRACE, ACT_CLOSE_OBJECT);
    b.set(ST_AFTER_VALUE, C_RBRACKET, ACT_CLOSE_ARRAY);
    b.set(ST_AFTER_VALUE, C_COMMA, ACT_COMMA);

    b.set(ST_TRUE, C_R, 11);
    b.set(11, C_U, ST_TRUE_END);
    b.set(ST_TRUE_END, C_E, ST_AFTER_VALUE);
    b.set(ST_FALSE, C_A, 14);
    b.set(14, C_L, 15);
    b.set(15, C_S, ST_FALSE_END);
    b.set(ST_FALSE_END, C_E, ST_AFTER_VALUE);
    b.set(ST_NULL, C_U, 18);
    b.set(18, C_L, ST_NULL_END);
    b.set(ST_NULL_END, C_L, ST_AFTER_VALUE);

    b.set(ST_MINUS, C_ZERO, ST_ZERO);
    b.set(ST_MINUS, C_DIGIT, ST_INTEGER);
    b.value_ends(ST_ZERO);
    b.set(ST_ZERO, C_POINT, ST_FRACTION);
    b.value_ends(ST_INTEGER);
    b.set(ST_INTEGER, C_POINT, ST_FRACTION);
    b.digits(ST_INTEGER, ST_INTEGER);
    b.set(ST_INTEGER, C_E, ST_EXPONENT);
    b.set(ST_INTEGER, C_UPPER_E, ST_EXPONENT);
    b.value_ends(ST_FRACTION);
    b.digits(ST_FRACTION, ST_FRACTION);
    b.set(ST_FRACTION, C_E, ST_EXPONENT);
    b.set(ST_FRACTION, C_UPPER_E, ST_EXPONENT);
    b.set(ST_EXPONENT, C_PLUS, ST_EXPONENT_SIGN);
    b.set(ST_EXPONENT, C_MINUS, ST_EXPONENT_SIGN);
    b.digits(ST_EXPONENT, ST_EXPONENT_DIGITS);
    b.digits(ST_EXPONENT_SIGN, ST_EXPONENT_DIGITS);
    b.value_ends(ST_EXPONENT_DIGITS);
    b.digits(ST_EXPONENT_DIGITS, ST_EXPONENT_DIGITS);

    b.white(ST_AFTER_KEY, ST_AFTER_KEY);
    b.set(ST_AFTER_KEY, C_COLON, ACT_COLON);

    b.white(ST_VALUE, ST_VALUE);
    b.value_starts(ST_VALUE);

    b.white(ST_KEY, ST_KEY);
    b.set(ST_KEY, C_QUOTE, ST_STRING);
    return b.t;
}

constexpr transition_table state_transition_table = make_transitions();

// The transitions by byte rather than by class, so that the loop makes one
// lookup. The bytes whose class needs more than the byte (0xA0, which
// depends on the bytes before it), the line ends (which count lines first),
// the ignored controls and NUL have marks of their own instead.
enum : int16_t { K_IGNORED = -60, K_NUL = -61, K_HIGH = -62, K_LINE_END = -63 };

using byte_table = std::array<std::array<int16_t, 256>, NSTATES>;

constexpr byte_table make_byte_transitions()
{
    byte_table t{};
    for (int32_t s = 0; s < NSTATES; ++s) {
        for (int b = 0; b < 256; ++b) {
            int16_t w;
            if (b == 0)
                w = K_NUL;
            else if (b == '\n' || b == '\r')
                w = K_LINE_END;
            else if (b == 0xA0)
                w = K_HIGH;
            else if (b >= 0x80)
                w = static_cast<int16_t>(state_transition_table[s][C_OTHER]);
            else if (ascii_class[b] == C_IGNORED)
                w = K_IGNORED;
            else
                w = static_cast<int16_t>(state_transition_table[s][ascii_class[b]]);
            t[s][b] = w;
        }
    }
    return t;
}

constexpr byte_table byte_transitions = make_byte_transitions();

// Bytes that the loop may take in runs, as the table would take them one by
// one: inside a string, the bytes that stay in the string (the printable
// ones and the high ones but 0xA0); in the states that white space leaves
// as they are, spaces and tabs.
constexpr std::array<bool, 256> make_string_run()
{
    std::array<bool, 256> r{};
    for (int b = 0; b < 256; ++b)
        r[b] = byte_transitions[ST_STRING][b] == ST_STRING;
    return r;
}
constexpr std::array<bool, 256> string_run = make_string_run();

constexpr std::array<bool, 256> make_blank()
{
    std::array<bool, 256> r{};
    r[' '] = r['\t'] = true;
    return r;
}
constexpr std::array<bool, 256> blank = make_blank();

constexpr std::array<bool, NSTATES> make_white_run()
{
    std::array<bool, NSTATES> r{};
    for (int s = 0; s < NSTATES; ++s)
        r[s] = state_transition_table[s][C_SPACE] == s && state_transition_table[s][C_WHITE] == s;
    return r;
}
constexpr std::array<bool, NSTATES> white_run = make_white_run();
// A table of the states as bits, which the byte loop tests without a load.
constexpr uint32_t state_bits(const std::array<bool, NSTATES> &table)
{
    uint32_t r = 0;
    for (int s = 0; s < NSTATES; ++s)
        r |= static_cast<uint32_t>(table[s]) << s;
    return r;
}
static_assert(NSTATES <= 32);
constexpr uint32_t white_run_bits = state_bits(white_run);
// The key and separator steps take blanks in these states as the table does.
static_assert(white_run[ST_AFTER_KEY] && white_run[ST_VALUE] && white_run[ST_KEY]);
// The number step takes a point after digits as the table does.
static_assert(byte_transitions[ST_INTEGER]['.'] == ST_FRACTION);

// Sixteen bytes at a time: a mask with bit i set when byte i of the block
// at p is one the caller looks for.
#if defined(__SSE2__)
using block16 = __m128i;

block16 load16(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

block16 bytes_equal(block16 v, char b)
{
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(b));
}

uint32_t marks_of(block16 m)
{
    return static_cast<uint32_t>(_mm_movemask_epi8(m));
}

// The bytes that end a run of string_run bytes: controls, the quote, the
// backslash and every byte from 0x80 (which needs the high-byte rule):
// taken as signed, the controls and the high bytes are the ones below 0x20.
uint32_t string_stops(const unsigned char *p)
{
    block16 v = load16(p);
    return marks_of(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                 _mm_or_si128(bytes_equal(v, '"'), bytes_equal(v, '\\'))));
}

// The blanks (spaces and tabs) of the block.
uint32_t blanks_of(const unsigned char *p)
{
    block16 v = load16(p);
    return marks_of(_mm_or_si128(bytes_equal(v, ' '), bytes_equal(v, '\t')));
}

// What the sizing scan looks at in the 32 bytes from p: the braces and
// NUL bytes, and the colons.
[[gnu::always_inline]] inline void sizing_marks(const unsigned char *p, uint32_t *stops, uint32_t *colons)
{
    auto braces = [](block16 v) {
        return marks_of(_mm_or_si128(_mm_or_si128(bytes_equal(v, '{'), bytes_equal(v, '}')), bytes_equal(v, 0)));
    };
    const block16 a = load16(p), b = load16(p + 16);
    *stops = braces(a) | braces(b) << 16;
    *colons = marks_of(bytes_equal(a, ':')) | marks_of(bytes_equal(b, ':')) << 16;
}
#else
uint32_t string_stops(const unsigned char *p)
{
    uint32_t m = 0;
    for (int i = 0; i < 16; ++i)
        m |= static_cast<uint32_t>(!string_run[p[i]]) << i;
    return m;
}

uint32_t blanks_of(const unsigned char *p)
{
    uint32_t m = 0;
    for (int i = 0; i < 16; ++i)
        m |= static_cast<uint32_t>(blank[p[i]]) << i;
    return m;
}

void sizing_marks(const unsigned char *p, uint32_t *stops, uint32_t *colons)
{
    *stops = *colons = 0;
    for (int i = 0; i < 32; ++i) {
        *stops |= static_cast<uint32_t>(sizing_stop[p[i]] && p[i] != ':') << i;
        *colons |= static_cast<uint32_t>(p[i] == ':') << i;
    }
}
#endif

constexpr t_atom_long k_token_initial = 8192;
constexpr t_atom_long k_entry_initial = 8;
constexpr t_atom_long k_entry_kept = 256; // a place's atoms kept after a parse
constexpr t_atom_long k_sizing_threshold = 250000;
constexpr long k_sizing_maxdepth = 10;
constexpr long k_sizing_least_colons = 500; // fewer keep the default slots
constexpr size_t k_errorstring_size = 256;
constexpr t_atom_long k_context_before = 64;

// An action's outcome: the next state, or one of these.
constexpr int32_t k_mismatch = -100; // the action does not fit the open container
constexpr int32_t k_trouble = -101;  // too deep or out of memory

constexpr bool is_number_state(int32_t s)
{
    return s >= ST_MINUS && s <= ST_EXPONENT_DIGITS;
}

// The states a byte leaves with a step beyond its transition: the end of
// a number or a literal, or a part of an escape.
constexpr std::array<bool, NSTATES> make_special_state()
{
    std::array<bool, NSTATES> r{};
    for (int32_t s = 0; s < NSTATES; ++s)
        r[s] = is_number_state(s) || s == ST_TRUE_END || s == ST_FALSE_END || s == ST_NULL_END ||
               s == ST_ESCAPE || (s >= ST_HEX1 && s <= ST_HEX4);
    return r;
}
constexpr std::array<bool, NSTATES> special_state = make_special_state();
constexpr uint32_t special_state_bits = state_bits(special_state);

// 0xA0 is white space unless it continues a UTF-8 sequence.
int32_t high_byte_class(const unsigned char *t, t_atom_long pos)
{
    if (t[pos] != 0xA0)
        return C_OTHER;
    auto lead = [](unsigned char b) { return b >= 0xC0 && b <= 0xF7; };
    auto cont = [](unsigned char b) { return b >= 0x80 && b <= 0xBF; };
    if (pos >= 1 && lead(t[pos - 1]))
        return C_OTHER;
    if (pos >= 2 && cont(t[pos - 1]) && t[pos - 2] >= 0xE0 && t[pos - 2] <= 0xF7)
        return C_OTHER;
    if (pos >= 3 && cont(t[pos - 1]) && cont(t[pos - 2]) && t[pos - 3] >= 0xF0 && t[pos - 3] <= 0xF7)
        return C_OTHER;
    return C_WHITE;
}

uint32_t hex_digit(unsigned char b)
{
    if (b >= '0' && b <= '9')
        return b - '0';
    if (b >= 'a' && b <= 'f')
        return b - 'a' + 10;
    return b - 'A' + 10;
}

locale_t c_locale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

// The atom setters without their call and null test: the reader's atoms
// are its own, never null, and it makes one or two for every token.
inline void put_long(t_atom *a, t_atom_long v)
{
    a->a_type = ATOM_LONG;
    a->a_w.w_long = v;
}

inline void put_float(t_atom *a, double v)
{
    a->a_type = ATOM_FLOAT;
    a->a_w.w_float = v;
}

inline void put_sym(t_atom *a, t_symbol *s)
{
    a->a_type = ATOM_SYMBOL;
    a->a_w.w_sym = s;
}

inline void put_obj(t_atom *a, void *o)
{
    a->a_type = ATOM_OBJECT;
    a->a_w.w_obj = o;
}

void free_object_atoms(t_atom *av, t_atom_long ac)
{
    for (t_atom_long i = 0; i < ac; ++i) {
        if (av[i].a_type == ATOM_OBJECT && av[i].a_w.w_obj) {
            object_free(av[i].a_w.w_obj);
            av[i].a_w.w_obj = nullptr;
        }
    }
}

void free_atom(t_atom &a)
{
    free_object_atoms(&a, 1);
}

// Stack entries.

jsonreader_stack_entry *jsonreader_stack_entry_new(jsonreader *r, long mode)
{
    auto *e = static_cast<jsonreader_stack_entry *>(object_alloc(s_stack_entry_class));
    if (!e)
        return nullptr;
    e->e_reader = r;
    e->e_mode = static_cast<int32_t>(mode);
    e->e_argc = 0;
    e->e_capacity = k_entry_initial;
    e->e_argv = static_cast<t_atom *>(sysmem_newptr(k_entry_initial * static_cast<t_ptr_size>(sizeof(t_atom))));
    if (!e->e_argv) {
        e->e_capacity = 0;
        object_free(e);
        return nullptr;
    }
    return e;
}

void jsonreader_stack_entry_free(jsonreader_stack_entry *e)
{
    if (e->e_argv && e->e_reader && (e->e_reader->error || e->e_reader->discarding))
        free_object_atoms(e->e_argv, e->e_argc);
    sysmem_freeptr(e->e_argv);
    e->e_argv = nullptr;
    e->e_argc = e->e_capacity = 0;
}

// An entry's atoms grown to twice their room, then the atom added.
__attribute__((noinline)) bool entry_grow_add(stack_entry *e, const t_atom &a)
{
    t_atom_long n = e->e_capacity ? e->e_capacity * 2 : k_entry_initial;
    auto *p = static_cast<t_atom *>(sysmem_resizeptr(e->e_argv, n * static_cast<t_ptr_size>(sizeof(t_atom))));
    if (!p) {
        t_atom lost = a;
        free_atom(lost);
        return false;
    }
    e->e_argv = p;
    e->e_capacity = n;
    e->e_argv[e->e_argc++] = a;
    return true;
}

// Takes the atom: on failure an object in it is freed.
inline bool entry_add(stack_entry *e, const t_atom &a)
{
    if (__builtin_expect(e->e_argc == e->e_capacity, 0))
        return entry_grow_add(e, a);
    e->e_argv[e->e_argc++] = a;
    return true;
}

// The stack.

// An entry whose atoms have gone elsewhere.
constexpr t_atom_long k_stack_initial = 64;

inline void release(jsonreader *, stack_entry *e)
{
    e->e_argc = 0;
}

// One more place with its atoms' room, the stack grown to twice its
// room when full (the top moves with it).
__attribute__((noinline)) bool stack_extend(jsonreader *x)
{
    if (x->stackmade == x->stackcap) {
        t_atom_long n = x->stackcap ? 2 * x->stackcap : k_stack_initial;
        auto *grown = static_cast<stack_entry *>(sysmem_resizeptr(x->stack, n * static_cast<t_atom_long>(sizeof(stack_entry))));
        if (!grown)
            return false;
        x->stack = grown;
        x->stackcap = n;
        x->top = x->stackcount > 0 ? grown + x->stackcount - 1 : nullptr;
    }
    stack_entry &e = x->stack[x->stackmade];
    e.e_argv = static_cast<t_atom *>(sysmem_newptr(k_entry_initial * static_cast<t_ptr_size>(sizeof(t_atom))));
    if (!e.e_argv)
        return false;
    e.e_capacity = k_entry_initial;
    e.e_argc = 0;
    ++x->stackmade;
    return true;
}

inline stack_entry *push(jsonreader *x, int32_t mode)
{
    bool container = mode == MODE_DICTIONARY || mode == MODE_ARRAY;
    if (container && x->depth >= JSONREADER_MAX_DEPTH)
        return nullptr;
    if (__builtin_expect(x->stackcount == x->stackmade, 0) && !stack_extend(x))
        return nullptr;
    stack_entry *e = x->stack + x->stackcount++;
    e->e_mode = mode;
    if (container)
        ++x->depth;
    x->top = e;
    return e;
}

// The top entry when it has the mode, taken off the stack; the caller
// frees it.
stack_entry *pop(jsonreader *x, int32_t mode)
{
    stack_entry *e = x->top;
    if (e->e_mode != mode)
        return nullptr;
    // The entry of the whole text lies below every other and is never
    // popped.
    --x->stackcount;
    x->top = e - 1;
    if (mode == MODE_DICTIONARY || mode == MODE_ARRAY)
        --x->depth;
    return e;
}

// Moves every atom of a popped entry to the new top.
[[gnu::always_inline]] inline bool hand_down(jsonreader *x, stack_entry *e)
{
    bool ok = true;
    t_atom_long i = 0;
    for (; ok && i < e->e_argc; ++i)
        ok = entry_add(x->top, e->e_argv[i]);
    if (!ok)
        free_object_atoms(e->e_argv + i, e->e_argc - i);
    release(x, e);
    return ok;
}

bool pop_key(jsonreader *x)
{
    stack_entry *e = pop(x, MODE_KEY);
    if (!e)
        return false;
    if (e->e_argc > 0 && e->e_argv[0].a_type == ATOM_SYMBOL)
        x->key = e->e_argv[0].a_w.w_sym;
    release(x, e);
    return true;
}

// The key and value of a dictionary value entry go into the dictionary of
// the entry below; the entry keeps no atom after.
[[gnu::always_inline]] inline bool store_dictvalue(jsonreader *x, stack_entry *e, stack_entry *below)
{
    t_atom value;
    value.a_type = ATOM_NONE;
    value.a_w.w_obj = nullptr;
    if (e->e_argc >= 2)
        value = e->e_argv[1];
    t_symbol *key = e->e_argc >= 1 ? e->e_argv[0].a_w.w_sym : x->key;
    e->e_argc = 0;
    if (below->e_argc < 1 || below->e_argv[0].a_type != ATOM_OBJECT) {
        post("jsonreader_pop: MODE_OBJECT: e1 is not an obj!");
        free_atom(value);
        return false;
    }
    auto *d = static_cast<t_dictionary *>(below->e_argv[0].a_w.w_obj);
    if (x->checking)
        return true;
    if (dictionary_appendatom(d, key, &value) != ERR_NONE) {
        free_atom(value);
        return false;
    }
    return true;
}

bool pop_dictvalue(jsonreader *x)
{
    stack_entry *e = pop(x, MODE_DICTVALUE);
    if (!e)
        return false;
    const bool stored = store_dictvalue(x, e, x->top);
    release(x, e);
    return stored;
}

[[gnu::always_inline]] inline bool pop_dictionary(jsonreader *x)
{
    stack_entry *e = pop(x, MODE_DICTIONARY);
    if (!e)
        return false;
    if (e->e_argc != 1)
        post("jsonreader_pop: MODE_DICTIONARY: argc not 1!");
    return hand_down(x, e);
}

bool pop_array(jsonreader *x)
{
    stack_entry *e = pop(x, MODE_ARRAY);
    if (!e)
        return false;
    if (x->checking) {
        release(x, e);
        t_atom none;
        none.a_type = ATOM_NONE;
        none.a_w.w_obj = nullptr;
        return entry_add(x->top, none);
    }
    t_atomarray *aa = atomarray_newflags(static_cast<long>(e->e_argc), e->e_argv, ATOMARRAY_FLAG_OWNED);
    // The array is new and no one else's: its count is read in place.
    if (!aa || aa->ac != e->e_argc) {
        if (aa)
            object_free(aa);
        free_object_atoms(e->e_argv, e->e_argc);
        release(x, e);
        return false;
    }
    release(x, e);
    t_atom a;
    put_obj(&a, aa);
    return entry_add(x->top, a);
}

// The slots for a dictionary whose first level holds this many colons.
long slots_for(long colons)
{
    if (colons < k_sizing_least_colons)
        return DICTIONARY_DEFAULT_SLOTS;
    if (colons < 10000)
        return 113;
    if (colons < 50000)
        return 557;
    return 1997;
}

// One pass gives every '{' what the scan from it would find: braces
// (strings are not considered), and colons counted for the innermost open
// brace, up to the end of the text or its first NUL byte. Only the braces
// whose answer is not the default are kept: those with enough colons, and
// those with more than k_sizing_maxdepth levels below them.
__attribute__((noinline)) bool answer_sizing(jsonreader *x)
{
    const auto *t = reinterpret_cast<const unsigned char *>(x->text);
    struct open_brace {
        t_atom_long position;
        long colons; // the brace's colons while a brace inside it is open
    };
    // open[1..depth] are the open braces, open[0] the text outside them;
    // open[1..deep] are known to pass the deepest nesting.
    t_atom_long opencap = 64, depth = 0, deep = 0;
    auto *open = static_cast<open_brace *>(sysmem_newptr(opencap * sizeof(open_brace)));
    t_atom_long capacity = 16, n = 0;
    auto *answers = static_cast<jsonreader_sizing_answer *>(sysmem_newptr(capacity * sizeof(jsonreader_sizing_answer)));
    bool ok = answers && open, sorted = true;
    long colons = 0; // the innermost open brace's
    auto grow = [&ok](auto **p, t_atom_long *cap) {
        auto *g = static_cast<std::remove_reference_t<decltype(*p)>>(sysmem_resizeptr(*p, *cap * 2 * sizeof(**p)));
        if (!g)
            return ok = false;
        *p = g;
        *cap *= 2;
        return true;
    };
    // Room is kept for the closing place.
    auto answer = [&](t_atom_long position, long slots) {
        if (n + 1 == capacity && !grow(&answers, &capacity))
            return false;
        sorted = sorted && (n == 0 || answers[n - 1].position < position);
        answers[n++] = jsonreader_sizing_answer{position, slots};
        return true;
    };
    // A brace or the NUL; false at the NUL or when memory fails.
    auto visit = [&](t_atom_long i) __attribute__((always_inline)) {
        const unsigned char b = t[i];
        if (b == '{') {
            if (depth + 1 == opencap && !grow(&open, &opencap))
                return false;
            open[depth].colons = colons;
            open[++depth].position = i;
            colons = 0;
            // Every brace at most k_sizing_maxdepth levels above this one
            // passes the limit; the one at the limit is the new one.
            if (depth - k_sizing_maxdepth > deep && !answer(open[++deep].position, 0))
                return false;
        } else if (b == '}') {
            if (depth == 0)
                return true;
            if (colons >= k_sizing_least_colons && depth > deep &&
                !answer(open[depth].position, slots_for(colons)))
                return false;
            deep = std::min(deep, depth - 1);
            colons = open[--depth].colons;
        } else {
            return false; // NUL
        }
        return true;
    };
    // Sixty-four bytes at a time, then thirty-two: the colons before each
    // brace of the block count for the brace open there, then the brace is
    // taken; a block without a brace only counts its colons. The last bytes
    // one by one.
    bool more = ok;
    t_atom_long i = 0;
    auto block = [&](auto stops, auto marks) __attribute__((always_inline)) {
        using mask = decltype(stops);
        for (; stops; stops &= stops - 1) {
            const mask before = (stops & (mask{0} - stops)) - 1;
            for (mask c = marks & before; c; c &= c - 1)
                ++colons;
            marks &= ~before;
            if (!visit(i + __builtin_ctzll(stops))) {
                more = false;
                return;
            }
        }
        for (; marks; marks &= marks - 1)
            ++colons;
    };
    for (; more && i + 64 <= x->length; i += 64) {
        uint32_t stops0, marks0, stops1, marks1;
        sizing_marks(t + i, &stops0, &marks0);
        sizing_marks(t + i + 32, &stops1, &marks1);
        block(stops0 | uint64_t{stops1} << 32, marks0 | uint64_t{marks1} << 32);
    }
    if (more && i + 32 <= x->length) {
        uint32_t stops, marks;
        sizing_marks(t + i, &stops, &marks);
        block(stops, marks);
        i += 32;
    }
    for (; more && i < x->length; ++i) {
        if (t[i] == ':')
            ++colons;
        else if (sizing_stop[t[i]])
            more = visit(i);
    }
    // Braces left open at the end count their colons up to there.
    for (t_atom_long k = depth; ok && k > deep; --k) {
        const long c = k == depth ? colons : open[k].colons;
        if (c >= k_sizing_least_colons)
            answer(open[k].position, slots_for(c));
    }
    sysmem_freeptr(open);
    if (!ok) {
        sysmem_freeptr(answers);
        return false;
    }
    if (!sorted)
        std::sort(answers, answers + n, [](const jsonreader_sizing_answer &p, const jsonreader_sizing_answer &q) {
            return p.position < q.position;
        });
    answers[n] = jsonreader_sizing_answer{std::numeric_limits<t_atom_long>::max(), DICTIONARY_DEFAULT_SLOTS};
    x->sizing = answers;
    x->sizingnext = 0;
    return true;
}

// Slots for the dictionary whose '{' is at the position: large texts count
// the colons of its first level so that it need not grow while it fills.
// Braces that nest more than k_sizing_maxdepth deep below it turn the
// sizing off for the rest of the parse.
long dictionary_slots(jsonreader *x)
{
    if (x->length < k_sizing_threshold || x->sizingoff)
        return DICTIONARY_DEFAULT_SLOTS;
    if (!x->sizing && !answer_sizing(x))
        return DICTIONARY_DEFAULT_SLOTS;
    // Dictionaries open in the order of the text; the braces passed were
    // in strings.
    const jsonreader_sizing_answer *a = x->sizing + x->sizingnext;
    if (a->position > x->position)
        return DICTIONARY_DEFAULT_SLOTS;
    while (a->position < x->position)
        ++a;
    x->sizingnext = a - x->sizing;
    if (a->position != x->position)
        return DICTIONARY_DEFAULT_SLOTS;
    ++x->sizingnext;
    if (a->slots == 0) {
        x->sizingoff = 1;
        return DICTIONARY_DEFAULT_SLOTS;
    }
    return a->slots;
}

// Tokens.

bool token_reserve(jsonreader *x)
{
    if (x->tokenlen < x->tokencap - 8)
        return true;
    t_atom_long n = x->tokencap * 2;
    auto *p = static_cast<char *>(sysmem_resizeptr(x->token, n));
    if (!p)
        return false;
    x->token = p;
    x->tokencap = n;
    return true;
}

void token_put_utf8(jsonreader *x, uint32_t c)
{
    char *t = x->token + x->tokenlen;
    if (c < 0x80) {
        t[0] = static_cast<char>(c);
        x->tokenlen += 1;
    } else if (c < 0x800) {
        t[0] = static_cast<char>(0xC0 | (c >> 6));
        t[1] = static_cast<char>(0x80 | (c & 0x3F));
        x->tokenlen += 2;
    } else {
        t[0] = static_cast<char>(0xE0 | (c >> 12));
        t[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        t[2] = static_cast<char>(0x80 | (c & 0x3F));
        x->tokenlen += 3;
    }
}

// The byte b read in state prev goes into the token.
bool collect(jsonreader *x, int32_t prev, unsigned char b)
{
    if (!token_reserve(x))
        return false;
    if (prev == ST_ESCAPE) {
        char c = static_cast<char>(b);
        switch (b) {
        case 'b': c = 8; break;
        case 'f': c = 12; break;
        case 'n': c = 10; break;
        case 'r': c = 13; break;
        case 't': c = 9; break;
        default: break;
        }
        x->token[x->tokenlen++] = c;
    } else if (prev == ST_HEX4) {
        token_put_utf8(x, x->hexvalue);
        x->escaped = 1;
    } else if (prev == ST_STRING || is_number_state(prev)) {
        x->token[x->tokenlen++] = static_cast<char>(b);
    } else {
        x->tokenlen = 0;
        x->escaped = 0;
        if (b != '"')
            x->token[x->tokenlen++] = static_cast<char>(b);
    }
    return true;
}

// The powers of ten that a double holds exactly.
constexpr double k_exact_tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number of a token of at most 18 digits, ended in the integer states
// or with a point and no exponent, when its digits make an integer a double
// holds exactly: that integer divided by an exact power of ten is one
// correctly rounded step, the double from_chars gives. m holds the digits'
// integer, n counts the token's bytes after its sign. False for the other
// tokens.
[[gnu::always_inline]] inline bool short_value(uint64_t m, t_atom_long n, t_atom_long decimals, bool negative,
                                               int32_t state, t_atom *a)
{
    if (state == ST_ZERO || state == ST_INTEGER) {
        if (n > 18)
            return false;
        put_long(a, negative ? -static_cast<t_atom_long>(m) : static_cast<t_atom_long>(m));
        return true;
    }
    if (state != ST_FRACTION || n > 19 || m > (uint64_t{1} << 53))
        return false;
    const double v = static_cast<double>(m) / k_exact_tens[decimals];
    put_float(a, negative ? -v : v);
    return true;
}

// short_value for the token from t to end. The automaton let only digits,
// a leading minus and the one point into the token of those states.
[[gnu::always_inline]] inline bool short_number(const char *t, const char *end, int32_t state, t_atom *a)
{
    const bool negative = *t == '-';
    t += negative;
    const t_atom_long n = end - t;
    if (n > 19)
        return false;
    uint64_t m = 0;
    const char *point = end;
    for (; t < end; ++t) {
        if (*t == '.')
            point = t;
        else
            m = m * 10 + static_cast<unsigned>(*t - '0');
    }
    return short_value(m, n, end - point - 1, negative, state, a);
}

// The number of a token short_number does not take; from_chars is given
// the token's bounds, the fallback its end.
__attribute__((noinline)) t_atom long_number(jsonreader *x, int32_t state)
{
    const char *t = x->token;
    const char *end = t + x->tokenlen;
    x->token[x->tokenlen] = '\0';
    t_atom a;
    if (state == ST_ZERO || state == ST_INTEGER) {
        long long v = 0;
        if (std::from_chars(t, end, v).ec == std::errc::result_out_of_range)
            v = t[0] == '-' ? LLONG_MIN : LLONG_MAX;
        put_long(&a, v);
    } else {
        double v = 0;
        if (std::from_chars(t, end, v).ec != std::errc())
            v = strtod_l(t, nullptr, c_locale());
        put_float(&a, v);
    }
    return a;
}

// The number of the token that ended in the state.
[[gnu::always_inline]] inline t_atom number_atom(jsonreader *x, int32_t state)
{
    t_atom a;
    if (short_number(x->token, x->token + x->tokenlen, state, &a))
        return a;
    return long_number(x, state);
}

// Message text: ";", ",", "$1" to "$9" and "$1x" forms unless escaped.
[[gnu::always_inline]] inline bool string_atom(jsonreader *x, t_atom *a)
{
    const char *t = x->token;
    t_atom_long n = x->tokenlen;
    if (!x->escaped) {
        if (n == 1 && (t[0] == ';' || t[0] == ',')) {
            a->a_type = t[0] == ';' ? ATOM_SEMICOLON : ATOM_COMMA;
            a->a_w.w_long = 0;
            return true;
        }
        if (n >= 2 && t[0] == '$' && t[1] >= '1' && t[1] <= '9') {
            if (n == 2) {
                a->a_type = ATOM_DOLLAR;
                a->a_w.w_long = t[1] - '0';
                return true;
            }
            if (t[2] < '1' || t[2] > '9') {
                a->a_type = ATOM_DOLLAR_SYMBOL;
                a->a_w.w_sym = gensym(t + 1);
                return true;
            }
        }
    }
    if (x->checking) {
        a->a_type = ATOM_NONE;
        a->a_w.w_obj = nullptr;
        return true;
    }
    // The token's length is known (a NUL byte ends the text, so a plain
    // token holds none); an escaped one may hold a NUL from \u0000, and its
    // string keeps the text before it.
    t_string *s = x->escaped ? string_new(t) : string_new_len(t, static_cast<size_t>(n));
    if (!s)
        return false;
    put_obj(a, s);
    return true;
}

// Actions.

int32_t act_open_object(jsonreader *x)
{
    t_dictionary *d = nullptr;
    if (!x->checking && !(d = dictionary_make(dictionary_slots(x), true)))
        return k_trouble;
    stack_entry *e = push(x, MODE_DICTIONARY);
    if (!e) {
        if (d)
            object_free(d);
        return k_trouble;
    }
    t_atom a;
    put_obj(&a, d);
    if (!entry_add(e, a) || !push(x, MODE_KEY))
        return k_trouble;
    return ST_OBJECT;
}

// The bytes of a name of n bytes, 0 to 16, in the two words of a key slot.
struct key_mask {
    uint64_t lo;
    uint64_t hi;
};
constexpr std::array<key_mask, 17> make_key_masks()
{
    auto bytes = [](t_atom_long k) { return k >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * k)) - 1; };
    std::array<key_mask, 17> r{};
    for (t_atom_long n = 0; n <= 16; ++n)
        r[n] = key_mask{bytes(n), n <= 8 ? 0 : bytes(n - 8)};
    return r;
}
constexpr std::array<key_mask, 17> key_masks = make_key_masks();

// The symbol gensym gives the key in the token, through the key cache for
// the short names. Names from '-' may take the message context's prefix,
// which changes, so they always go to gensym.
[[gnu::always_inline]] inline t_symbol *key_symbol(jsonreader *x)
{
    const t_atom_long n = x->tokenlen;
    char *t = x->token;
    // The name ends for gensym only; the cache compares the bytes.
    if (static_cast<uint64_t>(n - 1) >= 16 || t[0] == '-') {
        t[n] = '\0';
        return gensym(t);
    }
    // The token buffer holds at least sixteen bytes; those past the name
    // are masked off.
    uint64_t lo, hi;
    std::memcpy(&lo, t, 8);
    std::memcpy(&hi, t + 8, 8);
    lo &= key_masks[n].lo;
    hi &= key_masks[n].hi;
    const uint64_t h = (lo ^ (hi * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(n)) * 0xFF51AFD7ED558CCDull;
    // Two places a name, the one found last first: the dozen names of a
    // document would often meet in a table of single places.
    jsonreader_key_slot *pair = &x->keys[(h >> 59) * 2];
    for (int i = 0; i < 2; ++i)
        if (pair[i].length == n && pair[i].lo == lo && pair[i].hi == hi)
            return pair[i].symbol;
    t[n] = '\0';
    t_symbol *s = gensym(t);
    if (s) {
        pair[1] = pair[0];
        pair[0] = jsonreader_key_slot{lo, hi, n, s};
    }
    return s;
}

[[gnu::always_inline]] inline int32_t act_quote(jsonreader *x)
{
    stack_entry *top = x->top;
    int32_t mode = top->e_mode;
    if (mode != MODE_KEY && mode != MODE_DICTVALUE && mode != MODE_ARRAY)
        return k_mismatch;
    x->token[x->tokenlen] = '\0';
    t_atom a;
    if (mode == MODE_KEY)
        put_sym(&a, key_symbol(x));
    else if (!string_atom(x, &a))
        return k_trouble;
    if (!entry_add(top, a))
        return k_trouble;
    return mode == MODE_KEY ? ST_AFTER_KEY : ST_AFTER_VALUE;
}

[[gnu::always_inline]] inline int32_t act_comma(jsonreader *x)
{
    int32_t mode = x->top->e_mode;
    if (mode == MODE_ARRAY)
        return ST_VALUE;
    if (mode != MODE_DICTVALUE)
        return k_mismatch;
    // The value entry becomes the next key's entry in place: what popping
    // one and pushing the other would do, without the two stack steps.
    stack_entry *e = x->top;
    if (!store_dictvalue(x, e, e - 1)) {
        pop(x, MODE_DICTVALUE);
        release(x, e);
        return k_trouble;
    }
    e->e_mode = MODE_KEY;
    return ST_KEY;
}

// The key entry becomes the value entry in place, its symbol the value
// entry's first atom.
[[gnu::always_inline]] inline int32_t act_colon(jsonreader *x)
{
    stack_entry *e = x->top;
    if (e->e_mode != MODE_KEY)
        return k_mismatch;
    if (e->e_argc > 0 && e->e_argv[0].a_type == ATOM_SYMBOL)
        x->key = e->e_argv[0].a_w.w_sym;
    put_sym(e->e_argv, x->key);
    e->e_argc = 1;
    e->e_mode = MODE_DICTVALUE;
    return ST_VALUE;
}

// A mismatch found after something was taken off the stack is still the
// character's fault, not the memory's.
int32_t perform(jsonreader *x, int32_t action)
{
    switch (action) {
    case ACT_OPEN_OBJECT:
        return act_open_object(x);
    case ACT_OPEN_ARRAY:
        return push(x, MODE_ARRAY) ? ST_ARRAY : k_trouble;
    case ACT_CLOSE_EMPTY:
        if (x->top->e_mode != MODE_KEY)
            return k_mismatch;
        pop_key(x);
        return pop_dictionary(x) ? ST_AFTER_VALUE : k_mismatch;
    case ACT_CLOSE_OBJECT:
        if (x->top->e_mode != MODE_DICTVALUE)
            return k_mismatch;
        if (!pop_dictvalue(x))
            return k_trouble;
        return pop_dictionary(x) ? ST_AFTER_VALUE : k_mismatch;
    case ACT_CLOSE_ARRAY:
        if (x->top->e_mode != MODE_ARRAY)
            return k_mismatch;
        return pop_array(x) ? ST_AFTER_VALUE : k_trouble;
    case ACT_QUOTE:
        return act_quote(x);
    case ACT_COMMA:
        return act_comma(x);
    case ACT_COLON:
        return act_colon(x);
    default:
        return k_mismatch;
    }
}

void parse_reset(jsonreader *x, const char *text, t_atom_long length)
{
    x->text = text;
    x->length = length;
    x->error = 0;
    x->position = 0;
    x->state = ST_START;
    x->key = nullptr;
    x->line = 1;
    x->linestart = 0;
    x->column = 1;
    x->finalmode = 0;
    x->escaped = 0;
    x->sizingoff = 0;
    x->discarding = 0;
    x->checking = 0;
    x->unfinished = 0;
    x->hexvalue = 0;
    x->depth = 0;
    x->top = nullptr;
    x->tokenlen = 0;
    x->sizing = nullptr;
    x->sizingnext = 0;
}

// The room kept from parse to parse, given back.
void parse_release(jsonreader *x)
{
    for (t_atom_long i = 0; i < x->stackmade; ++i)
        sysmem_freeptr(x->stack[i].e_argv);
    sysmem_freeptr(x->stack);
    x->stack = nullptr;
    x->stackcap = x->stackmade = 0;
    sysmem_freeptr(x->token);
    x->token = nullptr;
    x->tokenlen = x->tokencap = 0;
}

void parse_end(jsonreader *x)
{
    x->finalmode = x->top ? x->top->e_mode : -1;
    x->top = nullptr;
    // Entries free their objects unless the result took them; the top
    // goes first.
    const bool freeing = x->error || x->discarding;
    while (x->stackcount > 0) {
        stack_entry &e = x->stack[--x->stackcount];
        if (freeing)
            free_object_atoms(e.e_argv, e.e_argc);
    }
    // The places and the token's room stay for the next parse: the loader
    // reads a file's boxes one by one with one reader. Room grown past the
    // usual goes back, so that a reader kept after a large text holds little.
    if (x->stackmade > k_stack_initial) {
        parse_release(x);
    } else {
        for (t_atom_long i = 0; i < x->stackmade; ++i) {
            stack_entry &e = x->stack[i];
            e.e_argc = 0;
            if (e.e_capacity > k_entry_kept) {
                if (auto *p = static_cast<t_atom *>(
                        sysmem_resizeptr(e.e_argv, k_entry_initial * static_cast<t_ptr_size>(sizeof(t_atom))))) {
                    e.e_argv = p;
                    e.e_capacity = k_entry_initial;
                }
            }
        }
    }
    if (x->tokencap > k_token_initial) {
        sysmem_freeptr(x->token);
        x->token = nullptr;
        x->tokencap = 0;
    }
    x->tokenlen = 0;
    sysmem_freeptr(x->sizing);
    x->sizing = nullptr;
}

void fail(jsonreader *x, int32_t recorded)
{
    x->error = ERR_FAILED;
    x->state = recorded;
}

// What a failed action records: the action for a byte that does not fit
// the open container, an error for lack of memory or depth.
constexpr int32_t failure_of(int32_t outcome, int32_t action)
{
    return outcome == k_mismatch ? action : ACT_ERROR;
}

// The states whose bytes go into the token.
constexpr std::array<bool, NSTATES> make_collecting()
{
    std::array<bool, NSTATES> r{};
    for (int32_t s = 0; s < NSTATES; ++s)
        r[s] = s == ST_STRING || is_number_state(s);
    return r;
}
constexpr std::array<bool, NSTATES> collecting = make_collecting();

// The token state each byte starts from the value state, 0 (the start
// state, which collects nothing) for the bytes that start no token.
constexpr std::array<uint8_t, 256> make_value_token_start()
{
    std::array<uint8_t, 256> r{};
    for (int b = 0; b < 256; ++b) {
        const int32_t w = byte_transitions[ST_VALUE][b];
        r[b] = w >= 0 && collecting[w] ? static_cast<uint8_t>(w) : 0;
    }
    return r;
}
constexpr std::array<uint8_t, 256> value_token_start = make_value_token_start();
static_assert(!collecting[0]);

// The states in which a quote starts a string.
constexpr std::array<bool, NSTATES> make_quote_starts_string()
{
    std::array<bool, NSTATES> r{};
    for (int32_t s = 0; s < NSTATES; ++s)
        r[s] = byte_transitions[s]['"'] == ST_STRING;
    return r;
}
constexpr uint32_t quote_starts_string = state_bits(make_quote_starts_string());

// After a value only the comma takes the comma's action, so the loop
// looks for the byte.
static_assert([] {
    for (int b = 0; b < 256; ++b)
        if ((byte_transitions[ST_AFTER_VALUE][b] == ACT_COMMA) != (b == ','))
            return false;
    return true;
}());

// The states from which a byte into a collecting state starts a token:
// the others go on with one, a string's escape among them.
constexpr std::array<bool, NSTATES> make_starts_token()
{
    std::array<bool, NSTATES> r{};
    for (int32_t s = 0; s < NSTATES; ++s)
        r[s] = !collecting[s] && s != ST_ESCAPE && s != ST_HEX4;
    return r;
}
constexpr std::array<bool, NSTATES> starts_token = make_starts_token();
constexpr uint32_t starts_token_bits = state_bits(starts_token);
constexpr uint32_t collecting_bits = state_bits(collecting);
// The states that take blanks in runs neither collect nor have steps of
// their own, so a string after the blanks starts without the table's step.
static_assert([] {
    for (int32_t s = 0; s < NSTATES; ++s)
        if (white_run[s] && (collecting[s] || special_state[s]))
            return false;
    return true;
}());

// Whether the three bytes from p are the writer's " : ", in one load of
// four (the caller has the fourth).
[[gnu::always_inline]] inline bool spaced_colon(const unsigned char *p)
{
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr uint32_t want = little ? 0x00203A20u : 0x203A2000u;
    constexpr uint32_t mask = little ? 0x00FFFFFFu : 0xFFFFFF00u;
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return (w & mask) == want;
}

// The number or literal that ends in the state joins the open container.
[[gnu::always_inline]] inline bool value_end(jsonreader *x, int32_t state)
{
    t_atom a;
    if (is_number_state(state)) {
        a = number_atom(x, state);
    } else if (state == ST_NULL_END) {
        a.a_type = ATOM_NONE;
        a.a_w.w_obj = nullptr;
    } else {
        put_long(&a, state == ST_TRUE_END ? 1 : 0);
    }
    return entry_add(x->top, a);
}

// The byte loop; false when the parse failed. The position and the line
// count live in locals and reach the reader where the loop stops.
bool run(jsonreader *x)
{
    constexpr int32_t k_none = INT32_MIN;
    const auto *t = reinterpret_cast<const unsigned char *>(x->text);
    const t_atom_long length = x->length;
    t_atom_long column = x->column, line = x->line, linestart = x->linestart;
    int32_t state = ST_START;
    int32_t failure = k_none;
    t_atom_long pos = 0;
    // The first byte from p that is not a blank, the blanks counted.
    auto blanks_from = [&](t_atom_long p) __attribute__((always_inline)) {
        const t_atom_long from = p;
        while (p < length && blank[t[p]])
            ++p;
        column += p - from;
        return p;
    };
    // The value whose first byte may be at p, before which the blanks are
    // taken: a string or number starts there as the table's step from the
    // value state starts it; any other byte is left to the next step.
    auto value_from = [&](t_atom_long p) __attribute__((always_inline)) {
        pos = p - 1;
        if (p >= length)
            return;
        const int32_t w = value_token_start[t[p]];
        if (w == 0)
            return;
        ++column;
        x->tokenlen = 0;
        x->escaped = 0;
        if (t[p] != '"')
            x->token[x->tokenlen++] = static_cast<char>(t[p]);
        state = w;
        pos = p;
    };
    // The comma's action at pos, then in an array the value after it.
    auto comma = [&]() __attribute__((always_inline)) {
        state = act_comma(x);
        if (state < 0) {
            failure = failure_of(state, ACT_COMMA);
            return false;
        }
        if (state == ST_VALUE)
            value_from(blanks_from(pos + 1));
        return true;
    };
    for (; pos < length; ++pos) {
        if (state == ST_STRING) {
            // The bytes that stay in the string go to the token in one run,
            // sixteen at a time while the text and the token have room; the
            // high bytes the blocks stop at one by one, then blocks again.
            const t_atom_long room = x->tokencap - 8 - x->tokenlen;
            char *out = x->token + x->tokenlen;
            t_atom_long n = 0;
            bool closed = false; // a block stopped at the closing quote
            const t_atom_long last_block = std::min(length - pos, room) - 16;
            while (n <= last_block) {
                std::memcpy(out + n, t + pos + n, 16);
                if (uint32_t stops = string_stops(t + pos + n)) {
                    n += __builtin_ctz(stops);
                    closed = t[pos + n] == '"';
                    break;
                }
                n += 16;
            }
            while (!closed && pos + n < length && n < room && string_run[t[pos + n]]) {
                out[n] = static_cast<char>(t[pos + n]);
                ++n;
            }
            x->tokenlen += n;
            column += n;
            pos += n;
            if (!closed && pos >= length)
                break;
            // The closing quote, the commonest end of a run, goes to its
            // action at once, as the table sends it.
            if (closed || t[pos] == '"') {
                ++column;
                stack_entry *top = x->top;
                // A key whose entry holds nothing yet: its symbol becomes
                // the entry's one atom, and the colon's action needs only
                // to name it the key, as the two actions would.
                t_symbol *key = nullptr;
                int32_t next;
                if (top->e_mode == MODE_KEY && top->e_argc == 0) {
                    key = key_symbol(x);
                    put_sym(top->e_argv, key);
                    top->e_argc = 1;
                    next = ST_AFTER_KEY;
                } else {
                    next = act_quote(x);
                }
                if (next < 0) {
                    failure = failure_of(next, ACT_QUOTE);
                    break;
                }
                state = next;
                if (next == ST_AFTER_KEY) {
                    // The blanks, the colon and the blanks after a key,
                    // and the first byte of a string or number value, in
                    // one step; any other byte goes to the table as usual.
                    // The writer's " : ", one blank each side, takes one
                    // test.
                    const bool spaced = pos + 4 < length && spaced_colon(t + pos + 1);
                    t_atom_long p;
                    if (spaced) {
                        p = pos + 2;
                        ++column;
                    } else {
                        p = blanks_from(pos + 1);
                        pos = p - 1;
                        if (p >= length || byte_transitions[ST_AFTER_KEY][t[p]] != ACT_COLON)
                            continue;
                    }
                    ++column;
                    if (key) {
                        x->key = key;
                        top->e_mode = MODE_DICTVALUE;
                    } else if (act_colon(x) < 0) {
                        failure = ACT_COLON;
                        pos = p;
                        break;
                    }
                    state = ST_VALUE;
                    if (spaced) {
                        ++column;
                        p = pos + 4;
                        if (blank[t[p]])
                            p = blanks_from(p);
                    } else {
                        p = blanks_from(p + 1);
                    }
                    value_from(p);
                } else if (next == ST_AFTER_VALUE && pos + 1 < length &&
                           t[pos + 1] == ',') {
                    // The comma after a string value in the same step.
                    ++pos;
                    ++column;
                    if (!comma())
                        break;
                }
                continue;
            }
        } else if (t[pos] <= ' ' && (white_run_bits >> state & 1)) {
            // Blanks and line ends change nothing in these states but the
            // line count; a byte above the white ones ends the run at once. The commonest run, one space before a byte above
            // the white ones, in one step.
            if (t[pos] == ' ' && pos + 1 < length && t[pos + 1] > ' ') {
                ++pos;
                ++column;
            } else {
                // The commonest run with a line end, a line feed and the
                // indentation after it, in one step.
                if (t[pos] == '\n' && pos + 17 <= length && (pos == 0 || t[pos - 1] != '\r')) {
                    ++line;
                    linestart = pos;
                    const t_atom_long n = __builtin_ctz(~blanks_of(t + pos + 1));
                    column = 1 + n;
                    pos += 1 + n;
                }
                // Anything more, one byte at a time.
                if (pos >= length || t[pos] <= ' ') {
                    for (; pos < length && t[pos] <= ' '; ++pos) {
                        const unsigned char c = t[pos];
                        if (blank[c]) {
                            // The run of blanks in one step where the text
                            // holds sixteen bytes from it.
                            if (pos + 16 <= length) {
                                const t_atom_long n = __builtin_ctz(~blanks_of(t + pos));
                                pos += n - 1;
                                column += n;
                            } else {
                                ++column;
                            }
                            continue;
                        }
                        if (c != '\n' && c != '\r')
                            break;
                        linestart = pos;
                        column = 1;
                        if (c == '\r' || pos == 0 || t[pos - 1] != '\r')
                            ++line;
                        // The indentation that follows a line end, in one step.
                        if (pos + 17 <= length) {
                            const t_atom_long n = __builtin_ctz(~blanks_of(t + pos + 1));
                            pos += n;
                            column += n;
                        }
                    }
                    if (pos >= length)
                        break;
                }
            }
            // A key or string value after the blanks starts at once, as
            // the table's step starts it.
            if (t[pos] == '"' && (quote_starts_string >> state & 1)) {
                ++column;
                x->tokenlen = 0;
                x->escaped = 0;
                state = ST_STRING;
                continue;
            }
        } else if (state == ST_INTEGER || state == ST_FRACTION || state == ST_EXPONENT_DIGITS || state == ST_ZERO) {
            // Digits stay in these states but a lone zero's and join the
            // token; the point of a decimal and the digits after it join it
            // in the same step.
            // The token's length lives in a register meanwhile: the bytes
            // stored could otherwise be the reader's own.
            char *const out = x->token;
            const t_atom_long room = x->tokencap - 8;
            t_atom_long len = x->tokenlen;
            const t_atom_long from = pos;
            // The digits' integer and the point's place are kept as the
            // bytes go in, for short_value at a comma; the bytes of an
            // exponent make a value no one reads. The token starts with a
            // minus or a digit, and most come here with that byte alone.
            uint64_t m = out[0] == '-' ? 0 : static_cast<unsigned>(out[0] - '0');
            t_atom_long point = len;
            for (t_atom_long k = 1; k < len; ++k) {
                if (out[k] == '.')
                    point = k;
                else
                    m = m * 10 + static_cast<unsigned>(out[k] - '0');
            }
            auto digits = [&] {
                while (pos < length && t[pos] >= '0' && t[pos] <= '9' && len < room) {
                    m = m * 10 + static_cast<unsigned>(t[pos] - '0');
                    out[len++] = static_cast<char>(t[pos++]);
                }
            };
            if (state != ST_ZERO)
                digits();
            if (state == ST_INTEGER && pos < length && t[pos] == '.' && len < room) {
                point = len;
                out[len++] = '.';
                ++pos;
                state = ST_FRACTION;
                digits();
            }
            x->tokenlen = len;
            column += pos - from;
            if (pos >= length)
                break;
            const int32_t after = byte_transitions[state][t[pos]];
            if (after == ACT_COMMA || (after == ST_AFTER_VALUE && blank[t[pos]])) {
                // The comma or blank that ends the number, and after a
                // comma in an array the blanks and the next value's first
                // byte, in the same step.
                ++column;
                t_atom a;
                const bool negative = out[0] == '-';
                if (!short_value(m, len - negative, len - point - 1, negative, state, &a))
                    a = long_number(x, state);
                if (!entry_add(x->top, a)) {
                    failure = ACT_ERROR;
                    break;
                }
                if (after == ACT_COMMA) {
                    if (!comma())
                        break;
                    continue;
                }
                // A byte above the white ones after the blank takes the
                // table's step below, as the next turn would give it.
                state = ST_AFTER_VALUE;
                if (pos + 1 >= length || t[pos + 1] <= ' ')
                    continue;
                ++pos;
            }
        }
        const unsigned char b = t[pos];
        ++column;
        int32_t w = byte_transitions[state][b];
        if (w <= K_IGNORED) {
            if (w == K_NUL)
                break;
            if (w == K_IGNORED)
                continue;
            int32_t cls = C_WHITE;
            if (w == K_HIGH) {
                cls = high_byte_class(t, pos);
            } else {
                linestart = pos;
                column = 1;
                if (b == '\r' || pos == 0 || t[pos - 1] != '\r')
                    ++line;
            }
            w = state_transition_table[state][cls];
        }
        // Numbers, literals and escapes have steps of their own; the
        // structural bytes between tokens pass one test instead. A failing
        // byte leaves the escape's value unused.
        if (special_state_bits >> state & 1) {
            if (is_number_state(state) || w == ST_AFTER_VALUE) {
                if (!is_number_state(w) && !value_end(x, state)) {
                    failure = ACT_ERROR;
                    break;
                }
            } else if (state == ST_ESCAPE) {
                if (w == ST_HEX1)
                    x->hexvalue = 0;
            } else if (state >= ST_HEX1 && state <= ST_HEX4) {
                x->hexvalue = (x->hexvalue << 4) | hex_digit(b);
            }
        }
        if (w < 0) {
            if (w == ACT_ERROR) {
                bool complete = state == ST_AFTER_VALUE && x->top && x->top->e_mode == MODE_DONE;
                failure = complete ? ACT_ERROR : state;
                break;
            }
            x->position = pos; // the sizing scan starts here
            int32_t next = perform(x, w);
            if (next < 0) {
                failure = failure_of(next, w);
                break;
            }
            w = next;
            if (w == ST_AFTER_VALUE && pos + 1 < length && t[pos + 1] == ',') {
                // The comma after a closed container in the same step.
                ++pos;
                ++column;
                if (!comma())
                    break;
                continue;
            }
        }
        const bool collects = collecting_bits >> w & 1;
        if (collects && (starts_token_bits >> state & 1)) {
            // A string or number starts: the token buffer always has room
            // for its first byte.
            x->tokenlen = 0;
            x->escaped = 0;
            if (b != '"')
                x->token[x->tokenlen++] = static_cast<char>(b);
        } else if (collects && !collect(x, state, b)) {
            failure = ACT_ERROR;
            break;
        }
        state = w;
    }
    x->column = column;
    x->line = line;
    x->linestart = linestart;
    x->position = pos;
    if (failure != k_none) {
        fail(x, failure);
        return false;
    }
    x->state = state;
    return true;
}

// Everything in the text up to and including the failing byte, from 64
// bytes before it, runs of white space shown as one space.
void error_context(const jsonreader *x, const char *text, char *out, size_t size)
{
    size_t n = 0;
    out[0] = '\0';
    if (!text || size == 0)
        return;
    // A text cut short stopped past its last byte.
    const size_t limit = static_cast<size_t>(std::min(x->position + 1, std::max<t_atom_long>(x->length, 0)));
    size_t end = strnlen(text, limit);
    size_t begin = x->position > k_context_before ? static_cast<size_t>(x->position - k_context_before) : 0;
    bool in_white = false;
    for (size_t i = begin; i < end && n + 1 < size; ++i) {
        char c = text[i];
        bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (white && in_white)
            continue;
        in_white = white;
        out[n++] = white ? ' ' : c;
    }
    out[n] = '\0';
}

void state_message(const jsonreader *x, char *buf, size_t size)
{
    const int32_t mode = x->finalmode;
    const char *word = mode >= 0 && mode < 10 ? s_json_err_sring[mode] : "unknown";
    const char *key = x->key && x->key->s_name ? x->key->s_name : "<unknown>";
    const int32_t s = x->state;
    if (s == 0)
        std::snprintf(buf, size, "parsing object, possible missing initial '{' character");
    else if (s == 1)
        std::snprintf(buf, size, "parsing object");
    else if (s == 2)
        std::snprintf(buf, size, "parsing array");
    else if (s == 3 || s == 4)
        std::snprintf(buf, size, mode == MODE_KEY ? "parsing key, possible missing quote"
                                                  : "parsing string, possible missing quote");
    else if (s >= 5 && s <= 8)
        std::snprintf(buf, size, "parsing unicode escape");
    else if (s == 9 && mode == MODE_DICTVALUE)
        std::snprintf(buf, size, "',' or '}' character expected after value for key '%s'", key);
    else if (s == 9 && mode == MODE_ARRAY)
        std::snprintf(buf, size, "',' or ']' character expected in array");
    else if (s == 9)
        std::snprintf(buf, size, "',' or ']' or '}' character expected");
    else if (s >= 10 && s <= 16)
        std::snprintf(buf, size, "parsing boolean");
    else if (s >= 17 && s <= 19)
        std::snprintf(buf, size, "parsing null");
    else if (s >= 20 && s <= 26)
        std::snprintf(buf, size, "parsing number");
    else if (s == 27)
        std::snprintf(buf, size, mode == MODE_DICTVALUE || mode == MODE_KEY ? "':' character expected after key"
                                                                           : "':' character expected");
    else if (s == 28 && mode == MODE_DICTVALUE)
        std::snprintf(buf, size, "value expected for key '%s'", key);
    else if (s == 28 && mode == MODE_ARRAY)
        std::snprintf(buf, size, "value expected in array, possible extra comma or missing ']'");
    else if (s == 28)
        std::snprintf(buf, size, "value expected, possible extra comma");
    else if (s == 29)
        std::snprintf(buf, size, "key expected, possible extra comma or missing '}'");
    else if (s == -9)
        std::snprintf(buf, size, "'}' character unexpected (empty)");
    else if (s == -8)
        std::snprintf(buf, size, "'{' character unexpected");
    else if (s == -7)
        std::snprintf(buf, size, "'}' character unexpected");
    else if (s == -6)
        std::snprintf(buf, size, "'[' character unexpected");
    else if (s == -5)
        std::snprintf(buf, size, "']' character unexpected");
    else if (s == -4)
        std::snprintf(buf, size, "'\"' character unexpected");
    else if (s == -3)
        std::snprintf(buf, size, "',' character unexpected");
    else if (s == -2)
        std::snprintf(buf, size, "':' character unexpected");
    else if (s == -1 && mode == MODE_DICTVALUE)
        std::snprintf(buf, size, "syntax error in value for key '%s'", key);
    else if (s == -1)
        std::snprintf(buf, size, "syntax error in %s", word);
    else
        std::snprintf(buf, size, "state=%d", static_cast<int>(s));
}

// jsonreader_parse_len's body; checking, it makes nothing and the result
// is a null object for a dictionary, none for anything else.
t_zov_err parse_text(jsonreader *x, const char *text, long length, t_atom *result, bool checking)
{
    result->a_type = ATOM_NONE;
    result->a_w.w_obj = nullptr;
    parse_reset(x, text, length > 0 ? length : 0);
    x->checking = checking ? 1 : 0;

    if (!x->token) {
        x->token = static_cast<char *>(sysmem_newptr(k_token_initial));
        x->tokencap = x->token ? k_token_initial : 0;
    }
    bool ok = x->token && push(x, MODE_DONE);
    if (!ok)
        fail(x, ACT_ERROR);
    else
        ok = run(x);

    if (ok && x->state == ST_AFTER_VALUE && x->top && x->top->e_mode == MODE_DONE) {
        stack_entry *done = x->top;
        if (done->e_argc != 1)
            post("jsonreader_parse: done but e->s_argc != 1");
        if (done->e_argc >= 1) {
            *result = done->e_argv[0];
            done->e_argv[0].a_type = ATOM_NONE;
            done->e_argv[0].a_w.w_obj = nullptr;
        }
    }
    // A cut-off text leaves open containers: they go with the stack.
    if (result->a_type == ATOM_NONE) {
        x->discarding = 1;
        x->unfinished = x->error == 0;
    }
    parse_end(x);
    x->discarding = 0;
    x->checking = 0;
    return x->error;
}

void make_classes()
{
    t_class *c = class_new("jsonreader", fn_cast<method>(jsonreader_new), fn_cast<method>(jsonreader_free),
                           sizeof(jsonreader), nullptr, ATOM_PRIVATE, 0);
    t_class *ec = class_new("jsonreader_stack_entry", fn_cast<method>(jsonreader_stack_entry_new),
                            fn_cast<method>(jsonreader_stack_entry_free), sizeof(stack_entry), nullptr,
                            ATOM_PRIVATE, 0);
    if (!c || !ec)
        return;
    ec->c_small = 1;
    class_addmethod(c, fn_cast<method>(jsonreader_parse), "parse", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsonreader_parse_len), "parse_len", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsonreader_errorstring), "errorstring", ATOM_PRIVATE, 0);
    t_symbol *nobox = gensym("nobox");
    class_register(nobox, ec);
    class_register(nobox, c);
    s_stack_entry_class = ec;
    s_jsonreader_class = c;
}

} // namespace

extern "C" {

void jsonreader_initclass(void)
{
    std::call_once(s_class_once, make_classes);
}

t_jsonreader *jsonreader_new(void)
{
    jsonreader_initclass();
    return static_cast<jsonreader *>(object_alloc(s_jsonreader_class));
}

void jsonreader_free(t_jsonreader *x)
{
    if (!x)
        return;
    x->discarding = 1;
    parse_end(x);
    parse_release(x);
}

t_zov_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom *result)
{
    if (!x || !text || !result)
        return ERR_FAILED;
    return jsonreader_parse_len(x, text, static_cast<long>(std::strlen(text)), result);
}

t_zov_err jsonreader_parse_len(t_jsonreader *x, const char *text, long length, t_atom *result)
{
    if (!x || !text || !result)
        return ERR_FAILED;
    return parse_text(x, text, length, result, false);
}

t_zov_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *out)
{
    if (!x || !out)
        return ERR_FAILED;
    // A text cut short is explained like a failure: where it stopped and why.
    if (x->error == 0 && !x->unfinished) {
        std::snprintf(out, k_errorstring_size, "error: none");
        return ERR_NONE;
    }
    char message[k_errorstring_size];
    char context[k_context_before + 2];
    state_message(x, message, sizeof message);
    error_context(x, text, context, sizeof context);
    // Long keys are cut at the buffer's end.
    if (std::snprintf(out, k_errorstring_size, "%s: line=%ld, char=%ld, text='...%s'", message,
                      static_cast<long>(x->line), static_cast<long>(x->column), context) < 0)
        out[0] = '\0';
    return ERR_NONE;
}

const char *json_skipobject(const char *text)
{
    if (!text || *text != '{')
        return nullptr;
    long depth = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '"') {
            p = std::strchr(p + 1, '"');
            if (!p)
                return nullptr;
        } else if (*p == '{') {
            ++depth;
        } else if (*p == '}' && --depth == 0) {
            return p;
        }
    }
    return nullptr;
}

}

t_zov_err jsonreader_check_len(t_jsonreader *x, const char *text, long length)
{
    if (!x || !text)
        return ERR_FAILED;
    t_atom result;
    const t_zov_err err = parse_text(x, text, length, &result, true);
    return err == ERR_NONE && result.a_type == ATOM_OBJECT ? ERR_NONE : ERR_FAILED;
}
