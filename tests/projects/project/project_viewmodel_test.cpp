// What the project view asks the project: categories, items and flags,
// implicit children, drops and drags, the contextual menu and its actions.
#include "tests/projects/project/project_fixture.h"

#include "projects/project/project_record.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/jdrag.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/sysmem.h"

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
namespace fs = std::filesystem;

class ProjectViewModel : public project_test {
protected:
    static void SetUpTestSuite()
    {
        // The drag classes are registered once for the suite, before drag_of() can create any
        // object of them.
        project_test::SetUpTestSuite();
        jdrag_initclass();
        filedrag_initclass();
    }
    void TearDown() override
    {
        jdrag_new(); // frees the items the drag owns
        project_test::TearDown();
    }
    t_project *song(const std::vector<std::string> &files = {})
    {
        // The project file is written before the project is made and turns organising off, so the
        // files stay in the folder root where the tests put them. Each file contains its own name.
        file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
        for (const std::string &f : files)
            file("Song Project/" + f, f);
        return make("Song", folder("Song Project"));
    }
    // An item of the kind its name gives, whether its file exists or not.
    t_dataspec *item(t_project *x, const char *name, long isexplicit = 1)
    {
        t_symbol *kind = nullptr;
        // The kind follows from the extension and decides the category under which the item is
        // listed, for example "a.txt" under data.
        filekind_getname_fromfilename(name, 0, &kind);
        t_dataspec *d = project_create_dataspec(x, gensym(name), kind, isexplicit, 1, 0, 0);
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        return d;
    }
    std::vector<std::string> names(t_project *x, const char *category, const char *message = "getitemsforcategory")
    {
        long count = 0;
        t_atom *av = nullptr;
        std::vector<std::string> out;
        // These messages answer null on success. A failed call and an empty category both give an
        // empty list here.
        if (object_method(x, gensym(message), gensym(category), &count, &av) == nullptr)
            for (long i = 0; i < count; ++i)
                out.push_back(atom_getsym(av + i)->s_name);
        // The array belongs to the caller and is freed even if the call failed. The symbols in it
        // are not freed.
        if (av)
            sysmem_freeptr(av);
        return out;
    }
    std::vector<std::string> menu(t_project *x, const char *category, const char *name)
    {
        long count = 0;
        t_symbol **entries = nullptr;
        object_method(x, gensym("getcontextualmenu"), gensym(category), gensym(name), &count, &entries);
        std::vector<std::string> out;
        for (long i = 0; i < count; ++i)
            out.push_back(entries[i]->s_name);
        // Only the array of entries is released, as the entries themselves are symbols.
        if (entries)
            sysmem_freeptr(entries);
        return out;
    }
    // A drag of one file item of that role, coming from `from`.
    t_object *drag_of(const char *name, const char *role)
    {
        // Starting a new drag frees the items of the one before, so a test must be done with one
        // drag before it makes the next.
        t_object *drag = jdrag_new();
        jdrag_addsource(drag, filedrag_new(gensym("projtest"), gensym(name), gensym(role)), nullptr);
        return drag;
    }
    long accepts(t_project *x, const char *category, t_object *drag)
    {
        // A null category asks about the view as a whole. The position in the list is always
        // passed as null.
        return reinterpret_cast<t_ptr_int>(object_method(x, gensym("item_acceptsdrag"),
                                                         category ? gensym(category) : nullptr, nullptr, drag));
    }
    void drop(t_project *x, const char *category, const char *before, t_object *drag)
    {
        // before names the item in front of which the drop lands, and null gives no position.
        object_method(x, gensym("item_dragdrop"), gensym(category), before ? gensym(before) : nullptr, drag);
    }
};

TEST_F(ProjectViewModel, categories_are_six_references_with_capitalised_headers)
{
    t_project *x = song();
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getnumcategories"))), 6);
    const char *expected[] = {"Patchers", "Media", "Code", "Data", "Externals", "Other"};
    for (long i = 0; i < 6; ++i) {
        // The index itself travels in the pointer argument; it is not the address of a number.
        auto *cat = static_cast<t_symbol *>(object_method(x, gensym("getcategoryreference"), reinterpret_cast<void *>(i)));
        // The buffer starts as "x" so that a call that writes nothing can't pass for a right
        // answer.
        char text[256] = "x";
        object_method(x, gensym("getcategoryheadername"), cat, text);
        EXPECT_STREQ(text, expected[i]);
    }
}

TEST_F(ProjectViewModel, items_are_listed_with_their_flags_and_explicit_ones_apart)
{
    t_project *x = song({"a.txt", "b.txt"});
    // The files are already on disk at this point, and the cache has to know them before the
    // items' flags are asked for.
    project_pathcache_rebuild(x);
    item(x, "a.txt");
    item(x, "b.txt", 0);
    EXPECT_EQ(names(x, "data"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(names(x, "data", "getexplicititemsforcategory"), (std::vector<std::string>{"a.txt"}));
    EXPECT_TRUE(names(x, "media").empty());
    t_symbol *name = nullptr, *kind = nullptr;
    long flags = -1;
    // Here a result other than null means that the item was found, the reverse of the list
    // messages, where null means success.
    EXPECT_NE(object_method(x, gensym("getitemincategory"), gensym("data"), gensym("a.txt"), &name, &kind, &flags),
              nullptr);
    EXPECT_EQ(name, gensym("a.txt"));
    EXPECT_EQ(kind, gensym("textfile"));
    // Bit 2 says that the item is explicit. flags starts at -1, so an untouched value would fail
    // as well.
    EXPECT_EQ(flags, 2 | 4);
    EXPECT_EQ(object_method(x, gensym("getitemincategory"), gensym("data"), gensym("none.txt"), &name, &kind, &flags),
              nullptr);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getnumitemsforcategory"), gensym("nocategory"))), 0);
}

TEST_F(ProjectViewModel, only_patchers_have_implicit_children)
{
    t_project *x = song();
    t_dataspec *child = item(x, "child.txt", 0);
    // The child is needed by a patcher and by an audio file. Only the question about the patcher
    // may list it, which shows that the category asked for decides and not the dependents alone.
    child->dependents = new std::set<t_symbol *>{gensym("main.zovpat"), gensym("clip.wav")};
    long count = -1;
    t_atom *av = nullptr;
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getimplicititemsforcategoryitem"), gensym("patchers"),
                                                        gensym("main.zovpat"), &count, &av)),
              0);
    ASSERT_EQ(count, 1);
    auto *ref = static_cast<t_project_itemref *>(atom_getobj(av));
    EXPECT_EQ(ref->category, gensym("data"));
    EXPECT_EQ(ref->name, gensym("child.txt"));
    // The caller owns both the reference and the array that holds it, so each is freed by itself.
    sysmem_freeptr(ref);
    sysmem_freeptr(av);
    // For an item that is no patcher the answer is -1, and count is reset from the 1 of the call
    // before to 0.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getimplicititemsforcategoryitem"), gensym("media"),
                                                        gensym("clip.wav"), &count, &av)),
              -1);
    EXPECT_EQ(count, 0);
}

TEST_F(ProjectViewModel, dropped_files_are_added_and_checked_by_kind)
{
    t_project *x = song();
    file("outside/notes.txt", "n");
    file("outside/main.zovpat", "{}");
    t_atom paths[2];
    atom_setsym(paths, gensym(disk(home / "outside/notes.txt").c_str()));
    atom_setsym(paths + 1, gensym(disk(home / "outside/main.zovpat").c_str()));
    // The count of paths travels in the pointer argument. With 1 only notes.txt is looked at and
    // data accepts it; with 2 the patcher is included, and one unfitting file refuses the whole
    // drop.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("candropfiles"), gensym("data"), nullptr,
                                                        reinterpret_cast<void *>(1), paths)),
              1);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("candropfiles"), gensym("data"), nullptr,
                                                        reinterpret_cast<void *>(2), paths)),
              0)
        << "a patcher does not belong in data";
    // The drop itself is less strict than the check: it takes both files and lists each under the
    // category of its kind, so the patcher dropped on data ends up in patchers.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(
                  object_method(x, gensym("dropfiles"), gensym("data"), nullptr, reinterpret_cast<void *>(2), paths)),
              1);
    EXPECT_EQ(names(x, "data"), (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(names(x, "patchers"), (std::vector<std::string>{"main.zovpat"}));
}

TEST_F(ProjectViewModel, drags_reorder_in_manual_order_and_replace_items_of_the_same_name)
{
    t_project *x = song();
    for (const char *n : {"a.zovpat", "b.zovpat", "c.zovpat", "foo.zovpat"})
        item(x, n);
    // A drag inside the view: its first item is the view's.
    t_object *inside = drag_of("a.zovpat", "patcher");
    // The project recognises a drag from its own view by the drag's first item, so the test makes
    // that item the view.
    x->view = jdrag_getobject(inside, 0);
    EXPECT_EQ(accepts(x, "patchers", inside), 1);
    // The list is a, b, c, foo. Taking a out moves foo from position 3 to 2, and a is put in at 2,
    // in front of foo.
    drop(x, "patchers", "foo.zovpat", inside);
    EXPECT_EQ(names(x, "patchers"), (std::vector<std::string>{"b.zovpat", "c.zovpat", "a.zovpat", "foo.zovpat"}))
        << "from 0 to before 3 leaves it at 2";
    object_attr_setlong(x, gensym("sortmode"), 1);
    EXPECT_EQ(accepts(x, "patchers", inside), 0) << "no reordering in ascending order";
    // Without a view the next drag counts as coming from elsewhere, which adds items and doesn't
    // reorder them, so the sort mode no longer matters.
    x->view = nullptr;
    t_object *browser = drag_of("Foo.zovpat", "patcher");
    EXPECT_EQ(accepts(x, "patchers", browser), 1) << "drags from elsewhere are still accepted";
    EXPECT_EQ(accepts(x, "media", browser), 0);
    EXPECT_EQ(accepts(x, nullptr, browser), 1);
    // "Foo.zovpat" matches "foo.zovpat" although the case differs. It takes over that item's
    // place, so the list keeps four entries.
    drop(x, "patchers", nullptr, browser);
    EXPECT_EQ(names(x, "patchers"), (std::vector<std::string>{"b.zovpat", "c.zovpat", "a.zovpat", "Foo.zovpat"}));
}

TEST_F(ProjectViewModel, the_contextual_menu_follows_the_item)
{
    t_project *x = song({"own.txt", "main.zovpat"});
    project_pathcache_rebuild(x);
    item(x, "own.txt");
    item(x, "main.zovpat");
    // No file is written for this name, so the item is missing on disk and gets the short menu.
    item(x, "gone.txt");
    t_dataspec *implicit = item(x, "dep.txt", 0);
    // An entry that starts with "(" is shown disabled, and "-" is a separator. A text file can't
    // be opened on project load, so that entry is disabled here and enabled for the patcher below.
    EXPECT_EQ(menu(x, "data", "own.txt"),
              (std::vector<std::string>{"Open", "Reveal in Finder", "-", "Remove From Project",
                                        "(Open on Project Load", "(Use Global Version",
                                        "(Copy to Project Folder, Overwriting Existing", "(Update Dependencies"}));
    EXPECT_EQ(menu(x, "patchers", "main.zovpat")[4], "Open on Project Load");
    EXPECT_EQ(menu(x, "patchers", "main.zovpat")[7], "Update Dependencies");
    EXPECT_EQ(menu(x, "data", "gone.txt"),
              (std::vector<std::string>{"(Open", "(Reveal in Finder", "-", "Remove From Project"}));
    // The number is a position counted from 0 in the menu of that very item. Position 3 is "Remove
    // From Project" for an explicit item but "Include in Project" for an implicit one such as
    // dep.txt.
    object_method(x, gensym("contextualmenuresult"), gensym("data"), gensym("dep.txt"), reinterpret_cast<void *>(3));
    EXPECT_EQ(project_dataspec_flags(implicit) & 2, 2) << "Include in Project";
    EXPECT_TRUE(fs::exists(home / "Song Project/own.txt"));
    // Position 4 is "Open on Project Load", which sets bit 1 of the flags.
    object_method(x, gensym("contextualmenuresult"), gensym("patchers"), gensym("main.zovpat"),
                  reinterpret_cast<void *>(4));
    EXPECT_EQ(project_dataspec_flags(project_spec_from_cat_item_impl(x, gensym("patchers"), gensym("main.zovpat"), 0)) & 1,
              1)
        << "now opened on project load";
    // The same position 3 as for dep.txt, but own.txt is explicit, so this time the item is
    // removed and the lookup then answers null.
    object_method(x, gensym("contextualmenuresult"), gensym("data"), gensym("own.txt"), reinterpret_cast<void *>(3));
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("own.txt"), 0), nullptr);
    char *path = nullptr;
    object_method(x, gensym("getitempathname"), gensym("data"), gensym("gone.txt"), &path);
    // A missing item has no full path to give, so the answer is its bare name.
    EXPECT_STREQ(path, "gone.txt");
}

}

namespace {

// A details box stand-in: escapes "<" and keeps what it is given.
struct details_box {
    // The object header must be the first member, as the box is handed around as a t_object
    // pointer. shown points to a string owned by the test, which must outlive the box.
    t_object ob;
    t_object *listener;
    t_symbol *listenermessage;
    t_symbol *text;
    std::string *shown;
};

void details_escapedtext(details_box *, const char *in, char **out)
{
    // Only the less-than sign is replaced, so the greater-than sign in a name like that of the
    // main patcher stays as it is. The result is allocated with sysmem_newptr, with one byte more
    // for the final zero, and is handed over to the caller.
    std::string e;
    for (const char *c = in; *c; ++c)
        e += *c == '<' ? std::string("&lt;") : std::string(1, *c);
    *out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(e.size() + 1)));
    std::memcpy(*out, e.c_str(), e.size() + 1);
}

// Despite the message name the text replaces what was there, so the string holds just the last
// description and can be compared in full.
void details_prepend2(details_box *x, const char *text)
{
    *x->shown = text;
}

t_object *details_new(std::string *shown)
{
    // The static makes the class on the first call only, so a second box would reuse it and not
    // register the name again.
    static t_class *c = [] {
        t_class *k = class_new("projtestdetails", nullptr, nullptr, sizeof(details_box), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(details_escapedtext), "escapedtext", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(details_prepend2), "prepend2", ATOM_PRIVATE, 0);
        // The attributes map straight onto the fields by their offsets, so what the project sets
        // by name can be read back by name in the test.
        class_addattr(k, attr_offset_new("listener", gensym("object"), 0, nullptr, nullptr, offsetof(details_box, listener)));
        class_addattr(k, attr_offset_new("listenermessage", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(details_box, listenermessage)));
        class_addattr(k, attr_offset_new("text", gensym("symbol"), 0, nullptr, nullptr, offsetof(details_box, text)));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<details_box *>(object_alloc(c));
    x->shown = shown;
    return &x->ob;
}

TEST_F(ProjectViewModel, the_details_pane_describes_the_selected_item_or_header)
{
    t_project *x = song({"<main>.zovpat"});
    project_pathcache_rebuild(x);
    t_dataspec *main = item(x, "<main>.zovpat");
    main->toplevel = 1;
    // dep.txt is implicit and has no file, so its description covers the missing path and the link
    // to its parents, while the main patcher covers the existing one.
    t_dataspec *dep = item(x, "dep.txt", 0);
    dep->dependents = new std::set<t_symbol *>{gensym("<main>.zovpat")};
    std::string shown;
    t_object *box = details_new(&shown);
    x->detailsbox = box;
    // Selecting a header shows just the category name. It also has the box send its link clicks to
    // the project, as the listener and its message show.
    object_method(x, gensym("headeritemselected"), gensym("patchers"));
    EXPECT_EQ(shown, "patchers");
    EXPECT_EQ(object_attr_getobj(box, gensym("listener")), &x->ob);
    EXPECT_EQ(object_attr_getsym(box, gensym("listenermessage")), gensym("linkaction"));
    object_method(x, gensym("categoryitemselected"), gensym("patchers"), gensym("<main>.zovpat"));
    // Searching backwards from position 0 can only match at the very start, so this compares a
    // prefix. The path after it depends on where the home folder lies.
    EXPECT_EQ(shown.rfind("<b>&lt;main>.zovpat</b><br />Kind: <i>patcher</i><br />Path: <i>", 0), 0u) << shown;
    EXPECT_NE(shown.find("(project folder)<br />"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Is opened on project load<br />"), std::string::npos) << shown;
    object_method(x, gensym("categoryitemselected"), gensym("data"), gensym("dep.txt"));
    EXPECT_EQ(shown, "<b>dep.txt</b><br />Kind: <i>textfile</i><br />Path: <i><b>missing</b></i><br />"
                     "<i>Implicit</i> dependency [<showparents>show parent(s)</showparents>]<br />");
    // The project must let go of the box before it is freed, or it would keep a pointer to a dead
    // object.
    x->detailsbox = nullptr;
    object_free(box);
}

}
