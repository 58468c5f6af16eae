// The searches over the file database: the main search, completion,
// snippets and the object of the day, each answer compared with the rows
// that a condition written here selects through SQLite itself.
#include "browsers/search/collection.h"
#include "browsers/search/search_run.h"

#include "core/object/messages/dispatch.h"
#include "support/zovdb_suite.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/browsersearch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using names = std::vector<std::string>;

// The header comes first, so a pointer to the record is also a pointer to its t_object, which
// make_project returns and the project list holds.
struct project_record {
    t_object ob;
    t_symbol *name;
};

// Gives an object whose "name" attribute answers the given text, read straight from the record
// through the offset registered below. The static local registers the class on the first call
// alone; later calls reuse it and only allocate.
t_object *make_project(const char *name)
{
    static t_class *c = [] {
        t_class *k = class_new("searchtestproject", nullptr, nullptr, sizeof(project_record), nullptr, 0);
        class_addattr(k, attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr, offsetof(project_record, name)));
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *p = static_cast<project_record *>(object_alloc(c));
    p->name = gensym(name);
    return &p->ob;
}

// Turns a path id into a name that std::ofstream can open, by dropping what stands up to the first
// colon: "Disk:/a/b" becomes "/a/b". A name without a colon stays whole, and an id that cannot be
// converted gives an empty string.
std::string native_of(short path)
{
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) != 0)
        return "";
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Spells a folder the way the path code does, by going from its name to a path id and back before
// conforming it. The snippet rows store this form in _path, while the files themselves are written
// under the native name. No result is checked here, so the folder must exist before the call.
std::string db_form(const std::string &folder)
{
    short path = 0;
    char file[MAX_PATH_CHARS], name[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
    path_frompathname(folder.c_str(), &path, file);
    path_topathname(path, "", name);
    path_nameconform(name, conformed, 0, 10);
    return conformed;
}

// The tests share one database, filled once before the first of them. They read its rows but add
// none, so a condition gives the same files whatever ran before; a test that writes collection
// files or sets a global symbol puts that back before it ends.
class search_run_test : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite()
    {
        // A failed assertion returns from the setup here, before home and the database are used
        // below.
        ASSERT_TRUE(start_suite());
        unibrowser_search_initclass();
        collection_initclass();
        snippets = home->path() + "/snip";
        fs::create_directories(snippets);
        // The snippets exist both as files here and as rows below, because the record of a snippet
        // is read from its file and then needs its row. Each title repeats the file name, so a
        // test can tell which file was read.
        for (const char *file : {"noise gate.zovsnip", "gate.zovsnip", "cycle~ Example.zovsnip"})
            std::ofstream(snippets + "/" + file)
                << "{\"patcher\": {\"snippetinfo\": {\"title\": \"" << file << "\"}}}";
        // Kept as a named string because the table below holds its c_str() pointer, which must
        // stay valid until the last row is inserted.
        const std::string snip = db_form(snippets);
        // Each row exists to be found by one rule and left out by another. For example "drum"
        // occurs in a page, in two project files, in an orphan and in a folder, beside the two
        // audio files that a plain search should give.
        struct thing {
            const char *filename, *name, *kind, *tags, *desc, *path, *package, *status, *meta;
        } things[] = {
            {"drum loop.wav", "drum loop", "audiofile", "drums,ambient", "A drum loop", "/u/a", "", "", ""},
            {"kick_drum.aif", "kick_drum", "audiofile", "drum kit, Dry", "", "/u/a", "", "", ""},
            {"bass-line.wav", "bass-line", "audiofile", "bass", "", "/u/a", "", "", ""},
            {"ambass.wav", "ambass", "audiofile", "ambient,drones", "", "/u/a", "", "", ""},
            {"drone pad.wav", "drone pad", "audiofile", "ambient,drones", "", "/u/a", "", "", ""},
            {"my ba.wav", "my ba", "audiofile", "", "", "/u/a", "", "", ""},
            {"drum.zovref.xml", "drum", "reffile", "", "drum page", "/u/docs", "", "", ""},
            {"drumproj.zovpat", "drumproj", "patcher", "", "", "/p/one", "", "project:One", ""},
            {"drumother.zovpat", "drumother", "patcher", "", "", "/p/three", "", "project:Three", ""},
            {"olddrum.wav", "olddrum", "audiofile", "", "", "/u/a", "", "orphan", ""},
            {"drumfolder", "drumfolder", "folder", "", "", "/u/a", "", "", ""},
            {"noise gate.zovsnip", "noise gate", "snippetfile", "", "", snip.c_str(), "", "", ""},
            {"gate.zovsnip", "gate", "snippetfile", "", "", snip.c_str(), "", "", "{\"type\" : \"tarnobject\"}"},
            {"cycle~ Example.zovsnip", "cycle~ Example", "snippetfile", "", "", snip.c_str(), "", "", ""},
            {"cycle~", "cycle~", "object", "", "Sine wave", "/u/ext", "", "", ""},
            {"cycle~.zovref.xml", "cycle~", "reffile", "", "", "ORV:/docs/refpages", "Zov", "", ""},
            {"noex", "noex", "object", "", "no example", "/u/ext", "", "", ""},
            {"noex.zovref.xml", "noex", "reffile", "", "", "ORV:/docs/refpages", "Zov", "", ""},
        };
        for (const thing &t : things) {
            // The order must follow the column list of the statement, since values are bound by
            // position. Binding also lets the quotes in the _meta text go in unescaped. A new
            // column needs a field, a placeholder and a higher count together.
            const char *values[] = {t.filename, t.name, t.kind, t.tags, t.desc, t.path, t.package, t.status, t.meta};
            zovdb_query_bound(nullptr,
                              "INSERT INTO _things (_filename, _name, _kind, _tags, _desc, _path, _package, _status, "
                              "_meta) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                              9, values);
        }
    }
    static void TearDownTestSuite() { stop_suite(); }

    // The file names of a condition on the index's rows.
    static names where(const std::string &condition)
    {
        // The condition goes into the statement as written, so it must be complete SQL. The sort
        // matches the one in filenames, which makes the comparison independent of the order in
        // which a search returns its rows.
        names out = rows("SELECT DISTINCT _filename FROM _things WHERE " + condition);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Collects one value from each row dictionary in "sqlresult"; without that entry the list
    // stays empty. Duplicates are kept, while where() selects distinct names, so a search that
    // returned a file twice would fail the comparison.
    static names filenames(t_dictionary *d, const char *key = "_filename")
    {
        names out;
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, gensym("sqlresult"), &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i) {
                t_symbol *s = nullptr;
                dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(av + i)), gensym(key), &s);
                out.emplace_back(s ? s->s_name : "<none>");
            }
        std::sort(out.begin(), out.end());
        return out;
    }
    // A search that fails and one that finds nothing both give an empty list; a caller that must
    // tell them apart passes answer. The names are copied into strings before the dictionary is
    // freed.
    static names search(const char *text, long *answer = nullptr)
    {
        t_dictionary *d = dictionary_new();
        const long a = unibrowser_search_dosearch(text, d);
        if (answer)
            *answer = a;
        names out = filenames(d);
        object_free(d);
        return out;
    }

    // The native name of the folder, for opening files and for path_addnamed; the rows hold the
    // db_form spelling instead.
    static inline std::string snippets;
};

// Ends in AND, so a case has to append a condition. The status test alone removes olddrum.wav and
// both project patchers, and the kind test removes drumfolder.
const char *const k_current = "_status IS '' AND _kind NOT IN ('folder', 'application') AND ";

TEST_F(search_run_test, the_main_search_selects_current_files_and_hides_documents)
{
    // The expected files come from the table, not from a fixed list. "drum" gives drum loop.wav
    // and kick_drum.aif, and "kind:reffile" gives drum.zovref.xml, as the two pages under ORV:/
    // drop out. The last text contains quotes and must be matched as plain text; its condition "0"
    // is false for every row, so nothing may come back.
    const struct {
        const char *text;
        std::string where;
    } cases[] = {
        {"drum", std::string(k_current) + "_kind != 'reffile' AND (_filename LIKE '%drum%' OR _tags LIKE 'drum%')"},
        // Factory pages stay out unless the search names its scope.
        {"kind:reffile", std::string(k_current) + "_kind = 'reffile' AND _path NOT LIKE 'ORV:/%'"},
        // A held-back kind term's OR does not count.
        {"kind:audio OR drum", std::string(k_current) + "_kind = 'audiofile' AND _filename LIKE '%drum%'"},
        {"drum kind:reffile", std::string(k_current) + "_filename = 'drum.zovref.xml'"},
        {"tags:ambient", std::string(k_current) + "_tags LIKE '%ambient%'"},
        {"x' OR '1'='1", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(search(c.text), where(c.where)) << c.text;
}

// The search reads the open projects from the list bound to a global symbol. With "One" open, rows
// with the status project:One count as current, while drumother.zovpat, of project:Three, stays
// out.
TEST_F(search_run_test, open_projects_widen_the_status)
{
    linklist *projects = linklist_new();
    linklist_append(projects, make_project("One"));
    // The quote belongs to the project's name. If it ended the string inside the statement, the
    // condition after it would hold for other rows and drumother.zovpat would appear as well.
    linklist_append(projects, make_project("Two' OR 1=1 --"));
    gensym("##currently_open_projects##")->s_thing = reinterpret_cast<t_object *>(projects);
    EXPECT_EQ(search("drum kind:patcher"), names{"drumproj.zovpat"});
    // Unbound before the list is freed, so that the next search finds no project and does not
    // follow a pointer to a freed list.
    gensym("##currently_open_projects##")->s_thing = nullptr;
    object_free(projects);
    EXPECT_EQ(search("drum kind:patcher"), names{});
}

// Two terms of one key are merged into a single group with the later value first, so kind:audio
// kind:video becomes kind:(video OR audio). The words are also filed by key under "elements",
// where the bare word drum goes to "other".
TEST_F(search_run_test, results_carry_the_normalised_search_and_its_words)
{
    t_dictionary *d = dictionary_new();
    ASSERT_EQ(unibrowser_search_dosearch("kind:audio kind:video drum", d), 0);
    t_symbol *optimized = nullptr;
    dictionary_getsym(d, gensym("optimized"), &optimized);
    ASSERT_NE(optimized, nullptr);
    EXPECT_STREQ(optimized->s_name, "kind:(video OR audio) drum");
    t_object *elements = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("elements"), &elements), ERR_NONE);
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(elements), gensym("kind")));
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(elements), gensym("other")));
    // Every column of the row.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("sqlresult"), &ac, &av), ERR_NONE);
    ASSERT_GT(ac, 0);
    // The insert in the setup names nine columns, yet a result row has 14 entries: the search
    // hands over the whole row, filled or not. A change to the table's columns changes this
    // number.
    EXPECT_EQ(dictionary_getentrycount(static_cast<t_dictionary *>(atom_getobj(av))), 14);
    object_free(d);
}

// An empty text, a scope alone, a lone bracket and an unknown key yield no condition to select by.
// The answer is then -1 and no entry is made, not even "optimized" or an empty result. Null for
// both arguments gets the same answer.
TEST_F(search_run_test, searches_without_conditions_leave_the_dictionary_untouched)
{
    for (const char *text : {"", "factory:true", "(", "nokey:x"}) {
        t_dictionary *d = dictionary_new();
        EXPECT_EQ(unibrowser_search_dosearch(text, d), -1) << text;
        EXPECT_EQ(dictionary_getentrycount(d), 0) << text;
        object_free(d);
    }
    EXPECT_EQ(unibrowser_search_dosearch(nullptr, nullptr), -1);
}

// Mode 0 completes file names and gives row dictionaries; mode 1 completes the last of several
// comma-separated tags and gives plain symbols. The length of the word matters: "ba" matches only
// where a word starts, so ambass.wav is missing, while "bas" also matches inside a word and finds
// it.
TEST_F(search_run_test, file_names_and_tags_complete)
{
    const struct {
        long mode;
        const char *text;
        names expected;
    } cases[] = {
        {0, "ba", {"bass-line.wav", "my ba.wav"}},
        {0, "bas", {"ambass.wav", "bass-line.wav"}},
        // Documents are not hidden here.
        {0, "dr", {"drone pad.wav", "drum loop.wav", "drum.zovref.xml", "kick_drum.aif"}},
        {1, "ambient, dr", {"drones"}},
        // Each context piece is taken without the blank after its comma.
        {1, "drone, ambient, dr", {"drones"}},
        // The word is context too: only files the word finds give tags.
        {1, "dr", {"Dry", "drones", "drum kit", "drums"}},
        {1, "am", {"ambient"}},
    };
    for (const auto &c : cases) {
        t_dictionary *d = dictionary_new();
        EXPECT_EQ(unibrowser_search_autocomplete_dosearch(c.mode, c.text, d), 0) << c.text;
        names got;
        // The two modes fill "sqlresult" with different types, so each needs its own reader. Tags
        // are not made unique here: "ambient" stands on three rows and must still arrive once.
        if (c.mode == 0) {
            got = filenames(d);
        } else {
            // Stays null when the entry is missing, which leaves the list empty and fails the
            // comparison without touching the array.
            t_object *a = nullptr;
            dictionary_getatomarray(d, gensym("sqlresult"), &a);
            long ac = 0;
            t_atom *av = nullptr;
            if (a)
                atomarray_getatoms(reinterpret_cast<t_atomarray *>(a), &ac, &av);
            for (long i = 0; i < ac; ++i)
                got.emplace_back(atom_getsym(av + i)->s_name);
            // The sort goes by byte, which puts capitals first. That is why "Dry" leads the
            // expected list before "drones".
            std::sort(got.begin(), got.end());
        }
        EXPECT_EQ(got, c.expected) << c.text;
        object_free(d);
    }
    // Mode 2 answers 1 and not 0, here as well as in the collections test below, where it does
    // deliver an entry. An empty text answers -1.
    t_dictionary *d = dictionary_new();
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(2, "fav", d), 1);
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(0, "", d), -1);
    object_free(d);
}

// Without the exact flag one of the words is enough, so "noise gate" also finds gate.zovsnip; with
// it the words must stand together. An id selects a single row and needs no text.
TEST_F(search_run_test, snippets_by_words_phrase_and_id)
{
    // The result dictionary has one key per snippet, its file name, so the sorted keys are the
    // files found. Note that exact comes third here but last in the call.
    const auto found = [](t_atom_long id, const char *text, long exact, long *answer) {
        t_dictionary *d = dictionary_new();
        *answer = unibrowser_search_snippets_dosearch(id, text, d, exact);
        long n = 0;
        t_symbol **keys = nullptr;
        names out;
        dictionary_getkeys(d, &n, &keys);
        for (long i = 0; i < n; ++i)
            out.emplace_back(keys[i]->s_name);
        // The key array is released apart from the dictionary and while that still exists; the
        // names were copied into strings above.
        dictionary_freekeys(d, n, keys);
        std::sort(out.begin(), out.end());
        object_free(d);
        return out;
    };
    long answer = 0;
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(found(0, "noise gate", 0, &answer), (names{"gate.zovsnip", "noise gate.zovsnip"}));
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(found(0, "noise gate", 1, &answer), names{"noise gate.zovsnip"});
    EXPECT_EQ(found(0, "nothing", 0, &answer), names{});
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(found(0, "", 0, &answer), names{});
    EXPECT_EQ(answer, -1);
    // The database assigns the ids, so the test asks for the row's id and doesn't assume a number.
    // The assertion below must hold before ids[0] is read.
    const names ids = rows("SELECT _id FROM _things WHERE _filename = 'gate.zovsnip'");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(found(std::stoll(ids[0]), nullptr, 0, &answer), names{"gate.zovsnip"});

    t_dictionary *d = dictionary_new();
    ASSERT_EQ(unibrowser_search_snippets_dosearch(std::stoll(ids[0]), nullptr, d, 0), 0);
    t_object *info = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("gate.zovsnip"), &info), ERR_NONE);
    // Starts at -1, which is not an expected value, so a missing "gensnippet" entry fails the
    // check. Of the rows in the setup, gate.zovsnip is the only one with text in _meta.
    t_atom_long v = -1;
    dictionary_getlong(reinterpret_cast<t_dictionary *>(info), gensym("gensnippet"), &v);
    EXPECT_EQ(v, 1);
    dictionary_getlong(reinterpret_cast<t_dictionary *>(info), gensym("readonly"), &v);
    EXPECT_EQ(v, 1);
    dictionary_getlong(reinterpret_cast<t_dictionary *>(info), gensym("id"), &v);
    EXPECT_EQ(v, std::stoll(ids[0]));
    object_free(d);
}

// The record joins two sources: the title is read from the file, while "id" and "readonly" are not
// in the file and are added by the search. Without a row there is no id to add, and the answer is
// null.
TEST_F(search_run_test, the_snippet_record_of_a_file_needs_its_row)
{
    // The file is looked up by name alone, so its folder has to be known to the path code first.
    path_addnamed(1, snippets.c_str(), 0, 0);
    t_dictionary *info = unibrowser_search_getsnippetdictionary("noise gate.zovsnip");
    ASSERT_NE(info, nullptr);
    t_symbol *title = nullptr;
    dictionary_getsym(info, gensym("title"), &title);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->s_name, "noise gate.zovsnip");
    EXPECT_TRUE(dictionary_hasentry(info, gensym("id")));
    EXPECT_TRUE(dictionary_hasentry(info, gensym("readonly")));
    object_free(info);
    // A file the database does not know gives none.
    std::ofstream(snippets + "/unknown.zovsnip") << R"({"patcher": {"snippetinfo": {"title": "x"}}})";
    path_addnamed(1, snippets.c_str(), 0, 0);
    // Null for two different reasons: unknown.zovsnip exists on disk but has no row, and
    // missing.zovsnip has neither.
    EXPECT_EQ(unibrowser_search_getsnippetdictionary("unknown.zovsnip"), nullptr);
    EXPECT_EQ(unibrowser_search_getsnippetdictionary("missing.zovsnip"), nullptr);
}

// Of the two rows of kind object, both have a reference page, but only cycle~ has a snippet named
// after it, "cycle~ Example". That leaves one candidate, so the name can be checked exactly and
// noex must not appear.
TEST_F(search_run_test, the_object_of_the_day_has_an_example_and_holds_all_day)
{
    t_dictionary *a = dictionary_new();
    t_dictionary *b = dictionary_new();
    ASSERT_EQ(unibrowser_search_ootd(a), 0);
    ASSERT_EQ(unibrowser_search_ootd(b), 0);
    t_symbol *name = nullptr, *again = nullptr, *desc = nullptr;
    dictionary_getsym(a, gensym("name"), &name);
    dictionary_getsym(b, gensym("name"), &again);
    dictionary_getsym(a, gensym("description"), &desc);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->s_name, "cycle~");
    // Symbols are unique per text, so comparing the pointers compares the names.
    EXPECT_EQ(name, again);
    EXPECT_STREQ(desc->s_name, "Sine wave");
    EXPECT_EQ(gensym("##unibrowser_search_ootd##")->s_thing,
              reinterpret_cast<t_object *>(&unibrowser_search_ootd));
    object_free(a);
    object_free(b);
}

// The collections are files in the user's folder, and each is searched for right after it is
// written. The suffix after @ limits the place: @user finds Favs, no suffix finds it too, and
// @orvane finds nothing because Favs exists only in the user's folder.
TEST_F(search_run_test, user_collections_name_their_members)
{
    const short user = collection_userfolder(true);
    ASSERT_NE(user, 0);
    const std::string folder = native_of(user);
    // The stream is a temporary, so the file is closed at the end of the statement and complete
    // when the search reads it. The third member has a comma in its name and no row, so two names
    // are expected.
    std::ofstream(folder + "/Favs.zovcoll")
        << R"({"name": "Favs", "type": "filelist", "contents": ["ambass.wav", "my ba.wav", "a, b.wav"]})";
    std::ofstream(folder + "/Loud.zovcoll")
        << R"({"name": "Loud", "type": "query", "contents": ["kind:audio", "drum"]})";
    EXPECT_EQ(search("collection:Favs@user"), (names{"ambass.wav", "my ba.wav"}));
    EXPECT_EQ(search("collection:Favs"), (names{"ambass.wav", "my ba.wav"}));
    EXPECT_EQ(search("collection:Favs@orvane"), names{});
    t_dictionary *d = dictionary_new();
    // "fa" is the start of Favs. The answer is 1 as for any mode 2 call in these tests; what was
    // found is a dictionary with a "collections" entry, not an array as in the other modes.
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(2, "fa", d), 1);
    t_object *found = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("sqlresult"), &found), ERR_NONE);
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(found), gensym("collections")));
    object_free(d);
    // The test dictionary of a stored search runs the search.
    t_object *loud = collection_findnamed(gensym("Loud"), COLLECTION_PLACE_USER);
    ASSERT_NE(loud, nullptr);
    t_dictionary *test = nullptr;
    collection_maketestdictionary(loud, &test);
    EXPECT_TRUE(dictionary_hasentry(test, gensym("drum loop.wav")));
    EXPECT_TRUE(dictionary_hasentry(test, gensym("kick_drum.aif")));
    EXPECT_FALSE(dictionary_hasentry(test, gensym("bass-line.wav")));
    object_free(test);
    object_free(loud);
    // A stored search that names itself ends after a few rounds.
    std::ofstream(folder + "/Loop.zovcoll")
        << R"({"name": "Loop", "type": "query", "contents": ["collection:Loop", "kind:audio", "ambass"]})";
    // Loop names itself in its first line. The other two lines still apply, and ambass.wav is the
    // one audio file that matches them.
    EXPECT_EQ(search("collection:Loop"), names{"ambass.wav"});
    // Must go before the listing below, which expects two user collections, Favs and Loud.
    fs::remove(folder + "/Loop.zovcoll");
    // The listing of every collection answers -1 whatever it found.
    t_dictionary *all = dictionary_new();
    EXPECT_EQ(unibrowser_search_collection_getall(all), -1);
    t_object *mine = nullptr;
    ASSERT_EQ(dictionary_getatomarray(all, gensym("collections"), &mine), ERR_NONE);
    EXPECT_EQ(atomarray_getsize(reinterpret_cast<t_atomarray *>(mine)), 2);
    EXPECT_TRUE(dictionary_hasentry(all, gensym("packages")));
    object_free(all);
    // The folder is shared by the suite, so the files are removed and leave no collections to the
    // other tests.
    fs::remove(folder + "/Favs.zovcoll");
    fs::remove(folder + "/Loud.zovcoll");
}

} // namespace
