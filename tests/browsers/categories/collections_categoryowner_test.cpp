// The collections owner through the query model: no collections, a file
// list and a stored search as tabs, searches inside them, kinds of members
// the database does not know, and a renamed collection.
#include "browsers/categories/collections_categoryowner.h"

#include "browsers/search/collection.h"
#include "owner_fixture.h"

namespace {

using zov_test::texts;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Writes a collection to the user folder and frees the object, so the owner under test has to find
// it through what was written. The ASSERT returns from this helper alone; the calling test goes
// on.
void write_collection(const char *name, long type, std::vector<const char *> members)
{
    std::vector<t_atom> atoms(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        atom_setsym(&atoms[i], S(members[i]));
    t_object *c = collection_new(S(name), type, static_cast<long>(atoms.size()), atoms.data());
    ASSERT_NE(c, nullptr);
    collection_write(c, collection_userfolder(true));
    object_free(c);
}

class collections_categoryowner_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite()
    {
        start_owners({
            {"drum loop.wav", nullptr, "audiofile", "/u/a", "", nullptr, nullptr, nullptr},
            {"kick_drum.aif", nullptr, "audiofile", "/u/a", "", nullptr, nullptr, nullptr},
            {"rumba.wav", nullptr, "", "/u/b", "", nullptr, nullptr, nullptr},
        });
    }
    static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(collections_categoryowner_test, collections_are_tabs_and_their_members_rows)
{
    t_object *o = categoryowner_create(S("browsecollections"), S("box"));
    ASSERT_NE(o, nullptr);
    basepass(o);
    EXPECT_EQ(tabs(o), texts{});
    EXPECT_EQ(list(o, "browsecollections", "box", "", 0), texts{});

    write_collection("Picks", COLLECTION_TYPE_FILELIST, {"drum loop.wav", "mystery.wav", "rumba.wav"});
    write_collection("Rumbas", COLLECTION_TYPE_QUERY, {"rumba"});
    // The owner has already made a base pass without collections, so it is closed first and the
    // next pass brings in the two just written.
    object_method(o, S("close"));
    basepass(o);
    const texts names = tabs(o);
    ASSERT_EQ(names.size(), 2u);
    // The order of the two tabs is not assumed. If "Rumbas" comes first, picks is 1 and 1 - picks
    // is 0, the stored search.
    const long picks = names[0] == "Picks" ? 0 : 1;
    // Two letters match at the start of a name: "ru" leaves out "drum loop.wav" although "drum"
    // contains it. The three letters of "RUM" match inside the name too, whatever the case. A
    // member the database lacks, or holds without a kind, still gets a row with an empty kind,
    // while the stored search shows such a file as "file".
    struct {
        long tab;
        const char *text;
        texts rows;
    } cases[] = {
        {picks, "", {"drum loop.wav|audiofile|drum loop.wav", "mystery.wav||mystery.wav", "rumba.wav||rumba.wav"}},
        {picks, "dr", {"drum loop.wav|audiofile|drum loop.wav"}},
        {picks, "ru", {"rumba.wav||rumba.wav"}},
        {picks, "RUM", {"drum loop.wav|audiofile|drum loop.wav", "rumba.wav||rumba.wav"}},
        {1 - picks, "", {"rumba.wav|file|rumba.wav"}},
        {1 - picks, "x", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list(o, "browsecollections", "box", c.text, c.tab), c.rows) << c.tab << " " << c.text;

    // A stored search's rows carry their path; file-list members none.
    list(o, "browsecollections", "box", "", 1 - picks);
    t_symbol *name = nullptr;
    // The owner answers through the last argument; "given" is the name it falls back on when the
    // row has no better one. Row 0 is passed as a pointer because object_method takes untyped
    // arguments.
    object_method(o, S("getname"), window, reinterpret_cast<void *>(0L), S("given"), &name);
    EXPECT_EQ(name, S("rumba.wav"));
    list(o, "browsecollections", "box", "", picks);
    object_method(o, S("getname"), window, reinterpret_cast<void *>(0L), S("given"), &name);
    EXPECT_EQ(name, S("given"));
    char *text = nullptr;
    char mustfree = 1;
    object_method(o, S("makedetails"), zov_test::owner_window_getnthresult(window, 0), &text, &mustfree);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // details is left open.
    EXPECT_EQ(std::string(text).rfind("<b>drum loop.wav</b><br/>", 0), 0u) << text;

    // A new name shows from the next base pass on.
    // After the first close a change unloads the collections at once.
    collection_renamenamed(S("Picks"), S("Chosen"));
    EXPECT_EQ(tabs(o), texts{});
    basepass(o);
    const texts renamed = tabs(o);
    // Tabs are searched by name, since a rename may also change their order.
    EXPECT_NE(std::find(renamed.begin(), renamed.end(), "Chosen"), renamed.end());
    EXPECT_EQ(std::find(renamed.begin(), renamed.end(), "Picks"), renamed.end());
    object_free(o);
}

}
