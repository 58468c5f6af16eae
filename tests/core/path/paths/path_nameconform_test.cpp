/*
 * Checks path_nameconform by tables: each row gives a name, the form wanted and the text expected,
 * and in two of the three tests the separator style as well. The helper conform makes the call and
 * returns "(fails)" for a refused name, so failures sit in the same tables as results. Many
 * results depend on the machine, so the expected texts are built from the program's own folder and
 * from a temporary HOME. The three tests cover the general forms, the names that stand for user
 * folders, and the names that stand for plug-in information files.
 */
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using zov_test::conform;
using zov_test::disk;

namespace {

// One call and its answer. The style picks the separator that is written, the form picks how the
// root of the name is expressed, and the two vary independently: Disk:/a/b in colon style is
// Disk:a:b as it is, but ^:a:b in boot form.
struct conversion {
    std::string in;
    long style;
    long form;
    std::string out;
};

// Uses EXPECT, so one wrong row does not hide the others, and prints the input, style and form
// because the line of the failure is the same for all rows.
void expect_conversions(const conversion *begin, const conversion *end)
{
    for (const conversion *r = begin; r != end; ++r)
        EXPECT_EQ(conform(r->in, r->style, r->form), r->out) << r->in << " style " << r->style << " form " << r->form;
}

class PathNameconform : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // The temporary folder is made below this HOME.
    zov_test::temp_home home;

    // The folder of the running program, which is the application folder.
    std::string app() const { return fs::canonical("/proc/self/exe").parent_path().string(); }
};

TEST_F(PathNameconform, converts_between_forms)
{
    const std::string a = app();
    const std::string up = fs::path(a).parent_path().string();
    const std::string upup = fs::path(up).parent_path().string();
    // Holds one "../" to begin with and gains one for each folder of the program's path. For a
    // program in /x/y/z the parts are "/", x, y and z; the root is skipped, which gives four steps
    // up where three already reach the root.
    std::string past_root = "../"; // one more than the folders above the program
    for (const auto &part : fs::path(a))
        if (part != "/")
            past_root += "../";
    // The start of a name decides where it leads. A leading slash is the boot volume, Disk:/ in
    // absolute form, except that /Volumes/Data/x is the volume Data. Names starting with "./",
    // "../" or a lone colon begin at the application folder, and a bare foo is taken as a volume,
    // foo:/. Relative form works just for names below the application folder, so /tmp/f fails.
    const conversion rows[] = {
        {"foo", pathstyle_slash, pathform_absolute, "foo:/"},
        {"/Users/a", pathstyle_slash, pathform_absolute, "Disk:/Users/a"},
        {"Disk:/Users/a", pathstyle_slash, pathform_boot, "/Users/a"},
        {"Disk:/Users/a", pathstyle_native, pathform_posix, "/Users/a"},
        {"Disk:/", pathstyle_native, pathform_posix, "/"},
        {"/", pathstyle_slash, pathform_absolute, "Disk:/"},
        {"/Volumes/Data/x", pathstyle_slash, pathform_absolute, "Data:/x"},
        {"Data:/x", pathstyle_slash, pathform_boot, "/Volumes/Data/x"},
        {"./x", pathstyle_slash, pathform_absolute, disk(a) + "/x"},
        {":x", pathstyle_slash, pathform_absolute, disk(a) + "/x"},
        {"../x", pathstyle_slash, pathform_absolute, disk(up) + "/x"},
        {"./x", pathstyle_slash, pathform_boot, a + "/x"},
        {disk(a) + "/Sub/f", pathstyle_slash, pathform_relative, "./Sub/f"},
        {"/tmp/f", pathstyle_slash, pathform_relative, "(fails)"},
        {"Other:/f", pathstyle_slash, pathform_relative, "(fails)"},
        {"Disk:/a/b", pathstyle_colon, pathform_asis, "Disk:a:b"},
        {"/a/b", pathstyle_colon, pathform_asis, "^:a:b"},
        {"Disk:/a/b", pathstyle_backslash, pathform_asis, "Disk:\\a\\b"},
        {"Disk:/a/b", pathstyle_colon, pathform_boot, "^:a:b"},
        {"a\\b:c", pathstyle_slash, pathform_asis, "a:/b/c"},
        {"", pathstyle_slash, pathform_asis, ""},
        {"", pathstyle_slash, pathform_absolute, ""},
        {"", pathstyle_slash, pathform_relative, "(fails)"},
        {"Project:/x", pathstyle_slash, pathform_asis, "(fails)"},
        {"Project:/x", pathstyle_slash, pathform_absolute, "(fails)"},
        {"Patcher:/x", pathstyle_slash, pathform_absolute, "(fails)"},
        {"Tempfolder:/x", pathstyle_slash, pathform_absolute, zov_test::pathname_of(path_tempfolder()) + "/x"},
        {"Userzov:/x", pathstyle_slash, pathform_absolute, "(fails)"},
        {"ORV_AU:/Synth", pathstyle_slash, pathform_absolute, "(fails)"},
        {"Package:/pkg/a", pathstyle_slash, pathform_absolute, "(fails)"},
        {"ORV:/x", pathstyle_slash, pathform_absolute, disk(a) + "/x"}, // the support folder is the program's
        {disk(a) + "/help/x", pathstyle_slash, pathform_support, "ORV:/help/x"},
        {"/tmp/x", pathstyle_slash, pathform_support, "(fails)"},
        {"./x", pathstyle_slash, pathform_support, "(fails)"},
        {"orV:/x", pathstyle_slash, pathform_asis, "orV:/x"}, // the first letter in either case
        {"ORv:/x", pathstyle_slash, pathform_absolute, "ORv:/x"}, // the rest exactly: a volume
        // The POSIX shortcut copies; every other output is normalised with
        // its root kept.
        {"/a/../b", pathstyle_native, pathform_posix, "/a/../b"},
        {"/a/../b", pathstyle_slash, pathform_posix, "/b"},
        {"Disk:/a/../b", pathstyle_slash, pathform_boot, "/b"},
        {"/a/./b", pathstyle_slash, pathform_boot, "/a/b"},
        {"/../x", pathstyle_slash, pathform_boot, "/"},
        {"HD:/a/b/../c", pathstyle_slash, pathform_asis, "HD:/a/c"},
        {"HD:/../x", pathstyle_slash, pathform_asis, "HD:/"},
        {"x", pathstyle_slash, pathform_database, "x"},
        // ".." goes up from the application's folder, and never out of the
        // volume a name starts in: a volume named "." or ".." is none.
        {"../x", pathstyle_native, pathform_posix, up + "/x"},
        {"../../x", pathstyle_native, pathform_posix, upup + "/x"},
        {past_root + "x", pathstyle_native, pathform_posix, "/"},
        {"./x", pathstyle_native, pathform_posix, a + "/x"},
        {"..", pathstyle_slash, pathform_absolute, "..:/"},
        {"..", pathstyle_native, pathform_posix, "(fails)"},
        {".", pathstyle_native, pathform_posix, "(fails)"},
        {"/Volumes/../x", pathstyle_slash, pathform_boot, "(fails)"},
        {"a/../x", pathstyle_slash, pathform_absolute, "a:/"},
        {"a/../x", pathstyle_native, pathform_posix, "/Volumes/a/"},
        {"Data:/x/../../y", pathstyle_slash, pathform_boot, "/Volumes/Data/"},
    };
    // A ".." that would leave the volume ends the walk at its root, and what follows is dropped.
    // In Data:/x/../../y the first ".." takes back x, the second has nowhere to go, and the result
    // is /Volumes/Data/ without the y.
    expect_conversions(std::begin(rows), std::end(rows));

    char out[8] = "keep";
    EXPECT_EQ(path_nameconform(nullptr, out, pathstyle_slash, pathform_absolute), -1);
    EXPECT_STREQ(out, "keep") << "a null input leaves the output alone";
    EXPECT_EQ(path_nameconform("x", nullptr, pathstyle_slash, pathform_absolute), -1);
}

TEST_F(PathNameconform, named_user_folders)
{
    // A second home takes the place of the fixture's for this test. It is declared before the two
    // environment guards, so they end before the folder object whose path they were given. With
    // XDG_DESKTOP_DIR set to null, the desktop expected is Desktop below this home.
    zov_test::temp_folder home;
    fs::create_directories(home / "Desktop");
    // Its name begins with the whole of Desktop. A comparison of leading characters alone would
    // take Desktop2/x for something on the desktop; the row below expects a failure, so the match
    // must end at a separator.
    fs::create_directories(home / "Desktop2");
    zov_test::scoped_env h("HOME", home.path().c_str());
    zov_test::scoped_env d("XDG_DESKTOP_DIR", nullptr);
    const std::string desk = disk(home / "Desktop");
    // Folder names accept either case in the first letter alone: desktop:/x is found, while
    // DESKTOP:/x stays a volume of that name. Desktop:/y has no home form, although its boot form
    // lies below the home.
    const struct {
        std::string in;
        long form;
        std::string out;
    } rows[] = {
        {"desktop:/x", pathform_absolute, desk + "/x"},
        {"DESKTOP:/x", pathform_absolute, "DESKTOP:/x"},
        {desk + "/x", pathform_desktop, "Desktop:/x"},
        {disk(home / "Desktop2/x"), pathform_desktop, "(fails)"},
        {"./x", pathform_desktop, "(fails)"},
        {"~/notes", pathform_absolute, disk(home / "notes")},
        {"~", pathform_absolute, disk(home.path()) + "/"},
        {disk(home / "a/b"), pathform_home, "~/a/b"},
        {"Desktop:/y", pathform_home, "(fails)"},
        {"Desktop:/y", pathform_boot, home / "Desktop/y"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(conform(r.in, pathstyle_slash, r.form), r.out) << r.in << " form " << r.form;
}

TEST_F(PathNameconform, plug_in_information_names_the_files_of_the_preferences_folder)
{
    const std::string prefs = zov_test::preferences_folder();
    // Stops the test on an empty text, since the folders made next would otherwise be /AudioUnits
    // and /VST3s at the root of the disk.
    ASSERT_FALSE(prefs.empty());
    // The folders for two kinds are made and VSTs is left out on purpose, so the rows for ORV_VST
    // fail in both directions.
    fs::create_directories(prefs + "/AudioUnits");
    fs::create_directories(prefs + "/VST3s");
    const std::string au = disk(prefs + "/AudioUnits"), vst3 = disk(prefs + "/VST3s");
    // Turns a name in slash style into the expected colon style. Disk:/a/b first becomes
    // Disk::a:b; replacing the first six characters, "Disk::", by "Disk:" then gives Disk:a:b. The
    // text passed in must therefore begin with "Disk:/".
    auto colons = [](std::string text) {
        for (char &c : text)
            c = c == '/' ? ':' : c;
        return text.replace(0, 6, "Disk:");
    };
    // Going to absolute form adds the ending of the kind, .auinfo or .vst3info, and going back
    // takes it off; ORV_AU:/ with no name after it gets none and gives the folder. A slash inside
    // a plug-in's name would read as a sub-folder, so Acme/Bass is stored as Acme&#47;Bass, and a
    // colon as &#58;. A folder that is merely called AudioUnits, as below /tmp, does not count.
    const conversion rows[] = {
        {"ORV_AU:/Synth", pathstyle_slash, pathform_absolute, au + "/Synth.auinfo"},
        {au + "/Synth.auinfo", pathstyle_slash, pathform_pluginfo, "ORV_AU:/Synth"},
        // A name with separators is made safe, and turned back.
        {"ORV_VST3:/Acme/Bass", pathstyle_slash, pathform_absolute, vst3 + "/Acme&#47;Bass.vst3info"},
        {vst3 + "/Acme&#47;Bass.vst3info", pathstyle_slash, pathform_pluginfo, "ORV_VST3:/Acme/Bass"},
        {vst3 + "/Bass&#58; Deep.vst3info", pathstyle_slash, pathform_pluginfo, "ORV_VST3:/Bass: Deep"},
        {"ORV_AU:/", pathstyle_slash, pathform_absolute, au + "/"},
        {"ORV_AU:/Synth", pathstyle_colon, pathform_absolute, colons("Disk:" + prefs + "/AudioUnits/Synth.auinfo")},
        {prefs + "/AudioUnits/Synth.auinfo", pathstyle_slash, pathform_pluginfo, "ORV_AU:/Synth"},
        {"ORV_AU:/Synth.auinfo", pathstyle_slash, pathform_pluginfo, "ORV_AU:/Synth"},
        // The kind's folder must be there, and the text inside it.
        {"ORV_VST:/Synth", pathstyle_slash, pathform_absolute, "(fails)"},
        {disk(prefs + "/VSTs/Synth.vstinfo"), pathstyle_slash, pathform_pluginfo, "(fails)"},
        {"/tmp/AudioUnits/Synth.auinfo", pathstyle_slash, pathform_pluginfo, "(fails)"},
        {"Desktop:/Synth", pathstyle_slash, pathform_pluginfo, "(fails)"},
    };
    expect_conversions(std::begin(rows), std::end(rows));
}

}
