// Loading patcher files: recognition by content, the JSON chain and its
// cache, arguments, file names, errors and the load-bang window.
#include "zov/loader.h"

#include "core/containers/dictionary.h"
#include "core/object/interfaces/jed_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/loadbang_queue.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/document_load.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/patcher_boxes.h"
#include "support/search_path.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/deprecated.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/json.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kJSON = 0x4a534f4e; // 'JSON'
constexpr uint32_t kTEXT = 0x54455854; // 'TEXT'

t_jpatcher *rec(void *p)
{
    return static_cast<t_jpatcher *>(p);
}

// The patcher document with the quoted key starting at the offset.
std::string document_with_key_at(size_t offset, const std::string &settings = "")
{
    // The opening brace takes position 0 and offset - 1 spaces follow, so the key's opening quote
    // lands exactly at the offset. Offset 1 gives no padding. Offset 0 would wrap the unsigned
    // subtraction, so it must not be passed.
    return "{" + std::string(offset - 1, ' ') + "\"patcher\" : { \"fileversion\" : 1" + settings + " } }";
}

// Reads the list through the attribute, not the record, and frees the copy it was given. Symbols
// become their names and everything else is read as a long, so a float argument would lose its
// fraction.
std::vector<std::string> arguments_of(void *patcher)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(patcher, gensym("arguments"), &ac, &av);
    std::vector<std::string> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(av[i].a_type == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                  : std::to_string(atom_getlong(av + i)));
    if (av)
        sysmem_freeptr(av);
    return out;
}

class patcher_load_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        zov_patcher_init();
        char leaf[512];
        ASSERT_EQ(path_frompathname(folder_.path().c_str(), &path_, leaf), 0);
        // Starts a new scheduler service for each test. The tests compare a patcher's load-bang
        // serial with the current serial number, and a patcher not yet banged has 0.
        sched_raise();
    }

    static void sched_raise();

    // Returns the name so that a call can be nested inside a load. Writing the same name again
    // replaces the file, which the caching tests rely on.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        zov_test::write_file(folder_ / name, bytes);
        return name;
    }

    zov_test::temp_folder folder_;
    short path_ = 0;
};

void patcher_load_test::sched_raise()
{
    sched_raiseserialno();
}

TEST_F(patcher_load_test, the_patcher_key_must_lie_wholly_in_the_first_256_bytes)
{
    struct row {
        size_t offset;
        bool loads;
    };
    // The quoted key is 9 characters long. Starting at 247 it fills bytes 247 to 255 and just fits
    // in the first 256; starting at 248 its closing quote falls on byte 256, and the file is no
    // longer recognised.
    for (const row &r : {row{247, true}, row{248, false}}) {
        std::string name = write("key" + std::to_string(r.offset) + ".zovpat", document_with_key_at(r.offset));
        zov_test::console_capture console;
        void *p = fileload(name.c_str(), path_);
        EXPECT_EQ(p != nullptr, r.loads) << r.offset;
        if (p) {
            EXPECT_EQ(object_classname(p), gensym("jpatcher"));
            object_free(p);
        }
        // The loader's count of running loads must return to 0 for the refused file as well as for
        // the loaded one.
        EXPECT_EQ(g_loader_inlowload, 0);
    }
}

TEST_F(patcher_load_test, a_loaded_patcher_knows_its_file_and_gets_the_unsubstituted_arguments)
{
    std::string name = write("named.zovpat", document_with_key_at(1));
    void *p = fileload(name.c_str(), path_);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rec(p)->p_filename, gensym("named.zovpat"));
    // The file name keeps its extension while the patcher's name drops it.
    EXPECT_EQ(rec(p)->p_name, gensym("named"));
    EXPECT_EQ(rec(p)->p_path, path_);
    // With no arguments given, each slot holds its own unreplaced mark, "#0" to "#9".
    EXPECT_EQ(arguments_of(p), (std::vector<std::string>{"#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9"}));
    object_free(p);

    t_atom av[2];
    atom_setsym(av, gensym("x"));
    atom_setlong(av + 1, 7);
    p = intload(name.c_str(), path_, 0, 2, av, 0);
    ASSERT_NE(p, nullptr);
    std::vector<std::string> args = arguments_of(p);
    // The given arguments fill the slots from index 1, so x replaces "#1" and 7 replaces "#2".
    // Slot 0 is not taken from the caller's list. The size is asserted first because the lines
    // below index into the vector.
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[1], "x");
    EXPECT_EQ(args[2], "7");
    object_free(p);
}

TEST_F(patcher_load_test, load_errors_post_their_texts_and_leave_no_load_in_progress)
{
    struct row {
        const char *name;
        std::string bytes;
        std::vector<std::string> first_errors;
    };
    // The first file is broken JSON. The second is valid and has the key "patcher" near its start,
    // so it passes recognition, but the key is nested inside "box" and the loader finds no patcher
    // at the top level.
    const row rows[] = {
        {"broken.zovpat", "{ \"patcher\" : ] }", {"error parsing patcher file broken.zovpat"}},
        {"inner.zovpat", "{ \"box\" : { \"patcher\" : 1 } }", {"patcher file inner.zovpat missing patcher!"}},
    };
    for (const row &r : rows) {
        write(r.name, r.bytes);
        zov_test::console_capture console;
        EXPECT_EQ(fileload(r.name, path_), nullptr) << r.name;
        std::vector<std::string> texts = console.texts();
        ASSERT_GE(texts.size(), r.first_errors.size()) << r.name;
        // Only the leading lines are compared, since the reader may add lines of its own. The
        // broken2 case below pins the exact count for a parse error.
        for (size_t i = 0; i < r.first_errors.size(); ++i)
            EXPECT_EQ(texts[i], r.first_errors[i]);
        EXPECT_EQ(g_loader_inlowload, 0);
        EXPECT_EQ(g_jpatcher_loaddepth, 0);
    }
    write("broken2.zovpat", "{ \"patcher\" : ] }");
    zov_test::console_capture console;
    fileload("broken2.zovpat", path_);
    // The reader's own text follows as a second line.
    ASSERT_EQ(console.size(), 2u);
    EXPECT_NE(console.texts()[1].find("line="), std::string::npos);
}

// A document cut short is no success of the reader: the second row says
// where the text stopped and what was being read.
TEST_F(patcher_load_test, a_document_cut_short_tells_where_it_stopped)
{
    write("cut.zovpat", "{\n\t\"patcher\" : {\n\t\t\"boxes\" : [ ");
    zov_test::console_capture console;
    EXPECT_EQ(fileload("cut.zovpat", path_), nullptr);
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console.texts()[0], "error parsing patcher file cut.zovpat");
    // The quoted text shows the document with each run of line breaks and tabs folded into a
    // single space.
    EXPECT_EQ(console.texts()[1], "parsing array: line=3, char=16, text='...{ \"patcher\" : { \"boxes\" : [ '");
}

TEST_F(patcher_load_test, unknown_types_and_device_files_give_null)
{
    std::string name = write("plain.zovpat", document_with_key_at(1));
    // The file is a good patcher, so it is the type code alone that makes these two calls fail;
    // the same file loads with the JSON type just below.
    EXPECT_EQ(lowload_type(name.c_str(), path_, 0x7a646576 /* 'zdev' */, 0, nullptr, 0), nullptr);
    EXPECT_EQ(lowload_type(name.c_str(), path_, 0x58585858, 0, nullptr, 0), nullptr);
    void *p = lowload_type(name.c_str(), path_, kJSON, 0, nullptr, 0);
    EXPECT_NE(p, nullptr);
    object_free(p);
}

TEST_F(patcher_load_test, the_outermost_load_sends_loadbang_unless_suspended)
{
    std::string name = write("banged.zovpat", document_with_key_at(1));
    void *p = fileload(name.c_str(), path_);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rec(p)->p_loadbangserial, static_cast<t_atom_long>(serialno()));
    object_free(p);

    // Suspensions are counted. Each suspend returns the new depth and each resume the depth that
    // is left, so two suspends need two resumes.
    EXPECT_EQ(loadbang_suspend(), 1);
    EXPECT_EQ(loadbang_suspend(), 2);
    p = fileload(name.c_str(), path_);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(rec(p)->p_loadbangserial, 0);
    EXPECT_EQ(loadbang_resume(), 1);
    // The first resume only lowers the depth from 2 to 1, so the patcher is still waiting. The
    // load-bang goes out when the depth reaches 0.
    EXPECT_EQ(rec(p)->p_loadbangserial, 0);
    EXPECT_EQ(loadbang_resume(), 0);
    EXPECT_EQ(rec(p)->p_loadbangserial, static_cast<t_atom_long>(serialno()));
    // A resume with nothing suspended does nothing.
    EXPECT_EQ(loadbang_resume(), 0);
    object_free(p);
}

TEST_F(patcher_load_test, a_bulk_load_parses_each_file_once)
{
    std::string name = write("cached.zovpat", document_with_key_at(1, ", \"oscsendudpport\" : 4000"));
    jpatcher_bulk_load_begin();
    void *first = fileload(name.c_str(), path_);
    // The file changes on disk while the bulk load is open. The second load still reads 4000 from
    // the cached document; the third, made after the cache is dropped, reads 5000.
    write(name, document_with_key_at(1, ", \"oscsendudpport\" : 5000"));
    void *second = fileload(name.c_str(), path_);
    jpatcher_bulk_load_end();
    void *third = fileload(name.c_str(), path_);
    // All three are required at once before any record is read, since a null would be dereferenced
    // below.
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(rec(first)->p_oscsendudpport, 4000);
    EXPECT_EQ(rec(second)->p_oscsendudpport, 4000);
    EXPECT_EQ(rec(third)->p_oscsendudpport, 5000);
    for (void *p : {first, second, third})
        object_free(p);
}

// A document cached for the bulk load's later loads stays whole: each load
// of it makes every box and cord, which a load that frees the document's
// parts as it makes them would leave out.
TEST_F(patcher_load_test, a_bulk_load_makes_every_box_and_cord_of_a_cached_document_each_time)
{
    zov_test::content_box_classes();
    std::string boxes;
    std::string lines;
    // Builds three boxes, obj-1 to obj-3, and two cords, 1 to 2 and 2 to 3. The comma goes in
    // front of every element but the first.
    for (int i = 1; i <= 3; ++i) {
        boxes += std::string(i > 1 ? "," : "") + R"({"box": {"zovclass": "tplain", "id": "obj-)" +
                 std::to_string(i) + R"(", "numinlets": 1, "numoutlets": 1, "text": "t b"}})";
        if (i > 1)
            lines += std::string(i > 2 ? "," : "") + R"({"patchline": {"source": ["obj-)" + std::to_string(i - 1) +
                     R"(", 0], "destination": ["obj-)" + std::to_string(i) + R"(", 0]}})";
    }
    std::string name = write("chain.zovpat", document_with_key_at(1, R"(, "boxes": [)" + boxes + R"(], "lines": [)" +
                                                                         lines + "]"));
    std::vector<void *> loads;
    jpatcher_bulk_load_begin();
    for (int i = 0; i < 3; ++i)
        loads.push_back(fileload(name.c_str(), path_));
    jpatcher_bulk_load_end();
    // One more load after the bulk load has ended reads the file afresh and has to give the same
    // boxes and cords as the cached ones.
    loads.push_back(fileload(name.c_str(), path_));
    for (void *p : loads) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(linklist_getsize(rec(p)->p_boxes), 3);
        ASSERT_EQ(linklist_getsize(rec(p)->p_lines), 2);
        // The first cord in the list is the last one in the file, obj-2 to obj-3, so the list runs
        // opposite to the file's order.
        auto *cord = static_cast<t_object *>(linklist_getindex(rec(p)->p_lines, 0));
        EXPECT_EQ(jpatchline_get_box1(cord), jpatcher_getboxfromid(static_cast<t_object *>(p), gensym("obj-2")));
        EXPECT_EQ(jpatchline_get_box2(cord), jpatcher_getboxfromid(static_cast<t_object *>(p), gensym("obj-3")));
        object_free(p);
    }
}

// A file whose boxes are read one at a time is still read whole first: a
// damaged box fails the load before any box is made, with the reader's
// place in the whole file.
TEST_F(patcher_load_test, a_damaged_box_fails_the_load_before_any_box_is_made)
{
    // The second box lacks the comma between its id and its text. The first box and the lines are
    // well formed, so a loader that made boxes while reading would already have made one before
    // meeting the damage.
    const std::string text = "{\n \"patcher\" : {\n  \"boxes\" : [\n"
                             "   { \"box\" : { \"zovclass\" : \"nosuchloadclass\", \"id\" : \"obj-1\" } },\n"
                             "   { \"box\" : { \"id\" : \"obj-2\" \"text\" : \"+ 1\" } }\n  ],\n"
                             "  \"lines\" : [ { \"patchline\" : { \"source\" : [ \"obj-1\", 0 ] } } ]\n }\n}\n";
    std::string name = write("damaged.zovpat", text);
    // The expected message is taken from the reader itself, run over the same whole text. It has
    // to be fetched before the reader is freed, because the reader holds the error state.
    t_jsonreader *reader = jsonreader_new();
    t_atom parsed;
    ASSERT_NE(jsonreader_parse_len(reader, text.c_str(), static_cast<long>(text.size()), &parsed), ERR_NONE);
    char why[1024] = {0};
    jsonreader_errorstring(reader, text.c_str(), why);
    object_free(reader);
    zov_test::console_capture console;
    EXPECT_EQ(fileload(name.c_str(), path_), nullptr);
    // The comparison covers the whole console, so anything a made box might post would show up as
    // an extra line.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"error parsing patcher file damaged.zovpat", why}));
}

// A chain of boxes, each corded to the next, as the writer lays it out.
std::string chain_document(int boxes)
{
    std::string text = "{\n \"patcher\" : {\n  \"fileversion\" : 1,\n  \"boxes\" : [\n";
    // A chain of n boxes has n - 1 cords. Both loops leave the comma off their last element, as
    // JSON allows no trailing one.
    for (int i = 1; i <= boxes; ++i)
        text += "   { \"box\" : { \"id\" : \"obj-" + std::to_string(i) +
                "\", \"zovclass\" : \"tplain\", \"text\" : \"t b\", \"numinlets\" : 1, \"numoutlets\" : 1, "
                "\"outlettype\" : [ \"bang\" ], \"patching_rect\" : [ 10.0, 20.0, 32.0, 22.0 ] } }" +
                (i < boxes ? ",\n" : "\n");
    text += "  ],\n  \"lines\" : [\n";
    for (int i = 1; i < boxes; ++i)
        text += "   { \"patchline\" : { \"source\" : [ \"obj-" + std::to_string(i) + "\", 0 ], \"destination\" : [ \"obj-" +
                std::to_string(i + 1) + "\", 0 ] } }" + (i + 1 < boxes ? ",\n" : "\n");
    return text + "  ]\n }\n}\n";
}

// Boxes and cords read apart are each read once, as they are made: a box
// with its cord costs the four dictionaries of their text (each element's
// and the one inside it), and no more.
TEST_F(patcher_load_test, a_box_read_apart_is_read_once)
{
    zov_test::content_box_classes();
    auto made_per_box = [&] {
        // The first load also makes what every later one reuses.
        object_free(fileload(write("first.zovpat", chain_document(2)).c_str(), path_));
        t_atom_long made[2];
        for (int run = 0; run < 2; ++run) {
            std::string name = write("chain.zovpat", chain_document(run ? 30 : 10));
            // The counter only ever grows, so the cost of one load is the difference taken around
            // it.
            const t_atom_long before = dictionary_cumulative_instance_count();
            void *p = fileload(name.c_str(), path_);
            made[run] = dictionary_cumulative_instance_count() - before;
            EXPECT_NE(p, nullptr);
            EXPECT_EQ(linklist_getsize(rec(p)->p_boxes), run ? 30 : 10);
            EXPECT_EQ(linklist_getsize(rec(p)->p_lines), run ? 29 : 9);
            object_free(p);
        }
        // The two loads differ by 20 boxes and 20 cords (10 and 9 against 30 and 29). Subtracting
        // removes whatever a load costs regardless of size, and at four dictionaries for a box
        // with its cord the remaining 80 divided by 20 gives 4.0.
        return (made[1] - made[0]) / 20.0;
    };
    EXPECT_EQ(made_per_box(), 4.0);
}

TEST_F(patcher_load_test, buffers_load_without_a_file)
{
    // A length of 0 means the text is not read at all: the result is a new empty patcher, not an
    // error.
    void *empty = jpatcher_load_frombuffer("x", 0, nullptr, 0, 0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(object_classname(empty), gensym("jpatcher"));
    object_free(empty);
    std::string text = document_with_key_at(1);
    void *p = lowload_jpatcher_frombuffer(text.c_str(), static_cast<long>(text.size()));
    ASSERT_NE(p, nullptr);
    // Loading from a buffer counts as an outermost load, so the load-bang goes out before the call
    // returns.
    EXPECT_EQ(rec(p)->p_loadbangserial, static_cast<t_atom_long>(serialno()));
    object_free(p);
}

TEST_F(patcher_load_test, crosshatch_gives_ten_unsubstituted_arguments)
{
    t_atom av[10];
    // Fills ten atoms without being told a length, so the caller's array must have room for ten.
    crosshatch(av);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(atom_getsym(av + i), gensym(("#" + std::to_string(i)).c_str()));
}

// The application object's "showdoc", recorded.
std::vector<std::string> s_shown;

TEST_F(patcher_load_test, reference_pages_go_to_the_documentation_viewer)
{
    static t_class *app_class = [] {
        t_class *k = class_new("docapp", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(t_object), nullptr, 0);
        // Keeps the first argument of each message and ignores an empty one, which has nothing to
        // read.
        class_addmethod(k, fn_cast<method>(+[](t_object *, t_symbol *, long ac, t_atom *av) {
                            if (ac > 0)
                                s_shown.push_back(atom_getsym(av)->s_name);
                        }),
                        "showdoc", ATOM_VARARGS, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *app = static_cast<t_object *>(object_alloc(app_class));
    void *saved = gensym("zov")->s_thing;
    gensym("zov")->s_thing = app;
    std::string name = write("thing.zovref.xml", "<orvobject/>");
    s_shown.clear();
    EXPECT_EQ(lowload_type(name.c_str(), path_, kTEXT, 0, nullptr, 1), nullptr);
    // The real application binding is restored before the assertions, so a failing one cannot
    // leave the symbol pointing to a freed object.
    gensym("zov")->s_thing = static_cast<t_object *>(saved);
    object_free(app);
    ASSERT_EQ(s_shown.size(), 1u);
    // The message may carry the file with its folder, so the name is searched for within the text
    // instead of compared whole.
    EXPECT_NE(s_shown[0].find("thing.zovref.xml"), std::string::npos);
}

// The text editor as the loader reaches it: what it was asked to open.
class recording_jed final : public interface_jed {
public:
    // The object installs itself for exactly as long as it lives. The destructor sets the
    // interface to null and does not bring back an earlier one, so two of these must not overlap.
    recording_jed() { set_jed_interface(this); }
    ~recording_jed() { set_jed_interface(nullptr); }
    // Records "name@path", which lets a test tell apart files of the same name in different
    // folders. Returning 0 reports success to the loader.
    long jed_openfile(const char *name, short path) override
    {
        opened.push_back(std::string(name) + "@" + std::to_string(path));
        return 0;
    }
    void *jed_binbuf(binbuf *) override
    {
        opened.push_back("buffer");
        return nullptr;
    }
    std::vector<std::string> opened;
};

TEST_F(patcher_load_test, a_file_that_is_no_patcher_opens_in_the_text_editor_when_asked)
{
    const std::string at = "@" + std::to_string(path_);
    const struct {
        const char *name;
        std::string bytes;
        uint32_t type;
        long openastext;
        // Two cases reach the editor: plain words, and JSON whose key starts at 300, beyond the
        // 256 bytes examined. The editor stays closed when opening as text was not asked for, for
        // a reference page, and for a real patcher.
        std::vector<std::string> opened;
    } cases[] = {
        {"notes.txt", "just some words", kTEXT, 1, {"notes.txt" + at}},
        {"late.json", document_with_key_at(300), kTEXT, 1, {"late.json" + at}},
        {"quiet.txt", "just some words", kTEXT, 0, {}},
        {"manual.zovref.xml", "<orvobject/>", kTEXT, 1, {}},
        {"real.zovpat", document_with_key_at(1), kJSON, 1, {}},
    };
    for (const auto &c : cases) {
        recording_jed jed;
        write(c.name, c.bytes);
        zov_test::console_capture console;
        void *p = lowload_type(c.name, path_, c.type, 0, nullptr, c.openastext);
        EXPECT_EQ(jed.opened, c.opened) << c.name;
        // When the editor took the file, the loader must return null. The other cases leave the
        // result open here: the real patcher comes back and is freed below.
        if (!c.opened.empty()) {
            EXPECT_EQ(p, nullptr) << c.name;
        }
        if (p)
            object_free(p);
    }
    // The plain file-opening road asks for it.
    recording_jed jed;
    // The notes.txt written by the first case is still in the folder. The recorder from the loop
    // is gone by now, so this one holds just a single entry.
    EXPECT_EQ(fileload("notes.txt", path_), nullptr);
    EXPECT_EQ(jed.opened, std::vector<std::string>{"notes.txt" + at});
}

TEST_F(patcher_load_test, name_driven_loads_find_the_file_on_the_search_path)
{
    write("found.zovpat", document_with_key_at(1));
    write("words.txt", "hello there;\n");
    zov_test::search_path_set({folder_.path()});
    struct row {
        const char *what;
        void *(*load)(const char *);
        const char *name;
        bool loads;
    };
    // The name "found" has no extension, so the loaders must complete it to found.zovpat. The file
    // words.txt does exist on the path but is not a patcher, so stringload still gives null for
    // it.
    const row rows[] = {
        {"nameload", [](const char *n) { return nameload(n, 0, nullptr, 1); }, "found", true},
        {"nameload", [](const char *n) { return nameload(n, 0, nullptr, 0); }, "absent", false},
        {"stringload", [](const char *n) { return stringload(n); }, "found", true},
        {"stringload", [](const char *n) { return stringload(n); }, "words.txt", false},
    };
    for (const row &r : rows) {
        void *p = r.load(r.name);
        EXPECT_EQ(p != nullptr, r.loads) << r.what << " " << r.name;
        if (p) {
            EXPECT_EQ(rec(p)->p_filename, gensym("found.zovpat"));
            object_free(p);
        }
    }
    // The path names this test's temporary folder, so it is cleared before that folder goes.
    zov_test::search_path_set({});
}

TEST_F(patcher_load_test, a_startup_file_binds_the_comment_receiver_only_while_it_loads)
{
    write("start.zovpat", document_with_key_at(1));
    write("start.txt", "hello there;\n");
    t_symbol *slashes = gensym("//");
    t_object marker{};
    // Gives the symbol a known earlier binding. The loader replaces it during a start-up file, and
    // the marker must be back afterwards, both for the patcher and for the text file.
    slashes->s_thing = &marker;
    EXPECT_EQ(startupfile("start.zovpat", path_, kJSON), 1);
    // The start-up patcher stays open; the newest patcher made is it.
    ASSERT_EQ(object_classname(g_zov_newest), gensym("jpatcher"));
    // startupfile returns only 1 or 0, not the patcher, so this global is the way to reach it and
    // free it.
    object_free(g_zov_newest);
    EXPECT_EQ(startupfile("start.txt", path_, kTEXT), 0);
    EXPECT_EQ(slashes->s_thing, &marker);
    // The marker is a local, so the symbol must not keep pointing to it after the test.
    slashes->s_thing = nullptr;
}

}

namespace {

// The first argument is the pointer given when the callback was set, here the test's vector. Each
// loaded object is appended, a null one included, which is why the test asserts on the entry
// before using it.
void note_loaded(void *arg, t_xpcoll *, t_object *loaded)
{
    static_cast<std::vector<t_object *> *>(arg)->push_back(loaded);
}

TEST_F(patcher_load_test, a_collective_loads_its_patcher_documents_at_open)
{
    // The notes entry has no flags and is only carried along. The main entry is marked for
    // loading, so it alone reaches the callback.
    zov_test::write_collective("coll.zvf", path_,
                               {{"notes.txt", "TEXT", 0, "plain notes"},
                                {"main.zovpat", "JSON", XPCOLL_FLAG_LOAD | XPCOLL_FLAG_MAIN, document_with_key_at(1)}});
    t_xpcoll *x = xpcoll_open("coll.zvf", path_, zov_test::four_cc("zv@c"), 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    std::vector<t_object *> loaded;
    // Must be set before the load below, since the callback is how the loaded patcher is handed
    // over. The test then owns that patcher and frees it before the collective.
    xpcoll_setclientcallback(x, &loaded, note_loaded);
    xpcoll_load(x, 0, nullptr);
    ASSERT_EQ(loaded.size(), 1u) << "only the entry marked for loading";
    ASSERT_NE(loaded[0], nullptr);
    EXPECT_EQ(object_classname(loaded[0]), gensym("jpatcher"));
    EXPECT_EQ(rec(loaded[0])->p_filename, gensym("main.zovpat"));
    object_free(loaded[0]);
    xpcoll_free(x);
}

// Patchers a damaged old file makes outside any box are freed with the load,
// the file's own patcher with its freeing.
TEST(patcher_load_documents_test, old_format_patchers_no_box_takes_are_left_out)
{
    struct row {
        const char *what;
        std::string text;
        bool loaded;
    };
    // Whether anything loads depends on the outermost patcher being closed. In the last row the
    // single "#P pop" closes the inner patcher and leaves the outer one open, so nothing loads,
    // whereas the third row has a pop for each.
    const row rows[] = {
        {"two outermost patchers", "#N vpatcher 0 0 1 1;\n#P pop;\n#N vpatcher 0 0 1 1;\n#P pop;\n", true},
        {"a patcher never closed", "#N vpatcher 0 0 1 1;\n#P newex 1 1 20 196617 t b;\n", false},
        {"a nested patcher no box names", "#N vpatcher 0 0 1 1;\n#N vpatcher 0 0 1 1;\n#P pop;\n#P pop;\n", true},
        {"a nested patcher closed in one left open",
         "#N vpatcher 0 0 1 1;\n#N vpatcher 0 0 1 1;\n#P newex 1 1 20 196617 t b;\n#P pop;\n", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Comparing the live count before and after catches a stray patcher that is dropped from
        // the result but never freed.
        const long before = jpatcher_instancecount();
        zov_test::document_load load = zov_test::load_document("damaged.pat", r.text);
        EXPECT_EQ(load.loaded, r.loaded);
        EXPECT_TRUE(zov_test::posted(load, "damaged.pat: a patcher outside any box is left out"));
        EXPECT_EQ(jpatcher_instancecount(), before);
    }
}


// Words of a damaged old file can read as an "@#P" argument: the patcher a
// box reads from its dictionary stays the one loading it.
TEST(patcher_load_documents_test, a_damaged_old_file_loads_without_handing_a_box_another_patcher)
{
    for (const char *file : {"old-format-box-crash.pat", "preset-data-taken-crash.pat"}) {
        SCOPED_TRACE(file);
        // Opened as binary, because the damaged bytes must reach the loader unchanged by any
        // line-end conversion.
        std::ifstream in(zov_test::fixtures_root() / "oldformat" / file, std::ios::binary);
        const std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing fixture would read as an empty string and let the test pass without trying
        // anything.
        ASSERT_FALSE(damaged.empty());
        const long before = jpatcher_instancecount();
        zov_test::document_load load = zov_test::load_document("damaged.pat", damaged);
        // Whether the damaged file loads is left open. What must hold is that no patcher is left
        // alive afterwards.
        EXPECT_EQ(jpatcher_instancecount(), before);
    }
}

}

TEST_F(patcher_load_test, an_argument_naming_the_patcher_entry_leaves_each_box_its_patcher)
{
    zov_internals_init();
    // The file holds both spellings: an escaped "\@#P" inside message text, and a plain "@#P x y"
    // that reads as an attribute of the object box. Neither may replace the patcher that a box is
    // being made in.
    std::string name = write("named.pat", "#N vpatcher 0 0 100 100;\n"
                                          "#P message 40 80 60 196617 hello \\@#P newex 1 2;\n"
                                          "#P newex 40 50 60 196617 t b @#P x y;\n"
                                          "#P pop;\n");
    zov_test::console_capture console;
    auto *p = static_cast<t_object *>(fileload_type(name.c_str(), path_, kTEXT));
    ASSERT_NE(p, nullptr);
    long boxes = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
        EXPECT_EQ(jbox_get_patcher(b), p);
        ++boxes;
    }
    // Shows that the loop above really visited both boxes; with an empty list it would have passed
    // without comparing anything.
    EXPECT_EQ(boxes, 2);
    object_free(p);
}

namespace {

// Objects of a box class that count themselves, to see which the loader
// frees and which a box keeps.
long s_probes = 0;

// The class is looked up on the first call and remembered. That works because the constructor is
// reached through the class, which is therefore registered by then. The counter goes up here and
// down in probe_free, so it gives the number of probes alive.
void *probe_new(t_symbol *, long, t_atom *)
{
    static t_class *c = class_findbyname(_sym_box, gensym("unadoptedprobe"));
    ++s_probes;
    return object_alloc(c);
}

void probe_free(t_object *)
{
    --s_probes;
}

// Can be called by any number of tests, as the class is registered only if its name is not found.
// It goes into the box name space so that an object box's text can name it.
void probe_class()
{
    zov_patcher_internals_init();
    zov_internals_init();
    if (!class_findbyname(_sym_box, gensym("unadoptedprobe")))
        class_register(_sym_box, class_new("unadoptedprobe", fn_cast<method>(probe_new),
                                           fn_cast<method>(probe_free), sizeof(t_object), nullptr, ATOM_VARARGS,
                                           0));
}

}

// What an old file's "#N" record makes waits for the next "#P newobj" record
// to take it; one that no box takes is freed with the load, a taken one with
// its patcher.
TEST_F(patcher_load_test, old_format_objects_no_box_takes_are_freed_with_the_load)
{
    probe_class();
    struct row {
        const char *what;
        const char *text;
        long kept; // probes alive while the patcher is loaded
    };
    // At most one probe survives in each row, because there is at most one box to take it. Where
    // two are made, the other must be freed by the end of the load. In the last row the box names
    // p, so the probe made before the inner patcher is not kept.
    const row rows[] = {
        {"taken by the next box", "#N unadoptedprobe;\n#P newobj 1 1 20 196617 unadoptedprobe;\n", 1},
        {"its patcher's window records between",
         "#N unadoptedprobe;\n#P window setfont Arial 12.;\n#P newobj 1 1 20 196617 unadoptedprobe;\n", 1},
        {"no box takes it", "#N unadoptedprobe;\n", 0},
        {"a later record makes the newest first",
         "#N unadoptedprobe;\n#N unadoptedprobe;\n#P newobj 1 1 20 196617 unadoptedprobe;\n", 1},
        {"two made by one record", "#N unadoptedprobe, unadoptedprobe;\n#P newobj 1 1 20 196617 unadoptedprobe;\n",
         1},
        {"a box made outside any patcher", "#N newex 1 1 20 196617 unadoptedprobe;\n", 0},
        {"an inner patcher ends first", "#N unadoptedprobe;\n#N vpatcher 0 0 1 1;\n#P pop;\n"
                                        "#P newobj 1 1 20 196617 p;\n", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        s_probes = 0;
        // Each row's records are wrapped in one outer patcher, so the file always loads something
        // and only the fate of the probes differs.
        std::string name = write("probes.pat", std::string("#N vpatcher 0 0 100 100;\n") + r.text + "#P pop;\n");
        zov_test::console_capture console;
        void *p = fileload_type(name.c_str(), path_, kTEXT);
        ASSERT_NE(p, nullptr);
        // Read while the patcher is still loaded, so it counts the probes held by boxes. The
        // second count, after the free, must be 0, which shows that the box gave its probe up too.
        EXPECT_EQ(s_probes, r.kept);
        object_free(p);
        EXPECT_EQ(s_probes, 0);
    }
}

// A file whose last record makes no patcher loads nothing: the object may
// be held elsewhere (an inlet's comment buffer waits for its inlet box), or
// by nothing and freed.
TEST_F(patcher_load_test, an_old_file_whose_last_record_makes_no_patcher_loads_nothing)
{
    probe_class();
    std::string name = write("comment.pat", "#N comlet left input;\n");
    EXPECT_EQ(fileload_type(name.c_str(), path_, kTEXT), nullptr);
    // The comment buffer is reachable through this symbol after the load has returned null. It
    // must still be a valid object: freeing everything the load did not use would leave the
    // binding dangling.
    auto *comment = static_cast<t_object *>(gensym("g_inout_binlet")->s_thing);
    ASSERT_NE(comment, nullptr);
    EXPECT_TRUE(object_valid(comment));

    s_probes = 0;
    name = write("alone.pat", "#N unadoptedprobe;\n");
    EXPECT_EQ(fileload_type(name.c_str(), path_, kTEXT), nullptr);
    // Nothing holds the probe, unlike the comment buffer, so the failed load has to free it.
    EXPECT_EQ(s_probes, 0);
}

// The comment buffer of an inlet record stays bound for its inlet box: no
// object box takes it as its object, neither a "#P newobj" record after it
// nor a box whose text is "comlet" (freeing the box would free the bound
// buffer).
TEST_F(patcher_load_test, an_inlet_comment_is_no_box_object)
{
    probe_class();
    // The first record would take the newest waiting object; the second names "comlet" as its box
    // text. Either could hand the buffer to a box.
    for (const char *record : {"#P newobj 1 1 20 196617 unadoptedprobe;\n", "#P newex 1 1 20 196617 comlet x;\n"}) {
        SCOPED_TRACE(record);
        std::string name = write("comment.pat", std::string("#N vpatcher 0 0 100 100;\n#N comlet left input;\n") +
                                                    record + "#P pop;\n");
        void *p = fileload_type(name.c_str(), path_, kTEXT);
        ASSERT_NE(p, nullptr);
        object_free(p);
        // Looked up after the patcher has been freed. Had a box taken the buffer, freeing the
        // patcher would have freed it too and the symbol would hold an invalid object.
        auto *comment = static_cast<t_object *>(gensym("g_inout_binlet")->s_thing);
        ASSERT_NE(comment, nullptr);
        EXPECT_TRUE(object_valid(comment));
    }
}

// Old preset data waits under "#X" for its preset box: an object box record
// before it does not take it as its object (the preset box frees it).
TEST_F(patcher_load_test, an_object_box_record_leaves_the_waiting_preset_data_to_its_preset_box)
{
    zov_internals_init();
    // The comma splits the "#P" record into two messages, newobj and then preset. The object box
    // is therefore made while the preset data is still waiting, and the file yields two boxes.
    std::string name = write("preset.pat", "#N vpatcher 0 5 0 4;\n#N vpreset;#P newobj,preset;\n#P pop;\n");
    zov_test::console_capture console;
    auto *p = static_cast<t_object *>(fileload_type(name.c_str(), path_, kTEXT));
    ASSERT_NE(p, nullptr);
    long boxes = 0;
    for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b), ++boxes) {
        t_object *o = jbox_get_object(b);
        ASSERT_TRUE(object_valid(o));
        // No box may show the waiting data as its object. If the object box held it, both that box
        // and the preset box would free it.
        EXPECT_NE(object_classname(o), gensym("vpreset"));
    }
    EXPECT_EQ(boxes, 2);
    object_free(p);
}

// An old preset record bound to "#X" that no box takes.
TEST_F(patcher_load_test, an_old_preset_no_box_takes_is_freed_with_the_load)
{
    std::string name = write("preset.pat", "#N vpatcher 0 0 100 100;\n#N vpreset 2;\n#X append 1 5 1 2 3;\n#P pop;\n");
    void *p = fileload_type(name.c_str(), path_, kTEXT);
    ASSERT_NE(p, nullptr);
    // The binding has to be gone once the load ends, or the next file's "#X" records would be sent
    // to a preset that no longer belongs to any patcher being loaded.
    EXPECT_EQ(gensym("#X")->s_thing, nullptr);
    object_free(p);
}
