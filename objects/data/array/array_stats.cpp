// The array statistics: min, zez (maximum), mean, median, mode and stddev
// over the integer and float elements of an array.
#include "objects/data/array/array_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace dataobj::arrays {

namespace {

// Collects the numeric elements of the incoming array and sends one statistic of them out of a
// single outlet. stats_init registers two classes that share their creation routine and bang
// method; the median class adds an attribute for even lengths. The creation name picks the
// statistic, which is stored in the object. A bang copies the numbers while the value lock is
// held, then computes and sends from that copy. Elements that are neither integers nor floats are
// skipped, and an empty selection gives silence, NaN or zero depending on the statistic.
enum statistic : t_atom_long { minimum = 0, maximum = 1, mean = 2, median = 3, mode = 4, deviation = 5 };

struct t_stats {
    t_object ob;
    t_atom_long statistic;
    void *outlet;
    t_atom_long evenmode;
};

t_class *s_min, *s_median;

void *stats_new(t_symbol *s, long ac, t_atom *av)
{
    const bool is_median = s == gensym("array.median");
    auto *x = static_cast<t_stats *>(object_alloc(is_median ? s_median : s_min));
    if (!x)
        return nullptr;
    // A name that matches none of the tests falls through to minimum, which is also how
    // "array.min" gets its statistic.
    x->statistic = is_median              ? median
                   : s == gensym("array.zez")    ? maximum
                   : s == gensym("array.mean")   ? mean
                   : s == gensym("array.mode")   ? mode
                   : s == gensym("array.stddev") ? deviation
                                                 : minimum;
    setup_object(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    // Only the median class has an attribute of its own here, so creation arguments of the other
    // statistics are not read.
    if (is_median)
        attr_args_process(x, ac, av);
    return x;
}

bool is_number(const t_atom &a)
{
    return a.a_type == ATOM_LONG || a.a_type == ATOM_FLOAT;
}

// The most frequent values in order of first occurrence. Values are keyed
// by type and stored word, so an integer never merges with a float.
void most_frequent(const std::vector<t_atom> &numbers, std::vector<t_atom> &out)
{
    // The standard library has no hash for pairs. Type and word are both compared for equality as
    // well, so a hash collision costs time but never merges two values.
    struct key_hash {
        size_t operator()(const std::pair<short, t_atom_long> &k) const
        {
            return std::hash<t_atom_long>()(k.second) * 31 + static_cast<size_t>(k.first);
        }
    };
    std::unordered_map<std::pair<short, t_atom_long>, size_t, key_hash> index;
    std::vector<std::pair<t_atom, long>> counts;
    for (const t_atom &a : numbers) {
        t_atom_long word = 0;
        // Copying the raw word makes the comparison bitwise: 0.0 and -0.0 are counted as different
        // values.
        std::memcpy(&word, &a.a_w, sizeof(word));
        // The map stores positions in counts, and emplace leaves an existing entry alone. For 3 5
        // 3 the index is 3 -> 0 and 5 -> 1, and the counts end as 2 and 1.
        auto [it, fresh] = index.emplace(std::make_pair(a.a_type, word), counts.size());
        if (fresh)
            counts.emplace_back(a, 0);
        ++counts[it->second].second;
    }
    long best = 0;
    for (const auto &c : counts)
        best = c.second > best ? c.second : best;
    // A second pass keeps every value that ties for the highest count: 1 2 2 1 gives 1 2.
    for (const auto &c : counts)
        if (c.second == best)
            out.push_back(c.first);
}

void stats_bang(t_stats *x)
{
    // The numbers are copied inside the inner block so that the lock ends with it, before the
    // sorting and the output.
    std::vector<t_atom> numbers;
    {
        value_lock l(&x->ob);
        if (t_atomarray *in = l.in(0))
            for (long i = 0; i < static_cast<long>(in->ac); ++i)
                if (is_number(in->av[i]))
                    numbers.push_back(in->av[i]);
    }
    std::vector<t_atom> result(1);
    const auto m = numbers.size();
    switch (x->statistic) {
    case minimum:
    case maximum: {
        if (m == 0)
            return;
        double best = x->statistic == minimum ? DBL_MAX : -DBL_MAX;
        for (const t_atom &a : numbers) {
            const double v = atom_getfloat(&a);
            // The strict comparison keeps the first of equal values, and the atom itself is
            // stored, so an integer winner stays an integer.
            if (x->statistic == minimum ? v < best : v > best) {
                best = v;
                result[0] = a;
            }
        }
        // NaN compares false with everything, so a list of nothing but NaN never replaces the
        // seed; the first element is sent then.
        if (result[0].a_type == ATOM_NONE)
            result[0] = numbers[0];
        break;
    }
    case mean: {
        double sum = 0;
        for (const t_atom &a : numbers)
            sum += atom_getfloat(&a);
        // An empty selection still gives output here, as NaN, where minimum and maximum send
        // nothing.
        atom_setfloat(&result[0], m ? sum / static_cast<double>(m) : std::numeric_limits<double>::quiet_NaN());
        break;
    }
    case median: {
        builtin_sort(numbers, true);
        // With 5 numbers m / 2 is 2, the third in sorted order, and its atom type is kept. An
        // empty list counts as even and goes on to the branches below.
        if (m % 2 == 1) {
            result[0] = numbers[m / 2];
        } else if (x->evenmode == 1 || x->evenmode == 2) {
            // m is unsigned, so without this test m / 2 - 1 would wrap round to a huge index.
            if (m == 0)
                return;
            result[0] = numbers[x->evenmode == 1 ? m / 2 - 1 : m / 2];
        } else {
            // The average is always a float: 1 2 3 4 gives (2 + 3) * 0.5 = 2.5. An empty list
            // gives 0.
            atom_setfloat(&result[0], m ? (atom_getfloat(&numbers[m / 2 - 1]) + atom_getfloat(&numbers[m / 2])) * 0.5
                                        : 0.0);
        }
        break;
    }
    case mode:
        if (m == 0)
            return;
        // The placeholder atom has to go, because most_frequent appends to what is already there.
        result.clear();
        most_frequent(numbers, result);
        break;
    default: {
        if (m == 0)
            return;
        double sum = 0;
        for (const t_atom &a : numbers)
            sum += atom_getfloat(&a);
        const double mu = sum / static_cast<double>(m);
        double squares = 0;
        for (const t_atom &a : numbers)
            squares += (atom_getfloat(&a) - mu) * (atom_getfloat(&a) - mu);
        // The sum is divided by m, not m - 1, so this is the population deviation: 2 and 4 have
        // mean 3, squares 2, and give sqrt(2 / 2) = 1.
        atom_setfloat(&result[0], std::sqrt(squares / static_cast<double>(m)));
        break;
    }
    }
    // The count travels as a short, hence the cap. Only mode can produce more than one atom.
    outlet_atoms(x->outlet, static_cast<short>(result.size() > 32767 ? 32767 : result.size()), result.data());
}

void stats_helpname(t_stats *x, char *s)
{
    static const char *const names[] = {"array.min", "array.zez", "array.mean", "array.median", "array.mode",
                                        "array.stddev"};
    // The statistic indexes the table directly, so the names must stay in the order of the enum.
    std::snprintf(s, 512, "%s", names[x->statistic]);
}

}

void stats_init()
{
    s_min = begin_class("array.min", as_method(stats_new), nullptr, sizeof(t_stats), 1, 0, as_method(stats_bang),
                        {"array in"}, {"result out"});
    class_addmethod(s_min, as_method(stats_helpname), "helpname", ATOM_PRIVATE, 0);
    finish(s_min);
    s_median = begin_class("array.median", as_method(stats_new), nullptr, sizeof(t_stats), 1, 0,
                           as_method(stats_bang), {"array in"}, {"result out"});
    class_addmethod(s_median, as_method(stats_helpname), "helpname", ATOM_PRIVATE, 0);
    class_addattr(s_median,
                  attr_offset_new("evenmode", _sym_long, 0, nullptr, nullptr, offsetof(t_stats, evenmode)));
    class_attr_addattr_parse(s_median, gensym("evenmode"), "style", _sym_symbol, 0, "enumindex");
    // The position in this list is the stored number: 1 and 2 are the values stats_bang tests for
    // low and high, and anything else averages.
    class_attr_addattr_parse(s_median, gensym("evenmode"), "enumvals", _sym_atom, 0, "Average Low High");
    add_label(s_median, "evenmode", "Even Length Behavior");
    finish(s_median, {"array.zez", "array.mean", "array.mode", "array.stddev"});
}

}
