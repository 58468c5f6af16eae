// The audio page: rows read and write the engine bound to "dsp", take the
// driver's option names as labels, grey out what the driver does not offer,
// and do nothing at all without an engine.
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_audio.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The engine's side as the page sees it: attributes, options by name.
struct fake_dsp {
    // The object header has to come first, since the same pointer is used both as a fake_dsp and
    // as a plain object.
    t_object ob;
    // Its offset is given to the class in dsp_class.
    void *obex;
    // From here on the fields are attribute storage, reached by offset. Each field's C type must
    // match the type its attribute is declared with, long, symbol or float64, or reads and writes
    // would use the wrong layout.
    t_atom_long driver;
    t_symbol *input;
    t_symbol *samplerate;
    t_symbol *iovs;
    t_symbol *vs;
    t_atom_long overdrive;
    t_atom_long siai;
    // Held as a fraction from 0 to 1, while the page shows a percentage.
    double cpulimit;
};

// The driver's option names, kept at file level so that a test can change them and the method
// functions below can see them. SetUp empties both containers.
std::vector<std::string> s_options;
// Values of the named options, keyed by the label the page sends.
std::map<std::string, long> s_named;

void *optioncount(fake_dsp *)
{
    // Methods answer with a pointer, so the count travels inside one; going through intptr_t keeps
    // the conversion between integer and pointer explicit.
    return reinterpret_cast<void *>(static_cast<intptr_t>(s_options.size()));
}

void *optionname(fake_dsp *, void *index)
{
    // A negative index turns into a very large size_t, so the one comparison below catches both
    // ends and answers with the empty symbol.
    auto i = static_cast<size_t>(reinterpret_cast<intptr_t>(index));
    return i < s_options.size() ? gensym(s_options[i].c_str()) : gensym("");
}

void *getnamedoption(fake_dsp *, t_symbol *label)
{
    // The map's operator[] adds a missing label with 0, so an option that was never set reads as
    // 0.
    return reinterpret_cast<void *>(static_cast<intptr_t>(s_named[label->s_name]));
}

void setnamedoption(fake_dsp *, t_symbol *label, void *value)
{
    s_named[label->s_name] = static_cast<long>(reinterpret_cast<intptr_t>(value));
}

void namedoptionenum(fake_dsp *, t_symbol *label, long *ac, t_atom **av)
{
    *ac = 2;
    *av = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    // Two choices are made from the label, so "Buffer" offers "Buffer A" and "Buffer B". The array
    // passes to the caller, who frees it with sysmem_freeptr.
    atom_setsym(*av, gensym((std::string(label->s_name) + " A").c_str()));
    atom_setsym(*av + 1, gensym((std::string(label->s_name) + " B").c_str()));
}

t_class *dsp_class()
{
    // The lambda runs on the first call only, so the class is built and registered once however
    // many tests bind an engine.
    static t_class *c = [] {
        t_class *k = class_new("h61fakedsp", nullptr, nullptr, sizeof(fake_dsp), nullptr, 0);
        class_obexoffset_set(k, offsetof(fake_dsp, obex));
        // The attributes have no accessors of their own (the two null pointers), so a value set by
        // the page lands directly in the field, where a test can look at it.
        class_addattr(k, attr_offset_new("attr_drivername", _sym_long, 0, nullptr, nullptr, offsetof(fake_dsp, driver)));
        class_addattr(k, attr_offset_new("attr_inputdevicename", _sym_symbol, 0, nullptr, nullptr,
                                         offsetof(fake_dsp, input)));
        class_addattr(k, attr_offset_new("attr_sr", _sym_symbol, 0, nullptr, nullptr, offsetof(fake_dsp, samplerate)));
        class_addattr(k, attr_offset_new("attr_iovs", _sym_symbol, 0, nullptr, nullptr, offsetof(fake_dsp, iovs)));
        class_addattr(k, attr_offset_new("attr_vs", _sym_symbol, 0, nullptr, nullptr, offsetof(fake_dsp, vs)));
        class_addattr(k, attr_offset_new("attr_overdrive", _sym_long, 0, nullptr, nullptr,
                                         offsetof(fake_dsp, overdrive)));
        class_addattr(k, attr_offset_new("attr_siai", _sym_long, 0, nullptr, nullptr, offsetof(fake_dsp, siai)));
        class_addattr(k, attr_offset_new("attr_cpulimit", _sym_float64, 0, nullptr, nullptr,
                                         offsetof(fake_dsp, cpulimit)));
        t_atom rates[2];
        atom_setsym(rates, gensym("44100"));
        atom_setsym(rates + 1, gensym("48000"));
        // Attached to the rate attribute itself, so the page's rate row has a list to take from
        // the engine.
        class_attr_addattr_atoms(k, gensym("attr_sr"), "enumvals", _sym_atom, 0, 2, rates);
        class_addmethod(k, fn_cast<method>(optioncount), "optioncount", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(optionname), "optionname", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(getnamedoption), "getnamedoption", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(setnamedoption), "setnamedoption", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(namedoptionenum), "namedoptionenum", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// No engine is bound at the start of a test: one that needs it calls bind, and TearDown removes it
// even when an assertion ends the test early.
class preferences_audio_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        preferences_defaults();
    }
    void SetUp() override
    {
        // The containers outlive the fixture object, so names and values from the previous test
        // would otherwise still be there.
        s_options.clear();
        s_named.clear();
    }
    void TearDown() override { unbind(); }

    void bind()
    {
        dsp = static_cast<fake_dsp *>(object_alloc(dsp_class()));
        dsp->input = gensym("Built-in");
        dsp->samplerate = gensym("44100");
        dsp->cpulimit = 0.25;
        // The symbol's s_thing is how the page finds the engine, so it is set last, once the
        // fields hold their starting values.
        gensym("dsp")->s_thing = &dsp->ob;
    }
    void unbind()
    {
        // The binding is cleared before the object is freed, so "dsp" does not point at released
        // memory.
        gensym("dsp")->s_thing = nullptr;
        // Null in a test that never bound an engine.
        if (dsp)
            object_free(dsp);
        dsp = nullptr;
    }
    t_object *app() const { return zov_instance(); }
    t_symbol *sym(const char *s) const { return gensym(s); }
    t_symbol *label(const char *key) const { return object_attr_attr_getsym(app(), sym(key), sym("label")); }
    long disabled(const char *key) const { return object_attr_getdisabled(app(), sym(key)); }

    zov_test::temp_home home;
    fake_dsp *dsp = nullptr;
};

TEST_F(preferences_audio_test, without_an_engine_every_row_answers_minus_one)
{
    long ac = 0;
    t_atom *av = nullptr;
    for (const char *key : {"dsp_driver", "dsp_samplerate", "dsp_option1", "dsp_cpulimit"}) {
        // Both reading and writing must report -1, so a caller can tell a missing engine from an
        // empty value.
        EXPECT_EQ(object_attr_getvalueof(app(), sym(key), &ac, &av), -1) << key;
        t_atom a;
        atom_setlong(&a, 1);
        EXPECT_EQ(object_attr_setvalueof(app(), sym(key), 1, &a), -1) << key;
    }
    // A name is on offer, but there is no engine to ask for it, so the row keeps its general
    // label.
    s_options = {"Buffer"};
    audiopreferences_setoptions();
    EXPECT_EQ(label("dsp_option1"), sym("Option 1"));
}

TEST_F(preferences_audio_test, rows_read_and_write_the_engine)
{
    bind();
    EXPECT_EQ(object_attr_getsym(app(), sym("dsp_inputdevice")), sym("Built-in"));
    object_attr_setsym(app(), sym("dsp_samplerate"), sym("48000"));
    EXPECT_EQ(dsp->samplerate, sym("48000"));
    EXPECT_EQ(object_attr_getsym(app(), sym("dsp_samplerate")), sym("48000"));
    EXPECT_EQ(object_attr_attr_getlong(app(), sym("dsp_samplerate"), sym("order")), 7);
    long ac = 0;
    t_atom *av = nullptr;
    // The list comes from the engine's own attribute, so the second entry is the 48000 given in
    // dsp_class.
    ASSERT_EQ(object_attr_attr_getvalueof(app(), sym("dsp_samplerate"), sym("enumvals"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av + 1), sym("48000"));
    sysmem_freeptr(av);
}

TEST_F(preferences_audio_test, cpu_limit_takes_a_percentage_or_a_fraction)
{
    bind();
    // Values up to 1 count as fractions and larger ones as percentages: 50 is stored as 0.5, while
    // 1 means the whole and reads as 100, not 1. The result is held to 0 to 1, so 250 stores 1 and
    // -3 stores 0.
    const struct {
        double set;
        double stored;
        double reads;
    } rows[] = {{50, 0.5, 50}, {0.5, 0.5, 50}, {1, 1, 100}, {-3, 0, 0}, {0, 0, 0}, {250, 1, 100}};
    for (const auto &r : rows) {
        object_attr_setfloat(app(), sym("dsp_cpulimit"), r.set);
        EXPECT_DOUBLE_EQ(dsp->cpulimit, r.stored) << r.set;
        EXPECT_DOUBLE_EQ(object_attr_getfloat(app(), sym("dsp_cpulimit")), r.reads) << r.set;
    }
}

TEST_F(preferences_audio_test, option_rows_take_the_drivers_names)
{
    bind();
    // Device names switch the device rows on and take no option row, so in the first case "Buffer"
    // becomes option 1. The empty second case must undo that. In the third the blank name is
    // skipped, "A" goes first, and "B" then "C" go to the second row.
    const struct {
        std::vector<std::string> options;
        const char *option1;
        const char *option2;
        long devices_disabled;
    } rows[] = {
        {{"Input Device", "Output Device", "Buffer"}, "Buffer", "Option 2", 0},
        {{}, "Option 1", "Option 2", 1},
        {{"A", "", "B", "C"}, "A", "C", 1}, // a third name replaces the second
    };
    for (const auto &r : rows) {
        s_options = r.options;
        audiopreferences_setoptions();
        EXPECT_EQ(label("dsp_option1"), sym(r.option1));
        EXPECT_EQ(label("dsp_option2"), sym(r.option2));
        // A row that still has its general label has no driver option behind it and must be greyed
        // out.
        EXPECT_EQ(disabled("dsp_option1"), std::string(r.option1) == "Option 1" ? 1 : 0);
        EXPECT_EQ(disabled("dsp_option2"), std::string(r.option2) == "Option 2" ? 1 : 0);
        EXPECT_EQ(disabled("dsp_inputdevice"), r.devices_disabled);
        EXPECT_EQ(disabled("dsp_outputdevice"), r.devices_disabled);
    }
    // The named option goes by the row's label.
    s_options = {"Buffer"};
    // Labels are renewed by this call, not when the driver's list changes, so it has to follow the
    // assignment.
    audiopreferences_setoptions();
    object_attr_setlong(app(), sym("dsp_option1"), 3);
    // The value is filed under "Buffer", not "dsp_option1": a row whose label were out of date
    // would address the wrong option.
    EXPECT_EQ(s_named["Buffer"], 3);
    EXPECT_EQ(object_attr_getlong(app(), sym("dsp_option1")), 3);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(app(), sym("dsp_option1"), sym("enumvals"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), sym("Buffer A"));
    sysmem_freeptr(av);
}

TEST_F(preferences_audio_test, overdrive_off_greys_out_the_audio_interrupt)
{
    bind();
    object_attr_setlong(app(), sym("dsp_overdrive"), 0);
    // The page changes the other row as part of the set; no separate refresh is needed here.
    EXPECT_EQ(disabled("dsp_siai"), 1);
    object_attr_setlong(app(), sym("dsp_overdrive"), 1);
    EXPECT_EQ(dsp->overdrive, 1);
    EXPECT_EQ(disabled("dsp_siai"), 0);
    // Changed behind the page's back, so the interrupt row can only follow once
    // audiopreferences_touch makes the page look at the engine again.
    dsp->overdrive = 0;
    audiopreferences_touch();
    EXPECT_EQ(disabled("dsp_siai"), 1);
}

}
