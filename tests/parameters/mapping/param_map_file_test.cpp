/*
 * Checks that parameter mappings survive the trip to and from .zovmap files and patcher documents,
 * and that a mappings object drives the same functions by message. The file tests run with a
 * temporary folder as default path, so that a bare name such as drums resolves there. Results are
 * compared as text, with a dictionary rendered by describe_object. The box tests add a scheduler
 * that must be advanced before deferred work, such as a write, shows on disk.
 */
#include "zov/parameter_map.h"

#include "parameters/object/param_box.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "support/host_box.h"
#include "support/json_describe.h"
#include "support/mapping_fixture.h"
#include "support/path_helpers.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/parameter.h"
#include "zov/parameter_api.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

t_symbol *sym(const char *s)
{
    return gensym(s);
}


// Splits the path into file name and folder id, the pair dictionary_read takes. A failed read is
// reported without ending the test, hence the callers' own null checks. The caller frees the
// result.
t_dictionary *read_file(const fs::path &file)
{
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictionary_read(file.filename().c_str(), folder_id(file.parent_path().string()), &d), ERR_NONE)
        << file;
    return d;
}

t_dictionary *read_fixture(const char *name)
{
    return read_file(fixtures_root() / "mappings" / name);
}

// The text is built before the dictionary is freed, so callers get a copy that later changes to
// the table do not touch.
std::string saved_of(t_object *table)
{
    t_dictionary *d = dictionary_new();
    parameter_map_doappendtodictionary(table, d);
    std::string out = describe_object(d);
    object_free(d);
    return out;
}

// Process id and test name together make up the folder name, so tests run side by side in several
// processes do not share files.
struct FileTest : ::testing::Test, mapping_patcher {
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zov_mappings_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The default path is process-wide state: it is remembered here and put back in TearDown
        // before the folder it names is deleted.
        previous = path_getdefault();
        path_setdefault(folder_id(dir.string()), 0);
    }
    void TearDown() override
    {
        path_setdefault(previous, 0);
        fs::remove_all(dir);
    }
    fs::path dir;
    short previous = 0;
};

TEST_F(FileTest, saving_writes_a_zovmap_file_of_the_short_form)
{
    add("vol", 0, 1);
    ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "vol"));
    for (const char *name : {"drums", "drums.json", "drums.zovmap"}) {
        // Removed on every round, since a file left by the previous name would satisfy the check
        // even if this save wrote nothing.
        fs::remove(dir / "drums.zovmap");
        // The suffix is added to drums, replaces the one of drums.json and is not doubled on
        // drums.zovmap.
        parameter_map_savemappings(p.patcher(), sym(name));
        EXPECT_TRUE(fs::exists(dir / "drums.zovmap")) << name;
        EXPECT_FALSE(fs::exists(dir / "drums")) << name;
        EXPECT_FALSE(fs::exists(dir / "drums.json")) << name;
    }
    t_dictionary *d = read_file(dir / "drums.zovmap");
    ASSERT_NE(d, nullptr);
    // The nesting is source type, then parameter, then record, so the record repeats neither name.
    // Read back from disk the source name is a string, shown in quotes, where the table's own
    // saved form shows a symbol, as sym:7.ctrl.0.chan.midi.
    EXPECT_EQ(describe_object(d),
              "{parameter_map:{midi:{vol:{srcname:'7.ctrl.0.chan.midi', min:f:0, zez:f:1}}}}");
    object_free(d);

    // A name that does not fit the name buffer with its suffix goes to the
    // dialog, which cancels here: nothing is written.
    std::string longname(2044, 'n');
    // 2044 characters and the seven of .zovmap make 2051.
    parameter_map_savemappings(p.patcher(), sym(longname.c_str()));
    // Counts the folder's entries: the one is drums.zovmap from above.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // Without a name the dialog is asked, and cancels.
    parameter_map_savemappings(p.patcher(), nullptr);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(FileTest, loading_keeps_only_mappings_of_existing_parameters)
{
    add("vol", 0, 1);
    add("pan", 0, 1);
    // This mapping is missing from the text expected after the load although pan still exists:
    // loading replaces the table's contents and does not merge into them.
    ASSERT_TRUE(map("midi", "1.ctrl.0.chan.midi", "pan"));
    fs::copy_file(fixtures_root() / "mappings" / "vol_and_gone.zovmap", dir / "set.zovmap");
    parameter_map_loadmappings(p.patcher(), sym((dir / "set.zovmap").c_str()));
    EXPECT_EQ(saved_of(table()), "{parameter_map:{midi:{vol:{srcname:sym:7.ctrl.0.chan.midi, min:f:0, zez:f:1}}, "
                                 "key:{vol:{srcname:sym:97.char.key, min:f:0, zez:f:1, trigger:1}}}}");
    // A file that cannot be found goes to the dialog, which cancels: nothing changes.
    parameter_map_loadmappings(p.patcher(), sym("nothere.zovmap"));
    // The earlier load left one midi mapping, and a failed lookup must not clear the table before
    // it gives up.
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("midi")), 1);
}

TEST_F(FileTest, a_malformed_file_loads_what_it_can)
{
    // The parameters are added first so that an entry aimed at one of them is not dropped merely
    // for lack of its target.
    add("vol", 0, 1);
    add("nosource", 0, 1);
    add("numbered", 0, 1);
    add("plain", 0, 1);
    t_dictionary *d = read_fixture("malformed.zovmap");
    ASSERT_NE(d, nullptr);
    // Returns 0 although some entries are unusable: skipping them does not count as failure. The
    // dictionary is freed before the checks, so these also show that the table does not lean on
    // it.
    EXPECT_EQ(parameter_map_fromdictionary_direct(p.patcher(), d, 1), 0);
    object_free(d);
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("midi")), 1);
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("key")), 0);
    EXPECT_EQ(parameter_map_global_verify_srctype(sym("osc")), 0);
    // Its scale of -3 sends no data byte past 127: see the feedback tests.
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("vol"))->scale, -3);
}

// Differs from loading a mapping file, which drops mappings without a parameter. In a document the
// mapping has to wait, as its parameter may be added later.
TEST_F(FileTest, a_patcher_document_keeps_mappings_to_missing_parameters)
{
    t_dictionary *d = read_fixture("missing_parameter.json");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jpatcher_fromdictionary(p.patcher(), d), ERR_NONE);
    object_free(d);
    t_parameter_mapinfo *m = parameter_map_lookup_dst(table(), sym("midi"), sym("missing"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->min, 2);
    EXPECT_EQ(m->pickup, 1);

    t_dictionary *out = dictionary_new();
    ASSERT_EQ(jpatcher_appendtodictionary(p.patcher(), out), ERR_NONE);
    // This and the nested dictionary below belong to out. They are read before out is freed and
    // are not freed themselves.
    t_object *patcher = nullptr;
    ASSERT_EQ(dictionary_getdictionary(out, sym("patcher"), &patcher), ERR_NONE);
    t_object *saved = nullptr;
    ASSERT_EQ(dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), sym("parameter_map"), &saved),
              ERR_NONE);
    EXPECT_EQ(describe_object(saved), "{midi:{missing:{srcname:sym:9.ctrl.0.chan.midi, min:f:2, zez:f:4, pickup:1}}}");
    object_free(out);

    // The parameter that comes later is followed like any mapped one.
    param_test_box *x = add("missing", 0, 10);
    object_attr_setsym(param_record(x), sym("parameter_longname"), sym("found"));
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("missing")), nullptr);
    ASSERT_NE(parameter_map_lookup_dst(table(), sym("midi"), sym("found")), nullptr);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("found"))->zez, 4);

    // A table without mappings writes no entry.
    parameter_map_deletemaps(p.patcher(), nullptr);
    out = dictionary_new();
    jpatcher_appendtodictionary(p.patcher(), out);
    dictionary_getdictionary(out, sym("patcher"), &patcher);
    EXPECT_EQ(dictionary_hasentry(reinterpret_cast<t_dictionary *>(patcher), sym("parameter_map")), 0);
    object_free(out);
}

struct BoxTest : FileTest {
    // Made on first use, so a test that builds its own boxes leaves b null and TearDown has
    // nothing to free.
    t_object *box()
    {
        if (!b) {
            b = static_cast<t_object *>(object_new(_sym_box, sym("mappings")));
            // The object is made by object_new and not inside a patcher, so the link to the
            // fixture's patcher is stored by hand before a message is sent.
            object_obex_store(b, _sym_pound_P, p.patcher());
        }
        return b;
    }
    void TearDown() override
    {
        // Freed in TearDown, while the patcher and the scheduler still exist; those go with the
        // fixture afterwards.
        if (b)
            object_free(b);
        FileTest::TearDown();
    }
    t_object *b = nullptr;
    sched_driver s;
};

TEST_F(BoxTest, midi_and_key_switch_mapping_mode)
{
    t_symbol *type = nullptr;
    object_method_long(box(), sym("midi"), 1, nullptr);
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), &type), 1);
    EXPECT_EQ(type, sym("midi"));
    // Sent while midi mode is on: the new type takes over without an off in between.
    object_method_long(box(), sym("key"), 1, nullptr);
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), &type), 1);
    EXPECT_EQ(type, sym("key"));
    // The active type is key here, yet 0 sent to midi ends mapping mode: switching off does not
    // depend on the type.
    object_method_long(box(), sym("midi"), 0, nullptr);
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), &type), 0);
    // A symbol is not taken as a switch, so the mode stays off.
    object_method_sym(box(), sym("midi"), sym("on"), nullptr);
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), nullptr), 0);
}

TEST_F(BoxTest, the_file_attribute_loads_and_keeps_its_value)
{
    add("vol", 0, 1);
    fs::copy_file(fixtures_root() / "mappings" / "vol_and_gone.zovmap", dir / "set.zovmap");
    object_attr_setsym(box(), sym("file"), sym((dir / "set.zovmap").c_str()));
    EXPECT_EQ(object_attr_getsym(box(), sym("file")), sym(""));
    // The count is read after the scheduler has advanced, so the test leaves open whether the load
    // happens within the setter or later.
    ASSERT_TRUE(s.advance(10));
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("key")), 1);

    // "write" with a name saves later on the main thread.
    object_method_sym(box(), sym("write"), sym("copy"), nullptr);
    EXPECT_FALSE(fs::exists(dir / "copy.zovmap"));
    ASSERT_TRUE(s.advance(20));
    EXPECT_TRUE(fs::exists(dir / "copy.zovmap"));
}

}

namespace {

// A "param" box and a "mappings" box in a patcher, made from their text.
TEST_F(BoxTest, a_param_box_is_driven_through_the_mappings_box)
{
    // Both set-up calls come before host_box makes its first box from text.
    host_box_init();
    param_boxobj_init();
    t_jbox *param = host_box(p.patcher(), "param cutoff @min 0 @zez 100");
    ASSERT_NE(param, nullptr);
    ASSERT_EQ(parameter_api_verify_paramname(p.patcher(), sym("cutoff")), 1);
    t_jbox *mappings = host_box(p.patcher(), "mappings");
    ASSERT_NE(mappings, nullptr);
    t_object *box = host_box_object(mappings);
    EXPECT_EQ(object_method(box, sym("getmap")), table());
    t_dictionary *d = mapping_description("midi", "1.ctrl.0.chan.midi", "cutoff", 0, 100);
    ASSERT_EQ(parameter_map_docreate_direct(p.patcher(), d), 0);
    object_free(d);
    // Controller 1 with 127, the top of a 7-bit value, must land on the upper bound of the 0 to
    // 100 mapping.
    t_midi_eventnotification n{3, 1, 127, 0, nullptr, 0};
    parameter_map_global_midievent(&n);
    t_atom a;
    // The caller supplies the storage: with av pointing at a and a count of 1 the value is written
    // into a, and nothing has to be freed.
    t_atom *av = &a;
    long ac = 1;
    ASSERT_EQ(parameter_api_getvalue(p.patcher(), sym("cutoff"), &ac, &av), ERR_NONE);
    EXPECT_DOUBLE_EQ(atom_getfloat(&a), 100);
    object_method_long(box, sym("midi"), 1, nullptr);
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), nullptr), 1);
}

}
