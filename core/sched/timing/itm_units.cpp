// Time values: the eight units, the note-value table, bars/beats/units
// arithmetic, conversions at a transport's tempo and sample rate, parsing
// atoms into a time value and formatting one back.
#include "core/sched/timing/itm_private.h"

#include "zov/atom.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct note_value {
    const char *name;
    // Whole ticks only, so the dotted 128th note, 22.5 ticks, is held as 22.
    long ticks;
};

// Ascending by count; integers at 480 per quarter note.
constexpr note_value kNoteValues[] = {
    {"128nt", 10}, {"128n", 15}, {"64nt", 20}, {"128nd", 22}, {"64n", 30},  {"32nt", 40}, {"64nd", 45},
    {"32n", 60},   {"16nt", 80}, {"32nd", 90}, {"16n", 120},  {"8nt", 160}, {"16nd", 180}, {"8n", 240},
    {"4nt", 320},  {"8nd", 360}, {"4n", 480},  {"2nt", 640},  {"4nd", 720}, {"2n", 960},  {"1nt", 1280},
    {"2nd", 1440}, {"1n", 1920}, {"1nd", 2880},
};

struct unit_symbols {
    t_symbol *ms, *hz, *samples, *hhmmss, *ticks, *bbu, *barsbeatsunits, *notevalues;
};

const unit_symbols &units()
{
    // Built on the first call and reused. Units are compared by symbol pointer throughout, so a
    // unit has to come from gensym to be recognised.
    static const unit_symbols u{gensym("ms"),    gensym("hz"),  gensym("samples"),          gensym("hh:mm:ss"),
                                gensym("ticks"), gensym("bbu"), gensym("bars.beats.units"), gensym("notevalues")};
    return u;
}

bool is_unit(t_symbol *s)
{
    const unit_symbols &u = units();
    return s == u.ms || s == u.hz || s == u.samples || s == u.hhmmss || s == u.ticks || s == u.bbu ||
           s == u.barsbeatsunits || s == u.notevalues;
}

bool is_bbu(t_symbol *s)
{
    // The two names mean the same unit but remain different symbols, so a plain pointer comparison
    // between them fails.
    return s == units().bbu || s == units().barsbeatsunits;
}

long notevalue_byname(t_symbol *s)
{
    for (const note_value &n : kNoteValues)
        if (std::strcmp(n.name, s->s_name) == 0)
            return n.ticks;
    return -1;
}

// The exact count, else the smallest greater one; null above 2880.
const note_value *notevalue_bycount(long ticks)
{
    // The ascending order of the table makes the first hit the nearest one from above: 100 finds
    // 120, and 0 or a negative count finds 10.
    for (const note_value &n : kNoteValues)
        if (n.ticks >= ticks)
            return &n;
    return nullptr;
}

double raw_tempo(t_itm *x)
{
    // Stays 0 without a transport, a source or a gettempo slot. The conversions below treat 0 or
    // less as 120 bpm.
    double bpm = 0;
    if (x && x->source && x->source->gettempo)
        x->source->gettempo(x->source, x, &bpm);
    return bpm;
}

double raw_sr(t_itm *x)
{
    // The preset matters, because a getsr slot may return without writing. The conversions below
    // take 0 or less as 44100 Hz.
    double sr = 0;
    if (x && x->source && x->source->getsr)
        x->source->getsr(x->source, x, &sr);
    return sr;
}

long beats_of(t_itm *x)
{
    return x ? x->beatsperbar : 4;
}

long unit_of(t_itm *x)
{
    // The result is used as a divisor, so a beat unit of 0 is replaced by 4 as well.
    return x && x->beatunit ? x->beatunit : 4;
}

double hz_to_ms(double hz)
{
    return hz != 0 ? 1000.0 / hz : 0.0;
}

bool is_number(const t_atom *a)
{
    return a->a_type == ATOM_LONG || a->a_type == ATOM_FLOAT;
}

// A parse in progress: the outputs of itm_parse.
struct parse_out {
    t_itm *x;
    long flags;
    // These pointers are never null: itm_parse points them at its own locals where the caller
    // passed null, so the parsing helpers write through them unchecked.
    double *ticks;
    double *ms;
    t_symbol **unit;
    t_bbu *bbu;
    char *bbusource;

    // The only place that raises bbusource, which tells the caller that the bbu record holds
    // values from this parse.
    void set_bbu(long bars, long beats, long units)
    {
        bbu->bars = bars;
        bbu->beats = beats;
        bbu->units = units;
        *bbusource = 1;
    }

    void bbu_fromticks(double t)
    {
        long bars = 0;
        long beats = 0;
        double u = 0;
        itm_tickstobarbeatunits(x, t, &bars, &beats, &u, static_cast<char>(flags & ITM_FLAG_POSITION));
        // The record holds whole units, so a fraction of a tick is cut off here, while the ticks
        // output keeps it.
        set_bbu(bars, beats, static_cast<long>(u));
    }

    double bbu_toticks() const
    {
        double t = 0;
        itm_barbeatunitstoticks(x, static_cast<long>(bbu->bars), static_cast<long>(bbu->beats),
                                static_cast<double>(bbu->units), &t, static_cast<char>(flags & ITM_FLAG_POSITION));
        return t;
    }
};

// Places a tempo-relative or clock-time value read from a symbol.
void place_symbol_value(parse_out &o, double value, t_symbol *u)
{
    const unit_symbols &us = units();
    // The unit decides how value is read: as milliseconds for hh:mm:ss and as ticks for every
    // other unit.
    if (o.flags & ITM_FLAG_FIXEDONLY) {
        if (u == us.hhmmss) {
            *o.ms = value;
            *o.unit = us.hhmmss;
        } else if (u == us.notevalues || is_bbu(u)) {
            *o.ms = itm_tickstoms(o.x, value);
            *o.unit = us.ms;
        } else {
            *o.ms = 0;
            *o.unit = us.ms;
        }
    } else if (o.flags & ITM_FLAG_TICKSONLY) {
        if (u == us.hhmmss) {
            *o.ticks = itm_mstoticks(o.x, value);
            *o.unit = us.ticks;
        } else {
            // Besides the ticks, a bars.beats.units value also gets its record written, so the
            // caller can use either form.
            if (is_bbu(u))
                o.bbu_fromticks(value);
            *o.ticks = value;
            *o.unit = u;
        }
    } else if (u == us.ms || u == us.hz || u == us.samples) {
        *o.ms = itm_tickstoms(o.x, value);
        *o.unit = u;
    } else if (u == us.hhmmss) {
        *o.ms = value;
        *o.unit = us.hhmmss;
    } else {
        if (is_bbu(u))
            o.bbu_fromticks(value);
        *o.ticks = value;
        *o.unit = u;
    }
}

long parse_symbol(parse_out &o, t_symbol *s, t_symbol *explicit_unit)
{
    const char *text = s->s_name;
    double value = 0;
    t_symbol *formunit = nullptr;
    // The form is recognised by a single character and the order of the tests matters. Any text
    // with an n must be a known note value or the parse fails, and the colon is tested before the
    // dot because a clock time may contain both, as in 1:30:00.250.
    if (std::strchr(text, 'n')) {
        long count = notevalue_byname(s);
        if (count < 0)
            return -1;
        // The table counts 480 ticks per quarter note, so the count is rescaled to the resolution
        // in use.
        value = static_cast<double>(count) * itm_getresolution() / 480.0;
        formunit = units().notevalues;
    } else if (std::strchr(text, ':')) {
        long h = 0, m = 0, sec = 0, ms = 0;
        // Fields that sscanf does not reach stay 0, filling from the hours down: 1:30 is one hour
        // and thirty minutes, 5400000 ms.
        std::sscanf(text, "%ld:%ld:%ld.%ld", &h, &m, &sec, &ms);
        value = static_cast<double>(h) * 3600000.0 + static_cast<double>(m) * 60000.0 +
                static_cast<double>(sec) * 1000.0 + static_cast<double>(ms);
        formunit = units().hhmmss;
    } else if (std::strchr(text, '.')) {
        long bars = 0, beats = 0, u = 0;
        std::sscanf(text, "%ld.%ld.%ld", &bars, &beats, &u);
        o.set_bbu(bars, beats, u);
        // Without the position flag, in 4/4 at 480 ticks per quarter, 1.5.0 gives (1 × 4 + 5) ×
        // 480 = 4320 ticks. Unless FIXEDONLY is set, place_symbol_value then rewrites the record
        // for a bbu unit in carried form, here 2.1.0.
        value = o.bbu_toticks();
        formunit = units().bbu;
    } else {
        return -1;
    }
    place_symbol_value(o, value, explicit_unit ? explicit_unit : formunit);
    return 0;
}

void parse_number_unit(parse_out &o, double f, t_symbol *u)
{
    const unit_symbols &us = units();
    bool ticksonly = o.flags & ITM_FLAG_TICKSONLY;
    // When both flags are given, TICKSONLY wins in this function.
    bool fixedonly = !ticksonly && (o.flags & ITM_FLAG_FIXEDONLY);
    if (itm_isunitfixed(u)) {
        // Every fixed unit is brought to milliseconds before it is stored, while the unit output
        // may still name the original: 2 with hz is kept as 500 ms and hz.
        double ms = f;
        if (u == us.hz)
            ms = hz_to_ms(f);
        else if (u == us.samples)
            ms = itm_sampstoms(o.x, f);
        if (ticksonly) {
            *o.ticks = itm_mstoticks(o.x, ms);
            *o.unit = us.ticks;
        } else {
            *o.ms = ms;
            *o.unit = u;
        }
        return;
    }
    if (u == us.ticks) {
        if (fixedonly) {
            *o.ms = itm_tickstoms(o.x, f);
            *o.unit = us.ms;
        } else {
            *o.ticks = f;
            *o.unit = us.ticks;
        }
        return;
    }
    if (fixedonly) {
        *o.ms = f;
        *o.unit = us.ms;
        return;
    }
    // A lone number with a bars.beats.units unit is a tick count, not a bar number; the record is
    // worked out from it.
    if (is_bbu(u)) {
        o.bbu_fromticks(f);
        *o.ticks = f;
    } else {
        // The count is cut to a whole number and snaps up to a table entry: 100 becomes 120, and
        // 2881 or more gives 0 ticks.
        const note_value *n = notevalue_bycount(static_cast<long>(f));
        *o.ticks = n ? static_cast<double>(n->ticks) : 0.0;
    }
    *o.unit = u;
}

long parse_list(parse_out &o, long argc, const t_atom *argv, t_symbol *explicit_unit)
{
    // At most four numbers are read and later atoms are ignored. Both callers pass at least one
    // atom, so n is never 0.
    long n = argc < 4 ? argc : 4;
    long v[4] = {0, 0, 0, 0};
    for (long i = 0; i < n; ++i) {
        if (!is_number(argv + i))
            return -1;
        v[i] = static_cast<long>(atom_getlong(argv + i));
    }
    bool fixed = explicit_unit && itm_isunitfixed(explicit_unit);
    if ((o.flags & ITM_FLAG_FIXEDONLY) || fixed) {
        long h = 0, m = 0, s = 0, ms = 0;
        // Up to three numbers are aligned on the seconds, and only a fourth one adds milliseconds:
        // 1 30 is one minute thirty, 90000 ms.
        switch (n) {
        case 1: s = v[0]; break;
        case 2: m = v[0]; s = v[1]; break;
        case 3: h = v[0]; m = v[1]; s = v[2]; break;
        default: h = v[0]; m = v[1]; s = v[2]; ms = v[3]; break;
        }
        *o.ms = static_cast<double>(h) * 3600000.0 + static_cast<double>(m) * 60000.0 +
                static_cast<double>(s) * 1000.0 + static_cast<double>(ms);
        *o.unit = fixed ? explicit_unit : units().hhmmss;
        return 0;
    }
    // Aligned on the units: one number is units, two are beats and units. The record keeps the
    // numbers as given, without carrying extra beats into bars as a symbol such as 1.5.0 would.
    switch (n) {
    case 1: o.set_bbu(0, 0, v[0]); break;
    case 2: o.set_bbu(0, v[0], v[1]); break;
    default: o.set_bbu(v[0], v[1], v[2]); break;
    }
    *o.ticks = o.bbu_toticks();
    *o.unit = explicit_unit ? explicit_unit : units().barsbeatsunits;
    return 0;
}

} // namespace

namespace {

void bbu_fromticks_sig(long n, long unit, double offset, double ticks, long *bars, long *beats, double *units,
                       bool position)
{
    // Keeps the divisions by n below defined when the signature has no beats.
    if (n <= 0)
        n = 4;
    // Ticks per beat: at 480 per quarter a beat unit of 8 gives 240. The offset is counted in
    // beats, since it is added to the beat total b.
    double l = 4.0 / static_cast<double>(unit ? unit : 4) * itm_getresolution();
    double b = ticks / l + offset;
    // Units are taken from the tick total, not from b × l, so that whole
    // ticks give whole units.
    double total = ticks + offset * l;
    long br = 0;
    long bt = 0;
    double u = 0;
    if (b >= 0) {
        // The 1e-9 lets a quotient that rounding left just under a whole number still count as
        // that number. In 4/4 at 480, 2500 ticks are 5.208 beats: bar 1, beat 1 and 2500 - 5 × 480
        // = 100 units.
        br = static_cast<long>(b / n + 1e-9);
        bt = static_cast<long>(b - static_cast<double>(n * br) + 1e-9);
        u = total - static_cast<double>(n * br + bt) * l;
    } else {
        // Floor semantics: the units stay positive.
        br = static_cast<long>(b / n - 1e-9);
        double r = b - static_cast<double>(n * br);
        // A remainder of 0 is an exact bar line, such as -1920 ticks in 4/4, and needs no
        // borrowing.
        if (r != 0) {
            long j = static_cast<long>(r - 1e-9);
            u = total - static_cast<double>(n * br + j) * l;
            // Borrows one bar, and one beat too when units are left over. For -100 ticks in 4/4 at
            // 480, j is 0 and u is -100; the bar becomes -1, the beat 4 - 1 = 3 and the units 380,
            // and -1920 + 1440 + 380 is -100 again.
            br -= 1;
            bt = n + j;
            if (u != 0) {
                u += l;
                bt -= 1;
            }
        }
    }
    // Positions count bars and beats from 1, durations from 0; units start at 0 in both.
    if (position) {
        br += 1;
        bt += 1;
    }
    if (bars)
        *bars = br;
    if (beats)
        *beats = bt;
    if (units)
        *units = u;
}

}

void itm_bbu_fromticks(t_itm *x, double ticks, long *bars, long *beats, double *units, bool position)
{
    // The bar offset shifts positions only; a duration has the same length wherever the bars
    // begin.
    bbu_fromticks_sig(beats_of(x), unit_of(x), position && x ? x->baroffset : 0.0, ticks, bars, beats, units,
                      position);
}

extern "C" {

void itm_tickstobarbeatunits(t_itm *x, double ticks, long *bars, long *beats, double *units, char position)
{
    itm_bbu_fromticks(x, ticks, bars, beats, units, position != 0);
}

void itm_barbeatunitstoticks(t_itm *x, long bars, long beats, double units, double *ticks, char position)
{
    itm_barbeatunitstoticks_timesig(beats_of(x), unit_of(x), bars, beats, ticks, position, units);
}

void itm_tickstobarbeatunits_timesig(long beatsperbar, long beatunit, long *bars, long *beats, double *units,
                                     char position, double ticks)
{
    bbu_fromticks_sig(beatsperbar, beatunit, 0.0, ticks, bars, beats, units, position != 0);
}

void itm_barbeatunitstoticks_timesig(long beatsperbar, long beatunit, long bars, long beats, double *ticks,
                                     char position, double units)
{
    double l = 4.0 / static_cast<double>(beatunit ? beatunit : 4) * itm_getresolution();
    // Takes back the 1 that positions carry in bars and beats. In 6/8 at 480 ticks per quarter,
    // position 2.3.10 is (1 × 6 + 2) × 240 + 10 = 1930 ticks.
    long p = position ? 1 : 0;
    if (ticks)
        *ticks = static_cast<double>((bars - p) * beatsperbar + (beats - p)) * l + units;
}

double itm_tickstoms(t_itm *x, double ticks)
{
    double t = raw_tempo(x);
    // Without a usable tempo a quarter note lasts 500 ms, which is 120 bpm. At that tempo 960
    // ticks are 1000 ms.
    return ticks / 480.0 * (t > 0 ? 60000.0 / t : 500.0);
}

double itm_mstoticks(t_itm *x, double ms)
{
    double t = raw_tempo(x);
    // The fallback of 0.002 quarter notes per millisecond is the same 120 bpm as in itm_tickstoms,
    // so the two functions remain inverses.
    return ms * (t > 0 ? t / 60000.0 : 0.002) * 480.0;
}

double itm_sampstoms(t_itm *x, double samples)
{
    double r = raw_sr(x);
    // The divisor is samples per millisecond, so 44.1 stands for 44100 Hz.
    return samples / (r > 0 ? r * 0.001 : 44.1);
}

double itm_mstosamps(t_itm *x, double ms)
{
    double r = raw_sr(x);
    return (r > 0 ? r : 44100.0) * ms * 0.001;
}

double itm_nextunit(t_itm *x, double unit)
{
    if (!x || unit == 0)
        return 0;
    double p = itm_position(x);
    double r = p / unit;
    // Already on a multiple of the unit, so the distance is 0 rather than a whole unit.
    if (r == std::trunc(r))
        return 0;
    // Ticks left until the next multiple: at position 700 with a unit of 480, 480 + 480 - 700 =
    // 260.
    return std::trunc(r) * unit + unit - p;
}

double itm_nextbeat(t_itm *x)
{
    // A beat here is the signature's beat unit, so in 6/8 it is an eighth note. Without a
    // transport the result is 0.
    return itm_nextunit(x, 4.0 / static_cast<double>(unit_of(x)) * itm_getresolution());
}

long itm_isunitfixed(t_symbol *unit)
{
    const unit_symbols &u = units();
    // These four units measure real time and do not depend on the tempo. The parser, itm_format
    // and itm_compare_times use this split to choose between milliseconds and ticks. A null unit
    // counts as not fixed.
    return unit == u.ms || unit == u.hz || unit == u.hhmmss || unit == u.samples;
}

long itm_parse(t_itm *x, long argc, t_atom *argv, long flags, double *ticks, double *ms, t_symbol **unit,
               t_bbu *bbu, char *bbusource)
{
    double t_ = 0, ms_ = 0;
    t_symbol *unit_ = nullptr;
    t_bbu bbu_{};
    char src_ = 0;
    parse_out o{x,
                flags,
                ticks ? ticks : &t_,
                ms ? ms : &ms_,
                unit ? unit : &unit_,
                bbu ? bbu : &bbu_,
                bbusource ? bbusource : &src_};
    *o.ticks = 0;
    *o.ms = 0;
    *o.bbusource = 0;
    // The outputs are zeroed before this test, so a failed call leaves ticks, ms and bbusource at
    // 0, while unit and bbu keep what the caller had there. A parse writes at most one of ticks
    // and ms.
    if (argc <= 0 || !argv)
        return -1;
    const unit_symbols &us = units();
    t_atom *last = argv + argc - 1;
    if (argc == 1) {
        if (argv->a_type == ATOM_SYMBOL) {
            if (parse_symbol(o, argv->a_w.w_sym, nullptr) != 0)
                return -1;
        } else if (is_number(argv)) {
            double f = atom_getfloat(argv);
            // A bare number has no unit of its own: it counts as milliseconds unless the caller
            // accepts ticks only.
            if (flags & ITM_FLAG_TICKSONLY) {
                *o.ticks = f;
                *o.unit = us.ticks;
            } else {
                *o.ms = f;
                *o.unit = us.ms;
            }
        } else {
            return -1;
        }
    } else if (last->a_type == ATOM_SYMBOL && is_unit(last->a_w.w_sym)) {
        t_symbol *u = last->a_w.w_sym;
        if (argv->a_type == ATOM_SYMBOL) {
            *o.unit = u;
            parse_symbol(o, argv->a_w.w_sym, u);
            // With TICKSONLY, place_symbol_value has stored ticks but may have recorded a fixed
            // unit such as ms, so the unit is set to match the stored ticks.
            if (itm_isunitfixed(u)) {
                *o.unit = (flags & ITM_FLAG_TICKSONLY) ? us.ticks : u;
            } else if (u != *o.unit) {
                *o.unit = u;
                if (is_bbu(u))
                    o.bbu_fromticks(*o.ticks);
            }
        } else if (argc == 2 && is_number(argv)) {
            // A single number is a quantity of the unit, while several are its fields: 90 hh:mm:ss
            // is 90 ms, but 1 30 hh:mm:ss is 90000 ms.
            parse_number_unit(o, atom_getfloat(argv), u);
        } else if (parse_list(o, argc - 1, argv, u) != 0) {
            return -1;
        }
    } else if (parse_list(o, argc, argv, nullptr) != 0) {
        return -1;
    }
    if (flags & ITM_FLAG_POSITIVE) {
        if (*o.ticks < 0)
            *o.ticks = 0;
        if (*o.ms < 0)
            *o.ms = 0;
    }
    return 0;
}

// Reads only the argument that suits the unit: ms for the four fixed units, ticks for the others.
// The caller has to supply that one.
void itm_format(t_itm *x, long flags, t_symbol *unit, long *argc, t_atom **argv, double ms, double ticks)
{
    if (!argc || !argv || !unit)
        return;
    const unit_symbols &us = units();
    // Four clock fields, three bar fields or one value, each with one more atom at the end for the
    // unit.
    long n = unit == us.hhmmss ? 5 : is_bbu(unit) ? 4 : 2;
    bool withunit = !(flags & ITM_FLAG_NOUNIT);
    if (!withunit)
        n -= 1;
    char alloc = 0;
    if (atom_alloc_array(n, argc, argv, &alloc) != ERR_NONE)
        return;
    t_atom *a = *argv;
    if (withunit)
        atom_setsym(a + n - 1, unit);
    if (unit == us.hhmmss) {
        // Each field is taken out before the next is computed: 5400250 ms gives 1 hour, leaves
        // 1800250, then 30 minutes, 0 seconds and 250 ms. A fraction of a millisecond is dropped.
        double rest = ms;
        t_atom_long h = static_cast<t_atom_long>(rest / 3600000.0);
        rest -= static_cast<double>(h) * 3600000.0;
        t_atom_long m = static_cast<t_atom_long>(rest / 60000.0);
        rest -= static_cast<double>(m) * 60000.0;
        t_atom_long s = static_cast<t_atom_long>(rest / 1000.0);
        rest -= static_cast<double>(s) * 1000.0;
        atom_setlong(a, h);
        atom_setlong(a + 1, m);
        atom_setlong(a + 2, s);
        atom_setlong(a + 3, static_cast<t_atom_long>(rest));
    } else if (is_bbu(unit)) {
        long bars = 0, beats = 0;
        double u = 0;
        itm_tickstobarbeatunits(x, ticks, &bars, &beats, &u, static_cast<char>(flags & ITM_FLAG_POSITION));
        atom_setlong(a, bars);
        atom_setlong(a + 1, beats);
        atom_setlong(a + 2, static_cast<t_atom_long>(u));
    } else if (unit == us.ms) {
        atom_setfloat(a, ms);
    } else if (unit == us.ticks) {
        atom_setfloat(a, ticks);
    } else if (unit == us.hz) {
        atom_setfloat(a, 1000.0 / ms);
    } else if (unit == us.notevalues) {
        // Snaps up to the next note value, so 700 ticks are written as 4nd (720). Above the
        // longest one a plain 0 is written in its place.
        if (const note_value *nv = notevalue_bycount(static_cast<long>(ticks)))
            atom_setsym(a, gensym(nv->name));
        else
            atom_setfloat(a, 0);
    } else if (unit == us.samples) {
        atom_setfloat(a, itm_mstosamps(x, ms));
    }
}

long itm_compare_times(t_itm *x, double ams, double aticks, t_symbol *aunit, double bms, double bticks,
                       t_symbol *bunit)
{
    bool afixed = itm_isunitfixed(aunit);
    bool bfixed = itm_isunitfixed(bunit);
    double a = aticks;
    double b = bticks;
    // With one shared unit the stored values are compared as they are, so neither tempo nor sample
    // rate affects the result.
    if (aunit == bunit) {
        if (afixed) {
            a = ams;
            b = bms;
        }
    } else if (afixed && !bfixed) {
        // The tempo-relative side is converted at the transport's current tempo: at 120 bpm, 400
        // ms against 480 ticks compares 400 with 500 and returns -1.
        a = ams;
        b = itm_tickstoms(x, bticks);
    } else if (bfixed && !afixed) {
        // With the fixed time second, it is converted to ticks instead, so a keeps its own measure
        // in both mixed cases.
        b = itm_mstoticks(x, bms);
    }
    return a > b ? 1 : a < b ? -1 : 0;
}

}
