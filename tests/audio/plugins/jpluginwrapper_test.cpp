// The plug-in wrapper hosting the test VST3 plug-ins: creation and its
// errors, the scan list, attributes, parameters, perform with MIDI, the
// play head and freeing while the audio thread performs.
#include "tests/audio/plugins/plugin_host.h"

#include "audio/plugins/plugin_scanlist.h"

#include "support/console_capture.h"
#include "support/path_helpers.h"

#include "zov/atom.h"
#include "zov/hashtab.h"
#include "zov/lockfreequeue.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using zov_test::direct;
using zov_test::object_ptr;
using zov_test::PluginHostTest;
using zov_test::time_record;
using zov_test::vst3_path;

using perform_fn = void (*)(void *, float **, long, long, t_lockfreequeue *, t_lockfreequeue *, t_lockfreequeue *);
using prepare_fn = void (*)(void *, long, long, long);

// A file that cannot be opened gives an empty string and no error, so callers see it as a list
// without entries.
std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // The search resumes one character after the last match, so overlapping matches count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

long attr_long(void *x, const char *name)
{
    return static_cast<long>(object_attr_getlong(x, gensym(name)));
}

// The last argument asks for double precision; 0 here means single. Tests that need the other mode
// call the method themselves.
void prepare(void *x, long rate = 44100, long size = 64)
{
    direct<prepare_fn>(x, "prepare")(x, rate, size, 0);
}

// The three queues perform takes: short events in, system exclusive in, and events out. The second
// number is the element size, 8 bytes for an event and 256 for a system exclusive element, and a
// pushed or popped buffer must be that large.
struct queues {
    t_lockfreequeue *in = lockfreequeue_new(64, 8);
    t_lockfreequeue *sysex = lockfreequeue_new(8, 256);
    t_lockfreequeue *out = lockfreequeue_new(64, 8);
    ~queues()
    {
        lockfreequeue_free(in);
        lockfreequeue_free(sysex);
        lockfreequeue_free(out);
    }
    std::vector<std::array<unsigned char, 8>> drained()
    {
        std::vector<std::array<unsigned char, 8>> events;
        std::array<unsigned char, 8> e{};
        // Pop returns 0 while it delivers an element, so this empties the queue and keeps the
        // order of arrival. A second call without another perform finds nothing.
        while (lockfreequeue_pop(out, e.data()) == 0)
            events.push_back(e);
        return events;
    }
};

// Builds one queue element: status, two data bytes, a zero, then the sample offset in the block as
// four bytes in native order. The fixed zero lets whole elements be compared with ==.
std::array<unsigned char, 8> event(unsigned char status, unsigned char a, unsigned char b, int32_t offset)
{
    std::array<unsigned char, 8> e{status, a, b, 0};
    std::memcpy(e.data() + 4, &offset, 4);
    return e;
}

TEST_F(PluginHostTest, formats_that_are_not_built_here_fail_with_the_format_text)
{
    for (const char *format : {"VST", "AudioUnit", "LV2", ""}) {
        // A fresh capture for each format, so that the count of one message belongs to this
        // attempt alone.
        zov_test::console_capture console;
        object_ptr x = make(format, "zovtestgain.vst3", 0, vst3_path());
        EXPECT_EQ(x, nullptr) << format;
        ASSERT_EQ(console.texts().size(), 1u) << format;
        EXPECT_EQ(console.texts()[0], std::string(format) + ": not a valid plug-in format") << format;
    }
}

TEST_F(PluginHostTest, format_names_compare_ignoring_case_but_the_preset_table_does_not)
{
    object_ptr x = make("vst3", "zovtestgain.vst3", 0, vst3_path());
    ASSERT_NE(x, nullptr);
    uint32_t types[2] = {};
    t_symbol *extensions[2] = {};
    // Starts at -1, so a 0 afterwards shows that the method wrote the count. The plug-in was
    // created as \"vst3\", and that spelling finds no entry in the preset table although creation
    // accepted it.
    short count = -1;
    direct<void (*)(void *, uint32_t *, t_symbol **, short *, long)>(x.get(), "presetfiletypes")(
        x.get(), types, extensions, &count, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(PluginHostTest, a_missing_file_names_the_plugin)
{
    zov_test::console_capture console;
    const short folder = zov_test::folder_id(home.path());
    object_ptr x = make("VST3", "nothere.vst3", folder, "");
    EXPECT_EQ(x, nullptr);
    ASSERT_FALSE(console.texts().empty());
    // The last message is compared, which leaves room for others before it.
    EXPECT_EQ(console.texts().back(), "nothere.vst3: plugin file not found");
}

TEST_F(PluginHostTest, a_file_without_plugins_says_no_format_exists)
{
    const std::string fake = home.path() + "/empty.vst3";
    // The bundle exists as an empty directory, so the file lookup succeeds and the failure comes
    // later, with a different message from that of a missing file.
    std::filesystem::create_directories(fake);
    zov_test::console_capture console;
    object_ptr x = make("VST3", "empty.vst3", 0, fake);
    EXPECT_EQ(x, nullptr);
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "empty.vst3: no format VST3 exists");
}

TEST_F(PluginHostTest, a_path_that_does_not_exist_falls_back_to_the_name_in_the_folder)
{
    const std::filesystem::path bundle(vst3_path());
    const short folder = zov_test::folder_id(bundle.parent_path().string());
    // The given path leads nowhere, but the name is present in the folder passed with it. The
    // title still shows the path as it was given, not the one that was found.
    object_ptr x = make("VST3", "zovtestgain.vst3", folder, "/nowhere/zovtestgain.vst3");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getsym(x.get(), gensym("title")), gensym("/nowhere/zovtestgain.vst3"));
}

TEST_F(PluginHostTest, the_first_creation_writes_the_scan_list_and_the_second_reads_it)
{
    {
        object_ptr x = make_vst3();
        ASSERT_NE(x, nullptr);
    }
    std::string list = read_file(scanlist());
    ASSERT_EQ(count_of(list, "<PLUGIN "), 1u) << list;
    EXPECT_NE(list.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_EQ(list.find("<!DOCTYPE"), std::string::npos);
    // A description found in the list is not written again: a mark put in
    // the list stays.
    const std::string mark = "category=\"from the list\"";
    // The text searched for is 10 characters long, so at + 10 is the first character of the value.
    // The replacement runs from the attribute's name through its closing quote, and the rest of
    // the entry, the file time included, stays as written.
    const size_t at = list.find("category=\"");
    ASSERT_NE(at, std::string::npos) << list;
    list.replace(at, list.find('"', at + 10) + 1 - at, mark);
    // The unnamed stream is closed at the end of the statement, so the changed list is complete on
    // disk before the second creation reads it.
    std::ofstream(scanlist()) << list;
    {
        object_ptr x = make_vst3();
        ASSERT_NE(x, nullptr);
    }
    EXPECT_NE(read_file(scanlist()).find(mark), std::string::npos);
}

TEST(PluginIdentifier, is_the_paths_hash_and_the_id_in_lower_case_hex)
{
    const juce::String path = "/some/Plug.vst3";
    const juce::String hash = juce::String::toHexString(path.hashCode());
    // With a null first argument nothing stands before the first dash. The id is written without
    // leading zeros: 0x1F becomes 1f.
    EXPECT_EQ(jpluginwrapper_createidentifierstring(nullptr, path, 0xABCDEF), "-" + hash + "-abcdef");
    EXPECT_EQ(jpluginwrapper_createidentifierstring(nullptr, path, 0x1F), "-" + hash + "-1f");
    // Confirms that the hash used to build the expected strings is itself in lower case, so the
    // comparisons above test the case of the whole identifier.
    EXPECT_EQ(hash, hash.toLowerCase());
}

TEST_F(PluginHostTest, a_plugin_file_newer_than_its_listing_is_read_again)
{
    {
        object_ptr x = make_vst3();
        ASSERT_NE(x, nullptr);
    }
    // The listing says the file was older than it is, and carries a mark:
    // the file is read again and its description replaces the marked one.
    std::string list = read_file(scanlist());
    for (const char *attribute : {"fileTime=\"", "category=\""}) {
        const size_t at = list.find(attribute);
        ASSERT_NE(at, std::string::npos) << list;
        // The first character after the opening quote. Both values are replaced up to their
        // closing quote: fileTime becomes 1 and category becomes marked.
        const size_t value = at + std::strlen(attribute);
        list.replace(value, list.find('"', value) - value, attribute[0] == 'f' ? "1" : "marked");
    }
    std::ofstream(scanlist()) << list;
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    const std::string after = read_file(scanlist());
    // The test above leaves the time alone and its mark survives; here the time differs and the
    // mark must go. The single entry shows that the old description was replaced and not joined by
    // a second one.
    EXPECT_EQ(after.find("category=\"marked\""), std::string::npos) << after;
    EXPECT_EQ(count_of(after, "<PLUGIN "), 1u);
}

TEST_F(PluginHostTest, a_unique_id_picks_the_plugin_of_the_file_with_that_id)
{
    long id = 0;
    {
        object_ptr x = make_vst3();
        ASSERT_NE(x, nullptr);
        id = attr_long(x.get(), "uniqueid");
        EXPECT_NE(id, 0);
    }
    // Without the list the id has to be matched against the plug-ins read from the file itself.
    std::filesystem::remove(scanlist());
    object_ptr x = make("VST3", "zovtestgain.vst3", 0, vst3_path(), id);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(attr_long(x.get(), "uniqueid"), id);
    // A file holds no plug-in of another id.
    zov_test::console_capture console;
    // An exclusive or with a nonzero number cannot give the same id back, so whatever id the
    // plug-in has, this one differs from it.
    EXPECT_EQ(make("VST3", "zovtestgain.vst3", 0, vst3_path(), id ^ 0x5a5a), nullptr);
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "zovtestgain.vst3: no format VST3 exists");
}

TEST_F(PluginHostTest, attributes_come_from_the_instance)
{
    struct row {
        bool editor;
        const char *attribute;
        long expected;
    };
    // Each row creates its own instance, with or without an editor as the row says. Only haseditor
    // is asked of both kinds.
    for (const row &r : {row{true, "haseditor", 1}, row{false, "haseditor", 0}, row{true, "parametercount", 3},
                         row{true, "programcount", 2}, row{true, "acceptsmidi", 1},
                         row{true, "producesmidi", 1}, row{true, "issynth", 0}, row{true, "numinputs", 2},
                         row{true, "numoutputs", 2}, row{true, "nummaininputs", 2}, row{true, "nummainoutputs", 2},
                         row{true, "listwindow", 1}, row{true, "dirty", 0}, row{true, "savesuserpresets", 0},
                         row{true, "presetcount", 0}}) {
        object_ptr x = make_vst3(r.editor);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(attr_long(x.get(), r.attribute), r.expected) << r.attribute << " editor " << r.editor;
    }
}

TEST_F(PluginHostTest, the_latency_is_the_instances_once_prepared)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    // The delay is read after preparing, and the expected 32 is the test plug-in's own figure,
    // independent of the block size of 64.
    prepare(x.get());
    EXPECT_EQ(attr_long(x.get(), "initialdelay"), 32);
}

TEST_F(PluginHostTest, setting_a_channel_count_the_plugin_refuses_fails)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    t_atom a;
    atom_setlong(&a, 2);
    EXPECT_EQ(object_attr_setvalueof(x.get(), gensym("numinputs"), 1, &a), 0);
    EXPECT_EQ(attr_long(x.get(), "numinputs"), 2);
}

TEST_F(PluginHostTest, parameter_queries)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    void *p = x.get();
    char text[64];
    auto name_of = [&](const char *selector, long index) {
        // The buffer is filled first, so an empty result for index 99 or -1 shows that the method
        // wrote an empty string and did not just return.
        std::strcpy(text, "unchanged");
        direct<void (*)(void *, long, char *, long)>(p, selector)(p, index, text, sizeof text);
        return std::string(text);
    };
    EXPECT_EQ(name_of("getparametername", 0), "Gain");
    EXPECT_EQ(name_of("getparametertext", 0), "0.50");
    EXPECT_EQ(name_of("getparameterlabel", 0), "lin");
    EXPECT_EQ(name_of("getparametername", 99), "");
    EXPECT_EQ(name_of("getparametername", -1), "");
    double value = -1;
    direct<void (*)(void *, long, double *)>(p, "getparameterdefault")(p, 0, &value);
    EXPECT_DOUBLE_EQ(value, 0.5);
    direct<void (*)(void *, long, double)>(p, "setparameter")(p, 0, 0.75);
    direct<void (*)(void *, long, double *)>(p, "getparameter")(p, 0, &value);
    EXPECT_NEAR(value, 0.75, 1e-6);
    // Setting a parameter also reports to the owner object. Index and value are both checked, the
    // value with a tolerance because it passes through single precision.
    EXPECT_EQ(own()->changed_index, 0);
    EXPECT_NEAR(own()->changed_value, 0.75f, 1e-6);
    // The variable still holds about 0.75 from the call before, so 0.0 proves that an index out of
    // range is answered by writing zero.
    direct<void (*)(void *, long, double *)>(p, "getparameter")(p, 99, &value);
    EXPECT_EQ(value, 0.0);
    auto index_of = direct<long (*)(void *, t_symbol *)>(p, "getparameterindex");
    EXPECT_EQ(index_of(p, gensym("Gain")), 0);
    // Names are matched with their case; -1 means that no parameter has the name.
    EXPECT_EQ(index_of(p, gensym("gain")), -1);
    auto fromtext = direct<long (*)(void *, long, const char *, double *)>(p, "getparametervalue_fromtext");
    // The result tells success (0) from a bad index (-1), and the number itself comes back through
    // the pointer.
    EXPECT_EQ(fromtext(p, 0, "0.25", &value), 0);
    EXPECT_NEAR(value, 0.25, 1e-6);
    EXPECT_EQ(fromtext(p, 7, "0.25", &value), -1);
    auto automatable = direct<long (*)(void *, long)>(p, "getparameterautomatable");
    EXPECT_EQ(automatable(p, 0), 1);
    // An index that does not exist is also reported as automatable, so a 1 does not prove that the
    // parameter is there.
    EXPECT_EQ(automatable(p, 99), 1);
}

TEST_F(PluginHostTest, programs_and_names)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    void *p = x.get();
    const char *name = nullptr;
    direct<void (*)(void *, long, const char **)>(p, "getprogramname")(p, 1, &name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Loud");
    direct<void (*)(void *, const char **)>(p, "getpluginname")(p, &name);
    EXPECT_STREQ(name, "zovtestgain");
    // The program ("Loud", gain 1) reaches the plug-in with the next block.
    direct<void (*)(void *, long)>(p, "setprogram")(p, 1);
    prepare(p);
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    float *channels[] = {left.data(), right.data()};
    direct<perform_fn>(p, "perform")(p, channels, 2, 64, nullptr, nullptr, nullptr);
    // Perform works in place, so the first block has overwritten the input. With fresh ones the
    // second block shows the gain alone: 1.0 comes out for the program's gain of 1, where the
    // initial gain would give 0.5.
    std::fill(left.begin(), left.end(), 1.0f);
    direct<perform_fn>(p, "perform")(p, channels, 2, 64, nullptr, nullptr, nullptr);
    EXPECT_EQ(left, std::vector<float>(64, 1.0f));
    // A pointer value that is not null, so the check afterwards shows that the method cleared the
    // variable.
    hashtab *table = reinterpret_cast<hashtab *>(1);
    EXPECT_EQ(direct<hashtab *(*)(void *, hashtab **)>(p, "getidtab")(p, &table), nullptr);
    EXPECT_EQ(table, nullptr);
}

TEST_F(PluginHostTest, perform_before_preparing_leaves_the_buffers_alone)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    float *channels[] = {left.data(), right.data()};
    queues q;
    auto e = event(0x90, 60, 100, 0);
    lockfreequeue_push(q.in, e.data());
    direct<perform_fn>(x.get(), "perform")(x.get(), channels, 2, 64, q.in, q.sysex, q.out);
    // Had the plug-in run, its initial gain of 0.5 would have halved the samples, and the queued
    // note would have left an event in the output queue.
    EXPECT_EQ(left, std::vector<float>(64, 1.0f));
    EXPECT_TRUE(q.drained().empty());
}

TEST_F(PluginHostTest, perform_runs_the_plugin_in_place_with_midi_through)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    prepare(x.get());
    std::vector<float> left(64, 1.0f), right(64, -1.0f);
    float *channels[] = {left.data(), right.data()};
    queues q;
    // The three offsets differ so that the output can show that each event keeps its place in the
    // block. The third byte of the program change is deliberately not zero, because a program
    // change has one data byte.
    for (const auto &e : {event(0x90, 60, 100, 3), event(0xC5, 5, 0x7F, 4), event(0x80, 62, 0, 5)})
        lockfreequeue_push(q.in, e.data());
    direct<perform_fn>(x.get(), "perform")(x.get(), channels, 2, 64, q.in, q.sysex, q.out);
    // The initial gain of 0.5 is applied to both channels in the caller's own buffers: 1 becomes
    // 0.5 and -1 becomes -0.5.
    EXPECT_EQ(left, std::vector<float>(64, 0.5f));
    EXPECT_EQ(right, std::vector<float>(64, -0.5f));
    // Lengths by status: the data byte past a program change is not passed.
    // (The VST3 format carries no real-time or controller events.)
    const std::vector<std::array<unsigned char, 8>> expected{event(0x90, 61, 100, 3), event(0xC5, 5, 0, 4),
                                                             event(0x80, 62, 0, 5)};
    // The note-on returns as 61 although 60 went in, which shows that the events passed through
    // the plug-in and were not just copied from one queue to the other.
    EXPECT_EQ(q.drained(), expected);
}

TEST_F(PluginHostTest, double_precision_is_skipped_by_a_plugin_without_it)
{
    // Asked for doubles, it stays single and "perform" still runs it.
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    void *p = x.get();
    // The final 1 asks for double precision, which the shared helper does not do.
    direct<prepare_fn>(p, "prepare")(p, 44100, 64, 1);
    EXPECT_EQ(direct<long (*)(void *)>(p, "canperform64")(p), 0);
    EXPECT_EQ(direct<long (*)(void *)>(p, "usingperform64")(p), 0);
    std::vector<double> left(64, 1.0), right(64, 1.0);
    double *channels[] = {left.data(), right.data()};
    direct<void (*)(void *, double **, long, long, t_lockfreequeue *, t_lockfreequeue *, t_lockfreequeue *)>(
        p, "perform64")(p, channels, 2, 64, nullptr, nullptr, nullptr);
    // perform64 returns without touching the buffers when double precision is not in use;
    // processed samples would be 0.5.
    EXPECT_EQ(left, std::vector<double>(64, 1.0));
    std::vector<float> fl(64, 1.0f), fr(64, 1.0f);
    float *floats[] = {fl.data(), fr.data()};
    direct<perform_fn>(p, "perform")(p, floats, 2, 64, nullptr, nullptr, nullptr);
    EXPECT_EQ(fl, std::vector<float>(64, 0.5f));
}

TEST_F(PluginHostTest, system_exclusive_messages_reach_the_plugin_and_come_out_cut_to_three_bytes)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    prepare(x.get());
    std::vector<float> left(64, 1.0f), right(64, 1.0f);
    float *channels[] = {left.data(), right.data()};
    queues q;
    // Layout of an element: a short message from byte 0, a pointer to a long one at 240, the
    // length at 248 and the offset at 252, both four bytes wide. The pointer stays null for a
    // short message.
    unsigned char element[256] = {};
    const unsigned char inline_message[] = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
    std::memcpy(element, inline_message, sizeof inline_message);
    int32_t length = sizeof inline_message, offset = 2;
    std::memcpy(element + 248, &length, 4);
    std::memcpy(element + 252, &offset, 4);
    // The queue takes a copy of the element, so the same array can be cleared and filled again for
    // the second message before perform has read the first.
    lockfreequeue_push(q.sysex, element);
    // A message too long for the element lives in a heap block the
    // consumer frees.
    std::memset(element, 0, sizeof element);
    // Allocated with sysmem_newptr because the block changes hands: once its element is pushed,
    // the test neither reads nor frees it.
    auto *heap = static_cast<unsigned char *>(sysmem_newptr(300));
    std::memset(heap, 0x11, 300);
    heap[0] = 0xF0;
    heap[1] = 0x7D;
    heap[299] = 0xF7;
    std::memcpy(element + 240, &heap, sizeof heap);
    length = 300;
    offset = 9;
    std::memcpy(element + 248, &length, 4);
    std::memcpy(element + 252, &offset, 4);
    lockfreequeue_push(q.sysex, element);
    direct<perform_fn>(x.get(), "perform")(x.get(), channels, 2, 64, q.in, q.sysex, q.out);
    // Of 5 and of 300 bytes the first three come out, each event with the offset of its message, 2
    // and 9. The third byte is 0x01 from the short message and the 0x11 fill from the heap block,
    // so both ways of passing a message were read.
    const std::vector<std::array<unsigned char, 8>> expected{event(0xF0, 0x7D, 0x01, 2), event(0xF0, 0x7D, 0x11, 9)};
    EXPECT_EQ(q.drained(), expected);
}

TEST_F(PluginHostTest, fewer_engine_channels_than_the_plugin_has_get_silent_spare_ones)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    prepare(x.get(), 44100, 64);
    // Exactly one pointer: the plug-in must never read a second one.
    auto channels = std::make_unique<float *[]>(1);
    std::vector<float> mono(64, 1.0f);
    channels[0] = mono.data();
    for (int block = 0; block < 3; ++block)
        direct<perform_fn>(x.get(), "perform")(x.get(), channels.get(), 1, 64, nullptr, nullptr, nullptr);
    // The output of one block is the input of the next: 1 becomes 0.5, then 0.25, then 0.125.
    // Several blocks also show that the spare channel does not disturb the one in use.
    EXPECT_EQ(mono, std::vector<float>(64, 0.125f));
}

TEST_F(PluginHostTest, the_play_head_reads_the_owners_record)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    prepare(x.get());
    std::vector<float> left(64), right(64);
    float *channels[] = {left.data(), right.data()};
    auto run = [&] { direct<perform_fn>(x.get(), "perform")(x.get(), channels, 2, 64, nullptr, nullptr, nullptr); };

    // Without a record the host gives the format no transport: the
    // plug-in's side of the format reports no tempo and no position.
    run();
    // The plug-in's view is read back through its saved state, which holds what it saw in the last
    // processed block. Each check therefore needs a run before it.
    zov_test::plugin_state s = zov_test::state_of(zov_test::blob_of(x.get()));
    ASSERT_TRUE(s.found);
    // -1 stands for a value that the plug-in was not given.
    EXPECT_EQ(s.bpm, -1.0);
    EXPECT_EQ(s.ppq, -1.0);

    time_record record;
    // The owner keeps a plain pointer, so the record must outlive the performs that read it. Later
    // changes to it are seen by the next run without setting it again.
    own()->record = &record;
    run(); // flags 0: defaults, no position
    s = zov_test::state_of(zov_test::blob_of(x.get()));
    EXPECT_EQ(s.has, 1);
    EXPECT_EQ(s.bpm, 120.0);
    EXPECT_EQ(s.numerator, 4);
    EXPECT_EQ(s.denominator, 4);
    EXPECT_EQ(s.ppq, -1.0);
    EXPECT_EQ(s.playing, 0);

    record.put<double>(24, 10.5);
    record.put<int32_t>(32, 3);
    // The upper half of this field is filled on purpose: the expected denominator is 8, so just
    // the low 32 bits may be used.
    record.put<int64_t>(40, int64_t(0x7700000008));
    record.put<int64_t>(56, 2);
    record.put<double>(72, 0.5);
    record.put<int64_t>(88, 1);
    // With no flags set the run above reported the defaults, 120 and 4/4, and no position. These
    // bits make the wrapper take the values from the record instead.
    record.put<int64_t>(96, 2 | 4 | 8 | 16);
    // At 90 beats a minute, 10.5 beats last about 7 seconds. The expected sample position
    // multiplies that by 48000 and not by the 44100 passed to prepare.
    record.put<double>(120, 90.0);
    run();
    s = zov_test::state_of(zov_test::blob_of(x.get()));
    EXPECT_EQ(s.bpm, 90.0);
    EXPECT_EQ(s.numerator, 3);
    EXPECT_EQ(s.denominator, 8);
    EXPECT_EQ(s.ppq, 10.5);
    EXPECT_EQ(s.bar_start, 10.5 - 1.5);
    // The format carries the samples; the plug-in's side divides them by
    // its own rate again for its seconds.
    EXPECT_EQ(s.samples, static_cast<int64_t>(48000 * (10.5 / 90.0 * 60.0)));
    EXPECT_EQ(s.playing, 1);

    record.put<int64_t>(88, 0);
    run();
    EXPECT_EQ(zov_test::state_of(zov_test::blob_of(x.get())).playing, 0);
    // The play field in the record is still 0, so the reported 1 comes from the owner's
    // legacytransport setting.
    own()->legacytransport = 1;
    run();
    EXPECT_EQ(zov_test::state_of(zov_test::blob_of(x.get())).playing, 1);
}

TEST_F(PluginHostTest, freeing_waits_for_the_perform_in_progress)
{
    object_ptr x = make_vst3();
    ASSERT_NE(x, nullptr);
    prepare(x.get());
    time_record record;
    // The gate starts closed and asked at 0. Both must be in place before the audio thread starts,
    // because the time query made during perform uses them.
    std::atomic<int> gate{1}, asked{0};
    own()->record = &record;
    own()->gate = &gate;
    own()->asked = &asked;
    std::vector<float> left(64), right(64);
    float *channels[] = {left.data(), right.data()};
    void *p = x.get();
    // Uses the raw pointer, since x is reset by the main thread while this call is still running.
    std::thread audio([&] { direct<perform_fn>(p, "perform")(p, channels, 2, 64, nullptr, nullptr, nullptr); });
    // Waits until the time query has been made. From then on perform is certainly in progress and
    // held at the gate, so the free that follows cannot come too early.
    while (asked.load() == 0)
        std::this_thread::yield();
    // The plug-in is inside processBlock, waiting in "timeupdate"; freeing
    // runs on this (the message) thread, as it does in the program.
    std::atomic<bool> freed{false}, freed_before_release{true};
    // A separate thread has to open the gate, because the main thread is blocked inside the free.
    // It notes whether the free has returned before it opens the gate; in the other order the free
    // could finish in between and be mistaken for one that did not wait.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        freed_before_release.store(freed.load());
        gate.store(0);
    });
    // Has to block until perform has returned. If it came back at once, freed would be set well
    // within the 50 milliseconds and the releaser would record true.
    x.reset();
    freed.store(true);
    // Both threads use locals of this test by reference, so they are joined before the result is
    // checked and those locals go away.
    releaser.join();
    audio.join();
    EXPECT_FALSE(freed_before_release.load());
}

}
