// The file object: opening by name and access, typed reads and writes in
// both byte orders, lines and their breaks, text, the attributes, and
// counts that could ask for more than the file holds.
#include "database/fileobject/obfile.h"

#include "core/object/interfaces/dialog_interface.h"

#include "support/builtin_tables.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Binary mode keeps carriage returns and zero bytes as they are. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string bytes_of(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The kernel and the class are set up once for the suite, while dir belongs to the fixture object,
// which googletest makes anew for each test.
class obfile_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        obfile_init();
    }
    void SetUp() override { path_setdefault(folder_id(dir.path()), 0); }

    // A file object on a file of the folder, opened with that access.
    t_object *make(const std::string &name, const char *access = "readwrite")
    {
        t_atom args[2];
        // The full path is passed, so these objects do not depend on the default folder.
        atom_setsym(args, S((dir / name).c_str()));
        atom_setsym(args + 1, S(access));
        auto *x = static_cast<t_object *>(object_new_typed(S("nobox"), S("obfile"), 2, args));
        EXPECT_NE(x, nullptr);
        return x;
    }
    // The message's result atom; ATOM_NONE when it was left alone.
    static t_atom call(t_object *x, const char *message, const std::vector<t_atom> &args = {})
    {
        t_atom rv;
        // The atom gets a defined value first and is then marked as empty, so a type of ATOM_NONE
        // afterwards means that the method set no result.
        atom_setlong(&rv, 0);
        rv.a_type = ATOM_NONE;
        object_method_typed(x, S(message), static_cast<long>(args.size()), const_cast<t_atom *>(args.data()), &rv);
        return rv;
    }
    static std::vector<t_atom> longs(std::initializer_list<t_atom_long> values)
    {
        std::vector<t_atom> out(values.size());
        size_t i = 0;
        for (t_atom_long v : values)
            atom_setlong(&out[i++], v);
        return out;
    }
    static std::vector<t_atom> syms(std::initializer_list<const char *> values)
    {
        std::vector<t_atom> out(values.size());
        size_t i = 0;
        for (const char *v : values)
            atom_setsym(&out[i++], S(v));
        return out;
    }
    // The values of an atom-array result, as text; "none" when not set.
    static std::string values(t_atom rv)
    {
        if (rv.a_type != ATOM_OBJECT)
            return "none";
        // Values are joined with single blanks, and symbols are quoted so that an empty one still
        // shows, as ''. Anything neither integer nor float is taken to be a symbol.
        long n = 0;
        t_atom *av = nullptr;
        auto *array = reinterpret_cast<t_atomarray *>(atom_getobj(&rv));
        atomarray_getatoms(array, &n, &av);
        std::string out;
        for (long i = 0; i < n; ++i) {
            if (i)
                out += " ";
            if (av[i].a_type == ATOM_LONG)
                out += std::to_string(atom_getlong(av + i));
            else if (av[i].a_type == ATOM_FLOAT)
                out += std::to_string(atom_getfloat(av + i));
            else
                out += std::string("'") + atom_getsym(av + i)->s_name + "'";
        }
        // The array is freed here, so the atom handed in must not be used again after this call.
        object_free(array);
        return out;
    }
    static void set_sym(t_object *x, const char *attr, const char *value)
    {
        object_attr_setsym(x, S(attr), S(value));
    }

    temp_folder dir;
};

TEST_F(obfile_test, read_access_needs_the_file_and_write_access_creates_it)
{
    // The object itself is made even when its file cannot be opened; only isopen tells the
    // difference.
    t_object *reader = make("absent.bin", "read");
    EXPECT_EQ(object_attr_getlong(reader, S("isopen")), 0);
    object_free(reader);
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.bin"));
    t_atom name;
    atom_setsym(&name, S("created.bin"));
    // A bare name is used here instead of make's full path, to show that the file is created in
    // the default folder.
    t_atom args[2];
    args[0] = name;
    atom_setsym(args + 1, S("write"));
    auto *writer = static_cast<t_object *>(object_new_typed(S("nobox"), S("obfile"), 2, args));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(object_attr_getlong(writer, S("isopen")), 1);
    EXPECT_EQ(object_attr_getsym(writer, S("filename")), S("created.bin"));
    object_free(writer);
    EXPECT_TRUE(std::filesystem::exists(dir / "created.bin")) << "in the default folder";
    // A name longer than the name buffers is refused rather than cut.
    const std::string longname = std::string(2100, 'n');
    atom_setsym(args, S(longname.c_str()));
    auto *refused = static_cast<t_object *>(object_new_typed(S("nobox"), S("obfile"), 2, args));
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(object_attr_getlong(refused, S("isopen")), 0);
    object_free(refused);
    // Counts every entry other than created.bin, so a file made under a shortened form of the long
    // name would be noticed.
    size_t files = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        files += e.path().filename() != "created.bin";
    EXPECT_EQ(files, 0u) << "no file made from a cut name";
}

TEST_F(obfile_test, integers_in_both_byte_orders)
{
    // The bytes ff fe read as 0xfffe, or -2, in big order and as 0xfeff, or -257, in little order.
    // The native row expects the little-endian results, so it holds only on such a machine. The
    // written strings carry an explicit length because they contain zero bytes.
    const struct {
        const char *order;
        std::string written;
        std::string read_fffe;
    } cases[] = {{"big", std::string("\0\1\0\2", 4), "-2"},
                 {"little", std::string("\1\0\2\0", 4), "-257"},
                 {"native", std::string("\1\0\2\0", 4), "-257"}};
    for (const auto &c : cases) {
        write_file(dir / "i.bin", "");
        t_object *x = make("i.bin");
        set_sym(x, "byteorder", c.order);
        // The cast binds the returned temporary to a const reference so that its address can be
        // taken; it lives until the end of the statement. The answer is the number of values
        // written, not of bytes.
        EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(call(x, "writeint16", longs({1, 2})))), 2) << c.order;
        // The object is freed before the file is read through a separate stream, so that its
        // writes have reached the file.
        object_free(x);
        EXPECT_EQ(bytes_of(dir / "i.bin"), c.written) << c.order;
        write_file(dir / "i.bin", "\xff\xfe");
        x = make("i.bin");
        set_sym(x, "byteorder", c.order);
        EXPECT_EQ(values(call(x, "readint16", longs({1}))), c.read_fffe) << c.order;
        object_free(x);
    }
    write_file(dir / "w.bin", "");
    t_object *x = make("w.bin");
    // No byte order is set for this file; the values are written and read back by the same object,
    // so the round trip does not depend on which order is the default.
    call(x, "writeint32", longs({-2, 70000}));
    call(x, "writefloat32", longs({1}));
    call(x, "writefloat64", longs({-3}));
    // Only the low byte is stored: 263 is 0x107 and comes back as 7.
    call(x, "writebytes", longs({256 + 7}));
    object_attr_setlong(x, S("position"), 0);
    EXPECT_EQ(values(call(x, "readint32", longs({2}))), "-2 70000");
    EXPECT_EQ(values(call(x, "readfloat32", longs({1}))), "1.000000");
    EXPECT_EQ(values(call(x, "readfloat64", longs({1}))), "-3.000000");
    // Five bytes are asked for, but just one is left after the numbers.
    EXPECT_EQ(values(call(x, "readbytes", longs({5}))), "7");
    // Two 32-bit integers, a 32-bit float, a 64-bit float and one byte make 21 bytes.
    EXPECT_EQ(object_attr_getlong(x, S("eof")), 4 + 4 + 4 + 8 + 1);
    object_free(x);
}

TEST_F(obfile_test, reads_stop_at_the_end_of_the_file)
{
    // The length of 10 keeps the zero byte and the z behind it, which a plain C string would lose.
    write_file(dir / "r.bin", std::string("abcdefgh\0z", 10));
    t_object *x = make("r.bin", "read");
    object_attr_setlong(x, S("position"), 6);
    // From position 6 only four of the ten bytes asked for remain: g, h, zero and z.
    EXPECT_EQ(values(call(x, "readbytes", longs({10}))), "103 104 0 122");
    object_attr_setlong(x, S("position"), 6);
    EXPECT_EQ(values(call(x, "readchars", longs({4}))), "'g' 'h' '' 'z'") << "a zero byte is the empty symbol";
    object_attr_setlong(x, S("position"), 0);
    t_atom s = call(x, "readstring", longs({3}));
    EXPECT_EQ(atom_getsym(&s), S("abc"));
    // Counts that are not positive, or that the file cannot hold, read
    // nothing beyond it and allocate nothing for them.
    object_attr_setlong(x, S("position"), 0);
    // The largest counts would overflow if anything were added to them or if they were multiplied
    // by an element size. They have to be cut down to the ten bytes present.
    for (t_atom_long count : {t_atom_long(0), t_atom_long(-5), t_atom_long(INT64_MAX / 2), t_atom_long(INT64_MAX)}) {
        EXPECT_EQ(values(call(x, "readbytes", longs({count}))), count > 0 ? "97 98 99 100 101 102 103 104 0 122" : "none")
            << count;
        object_attr_setlong(x, S("position"), 0);
    }
    // Ten bytes hold two whole 32-bit values: abcd is 0x64636261 in little order, or 1684234849,
    // and efgh is 1751606885. At most the last two bytes are left for the next read, too few for
    // another value.
    EXPECT_EQ(values(call(x, "readint32", longs({t_atom_long(INT64_MAX / 3)}))), "1684234849 1751606885");
    EXPECT_EQ(values(call(x, "readint32", longs({1}))), "none") << "a trailing part of a value is dropped";
    // Without a count argument the message sets no result.
    EXPECT_EQ(values(call(x, "readbytes", {})), "none");
    object_free(x);
}

TEST_F(obfile_test, lines_take_a_carriage_return_and_line_feed_as_one_break)
{
    write_file(dir / "l.txt", "ab\r\ncd");
    t_object *x = make("l.txt", "read");
    t_atom line = call(x, "readline");
    EXPECT_EQ(atom_getsym(&line), S("ab"));
    // The position has passed two letters and both bytes of the break. Had it stopped at 3, the
    // next line would begin with the line feed.
    EXPECT_EQ(object_attr_getlong(x, S("position")), 4);
    line = call(x, "readline");
    EXPECT_EQ(atom_getsym(&line), S("cd"));
    EXPECT_EQ(call(x, "readline").a_type, ATOM_NONE) << "the end of the file";
    object_attr_setlong(x, S("position"), 0);
    // A maximum that is not positive gives no result at all, rather than an empty line, and leaves
    // the position at the start for the read below.
    for (t_atom_long max : {t_atom_long(0), t_atom_long(-1)})
        EXPECT_EQ(call(x, "readline", longs({max})).a_type, ATOM_NONE) << max;
    line = call(x, "readline", longs({t_atom_long(INT64_MAX)}));
    EXPECT_EQ(atom_getsym(&line), S("ab")) << "a huge maximum reads what the file has";
    object_free(x);
    // A lone carriage return and a lone line feed each end a line, and the second line feed in a
    // row gives an empty line. That line is still a symbol, which sets it apart from the end of
    // the file.
    write_file(dir / "mac.txt", "one\rtwo\n\nthree");
    x = make("mac.txt", "read");
    for (const char *expected : {"one", "two", "", "three"}) {
        line = call(x, "readline");
        ASSERT_EQ(line.a_type, ATOM_SYMBOL) << expected;
        EXPECT_EQ(atom_getsym(&line), S(expected));
    }
    object_free(x);

    // An unknown setting behaves like native, and native means a line feed here. Each file gets
    // one line with text and one empty line, so the break shows up twice.
    const struct {
        const char *linebreak;
        std::string bytes;
    } breaks[] = {{"dos", "text\r\n\r\n"}, {"mac", "text\r\r"}, {"unix", "text\n\n"}, {"native", "text\n\n"},
                  {"other", "text\n\n"}};
    for (const auto &b : breaks) {
        write_file(dir / "w.txt", "");
        x = make("w.txt");
        set_sym(x, "linebreak", b.linebreak);
        // The count returned covers the text alone: 4 for "text" and 0 for the empty line, though
        // a break is written both times.
        EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(call(x, "writeline", syms({"text"})))), 4);
        EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(call(x, "writeline", syms({""})))), 0);
        object_free(x);
        EXPECT_EQ(bytes_of(dir / "w.txt"), b.bytes) << b.linebreak;
    }
}

TEST_F(obfile_test, text_and_the_attributes)
{
    write_file(dir / "t.txt", "one\r\ntwo");
    t_object *x = make("t.txt", "read");
    t_atom text = call(x, "readtext");
    ASSERT_EQ(text.a_type, ATOM_OBJECT);
    auto *str = reinterpret_cast<t_string *>(atom_getobj(&text));
    // The text comes back with single line feeds: the file's 8 bytes become 7 characters.
    EXPECT_EQ(std::string(string_getptr(str)), "one\ntwo");
    // The string object handed out in the result atom is the caller's to free.
    object_free(str);
    // The path is looked for without its leading slash, so the form in which foldername begins
    // does not matter.
    EXPECT_NE(std::string(object_attr_getsym(x, S("foldername"))->s_name).find(dir.path().substr(1)),
              std::string::npos);
    object_attr_setlong(x, S("eof"), -1);
    EXPECT_EQ(object_attr_getlong(x, S("eof")), 8) << "a negative length does nothing";
    call(x, "close");
    // This closes an already closed file, this time by calling the method directly instead of
    // through a typed message.
    object_method(x, S("close"));
    EXPECT_EQ(object_attr_getlong(x, S("isopen")), 0);
    object_attr_setlong(x, S("position"), 3);
    EXPECT_EQ(object_attr_getlong(x, S("position")), 0) << "closed: nothing moves";
    EXPECT_EQ(atom_getlong(&static_cast<const t_atom &>(call(x, "writebytes", longs({1})))), 0);
    // Each row sets a value and names what reads back. A known word is kept; an unknown one falls
    // to a default, so append becomes read, and both middle and cr become native.
    const struct {
        const char *attr, *value, *kept;
    } reductions[] = {{"access", "write", "write"},     {"access", "append", "read"}, {"byteorder", "big", "big"},
                      {"byteorder", "middle", "native"}, {"linebreak", "mac", "mac"}, {"linebreak", "cr", "native"}};
    for (const auto &r : reductions) {
        set_sym(x, r.attr, r.value);
        EXPECT_EQ(object_attr_getsym(x, S(r.attr)), S(r.kept)) << r.attr << " " << r.value;
    }
    // The integer between the two symbols is dropped, so three atoms go in and two come back.
    t_atom types[3];
    atom_setsym(types, S("TEXT"));
    atom_setlong(types + 1, 5);
    atom_setsym(types + 2, S(".txt"));
    object_attr_setvalueof(x, S("typelist"), 3, types);
    // A zero count and a null pointer ask the getter to allocate the atoms, which is why they are
    // released below.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(x, S("typelist"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), S("TEXT"));
    EXPECT_EQ(atom_getsym(av + 1), S(".txt"));
    sysmem_freeptr(av);
    object_free(x);
}

// Dialogs that choose a file of the test's folder, or are cancelled, and
// keep the folder they were told to start in.
class choosing_dialogs final : public zov_test::dialog_table {
public:
    short chosen_folder = 0;
    std::string chosen_name;
    short open_start = 0, save_start = 0;
    std::string proposed;

    short open_dialog(char *name, short *path, uint32_t *type, const uint32_t *, short) override
    {
        return choose(name, path, type);
    }
    short saveasdialog_extended(char *name, short *path, uint32_t *type, const uint32_t *, short) override
    {
        // The proposed name arrives in the same buffer that receives the chosen one, so it has to
        // be saved before choose writes over it.
        proposed = name;
        return choose(name, path, type);
    }
    void opendialog_pathset(short folder) override { open_start = folder; }
    void saveasdialog_pathset(short folder) override { save_start = folder; }

private:
    // Returns 1 for a cancelled dialog, leaving the outputs alone, and 0 for a choice. An empty
    // chosen_name means cancel, so a test switches between the two by setting that field.
    short choose(char *name, short *path, uint32_t *type)
    {
        if (chosen_name.empty())
            return 1;
        // The caller's buffer must hold at least 2048 characters, including the closing zero.
        std::snprintf(name, 2048, "%s", chosen_name.c_str());
        *path = chosen_folder;
        *type = 0x54455854; // 'TEXT'
        return 0;
    }
};

TEST_F(obfile_test, a_dialog_starts_in_the_folder_given_and_opens_the_file_chosen)
{
    choosing_dialogs dialogs;
    set_dialog_interface(&dialogs);
    std::filesystem::create_directory(dir / "start");
    write_file(dir / "picked.txt", "abc");
    const short start = folder_id(dir / "start");
    dialogs.chosen_folder = folder_id(dir.path());

    t_object *x = make("t.txt", "write");
    // Not a folder, or none: the next dialog's folder is left as it was.
    const std::string picked = dir / "picked.txt", start_folder = dir / "start";
    for (const std::string &arg : {std::string(), std::string("/no/such/folder"), picked}) {
        // The value -1 marks a start folder that was not set. It is renewed for each argument, so
        // one round cannot hide a call made in another.
        dialogs.open_start = dialogs.save_start = -1;
        call(x, "opendialog", syms({arg.c_str()}));
        call(x, "savedialog", syms({arg.c_str()}));
        EXPECT_EQ(dialogs.open_start, -1) << arg;
        EXPECT_EQ(dialogs.save_start, -1) << arg;
    }

    t_atom rv = call(x, "opendialog", syms({start_folder.c_str()}));
    EXPECT_EQ(dialogs.open_start, start);
    EXPECT_EQ(rv.a_type, ATOM_OBJECT) << "cancelled: a null object";
    // Cancelling leaves the object without a file: make named t.txt, yet the name is empty now.
    EXPECT_EQ(object_attr_getsym(x, S("filename")), S(""));

    dialogs.chosen_name = "picked.txt";
    rv = call(x, "opendialog", syms({start_folder.c_str()}));
    ASSERT_EQ(rv.a_type, ATOM_SYMBOL);
    EXPECT_EQ(atom_getsym(&rv), S("picked.txt"));
    EXPECT_EQ(object_attr_getlong(x, S("isopen")), 1);
    EXPECT_EQ(object_attr_getsym(x, S("access")), S("readwrite")) << "write access reads a chosen file too";

    dialogs.chosen_name = "made.txt";
    // The arguments are the start folder, the name to propose and the file type, in that order.
    rv = call(x, "savedialog", syms({start_folder.c_str(), "proposal.txt", "TEXT"}));
    EXPECT_EQ(dialogs.save_start, start);
    EXPECT_EQ(dialogs.proposed, "proposal.txt");
    ASSERT_EQ(rv.a_type, ATOM_SYMBOL);
    EXPECT_EQ(atom_getsym(&rv), S("made.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "made.txt"));
    object_free(x);
    set_dialog_interface(nullptr);
}

}
