// The project file: what is written (read back by Python's json, which
// keeps the key order), and what reading makes of hand-written files.
#include "tests/projects/project/project_fixture.h"

#include "support/python_json.h"

#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// Writes project files and reads them back, both through the project class and through Python, and
// feeds the reader files written by hand. Each test works in the folder "Song Project", whose
// Song.zovproj is what project_write fills and what making a project on that folder reads. Search
// path slots count from one and the first is the project folder itself, so entry "0" of the file
// is slot 2. A test that opens the folder twice frees the first project and calls forget() before
// it makes the next.
class ProjectFile : public project_test {
protected:
    void SetUp() override
    {
        project_test::SetUp();
        root = folder("Song Project");
    }
    std::string project_file() const { return home / "Song Project/Song.zovproj"; }
    short root = 0;
};

TEST_F(ProjectFile, writes_the_keys_in_order_and_only_what_has_a_value)
{
    file("Song Project/notes.txt", "text");
    file("Song Project/media/take.txt", "text");
    const short outside = folder("Shared/Sounds"), other = folder("Shared/Loops");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    t_dataspec *notes = project_create_dataspec(x, gensym("notes.txt"), nullptr, 1, 1, 0, 0);
    ASSERT_EQ(project_add_dataspec(x, notes), 0);
    // Not local, top-level and with a folder of its own: such an item is written with a
    // "singleton" that locates the folder, and without "local".
    t_dataspec *take = project_create_dataspec(x, gensym("take.txt"), nullptr, 1, 0, 1, folder("Song Project/media"));
    ASSERT_EQ(project_add_dataspec(x, take), 0);
    // An implicit item is not written.
    t_dataspec *implicit = project_create_dataspec(x, gensym("dep.txt"), gensym("textfile"), 0, 1, 0, 0);
    ASSERT_EQ(project_add_dataspec(x, implicit), 0);
    // Flags of 1 come back from the file as recursive 1 and includeincollective 0.
    object_method(x, gensym("pathslot_addslot"), reinterpret_cast<void *>(2), gensym(pathname_of(outside).c_str()),
                  reinterpret_cast<void *>(1), gensym("sounds"));
    object_method(x, gensym("pathslot_addslot"), reinterpret_cast<void *>(3), gensym("<none>"), nullptr, nullptr);
    // The bit 0x100 comes back as includeincollective 1.
    object_method(x, gensym("pathslot_addslot"), reinterpret_cast<void *>(4), gensym(pathname_of(other).c_str()),
                  reinterpret_cast<void *>(0x100), nullptr);
    ASSERT_EQ(project_write(x), 0);
    const std::string f = project_file();
    // The browser text was not set here, so its key is missing from the list; the empty layout is
    // written all the same.
    EXPECT_EQ(python("print(list(d.keys()))", f),
              "['name', 'version', 'creationdate', 'modificationdate', 'viewrect', 'autoorganize', "
              "'hideprojectwindow', 'showdependencies', 'autolocalize', 'contents', 'layout', 'searchpath', "
              "'detailsvisible', 'zdevtype', 'readonly', 'devpathtype', 'devpath', 'sortmode', 'viewmode', "
              "'includepackages']");
    EXPECT_EQ(python("print(d['name'], d['version'], d['viewrect'], d['devpath'], d['layout'])", f),
              "Song 1 [0.0, 0.0, 300.0, 500.0] . {}");
    // Only the category that has items appears, and dep.txt is left out of it.
    EXPECT_EQ(python("print(list(d['contents'].keys()), list(d['contents']['data'].keys()))", f),
              "['data'] ['notes.txt', 'take.txt']");
    // A flag that is off is omitted instead of written as 0, so "toplevel" is absent here.
    EXPECT_EQ(python("print(d['contents']['data']['notes.txt'])", f), "{'kind': 'textfile', 'local': 1}");
    EXPECT_EQ(python("t = d['contents']['data']['take.txt']\n"
                     "print(list(t.keys()), list(t['singleton'].keys()), t['singleton']['projectrelativepath'])",
                     f),
              "['kind', 'toplevel', 'singleton'] ['bootpath', 'projectrelativepath'] ./media");
    // The relative form may climb out of the project: from "Song Project" one step up and then
    // down gives ../Shared/Sounds.
    EXPECT_EQ(python("s = d['searchpath']\nprint(list(s.keys()), list(s['0'].keys()))\n"
                     "print(s['0']['label'], s['0']['recursive'], s['0']['includeincollective'], "
                     "s['0']['projectrelativepath'], s['1']['includeincollective'])",
                     f),
              "['0', '1'] ['bootpath', 'projectrelativepath', 'label', 'recursive', 'enabled', "
              "'includeincollective']\nsounds 1 0 ../Shared/Sounds 1");
    // Seconds since 1904: well past 2000-01-01.
    EXPECT_EQ(python("print(d['creationdate'] > 3155673600)", f), "True");
}

TEST_F(ProjectFile, reads_what_it_wrote)
{
    file("Song Project/notes.txt", "text");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    // The last four arguments make the item explicit, local and top-level, with no folder given.
    ASSERT_EQ(project_add_dataspec(x, project_create_dataspec(x, gensym("notes.txt"), nullptr, 1, 1, 1, 0)), 0);
    object_attr_setsym(x, gensym("browsertext"), gensym("a note"));
    object_attr_setlong(x, gensym("sortmode"), 2);
    ASSERT_EQ(project_write(x), 0);
    object_free(x);
    // The project was freed by hand, so its pointer has to leave the fixture's list or TearDown
    // would free it a second time.
    forget(x);
    t_project *again = make("Song", root);
    ASSERT_NE(again, nullptr);
    t_dataspec *d = project_spec_from_cat_item_impl(again, gensym("data"), gensym("notes.txt"), 0);
    ASSERT_NE(d, nullptr);
    // Bit 1 is top-level, 2 explicit and 4 local. The exact value 7 also shows that bit 8, a
    // missing file, is not set.
    EXPECT_EQ(project_dataspec_flags(d), 1 | 2 | 4);
    EXPECT_EQ(object_attr_getsym(again, gensym("browsertext")), gensym("a note"));
    EXPECT_EQ(object_attr_getlong(again, gensym("sortmode")), 2);
    // The writer puts the key in the file, so it reads back as 0; a file without the key reads as
    // 1.
    EXPECT_EQ(object_attr_getlong(again, gensym("readonly")), 0);
}

// One file carries several oddities at once: another name, a higher version, an unknown category,
// an item listed twice and dead folders. Each gets a warning or a repair, and the project is still
// made.
TEST_F(ProjectFile, hand_written_files_are_read_with_their_warnings)
{
    file("Song Project/a.txt", "text");
    file("Song Project/b.txt", "text");
    file("Song Project/Extra/c.txt", "text");
    // Bootpaths that no longer exist: the relative forms find the folders.
    file("Song Project/Song.zovproj", R"({
        "name": "Old Song", "version": 2,
        "contents": {
            "bogus": {"a.txt": {"kind": "textfile", "local": 1}},
            "data": {"b.txt": {"kind": "textfile"}, "A.TXT": {"kind": "textfile", "toplevel": 1}}
        },
        "searchpath": {
            "0": {"bootpath": "/nowhere/Extra", "projectrelativepath": "./Extra", "label": "extra",
                  "recursive": 1, "enabled": 1},
            "1": {"path": "/nowhere/else", "bootpath": "/still/nowhere", "label": "lost", "enabled": 1}
        }
    })");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(posted("project 'Old Song' has been renamed to 'Song'"));
    EXPECT_TRUE(posted("project Song created with a newer version of Zov"));
    EXPECT_TRUE(posted("invalid category bogus in project Song"));
    // The name the project is opened under wins over the "name" key in the file.
    EXPECT_EQ(object_attr_getsym(x, gensym("name")), gensym("Song"));
    EXPECT_EQ(object_attr_getlong(x, gensym("readonly")), 1) << "an absent key reads as read-only";
    // The item listed twice stays one, with the second listing's flags.
    t_dataspec *a = project_spec_from_cat_item_impl(x, gensym("data"), gensym("a.txt"), 1);
    ASSERT_NE(a, nullptr);
    // The exact spelling of the second listing finds nothing, so that listing changed the item's
    // flags but not its name.
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("A.TXT"), 0), nullptr);
    // Only the A.TXT listing says "toplevel", so this bit must have come from there.
    EXPECT_EQ(project_dataspec_flags(a) & 1, 1);
    EXPECT_NE(project_spec_from_cat_item_impl(x, gensym("data"), gensym("b.txt"), 0), nullptr);
    // The search path: the project folder, the moved entry, the lost one kept by its "path".
    t_symbol *s = nullptr;
    object_method(x, gensym("pathslot_getprefsize"));
    // Slot 1 is the project folder, which puts entry "0" in slot 2 and entry "1" in slot 3.
    object_method(x, gensym("pathslot_getpath"), reinterpret_cast<void *>(2), &s);
    // The bootpath leads nowhere, so "./Extra" is resolved against the project folder and the slot
    // gives the full path.
    EXPECT_EQ(std::string(s->s_name), pathname_of(folder("Song Project/Extra")));
    object_method(x, gensym("pathslot_getpath"), reinterpret_cast<void *>(3), &s);
    EXPECT_EQ(s, gensym("/nowhere/else"));
    // The lost entry is kept but reported as not valid, so a caller has to ask before using its
    // path.
    EXPECT_EQ(object_method(x, gensym("pathslot_isvalid"), reinterpret_cast<void *>(3)), nullptr);
    // Written again: the lost entry keeps its place, numbered without gaps.
    ASSERT_EQ(project_write(x), 0);
    EXPECT_EQ(python("print(list(d['searchpath'].keys()), d['searchpath']['1']['label'])", project_file()),
              "['0', '1'] lost");
}

TEST_F(ProjectFile, an_unresolved_entry_is_kept_and_resolves_at_a_later_rebuild)
{
    // The path is only joined here. Calling folder() would create the directory, and the entry
    // would resolve at once.
    const std::string later = home / "Later/Here";
    file("Song Project/Song.zovproj", "{\"searchpath\": {\"0\": {\"bootpath\": \"" + later +
                                          "\", \"label\": \"later\", \"enabled\": 1}}}");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    // One slot for the project folder and one for the entry that does not resolve yet.
    ASSERT_EQ(object_method(x, gensym("pathslot_getprefsize")), reinterpret_cast<void *>(2));
    EXPECT_EQ(object_method(x, gensym("pathslot_isvalid"), reinterpret_cast<void *>(2)), nullptr);
    folder("Later/Here");
    // Making the folder is not enough for this test: the entry is looked at again when the path
    // cache is rebuilt.
    project_pathcache_rebuild(x);
    EXPECT_NE(object_method(x, gensym("pathslot_isvalid"), reinterpret_cast<void *>(2)), nullptr);
    t_symbol *label = nullptr;
    // The label has to survive the time in which the entry led nowhere.
    object_method(x, gensym("pathslot_getname"), reinterpret_cast<void *>(2), &label);
    EXPECT_EQ(label, gensym("later"));
}

}

namespace {

using namespace zov_test;

// An entry whose folder went away is found again by its last name inside
// the project folder; written again, it names the folder it was found as.
TEST_F(ProjectFile, an_entry_found_again_inside_the_project_is_written_with_its_folder)
{
    // Only the last name, sounds, agrees with the stored path; the folder Gone is never made.
    folder("Song Project/sounds");
    const std::string gone = home / "Gone/sounds";
    file("Song Project/Song.zovproj",
         "{\"searchpath\": {\"0\": {\"bootpath\": \"" + gone + "\", \"label\": \"m\", \"enabled\": 1}}}");
    t_project *x = make("Song", root);
    ASSERT_NE(x, nullptr);
    t_symbol *path = nullptr;
    object_method(x, gensym("pathslot_getpath"), reinterpret_cast<void *>(2), &path);
    ASSERT_NE(path, nullptr);
    // On the first reading the slot holds the form relative to the project, not the dead path from
    // the file.
    EXPECT_STREQ(path->s_name, "./sounds");
    ASSERT_EQ(project_write(x), 0);
    // The "(none)" defaults turn a missing key into a failed comparison instead of a Python
    // exception.
    EXPECT_EQ(python("e = d['searchpath']['0']; print(e.get('bootpath', '(none)').endswith('/Song Project/sounds'), "
                     "e.get('projectrelativepath', '(none)'))",
                     project_file()),
              "True ./sounds");
    // Read again, the entry is the project's folder, not the program's.
    object_free(x);
    forget(x);
    // The variable is used again for the new project, which is why the old pointer had to leave
    // the fixture's list first.
    x = make("Song", root);
    ASSERT_NE(x, nullptr);
    object_method(x, gensym("pathslot_getpath"), reinterpret_cast<void *>(2), &path);
    // The file now has a bootpath that exists, so the slot gives the full path where the first
    // reading gave ./sounds.
    EXPECT_EQ(std::string(path->s_name), pathname_of(folder("Song Project/sounds")));
    EXPECT_NE(object_method(x, gensym("pathslot_isvalid"), reinterpret_cast<void *>(2)), nullptr);
}

}
