// Dictionary message syntax: key paths, the conversion of atoms for
// storing, the relaxed text syntax and its JSON, atoms read as values and
// dictionaries written as atoms, type names and template matching.
#include "objects/data/dict_syntax.h"
#include "objects/data/value_kind.h"
#include "objects/data/wrappers.h"

#include "zov/dictionary_text.h"
#include "zov/json.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace dataobj;

namespace dataobj {

// Translates between messages, relaxed text, JSON and dictionaries. Relaxed text such as "a : 1 b
// : 2" is split by tokenize, written as JSON by jsonfromstring_validate and parsed by parse_json;
// atoms first become relaxed text. The way back, write_dictionary_atoms, quotes lone braces and
// colons so that they read as text again. Key paths and template matching work on finished
// dictionaries. t_silent is kept per thread and mutes the error that key_parse posts for a missing
// dictionary.
thread_local char t_silent = 0;

}

namespace {

// Longer key paths are cut to this many characters.
constexpr size_t kMaxKey = 2047;

struct token {
    std::string text;
    // Tells a brace or colon that was typed in quotes, and is text, from one that gives structure.
    bool quoted = false;
};

bool is_structure(const token &t, const char *what)
{
    return !t.quoted && t.text == what;
}

// Splits at spaces, braces and colons outside quotes: "a : {b : 1}" gives a, :, {, b, :, 1, }.
// Braces and colons are tokens of their own even without spaces around them.
std::vector<token> tokenize(const char *text)
{
    std::vector<token> out;
    std::string cur;
    bool in_quotes = false;
    // Runs of spaces give no empty tokens. A quoted empty string is still a token, as the closing
    // quote pushes it directly.
    auto flush = [&] {
        if (!cur.empty())
            out.push_back({cur, false});
        cur.clear();
    };
    for (const char *p = text; *p; ++p) {
        const char c = *p;
        if (in_quotes) {
            if (c == '"') {
                out.push_back({cur, true});
                cur.clear();
                in_quotes = false;
            } else if (c == ':' && p[1] == '"' && !cur.empty()) {
                // A quoted key may carry its colon.
                out.push_back({cur, true});
                // For "key:" in quotes this gives the text key and a structural colon; the step
                // over the next character skips the closing quote.
                out.push_back({":", false});
                cur.clear();
                in_quotes = false;
                ++p;
            } else {
                cur += c;
            }
            continue;
        }
        if (c == ' ') {
            flush();
        } else if (c == '{' || c == '}' || c == ':') {
            flush();
            out.push_back({std::string(1, c), false});
        } else if (c == '"') {
            flush();
            in_quotes = true;
        } else {
            cur += c;
        }
    }
    // A quote that is never closed takes the rest of the text as one quoted token.
    if (in_quotes)
        out.push_back({cur, true});
    else
        flush();
    // A quoted brace or colon gets its quotes back inside the text. The writers then copy it
    // unchanged, and it stays text when a group is joined and split again.
    for (token &t : out)
        if (t.quoted && (t.text == "{" || t.text == "}" || t.text == ":"))
            t.text = "\"" + t.text + "\"";
    return out;
}

bool wrapped_in_quotes(const std::string &s)
{
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}

// Digits with an optional leading "-" and, when dot_ok, at most one ".".
bool is_plain_number(const std::string &s, bool dot_ok)
{
    // A lone "-" is not taken as a sign and then fails as a non-digit. "-5" passes, "1.5" needs
    // dot_ok, and "." fails for want of a digit.
    size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
    bool digit = false;
    bool dot = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i])))
            digit = true;
        else if (dot_ok && s[i] == '.' && !dot)
            dot = true;
        else
            return false;
    }
    return digit;
}

bool reads_as_float(const std::string &s)
{
    // A dot is required: "1.5e3" is a float here, "1e3" is not.
    if (s.find('.') == std::string::npos || s.find(' ') != std::string::npos || s.find('"') != std::string::npos)
        return false;
    double v = 0;
    int used = 0;
    // The whole text must be used up, so "1.5x" does not count.
    return std::sscanf(s.c_str(), "%lf%n", &v, &used) == 1 && static_cast<size_t>(used) == s.size();
}

void write_list_item(std::string &out, const token &t)
{
    const std::string &s = t.text;
    bool raw = false;
    // Already holds its own quotes, so it is not quoted a second time.
    if (wrapped_in_quotes(s)) {
        raw = true;
    } else if (!t.quoted) {
        if (is_plain_number(s, false)) {
            raw = true;
        } else {
            // Steps over the sign and leading digits; a hex digit right after them makes the item
            // text. "12a.5" is quoted, while "1.5e3" stops at the dot and is written as a number.
            size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            raw = !(i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) && reads_as_float(s);
        }
    }
    out += '\t';
    out += raw ? s : "\"" + s + "\"";
    // Items end in a two-character separator, and write_value cuts the last one off.
    out += ", ";
}

// The value tokens [b, e) form one brace group at depth 0: they begin with
// "{", end with "}", and no later "{" opens at depth 0 (a "}" at depth 0
// closes an enclosing group and changes nothing).
bool one_group(const std::vector<token> &t, size_t b, size_t e)
{
    if (e - b < 2 || !is_structure(t[b], "{") || !is_structure(t[e - 1], "}"))
        return false;
    // For "{ a } { b }" the depth is back at 0 when the second "{" comes, so this is a list and
    // not one group.
    long depth = 0;
    for (size_t i = b; i < e; ++i) {
        if (is_structure(t[i], "{")) {
            if (depth == 0 && i != b)
                return false;
            ++depth;
        } else if (is_structure(t[i], "}") && depth > 0) {
            --depth;
        }
    }
    return true;
}

void write_value(std::string &out, const std::vector<token> &t, size_t b, size_t e)
{
    // A key without a value gets "*", which matches anything when the dictionary serves as a
    // template.
    if (b >= e) {
        out += "\"*\",\n";
        return;
    }
    if (e - b == 1) {
        const token &v = t[b];
        // One token is a plain value without brackets. An unquoted number stays a number; other
        // words, true among them, become text.
        bool raw = wrapped_in_quotes(v.text) || (!v.quoted && is_plain_number(v.text, true));
        out += raw ? v.text : "\"" + v.text + "\"";
        out += ",\n";
        return;
    }
    if (one_group(t, b, e)) {
        std::string joined;
        for (size_t i = b; i < e; ++i) {
            if (!joined.empty())
                joined += ' ';
            // Joining loses the quotes that held a text with spaces together, so they are put back
            // before the group is split again.
            bool spaced = t[i].text.find(' ') != std::string::npos;
            joined += spaced ? "\"" + t[i].text + "\"" : t[i].text;
        }
        long n = 0;
        char *inner = nullptr;
        // The group is converted as a text of its own, which handles deeper nesting by recursion.
        jsonfromstring_validate(&n, &inner, joined.c_str(), false);
        out += inner ? inner : "{}";
        out += ", ";
        sysmem_freeptr(inner);
        return;
    }
    // Closing braces left over from an enclosing group are dropped. In "{a : 1 2}" the value
    // tokens are 1, 2 and }, and the list becomes 1 and 2.
    while (e > b && is_structure(t[e - 1], "}"))
        --e;
    // Counted after the braces are gone, so "1 }" is written as the single value 1 and not as a
    // list.
    const bool bracketed = e - b >= 2;
    if (bracketed)
        out += "[ ";
    for (size_t i = b; i < e; ++i)
        write_list_item(out, t[i]);
    if (e > b)
        out.erase(out.size() - 2);
    // Every form of value ends in a two-character separator, which lets jsonfromstring_validate
    // cut two characters after the last entry.
    out += bracketed ? " ],\n" : " ,\n";
}

char *copy_out(const std::string &s, long *size)
{
    // The block includes the closing zero, the reported size does not. The caller frees it with
    // sysmem_freeptr.
    auto *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(s.size() + 1)));
    if (block)
        std::memcpy(block, s.c_str(), s.size() + 1);
    if (size)
        *size = block ? static_cast<long>(s.size()) : 0;
    return block;
}

// Index and end of "[N]" ending a component, N a decimal of 0 or more.
bool has_plain_index(const std::string &c)
{
    // "a[3]" passes. "a[]" fails, as there must be at least one character between the brackets,
    // and so does "a[-1]", since digits alone are allowed.
    size_t open = c.rfind('[');
    if (c.empty() || c.back() != ']' || open == std::string::npos || open + 2 > c.size() - 1)
        return false;
    for (size_t i = open + 1; i < c.size() - 1; ++i)
        if (!std::isdigit(static_cast<unsigned char>(c[i])))
            return false;
    return true;
}

t_object *wrapped_copy(t_object *o)
{
    // A wrapper is replaced by a clone of the value it holds. The result is a new object, or null
    // when o is neither a wrapper nor a value.
    if (t_object *inner = wrapper_value(o))
        return object_clone(inner);
    if (kind_of(o) != kind::none)
        return object_clone(o);
    return nullptr;
}

// Declared ahead because values and dictionaries check each other by recursion.
long validate_values(long tc, t_atom *tv, long vc, t_atom *vv);

long validate_dicts(t_dictionary *templ, t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(templ, &n, &keys) != ERR_NONE)
        return 0;
    long ok = 1;
    // Walks the template's keys and stops at the first mismatch. Extra keys in d are not looked
    // at, and an empty template accepts any dictionary.
    for (long i = 0; i < n && ok; ++i) {
        long tc = 0;
        t_atom *tv = nullptr;
        long vc = 0;
        t_atom *vv = nullptr;
        dictionary_getatoms_ext(templ, keys[i], 0, &tc, &tv);
        // A key that is absent or has no values fails, even where the template holds "*".
        if (dictionary_getatoms_ext(d, keys[i], 0, &vc, &vv) != ERR_NONE || vc < 1)
            ok = 0;
        else
            ok = validate_values(tc, tv, vc, vv);
    }
    dictionary_freekeys(templ, n, keys);
    return ok;
}

long validate_values(long tc, t_atom *tv, long vc, t_atom *vv)
{
    if (tc < 1)
        return 1;
    // "*" as the first template atom accepts the value whatever its type and length.
    if (const char *t = text_of(tv); t && std::strcmp(t, "*") == 0)
        return 1;
    t_object *td = object_of(tv);
    t_object *vd = object_of(vv);
    if (tc == 1 && vc == 1 && kind_of(td) == kind::dictionary && kind_of(vd) == kind::dictionary)
        return validate_dicts(reinterpret_cast<t_dictionary *>(td), reinterpret_cast<t_dictionary *>(vd));
    // A value shorter than the template's is a mismatch.
    if (vc < tc)
        return 0;
    for (long i = 0; i < tc; ++i) {
        const t_atom &a = tv[i];
        const t_atom &b = vv[i];
        // Type and content must both agree, so the int 1 does not match the float 1.0.
        if (a.a_type == b.a_type && std::memcmp(&a.a_w, &b.a_w, sizeof a.a_w) == 0)
            continue;
        // Lets a string object match a symbol or another string object with the same text. Two
        // symbols were already settled by the comparison above.
        const bool texts = (a.a_type == ATOM_SYMBOL || kind_of(object_of(&a)) == kind::string) &&
                           (b.a_type == ATOM_SYMBOL || kind_of(object_of(&b)) == kind::string) &&
                           (a.a_type == ATOM_OBJECT || b.a_type == ATOM_OBJECT);
        if (texts && std::strcmp(text_of(&a), text_of(&b)) == 0)
            continue;
        return 0;
    }
    return 1;
}

t_symbol *rewrite_structure(t_symbol *s)
{
    if (s == gensym("{") || s == gensym("}") || s == gensym(":")) {
        // Room for quote, character, quote and closing zero: { becomes "{" with its quotes, which
        // tokenize reads as text.
        char text[4] = {'"', s->s_name[0], '"', 0};
        return gensym(text);
    }
    return s;
}

// Atoms in one sysmem block that grows by doubling. push_sym writes without a check, so fit must
// have made room first.
struct atom_buffer {
    t_atom *av = nullptr;
    long count = 0;
    long capacity = 0;

    bool fit(long more)
    {
        if (count + more <= capacity)
            return true;
        long cap = capacity > 0 ? capacity : 4;
        // With capacity 4, count 3 and 6 more, 9 are needed and the capacity goes 4, 8, 16.
        while (cap < count + more)
            cap *= 2;
        auto *grown = static_cast<t_atom *>(sysmem_resizeptr(av, static_cast<t_ptr_size>(cap) * sizeof(t_atom)));
        // On failure the old block, count and capacity stay as they were.
        if (!grown)
            return false;
        av = grown;
        capacity = cap;
        return true;
    }
    void push_sym(t_symbol *s) { atom_setsym(av + count++, s); }
};

// Appends the entries in key order. A dictionary with a = 1 and b holding c = 2 becomes: a : 1 b :
// { c : 2 }.
bool write_dictionary_atoms(t_dictionary *d, atom_buffer &b)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return false;
    bool ok = true;
    for (long i = 0; i < n && ok; ++i) {
        long vc = 0;
        t_atom *vv = nullptr;
        // A key without values is left out.
        if (dictionary_getatoms(d, keys[i], &vc, &vv) != ERR_NONE || vc < 1)
            continue;
        // Enough for the key, the colon, an opening brace and the values, so the pushes below need
        // no further check.
        if (!(ok = b.fit(vc + 4)))
            break;
        b.push_sym(keys[i]);
        b.push_sym(gensym(":"));
        t_object *first = object_of(vv);
        if (kind_of(first) == kind::dictionary) {
            b.push_sym(gensym("{"));
            // The recursion may have used up the room, so the closing brace asks for its own.
            ok = write_dictionary_atoms(reinterpret_cast<t_dictionary *>(first), b) && b.fit(1);
            if (ok)
                b.push_sym(gensym("}"));
            continue;
        }
        for (long j = 0; j < vc; ++j) {
            b.av[b.count] = vv[j];
            // A value that is itself a brace or colon would read back as structure, so it is
            // stored in quotes.
            if (vv[j].a_type == ATOM_SYMBOL)
                b.av[b.count].a_w.w_sym = rewrite_structure(vv[j].a_w.w_sym);
            ++b.count;
        }
    }
    dictionary_freekeys(d, n, keys);
    return ok;
}

// Atoms as relaxed text: symbols that hold a space or read as a number in
// double quotes, every symbol copied as it is (an already quoted one keeps
// its quotes unescaped, so that it reads back as text).
std::string relaxed_text(long ac, const t_atom *av)
{
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += ' ';
        if (av[i].a_type == ATOM_SYMBOL && av[i].a_w.w_sym) {
            const char *name = av[i].a_w.w_sym->s_name;
            char *end = nullptr;
            std::strtod(name, &end);
            // True when the whole name reads as a number. The symbol "12" must be quoted, or it
            // would come back as an int.
            const bool number = *name && end && *end == 0;
            if (number || std::strchr(name, ' '))
                out += std::string("\"") + name + "\"";
            else
                out += name;
            continue;
        }
        long size = 0;
        char *text = nullptr;
        atom_gettext(1, av + i, &size, &text, 0x280);
        out += text ? text : "";
        sysmem_freeptr(text);
    }
    return out;
}

t_zov_err parse_json(const char *text, t_atom *result, char *errorstring)
{
    // Gives the result a defined empty state, which the callers test when the parser delivers
    // nothing.
    atom_setobj(result, nullptr);
    result->a_type = ATOM_NONE;
    t_jsonreader *r = jsonreader_new();
    if (!r)
        return ERR_FAILED;
    t_zov_err err = jsonreader_parse(r, text, result);
    // A text cut short parses without an error and gives nothing: the
    // reader still explains where it stopped.
    if (errorstring && (err != ERR_NONE || result->a_type == ATOM_NONE))
        jsonreader_errorstring(r, text, errorstring);
    object_free(r);
    return err;
}

}

namespace dataobj {

t_symbol *atom_to_key(const t_atom *a)
{
    if (!a)
        return nullptr;
    // The int 5 and the symbol "5" lead to the same key.
    if (a->a_type == ATOM_LONG) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(a->a_w.w_long));
        return gensym(text);
    }
    const char *t = text_of(a);
    return t ? gensym(t) : nullptr;
}

t_zov_err key_parse(t_object *x, t_dictionary *d, const t_atom *akey, bool create, bool want_index,
                    parsed_key *out)
{
    t_symbol *whole = atom_to_key(akey);
    if (!whole || !d)
        return ERR_FAILED;
    std::string path = whole->s_name;
    if (path.size() > kMaxKey)
        path.resize(kMaxKey);
    std::vector<std::string> parts;
    // Splits at "::", so "a::b[2]" gives a and b[2]. A path without it gives one part.
    for (size_t at = 0;;) {
        size_t next = path.find("::", at);
        parts.push_back(path.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            break;
        at = next + 2;
    }
    t_dictionary *cur = d;
    // Goes down through all parts but the last, which stays as the key to look up in the
    // dictionary reached.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        t_symbol *c = gensym(parts[i].c_str());
        t_object *inner = nullptr;
        // The name is first tried as it stands, so a key really called "b[2]" comes before item 2
        // of b.
        if (dictionary_getdictionary(cur, c, &inner) == ERR_NONE && inner) {
            cur = reinterpret_cast<t_dictionary *>(inner);
            continue;
        }
        if (has_plain_index(parts[i])) {
            long ac = 0;
            t_atom *av = nullptr;
            char err[2048] = "";
            if (dictionary_get_ex(cur, c, &ac, &av, err) == ERR_NONE) {
                t_object *o = ac == 1 ? object_of(av) : nullptr;
                if (kind_of(o) == kind::dictionary)
                    cur = reinterpret_cast<t_dictionary *>(o);
                continue;
            }
        }
        // Without create the path ends here and out is not written.
        if (!create) {
            if (!t_silent)
                object_error(x, "no dictionary named %s, cannot access values", c->s_name);
            return ERR_FAILED;
        }
        // Missing levels are added as the walk goes on: "a::b::c" on an empty dictionary makes a,
        // and b inside it, and the key is c.
        t_dictionary *made = dictionary_new();
        dictionary_appenddictionary(cur, c, reinterpret_cast<t_object *>(made));
        cur = made;
    }
    std::string last = parts.back();
    parsed_key result;
    size_t open = last.find('[');
    // "b[2]" gives the key b and index 2. Without want_index the brackets stay part of the key.
    if (want_index && !last.empty() && last.back() == ']' && open != std::string::npos) {
        std::string number = last.substr(open + 1, last.size() - open - 2);
        // Base 0 takes prefixes too, so "0x10" is 16.
        result.index = std::strtol(number.c_str(), nullptr, 0);
        result.has_index = true;
        last.resize(open);
    }
    result.dict = cur;
    result.key = gensym(last.c_str());
    *out = result;
    return ERR_NONE;
}

t_zov_err jsonfromstring_validate(long *size, char **json, const char *text, bool validate)
{
    if (!json)
        return ERR_FAILED;
    *json = nullptr;
    std::vector<token> t = tokenize(text ? text : "");
    // Positions of the colons that belong to this level; those inside nested braces are left to
    // write_value.
    std::vector<size_t> colons;
    long depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (is_structure(t[i], "{")) {
            // An opening brace at the very start wraps the whole text and is not counted, so "{a :
            // 1}" and "a : 1" both find their colon at depth 0.
            if (i > 0)
                ++depth;
        } else if (is_structure(t[i], "}")) {
            if (depth > 0)
                --depth;
        } else if (is_structure(t[i], ":") && depth == 0) {
            colons.push_back(i);
        }
    }
    // With validate set, a text without any key fails; otherwise it gives an empty JSON object.
    if (validate && colons.empty())
        return ERR_FAILED;
    std::string out;
    out.reserve(2048);
    out += "{\n";
    bool any = false;
    for (size_t c = 0; c < colons.size(); ++c) {
        const size_t at = colons[c];
        // A colon with nothing before it has no key and is skipped.
        if (at == 0)
            continue;
        // A value runs up to the token before the next colon, which is the next key. In "a : 1 b :
        // 2" the colons are tokens 1 and 4, so the value of a is token 2 alone.
        size_t end = c + 1 < colons.size() ? colons[c + 1] - 1 : t.size();
        // Two colons in a row would put the end before the start; this makes the value empty.
        if (end < at + 1)
            end = at + 1;
        out += "\t\"" + t[at - 1].text + "\" : ";
        write_value(out, t, at + 1, end);
        any = true;
    }
    // Removes the separator after the last entry, which JSON does not allow.
    if (any)
        out.erase(out.size() - 2);
    out += "\n}\n";
    *json = copy_out(out, size);
    return *json ? ERR_NONE : ERR_NO_MEMORY;
}

// dst must have room for ac atoms. The result is the count written, which is lower when pairs are
// joined into one object.
long convertatoms_impl(long ac, const t_atom *av, t_atom *dst, bool pairs)
{
    long n = 0;
    for (long i = 0; i < ac; ++i) {
        const t_atom &a = av[i];
        t_object *o = object_of(&a);
        if (a.a_type == ATOM_SYMBOL) {
            t_symbol *s = a.a_w.w_sym;
            t_symbol *ns = nullptr;
            t_symbol *name = nullptr;
            t_object *found = nullptr;
            if (s && std::strncmp(s->s_name, "obj:", 4) == 0 &&
                reg_object_singlesym_split_resolve(s, &ns, &name, &found) == ERR_NONE &&
                (ns == _sym_dictionary || ns == sym_array() || ns == _sym_string)) {
                // Uses the object the split already found, else looks the name up in its
                // namespace.
                o = found ? found : static_cast<t_object *>(object_findregistered(ns, name));
            } else if (pairs && i + 1 < ac && (s == _sym_dictionary || s == sym_array() || s == _sym_string) &&
                       av[i + 1].a_type == ATOM_SYMBOL) {
                o = static_cast<t_object *>(object_findregistered(s, av[i + 1].a_w.w_sym));
                // The name atom is used up only when the object exists; otherwise both symbols are
                // copied as they are.
                if (o)
                    ++i;
            }
            if (!o) {
                dst[n++] = a;
                continue;
            }
        } else if (!o) {
            dst[n++] = a;
            continue;
        }
        t_object *copy = wrapped_copy(o);
        // dst gets a clone where there is one, so changes to it do not reach the source; other
        // objects are passed on themselves.
        atom_setobj(dst + n++, copy ? copy : o);
    }
    return n;
}

}

extern "C" {

t_zov_err dictobj_key_parse(t_object *x, t_dictionary *d, t_atom *akey, long create, t_dictionary **targetdict,
                            t_symbol **targetkey, long *index)
{
    parsed_key k;
    // With a null index pointer, brackets are kept as part of the key.
    if (key_parse(x, d, akey, create != 0, index != nullptr, &k) != ERR_NONE)
        return ERR_FAILED;
    if (targetdict)
        *targetdict = k.dict;
    if (targetkey)
        *targetkey = k.key;
    // Left untouched when the key has no index, so the caller should set a default first.
    if (index && k.has_index)
        *index = k.index;
    return ERR_NONE;
}

long dictobj_convertatoms(long ac, t_atom *av, void *, t_atom *dst)
{
    // Pairs are off: the two symbols "dictionary d1" stay symbols, while "obj:" names are
    // resolved.
    return ac > 0 && av && dst ? convertatoms_impl(ac, av, dst, false) : 0;
}

t_zov_err dictobj_jsonfromstring(long *jsonsize, char **json, const char *str)
{
    return jsonfromstring_validate(jsonsize, json, str, false);
}

t_zov_err dictobj_dictionaryfromstring(t_dictionary **d, const char *str, int str_is_already_json, char *errorstring)
{
    if (!d)
        return -2;
    // A dictionary passed in is freed and replaced, so d must point to null or to one the caller
    // owns.
    if (*d) {
        object_free(*d);
        *d = nullptr;
    }
    char *converted = nullptr;
    if (!str_is_already_json) {
        long n = 0;
        if (jsonfromstring_validate(&n, &converted, str, false) != ERR_NONE)
            return ERR_FAILED;
        // str now points into converted, which therefore has to live until the parse is over.
        str = converted;
    }
    t_atom result;
    t_zov_err err = parse_json(str ? str : "", &result, errorstring);
    sysmem_freeptr(converted);
    if (err != ERR_NONE) {
        // Posted only when the caller gave no buffer for the error text.
        if (!errorstring)
            cpost("dict_dictionaryfromstring(): json parsing failed to produce dictionary \n");
        return err;
    }
    t_object *o = object_of(&result);
    // Valid JSON of another kind, such as an array, is freed and counts as a failure; *d is null
    // then.
    if (kind_of(o) != kind::dictionary) {
        if (o)
            object_free(o);
        return ERR_FAILED;
    }
    *d = reinterpret_cast<t_dictionary *>(o);
    return ERR_NONE;
}

t_zov_err dictobj_dictionaryfromatoms(t_dictionary **d, long argc, t_atom *argv)
{
    std::string text = argc > 0 && argv ? relaxed_text(argc, argv) : "";
    return dictobj_dictionaryfromstring(d, text.c_str(), 0, nullptr);
}

t_zov_err dictobj_objectfromatoms_extended(t_object **o, t_symbol *, long argc, t_atom *argv)
{
    if (!o)
        return ERR_FAILED;
    *o = nullptr;
    const char *first = argc > 0 && argv ? text_of(argv) : nullptr;
    if (!first)
        return ERR_FAILED;
    std::string text = first;
    // Text that begins with a digit may be compressed JSON. If it does not decompress, it is used
    // as it was.
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
        t_handle h = sysmem_newhandle(0);
        if (!h)
            return ERR_FAILED;
        if (compression_decompressjson_headless(text.c_str(), static_cast<long>(text.size()), h) == ERR_NONE)
            text = *h ? *h : "";
        sysmem_freehandle(h);
    }
    if (text.empty())
        text = "{}";
    size_t at = text.find_first_not_of(" \t");
    // The first character that is not a space or tab decides between string, JSON and relaxed
    // text.
    const char lead = at == std::string::npos ? 0 : text[at];
    if (lead == '"') {
        // Looks for the next quote without a backslash before it. What follows that quote is
        // ignored, and without one the call fails.
        size_t close = at + 1;
        while (close < text.size() && !(text[close] == '"' && text[close - 1] != '\\'))
            ++close;
        if (close >= text.size())
            return ERR_FAILED;
        *o = &string_new(text.substr(at + 1, close - at - 1).c_str())->s_obj;
        return *o ? ERR_NONE : ERR_FAILED;
    }
    if (lead == '[' || lead == '{') {
        t_atom result;
        t_zov_err err = parse_json(text.c_str(), &result, nullptr);
        t_object *got = object_of(&result);
        // A dictionary or array goes to the caller, who then owns it. Other results are freed and
        // *o stays null.
        kind k = kind_of(got);
        if (k == kind::dictionary || k == kind::array)
            *o = got;
        else if (got)
            object_free(got);
        return err;
    }
    t_dictionary *d = nullptr;
    if (argc == 1) {
        long n = 0;
        char *json = nullptr;
        char errors[256];
        // Validation asks for a key, so a single plain word does not convert and ends as the empty
        // dictionary below.
        if (jsonfromstring_validate(&n, &json, text.c_str(), true) == ERR_NONE)
            dictobj_dictionaryfromstring(&d, json, 1, errors);
        sysmem_freeptr(json);
    } else {
        std::vector<t_atom> atoms(argv, argv + argc);
        // The first atom is replaced by its text, decompressed if that applied, in a copy that
        // leaves argv alone.
        atom_setsym(atoms.data(), gensym(text.c_str()));
        std::string joined = relaxed_text(argc, atoms.data());
        dictobj_dictionaryfromstring(&d, joined.c_str(), 0, nullptr);
    }
    *o = reinterpret_cast<t_object *>(d ? d : dictionary_new());
    return ERR_NONE;
}

t_zov_err dictobj_dictionaryfromatoms_extended(t_dictionary **d, t_symbol *msg, long argc, t_atom *argv)
{
    if (!d)
        return ERR_FAILED;
    *d = nullptr;
    t_object *o = nullptr;
    t_zov_err err = dictobj_objectfromatoms_extended(&o, msg, argc, argv);
    if (kind_of(o) == kind::dictionary) {
        *d = reinterpret_cast<t_dictionary *>(o);
        return err;
    }
    // Strings and arrays are results for dictobj_objectfromatoms_extended but not here, so they
    // are freed.
    if (o)
        object_free(o);
    return ERR_FAILED;
}

t_zov_err dictobj_dictionarytoatoms(t_dictionary *d, long *argc, t_atom **argv)
{
    if (!d || !argc || !argv)
        return ERR_FAILED;
    atom_buffer b;
    // A non-zero *argc with a block means "reuse this one". It must come from sysmem, as it may be
    // resized, and the caller has to go on with the pointer it gets back.
    if (*argc != 0 && *argv) {
        b.av = *argv;
        // Room is taken from the size of the block, not from *argc.
        b.capacity = static_cast<long>(sysmem_ptrsize(*argv) / sizeof(t_atom));
    } else {
        // A first guess of four atoms per entry, and at least four; longer values or nested
        // dictionaries make it grow.
        b.capacity = 4 * static_cast<long>(dictionary_getentrycount(d));
        if (b.capacity < 4)
            b.capacity = 4;
        b.av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(b.capacity) * sizeof(t_atom)));
        if (!b.av)
            return ERR_FAILED;
    }
    // Keeps the entries steady while keys and values are read from them.
    dictionary_transaction_lock(d);
    write_dictionary_atoms(d, b);
    dictionary_transaction_unlock(d);
    *argc = b.count;
    *argv = b.av;
    // An empty dictionary returns ERR_FAILED, but *argv is set all the same and the block is the
    // caller's to free.
    return b.count > 0 ? ERR_NONE : ERR_FAILED;
}

t_symbol *dictobj_atomtotype(t_atom *a)
{
    if (!a)
        return gensym("");
    switch (a->a_type) {
    case ATOM_NONE:
        return gensym("null");
    case ATOM_LONG:
        return gensym("int");
    case ATOM_FLOAT:
        return gensym("float");
    case ATOM_SYMBOL:
        return gensym("symbol");
    case ATOM_OBJECT: {
        t_object *o = object_of(a);
        if (!o)
            return gensym("");
        // Arrays are named "array" whatever their class is called; other objects go by their class
        // name.
        if (kind_of(o) == kind::array)
            return gensym("array");
        t_symbol *c = object_classname(o);
        return c ? c : gensym("");
    }
    default:
        return gensym("");
    }
}

long dictobj_validate(t_object *templatedict, t_object *candidate)
{
    // Both objects are taken to be dictionaries without a check of their kind; null for either is
    // a mismatch.
    if (!templatedict || !candidate)
        return 0;
    return validate_dicts(reinterpret_cast<t_dictionary *>(templatedict), reinterpret_cast<t_dictionary *>(candidate));
}

}
