// The audio owner without a database: its duration scale and range text,
// its statements, the row filter over rows the test hands it, and the
// details and tab texts every owner shares.
#include "browsers/categories/audio_categoryowner.h"
#include "browsers/categories/audio_categoryowner_private.h"
#include "browsers/categories/categoryowner.h"

#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "graphics/markup/markup.h"
#include "patcher/record/jpatcher.h"
#include "ui/newobj/jnewobj.h"
#include "support/kernel_fixture.h"
#include "core/sched/timing/sched_poll.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/registration.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace zov_browsers;

namespace {

// Symbols are interned, so two calls with equal text give the same pointer; this is why the tests
// can compare symbols with EXPECT_EQ.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A results list that records what the preview tells it.
std::vector<std::string> s_told;
t_class *s_results_class = nullptr;

// The arguments arrive as row number then playing flag, so row 3 being played is recorded as "row
// 3 1".
void results_row(t_object *, long row, long playing)
{
    s_told.push_back("row " + std::to_string(row) + " " + std::to_string(playing));
}

// std::to_string prints a double with six decimals, so a progress of 0.25 is recorded as "progress
// 0.250000" and the expected texts must carry the zeros.
void results_progress(t_object *, double p)
{
    s_told.push_back("progress " + std::to_string(p));
}

class audio_categoryowner_test : public ::testing::Test {
protected:
    // The temporary home is made before the kernel and the preferences are started, and it is
    // deleted only after the last test. The classes are registered once here and serve all tests
    // of the suite.
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        simpleprefs_init();
        zov_patcher_init();
        jnewobj_initclass();
        markup_initclass();
        uiboxes_initclasses();
        audio_categoryowner_initclass();
        // The class has no fields beyond t_object, since its two methods write to s_told. That
        // record outlives the object, so a test has to clear it before the step it wants to look
        // at.
        t_class *c = class_new("preview_results", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(c, fn_cast<method>(results_row), "setactivepreviewrow", ATOM_LONG, ATOM_LONG, 0);
        class_addmethod(c, fn_cast<method>(results_progress), "setactivepreviewprogress", ATOM_FLOAT, 0);
        class_register(_sym_nobox, c);
        s_results_class = c;
    }
    static void TearDownTestSuite() { delete home; }
    void SetUp() override
    {
        // Each test gets a new owner, so settings written through x, such as factorycontent or
        // useduration, do not reach the next test. x and owner are the same object; only owner is
        // freed.
        owner = audio_categoryowner_new(S("browser_audio"), S("box"));
        ASSERT_NE(owner, nullptr);
        x = reinterpret_cast<t_audio_categoryowner *>(owner);
    }
    void TearDown() override { object_free(owner); }

    // A base row: file name, path, metadata text, package.
    void base(const char *file, const char *meta, const char *package = "")
    {
        // The column order differs from the listing's: here the metadata text is third and the
        // package fourth, while the fields in passes() hold file, name, package and path. Swapping
        // the two layouts would make the owner read a path as metadata.
        char *fields[4] = {const_cast<char *>(file), const_cast<char *>("/sounds"), const_cast<char *>(meta),
                           const_cast<char *>(package)};
        // The arguments after the selector are the statement's step, the row, the field count and
        // the fields. Whole numbers are cast to pointer width because the message carries its
        // arguments as pointers.
        object_method(owner, S("baseresult"), reinterpret_cast<void *>(0L), reinterpret_cast<void *>(0L),
                      reinterpret_cast<void *>(4L), fields);
    }
    // Whether the listing row passes the filter with the extra dictionary.
    bool passes(const char *file, t_dictionary *extra, const char *package = "", std::string *display = nullptr)
    {
        char *fields[4] = {const_cast<char *>(file), const_cast<char *>("name"), const_cast<char *>(package),
                           const_cast<char *>("/sounds")};
        // The outputs start as empty, not rejected and null, so a filter that leaves one untouched
        // reads as a row that is kept, without metadata.
        char name[k_categoryowner_displayname_max] = "";
        char reject = 0;
        t_dictionary *meta = nullptr;
        t_symbol *kind = nullptr;
        object_method(owner, S("filter"), reinterpret_cast<void *>(0L), reinterpret_cast<void *>(4L), fields, extra,
                      name, &reject, &meta, &kind);
        // A metadata dictionary made by the filter belongs to the caller, so it is released here
        // after each row.
        if (meta)
            object_free(meta);
        if (display)
            *display = name;
        return !reject;
    }

    static inline zov_test::temp_home *home = nullptr;
    t_object *owner = nullptr;
    t_audio_categoryowner *x = nullptr;
};

// Low positions count samples and are divided by 44.1 to give milliseconds: position 10 is 100
// samples, about 2.27 ms. From 36 on the values are milliseconds directly, so the scale goes from
// 8000 / 44.1, about 181 ms, at 35 to 200 ms at 36. Negative positions give 0, and from 128 on the
// answer stays at 2^52, far beyond the 20 minutes of position 127.
TEST(audio_duration, maps_positions_to_samples_then_milliseconds)
{
    const struct {
        long position;
        double ms;
    } cases[] = {{-3, 0},           {0, 0},          {1, 10 / 44.1},  {10, 100 / 44.1}, {11, 200 / 44.1},
                 {19, 1000 / 44.1}, {24, 2000 / 44.1}, {34, 7000 / 44.1}, {35, 8000 / 44.1}, {36, 200},
                 {52, 600},         {53, 650},        {70, 1500},       {85, 3000},       {97, 6000},
                 {105, 10000},      {115, 20000},     {119, 40000},     {124, 90000},     {125, 300000},
                 {126, 600000},     {127, 1200000},   {128, std::ldexp(1.0, 52)}, {400, std::ldexp(1.0, 52)}};
    // The comparison allows a few units in the last place, because quotients such as 10 / 44.1
    // have no exact binary value.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(audio_duration(c.position), c.ms) << c.position;
}

// The unit of the text changes at 29, before the scale itself leaves samples. Positions 24 to 28
// climb from 2000 to 4000 in steps of 500, so 29 is 4500 samples, and 4500 / 44.1 is 102.04, shown
// as "102 ms". From 60 on the text is minutes and seconds with the fraction cut, which is why 60
// and 71 both read "00:01". Positions 127 and 128 have no text.
TEST(audio_duration, handle_texts_keep_whole_samples_and_cut_the_lower_word)
{
    const struct {
        long position;
        const char *text;
    } cases[] = {{9, "90 samples"}, {18, "900 samples"}, {23, "1800 samples"}, {28, "4000 samples"},
                 {29, "102 ms"},    {59, "950 ms"},      {60, "00:01"},        {71, "00:01"},
                 {120, "00:50"},    {121, "01:00"},      {125, "05:00"},       {126, "10:00"},
                 {127, ""},         {128, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(audio_positiontext(c.position), c.text) << c.position;
    // When both ends are in samples, the lower one loses its word but keeps the space after the
    // number, hence two spaces before the dash.
    EXPECT_EQ(audio_rangetext(1, 11), "10  - 200 samples");
    // The lower end keeps its unit here because the upper end is in another one.
    EXPECT_EQ(audio_rangetext(25, 75), "2500 samples - 00:02");
    // An upper end without text still leaves the separator in place.
    EXPECT_EQ(audio_rangetext(36, 127), "200 ms - ");
}

// The first argument is the length in milliseconds and the second the same length in samples, as
// 50 * 44.1 = 2205. The milliseconds choose the form; in the last case the sample count is 0 and
// 125000 ms still reads as 2 minutes and 5 seconds.
TEST(audio_duration, lengths_read_as_samples_ms_seconds_or_minutes)
{
    EXPECT_EQ(audio_lengthtext(50, 2205), "2205 samples");
    EXPECT_EQ(audio_lengthtext(500, 22050), "500 ms");
    EXPECT_EQ(audio_lengthtext(5000, 220500), "00:05");
    EXPECT_EQ(audio_lengthtext(125000, 0), "02:05");
}

TEST_F(audio_categoryowner_test, details_escape_every_text_and_stay_within_their_buffer)
{
    // A reserved character becomes a four-digit decimal reference. The missing middle text leaves
    // its place empty, so both line breaks remain.
    EXPECT_STREQ(categoryowner_makedetails("a<b", nullptr, "c&d"), "<b>a&#0060;b</b><br/><br/>c&#0038;d");
    const std::string longname(5000, 'x');
    const char *cut = categoryowner_makedetails(longname.c_str(), longname.c_str(), nullptr);
    // Two names of 5000 characters are cut to 1999, which leaves one byte of a 2000-byte buffer
    // for the terminator.
    EXPECT_EQ(std::strlen(cut), 1999u);
    EXPECT_STREQ(categoryowner_makemoduledetails("mod", "does <it>"), "<b>mod</b> - does &#0060;it&#0062;");
    // An empty description and a null one are treated alike: the dash is left out together with
    // the text.
    EXPECT_STREQ(categoryowner_makemoduledetails("mod", ""), "<b>mod</b>");
    EXPECT_STREQ(categoryowner_makemoduledetails("mod", nullptr), "<b>mod</b>");
}

// One space next to each marker is dropped and no more, so "## two  ##" keeps one of its two
// trailing spaces. Markers without spaces work as well, and a text that lacks the second marker
// adds no entry at all.
TEST_F(audio_categoryowner_test, descriptions_lie_between_the_markers)
{
    const struct {
        const char *text;
        const char *description; // none: nothing appended
    } cases[] = {{"intro ## a bell sound ## rest", "a bell sound"},
                 {"##tight## rest", "tight"},
                 {"## no end", nullptr},
                 {"no markers", nullptr},
                 {"## two  ##", "two "}};
    for (const auto &c : cases) {
        t_dictionary *d = dictionary_new();
        categoryowner_append_description(c.text, d);
        const char *got = nullptr;
        t_atom a;
        // The string is read only when the entry is there; otherwise got stays null and a missing
        // description is reported as "(none)".
        if (dictionary_getatom(d, S("description"), &a) == ERR_NONE)
            dictionary_getstring(d, S("description"), &got);
        if (c.description)
            EXPECT_STREQ(got ? got : "(none)", c.description) << c.text;
        else
            EXPECT_FALSE(dictionary_hasentry(d, S("description"))) << c.text;
        object_free(d);
    }
    const std::string longtext = "## " + std::string(800, 'y') + " ##";
    t_dictionary *d = dictionary_new();
    categoryowner_append_description(longtext.c_str(), d);
    const char *got = nullptr;
    dictionary_getstring(d, S("description"), &got);
    ASSERT_NE(got, nullptr);
    // A description of 800 characters is shortened to 510 instead of being refused.
    EXPECT_EQ(std::strlen(got), 510u);
    object_free(d);
}

TEST_F(audio_categoryowner_test, tabs_are_all_recent_then_the_packages_and_collections_met)
{
    // The base rows teach the owner its packages. "drums pack" comes twice but may give one tab
    // only.
    base("kick.wav", "", "drums pack");
    base("snare.wav", "", "drums pack");
    base("pad.wav", "", "pads");
    t_dictionary *tabs = nullptr;
    // The owner hands over a new dictionary through the pointer, and the test frees it once the
    // labels have been copied out.
    object_method(owner, S("filtertab"), &tabs);
    ASSERT_NE(tabs, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(tabs, S("tabs"), &ac, &av), ERR_NONE);
    std::vector<std::string> labels;
    for (long i = 0; i < ac; ++i) {
        t_symbol *label = nullptr;
        // The atoms point at dictionaries held inside tabs, so they are read here but not freed
        // one by one.
        dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(av + i)), S("label"), &label);
        labels.push_back(label ? label->s_name : "");
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"All", "Recent", "drums pack", "pads"}));
    // Starting from -1 makes a missing default differ from the expected tab 0.
    t_atom_long def = -1;
    dictionary_getlong(tabs, S("defaultvalue"), &def);
    EXPECT_EQ(def, 0);
    object_free(tabs);
    // The first two tabs are described by number under "label", later ones by name under
    // "category". Tab 3 is the fourth label of the list above, "pads".
    for (long tab : {0L, 1L, 3L}) {
        t_dictionary *f = nullptr;
        object_method(owner, S("ouc_dictionary"), reinterpret_cast<void *>(tab), reinterpret_cast<void *>(0L), &f);
        ASSERT_NE(f, nullptr);
        t_atom_long label = -1;
        t_symbol *category = nullptr;
        if (tab < 2) {
            dictionary_getlong(f, S("label"), &label);
            EXPECT_EQ(label, tab);
        } else {
            dictionary_getsym(f, S("category"), &category);
            EXPECT_EQ(category, S("pads"));
        }
        object_free(f);
    }
    // A package tab keeps its package's rows.
    t_dictionary *pads = dictionary_new();
    dictionary_appendsym(pads, S("category"), S("pads"));
    EXPECT_TRUE(passes("pad.wav", pads, "pads"));
    EXPECT_FALSE(passes("kick.wav", pads, "drums pack"));
    object_free(pads);
}

// The wildcards of the typed text are escaped before it is bound, so "50%_kick" looks for these
// very characters. It is bound twice, once as a pattern for the start of a name and once for a
// match anywhere.
TEST_F(audio_categoryowner_test, the_listing_binds_the_search_text_and_drops_built_in_content_when_asked)
{
    categoryowner_statement st;
    ASSERT_NE(object_method(owner, S("query"), S("50%_kick"), nullptr, &st), nullptr);
    EXPECT_NE(st.sql.find("_kind IS 'audiofile'"), std::string::npos);
    // The text must appear among the values alone; finding it in the statement would mean it had
    // been pasted into the SQL.
    EXPECT_EQ(st.sql.find("50%"), std::string::npos);
    EXPECT_NE(st.sql.rfind("ORDER BY _name"), std::string::npos);
    EXPECT_EQ(st.values, (std::vector<std::string>{"50\\%\\_kick%", "%50\\%\\_kick%"}));
    EXPECT_EQ(st.sql.find("ORV:/"), std::string::npos);
    // With the setting off, the exclusion clause joins the statement. The check above shows that
    // it is absent by default.
    x->factorycontent = 0;
    categoryowner_statement none;
    object_method(owner, S("query"), S(""), nullptr, &none);
    // An empty search adds no pattern, so there is nothing to bind.
    EXPECT_TRUE(none.values.empty());
    EXPECT_NE(none.sql.find("NOT (_path LIKE 'ORV:/%' OR _path LIKE './%' OR _path LIKE '%examples%')"),
              std::string::npos);
    // The base pass answers one statement, once.
    categoryowner_statement b;
    EXPECT_NE(object_method(owner, S("basequery"), reinterpret_cast<void *>(0L), &b), nullptr);
    // A null answer for step 1 tells the caller that the pass has no further statement.
    EXPECT_EQ(object_method(owner, S("basequery"), reinterpret_cast<void *>(1L), &b), nullptr);
    // The argument 1 marks the pass as done. After it even step 0 is refused, so the same owner
    // does not gather its rows again.
    object_method(owner, S("finalize"), reinterpret_cast<void *>(1L));
    EXPECT_EQ(object_method(owner, S("basequery"), reinterpret_cast<void *>(0L), &b), nullptr);
}

// The base pass leaves the metadata with the owner, and the filter later finds a duration by file
// name; the listing fields in passes() carry none.
TEST_F(audio_categoryowner_test, the_duration_range_filters_by_metadata)
{
    base("short.wav", "{\"duration\": 150}");
    base("mid.wav", "{\"duration\": 5000}");
    base("long.wav", "{\"duration\": 1200000}");
    base("broken.wav", "not json {");
    base("none.wav", "");
    // The files are tried in a fixed order and the kept ones joined with spaces, so one comparison
    // shows both what stayed and what fell out.
    const auto kept = [this]() {
        std::string out;
        for (const char *f : {"short.wav", "mid.wav", "long.wav", "broken.wav", "none.wav"})
            if (passes(f, nullptr))
                out += std::string(out.empty() ? "" : " ") + f;
        return out;
    };
    // While useduration is off, files without a readable duration are listed too.
    EXPECT_EQ(kept(), "short.wav mid.wav long.wav broken.wav none.wav");
    x->useduration = 1;
    // With both ends at 0 any known duration passes, because an upper position of 0 sets no limit.
    // The two files without a duration are dropped as soon as the range is in use.
    x->lorange = x->hirange = 0;
    EXPECT_EQ(kept(), "short.wav mid.wav long.wav");
    x->lorange = 36; // 200 ms, no upper limit
    EXPECT_EQ(kept(), "mid.wav long.wav");
    x->lorange = 1;
    // Position 127 is 1200000 ms, exactly the length of long.wav, which is dropped: the upper end
    // does not belong to the range. The lower end at 1 is about 0.23 ms and excludes none of these
    // files.
    x->hirange = 127; // below 20 minutes
    EXPECT_EQ(kept(), "short.wav mid.wav");
    std::string display;
    EXPECT_TRUE(passes("mid.wav", nullptr, "", &display));
    // The shown name comes from the listing's second field, which passes() fills with "name", and
    // not from the file name.
    EXPECT_EQ(display, "name");
}

TEST_F(audio_categoryowner_test, the_recent_tab_keeps_only_dragged_files)
{
    // The drag is stored under the category and name space the owner was made with in SetUp. It
    // comes before the query, and the query before the filter, as in a real listing.
    categoryowner_addrecentdrag(S("browser_audio"), S("box"), S("kick.wav"), S("kick.wav"));
    categoryowner_statement st;
    object_method(owner, S("query"), S(""), nullptr, &st);
    t_dictionary *recent = dictionary_new();
    // Label 1 stands for the Recent tab, the second in the tab list.
    dictionary_appendlong(recent, S("label"), 1);
    EXPECT_TRUE(passes("kick.wav", recent));
    EXPECT_FALSE(passes("snare.wav", recent));
    object_free(recent);
}

TEST_F(audio_categoryowner_test, the_preview_follows_its_file_to_the_end_and_survives_a_replacement)
{
    ASSERT_NE(x->previewpatcher, nullptr);
    ASSERT_NE(x->donebox, nullptr);
    // Banging the object inside donebox plays the part of the player reaching its end, so the test
    // needs no sound.
    t_object *bang = jbox_get_object(x->donebox);
    ASSERT_NE(bang, nullptr);
    auto *results = static_cast<t_object *>(object_alloc(s_results_class));
    s_told.clear();
    object_method(owner, S("resume"), S("a.wav"), results, reinterpret_cast<void *>(3L));
    EXPECT_EQ(x->previewfile, S("a.wav"));
    // Starting a preview tells the results list at once, without a turn of the scheduler: first
    // the row, then progress 0.
    EXPECT_EQ(s_told, (std::vector<std::string>{"row 3 1", "progress 0.000000"}));
    // The player's end: the preview is over and the row is let go.
    s_told.clear();
    object_method(bang, S("bang"));
    // The file is forgotten within the bang, while the messages to the results list wait for the
    // queue. Without the call to sched_dequeue the record would still be empty.
    EXPECT_EQ(x->previewfile, S(""));
    sched_dequeue();
    EXPECT_EQ(s_told, (std::vector<std::string>{"progress 0.000000", "row -1 0"}));
    // A new file replacing a playing one keeps it when the old player ends.
    object_method(owner, S("resume"), S("a.wav"), results, reinterpret_cast<void *>(1L));
    object_method(owner, S("resume"), S("b.wav"), results, reinterpret_cast<void *>(2L));
    // The flag means that one more end is due from the replaced player. The next bang is spent on
    // clearing it and leaves b.wav as the current file.
    EXPECT_TRUE(x->switching);
    object_method(bang, S("bang"));
    EXPECT_EQ(x->previewfile, S("b.wav"));
    EXPECT_FALSE(x->switching);
    // Positions from the number box reach the progress once the length is known.
    x->previewlength = 1000;
    s_told.clear();
    t_atom a;
    atom_setfloat(&a, 250);
    object_method_typed(x->positionbox, S("float"), 1, &a, nullptr);
    sched_dequeue();
    EXPECT_EQ(x->previewpos, 250);
    EXPECT_EQ(s_told, std::vector<std::string>{"progress 0.250000"});
    // "close" stops and forgets the preview.
    object_method(owner, S("close"));
    EXPECT_EQ(x->previewfile, S(""));
    // The owner lets go of the results list on "close", so the list can be freed below while the
    // owner lives on until TearDown.
    EXPECT_EQ(x->previewresults, nullptr);
    object_free(results);
}

} // namespace
