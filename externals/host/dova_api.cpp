// The host API text library (see dova_api.h).
#include "dova_api.h"

#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>

namespace {

constexpr char quot_entity[] = "&quot;";
// sizeof counts the terminator too, so one is taken off to leave the six characters that are
// compared, copied and skipped.
constexpr size_t quot_length = sizeof(quot_entity) - 1;

// Packs a four-character code into one integer, first character in the highest byte: "natt" gives
// 0x6E617474. The array reference of five admits only four characters plus the terminator. The
// casts to unsigned char keep a character above 127 from spreading its sign into the higher bytes.
constexpr t_atom_long fourcc(const char (&code)[5])
{
    return (t_atom_long(static_cast<unsigned char>(code[0])) << 24) |
           (t_atom_long(static_cast<unsigned char>(code[1])) << 16) |
           (t_atom_long(static_cast<unsigned char>(code[2])) << 8) | t_atom_long(static_cast<unsigned char>(code[3]));
}

size_t count_char(const char *text, char c)
{
    size_t n = 0;
    for (const char *p = text; *p; ++p)
        n += *p == c;
    return n;
}

size_t count_quot(const char *text)
{
    size_t n = 0;
    for (const char *p = std::strstr(text, quot_entity); p; p = std::strstr(p + quot_length, quot_entity))
        ++n;
    return n;
}

// Null stands for a null object as well as for a failed lookup, so callers test only the result.
t_object *holding_patcher(t_object *x)
{
    t_object *patcher = nullptr;
    if (!x || object_obex_lookup(x, gensym("#P"), &patcher) != ERR_NONE)
        return nullptr;
    return patcher;
}

t_atom_long ask_patcher(t_object *x, const char *selector)
{
    t_object *patcher = holding_patcher(x);
    if (!patcher)
        return 0;
    // Whatever nonzero value the patcher answers is folded to 1.
    return object_method(patcher, gensym(selector)) ? 1 : 0;
}

// The unquoting of dova_api_unquote into a block of its own.
char *unquote_copy(const char *text)
{
    // Unquoting only drops characters, so the length of the input plus the terminator is enough.
    char *out = static_cast<char *>(sysmem_newptr(std::strlen(text) + 1));
    if (!out)
        return nullptr;
    const char *p = text;
    if (*p == '"')
        ++p;
    char *o = out;
    for (; *p; ++p) {
        if (*p == '\\') {
            // A backslash that ends the text is dropped. Stepping over it would put p on the
            // terminator, and the loop's increment would then run past the end.
            if (!p[1])
                break;
            ++p;
        }
        *o++ = *p;
    }
    *o = '\0';
    // The test against out keeps o[-1] inside the block when nothing was written, as for an empty
    // text or a single double quote.
    if (o != out && o[-1] == '"')
        o[-1] = '\0';
    return out;
}

} // namespace

char *dova_api_restring_todova(char *text)
{
    if (!text)
        return nullptr;
    char *out = static_cast<char *>(sysmem_newptr(std::strlen(text) + 1));
    if (out) {
        char *o = out;
        for (const char *p = text; *p; ++p) {
            // Only the backslash is passed over here; the comma or semicolon is copied on the next
            // turn. At the last character p[1] is the terminator, so the look ahead stays inside
            // the text.
            if (*p == '\\' && (p[1] == ',' || p[1] == ';'))
                continue;
            *o++ = *p;
        }
        *o = '\0';
    }
    // Freed even when the allocation failed: after the call the caller no longer owns text,
    // whatever came back.
    sysmem_freeptr(text);
    return out;
}

char *dova_api_restring_fromdova(const char *text)
{
    if (!text)
        return nullptr;
    // Six characters become two for an entity, hence minus 4, and each comma or semicolon gains a
    // backslash. The entity's own semicolon is counted as well, which leaves one spare byte per
    // entity: a&quot;, has 8 characters and gets 8 - 4 + 1 + 1 + 1 = 7 bytes, of which 6 are used.
    const size_t size =
        std::strlen(text) - 4 * count_quot(text) + count_char(text, ',') + count_char(text, ';') + 1;
    char *out = static_cast<char *>(sysmem_newptr(size));
    if (!out)
        return nullptr;
    char *o = out;
    for (const char *p = text; *p;) {
        if (*p == ',' || *p == ';') {
            *o++ = '\\';
            *o++ = *p++;
        } else if (*p == '&' && std::strncmp(p, quot_entity, quot_length) == 0) {
            *o++ = '\\';
            *o++ = '"';
            // Skips the whole entity, so its closing semicolon never reaches the branch that
            // escapes semicolons.
            p += quot_length;
        } else {
            *o++ = *p++;
        }
    }
    *o = '\0';
    return out;
}

t_atom_long dova_api_enquote_string(const char *text, char **out)
{
    if (!out)
        return -1;
    const size_t quotes = text ? count_char(text, '"') : 0;
    if (!quotes) {
        *out = nullptr;
        return -1;
    }
    // One character grows to six, so each quote needs five more. text cannot be null here, since a
    // null text counts no quotes and has already returned.
    char *copy = static_cast<char *>(sysmem_newptr(std::strlen(text) + 5 * quotes + 1));
    if (!copy)
        return -1;
    char *o = copy;
    for (const char *p = text; *p; ++p) {
        if (*p == '"') {
            std::memcpy(o, quot_entity, quot_length);
            o += quot_length;
        } else {
            *o++ = *p;
        }
    }
    *o = '\0';
    *out = copy;
    return 0;
}

void dova_api_enquote_atoms(long ac, t_atom *av, long *outac, t_atom **outav)
{
    if (ac <= 0 || !av || !outac || !outav)
        return;
    t_atom *copy = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(ac)));
    if (!copy)
        return;
    for (long i = 0; i < ac; ++i) {
        // The atom is copied whole first; numbers, objects and symbols without quotes stay as they
        // are.
        copy[i] = av[i];
        if (atom_gettype(av + i) != ATOM_SYMBOL)
            continue;
        t_symbol *s = atom_getsym(av + i);
        char *quoted = nullptr;
        // A nonzero result means no quotes or no memory, and in both cases the copy keeps its
        // original symbol.
        if (s && dova_api_enquote_string(s->s_name, &quoted) == 0) {
            atom_setsym(copy + i, gensym(quoted));
            sysmem_freeptr(quoted);
        }
    }
    *outac = ac;
    *outav = copy;
}

char *dova_api_unquote(const char *text)
{
    return text ? unquote_copy(text) : nullptr;
}

t_atom_long dova_api_dictionary_fromstring(const char *text, t_dictionary **d, t_symbol **name)
{
    if (!text || !d || text[0] != '"' || text[1] != '{')
        return -1;
    t_object *reader = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jsonreader")));
    if (!reader)
        return -1;
    t_atom_long result = -1;
    char *unquoted = unquote_copy(text);
    if (unquoted) {
        t_atom parsed;
        atom_setlong(&parsed, 0);
        // Marks the atom as empty, so that a parse which writes nothing is not mistaken for an
        // object.
        parsed.a_type = ATOM_NONE;
        if (!object_method(reader, gensym("parse"), unquoted, &parsed) && atom_gettype(&parsed) == ATOM_OBJECT) {
            t_object *o = static_cast<t_object *>(atom_getobj(&parsed));
            if (o && object_classname_compare(o, gensym("dictionary"))) {
                // Registration works on a local name, so the caller's *name changes only on
                // success.
                t_symbol *registered = name ? *name : nullptr;
                t_dictionary *dict = dictobj_register(reinterpret_cast<t_dictionary *>(o), &registered);
                if (dict) {
                    if (name)
                        *name = registered;
                    *d = dict;
                    result = 0;
                } else {
                    // Registration failed, so the parsed object is still held here and has to be
                    // freed, as is a parsed object of another class below.
                    object_free(o);
                }
            } else if (o) {
                object_free(o);
            }
        }
        sysmem_freeptr(unquoted);
    }
    object_free(reader);
    return result;
}

// The text "a b"  c, with its quotes, puts a b into dest and returns a pointer to c. dest is
// written only when the closing quote or space is found.
char *dova_api_firsttoken(char *text, char *dest)
{
    if (!text || !dest)
        return nullptr;
    char *start = text;
    char *end;
    if (*start == '"') {
        ++start;
        end = std::strchr(start, '"');
    } else {
        end = std::strchr(start, ' ');
    }
    if (!end)
        return nullptr;
    const size_t length = static_cast<size_t>(end - start);
    // memmove allows dest to overlap text, even to be the same buffer.
    std::memmove(dest, start, length);
    dest[length] = '\0';
    char *rest = end + 1;
    // The range from tab to carriage return covers the remaining ASCII white space.
    while (*rest == ' ' || (*rest >= '\t' && *rest <= '\r'))
        ++rest;
    return rest;
}

t_atom_long is_host_dova(t_object *x)
{
    return ask_patcher(x, "isindova");
}

t_atom_long is_host_zovtilde(t_object *x)
{
    return ask_patcher(x, "isinzovtilde");
}

t_atom_long set_persistent_mapping_availability(t_object *x, long *available)
{
    // Set first, so that a missing patcher, a failed lookup or another kind of device all leave 1.
    if (available)
        *available = 1;
    t_object *patcher = holding_patcher(x);
    t_atom_long kind = 0;
    if (patcher && object_obex_lookuplong(patcher, gensym("###zdevtype###"), &kind) == ERR_NONE &&
        (kind == fourcc("natt") || kind == fourcc("nagg"))) {
        if (available)
            *available = 0;
        object_attr_setdisabled(x, gensym("_persistence"), 1);
    }
    return 0;
}
