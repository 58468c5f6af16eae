// The plug-in and query owners through the query model: plug-in file names
// from their information folders, type tabs, and the query owners' tabs of
// collections and packages.
#include "browsers/categories/plugin_categoryowner.h"

#include "browsers/search/collection.h"
#include "owner_fixture.h"

namespace {

using zov_test::texts;

// The tests seed the file table with plug-in and code file rows, make an owner by its command
// name, and compare its tabs and listed rows with expected texts. In each test that reads tabs,
// basepass runs first; a tab is then chosen by its index in that list, so 0 is All and 1 is
// Recent. The rows are shared by the whole suite, while collections are files in the user folder
// that must be discarded and set up again after a write before a new pass can show them.
t_symbol *S(const char *s)
{
    return gensym(s);
}

class plugin_categoryowner_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite()
    {
        start_owners({
            {"Reverb.vst3info", "Reverb", "audioplugin", "ORV_VST3:/", "", nullptr, nullptr, nullptr},
            {"x.vst", "X Delay", "audioplugin", "/Library/Audio", "", nullptr, nullptr, nullptr},
            {"Dova Drums.zdev", "Dova Drums", "zovfordova", "/dova/", "", nullptr, nullptr, nullptr},
            {"gain.zovgen", "gain", "tarndsp", "/p/P/code", "P", nullptr, nullptr, nullptr},
            {"held.zovgen", "held", "tarndsp", "/p/P/code", "P", nullptr, nullptr, nullptr},
            {"blur.zovgen", "blur", "tarnvdr", "/u/code", "", nullptr, nullptr, nullptr},
        });
        // The type texts become the tabs after Recent, so they are set once the rows exist and
        // before an owner makes its pass.
        zovdb_query_bound(nullptr, "UPDATE _things SET _typedesc = 'Effect' WHERE _kind IS 'audioplugin'", 0,
                          nullptr);
        zovdb_query_bound(nullptr, "UPDATE _things SET _typedesc = 'Instrument' WHERE _kind IS 'zovfordova'", 0,
                          nullptr);
    }
    static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(plugin_categoryowner_test, plugin_rows_name_their_files_and_types)
{
    t_object *o = categoryowner_create(S("browser_plugin"), S("box"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_attr_getlong(o, S("filterdisplayname")), 1);
    basepass(o);
    // Two plug-in rows share the type Effect and give one tab. The indexes used below follow from
    // this order: 2 is Effect, 3 is Instrument.
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Effect", "Instrument"}));
    // This puts one entry under Recent for this command and box, which the case with tab 1 relies
    // on.
    categoryowner_addrecentdrag(S("browser_plugin"), S("box"), S("Reverb"), S("Reverb"));
    // A row reads as file, kind and shown name. The information file Reverb.vst3info is listed as
    // "ORV_VST3:/Reverb", without its suffix, while x.vst keeps its own name behind its folder.
    // The text "x." is not in "X Delay", so that row must be found through its file name.
    struct {
        const char *text;
        long tab;
        texts rows;
    } cases[] = {
        {"", 0,
         {"/dova/Dova Drums.zdev|zovfordova|Dova Drums", "ORV_VST3:/Reverb|audioplugin|Reverb",
          "/Library/Audio/x.vst|audioplugin|X Delay"}},
        {"", 1, {"ORV_VST3:/Reverb|audioplugin|Reverb"}},
        {"", 2, {"ORV_VST3:/Reverb|audioplugin|Reverb", "/Library/Audio/x.vst|audioplugin|X Delay"}},
        {"", 3, {"/dova/Dova Drums.zdev|zovfordova|Dova Drums"}},
        {"x.", 0, {"/Library/Audio/x.vst|audioplugin|X Delay"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list(o, "browser_plugin", "box", c.text, c.tab), c.rows) << c.text << " " << c.tab;
    // Listing again makes X Delay result 0 of the window, whichever case the loop ended with.
    list(o, "browser_plugin", "box", "x.", 0);
    char *text = nullptr;
    char mustfree = 1;
    object_method(o, S("makedetails"), zov_test::owner_window_getnthresult(window, 0), &text, &mustfree);
    EXPECT_STREQ(text, "<b>X Delay</b><br/>Effect<br/>");
    object_free(o);
}

TEST_F(plugin_categoryowner_test, query_owners_take_their_class_defaults)
{
    // The querykind defaults equal the kinds in the seeded rows, which is how each owner comes to
    // list its own files.
    const struct {
        const char *command;
        texts defaults;
    } rows[] = {
        {"browsetarndsp",
         {"label=Tarn DSP|Tarn DSP", "description=Tarn DSP Files|Tarn DSP Files", "querykind=tarndsp|tarndsp"}},
        {"browsetarnvdr",
         {"label=Tarn Vidra|Tarn Vidra", "description=Tarn Vidra Files|Tarn Vidra Files", "querykind=tarnvdr|tarnvdr"}},
    };
    for (const auto &r : rows) {
        t_object *o = categoryowner_create(S(r.command), S("box"));
        ASSERT_NE(o, nullptr) << r.command;
        EXPECT_EQ(zov_test::attr_defaults(o, {"label", "description", "querykind"}), r.defaults) << r.command;
        object_free(o);
    }
}

TEST_F(plugin_categoryowner_test, query_owners_tab_by_collection_or_package)
{
    // An unknown command gives null, not an owner without rows.
    EXPECT_EQ(categoryowner_create(S("browsenothing"), S("box")), nullptr);
    t_object *o = categoryowner_create(S("browsetarndsp"), S("box"));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(object_attr_getsym(o, S("label"))->s_name, "Tarn DSP");
    EXPECT_STREQ(object_attr_getsym(o, S("querykind"))->s_name, "tarndsp");
    categoryowner_setupcollections();
    basepass(o);
    // No collection: no package tab either.
    EXPECT_EQ(tabs(o), (texts{"All", "Recent"}));
    // blur.zovgen stays out because its kind is tarnvdr, although it has the same suffix.
    EXPECT_EQ(list(o, "browsetarndsp", "box", "", 0), (texts{"gain.zovgen|tarndsp|gain", "held.zovgen|tarndsp|held"}));

    // A collection that lacks the file gives the package's tab.
    t_atom member;
    // blur.zovgen belongs to the other owner's kind, so neither gain nor held is in this
    // collection.
    atom_setsym(&member, S("blur.zovgen"));
    t_object *c = collection_new(S("Other"), COLLECTION_TYPE_FILELIST, 1, &member);
    collection_write(c, collection_userfolder(true));
    object_free(c);
    // Discard, set up, then pass: the order matters, since the tabs come from the collections as
    // they were last set up.
    categoryowner_discardcollections();
    categoryowner_setupcollections();
    basepass(o);
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "P"}));
    EXPECT_EQ(list(o, "browsetarndsp", "box", "", 2), (texts{"gain.zovgen|tarndsp|gain", "held.zovgen|tarndsp|held"}));

    // One that holds it gives its own tab instead.
    atom_setsym(&member, S("held.zovgen"));
    // The name is the same as before, so this write takes the place of the earlier file and there
    // is still one collection.
    c = collection_new(S("Other"), COLLECTION_TYPE_FILELIST, 1, &member);
    collection_write(c, collection_userfolder(true));
    object_free(c);
    categoryowner_discardcollections();
    categoryowner_setupcollections();
    basepass(o);
    // P remains because gain.zovgen is in no collection and still falls back to its package.
    // held.zovgen now counts for Other, at index 3.
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "P", "Other"}));
    EXPECT_EQ(list(o, "browsetarndsp", "box", "", 3), (texts{"held.zovgen|tarndsp|held"}));
    EXPECT_EQ(list(o, "browsetarndsp", "box", "he", 0), (texts{"held.zovgen|tarndsp|held"}));
    // Both the file and the loaded set are dropped, so the collection does not reach the other
    // tests of the run.
    collection_deletenamed(S("Other"));
    categoryowner_discardcollections();
    object_free(o);

    t_object *v = categoryowner_create(S("browsetarnvdr"), S("box"));
    basepass(v);
    EXPECT_EQ(list(v, "browsetarnvdr", "box", "", 0), (texts{"blur.zovgen|tarnvdr|blur"}));
    object_free(v);
}

}
