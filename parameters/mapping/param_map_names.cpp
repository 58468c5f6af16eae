// Machine and readable names of MIDI and key mapping sources, and the
// special-key tables. Every field read from a name is bounded: names come
// from files as well as from the event entries.
#include "parameters/mapping/param_map_internal.h"

#include "platform/keycodes/key_layout.h"
#include "zov/hashtab.h"
#include "zov/symbol.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kNoCode = 0xffff;

hashtab *s_name_to_code = nullptr;
hashtab *s_code_to_name = nullptr;

struct midi_type {
    const char *prefix;
    const char *word;
};
constexpr midi_type kMidiTypes[] = {{"CC", "ctrl"}, {"CC14", "ctrl14"}, {"NOTE", "note"}, {"BEND", "bend"}};

struct control_char {
    long code;
    const char *name;
};
constexpr control_char kControlChars[] = {{10, "<enter>"}, {13, "<return>"}, {27, "<esc>"},
                                          {28, "<left>"},  {29, "<right>"},  {30, "<up>"},
                                          {31, "<down>"},  {32, "<space>"},  {127, "<backspace>"}};

t_symbol *code_symbol(long code)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", code);
    return gensym(buf);
}

// UTF-8 of one code point; empty for a value that is none.
std::string utf8_of(unsigned long cp)
{
    std::string out;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The first code point of a UTF-8 text, or kNoCode.
long first_code_point(const char *s)
{
    auto *u = reinterpret_cast<const unsigned char *>(s);
    if (!u || !u[0])
        return kNoCode;
    if (u[0] < 0x80)
        return u[0];
    int n = u[0] >= 0xF0 ? 3 : u[0] >= 0xE0 ? 2 : u[0] >= 0xC0 ? 1 : -1;
    if (n < 0)
        return kNoCode;
    long cp = u[0] & (0x3F >> n);
    for (int i = 1; i <= n; ++i) {
        if ((u[i] & 0xC0) != 0x80)
            return kNoCode;
        cp = (cp << 6) | (u[i] & 0x3F);
    }
    return cp;
}


// A key description as the toolkit writes one ("shift + a", "ctrl+alt+x"):
// modifier words joined by "+", then one character. The modifiers come
// back in the stored form (1 command, 2 shift, 4 control, 8 option); false
// when the text names no key with at least one modifier.
bool parse_key_description(const char *text, long *modifiers, long *key)
{
    struct word {
        const char *name;
        long bit;
    };
    static const word kWords[] = {{"command", 1}, {"cmd", 1}, {"shift", 2}, {"ctrl", 4}, {"control", 4},
                                  {"alt", 8},     {"option", 8}};
    std::string s(text);
    std::vector<std::string> parts;
    size_t start = 0;
    // A "+" right after a separator is the key itself ("shift + +").
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || (s[i] == '+' && i > start && s.find_first_not_of(' ', start) < i)) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    for (std::string &p : parts) {
        const size_t a = p.find_first_not_of(' '), b = p.find_last_not_of(' ');
        p = a == std::string::npos ? std::string() : p.substr(a, b - a + 1);
    }
    if (parts.size() < 2)
        return false;
    long m = 0;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string lower = parts[i];
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const word *found = nullptr;
        for (const word &w : kWords)
            if (lower == w.name)
                found = &w;
        if (!found)
            return false;
        m |= found->bit;
    }
    const std::string &k = parts.back();
    const long c = first_code_point(k.c_str());
    if (c == kNoCode || k.size() != utf8_of(static_cast<unsigned long>(c)).size())
        return false;
    *modifiers = m & 0xf;
    // The layout's table holds what the keys give unshifted.
    *key = c < 0x80 ? std::tolower(static_cast<int>(c)) : c;
    return true;
}

// The stored key code whose key gives the character on the current layout.
long keycode_of_char(long c)
{
    const std::string u = utf8_of(static_cast<unsigned long>(c));
    for (long code = 0; code < 128; ++code)
        if (const char *t = getStringForKey(code); t && u == t)
            return code;
    return kNoCode;
}
}

void param_map_names_init()
{
    if (s_name_to_code)
        return;
    s_name_to_code = hashtab_new(0);
    s_code_to_name = hashtab_new(0);
    hashtab_flags(s_name_to_code, CONTAINER_FLAG_DATA);
    hashtab_flags(s_code_to_name, CONTAINER_FLAG_DATA);
    std::string names[] = {"<space>", "<esc>",    "<return>",   "<tab>",  "<delete>", "<backspace>",
                           "<insert>", "<up>",    "<down>",     "<left>", "<right>",  "<pageup>",
                           "<pagedown>", "<home>", "<end>"};
    long code = -2;
    auto enter = [](const std::string &name, long c) {
        hashtab_storelong(s_name_to_code, gensym(name.c_str()), c);
        hashtab_storesym(s_code_to_name, code_symbol(c), gensym(name.c_str()));
    };
    for (const std::string &n : names)
        enter(n, code--);
    for (int i = 1; i <= 16; ++i)
        enter("<fn" + std::to_string(i) + ">", code--);
    for (int i = 0; i <= 9; ++i)
        enter("<numpad" + std::to_string(i) + ">", code--);
    for (const char *n : {"<numpad_add>", "<numpad_subtract>", "<numpad_multiply>", "<numpad_divide>",
                          "<numpad_separator>", "<numpad_decimalpoint>", "<numpad_equals>", "<numpad_delete>",
                          "<numpad_playpause>", "<numpad_stop>"})
        enter(n, code--);
    enter("<numpad_prevtrack>", -54);
    enter("<numpad_nextrack>", -53);
}

extern "C" {

t_symbol *parameter_map_source_midi_getreadablename_type(t_symbol *srcname, const char *prefix, const char *type)
{
    if (!srcname || !prefix || !type)
        return nullptr;
    bool bend = !std::strcmp(type, "bend");
    char pattern[96];
    if (bend)
        std::snprintf(pattern, sizeof pattern, "%s.%%ld.chan.%%ld.port.midi", type);
    else
        std::snprintf(pattern, sizeof pattern, "%%ld.%s.%%ld.chan.%%ld.port.midi", type);
    long a = 0, b = 0, c = 0;
    int n = bend ? std::sscanf(srcname->s_name, pattern, &a, &b) : std::sscanf(srcname->s_name, pattern, &a, &b, &c);
    char out[256];
    if (bend && n == 1)
        std::snprintf(out, sizeof out, "%s/%ld", prefix, a + 1);
    else if (bend && n == 2)
        std::snprintf(out, sizeof out, "%s/%ld/%c", prefix, a + 1, static_cast<char>((97 + (b - 1)) % 256));
    else if (!bend && n == 2)
        std::snprintf(out, sizeof out, "%s#%ld/%ld", prefix, a, b + 1);
    else if (!bend && n == 3)
        std::snprintf(out, sizeof out, "%s#%ld/%ld/%c", prefix, a, b + 1, static_cast<char>((97 + (c - 1)) % 256));
    else
        return nullptr;
    return gensym(out);
}

t_symbol *parameter_map_source_midi_getreadablename(t_object *, t_symbol *srcname)
{
    for (const midi_type &t : kMidiTypes)
        if (t_symbol *s = parameter_map_source_midi_getreadablename_type(srcname, t.prefix, t.word))
            return s;
    return nullptr;
}

t_symbol *parameter_map_source_midi_setreadablename_type(t_symbol *readable, const char *prefix, const char *type)
{
    if (!readable || !prefix || !type)
        return nullptr;
    bool bend = !std::strcmp(type, "bend");
    char pattern[96];
    std::snprintf(pattern, sizeof pattern, bend ? "%s/%%ld/%%c" : "%s#%%ld/%%ld/%%c", prefix);
    long num = 0, chan = 0;
    char letter = 0;
    char out[256];
    if (bend) {
        int n = std::sscanf(readable->s_name, pattern, &chan, &letter);
        if (n >= 1 && chan >= 1 && chan <= 320) {
            if (n == 1)
                std::snprintf(out, sizeof out, "%s.%ld.chan.midi", type, chan - 1);
            else if (letter >= 'a' && letter <= 'z')
                std::snprintf(out, sizeof out, "%s.%ld.chan.%d.port.midi", type, chan - 1, letter - 96);
            else
                return nullptr;
            return gensym(out);
        }
        if (!std::strncmp(readable->s_name, "bend", 4)) {
            std::snprintf(out, sizeof out, "%s.0.chan.midi", type);
            return gensym(out);
        }
        return nullptr;
    }
    int n = std::sscanf(readable->s_name, pattern, &num, &chan, &letter);
    if (n < 1 || static_cast<unsigned long>(num) >= 128)
        return nullptr;
    if (n == 1) {
        std::snprintf(out, sizeof out, "%ld.%s.0.chan.midi", num, type);
        return gensym(out);
    }
    if (chan < 1 || chan > 320)
        return nullptr;
    if (n == 2)
        std::snprintf(out, sizeof out, "%ld.%s.%ld.chan.midi", num, type, chan - 1);
    else if (letter >= 'a' && letter <= 'z')
        std::snprintf(out, sizeof out, "%ld.%s.%ld.chan.%d.port.midi", num, type, chan - 1, letter - 96);
    else
        return nullptr;
    return gensym(out);
}

t_symbol *parameter_map_source_midi_setreadablename(t_object *, t_symbol *readable)
{
    for (const midi_type &t : kMidiTypes)
        if (t_symbol *s = parameter_map_source_midi_setreadablename_type(readable, t.prefix, t.word))
            return s;
    return nullptr;
}

long parameter_map_source_midi_isequal(t_object *, t_symbol *a, t_symbol *b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    long na = 0, ca = 0, nb = 0, cb = 0;
    char end = 0;
    if (std::sscanf(a->s_name, "%ld.ctrl14.%ld%c", &na, &ca, &end) != 3 || end != '.')
        return 0;
    end = 0;
    if (std::sscanf(b->s_name, "%ld.ctrl.%ld%c", &nb, &cb, &end) != 3 || end != '.')
        return 0;
    return na == nb && ca == cb ? 1 : 0;
}

t_symbol *parameter_map_source_key_readablesym(const char *utf8)
{
    if (!utf8)
        return gensym("");
    auto first = static_cast<unsigned char>(utf8[0]);
    for (const control_char &c : kControlChars)
        if (first == c.code)
            return gensym(c.name);
    return gensym(utf8);
}

long parameter_map_source_key_fromreadablesym(t_symbol *name)
{
    if (!name)
        return kNoCode;
    for (const control_char &c : kControlChars)
        if (!std::strcmp(name->s_name, c.name))
            return c.code;
    return kNoCode;
}

long parameter_map_source_keycode_fromreadablesym(t_symbol *name)
{
    t_atom_long code = 0;
    if (!name || !s_name_to_code || hashtab_lookuplong(s_name_to_code, name, &code) != ERR_NONE)
        return kNoCode;
    return static_cast<long>(code);
}

t_symbol *parameter_map_source_keycode_readablesym(t_atom_long code, t_atom_long modifiers)
{
    t_symbol *name = gensym("");
    if (code < 0) {
        t_symbol *found = nullptr;
        if (s_code_to_name && hashtab_lookupsym(s_code_to_name, code_symbol(static_cast<long>(code)), &found) ==
                                  ERR_NONE && found)
            name = found;
    } else if (const char *text = getStringForKey(static_cast<long>(code))) {
        name = gensym(text);
    } else {
        std::string u = utf8_of(static_cast<unsigned long>(code));
        if (!u.empty())
            name = parameter_map_source_key_readablesym(u.c_str());
    }
    if (!modifiers)
        return name;
    char prefix[256] = "";
    struct bit {
        long mask;
        const char *text;
    };
    for (const bit &b : {bit{1, "Cmd+"}, bit{2, "Shift+"}, bit{4, "Ctrl+"}, bit{8, "Alt+"}})
        if (modifiers & b.mask)
            std::strncat(prefix, b.text, sizeof prefix - std::strlen(prefix) - 1);
    std::string joined = std::string(prefix) + name->s_name;
    return gensym(joined.c_str());
}

t_symbol *parameter_map_source_key_getreadablename(t_object *, t_symbol *srcname)
{
    if (!srcname)
        return gensym("");
    t_symbol *result = nullptr;
    long a = 0, b = 0;
    char word[64] = "", word2[64] = "", last[64] = "";
    if (std::sscanf(srcname->s_name, "%ld.%63[^.].%63s", &a, word, last) == 3 && !std::strcmp(last, "key")) {
        if (!std::strcmp(word, "char")) {
            std::string u = utf8_of(static_cast<unsigned long>(a));
            result = u.empty() ? nullptr : parameter_map_source_key_readablesym(u.c_str());
        } else if (!std::strcmp(word, "code")) {
            if ((a >= 65 && a <= 90) || (a >= 97 && a <= 122)) {
                char letter[2] = {static_cast<char>(a), 0};
                result = gensym(letter);
            } else {
                t_symbol *found = nullptr;
                result = s_code_to_name && hashtab_lookupsym(s_code_to_name, code_symbol(a), &found) == ERR_NONE &&
                                 found
                             ? found
                             : gensym("");
            }
        } else {
            result = srcname;
        }
    } else if (std::sscanf(srcname->s_name, "%ld.%63[^.].%ld.%63[^.].%63s", &a, word, &b, word2, last) == 5 &&
               !std::strcmp(word, "modifiers") && !std::strcmp(word2, "code") && !std::strcmp(last, "key")) {
        result = parameter_map_source_keycode_readablesym(b, a);
    }
    if (!result || !result->s_name[0])
        return srcname;
    return result;
}

t_symbol *parameter_map_source_key_setreadablename(t_object *, t_symbol *readable)
{
    if (!readable || !readable->s_name[0])
        return nullptr;
    char out[512];
    long code = parameter_map_source_keycode_fromreadablesym(readable);
    if (code != kNoCode) {
        std::snprintf(out, sizeof out, "0.modifiers.%ld.code.key", code);
        return gensym(out);
    }
    code = parameter_map_source_key_fromreadablesym(readable);
    if (code != kNoCode) {
        std::snprintf(out, sizeof out, "%ld.char.key", code);
        return gensym(out);
    }
    long modifiers = 0, key = 0;
    if (parse_key_description(readable->s_name, &modifiers, &key)) {
        const long k = keycode_of_char(key);
        if (k == kNoCode)
            return gensym("0.char.key");
        std::snprintf(out, sizeof out, "%ld.modifiers.%ld.code.key", modifiers, k);
        return gensym(out);
    }
    // The first character whole: a character outside the basic plane keeps
    // its code point rather than a lone surrogate no key event carries.
    code = first_code_point(readable->s_name);
    if (code == kNoCode)
        return nullptr;
    std::snprintf(out, sizeof out, "%ld.char.key", code);
    return gensym(out);
}

}

extern "C" void parameter_map_source_key_register_window(t_class *c)
{
    if (c)
        class_addmethod(c, fn_cast<method>(parameter_map_source_key_setreadablename), "setreadablename",
                        ATOM_PRIVATE, 0);
}
