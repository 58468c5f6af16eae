// Snippets: the information written for a patcher's boxes, and the file
// browser's actions on factory and user snippet files found through the
// file database.
#include "ui/editing/snippets/patcher_snippets.h"

#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/newobj/jnewobj.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The t_object header comes first, so a pointer to the struct also serves as the t_object pointer
// that the kernel and the tests pass around.
struct test_object {
    t_object ob;
    t_atom_long tarn;
};

// One constructor serves all the classes below: it finds the class under the box name space by the
// name it is called with, so each class has to be registered there under that same name.
void *test_object_new(t_symbol *s, long, t_atom *)
{
    return object_alloc(class_findbyname(_sym_box, s));
}

void no_port(t_object *) {}

// Box classes whose names and messages the tags are derived from.
void register_classes()
{
    // The names carry the prefixes, suffix and fragments that the expected tags come from.
    // "testplain" has none of them and expects no tag, so it is the neutral box in the tests.
    for (const char *name : {"jstestobj", "zvjtestobj", "vdr.testobj", "vdr.gl.testobj", "dova.testobj",
                             "testobj~", "testmidiobj", "testplain", "testtarn", "testport"}) {
        t_class *c = class_new(name, fn_cast<method>(test_object_new), nullptr, sizeof(test_object), nullptr,
                               ATOM_VARARGS, 0);
        if (std::strcmp(name, "testtarn") == 0)
            class_addattr(c, attr_offset_new("tarn", _sym_long, 0, nullptr, nullptr, offsetof(test_object, tarn)));
        // "testport" has nothing in its name to suggest a tag, yet its row expects "midi", so this
        // method is what earns it. The handler is never meant to do work; only its presence under
        // that name counts.
        if (std::strcmp(name, "testport") == 0)
            class_addmethod(c, fn_cast<method>(no_port), "inportdeleted", ATOM_PRIVATE, 0);
        class_register(_sym_box, c);
    }
}

// Yields "" for a null dictionary, a missing key and a null string alike. An expected "" therefore
// cannot tell a missing entry from an empty one; where that matters the tests ask
// dictionary_hasentry instead.
std::string text(t_dictionary *d, const char *key)
{
    const char *t = nullptr;
    return d && dictionary_getstring(d, S(key), &t) == ERR_NONE && t ? t : "";
}

// The result still belongs to the outer dictionary, so callers free only the outer one. Null comes
// back for a null dictionary or a missing key, which lets calls be nested, as in sub(sub(d,
// "patcher"), "snippetinfo"), and passed on to text().
t_dictionary *sub(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, S(key), &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The kernel's path form puts a volume before a colon, which the standard library cannot open.
// Everything up to the first colon is dropped, so "Disk:/a/b" becomes "/a/b"; a name without a
// colon is returned whole, and a failed conversion gives "".
std::string native_of(short path)
{
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) != 0)
        return "";
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// The kernel, the database and the home folder are shared by the whole suite, while the patcher,
// the info dictionary and the factory folder are new for each test. What the shared parts keep
// between tests, the records and the user's snippet files, is cleared in SetUp, so the tests can
// reuse names such as "riff".
class patcher_snippets_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new temp_home;
        kernel_init(3);
        content_box_classes();
        jnewobj_initclass();
        fileformat_add(S(".zovsnip"), S("zSnp"), 0, S("Zov snippet"), S("snippetfile"));
        // The table is installed before the database starts and taken away only after zovdb_free
        // in TearDownTestSuite.
        set_zovdb_interface(zovapp_zovdb_table());
        // A fatal assertion returns from this function, so if the database does not start, the
        // test classes are not registered either.
        ASSERT_TRUE(zov_test::zovdb_start_database());
        register_classes();
    }
    static void TearDownTestSuite()
    {
        zovdb_free();
        set_zovdb_interface(nullptr);
        delete home;
    }
    void SetUp() override
    {
        // Records left by an earlier test would still be found by name, and would point to files
        // in a factory folder that is gone.
        zovdb_query_direct_nofb(nullptr, "DELETE FROM _things");
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        info = dictionary_new();
        // The folder is removed but not made again. Tests that put files of their own in it create
        // it first; the duplicating and editing tests do not, so there the action itself has to
        // make it.
        fs::remove_all(user_snippets());
    }
    void TearDown() override
    {
        object_free(info);
        object_free(patcher);
    }
    // The class name becomes the quoted text of a new box, and the rectangle is given as left,
    // top, width and height. The box belongs to the fixture's patcher; the result is null when no
    // box could be made.
    t_object *box(const char *cls, double x, double y, double w = 40, double h = 20)
    {
        return newobject_sprintf(patcher, "@zovclass newobj @text \"%s\" @patching_rect %g %g %g %g", cls, x, y, w, h);
    }
    static std::string user_snippets() { return native_of(path_userzovfolder()) + "/Snippets"; }
    // A snippet file with its info, entered in the file database: its id.
    t_atom_long snippet_file(const std::string &folder, const std::string &name, const std::string &extra = "")
    {
        const std::string file = folder + "/" + name + ".zovsnip";
        // The extra text is pasted right after the name's closing quote, inside "snippetinfo", so
        // it must start with a comma, as in , "tags": "x". The name is not escaped and must hold
        // no quote or backslash.
        write_file(file, R"({"patcher": {"boxes": [], "snippetinfo": {"name": ")" + name + R"(")" + extra + "}}}");
        t_atom_long id = 0;
        char full[MAX_PATH_CHARS];
        EXPECT_EQ(path_topathname(folder_id(folder), (name + ".zovsnip").c_str(), full), 0);
        EXPECT_EQ(interface_zovdb_addfile(full, &id), 0);
        return id;
    }
    // Runs the action on a request for the record; the request's "error".
    t_atom_long act(const char *action, t_dictionary *record, std::vector<std::pair<const char *, const char *>> keys = {})
    {
        // Strings at the top level of the request are the new values for an edit, while the record
        // under "snippet" says which snippet is meant.
        t_dictionary *request = dictionary_new();
        for (auto [k, v] : keys)
            dictionary_appendstring(request, S(k), v);
        // The request holds the record itself and not a copy, so what the action writes into it,
        // such as a new "id" or "name", can be read by the caller afterwards.
        dictionary_appenddictionary(request, S("snippet"), reinterpret_cast<t_object *>(record));
        t_atom a;
        atom_setobj(&a, request);
        snippet_action_frombrowser(nullptr, S(action), 1, &a);
        // 99 is neither success (0) nor failure (-1), so an action that leaves "error" unwritten
        // fails the expectation.
        t_atom_long error = 99;
        dictionary_getlong(request, S("error"), &error);
        // The record stays the caller's.
        dictionary_chuckentry(request, S("snippet"));
        object_free(request);
        return error;
    }
    // An id of 0 or a null name leaves that key out altogether, so record_of(0) is an empty
    // record. The caller frees the result.
    static t_dictionary *record_of(t_atom_long id, const char *name = nullptr)
    {
        t_dictionary *r = dictionary_new();
        if (id)
            dictionary_appendlong(r, S("id"), id);
        if (name)
            dictionary_appendstring(r, S("name"), name);
        return r;
    }

    // A pointer rather than an object, so that the folder can be made before the kernel starts and
    // removed after the database is freed.
    static temp_home *home;
    t_object *patcher = nullptr;
    t_dictionary *info = nullptr;
    // Lies outside the user's folder, which is what makes the snippets in it count as read-only.
    temp_folder factory;
};

temp_home *patcher_snippets_test::home = nullptr;

// The initializer runs before main enters the tests, so the hook is in place before SetUpTestSuite
// starts the kernel. The comma operator drops the call's own result and gives the constant its
// value.
const bool snippet_hooked = (register_class_registration_hook("jpatcher", jpatcher_register_snippet), true);

TEST_F(patcher_snippets_test, the_info_names_the_kind_classes_and_tags_of_the_boxes)
{
    // A class used twice is listed once, as "testplain" in the first row shows. A name space other
    // than "box" gives the type and is also added as the last tag: "testobj~" in "vdr.tarn" has
    // "audio" from its class and then "tarnvidra".
    struct row {
        const char *space;
        std::vector<const char *> classes;
        const char *type; // null: no "type"
        const char *objects;
        const char *tags;
    } rows[] = {
        {"box", {"testplain", "testplain"}, nullptr, "testplain", ""},
        {"vdr.tarn", {"testobj~"}, "tarnvidra", "testobj~", "audio, tarnvidra"},
        {"dsp.tarn", {"testplain"}, "tarnaudio", "testplain", "tarnaudio"},
        {"pexo", {"testplain"}, "pexo", "testplain", "pexo"},
        // The list order of the boxes, newest first; the tags keep their own.
        {"box",
         {"dova.testobj", "testtarn", "vdr.gl.testobj", "vdr.testobj", "testobj~", "zvjtestobj", "jstestobj",
          "testmidiobj"},
         nullptr,
         "testmidiobj, jstestobj, zvjtestobj, testobj~, vdr.testobj, vdr.gl.testobj, testtarn, dova.testobj",
         "midi, javascript, java, audio, video, opengl, z4d, tarn"},
        {"box", {"testport"}, nullptr, "testport", "midi"},
        {"box", {}, nullptr, "", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.objects);
        // Each row needs a patcher without the boxes of the row before. The fixture's pointer is
        // reused, so TearDown frees the last one.
        object_free(patcher);
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        double x = 10;
        for (const char *c : r.classes)
            ASSERT_NE(box(c, x += 50, 10), nullptr) << c;
        // After the boxes, whose classes are those of "box".
        object_attr_setsym(patcher, S("classnamespace"), S(r.space));
        t_dictionary *d = dictionary_new();
        // The old value has to go in each case: rows with a type must overwrite it, and rows in
        // "box" must remove the entry rather than leave it.
        dictionary_appendstring(d, S("type"), "stale");
        EXPECT_EQ(jpatcher_getsnippetinfo(patcher, nullptr, d, 0, nullptr), 0);
        EXPECT_EQ(dictionary_hasentry(d, S("type")) != 0, r.type != nullptr);
        if (r.type) {
            EXPECT_EQ(text(d, "type"), r.type);
        }
        EXPECT_EQ(text(d, "objects"), r.objects);
        EXPECT_EQ(text(d, "tags"), r.tags);
        object_free(d);
    }
}

TEST_F(patcher_snippets_test, an_unknown_name_space_is_reported_and_writes_no_type)
{
    object_attr_setsym(patcher, S("classnamespace"), S("elsewhere"));
    // Has to exist before the call, since it collects what is posted during its lifetime.
    console_capture console;
    jpatcher_getsnippetinfo(patcher, nullptr, info, 0, nullptr);
    EXPECT_FALSE(dictionary_hasentry(info, S("type")));
    // Fatal, because the next line indexes the first row.
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].text, "unknown class name space elsewhere");
}

TEST_F(patcher_snippets_test, the_info_keeps_what_it_has_and_describes_the_span_of_the_given_boxes)
{
    // The first box covers 10 to 50 across and 10 to 30 down, the last one 100 to 130 and 50 to
    // 80. Their span is 130 - 10 = 120 by 80 - 10 = 70. The box at 300, 300 is not among the given
    // ones and must not stretch it.
    t_object *a = box("testplain", 10, 10, 40, 20);
    box("testplain", 300, 300);
    t_object *b = box("testobj~", 100, 50, 30, 30);
    t_atom given[2];
    atom_setobj(given, a);
    atom_setobj(given + 1, b);
    jpatcher_getsnippetinfo(patcher, nullptr, info, 2, given);
    EXPECT_EQ(text(info, "description"), "120 x 70, containing 2 objects");
    EXPECT_EQ(text(info, "name"), "Untitled Snippet (from untitled patcher)");
    // Without a view no picture can be drawn: the placeholder's text.
    EXPECT_EQ(text(info, "image").rfind("iVBORw0KGgo", 0), 0u);

    // Entries already present win over computed ones; without them this box would get a default
    // name and a size as its description.
    t_dictionary *kept = dictionary_new();
    dictionary_appendstring(kept, S("name"), "mine");
    dictionary_appendstring(kept, S("tags"), "own");
    dictionary_appendstring(kept, S("description"), "said");
    jpatcher_getsnippetinfo(patcher, nullptr, kept, 1, given);
    EXPECT_EQ(text(kept, "name"), "mine");
    EXPECT_EQ(text(kept, "tags"), "own");
    EXPECT_EQ(text(kept, "description"), "said");
    object_free(kept);

    t_dictionary *one = dictionary_new();
    // The same box with an empty dictionary now gets its own 40 x 20, and the singular "object".
    jpatcher_getsnippetinfo(patcher, nullptr, one, 1, given);
    EXPECT_EQ(text(one, "description"), "40 x 20, containing 1 object");
    object_free(one);
}

TEST_F(patcher_snippets_test, the_default_name_is_that_of_the_top_level_patcher)
{
    object_attr_setsym(patcher, S("name"), S("named"));
    jpatcher_getsnippetinfo(patcher, nullptr, info, 0, nullptr);
    EXPECT_EQ(text(info, "name"), "Untitled Snippet (from named)");
}

TEST_F(patcher_snippets_test, a_saved_patcher_with_snippet_info_carries_its_tags_and_description)
{
    write_file(factory / "in.json", R"({"patcher": {"snippetinfo": {"name": "n"}, "boxes": []}})");
    t_dictionary *in = nullptr;
    ASSERT_EQ(dictionary_read("in.json", folder_id(factory.path()), &in), ERR_NONE);
    // The fixture's patcher gives way to the one built from the file, which TearDown then frees.
    object_free(patcher);
    patcher = patcher_from_dictionary(in);
    object_free(in);
    ASSERT_TRUE(zgetfn(patcher, S("getsnippetinfo")));
    box("testobj~", 10, 10);
    t_dictionary *d = patcher_to_dictionary(patcher);
    // Accepts both shapes of the saved dictionary, with the contents under "patcher" or at the
    // top. Either way only d is freed.
    t_dictionary *saved = sub(d, "patcher") ? sub(d, "patcher") : d;
    EXPECT_EQ(text(saved, "tags"), "audio");
    EXPECT_EQ(text(saved, "description"), "40 x 20, containing 1 object");
    // The box was added after loading, so its class shows that the info is worked out again on
    // saving, while the name "n" from the file is kept.
    EXPECT_EQ(text(sub(saved, "snippetinfo"), "objects"), "testobj~");
    EXPECT_EQ(text(sub(saved, "snippetinfo"), "name"), "n");
    object_free(d);
}

TEST_F(patcher_snippets_test, locating_finds_snippet_files_by_id_else_by_name)
{
    const t_atom_long id = snippet_file(factory.path(), "riff");
    // Neither empty nor zero, so the values cannot be mistaken for a result. A search that finds
    // nothing must clear both, even after a row that filled them.
    char name[512] = "x";
    short path = 5;
    struct row {
        const char *label;
        t_atom_long id;
        const char *name;
        // Finding nothing is still 0, with an empty name and a zero path; -1 is kept for a record
        // that has neither id nor name. Callers therefore have to look at the name or path and not
        // only at the result.
        long result;
        const char *found; // "" when nothing
    } rows[] = {
        {"by id", id, nullptr, 0, "riff.zovsnip"},
        {"the id before the name", id, "other", 0, "riff.zovsnip"},
        {"by name", 0, "riff", 0, "riff.zovsnip"},
        {"an unknown name finds nothing", 0, "nothing", 0, ""},
        {"an unknown id finds nothing", id + 100, nullptr, 0, ""},
        {"a quote in the name is only a value", 0, "riff' OR '1' = '1", 0, ""},
        {"neither", 0, nullptr, -1, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.label);
        t_dictionary *record = record_of(r.id, r.name);
        EXPECT_EQ(snippet_locate(record, name, &path), r.result);
        EXPECT_EQ(std::string(name), r.found);
        EXPECT_EQ(path != 0, r.found[0] != 0);
        if (r.found[0]) {
            EXPECT_EQ(path, folder_id(factory.path()));
        }
        object_free(record);
    }
    // The lookup is for "<object> Example": the "riff" file alone does not count for the object
    // "riff", but "metro Example" does for "metro".
    EXPECT_TRUE(snippet_exists_forobjectname(S("riff")) == false);
    snippet_file(factory.path(), "metro Example");
    EXPECT_TRUE(snippet_exists_forobjectname(S("metro")));
}

TEST_F(patcher_snippets_test, factory_snippets_are_not_deleted_and_user_snippets_are)
{
    fs::create_directories(user_snippets());
    const t_atom_long factory_id = snippet_file(factory.path(), "riff");
    const t_atom_long user_id = snippet_file(user_snippets(), "mine");
    // The folder alone decides this, and the delete action below follows the same split.
    EXPECT_TRUE(snippet_pathisreadonly(folder_id(factory.path())));
    EXPECT_FALSE(snippet_pathisreadonly(folder_id(user_snippets())));

    t_dictionary *f = record_of(factory_id);
    // The refusal is reported as -1, and the file must still be there afterwards.
    EXPECT_EQ(act("snippet_delete", f), -1);
    EXPECT_TRUE(fs::exists(factory / "riff.zovsnip"));
    t_dictionary *u = record_of(user_id);
    EXPECT_EQ(act("snippet_delete", u), 0);
    EXPECT_FALSE(fs::exists(user_snippets() + "/mine.zovsnip"));
    // Gone from the database too: it is not found again.
    EXPECT_EQ(act("snippet_delete", u), -1);
    object_free(f);
    object_free(u);
}

TEST_F(patcher_snippets_test, duplicating_prefixes_the_name_once_and_makes_only_the_file_name_free)
{
    // The second name already starts with "Copy of ", so the prefix must not be doubled.
    struct row {
        const char *name;
        const char *copy;
    } rows[] = {{"riff", "Copy of riff"}, {"Copy of beat", "Copy of beat"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_dictionary *record = record_of(snippet_file(factory.path(), r.name));
        const std::string first = user_snippets() + "/" + r.copy + ".zovsnip";
        const std::string second = user_snippets() + "/" + r.copy + " 1.zovsnip";
        EXPECT_EQ(act("snippet_duplicate", record), 0);
        t_atom_long id = 0;
        dictionary_getlong(record, S("id"), &id);
        EXPECT_GT(id, 0);
        // The second request names the snippet instead of giving its id, so both ways of finding
        // it are used. The first copy has taken the file name by now, so this one lands in "Copy
        // of riff 1.zovsnip".
        t_dictionary *by_name = record_of(0, r.name);
        EXPECT_EQ(act("snippet_duplicate", by_name), 0);
        object_free(by_name);
        ASSERT_TRUE(fs::exists(first));
        ASSERT_TRUE(fs::exists(second));
        t_dictionary *d = nullptr;
        ASSERT_EQ(dictionary_read((std::string(r.copy) + " 1.zovsnip").c_str(), folder_id(user_snippets()), &d),
                  ERR_NONE);
        // The number belongs to the file name only: the snippet inside "Copy of riff 1.zovsnip" is
        // still called "Copy of riff".
        EXPECT_EQ(text(sub(sub(d, "patcher"), "snippetinfo"), "name"), r.copy);
        object_free(d);
        object_free(record);
    }
}

TEST_F(patcher_snippets_test, editing_a_factory_snippet_writes_a_user_copy_and_leaves_the_factory_file)
{
    const t_atom_long id = snippet_file(factory.path(), "riff");
    t_dictionary *record = record_of(id);
    // The name stays the same, yet the source cannot be written in place, so the result goes to
    // the user's folder under "riff".
    EXPECT_EQ(act("snippet_edit", record, {{"name", "riff"}, {"tags", "loud"}, {"description", "d"}, {"type", "pexo"}}),
              0);
    EXPECT_TRUE(fs::exists(factory / "riff.zovsnip"));
    ASSERT_TRUE(fs::exists(user_snippets() + "/riff.zovsnip"));
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("riff.zovsnip", folder_id(user_snippets()), &d), ERR_NONE);
    t_dictionary *p = sub(d, "patcher");
    // Tags are written both on the patcher and in its "snippetinfo", whereas the type goes into
    // "snippetinfo" alone.
    EXPECT_EQ(text(p, "tags"), "loud");
    EXPECT_EQ(text(sub(p, "snippetinfo"), "tags"), "loud");
    EXPECT_EQ(text(sub(p, "snippetinfo"), "type"), "pexo");
    EXPECT_FALSE(dictionary_hasentry(p, S("type")));
    object_free(d);
    t_atom_long now = 0;
    // The action rewrites the record's id to that of the user's copy, so a further edit through
    // the same record reaches the copy and not the factory file.
    dictionary_getlong(record, S("id"), &now);
    EXPECT_NE(now, id);
    object_free(record);
}

TEST_F(patcher_snippets_test, renaming_replaces_the_file_read_but_never_another_of_the_old_name)
{
    fs::create_directories(user_snippets());
    // A user file with the factory snippet's name is someone else's.
    snippet_file(user_snippets(), "riff");
    // The record carries the factory file's id, which keeps the two files named "riff" apart.
    t_dictionary *f = record_of(snippet_file(factory.path(), "riff"));
    EXPECT_EQ(act("snippet_edit", f, {{"name", "groove"}}), 0);
    EXPECT_TRUE(fs::exists(user_snippets() + "/riff.zovsnip"));
    EXPECT_TRUE(fs::exists(user_snippets() + "/groove.zovsnip"));
    EXPECT_TRUE(fs::exists(factory / "riff.zovsnip"));

    // A user snippet renamed onto a taken name gets a free one, told back.
    t_dictionary *u = record_of(snippet_file(user_snippets(), "solo"));
    // "groove" was taken by the edit above, so the file becomes "groove 1". The record held only
    // an id; the name read from it next was put there by the action. The old file goes because it
    // was the user's own.
    EXPECT_EQ(act("snippet_edit", u, {{"name", "groove"}}), 0);
    EXPECT_EQ(text(u, "name"), "groove 1");
    EXPECT_FALSE(fs::exists(user_snippets() + "/solo.zovsnip"));
    EXPECT_TRUE(fs::exists(user_snippets() + "/groove 1.zovsnip"));
    object_free(f);
    object_free(u);
}

TEST_F(patcher_snippets_test, requests_that_cannot_be_carried_out_answer_minus_one)
{
    fs::create_directories(user_snippets());
    const t_atom_long id = snippet_file(user_snippets(), "solo");
    // After SetUp the database holds just the one snippet entered above, so id + 50 matches no
    // record.
    struct row {
        const char *label;
        const char *action;
        std::vector<std::pair<const char *, const char *>> keys;
        t_atom_long id;
    } rows[] = {
        {"a name with a folder", "snippet_edit", {{"name", "../../escape"}}, id},
        {"a dot name", "snippet_edit", {{"name", ".."}}, id},
        {"a snippet the database does not know", "snippet_delete", {}, id + 50},
        {"a snippet to copy that is not known", "snippet_copy", {}, id + 50},
        {"an action of no kind", "snippet_fly", {}, id},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.label);
        t_dictionary *record = record_of(r.id);
        EXPECT_EQ(act(r.action, record, r.keys), -1);
        object_free(record);
    }
    // None of the refused requests may have touched the snippet, including those that named it
    // correctly.
    EXPECT_TRUE(fs::exists(user_snippets() + "/solo.zovsnip"));
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(fs::path(user_snippets()).parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "escape.zovsnip"), 0);

    // Without "snippet" the request fails; a first atom that is no
    // dictionary is not answered at all.
    t_dictionary *request = dictionary_new();
    t_atom a;
    atom_setobj(&a, request);
    snippet_action_frombrowser(nullptr, S("snippet_delete"), 1, &a);
    // Starts at 0, the value for success, so the -1 must have been written by the action.
    t_atom_long error = 0;
    dictionary_getlong(request, S("error"), &error);
    EXPECT_EQ(error, -1);
    object_free(request);
    // A plain number has no dictionary to write an answer into; the test only needs the call to
    // return.
    atom_setlong(&a, 3);
    snippet_action_frombrowser(nullptr, S("snippet_delete"), 1, &a);
}

}
