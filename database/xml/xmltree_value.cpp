// Node values: atoms or text, each read back as the other.
#include "database/xml/xmltree_symbols.h"

#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Array setters store at most this many values.
constexpr long k_max_array = 2048;
// The tokenizer's work buffer: one per call, since crawl threads read values at once.
constexpr long k_token_bytes = 32768;

// Leaves the node with no value of either kind. Both setters call it before they allocate, so a
// failed allocation leaves the node empty, not with its old value.
void clear_value(t_xmltree_node *x)
{
    if (x->nodevalue)
        sysmem_freeptr(x->nodevalue);
    x->nodevalue = nullptr;
    x->nodevalue_count = 0;
    if (x->valuekind == XMLTREE_VALUE_TEXT && x->nodevalue_text)
        sysmem_freeptr(x->nodevalue_text);
    x->nodevalue_text = nullptr;
    x->valuekind = XMLTREE_VALUE_NONE;
}

// Every atom of the text, however many.
std::vector<t_atom> split_text(const char *text)
{
    std::vector<t_atom> atoms;
    if (!text)
        return atoms;
    std::vector<char> token(k_token_bytes);
    // The const is cast away because readatom takes a char **. Both p and pos go in by address and
    // carry the reading place from one atom to the next; the loop ends when readatom returns zero.
    char *p = const_cast<char *>(text);
    t_ptr_int pos = 0;
    const auto end = static_cast<t_ptr_int>(std::strlen(text));
    t_atom a;
    while (readatom(token.data(), &p, &pos, end, &a))
        atoms.push_back(a);
    return atoms;
}

// Adds one atom as a word with a blank after it, the blank standing between it and the next word;
// xmltree_node_getnodevalasstring takes off the last one. The long 3, a comma and the symbol a
// grow as "3 ", "3, " and "3, a ", and end as "3, a".
void append_atom(std::string &out, const t_atom &a)
{
    char buf[512];
    switch (a.a_type) {
    case ATOM_LONG:
        std::snprintf(buf, sizeof buf, "%lld ", static_cast<long long>(a.a_w.w_long));
        out += buf;
        break;
    case ATOM_FLOAT: {
        char num[128];
        std::snprintf(num, sizeof num, "%f", a.a_w.w_float);
        // Drops the trailing zeros but stops at the point: 1.5 is printed as "1.500000" and
        // becomes "1.5", while 2.0 becomes "2.", which still differs from the long 2.
        size_t n = std::strlen(num);
        while (n > 0 && num[n - 1] == '0')
            --n;
        out.append(num, n);
        out += ' ';
        break;
    }
    case ATOM_SYMBOL:
        // A missing symbol leaves no word and no blank.
        if (a.a_w.w_sym) {
            out += a.a_w.w_sym->s_name;
            out += ' ';
        }
        break;
    case ATOM_OBJECT:
        // The class name is asked for only once object_valid has accepted the pointer; otherwise a
        // fixed word stands in.
        if (a.a_w.w_obj && object_valid(a.a_w.w_obj))
            out += object_classname(a.a_w.w_obj)->s_name;
        else
            out += "pointer";
        out += ' ';
        break;
    case ATOM_COMMA:
        if (!out.empty())
            out.pop_back();
        out += ", ";
        break;
    case ATOM_DOLLAR:
        std::snprintf(buf, sizeof buf, "$%lld ", static_cast<long long>(a.a_w.w_long));
        out += buf;
        break;
    case ATOM_DOLLAR_SYMBOL:
        out += '$';
        if (a.a_w.w_sym)
            out += a.a_w.w_sym->s_name;
        break;
    default:
        break;
    }
}

// The node's values, in a fresh vector.
std::vector<t_atom> values_of(t_xmltree_node *x)
{
    if (!x)
        return {};
    if (x->valuekind == XMLTREE_VALUE_TEXT)
        return split_text(x->nodevalue_text);
    // A copy, so the result does not point into the node's own array.
    if (x->valuekind == XMLTREE_VALUE_ATOMS && x->nodevalue)
        return std::vector<t_atom>(x->nodevalue, x->nodevalue + x->nodevalue_count);
    return {};
}

// Returns how many values the node has, not how many were stored: with max 2 and five values, two
// are written and 5 is returned, which tells the caller the array was too short. A negative max
// stores nothing.
template <typename T, typename Convert>
long get_array(t_xmltree_node *x, long max, T *vals, Convert convert)
{
    if (!x || !vals)
        return 0;
    std::vector<t_atom> atoms = values_of(x);
    long n = std::min<long>(max, static_cast<long>(atoms.size()));
    for (long i = 0; i < n; ++i)
        vals[i] = convert(&atoms[i]);
    return static_cast<long>(atoms.size());
}

// Builds a temporary atom array and passes it to xmltree_node_nodevalue, which copies it. A null
// vals fails before the old value is touched.
template <typename T, typename Set>
t_zov_err set_array(t_xmltree_node *x, long count, T *vals, Set set)
{
    if (!x || !vals)
        return ERR_FAILED;
    // A count of 3000 stores the first 2048 values; a negative count becomes 0, which clears the
    // node's value and still succeeds.
    count = std::clamp<long>(count, 0, k_max_array);
    std::vector<t_atom> atoms(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        set(&atoms[i], vals[i]);
    return xmltree_node_nodevalue(x, nullptr, count, atoms.data());
}

} // namespace

extern "C" {

// Copies the atoms into the caller's array if *ac is positive and *av is set, otherwise into a new
// block that then belongs to the caller. A value held as text is split again on each call.
t_zov_err xmltree_node_getnodevalue(t_xmltree_node *x, void *, long *ac, t_atom **av)
{
    // A node without a value leaves *ac and *av as they came in, so callers set them before the
    // call.
    if (!x || !ac || !av || x->valuekind == XMLTREE_VALUE_NONE)
        return ERR_NONE;
    std::vector<t_atom> atoms;
    const t_atom *src = x->nodevalue;
    long available = static_cast<long>(x->nodevalue_count);
    if (x->valuekind == XMLTREE_VALUE_TEXT) {
        atoms = split_text(x->nodevalue_text);
        src = atoms.data();
        available = static_cast<long>(atoms.size());
    }
    if (*ac > 0 && *av) {
        // Room for 10 and three values sets *ac to 3; room for 2 copies the first two and leaves
        // *ac at 2.
        long n = std::min(*ac, available);
        if (n > 0)
            std::memcpy(*av, src, sizeof(t_atom) * static_cast<size_t>(n));
        *ac = n;
        return ERR_NONE;
    }
    *av = nullptr;
    // Blank text has a kind but no atoms: *av is then null and *ac 0, with no block made.
    if (available > 0) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(available)));
        if (!*av) {
            *ac = 0;
            return ERR_NO_MEMORY;
        }
        std::memcpy(*av, src, sizeof(t_atom) * static_cast<size_t>(available));
    }
    *ac = available;
    return ERR_NONE;
}

// Replaces the value with a copy of av. Since clear_value frees the old array first, av must not
// point into this node's own value. A count of zero or less only clears.
t_zov_err xmltree_node_nodevalue(t_xmltree_node *x, void *, long ac, t_atom *av)
{
    if (!x)
        return ERR_NONE;
    clear_value(x);
    if (ac <= 0 || !av)
        return ERR_NONE;
    x->nodevalue = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(ac)));
    if (!x->nodevalue)
        return ERR_NO_MEMORY;
    std::memcpy(x->nodevalue, av, sizeof(t_atom) * static_cast<size_t>(ac));
    // Count and kind are set after the copy, so a node marked as holding atoms has its whole
    // array.
    x->nodevalue_count = ac;
    x->valuekind = XMLTREE_VALUE_ATOMS;
    return ERR_NONE;
}

// Keeps the text as given; it is split into atoms only when a getter asks for them. Null text is
// stored as an empty string of kind TEXT, which is not the same as no value. The text must not be
// the node's own buffer, as that is freed first.
t_zov_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text)
{
    if (!x)
        return ERR_NONE;
    clear_value(x);
    const size_t n = text ? std::strlen(text) : 0;
    x->nodevalue_text = static_cast<char *>(sysmem_newptr(n + 1));
    if (!x->nodevalue_text)
        return ERR_NO_MEMORY;
    if (n)
        std::memcpy(x->nodevalue_text, text, n);
    x->nodevalue_text[n] = 0;
    x->valuekind = XMLTREE_VALUE_TEXT;
    return ERR_NONE;
}

// Follows the same two ways as xmltree_node_getnodevalue: the caller's buffer if there is one,
// otherwise a new block the caller owns. In both, *size ends up counting the terminator.
t_zov_err xmltree_node_getnodevalasstring(t_xmltree_node *x, long *size, char **text)
{
    if (!x || !size || !text)
        return ERR_NONE;
    std::string value;
    if (x->valuekind == XMLTREE_VALUE_TEXT) {
        if (x->nodevalue_text)
            value = x->nodevalue_text;
    } else if (x->valuekind == XMLTREE_VALUE_ATOMS) {
        for (long i = 0; i < x->nodevalue_count; ++i)
            append_atom(value, x->nodevalue[i]);
        if (!value.empty() && value.back() == ' ')
            value.pop_back();
    }
    if (*text && *size > 0) {
        // A buffer of 4 bytes and the value "hello" give "hel", a terminator and *size 4. The cut
        // counts bytes, so it can split a UTF-8 sequence.
        size_t n = std::min(value.size(), static_cast<size_t>(*size - 1));
        std::memcpy(*text, value.data(), n);
        (*text)[n] = 0;
        *size = static_cast<long>(n + 1);
        return ERR_NONE;
    }
    *text = static_cast<char *>(sysmem_newptr(value.size() + 1));
    if (!*text) {
        *size = 0;
        return ERR_NO_MEMORY;
    }
    // An empty value still gets a block of one byte, so *text is not null after success.
    std::memcpy(*text, value.c_str(), value.size() + 1);
    *size = static_cast<long>(value.size() + 1);
    return ERR_NONE;
}

// Reads the first value only; a node with none gives the empty symbol.
t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x)
{
    std::vector<t_atom> atoms = values_of(x);
    return atoms.empty() ? gensym("") : atom_getsym(&atoms[0]);
}

t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x)
{
    std::vector<t_atom> atoms = values_of(x);
    return atoms.empty() ? 0 : atom_getlong(&atoms[0]);
}

float xmltree_node_getnodevalue_float(t_xmltree_node *x)
{
    std::vector<t_atom> atoms = values_of(x);
    return atoms.empty() ? 0.f : static_cast<float>(atom_getfloat(&atoms[0]));
}

// A null node is an error here, while xmltree_node_nodevalue lets it pass with ERR_NONE. The atom
// can be a local because its content is copied.
t_zov_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s)
{
    if (!x)
        return ERR_FAILED;
    t_atom a;
    atom_setsym(&a, s);
    return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

t_zov_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long n)
{
    if (!x)
        return ERR_FAILED;
    t_atom a;
    atom_setlong(&a, n);
    return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

t_zov_err xmltree_node_nodevalue_float(t_xmltree_node *x, float f)
{
    if (!x)
        return ERR_FAILED;
    t_atom a;
    atom_setfloat(&a, f);
    return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long max, t_symbol **vals)
{
    return get_array(x, max, vals, [](const t_atom *a) { return atom_getsym(a); });
}

long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long max, t_atom_long *vals)
{
    return get_array(x, max, vals, [](const t_atom *a) { return atom_getlong(a); });
}

long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long max, float *vals)
{
    return get_array(x, max, vals, [](const t_atom *a) { return static_cast<float>(atom_getfloat(a)); });
}

t_zov_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, t_symbol **vals)
{
    return set_array(x, count, vals, [](t_atom *a, t_symbol *s) { atom_setsym(a, s); });
}

t_zov_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *vals)
{
    return set_array(x, count, vals, [](t_atom *a, t_atom_long n) { atom_setlong(a, n); });
}

t_zov_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, float *vals)
{
    return set_array(x, count, vals, [](t_atom *a, float f) { atom_setfloat(a, f); });
}

}
