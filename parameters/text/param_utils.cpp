/*
 * Parses typed parameter text into numbers and note numbers, and writes note names by plain
 * arithmetic. Both parsers take the same path: a shared pattern, compiled on first use, matches
 * the text, first_captures reaches the capture atoms inside the result, and the parser reads them
 * by atom type. The match result belongs to the parser, which frees it after the last atom has
 * been read.
 */
#include "parameters/text/param_utils.h"

#include "objects/control/common/sprintf_least.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zovpcre.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

namespace {

const char *const kNoteNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// One compiled pattern shared by every caller: made once, and used by one
// caller at a time, as the wrapper asks.
class shared_pattern {
public:
    explicit shared_pattern(const char *pattern) : pattern_(pattern) {}

    // The first match's whole text and captures, as "execute" answers them;
    // null without a match. The caller frees the result.
    t_atomarray *first_match(const char *subject)
    {
        // Held over both the lazy creation and the match, so two callers neither create the object
        // twice nor run it at once.
        std::lock_guard<std::mutex> hold(mutex_);
        if (!object_) {
            parameter_utils_init();
            object_ = static_cast<t_zovpcre *>(
                object_new(_sym_nobox, gensym("zovpcre"), const_cast<char *>(pattern_), nullptr));
        }
        t_atomarray *results = nullptr;
        if (!object_ || zovpcre_execute(object_, subject, &results, nullptr) != 0)
            return nullptr;
        return results;
    }

private:
    const char *pattern_;
    std::mutex mutex_;
    t_zovpcre *object_ = nullptr; // lives as long as the program
};

shared_pattern &number_and_unit()
{
    // ST stands before S because the first alternative that fits wins; otherwise "2 ST" would give
    // the unit "S". The empty alternatives let the number or the unit be absent: "12" matches with
    // an empty unit.
    static shared_pattern p("([-+]?[0-9]*\\.?[0-9]+|-INF|) *(ST|HZ|KHZ|DB|S|MS|%|L|R|)");
    return p;
}

shared_pattern &note_name()
{
    // The first capture is digits, a letter and a sharp, each optional; the second is one octave
    // digit with an optional sign. "A-1" splits into "A" and "-1".
    static shared_pattern p("([0-9]*[A-G,a-g]?#?) *([\\+|-]?\\d|)");
    return p;
}

// The capture atoms of the first match: the atom array after its text.
bool first_captures(t_atomarray *results, long *ac, t_atom **av)
{
    // Element 0 is the matched text and element 1 a nested array of captures. Null results are
    // accepted, so callers need no check of their own.
    t_atom a;
    if (!results || atomarray_getindex(results, 1, &a) != ERR_NONE)
        return false;
    auto *captures = static_cast<t_atomarray *>(atom_getobjclass(&a, _sym_atomarray));
    return captures && atomarray_getatoms(captures, ac, av) == ERR_NONE;
}

bool is_number(const t_atom *a)
{
    return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT;
}

long note_of_name(const char *name)
{
    // Only the letter and a following '#' count, so "c#" becomes "C#". A sharp that the table
    // lacks, such as "E#", gives -1.
    char key[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), 0, 0};
    if (name[0] && name[1] == '#')
        key[1] = '#';
    for (long i = 0; i < 12; ++i)
        if (!std::strcmp(kNoteNames[i], key))
            return 24 + i;
    return -1;
}

} // namespace

extern "C" {

void parameter_utils_init(void)
{
    zovpcre_init();
    sprintf_initclass(); // custom units
}

void param_utils_parameter_num2note(long n, char *buffer, long size)
{
    if (!buffer || size <= 0)
        return;
    // For 60 this is 5 - 2 = 3 with remainder 0, so "C3"; for 21 it is 1 - 2 = -1 with remainder
    // 9, so "A-1". The octave is written as one digit, which holds up to n = 143.
    long octave = n / 12 - 2;
    const char *name = kNoteNames[std::labs(n - 12 * (n / 12))];
    if (n > 23)
        std::snprintf(buffer, static_cast<size_t>(size), "%s%c", name, static_cast<char>('0' + octave));
    else
        std::snprintf(buffer, static_cast<size_t>(size), "%s-%c", name, static_cast<char>('0' + std::labs(octave)));
}

void param_utils_parameter_cnote2str(long n, char *buffer, long size, long shift)
{
    if (!buffer || size <= 0)
        return;
    // The range is tested before the shift, so 127 with shift is still named: 139 gives "G9", not
    // "+".
    if (n < 0)
        std::snprintf(buffer, static_cast<size_t>(size), "-");
    else if (n >= 128)
        std::snprintf(buffer, static_cast<size_t>(size), "+");
    else
        param_utils_parameter_num2note(shift ? n + 12 : n, buffer, size);
}

long param_utils_parameter_note2num(const char *text)
{
    long result = -1;
    t_atomarray *results = note_name().first_match(text ? text : "");
    if (!results)
        return -1;
    t_atom whole;
    atomarray_getindex(results, 0, &whole);
    long ac = 0;
    t_atom *av = nullptr;
    if (first_captures(results, &ac, &av) && ac >= 1) {
        // A plain number is the note itself, so "60" gives 60; a symbol is looked up as a name.
        if (is_number(&av[0]))
            result = static_cast<long>(atom_getlong(&av[0]));
        else if (atom_gettype(&av[0]) == ATOM_SYMBOL)
            result = note_of_name(atom_getsym(&av[0])->s_name) >= 0 ? note_of_name(atom_getsym(&av[0])->s_name)
                                                                   : result;
        // "c#3" is 25 + 12 * 3 = 61.
        if (ac >= 2 && is_number(&av[1]))
            result += 12 * static_cast<long>(atom_getlong(&av[1]));
    } else if (is_number(&whole)) {
        result = static_cast<long>(atom_getlong(&whole));
    }
    object_free(results);
    return result;
}

void param_utils_get_value_and_unit(const char *text, double *value, char *unit)
{
    // Both outputs are set first, so a text without a match leaves 0 and an empty unit. Either
    // pointer may be null.
    if (value)
        *value = 0;
    if (unit)
        unit[0] = 0;
    // The pattern knows upper-case units only, so "-6 db" is matched as "-6 DB" and gives -6 and
    // "DB".
    std::string upper(text ? text : "");
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    t_atomarray *results = number_and_unit().first_match(upper.c_str());
    long ac = 0;
    t_atom *av = nullptr;
    if (first_captures(results, &ac, &av) && ac >= 1) {
        if (value) {
            if (is_number(&av[0]))
                *value = atom_getfloat(&av[0]);
            else if (atom_gettype(&av[0]) == ATOM_SYMBOL && !std::strcmp(atom_getsym(&av[0])->s_name, "-INF"))
                *value = -std::numeric_limits<double>::infinity();
        }
        if (unit && ac >= 2 && atom_gettype(&av[1]) == ATOM_SYMBOL) {
            // The longest unit in the pattern has three letters, and strncpy adds no terminator
            // then. The caller's buffer needs four bytes.
            std::strncpy(unit, atom_getsym(&av[1])->s_name, 3);
            unit[3] = 0;
        }
    }
    if (results)
        object_free(results);
}

}
