// Package content services: licence and readme texts, the icon, files read
// and written for the page (never outside their folder), the file list and
// the export compiler's hooks.
#include "database/packages/packages.h"
#include "database/packages/packages_content.h"
#include "database/packages/packages_relpath.h"

#include "tests/database/packages/package_files.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The shared helper makes the parent folders first, so a test can name a nested file straight
// away. The one-byte default serves files that merely have to exist.
void write(const fs::path &file, const std::string &bytes = "x")
{
    zov_test::write_package_file(file, bytes);
}

// A file that can't be opened reads as an empty string, so a test that cares about existence
// checks it separately.
std::string read(const fs::path &file)
{
    return zov_test::read_package_file(file);
}

// Gives 0 when the path doesn't resolve or names a file instead of a folder, so the tests create a
// folder before asking for its id.
short folder_id(const fs::path &folder)
{
    return zov_test::package_folder_id(folder);
}

std::string text_of(t_dictionary *d, const char *key)
{
    const char *t = packages_record_text(d, key);
    return t ? t : "<none>";
}

// Copies the symbols' names out, so the result doesn't depend on the dictionary staying alive. A
// null dictionary, or a key that holds no atom array, gives an empty vector.
std::vector<std::string> strings_of(t_dictionary *d, const char *key)
{
    std::vector<std::string> out;
    t_object *o = nullptr;
    long n = 0;
    t_atom *atoms = nullptr;
    // The tests run left to right: a null dictionary is not queried, and the array is not opened
    // unless the lookup has filled in the object.
    if (d && dictionary_getatomarray(d, gensym(key), &o) == 0 &&
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &atoms) == 0)
        for (long i = 0; i < n; ++i)
            out.push_back(atom_getsym(atoms + i)->s_name);
    return out;
}

// Global because the export hook takes a plain function pointer, and a lambda that converts to one
// can't capture a local vector. SetUp empties it for each test.
std::vector<std::string> s_reported;

// The suite shares one temporary home and one kernel. Each test starts with an emptied package
// table and a fresh folder tree holding a single registered package, "Pkg". Records are built by
// hand in add() instead of being scanned from disk, so a test decides exactly which packages and
// extra fields the services see.
class packages_content : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
    static void TearDownTestSuite()
    {
        // The records hold path ids of folders inside the home, so they are dropped before the
        // home is deleted.
        packages_reset();
        delete home;
    }
    void SetUp() override
    {
        packages_reset();
        fs::remove_all(root());
        fs::create_directories(pkg());
        add("Pkg", pkg());
        s_reported.clear();
    }
    // The JSON supplies extra fields such as "package_extra"; name and folder id are appended
    // after parsing. The record is handed to the package table and not freed here.
    static void add(const char *name, const fs::path &folder, const char *json = "{}")
    {
        t_dictionary *record = dictionary_fromjson(json);
        dictionary_appendsym(record, gensym("name"), gensym(name));
        dictionary_appendlong(record, gensym("vol"), folder_id(folder));
        packages_append_packageinfo(gensym(name), record, 0);
    }
    static fs::path root() { return fs::path(home->path()) / "content"; }
    static fs::path pkg() { return root() / "Pkg"; }

    // The request dictionary also receives the answer (media type, data, base64 flag). The caller
    // gets it back through out and frees it, whatever the result was.
    static long read_request(const std::string &json, t_dictionary **out)
    {
        *out = dictionary_fromjson(json.c_str());
        return packages_readfile(*out);
    }

    // Null until SetUpTestSuite has run. root() and pkg() dereference it, so they can't be used in
    // static initialisers.
    static inline zov_test::temp_home *home = nullptr;
};

// A one-pixel PNG written by python's zlib, so the bytes are no output of
// the code under test.
void write_png(const fs::path &file)
{
    fs::create_directories(file.parent_path());
    // In the script, c() builds one PNG chunk: length, type, data, then a CRC over type and data.
    // The image row is a filter byte 0 followed by one red RGB pixel. Backslashes are doubled so
    // that python reads the escapes; a plain \x00 here would put a NUL byte into the script
    // itself.
    const std::string script =
        "import zlib,struct,sys\n"
        "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
        "raw=b'\\x00\\xff\\x00\\x00'\n"
        "png=b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB',1,1,8,2,0,0,0))+"
        "c(b'IDAT',zlib.compress(raw))+c(b'IEND',b'')\n"
        "open(sys.argv[1],'wb').write(png)\n";
    const fs::path py = file.parent_path() / "png.py";
    write(py, script);
    // ASSERT_EQ needs a function returning void. On failure it leaves this helper, while the
    // calling test goes on to its own checks.
    ASSERT_EQ(std::system(("python3 '" + py.string() + "' '" + file.string() + "'").c_str()), 0);
    // The script was written beside the image, so it is removed to leave nothing but the PNG in
    // the package folder.
    fs::remove(py);
}

TEST_F(packages_content, licence_and_readme_take_the_first_name_found)
{
    // Carries a CR LF on purpose: the text comes back with a plain LF.
    write(pkg() / "license.md", "MD licence\r\nline two");
    write(pkg() / "readme.txt", "read me");
    // With both readme files present, the .txt one wins.
    write(pkg() / "readme.md", "not this one");
    char *text = reinterpret_cast<char *>(1);
    ASSERT_EQ(packages_getlicensefile(gensym("Pkg"), &text), 0);
    EXPECT_STREQ(text, "MD licence\nline two");
    // The returned text belongs to the caller, who frees it with sysmem_freeptr.
    sysmem_freeptr(text);
    ASSERT_EQ(packages_getreadme(gensym("Pkg"), &text), 0);
    EXPECT_STREQ(text, "read me");
    sysmem_freeptr(text);
    fs::remove(pkg() / "license.md");
    // A junk non-null value proves that the failing call sets the pointer to null itself.
    text = reinterpret_cast<char *>(1);
    EXPECT_EQ(packages_getlicensefile(gensym("Pkg"), &text), -1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(packages_getreadme(gensym("Nowhere"), &text), -1);
}

TEST_F(packages_content, the_icon_is_base64_png_text)
{
    char *text = reinterpret_cast<char *>(1);
    EXPECT_EQ(packages_geticon(gensym("Pkg"), &text), -1);
    EXPECT_EQ(text, nullptr);
    write_png(pkg() / "icon.png");
    ASSERT_EQ(packages_geticon(gensym("Pkg"), &text), 0);
    ASSERT_NE(text, nullptr);
    // rfind with position 0 is a starts-with test. The 8 signature bytes of a PNG are 64 bits: ten
    // base64 characters and four bits of the eleventh. The last two bits come from the zero byte
    // that follows, so eleven characters are fixed for any PNG.
    EXPECT_EQ(std::string(text).rfind("iVBORw0KGgo", 0), 0u);
    sysmem_freeptr(text);
}

TEST_F(packages_content, reads_text_and_images_by_name_and_media_type)
{
    write(pkg() / "help/notes.txt", "some notes");
    write(pkg() / "photo.JPG", "not really a jpeg");
    write(pkg() / "fake.png", "not an image");
    write_png(pkg() / "media/dot.png");
    const struct {
        std::string request;
        long answer;
        std::string mediatype, data;
        t_atom_long base64;
    } cases[] = {
        {R"({"name": "Pkg", "filepath": "help/notes.txt"})", 0, "text/plain", "some notes", 0},
        {R"({"name": "Pkg", "filepath": "help\\notes.txt"})", 0, "text/plain", "some notes", 0},
        // The extension test is case-sensitive.
        {R"({"name": "Pkg", "filepath": "photo.JPG"})", 0, "text/plain", "not really a jpeg", 0},
        {R"({"name": "Pkg", "filepath": "photo.JPG", "mediatype": "an image"})", -2, "an image", "<none>", -1},
        {R"({"name": "Pkg", "filepath": "fake.png"})", -2, "<none>", "<none>", -1},
        {R"({"name": "Pkg", "filepath": "missing.txt"})", -1, "<none>", "<none>", -1},
        {R"({"name": "Pkg"})", -1, "<none>", "<none>", -1},
        {R"({"name": "Nowhere", "filepath": "x"})", -1, "<none>", "<none>", -1},
        {R"({"path": ")" + (std::string("Disk:") + (pkg() / "help").string()) + R"(", "filepath": "notes.txt"})", 0,
         "text/plain", "some notes", 0},
    };
    for (const auto &c : cases) {
        t_dictionary *d = nullptr;
        EXPECT_EQ(read_request(c.request, &d), c.answer) << c.request;
        EXPECT_EQ(text_of(d, "mediatype"), c.mediatype) << c.request;
        EXPECT_EQ(text_of(d, "data"), c.data) << c.request;
        // Preset to -1 so that a key left unset differs from a base64 flag of 0.
        t_atom_long b = -1;
        dictionary_getlong(d, gensym("base64"), &b);
        EXPECT_EQ(b, c.base64) << c.request;
        object_free(d);
    }
    // Checked outside the table because the encoded data is compared by its beginning and not in
    // full.
    t_dictionary *d = nullptr;
    ASSERT_EQ(read_request(R"({"name": "Pkg", "filepath": "media/dot.png"})", &d), 0);
    EXPECT_EQ(text_of(d, "mediatype"), "image/png");
    EXPECT_EQ(text_of(d, "charset"), "utf-8");
    EXPECT_EQ(text_of(d, "data").rfind("iVBORw0KGgo", 0), 0u) << "base64 of PNG bytes";
    object_free(d);
}

TEST_F(packages_content, a_file_path_that_leaves_the_folder_is_refused)
{
    // Sits one level above the package, where a "../" step from "Pkg" would reach it.
    write(root() / "secret.txt", "outside");
    write(pkg() / "help/in.txt", "inside");
    // "help/../../secret.txt" goes down one level and up two, so counting from the first step
    // alone would miss it. ".." and "help/.." name folders, the second being the package folder
    // itself; they are refused as well.
    for (const char *path : {"../secret.txt", "help/../../secret.txt", "..\\secret.txt", "/etc/passwd", "..", "help/..",
                             "C:secret.txt"}) {
        t_dictionary *d = nullptr;
        EXPECT_EQ(read_request(std::string(R"({"name": "Pkg", "filepath": ")") + path + R"("})", &d), -1) << path;
        EXPECT_EQ(text_of(d, "data"), "<none>") << path;
        object_free(d);
        d = dictionary_fromjson(R"({"name": "Pkg", "data": "overwritten"})");
        // Appended as a string and not through JSON, so backslashes reach the dictionary as they
        // stand.
        dictionary_appendstring(d, gensym("filepath"), path);
        EXPECT_EQ(packages_writefile(d), -1) << path;
        object_free(d);
    }
    // The -1 answers alone would not prove that the file kept its content.
    EXPECT_EQ(read(root() / "secret.txt"), "outside");
    t_dictionary *d = nullptr;
    // A "." step stays inside the folder, so dots as such are no ground for refusal.
    EXPECT_EQ(read_request(R"({"name": "Pkg", "filepath": "help/./in.txt"})", &d), 0);
    object_free(d);
}

TEST_F(packages_content, writes_decoded_bytes_two_folders_deep)
{
    // Neither "one" nor "one/two" exists yet; the write makes both.
    t_dictionary *d = dictionary_fromjson(R"({"name": "Pkg", "filepath": "one/two/bytes.bin", "data": "AAEC/w==",
                                             "base64": 1})");
    EXPECT_EQ(packages_writefile(d), 0);
    object_free(d);
    // The length 4 is given because a string built from the literal alone would end at its leading
    // NUL byte.
    EXPECT_EQ(read(pkg() / "one/two/bytes.bin"), std::string("\x00\x01\x02\xff", 4));
    d = dictionary_fromjson(R"({"name": "Pkg", "filepath": "plain.txt", "data": "hello"})");
    EXPECT_EQ(packages_writefile(d), 0);
    object_free(d);
    EXPECT_EQ(read(pkg() / "plain.txt"), "hello");
    // Empty data answers -1 and still creates the file, so a failed write does not mean an
    // unchanged folder.
    d = dictionary_fromjson(R"({"name": "Pkg", "filepath": "empty.txt", "data": ""})");
    EXPECT_EQ(packages_writefile(d), -1) << "nothing written";
    object_free(d);
    EXPECT_TRUE(fs::exists(pkg() / "empty.txt")) << "the file is made all the same";
    d = dictionary_fromjson(R"({"name": "Pkg", "filepath": "x.txt"})");
    EXPECT_EQ(packages_writefile(d), -1) << "no data";
    object_free(d);
}

TEST_F(packages_content, lists_the_files_of_the_package_sub_folders)
{
    write(pkg() / "help/x");
    write(pkg() / "help/sub/y");
    write(pkg() / "help/.git/hidden");
    write(pkg() / "help/node_modules/m");
    write(pkg() / "other/z");
    fs::create_directories(pkg() / "media");
    // The keys are sub-folder names and the values are paths relative to them, so help/sub/y is
    // listed under "help" as "sub/y". Names such as .git and node_modules are skipped with their
    // contents.
    t_dictionary *d = packages_generatefilelist(folder_id(pkg()));
    ASSERT_NE(d, nullptr);
    std::vector<std::string> help = strings_of(d, "help");
    // Directory order is unspecified, hence the sort before comparing.
    std::sort(help.begin(), help.end());
    EXPECT_EQ(help, (std::vector<std::string>{"sub/y", "x"}));
    EXPECT_EQ(dictionary_getentrycount(d), 1) << "empty and unlisted folders are left out";
    object_free(d);
    fs::create_directories(root() / "Bare/media");
    // With nothing to list the answer is null, not an empty dictionary.
    EXPECT_EQ(packages_generatefilelist(folder_id(root() / "Bare")), nullptr);
}

TEST_F(packages_content, the_export_compiler_hooks)
{
    fs::create_directories(root() / "Compiled/pexo/targets/web");
    fs::create_directories(root() / "Compiled/pexo/targets/arm");
    write(root() / "Compiled/pexo/targets/file.txt");
    fs::create_directories(root() / "Undeclared/pexo/targets/x");
    // "hastargets" is what separates this package from "Undeclared", which has a targets folder
    // too but is not reported.
    add("Compiled", root() / "Compiled", R"({"package_extra": {"pexo": {"hastargets": 1}}})");
    add("Undeclared", root() / "Undeclared");
    auto report = [](const char *path) { s_reported.push_back(path); };
    // The version decides first: 2.0.0 reports nothing, while 1.4.2 reports each folder directly
    // under targets and passes over file.txt.
    packages_registerpexotargets("2.0.0", report);
    EXPECT_TRUE(s_reported.empty());
    packages_registerpexotargets("1.4.2", report);
    std::sort(s_reported.begin(), s_reported.end());
    EXPECT_EQ(s_reported, (std::vector<std::string>{(root() / "Compiled/pexo/targets/arm").string(),
                                                    (root() / "Compiled/pexo/targets/web").string()}));

    // Static so that the capture-free lambda below can write to it. It is cleared because its
    // value outlives one run of the test.
    static std::string received;
    received.clear();
    packages_requestpexopaths();
    EXPECT_EQ(received, "") << "nothing without the compiler's function";
    auto receive = [](const char *text) { received = text; };
    // The receiver is published through the symbol's s_thing. The inner cast turns the lambda into
    // a plain function pointer, the outer one stores it as an object pointer.
    gensym("##pexo_setpreferences##")->s_thing =
        reinterpret_cast<t_object *>(static_cast<void (*)(const char *)>(receive));
    packages_requestpexopaths();
    // Symbols outlive the test, so the pointer is taken back before anything else can find it.
    gensym("##pexo_setpreferences##")->s_thing = nullptr;
    t_dictionary *d = dictionary_fromjson(received.c_str());
    ASSERT_NE(d, nullptr) << received;
    std::vector<std::string> folders = strings_of(d, "pexo_package_folders");
    std::sort(folders.begin(), folders.end());
    // Both packages with a pexo folder are listed, declared targets or not; "Pkg" has none and is
    // left out.
    ASSERT_EQ(folders.size(), 2u) << received;
    EXPECT_NE(folders[0].find("Compiled/pexo"), std::string::npos);
    EXPECT_NE(folders[1].find("Undeclared/pexo"), std::string::npos);
    object_free(d);
}

TEST_F(packages_content, relative_paths_resolve_through_the_kernel_and_make_folders_on_request)
{
    fs::create_directories(root() / "a/b");
    std::ofstream(root() / "a/b/f.txt") << "f";
    std::ofstream(root() / "a/g.txt") << "g";
    const short base = folder_id(root() / "a");
    char file[MAX_PATH_CHARS];
    short where = 0;
    EXPECT_EQ(path_fromrelativepath(base, "b/f.txt", file, &where, 0), 0);
    // The name comes back without its folders, and the folder that holds it is given by the path
    // id.
    EXPECT_STREQ(file, "f.txt");
    EXPECT_EQ(where, folder_id(root() / "a/b"));
    // Backslashes work as separators, and going into b and back out ends in the base folder
    // itself.
    EXPECT_EQ(path_fromrelativepath(base, "b\\..\\g.txt", file, &where, 0), 0);
    EXPECT_EQ(where, base);
    // Writing a new file makes the folders its path names first.
    EXPECT_EQ(path_fromrelativepath(base, "new/deeper/", file, &where, 0), -1);
    // The last argument makes the difference: the same call with 0 failed because the folders did
    // not exist.
    EXPECT_EQ(path_fromrelativepath(base, "new/deeper/", file, &where, 1), 0);
    EXPECT_TRUE(fs::is_directory(root() / "a/new/deeper"));
    EXPECT_EQ(where, folder_id(root() / "a/new/deeper"));
}

}
