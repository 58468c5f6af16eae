// The chooser filled from a folder made by the test: depth, dot files, the
// filter and type tests, and the path forms of the output.
#include "browsers/chooser/chooser.h"
#include "chooser_fixture.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zov_test;
using texts = std::vector<std::string>;

// The messages one outlet received, as text.
struct listener {
    // Kept first, so that the address of a listener can be used as that of an object.
    t_object ob;
    // Points to the list in the test fixture and is not owned; make sets it before the listener is
    // joined to an outlet.
    std::vector<std::string> *heard;
};

// Outlives the single tests, so the class is registered once for the whole run.
t_class *s_listener = nullptr;

// The selector and its atoms are joined by blanks. An atom that is not a symbol is read as an
// integer.
void listener_anything(listener *x, t_symbol *s, long ac, t_atom *av)
{
    std::string text = s->s_name;
    for (long i = 0; i < ac; ++i)
        text += " " + std::string(atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name
                                                                      : std::to_string(atom_getlong(av + i)));
    x->heard->push_back(text);
}

void listener_int(listener *x, t_atom_long n)
{
    x->heard->push_back("int " + std::to_string(n));
}

class chooser_files : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_chooser_tests();
        if (!s_listener) {
            // The creation function reads s_listener when a listener is made, by which time the
            // assignment has been done.
            s_listener = class_new("chooser_files_listener", fn_cast<method>(+[] { return object_alloc(s_listener); }),
                                   nullptr, sizeof(listener), nullptr, 0, 0);
            class_addmethod(s_listener, fn_cast<method>(listener_anything), "anything", ATOM_VARARGS, 0);
            class_addmethod(s_listener, fn_cast<method>(listener_int), "int", ATOM_LONG, 0);
            class_register(gensym("nobox"), s_listener);
        }
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        root = std::filesystem::temp_directory_path() / ("chooser_files_" + std::to_string(getpid()));
        // Clears what an aborted run may have left; a folder that is not there is no error.
        std::filesystem::remove_all(root);
        // The tree has a file at each depth from 0 to 2, a visible file in a hidden folder and a
        // hidden file in a visible one, so depth and dot rules can be told apart.
        for (const char *f : {"a.wav", "b.txt", "sub/c.wav", "sub/deep/d.wav", ".hidden/e.wav", ".dot.wav",
                              "wave.aif"})
            write_file((root / f).string(), "x");
    }

    void TearDown() override
    {
        for (listener *l : listeners)
            object_free(l);
        std::filesystem::remove_all(root);
    }

    t_object *make(std::vector<std::pair<std::string, std::string>> attrs)
    {
        t_object *box = make_chooser(patcher, std::move(attrs));
        // The three listeners write into one list, so the order of sending across outlets can be
        // checked. They are joined after the box is made, so what it sends during its creation is
        // not recorded.
        for (long k : {1L, 0L, 5L}) {
            auto *l = static_cast<listener *>(object_new(gensym("nobox"), gensym("chooser_files_listener")));
            l->heard = &heard;
            outlet_add(outlet_nth(box, k), l);
            listeners.push_back(l);
        }
        return box;
    }

    // Makes a box that looks at the test folder and fills itself; the caller's attributes come
    // first in the list.
    t_object *fill(std::vector<std::pair<std::string, std::string>> attrs)
    {
        attrs.push_back({"prefix", root.string()});
        attrs.push_back({"autopopulate", "1"});
        return make(std::move(attrs));
    }

    std::filesystem::path root;
    patcher_fixture patcher;
    std::vector<listener *> listeners;
    std::vector<std::string> heard;
};

TEST_F(chooser_files, folder_walk_lists_entries_by_depth_and_filters)
{
    // At depth 1, "deep" is listed but d.wav is not, as it lies at depth 2. The folder .hidden is
    // left out while its e.wav shows. With types ".wav" and text "wa", wave.aif is kept although
    // its suffix is not in types, so the text replaces the type test. With "w" alone, a.wav is out
    // because it begins with another letter.
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> attrs;
        texts items;
    } cases[] = {
        {"depth 0 lists the sub-folder, not its files", {}, {"a.wav", "b.txt", "sub", "wave.aif"}},
        {"depth 1 lists its files right after it; a hidden folder's files too",
         {{"depth", "1"}},
         {"e.wav", "a.wav", "b.txt", "sub", "c.wav", "deep", "wave.aif"}},
        {"dot files shown", {{"showdotfiles", "1"}}, {".dot.wav", ".hidden", "a.wav", "b.txt", "sub", "wave.aif"}},
        {"types", {{"types", ".wav"}}, {"a.wav"}},
        {"a long filter decides alone", {{"types", ".wav"}, {"filtertext", "wa"}}, {"a.wav", "wave.aif"}},
        {"one character: names beginning with it", {{"filtertext", "w"}}, {"wave.aif"}},
    };
    for (const auto &c : cases) {
        heard.clear();
        t_object *box = fill(c.attrs);
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(zov_chooser::chooser_texts(box), c.items) << c.what;
        heard.clear();
        // Setting the value it already has still fills again. The list must stay the same length
        // and one message must come, such as "populate 4" for the first case.
        object_attr_setlong(box, gensym("autopopulate"), 1);
        EXPECT_EQ(zov_chooser::chooser_texts(box), c.items) << c.what << ": filled again, not appended";
        EXPECT_EQ(heard, (texts{"populate " + std::to_string(c.items.size())})) << c.what;
        object_free(box);
    }
}

TEST_F(chooser_files, prefix_modes_shape_the_item_message)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(root.string().c_str(), &path, file), 0);
    ASSERT_EQ(path_topathname(path, "", name), 0);
    // The expected folder goes through a path number and back, so it has the kernel's form of the
    // name and not that of std::filesystem. The slash is added because the folder's name comes
    // without one.
    const std::string folder = std::string(name) + "/";
    // Mode 0 sends folder and file as one symbol, mode 1 as two, which the listener shows with a
    // blank between them, and mode 2 sends the file name alone.
    const struct {
        long mode;
        texts out;
    } cases[] = {
        {0, {folder + "a.wav", "int 0"}},
        {1, {folder + " a.wav", "int 0"}},
        {2, {"a.wav", "int 0"}},
    };
    for (const auto &c : cases) {
        t_object *box = fill({{"prefix_mode", std::to_string(c.mode)}});
        heard.clear();
        // Item 0 is a.wav, the first in the sorted folder. The item's text must be heard before
        // its number.
        object_method(box, gensym("int"), 0L);
        EXPECT_EQ(heard, c.out) << c.mode;
        object_free(box);
    }
}

TEST_F(chooser_files, a_prefix_naming_no_folder_keeps_its_text_and_fills_nothing)
{
    // The box starts with an item of its own, so the empty list below shows that the old content
    // went and not just that nothing came.
    t_object *box = make({{"items", "kept"}});
    t_atom a = S("/no/such/folder/here");
    object_attr_setvalueof(box, gensym("prefix"), 1, &a);
    object_attr_setlong(box, gensym("autopopulate"), 1);
    EXPECT_EQ(object_attr_getsym(box, gensym("prefix")), gensym("/no/such/folder/here"));
    EXPECT_TRUE(zov_chooser::chooser_texts(box).empty());
    // A fill without a folder sends no populate message, not even one with a count of 0.
    EXPECT_TRUE(heard.empty());
    object_free(box);
}

TEST_F(chooser_files, negative_depth_is_ignored_and_types_read_back_unpadded)
{
    t_object *box = fill({{"depth", "1"}, {"types", "TEXT .wav"}});
    // A negative value leaves the earlier depth of 1 in place; it is not raised to 0.
    object_attr_setlong(box, gensym("depth"), -1);
    EXPECT_EQ(object_attr_getlong(box, gensym("depth")), 1);
    long ac = 0;
    t_atom *av = nullptr;
    // Called with no atoms supplied, the getter allocates them, and the test has to free them.
    object_attr_getvalueof(box, gensym("types"), &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_STREQ(atom_getsym(av)->s_name, "TEXT");
    EXPECT_STREQ(atom_getsym(av + 1)->s_name, ".wav");
    sysmem_freeptr(av);
    object_free(box);
}

}

namespace {

TEST_F(chooser_files, rows_drag_out_as_files_of_their_kind)
{
    // Both files must be on disk before fill, which reads the folder. One suffix has a known file
    // kind, the other has none.
    write_file((root / "a.zovpat").string(), "{}");
    write_file((root / "b.qqq").string(), "x");
    t_object *box = fill({});
    t_jdataview *dv = zov_chooser::chooser_grid(box);
    // A row reference is the item's index plus one, since null means no row: a.zovpat at index 1
    // gives 2.
    auto row_of = [&](const char *text) {
        const texts all = zov_chooser::chooser_texts(box);
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == text)
                return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(i + 1));
        return static_cast<t_rowref>(nullptr);
    };
    t_object *drag = jdataview_getrowobject(dv, row_of("a.zovpat"));
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(object_attr_getsym(drag, gensym("dragrole")), gensym("patcher"));
    t_symbol *name = nullptr;
    object_method(drag, gensym("getname"), &name);
    char expected[MAX_PATH_CHARS] = "";
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    path_frompathname(root.string().c_str(), &path, file);
    path_topathname(path, "a.zovpat", expected);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->s_name, expected);
    // The drag object belongs to the caller, so the test frees it.
    object_free(drag);
    EXPECT_EQ(jdataview_getrowobject(dv, row_of("b.qqq")), nullptr) << "no file kind";
    // The folder gives six rows, so 99 lies past the end and must give null.
    EXPECT_EQ(jdataview_getrowobject(dv, reinterpret_cast<t_rowref>(99)), nullptr) << "no item";
    EXPECT_EQ(jdataview_getdragenabled(dv), 1);
    object_attr_setlong(box, gensym("enabledrag"), 0);
    EXPECT_EQ(jdataview_getdragenabled(dv), 0) << "off while enabledrag is 0";
    object_free(box);
}

}
