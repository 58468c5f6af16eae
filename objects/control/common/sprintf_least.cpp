/*
 * A box class that cuts a printf-like format into pieces once, when the object is made, and works
 * from those pieces afterwards. getargs walks them to tell which atom types are wanted, and eval
 * walks them again to turn atoms into text. Both go in format order, so the atoms given to eval
 * must line up with those from getargs. The class pointer is shared by all instances and must be
 * set by sprintf_initclass before an object is made.
 */
#include "objects/control/common/sprintf_least.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kEvalSize = 4096; // the caller's buffer

enum class piece_kind { text, integer, real, symbol };

// The format cut into literal texts and conversions; a conversion keeps its
// flags, width and precision, its length modifier normalised.
struct piece {
    piece_kind kind;
    // Plain text for a text piece; otherwise a complete format for one snprintf call, such as
    // "%5.2f".
    std::string text;
};

struct t_sprintf_least {
    t_object ob;
    // Owned by the object: made in sprintf_new, deleted in sprintf_free.
    std::vector<piece> *pieces;
};

t_class *s_class = nullptr;

// Splits the format into literal runs and conversions. "%5.2f Hz" gives the real "%5.2f" and the
// text " Hz"; "%ld%%" gives the integer "%lld" and the text "%".
std::vector<piece> parse_format(const std::string &format)
{
    std::vector<piece> out;
    std::string literal;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal += format[i];
            continue;
        }
        // A doubled percent joins the literal as a single one. Literals are copied later and not
        // used as formats, so a bare percent there does no harm.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            literal += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j]))
            ++j;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.'))
            ++j;
        // The body ends before any l or h, so the modifier written by the user is dropped: "%hd"
        // and "%ld" both become "%lld".
        size_t body_end = j;
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h'))
            ++j;
        // The format ended in the middle of a conversion; the rest is kept as text, so "50%" stays
        // "50%".
        if (j >= format.size()) {
            literal += format.substr(i);
            break;
        }
        char c = format[j];
        std::string body = format.substr(i, body_end - i);
        piece p{piece_kind::text, {}};
        // The modifier has to match the long long that sprintf_eval passes.
        if (std::strchr("di", c))
            p = {piece_kind::integer, body + "lld"};
        else if (std::strchr("feEgG", c))
            p = {piece_kind::real, body + c};
        else if (c == 's')
            p = {piece_kind::symbol, body + "s"};
        // Any other letter leaves the conversion as literal text that takes no atom: "%x" prints
        // as "%x". A "*" for the width ends up here too, so no stored format asks snprintf for a
        // second argument.
        if (p.kind == piece_kind::text) {
            literal += format.substr(i, j + 1 - i);
        } else {
            // The text collected so far goes out first, which keeps the pieces in the order of the
            // format.
            if (!literal.empty())
                out.push_back({piece_kind::text, literal});
            literal.clear();
            out.push_back(p);
        }
        // Leaves i on the conversion letter; the loop's own increment steps past it.
        i = j;
    }
    if (!literal.empty())
        out.push_back({piece_kind::text, literal});
    return out;
}

void *sprintf_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_sprintf_least *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    std::string format;
    for (long i = 0; i < ac; ++i) {
        // The atoms are joined by single spaces: "%d" and "Hz" make "%d Hz".
        if (i)
            format += ' ';
        if (atom_gettype(&av[i]) == ATOM_SYMBOL)
            format += atom_getsym(&av[i])->s_name;
    }
    x->pieces = new std::vector<piece>(parse_format(format));
    return x;
}

void sprintf_free(t_sprintf_least *x)
{
    delete x->pieces;
}

// An atom per conversion, of the type it takes; the caller frees them.
t_zov_err sprintf_getargs(t_sprintf_least *x, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    *ac = 0;
    *av = nullptr;
    // Counted first, so that the block is allocated once at its exact size.
    long n = 0;
    for (const piece &p : *x->pieces)
        n += p.kind != piece_kind::text;
    // A format without conversions succeeds with a count of 0 and a null pointer.
    if (n == 0)
        return ERR_NONE;
    auto *atoms = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
    if (!atoms)
        return ERR_NO_MEMORY;
    long i = 0;
    // The values are placeholders; the type of each atom is the answer. "%s %d" gives a symbol
    // atom, then an integer atom.
    for (const piece &p : *x->pieces) {
        if (p.kind == piece_kind::integer)
            atom_setlong(&atoms[i++], 0);
        else if (p.kind == piece_kind::real)
            atom_setfloat(&atoms[i++], 0);
        else if (p.kind == piece_kind::symbol)
            atom_setsym(&atoms[i++], gensym(""));
    }
    *ac = n;
    *av = atoms;
    return ERR_NONE;
}

// Formats the atoms in order into out (4,096 bytes); conversions without
// an atom left take nothing.
t_zov_err sprintf_eval(t_sprintf_least *x, char *out, long ac, t_atom *av)
{
    if (!out)
        return ERR_BAD_POINTER;
    std::string text;
    // Holds one conversion at a time; a longer result is cut to 4,095 characters.
    char chunk[kEvalSize];
    long next = 0;
    for (const piece &p : *x->pieces) {
        if (p.kind == piece_kind::text) {
            text += p.text;
            continue;
        }
        // Output stops at the first conversion without an atom: "%d of %d" with the single atom 3
        // gives "3 of ".
        if (next >= ac || !av)
            break;
        const t_atom *a = &av[next++];
        // The casts make the argument match the stored format exactly, as a variadic call
        // requires.
        if (p.kind == piece_kind::integer)
            std::snprintf(chunk, sizeof chunk, p.text.c_str(), static_cast<long long>(atom_getlong(a)));
        else if (p.kind == piece_kind::real)
            std::snprintf(chunk, sizeof chunk, p.text.c_str(), static_cast<double>(atom_getfloat(a)));
        else
            std::snprintf(chunk, sizeof chunk, p.text.c_str(),
                          atom_gettype(a) == ATOM_SYMBOL ? atom_getsym(a)->s_name : "");
        text += chunk;
    }
    // Goes through "%s" so that percent signs in the result are not read as conversions; the text
    // is cut to 4,095 characters and a terminator.
    std::snprintf(out, kEvalSize, "%s", text.c_str());
    return ERR_NONE;
}

} // namespace

extern "C" {

void sprintf_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("sprintf", fn_cast<method>(sprintf_new), fn_cast<method>(sprintf_free),
                           sizeof(t_sprintf_least), nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    // Both methods take raw C pointers, not message atoms, so they are added as private.
    class_addmethod(c, fn_cast<method>(sprintf_getargs), "getargs", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(sprintf_eval), "eval", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    // Set last: if class_new fails the pointer stays null and a later call tries again.
    s_class = c;
}

}
