// Archiving a device project: its device file frozen (the patcher block
// replaced by the patcher's collective) and zipped, and every device file
// the freezing cannot trust refused.
#include "tests/projects/project/project_fixture.h"
#include "tests/projects/project/project_test_objects.h"

#include "app/platform/file_panels.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/zdev_loader.h"
#include "patcher/record/jpatcher.h"
#include "platform/zip/zovzlib.h"
#include "projects/project/project_record.h"
#include "support/patcher_boxes.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"
#include "zov/xpcoll.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

// The shifts pick the least significant byte first whatever the host's own byte order, so 5000
// (0x1388) becomes 88 13 00 00.
std::string le32(uint32_t n)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(n >> (8 * i));
    return s;
}

// The length counts the data alone, not the eight bytes of tag and length before it: block("ampf",
// "aaaa") is 12 bytes long and claims 4. The tag must have at least four characters, since exactly
// four are read from it.
std::string block(const char *tag, const std::string &data)
{
    return std::string(tag, 4) + le32(static_cast<uint32_t>(data.size())) + data;
}

// The length is written as given and not compared with the data, so a test can build a header that
// lies about what follows it.
std::string block_claiming(const char *tag, uint32_t length, const std::string &data)
{
    return std::string(tag, 4) + le32(length) + data;
}

// The frozen form a plug-in build makes: a collective of one patcher file,
// written into a new handle. Remembers the flag it was given.
long s_flag = -1;
// Calls to the fixture's freezing since the last reset. A test reads it to tell a refusal made
// before freezing from one made after.
long s_frozen = 0;

// Stands in for the patcher class's "buildtohandle" method. It answers null on success and a
// pointer holding -1 when the memory file cannot be opened; on success the collective is left in
// *out, unfreed, for the caller.
void *fixture_buildtohandle(t_object *, t_handle *out, long flag, void *)
{
    s_flag = flag;
    ++s_frozen;
    t_handle memory = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    // SYSFILE_GROW is needed because the handle starts at zero bytes, and SYSFILE_NO_FREE because
    // the handle has to outlive the file: it is what *out gives back.
    if (sysfile_openhandle(memory, SYSFILE_MEM_HANDLE | SYSFILE_WRITE | SYSFILE_GROW | SYSFILE_NO_FREE, &f) != 0)
        return reinterpret_cast<void *>(t_ptr_int{-1});
    t_xpcoll *c = nullptr;
    xpcoll_beginwritetofilehandle("memfile", 0x7fff, f, &c);
    const char text[] = "{\"patcher\":{}}";
    // The terminating zero is left out: the text is 14 characters in an array of 15, and the entry
    // holds 14 bytes.
    t_handle entry = sysmem_newhandle(sizeof text - 1);
    std::memcpy(*entry, text, sizeof text - 1);
    if (c) {
        xpcoll_addhandle(c, entry, "Bass.zovpat", path_fourcc("JSON"), 0, 0, 0, 0);
        // Ending the write closes the file handle.
        xpcoll_endwrite(c);
        xpcoll_free(c);
    } else {
        // Without a collective there is no ending of the write to close the file, so it is closed
        // here.
        sysfile_close(f);
    }
    // Freed after the write has ended, so the entry is still valid whichever of the calls above
    // reads its bytes.
    sysmem_freehandle(entry);
    *out = memory;
    return nullptr;
}

// Each test gets a project x whose device patcher is named Bass.zdev in the Devices folder; the
// tests then write the bytes of that file themselves. The freezing method sits on the shared
// patcher class and not on one object, which is why it is swapped in by a test and put back in
// TearDown.
class ProjectDeviceArchive : public project_test {
protected:
    // The patcher class has to exist before SetUp loads a patcher, and before use_fixture_freezing
    // looks the class up by name.
    static void SetUpTestSuite()
    {
        project_test::SetUpTestSuite();
        zov_patcher_init();
        zovzlib_initclass();
    }
    void SetUp() override
    {
        project_test::SetUp();
        devices = folder("Devices");
        folder("out");
        patcher = patcher_from_fixture("cords.json");
        ASSERT_NE(patcher, nullptr);
        // Name and folder together say where the device file lies. A later test sets the folder to
        // 0 to take that place away.
        jpatcher_filename(patcher, gensym("Bass.zdev"), devices);
        object_obex_storelong(patcher, gensym("##zdev##"), 1);
        x = make("Bass.zdev", 0x7fff);
        x->devicepatcher = patcher;
        // Both are globals that outlast a test, so they are cleared before each one.
        s_flag = -1;
        s_frozen = 0;
        // The answer has no suffix, so a test can see that ".zip" is added to the chosen name.
        save_panel::answer_with(home / "out/Bass backup");
    }
    void TearDown() override
    {
        // The class outlives the test, so its method must be put back or the next test would start
        // with the fixture's freezing.
        use_least_freezing();
        file_panels_setpresenter(nullptr);
        project_test::TearDown();
        // The patcher goes last because x->devicepatcher still points at it when the base teardown
        // begins.
        object_free(patcher);
    }
    // The patcher class freezes as a plug-in build does, until the test ends.
    void use_fixture_freezing()
    {
        // The method is saved on the first call alone. A second call in a row would otherwise save
        // the fixture's own function as the one to restore, and the class would never get its
        // method back.
        t_class *c = class_findbyname(gensym("nobox"), gensym("jpatcher"));
        ASSERT_NE(c, nullptr);
        if (!least)
            least = zgetfn(patcher, gensym("buildtohandle"));
        class_addmethod(c, fn_cast<method>(fixture_buildtohandle), "buildtohandle", ATOM_PRIVATE, 0);
    }
    // Does nothing when no swap was made. Clearing the saved method afterwards lets the next
    // use_fixture_freezing save it anew.
    void use_least_freezing()
    {
        if (least)
            class_addmethod(class_findbyname(gensym("nobox"), gensym("jpatcher")), least, "buildtohandle",
                            ATOM_PRIVATE, 0);
        least = nullptr;
    }
    // The archive's member names, one per line, and the bytes of the first.
    std::string members(const std::string &zip, const std::string &extract)
    {
        // The script also checks every member's checksum; a failed assert ends it with a non-zero
        // status. print adds a line end, so an archive with one member reads as "in.zdev" and a
        // newline.
        write_file(home / "names.py", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                      "assert z.testzip() is None\nn=z.namelist()\nprint('\\n'.join(n))\n"
                                      "open(sys.argv[2],'wb').write(z.read(n[0]))\n");
        const std::string out = home / "names.txt";
        const std::string cmd = "python3 '" + (home / "names.py") + "' '" + zip + "' '" + extract + "' > '" + out + "'";
        // A damaged or absent archive gives an empty string, which matches none of the names the
        // tests expect.
        if (std::system(cmd.c_str()) != 0)
            return "";
        return read_file(out);
    }

    short devices = 0;
    t_object *patcher = nullptr;
    t_project *x = nullptr;
    // The class's own freezing method while the fixture's is in its place, and null when nothing
    // is swapped.
    method least = nullptr;
};

// "boxes" does not occur in the fixture's collective, so finding it in a frozen copy would mean
// that the old patcher block is still there.
const std::string k_json = "{\"patcher\":{\"boxes\":[]}}";

TEST_F(ProjectDeviceArchive, the_frozen_device_file_keeps_its_leading_blocks_and_holds_the_collective)
{
    use_fixture_freezing();
    // The leading blocks take 12 and 18 bytes, so the patcher block starts at byte 30.
    file("Devices/Bass.zdev", block("ampf", "aaaa") + block("meta", "0123456789") + block("ptch", k_json));
    object_attr_setlong(x, gensym("includepackages"), 1);
    EXPECT_EQ(project_consolidate(x, 1, 1), 0);
    EXPECT_TRUE(std::regex_match(save_panel::asked().filename, std::regex("Bass_\\d{8}_\\d{6}\\.zdev\\.zip"))) << save_panel::asked().filename;
    EXPECT_EQ(s_flag, 1) << "packages go in when the project asks for them";

    const std::string zip = home / "out/Bass backup.zip";
    ASSERT_TRUE(fs::exists(zip)) << "the chosen name gets its suffix";
    const std::string names = members(zip, home / "inner.zdev");
    EXPECT_TRUE(std::regex_match(names, std::regex("Bass_\\d{8}_\\d{6}\\.zdev\\n"))) << names;
    // "Bass_" is 5 characters, the date 8, the underscore 1, the time 6 and the dot 1: 21 in all,
    // the part that the panel's name and the member's name share.
    EXPECT_EQ(names.substr(0, 21), save_panel::asked().filename.substr(0, 21)) << "one date for both names";

    // The copy reads back as a device file whose patcher block is the collective.
    const std::string copy = read_file(home / "inner.zdev");
    const std::string lead = block("ampf", "aaaa") + block("meta", "0123456789");
    EXPECT_EQ(copy.substr(0, lead.size()), lead);
    // The loader finds a file by name and folder, so the extracted member is put where devices
    // points.
    fs::copy_file(home / "inner.zdev", home / "Devices/copy.zdev");
    t_handle h = nullptr;
    ASSERT_EQ(loader_loadzdev_tohandle("copy.zdev", devices, &h), 0);
    const std::string frozen(*h, static_cast<size_t>(sysmem_handlesize(h)));
    sysmem_freehandle(h);
    // 30 bytes of leading blocks, 8 of header, then the collective: the sum leaves no room for
    // padding or a leftover of the old block.
    EXPECT_EQ(copy.size(), lead.size() + 8 + frozen.size());
    EXPECT_NE(frozen.find("Bass.zovpat"), std::string::npos);
    EXPECT_NE(frozen.find("{\"patcher\":{}}"), std::string::npos);
    EXPECT_EQ(frozen.find("boxes"), std::string::npos) << "the old patcher block is gone";
    EXPECT_TRUE(console.texts().empty());
    // The path name begins with a disk prefix that std::filesystem cannot use; the length of
    // disk("") is cut off its front.
    for (const auto &e : fs::directory_iterator(pathname_of(path_tempfolder()).substr(disk("").size())))
        EXPECT_EQ(e.path().filename().string().find("Bass_"), std::string::npos) << "the copy goes";

    // The last place a patcher block may start is byte 120.
    file("Devices/Bass.zdev", block("ampf", std::string(112, 'a')) + block("ptch", k_json));
    // 8 bytes of header and 112 of data put the patcher block at 120, so its own header fills
    // bytes 120 to 127, the end of the first 128.
    EXPECT_EQ(project_freezedevice_and_ziptofile(x, "in.zdev", folder("out"), "edge.zip"), 0);
    EXPECT_TRUE(fs::exists(home / "out/edge.zip"));

    // Cancelled: nothing is frozen or written.
    file_panels_setpresenter([](const panel_request &) { return panel_answer{}; });
    // The archive from the first part is removed, so that its absence below shows that the
    // cancelled call wrote none.
    fs::remove(zip);
    s_frozen = 0;
    // Cancelling counts as success: the answer is 0, not an error.
    EXPECT_EQ(project_consolidate(x, 1, 1), 0);
    EXPECT_EQ(s_frozen, 0);
    EXPECT_FALSE(fs::exists(zip));
}

// Blocks after the patcher block stay in the frozen copy, in their order and
// byte for byte; only the patcher block changes.
TEST_F(ProjectDeviceArchive, blocks_after_the_patcher_block_stay_in_the_frozen_copy)
{
    use_fixture_freezing();
    struct row {
        const char *what;
        std::string lead;
        std::string trail;
    };
    // The empty "icon" block is a bare header of length 0, which must not be dropped or end the
    // copying. 70000 is above 65535, so that length needs more than two bytes.
    const row rows[] = {
        {"one block after", block("ampf", "aaaa"), block("desc", "a description")},
        {"several blocks after, one empty", block("ampf", "aaaa") + block("meta", "0123456789"),
         block("desc", "d") + block("icon", "") + block("prst", std::string(3000, 'p'))},
        {"the patcher block at byte 120 with a long block after", block("ampf", std::string(112, 'a')),
         block("desc", std::string(70000, 'q'))},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        file("Devices/Bass.zdev", r.lead + block("ptch", k_json) + r.trail);
        // Removed for each row, so the archive read below is this row's and not the one before.
        fs::remove(home / "out/a.zip");
        ASSERT_EQ(project_freezedevice_and_ziptofile(x, "in.zdev", folder("out"), "a.zip"), 0);
        ASSERT_EQ(members(home / "out/a.zip", home / "inner.zdev"), "in.zdev\n");
        const std::string copy = read_file(home / "inner.zdev");
        fs::copy_file(home / "inner.zdev", home / "Devices/copy.zdev", fs::copy_options::overwrite_existing);
        t_handle h = nullptr;
        ASSERT_EQ(loader_loadzdev_tohandle("copy.zdev", devices, &h), 0);
        const std::string frozen(*h, static_cast<size_t>(sysmem_handlesize(h)));
        sysmem_freehandle(h);
        // The expected file is built anew with block(), so this also proves that the patcher
        // block's length field was changed to the collective's size.
        EXPECT_EQ(copy, r.lead + block("ptch", frozen) + r.trail);
        // The comparison above would hold for an unfrozen copy too, since both sides come from the
        // same file; this shows that the block is the collective.
        EXPECT_NE(frozen.find("Bass.zovpat"), std::string::npos);
    }
}

// Device files the freezing must not trust, and the program's own freezing,
// which builds nothing.
TEST_F(ProjectDeviceArchive, untrusted_device_files_and_no_frozen_form_fail_with_the_message)
{
    const std::string tail(1000, 'z');
    struct row {
        const char *what;
        std::string bytes;
        bool fixture;
    };
    // Leading data of 120 bytes puts the patcher block at 128, just past the allowed start. The
    // length 0xfffffff0 is -16 if taken as a signed 32-bit number, so a careless sum could step
    // backwards. The claim of 5000 stands over 24 bytes of text, and "ptc" is 3 bytes of an 8-byte
    // header.
    const row rows[] = {
        {"no patcher block", block("ampf", "aaaa") + block("meta", "x"), true},
        {"the patcher block starts past byte 120", block("ampf", std::string(120, 'a')) + block("ptch", k_json), true},
        {"a leading block's length runs past the first 128 bytes", block("ampf", tail) + block("ptch", k_json), true},
        {"a leading block's length runs past the file's end", block_claiming("ampf", 0xfffffff0u, "aaaa"), true},
        {"the patcher block runs past the file's end", block("ampf", "aaaa") + block_claiming("ptch", 5000, k_json), true},
        {"a header cut short", block("ampf", "aaaa") + "ptc", true},
        {"the program's freezing builds nothing", block("ampf", "aaaa") + block("ptch", k_json), false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // The refused files run with a freezing that would succeed, so the failure has to come
        // from the file. The last row has a sound file and fails for want of a frozen form.
        if (r.fixture)
            use_fixture_freezing();
        else
            use_least_freezing();
        file("Devices/Bass.zdev", r.bytes);
        console.clear();
        fs::remove(home / "out/Bass backup.zip");
        EXPECT_NE(project_consolidate(x, 1, 1), 0);
        EXPECT_TRUE(posted("Bass.zdev: could not create device project archive"));
        EXPECT_FALSE(fs::exists(home / "out/Bass backup.zip"));
        EXPECT_EQ(s_frozen, 0) << "nothing is frozen for a file that is refused";
        // Reset so that one failing row does not make the rows after it fail as well.
        s_frozen = 0;
    }
    // The last row left the program's own freezing in place. With the fixture's back, the failures
    // below come from the missing file and the missing folder.
    use_fixture_freezing();
    // No device file, or a patcher without a folder.
    fs::remove(home / "Devices/Bass.zdev");
    EXPECT_EQ(project_freezedevice_and_ziptofile(x, "in.zdev", folder("out"), "a.zip"), -1);
    file("Devices/Bass.zdev", block("ampf", "aaaa") + block("ptch", k_json));
    // The device file exists again here; folder 0 alone makes the call fail.
    jpatcher_filename(patcher, gensym("Bass.zdev"), 0);
    EXPECT_EQ(project_freezedevice_and_ziptofile(x, "in.zdev", folder("out"), "a.zip"), -1);
    EXPECT_FALSE(fs::exists(home / "out/a.zip"));
}

}
