/*
 * Checks how colours pass between t_jrgba structs, atom lists and dictionaries. A table of short
 * and long atom lists goes through the direct conversion and through a dictionary read, and both
 * must give the same colour. Later tests cover integer atoms, a missing key, a full round trip and
 * the stricter setter, which refuses lists that the expansion accepts.
 */
#include "zov/jgraphics_atoms.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> values(const t_jrgba &c)
{
    return {c.red, c.green, c.blue, c.alpha};
}

std::vector<t_atom> floats(const std::vector<double> &v)
{
    std::vector<t_atom> atoms(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        atom_setfloat(&atoms[i], v[i]);
    return atoms;
}

struct expansion_row {
    std::vector<double> given;
    std::vector<double> colour;
};

// Missing colour channels become 0 and a missing alpha becomes 1, so {0.5} gives 0.5, 0, 0, 1 and
// an empty list gives opaque black. A fifth value is dropped, as the 0.9 in the last row shows.
const expansion_row kExpansion[] = {
    {{}, {0, 0, 0, 1}},
    {{0.5}, {0.5, 0, 0, 1}},
    {{0.5, 0.25}, {0.5, 0.25, 0, 1}},
    {{0.5, 0.25, 0.125}, {0.5, 0.25, 0.125, 1}},
    {{0.5, 0.25, 0.125, 0.75}, {0.5, 0.25, 0.125, 0.75}},
    {{0.5, 0.25, 0.125, 0.75, 0.9}, {0.5, 0.25, 0.125, 0.75}},
};

class jrgba_atoms_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        d = dictionary_new();
    }
    void TearDown() override { object_free(d); }

    t_dictionary *d = nullptr;
};

TEST_F(jrgba_atoms_test, zero_to_four_values_expand_into_a_colour)
{
    for (const expansion_row &row : kExpansion) {
        SCOPED_TRACE(row.given.size());
        std::vector<t_atom> atoms = floats(row.given);
        // The nines appear in no row, so a channel the conversion left unwritten would fail the
        // comparison.
        t_jrgba c{9, 9, 9, 9};
        atomstojrgba(static_cast<long>(atoms.size()), atoms.data(), &c);
        EXPECT_EQ(values(c), row.colour);

        // The key is the same for all rows and the dictionary lives through the loop, so each
        // append must replace the previous row's atoms for the read to match.
        dictionary_appendatoms(d, gensym("c"), static_cast<long>(atoms.size()), atoms.data());
        t_jrgba read{9, 9, 9, 9};
        // No row contains 0.1, so a read that wrongly fell back to the default would be noticed.
        const t_jrgba def{0.1, 0.1, 0.1, 0.1};
        EXPECT_EQ(dictionary_getdefjrgba(d, gensym("c"), &read, &def), ERR_NONE);
        EXPECT_EQ(values(read), row.colour);
    }
}

TEST_F(jrgba_atoms_test, integers_convert_and_a_missing_key_gives_the_default)
{
    t_atom ints[2];
    atom_setlong(ints, 1);
    atom_setlong(ints + 1, 0);
    t_jrgba c{};
    atomstojrgba(2, ints, &c);
    EXPECT_EQ(values(c), (std::vector<double>{1, 0, 0, 1}));

    const t_jrgba def{0.2, 0.4, 0.6, 0.8};
    t_jrgba read{};
    // The error code only reports that the key was absent; the output is still filled, here with
    // the default.
    EXPECT_EQ(dictionary_getdefjrgba(d, gensym("missing"), &read, &def), ERR_FAILED);
    EXPECT_EQ(values(read), values(def));
}

TEST_F(jrgba_atoms_test, colours_round_trip_through_atoms_and_dictionaries)
{
    const t_jrgba c{0.1, 0.2, 0.3, 0.4};
    t_atom atoms[4];
    jrgbatoatoms(&c, atoms);
    for (const t_atom &a : atoms)
        EXPECT_EQ(atom_gettype(&a), ATOM_FLOAT);
    t_jrgba back{};
    EXPECT_EQ(jrgba_attr_set(&back, 4, atoms), ERR_NONE);
    EXPECT_EQ(values(back), values(c));

    EXPECT_EQ(dictionary_appendjrgba(d, gensym("colour"), &c), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("colour"), &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av + 3), 0.4);
    EXPECT_EQ(dictionary_appendjrgba(d, gensym("none"), nullptr), ERR_FAILED);
}

TEST_F(jrgba_atoms_test, setting_from_atoms_needs_four)
{
    std::vector<t_atom> three = floats({1, 1, 1});
    t_jrgba kept{0.5, 0.5, 0.5, 0.5};
    // Unlike atomstojrgba, the setter does not pad a short list: three atoms fail and the old
    // colour stays whole. Five atoms pass and the last is ignored, so 1, 0, 1, 0, 1 stores 1, 0,
    // 1, 0.
    EXPECT_EQ(jrgba_attr_set(&kept, 3, three.data()), ERR_FAILED);
    EXPECT_EQ(values(kept), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
    std::vector<t_atom> five = floats({1, 0, 1, 0, 1});
    EXPECT_EQ(jrgba_attr_set(&kept, 5, five.data()), ERR_NONE);
    EXPECT_EQ(values(kept), (std::vector<double>{1, 0, 1, 0}));
    EXPECT_EQ(jrgba_attr_set(nullptr, 5, five.data()), ERR_FAILED);
}

}
