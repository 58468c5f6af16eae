/*
 * Keeps one process-wide list of entered lines with the newest at index 0, and a flag that an
 * added line raises and that reading, saving or clearing lowers. Callers browse with a position of
 * their own, so several command lines can walk the same list independently. Reading replaces the
 * list from a dictionary; saving writes it back as string objects, and does nothing while the flag
 * is down.
 */
#include "ui/console/repler_history.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

std::vector<std::string> s_history; // newest first; no limit on its length
bool s_dirty = false;

t_symbol *history_key()
{
    return gensym("repl_history");
}

// Saved lines come back as string objects, but other atoms become text too: the float 0.5 gives
// "0.5000", the integer 7 gives "7". A kind not handled here gives an empty line.
std::string atom_text(const t_atom *a)
{
    char buf[64];
    switch (atom_gettype(a)) {
    case ATOM_OBJECT:
        if (atomisstring(a)) {
            const char *s = string_getptr(static_cast<t_string *>(atom_getobj(a)));
            return s ? s : "";
        }
        return {};
    case ATOM_SYMBOL:
        return atom_getsym(a)->s_name;
    case ATOM_FLOAT:
        std::snprintf(buf, sizeof buf, "%.4f", atom_getfloat(a));
        return buf;
    case ATOM_LONG:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(atom_getlong(a)));
        return buf;
    default:
        return {};
    }
}

}

void repler_history_add(const char *text)
{
    const std::string line = text ? text : "";
    // The comparison is with the newest entry alone: entering a, a leaves one entry, while a, b, a
    // leaves three.
    if (!s_history.empty() && s_history.front() == line)
        return;
    s_history.insert(s_history.begin(), line);
    s_dirty = true;
}

long repler_history_count(void)
{
    return static_cast<long>(s_history.size());
}

// The pointer leads into the list's own string, so it must not be kept across an add, a clear or a
// read.
const char *repler_history_entry(long i)
{
    if (i < 0 || i >= repler_history_count())
        return nullptr;
    return s_history[static_cast<size_t>(i)].c_str();
}

bool repler_history_dirty(void)
{
    return s_dirty;
}

void repler_history_clear(void)
{
    s_history.clear();
    s_dirty = false;
}

// *pos is the entry to show next. With c, b, a stored (c newest) and *pos at 0, three calls show
// c, b, a and leave *pos at 1, 2, 2; a further call shows a again.
bool repler_history_up(long *pos, std::string &line)
{
    const long n = repler_history_count();
    if (*pos >= n || *pos < 0)
        return false;
    line = s_history[static_cast<size_t>(*pos)];
    if (*pos < n - 1)
        ++*pos;
    return true;
}

bool repler_history_down(long *pos, std::string &line)
{
    const long n = repler_history_count();
    if (n == 0)
        return false;
    if (*pos >= n)
        *pos = n - 1;
    // At the newest end, repeated calls alternate between the newest line and an empty one.
    if (*pos <= 0) {
        *pos = 0;
        line = line == s_history.front() ? std::string() : s_history.front();
        return true;
    }
    if (line == s_history[static_cast<size_t>(*pos)])
        --*pos;
    line = s_history[static_cast<size_t>(*pos)];
    if (*pos > 0)
        --*pos;
    return true;
}

void repler_history_read(struct dictionary *d)
{
    s_history.clear();
    long ac = 0;
    t_atom *av = nullptr;
    if (d && dictionary_getatoms_ext(d, history_key(), 0, &ac, &av) == 0 && av) {
        for (long i = 0; i < ac; ++i)
            s_history.push_back(atom_text(av + i));
    }
    s_dirty = false;
}

void repler_history_save(struct dictionary *d)
{
    if (!s_dirty || !d)
        return;
    std::vector<t_atom> atoms(s_history.size());
    for (size_t i = 0; i < s_history.size(); ++i)
        atom_setobj(&atoms[i], string_new(s_history[i].c_str()));
    if (atoms.empty())
        dictionary_appendatoms(d, history_key(), 0, nullptr);
    else
        dictionary_appendatoms(d, history_key(), static_cast<long>(atoms.size()), atoms.data());
    s_dirty = false;
}
