// Finding a patcher already shown in a window, by its file or its title,
// through the window class's "iterate" (a stand-in class here, with owners
// that carry the attributes a patcher view has).
#include "zov/loader.h"
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct owner {
    t_object ob;
    t_symbol *filepath;
    t_symbol *title;
    t_object *patcher;
};

std::vector<owner *> s_windows; // front to back

using visitor = long (*)(t_object *, void *, void *);

long iterate(method fn, void *arg)
{
    for (owner *o : s_windows)
        if (fn_cast<visitor>(fn)(&o->ob, arg, nullptr))
            break;
    return 0;
}

t_class *owner_class()
{
    static t_class *c = [] {
        t_class *k = class_new("loader_windows_owner", nullptr, nullptr, sizeof(owner), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("filepath", _sym_symbol, 0, nullptr, nullptr, offsetof(owner, filepath)));
        class_addattr(k, attr_offset_new("title", _sym_symbol, 0, nullptr, nullptr, offsetof(owner, title)));
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(owner, patcher)));
        return k;
    }();
    return c;
}

class loader_windows_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        t_class *w = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(w, fn_cast<method>(iterate), "iterate", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, w);
    }
    void TearDown() override
    {
        for (owner *o : s_windows)
            object_free(o);
        s_windows.clear();
    }
    owner *window(const std::string &file, const char *title)
    {
        auto *o = static_cast<owner *>(object_alloc(owner_class()));
        o->filepath = gensym(file.c_str());
        o->title = gensym(title);
        o->patcher = &o->ob; // any object stands for the patcher
        s_windows.push_back(o);
        return o;
    }
    zov_test::temp_folder folder;
};

TEST_F(loader_windows_test, a_file_is_found_by_its_full_path_in_the_frontmost_window)
{
    std::ofstream(folder / "song.zovpat") << "{}";
    short path = 0;
    char leaf[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, leaf), 0);
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(path, "song.zovpat", full), 0);
    owner *other = window(std::string(full) + ".bak", "other");
    owner *front = window(full, "song");
    owner *behind = window(full, "song copy");
    EXPECT_EQ(loader_findtoplevelwindow("song.zovpat", path), &front->ob);
    EXPECT_EQ(loader_findtoplevelwindow(full, 1), &front->ob) << "a non-folder path compares the name as given";
    EXPECT_EQ(loader_findtoplevelwindow("missing.zovpat", path), nullptr);
    EXPECT_EQ(loader_findtoplevelwindow("", path), nullptr);
    (void)other;
    (void)behind;
}

TEST_F(loader_windows_test, a_title_finds_its_window_and_a_window_without_a_patcher_is_passed_over)
{
    owner *untitled = window("", "Untitled 1");
    untitled->patcher = nullptr;
    owner *named = window("", "Untitled 1");
    EXPECT_EQ(jpatcher_find_title(gensym("Untitled 1")), &named->ob);
    EXPECT_EQ(jpatcher_find_title(gensym("Untitled 2")), nullptr);
    EXPECT_EQ(jpatcher_find_title(gensym("")), nullptr);
    EXPECT_EQ(jpatcher_find_title(nullptr), nullptr);
}

}
