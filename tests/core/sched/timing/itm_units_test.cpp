/*
 * Checks the conversions between tick counts, milliseconds and the written forms of time. Test
 * values travel as variants: atoms() turns them into an atom list for itm_parse, and values()
 * turns the list from itm_format back, so whole results compare with one equality. The numbers
 * rest on a new transport's state: 120 bpm, 4/4, 44100 samples a second and 480 ticks a quarter
 * note. Tests that need something else change it on the transport, or put the shared resolution
 * back themselves.
 */
#include "core/sched/timing/itm_private.h"

#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using zov_test::sched_driver;
using value = std::variant<long, double, std::string>;

std::vector<t_atom> atoms(const std::vector<value> &in)
{
    std::vector<t_atom> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (auto *l = std::get_if<long>(&in[i]))
            atom_setlong(&out[i], *l);
        else if (auto *d = std::get_if<double>(&in[i]))
            atom_setfloat(&out[i], *d);
        else
            atom_setsym(&out[i], gensym(std::get<std::string>(in[i]).c_str()));
    }
    return out;
}

// Whatever is neither long nor float is read as a symbol, so this suits lists made of those three
// types.
std::vector<value> values(long ac, const t_atom *av)
{
    std::vector<value> out;
    for (long i = 0; i < ac; ++i) {
        if (av[i].a_type == ATOM_LONG)
            out.emplace_back(static_cast<long>(av[i].a_w.w_long));
        else if (av[i].a_type == ATOM_FLOAT)
            out.emplace_back(av[i].a_w.w_float);
        else
            out.emplace_back(std::string(av[i].a_w.w_sym->s_name));
    }
    return out;
}

class TimeValues : public ::testing::Test {
protected:
    void SetUp() override { x = itm_new(gensym("units"), nullptr, nullptr); }
    void TearDown() override { object_free(x); }

    struct parsed {
        long result;
        double ticks;
        double ms;
        std::string unit;
        char bbusource;
        t_bbu bbu;
    };

    // The outputs start at zero, so a value that the parser leaves alone also reads as 0. That is
    // how the table can check ticks and ms in each row.
    parsed parse(const std::vector<value> &in, long flags = 0)
    {
        std::vector<t_atom> av = atoms(in);
        parsed p{};
        t_symbol *unit = nullptr;
        p.result = itm_parse(x, static_cast<long>(av.size()), av.data(), flags, &p.ticks, &p.ms, &unit, &p.bbu,
                             &p.bbusource);
        p.unit = unit ? unit->s_name : "";
        return p;
    }

    // The list pointer starts out null and itm_format supplies the memory. It is released here,
    // after values() has copied the contents, symbol names included.
    std::vector<value> format(const char *unit, double ms, double ticks, long flags = 0)
    {
        long ac = 0;
        t_atom *av = nullptr;
        itm_format(x, flags, gensym(unit), &ac, &av, ms, ticks);
        std::vector<value> out = values(ac, av);
        sysmem_freeptr(av);
        return out;
    }

    sched_driver driver;
    t_itm *x = nullptr;
};

// Note names come from a 1920 tick whole note: 4n is 480, dotted 720, triplet 320. 128nd would be
// 22.5 and is cut to 22. The text 1:30 means hours and minutes, while the list 1 30 means minutes
// and seconds. 500 hz is a period of 2 ms, and 0 hz gives 0 instead of a division by zero.
TEST_F(TimeValues, parses_each_form)
{
    struct row {
        std::vector<value> in;
        // In these rows 1 reads bars and beats as a position counted from 1, 2 asks for ticks and
        // 4 asks for milliseconds. So 2 1 0 is 4320 ticks as a length (two bars and a beat) but
        // 1920 as a position (the start of bar 2).
        long flags;
        double ticks;
        double ms;
        std::string unit;
    } rows[] = {
        {{"4n"}, 0, 480, 0, "notevalues"},
        {{"4nd"}, 0, 720, 0, "notevalues"},
        {{"4nt"}, 0, 320, 0, "notevalues"},
        {{"128nd"}, 0, 22, 0, "notevalues"},
        {{"1.1.0"}, 1, 0, 0, "bbu"},
        {{"2.1.0"}, 1, 1920, 0, "bbu"},
        {{"1.0.0"}, 0, 1920, 0, "bbu"},
        {{"0:1:30"}, 0, 0, 90000, "hh:mm:ss"},
        {{"1:30"}, 0, 0, 5400000, "hh:mm:ss"},
        {{1L, 30L}, 4, 0, 90000, "hh:mm:ss"},
        {{2L, 1L, 0L}, 0, 4320, 0, "bars.beats.units"},
        {{2L, 1L, 0L}, 1, 1920, 0, "bars.beats.units"},
        {{500L, "hz"}, 0, 0, 2, "hz"},
        {{0L, "hz"}, 0, 0, 0, "hz"},
        {{1000L, "ms"}, 2, 960, 0, "ticks"},
        {{"4n"}, 4, 0, 500, "ms"},
        {{"4n", "ms"}, 0, 0, 500, "ms"},
        {{250L}, 0, 0, 250, "ms"},
        {{250L}, 2, 250, 0, "ticks"},
        {{441L, "samples"}, 0, 0, 10, "samples"},
        {{480L, "ticks"}, 4, 0, 500, "ms"},
        {{500L, "notevalues"}, 0, 640, 0, "notevalues"},
        {{"nothing", "ms"}, 0, 0, 0, "ms"},
        {{-5L}, 0x4000, 0, 0, "ms"},
    };
    for (const row &r : rows) {
        parsed p = parse(r.in, r.flags);
        SCOPED_TRACE(testing::Message() << "row with unit " << r.unit << " flags " << r.flags);
        EXPECT_EQ(p.result, 0);
        EXPECT_DOUBLE_EQ(p.ticks, r.ticks);
        EXPECT_DOUBLE_EQ(p.ms, r.ms);
        EXPECT_EQ(p.unit, r.unit);
    }
}

// As a length in 4/4 this is 2 bars, 2 beats and 240 units. In 3/4 a bar is 1440 ticks, so the
// same text gives 2880 + 960 + 240 = 4080: the tick value depends on the signature at the time of
// parsing.
TEST_F(TimeValues, a_bbu_value_keeps_its_record)
{
    parsed p = parse({"2.2.240"});
    EXPECT_EQ(p.bbusource, 1);
    EXPECT_EQ(p.bbu.bars, 2);
    EXPECT_EQ(p.bbu.beats, 2);
    EXPECT_EQ(p.bbu.units, 240);
    itm_settimesignature(x, 3, 4);
    EXPECT_DOUBLE_EQ(parse({"2.2.240"}).ticks, 4080.0);
}

TEST_F(TimeValues, refuses_what_is_no_time_value)
{
    const std::vector<value> bad[] = {{"5x"}, {"nope"}, {"plain"}, {1L, "a", 3L}, {1L, "a", 3L, "ms"}};
    for (const auto &in : bad)
        EXPECT_EQ(parse(in).result, -1);
    // An empty list is refused as well, and the output pointers may all be null.
    EXPECT_EQ(itm_parse(x, 0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

// 500 ticks match no note value and become 2nt, which is 640, although 4n at 480 is nearer. 3000
// gives 0.0 in place of a name. The ms row shows a flag that leaves the unit name off the list.
TEST_F(TimeValues, formats_each_unit)
{
    EXPECT_EQ(format("hh:mm:ss", 5400000, 0), (std::vector<value>{1L, 30L, 0L, 0L, "hh:mm:ss"}));
    EXPECT_EQ(format("notevalues", 0, 480), (std::vector<value>{"4n", "notevalues"}));
    EXPECT_EQ(format("notevalues", 0, 500), (std::vector<value>{"2nt", "notevalues"}));
    EXPECT_EQ(format("notevalues", 0, 3000), (std::vector<value>{0.0, "notevalues"}));
    EXPECT_EQ(format("bbu", 0, 1920, 1), (std::vector<value>{2L, 1L, 0L, "bbu"}));
    EXPECT_EQ(format("ms", 12.5, 0, 0x1000), (std::vector<value>{12.5}));
    EXPECT_EQ(format("hz", 2, 0), (std::vector<value>{500.0, "hz"}));
    EXPECT_EQ(format("samples", 10, 0), (std::vector<value>{441.0, "samples"}));
}

// Negative ticks round the bar down and keep beat and units positive: -240 is bar -1, beat 3, unit
// 240, since -1920 + 1440 + 240 = -240. With position set, bars and beats count from 1, otherwise
// from 0.
TEST_F(TimeValues, splits_ticks_into_bars_beats_and_units)
{
    struct {
        double ticks;
        char position;
        long bars, beats;
        double units;
    } rows[] = {{-240, 0, -1, 3, 240}, {0, 1, 1, 1, 0}, {1920 + 480 + 100, 1, 2, 2, 100}, {2000, 0, 1, 0, 80}};
    for (auto &r : rows) {
        long bars = 0, beats = 0;
        double units = 0;
        itm_tickstobarbeatunits(x, r.ticks, &bars, &beats, &units, r.position);
        EXPECT_EQ(bars, r.bars) << r.ticks;
        EXPECT_EQ(beats, r.beats) << r.ticks;
        EXPECT_DOUBLE_EQ(units, r.units) << r.ticks;
    }
}

TEST_F(TimeValues, converts_at_the_tempo_with_the_constant_480)
{
    EXPECT_DOUBLE_EQ(itm_tickstoms(x, 480), 500.0);
    EXPECT_DOUBLE_EQ(itm_mstoticks(x, 500), 480.0);
    EXPECT_DOUBLE_EQ(itm_sampstoms(x, 44100), 1000.0);
    EXPECT_DOUBLE_EQ(itm_mstosamps(x, 1000), 44100.0);
    // The resolution is not tied to a transport, so the old value must be restored at the end or
    // later tests would see doubled note values.
    itm_setresolution(960);
    EXPECT_DOUBLE_EQ(itm_tickstoms(x, 480), 500.0);
    EXPECT_DOUBLE_EQ(parse({"4n"}).ticks, 960.0); // note names scale with the resolution
    itm_setresolution(480);
}

// Mixed units are brought together at the transport's tempo: 480 ticks last 500 ms, which equals
// the first value and exceeds the 400 ms of the second comparison.
TEST_F(TimeValues, compares_across_units)
{
    EXPECT_EQ(itm_compare_times(x, 500, 0, gensym("ms"), 0, 480, gensym("ticks")), 0);
    EXPECT_EQ(itm_compare_times(x, 0, 480, gensym("ticks"), 400, 0, gensym("ms")), 1);
    EXPECT_EQ(itm_compare_times(x, 10, 0, gensym("ms"), 20, 0, gensym("ms")), -1);
    EXPECT_EQ(itm_isunitfixed(gensym("samples")), 1);
    EXPECT_EQ(itm_isunitfixed(gensym("bbu")), 0);
}

// These are distances, not positions: from 500 the next beat at 960 is 460 away and the next
// multiple of 120, at 600, is 100 away. Exactly on a beat the distance is 0, not a whole beat.
TEST_F(TimeValues, finds_the_next_beat)
{
    itm_seek(x, 1, 0, 500);
    EXPECT_DOUBLE_EQ(itm_nextbeat(x), 460.0);
    EXPECT_DOUBLE_EQ(itm_nextunit(x, 120), 100.0);
    itm_seek(x, 1, 0, 960);
    EXPECT_EQ(itm_nextbeat(x), 0.0);
}

}
