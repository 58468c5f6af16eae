// dova.padra loaded by name: values stored and mapped outside the host,
// read from and sent to the stand-in's device inside it.
#include "externals/host/host_fixture.h"

#include "zov/attr.h"

#include <string>
#include <vector>

namespace zov_test {
namespace {

class padra_object : public host_objects {
protected:
    t_object *padra() { return object_of(box("dova.padra")); }
    static void set(t_object *o, const char *name, std::vector<t_atom> av)
    {
        object_attr_setvalueof(o, gensym(name), static_cast<long>(av.size()), av.data());
    }
    static std::vector<std::string> get(t_object *o, const char *name)
    {
        // A zero count with a null pointer asks the attribute to allocate the atoms itself, which
        // makes this helper responsible for freeing them.
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(o, gensym(name), &ac, &av);
        std::vector<std::string> out;
        // Symbols are returned as their names and other atoms as whole numbers, so that one string
        // comparison serves both.
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                              : std::to_string(atom_getlong(av + i)));
        if (av)
            sysmem_freeptr(av);
        return out;
    }
};

TEST_F(padra_object, outside_the_host_values_read_back_after_the_mapping)
{
    t_object *o = padra();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(get(o, "play_usage"), std::vector<std::string>{"never"});
    EXPECT_EQ(get(o, "play_note_colors"), std::vector<std::string>{"white"});
    // The rows run in order on one object, so a bad value is seen to fall back to the default and
    // not to keep the previous one: "frist" after "first" reads "never". Numbers move to an
    // accepted step: for the flat zone 9 goes up to 10, 15 down to 13 and 17 up to 20, while
    // values beyond the ends become -1 or 20.
    struct row {
        const char *name;
        t_atom value;
        const char *expected;
    } rows[] = {
        {"play_usage", sym_atom("first"), "first"},
        {"play_usage", sym_atom("frist"), "never"},
        {"play_usage", sym_atom("first_or_selected"), "first_or_selected"},
        {"play_pad_map", sym_atom("serial"), "serial"},
        {"play_pad_map", sym_atom("other"), "scale"},
        {"play_in_tune_location", sym_atom("finger"), "finger"},
        {"play_in_tune_location", sym_atom("nowhere"), "default"},
        {"play_flat_zone", long_atom(5), "5"},
        {"play_flat_zone", long_atom(8), "8"},
        {"play_flat_zone", long_atom(9), "10"},
        {"play_flat_zone", long_atom(15), "13"},
        {"play_flat_zone", long_atom(17), "20"},
        {"play_flat_zone", long_atom(99), "20"},
        {"play_flat_zone", long_atom(-5), "-1"},
        {"play_slide_height", long_atom(3), "10"},
        {"play_slide_height", long_atom(-1), "-1"},
        {"play_slide_height", long_atom(14), "14"},
        {"play_slide_height", long_atom(40), "16"},
    };
    for (const row &r : rows) {
        set(o, r.name, {r.value});
        EXPECT_EQ(get(o, r.name), std::vector<std::string>{r.expected}) << r.name << " " << r.expected;
    }
    set(o, "play_note_colors", {sym_atom("purple"), sym_atom("no_such"), sym_atom("sky")});
    // An unknown colour turns into "white" in its own place, so the colours after it keep their
    // positions.
    EXPECT_EQ(get(o, "play_note_colors"), (std::vector<std::string>{"purple", "white", "sky"}));
    std::vector<t_atom> many(200, sym_atom("black"));
    set(o, "play_note_colors", many);
    // Of the 200 colours the first 128 are kept; a longer list is cut, not refused.
    EXPECT_EQ(get(o, "play_note_colors").size(), 128u);
}

TEST_F(padra_object, inside_the_host_reads_ask_the_device_and_writes_are_sent)
{
    host = dova_standin_new(p.patcher());
    t_object *o = padra();
    ASSERT_NE(o, nullptr);
    object_attr_setlong(host->device, gensym("padra_play_usage"), 1);
    object_attr_setlong(host->device, gensym("padra_play_pad_map"), 3);
    object_attr_setlong(host->device, gensym("padra_play_flat_zone"), 13);
    // 10 and 0 are known colour codes, while 99 is not and reads as "white", like an unknown name.
    t_atom_long codes[] = {10, 99, 0};
    object_attr_setlong_array(host->device, gensym("padra_play_note_colors"), 3, codes);
    EXPECT_EQ(get(o, "play_usage"), std::vector<std::string>{"first"});
    EXPECT_EQ(get(o, "play_pad_map"), std::vector<std::string>{"serial"});
    EXPECT_EQ(get(o, "play_flat_zone"), std::vector<std::string>{"13"});
    EXPECT_EQ(get(o, "play_note_colors"), (std::vector<std::string>{"purple", "white", "scale_base_note"}));
    // A usage the host should not report reads as "never".
    object_attr_setlong(host->device, gensym("padra_play_usage"), 7);
    EXPECT_EQ(get(o, "play_usage"), std::vector<std::string>{"never"});

    host->calls.clear();
    set(o, "play_usage", {sym_atom("first_or_selected")});
    set(o, "play_flat_zone", {long_atom(15)});
    set(o, "play_slide_height", {long_atom(2)});
    // Mapping comes before sending: 15 leaves as 13 and 2 as 10. The first number of each call
    // selects the preference, the second is its value.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"set_padra_play_pref_long 1 2", "set_padra_play_pref_long 4 13",
                                                     "set_padra_play_pref_long 5 10"}));
    set(o, "play_note_colors", {sym_atom("black"), sym_atom("nope")});
    // Room for four values, so that the returned count of 2 shows the list's real length and not
    // the limit of the buffer.
    t_atom_long back[4] = {};
    EXPECT_EQ(object_attr_getlong_array(host->device, gensym("padra_play_note_colors"), 4, back), 2);
    EXPECT_EQ(back[0], 22);
    // The unknown name is sent as a code of its own instead of being dropped.
    EXPECT_EQ(back[1], 23);
}

} // namespace
} // namespace zov_test
