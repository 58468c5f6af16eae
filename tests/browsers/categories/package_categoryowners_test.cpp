// The Lumio, Zov-for-Dova and Tenzo owners through the query model: empty
// without their packages, folders and tags as tabs, descriptions from the
// modules' texts, and names without the Tenzo prefix.
#include "browsers/categories/package_categoryowners.h"

#include "owner_fixture.h"

namespace {

using zov_test::texts;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// insert() does not write _text, so a module's text is added here to an existing row. Call it
// after the insert; a filename without a row changes nothing.
void set_text(const char *filename, const char *text)
{
    const char *values[] = {text, filename};
    zovdb_query_bound(nullptr, "UPDATE _things SET _text = ? WHERE _filename IS ?", 2, values);
}

class package_categoryowners_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite() { start_owners({}); }
    static void TearDownTestSuite() { stop_suite(); }
    struct owners {
        t_object *lumio, *dova, *tenzo;
    };
    // The owners come back unchecked, and the first test asserts each one. All three are made in
    // the "box" name space, which the listings must pass as well.
    owners make()
    {
        return {categoryowner_create(S("browselumio"), S("box")), categoryowner_create(S("browsezovfordova"), S("box")),
                categoryowner_create(S("browsetenzo"), S("box"))};
    }
    // The pointers are copied in, so the caller's struct still holds the old addresses afterwards
    // and must not be used again.
    static void drop(owners o)
    {
        for (t_object *x : {o.lumio, o.dova, o.tenzo})
            object_free(x);
    }
};

TEST_F(package_categoryowners_test, without_the_packages_only_the_fixed_tabs)
{
    owners o = make();
    ASSERT_NE(o.lumio, nullptr);
    ASSERT_NE(o.dova, nullptr);
    ASSERT_NE(o.tenzo, nullptr);
    for (t_object *x : {o.lumio, o.dova, o.tenzo})
        basepass(x);
    // Only the Dova owner has a Recent tab. This shifts its numbering: its first folder or tag tab
    // is 2, where the other two start at 1.
    EXPECT_EQ(tabs(o.lumio), texts{"All"});
    EXPECT_EQ(tabs(o.dova), (texts{"All", "Recent"}));
    EXPECT_EQ(tabs(o.tenzo), texts{"All"});
    EXPECT_EQ(list(o.lumio, "browselumio", "box", "", 0), texts{});
    EXPECT_EQ(list(o.dova, "browsezovfordova", "box", "", 1), texts{});
    EXPECT_EQ(list(o.tenzo, "browsetenzo", "box", "", 0), texts{});
    drop(o);
}

TEST_F(package_categoryowners_test, folders_tags_and_descriptions)
{
    // The rows are chosen in pairs and exceptions. "Blur" and "Blur Extra", like "Sources" and
    // "Sources Extra", test one folder name inside another. "Sonra", "Dova" and "Z4D" are tags
    // that must not become tabs. "readme.zovpat" lies outside a clippings folder and must appear
    // neither as a tab nor as a row.
    for (const zov_test::owner_row &r : std::vector<zov_test::owner_row>{
             {"blur.zovpat", nullptr, "clipping", "/p/lumio/clippings/Blur", "lumio", nullptr, nullptr, nullptr},
             {"blurmore.zovpat", nullptr, "clipping", "/p/lumio/clippings/Blur Extra", "lumio", nullptr, nullptr,
              nullptr},
             {"glow.zovpat", nullptr, "clipping", "/p/lumio/clippings/Glow", "lumio", nullptr, nullptr, nullptr},
             {"delay.zovpat", nullptr, "clipping", "/p/z4d/clippings/Time", "Zov for Dova", nullptr, nullptr, nullptr},
             {"z4d.synth", nullptr, "object", "/p/z4d/ext", "Zov for Dova", "Synth,Sonra", nullptr, nullptr},
             {"z4d.only", nullptr, "object", "/p/z4d/ext", "Zov for Dova", "Dova, Z4D", nullptr, nullptr},
             {"z4d.bass", nullptr, "object", "/p/z4d/ext", "Zov for Dova", "Bass", nullptr, nullptr},
             {"qz.osc.zovpat", nullptr, "clipping", "/p/Tenzo/clippings/Sources", "Tenzo", nullptr, nullptr, nullptr},
             {"qz.vca.zovpat", nullptr, "clipping", "/p/Tenzo/clippings/Sources Extra", "Tenzo", nullptr, nullptr,
              nullptr},
             {"readme.zovpat", nullptr, "clipping", "/p/Tenzo/docs", "Tenzo", nullptr, nullptr, nullptr},
         })
        insert(r);
    // The description is the part between the two "##" marks: "patch ## Soft <blur> ## rest"
    // yields "Soft <blur>". The words around the marks must not reach the details.
    set_text("blur.zovpat", "patch ## Soft <blur> ## rest");
    set_text("qz.osc.zovpat", "## An oscillator ##");
    owners o = make();
    // The base pass has to follow the inserts, since the tabs checked next are made from these
    // rows.
    for (t_object *x : {o.lumio, o.dova, o.tenzo})
        basepass(x);
    EXPECT_EQ(tabs(o.lumio), (texts{"All", "Blur", "Blur Extra", "Glow"}));
    // Tags of objects and folders of clippings share one sorted row of tabs: "Bass" and "Synth"
    // are tags, "Time" is a folder.
    EXPECT_EQ(tabs(o.dova), (texts{"All", "Recent", "Bass", "Synth", "Time"}));
    EXPECT_EQ(tabs(o.tenzo), (texts{"All", "Sources", "Sources Extra"}));
    // Makes "z4d.bass" the only recent item, so tab 1 of the Dova owner lists it, and the search
    // "syn" on that tab finds nothing although "z4d.synth" exists.
    categoryowner_addrecentdrag(S("browsezovfordova"), S("box"), S("z4d.bass"), S("z4d.bass"));
    // The containment works one way only: tab 1 of Tenzo, "Sources", also lists the module in
    // "Sources Extra", while tab 2 lists that module alone. "z4d.only" shows under All although it
    // has no tab. Display names lose ".zovpat", and for Tenzo also "qz.", so "qz.osc.zovpat" reads
    // "osc".
    struct {
        t_object *owner;
        const char *command, *text;
        long tab;
        texts rows;
    } cases[] = {
        {o.lumio, "browselumio", "", 0,
         {"blur.zovpat|clipping|blur", "blurmore.zovpat|clipping|blurmore", "glow.zovpat|clipping|glow"}},
        // A folder's name inside another's lists both.
        {o.lumio, "browselumio", "", 1, {"blur.zovpat|clipping|blur", "blurmore.zovpat|clipping|blurmore"}},
        {o.lumio, "browselumio", "low", 0, {"glow.zovpat|clipping|glow"}},
        {o.dova, "browsezovfordova", "", 0,
         {"delay.zovpat|clipping|delay", "z4d.bass|object|z4d.bass", "z4d.only|object|z4d.only",
          "z4d.synth|object|z4d.synth"}},
        {o.dova, "browsezovfordova", "", 1, {"z4d.bass|object|z4d.bass"}},
        {o.dova, "browsezovfordova", "syn", 1, {}},
        {o.dova, "browsezovfordova", "", 3, {"z4d.synth|object|z4d.synth"}},
        {o.dova, "browsezovfordova", "", 4, {"delay.zovpat|clipping|delay"}},
        {o.tenzo, "browsetenzo", "", 0, {"qz.osc.zovpat|clipping|osc", "qz.vca.zovpat|clipping|vca"}},
        {o.tenzo, "browsetenzo", "", 1, {"qz.osc.zovpat|clipping|osc", "qz.vca.zovpat|clipping|vca"}},
        {o.tenzo, "browsetenzo", "", 2, {"qz.vca.zovpat|clipping|vca"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list(c.owner, c.command, "box", c.text, c.tab), c.rows) << c.command << " '" << c.text << "' " << c.tab;

    // The four outcomes differ by owner and by whether a description exists. Lumio puts the bold
    // name before its description, Tenzo shows the description alone, and a Tenzo module without
    // one falls back to its full filename in bold. The Dova clipping without a description shows
    // just its bold name.
    struct {
        t_object *owner;
        const char *command, *text, *details;
    } details[] = {
        {o.lumio, "browselumio", "blur", "<b>blur</b> - Soft &#0060;blur&#0062;"},
        {o.tenzo, "browsetenzo", "osc", "An oscillator"},
        {o.tenzo, "browsetenzo", "vca", "<b>qz.vca.zovpat</b><br />"},
        {o.dova, "browsezovfordova", "del", "<b>delay</b>"},
    };
    for (const auto &d : details) {
        // Called for what it leaves in the window; the returned rows are not needed. Each search
        // text must bring the wanted module to row 0: "blur" also finds "blurmore", but "blur"
        // sorts first.
        list(d.owner, d.command, "box", d.text, 0);
        char *text = nullptr;
        char mustfree = 1;
        object_method(d.owner, S("makedetails"), zov_test::owner_window_getnthresult(window, 0), &text, &mustfree);
        EXPECT_STREQ(text, d.details) << d.command << " " << d.text;
    }
    drop(o);
}

}
