#include "app/interface/jmenu_records.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/menu_fakes.h"
#include "support/menu_texts.h"
#include "support/path_helpers.h"
#include "ui/menu/jm_menu.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::name_binding;

std::vector<std::string> texts(t_jmenu *m)
{
    return zov_test::menu_texts(m);
}

// A filler that records its calls and fills from a list of names.
struct filler {
    t_object ob;
    // Held by pointer because the object memory is allocated by the kernel, which runs no C++
    // constructors. The class has no free function, so each test deletes the list before it frees
    // the filler.
    std::vector<std::string> *names;
    long calls;
};

// Handles "fill". The call count lets a test tell a real rebuild from a menu that merely looks
// right, and the names are read afresh each time, so changing the list changes the next rebuild.
void filler_fill(filler *x, t_jmenu *menu, t_jcommand *command)
{
    ++x->calls;
    for (const std::string &n : *x->names)
        jmenu_addenum2(menu, command, n.c_str(), nullptr);
}

filler *filler_new(std::vector<std::string> names)
{
    static t_class *c = nullptr;
    // The class is made once per process and shared by all tests that ask for a filler.
    if (!c) {
        c = class_new("enum_filler", nullptr, nullptr, sizeof(filler), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(filler_fill), "fill", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    auto *x = static_cast<filler *>(object_alloc(c));
    x->names = new std::vector<std::string>(std::move(names));
    return x;
}

class jmenu_enum_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        jmenu_init();
    }

    // Builds a command whose items come from the object bound to enumtarget. The enumeration
    // message is always "fill", so a filler class has to answer to that name.
    static t_jcommand *enumerated(const char *message, const char *enumtarget, t_atom_long flags = 0)
    {
        return jcommand_new(gensym(message), gensym(message), gensym("zov"), gensym(enumtarget), gensym("fill"),
                            nullptr, nullptr, nullptr, flags, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, 0, nullptr);
    }
    static t_jmenu *menu(const char *id)
    {
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                         nullptr);
    }
};

// No object is bound to "e_nobody". The menu is not left empty but gets one "standin" item, and
// jmenu_add returns null instead of an item.
TEST_F(jmenu_enum_test, a_command_without_a_filler_shows_a_standin)
{
    t_jcommand *c = enumerated("e_standin", "e_nobody");
    t_jmenu *m = menu("e_standin_menu");
    EXPECT_EQ(jmenu_add(m, c), nullptr);
    EXPECT_EQ(texts(m), std::vector<std::string>{"standin"});
    object_free(m);
}

// Counts filler calls across three ways to rebuild: by command, by menu, and with updates
// inhibited.
TEST_F(jmenu_enum_test, rebuilding_replaces_the_items_in_every_menu)
{
    filler *f = filler_new({"one", "two"});
    name_binding bound("e_filler", f);
    t_jcommand *c = enumerated("e_rebuild", "e_filler");
    t_jmenu *a = menu("e_rebuild_a");
    t_jmenu *b = menu("e_rebuild_b");
    jmenu_add(a, c);
    jmenu_add(b, c);
    *f->names = {"three"};
    // With no menu given, the rebuild covers every menu that holds the command.
    jmenu_command_invalidate(gensym("e_rebuild"), nullptr, nullptr);
    EXPECT_EQ(texts(a), std::vector<std::string>{"three"});
    EXPECT_EQ(texts(b), std::vector<std::string>{"three"});
    // Two calls came from adding the command to the two menus and two from the rebuild of both.
    EXPECT_EQ(f->calls, 4);

    *f->names = {"four"};
    // Invalidating one menu rebuilds that menu alone, so the other still shows "three" although
    // the list has changed.
    jmenu_invalidate(a, nullptr);
    EXPECT_EQ(texts(a), std::vector<std::string>{"four"});
    EXPECT_EQ(texts(b), std::vector<std::string>{"three"});

    jmenu_inhibitupdates(1);
    jmenu_command_invalidate(gensym("e_rebuild"), nullptr, nullptr);
    jmenu_inhibitupdates(0);
    // The single-menu rebuild made the fifth call. The request made while updates were inhibited
    // adds none, neither at once nor when updates resume.
    EXPECT_EQ(f->calls, 5);
    object_free(a);
    object_free(b);
    delete f->names;
    object_free(f);
}

TEST_F(jmenu_enum_test, an_owner_filler_is_bound_for_the_rebuild_only)
{
    filler *f = filler_new({"owned"});
    t_jcommand *c = enumerated("e_owner", "owner");
    t_jmenu *m = menu("e_owner_menu");
    jmenu_add(m, c);
    EXPECT_EQ(texts(m), std::vector<std::string>{"standin"});
    jmenu_command_invalidate(gensym("e_owner"), m, &f->ob);
    EXPECT_EQ(texts(m), std::vector<std::string>{"owned"});
    EXPECT_EQ(gensym("owner")->s_thing, nullptr);
    object_free(m);
    delete f->names;
    object_free(f);
}

// With the own-submenu flag the filler's items go into a submenu, and the parent menu holds a
// single item that carries it.
TEST_F(jmenu_enum_test, an_own_submenu_is_replaced_and_its_item_kept)
{
    filler *f = filler_new({"x"});
    name_binding bound("e_sub_filler", f);
    t_jcommand *c = jcommand_new(gensym("go"), gensym("Go"), gensym("zov"), gensym("e_sub_filler"), gensym("fill"),
                                 nullptr, nullptr, nullptr, JCOMMAND_FLAG_OWNSUBMENU, 0, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_jmenu *m = menu("m");
    jmenu_add(m, c);
    // The submenu's id is made from the parent's id and the command's message: "m" and "go" give
    // "m_go_submenu".
    t_jmenu *sub = jmenu_lookup(gensym("m_go_submenu"));
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(m->items->size(), 1u);
    t_jmenuitem *carrier = (*m->items)[0];
    EXPECT_EQ(carrier->kind, JMENUITEM_COMMAND);
    EXPECT_EQ(carrier->submenu, sub);
    EXPECT_EQ(texts(sub), std::vector<std::string>{"x"});

    *f->names = {"y", "z"};
    // The rebuild replaces the submenu, so the earlier pointer to it must not be used from here
    // on; the new one is fetched by the same id. The carrier item stays the same object and only
    // its submenu changes.
    jmenu_command_invalidate(gensym("go"), nullptr, nullptr);
    ASSERT_EQ(m->items->size(), 1u);
    EXPECT_EQ((*m->items)[0], carrier);
    t_jmenu *fresh = jmenu_lookup(gensym("m_go_submenu"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(carrier->submenu, fresh);
    EXPECT_EQ(texts(fresh), (std::vector<std::string>{"y", "z"}));
    object_free(m);
    delete f->names;
    object_free(f);
}

// Calls the enumeration helpers directly, without adding the command first. Each call replaces the
// items that the previous one left in the menu.
TEST_F(jmenu_enum_test, string_arrays_and_producers_fill_items)
{
    filler *f = filler_new({});
    name_binding bound("e_arrays", f);
    t_jcommand *c = enumerated("e_arrays_cmd", "e_arrays");
    t_jmenu *m = menu("e_arrays_menu");
    t_symbol *strings[] = {gensym("-"), gensym("a")};
    // Preset to -1, so the 0 expected for the "-" entry proves that the slot was written. The
    // ordinary entry gets an id that leads back to its item.
    t_atom_long ids[2] = {-1, -1};
    jmenu_enumerate_symbolarray(m, c, 2, strings, ids);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(jmenuitem_fromid(ids[1])->owner, m);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"-", "a"}));

    hashtab *table = hashtab_new(0);
    // Only its address matters. Being static, it can be used in the lambda without a capture,
    // which the conversion to a plain function pointer requires.
    static int payload = 0;
    // Called with a rising index until it returns 0, so indexes 0 to 2 give "p0" to "p2" and index
    // 3 ends the list. The text is written into a buffer supplied by the caller.
    auto three = [](long index, void *, char *text, void **data) -> long {
        if (index >= 3)
            return 0;
        std::snprintf(text, 512, "p%ld", index);
        *data = index == 1 ? &payload : nullptr;
        return 1;
    };
    jmenu_enumerate_data(m, c, nullptr, three, nullptr, table);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"p0", "p1", "p2"}));
    // Three items but one table entry: only index 1 supplied data, and items with null data are
    // not recorded.
    EXPECT_EQ(hashtab_getsize(table), 1);
    auto none = [](long, void *, char *, void **) -> long { return 0; };
    jmenu_enumerate_data(m, c, nullptr, none, nullptr, nullptr);
    EXPECT_TRUE(texts(m).empty());
    object_free(table);
    object_free(m);
    delete f->names;
    object_free(f);
}

// A filler whose "owner" answers the enumeration itself.
struct delegating_filler {
    t_object ob;
    void *obex;
    t_object *owner;
};

// The bound object has no "fill" method of its own, only an "owner" attribute. The items can
// therefore come only from the object that attribute points to.
TEST_F(jmenu_enum_test, a_fillers_owner_fills_in_its_place)
{
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("enum_delegating_filler", nullptr, nullptr, sizeof(delegating_filler), nullptr, 0, 0);
        class_obexoffset_set(c, offsetof(delegating_filler, obex));
        // Publishes the struct field as an attribute named "owner", which lets the enumeration
        // find it by name without knowing this class.
        class_addattr(c, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(delegating_filler, owner)));
        class_register(gensym("nobox"), c);
    }
    filler *real = filler_new({"from owner"});
    auto *front = static_cast<delegating_filler *>(object_alloc(c));
    front->owner = &real->ob;
    name_binding bound("e_front", front);
    t_jcommand *cmd = enumerated("e_front_cmd", "e_front");
    t_jmenu *m = menu("e_front_menu");
    jmenu_add(m, cmd);
    EXPECT_EQ(texts(m), std::vector<std::string>{"from owner"});
    // The owner is asked once, not once for itself and again on behalf of the front object.
    EXPECT_EQ(real->calls, 1);
    object_free(m);
    object_free(front);
    delete real->names;
    object_free(real);
}

// Adds a folder tree on disk: A holds a patch, a hidden file, B with a patch of its own and an
// empty C, while H holds nothing but a hidden file.
class folder_walk_test : public jmenu_enum_test {
protected:
    void SetUp() override
    {
        // The base setup must run first, since folder_id below needs a running kernel.
        jmenu_enum_test::SetUp();
        zov_test::write_file(root / "A/x.zovpat", "{}");
        zov_test::write_file(root / "A/.hidden.txt", "h");
        zov_test::write_file(root / "A/B/y.zovpat", "{}");
        // An empty folder, there to show that it yields no submenu.
        std::filesystem::create_directories(root / "A/C");
        zov_test::write_file(root / "H/.only", "h");
        folder = zov_test::folder_id(root / "A");
    }

    zov_test::temp_folder root;
    short folder = 0;
};

TEST_F(folder_walk_test, files_and_subfolders_become_items_and_submenus)
{
    t_jcommand *c = enumerated("e_walk", "e_nobody");
    t_jmenu *m = menu("e_walk_menu");
    hashtab *table = hashtab_new(0);
    // Flag 0x1 brings in subfolders. The table collects the files behind the items, so they can be
    // looked up after the walk.
    jmenu_enumerate_path(m, c, folder, 0x1 | 0x2, nullptr, TYPELIST_ZOVFILES, table, gensym("t"));
    EXPECT_EQ(texts(m), (std::vector<std::string>{"B", "x"}));
    t_jmenuitem *sub = (*m->items)[0];
    ASSERT_EQ(sub->kind, JMENUITEM_SUBMENU);
    EXPECT_EQ(texts(sub->submenu), std::vector<std::string>{"y"});
    // The flags pass down to the submenu, 0x1 and 0x2 together being 0x3.
    EXPECT_EQ(sub->submenu->flags, 0x3);

    uint32_t type = 0;
    char name[MAX_PATH_CHARS] = "";
    short where = 0;
    // The item reads "x", but the table gives back the full file name and its folder.
    EXPECT_EQ(jmenu_enumerate_getfile(table, (*m->items)[1]->cmdid, &type, name, &where, nullptr), ERR_NONE);
    EXPECT_STREQ(name, "x.zovpat");
    EXPECT_EQ(where, folder);
    // This file lies in B, one level down, so the walk must have entered nested files in the same
    // table.
    EXPECT_EQ(jmenu_enumerate_getfilebyname(table, gensym("y.zovpat"), &type, name, &where, nullptr), ERR_NONE);
    EXPECT_STREQ(name, "y.zovpat");
    EXPECT_EQ(jmenu_enumerate_getfilebyname(table, gensym("none"), &type, name, &where, nullptr), ERR_FAILED);

    // Without the folder flag subfolders are left out; 0x4 marks every file.
    jmenu_enumerate_path(m, c, folder, 0x4, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(texts(m), std::vector<std::string>{"x.zovpat..."});
    jmenu_enumerate_path(m, c, zov_test::folder_id(root / "H"), 0, nullptr, 0, nullptr, nullptr);
    // The hidden file is skipped even with no type list, which leaves the menu empty after the
    // previous items are removed.
    EXPECT_TRUE(texts(m).empty());
    object_free(table);
    object_free(m);
}

// Checks that a change notice for a watched folder makes the command enumerate again.
TEST_F(folder_walk_test, a_watched_folder_rebuilds_its_command)
{
    // A function in a local struct cannot use the test's local variables, so the folder id is
    // handed to it through a static that is set on each run.
    static short watched = 0;
    watched = folder;
    struct walker {
        static void fill(filler *x, t_jmenu *menu, t_jcommand *command)
        {
            ++x->calls;
            // Flags of 0 leave out subfolders, so B does not appear in the expected texts.
            jmenu_enumerate_path(menu, command, watched, 0, nullptr, 0, nullptr, nullptr);
        }
    };
    static t_class *c = nullptr;
    if (!c) {
        c = class_new("enum_folder_filler", nullptr, nullptr, sizeof(filler), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(walker::fill), "fill", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    auto *f = static_cast<filler *>(object_alloc(c));
    f->names = new std::vector<std::string>;
    name_binding bound("e_watch_filler", f);
    t_jcommand *cmd = enumerated("e_watch", "e_watch_filler");
    t_jmenu *m = menu("e_watch_menu");
    jmenu_add(m, cmd);
    EXPECT_EQ(texts(m), std::vector<std::string>{"x.zovpat"});

    jcommand_watchpath(cmd, folder, 0);
    EXPECT_EQ(jcommand_iswatchingpath(cmd, folder), 1);
    EXPECT_EQ(jcommand_iswatchingpath(cmd, static_cast<short>(folder + 1)), 0);
    zov_test::write_file(root / "A/w.zovpat", "{}");
    // Sends the notice by hand to the command's first watcher, so the test does not depend on when
    // the system reports the new file.
    object_method(cmd->watchers->front(), gensym("filechanged"), gensym(""), static_cast<t_atom_long>(folder));
    EXPECT_EQ(texts(m), (std::vector<std::string>{"w.zovpat", "x.zovpat"}));
    // One call came from adding the command and one from the notice.
    EXPECT_EQ(f->calls, 2);
    object_free(m);
    delete f->names;
    object_free(f);
}

// The link A/B/loop points back to A. Following it would lead through A, B and loop again without
// end.
TEST_F(folder_walk_test, a_link_back_to_an_enclosing_folder_is_not_followed)
{
    std::filesystem::create_directory_symlink(root / "A", root / "A/B/loop");
    t_jcommand *c = enumerated("e_loop", "e_nobody");
    t_jmenu *m = menu("e_loop_menu");
    jmenu_enumerate_path(m, c, folder, 0x1, nullptr, 0, nullptr, gensym("loop"));
    EXPECT_EQ(texts(m), (std::vector<std::string>{"B", "x.zovpat"}));
    // The link is left out altogether: B's submenu holds its file and no item named "loop".
    EXPECT_EQ(texts((*m->items)[0]->submenu), std::vector<std::string>{"y.zovpat"});
    object_free(m);
}

}
