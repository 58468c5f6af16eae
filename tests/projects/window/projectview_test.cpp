// The "projectview" box over a real project: headers and rows, the filter,
// sort orders, row heights, the delete key, the empty view's "+" and the
// model attribute; a picture of the tree is written for a person to see.
#include "projects/window/projectview.h"
#include "projects/window/projectview_component.h"
#include "ui/dragdrop/jdrag.h"

#include "projects/project/project_record.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/projects/project/project_fixture.h"
#include "tests/ui/sidebars/gui/sidebar_fixture.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jmenu.h"
#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/sysmem.h"
#include "zov/jgraphics.h"
#include "zov/path.h"
#include "support/log_files.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Builds a projectview box on a patcher, points its model at a project written to a temporary
// folder, and inspects the component the box hands to a view. Tests usually fill the project with
// item() and then call show(), which sets the model before it announces the view, so the tree is
// built over the finished project. rows() flattens that tree into indented names for comparison,
// while other tests work on the tree items directly or on painted pixels. Row height is shared
// between boxes and has to be put back after each test.
class ProjectView : public project_test {
protected:
    static void SetUpTestSuite()
    {
        project_test::SetUpTestSuite();
        sidebar_suite_init();
        projectview_initclass();
        // Kind icons, found once per program through the search path: a
        // red patcher and a blue plain file.
        static temp_folder icons;
        // The folder is static because the search path goes on referring to it after this function
        // returns.
        std::filesystem::create_directories(icons / "interfaces/fileicons");
        write_icon(icons / "interfaces/fileicons", "patcher_icon.png", t_jrgba{1, 0, 0, 1});
        write_icon(icons / "interfaces/fileicons", "file_icon.png", t_jrgba{0, 0, 1, 1});
        path_build(&path_searchlist, folder_id(icons / "interfaces"), 0);
    }
    // Writes a 16 by 16 PNG of one flat colour, so a single pixel read from a painted row is
    // enough to tell which icon was drawn.
    static void write_icon(const std::string &folder, const char *name, t_jrgba colour)
    {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                jgraphics_image_surface_set_pixel(s, x, y, colour);
        EXPECT_EQ(jgraphics_image_surface_writepng(s, name, folder_id(folder), 72), ERR_NONE);
        jgraphics_surface_destroy(s);
    }
    // Prepares the patcher, the view and the project but no box: each test makes its own, after
    // adding the items it wants to see.
    void SetUp() override
    {
        project_test::SetUp();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        view = component_view_new();
        file("Song Project/Song.zovproj", "{\"autoorganize\": 0}");
        x = make("Song", folder("Song Project"));
    }
    void TearDown() override
    {
        // Must come before the box is freed, since the height is changed by a message to a box. It
        // is sent after each test, and a box is made for it if the test ended before making one.
        object_method(box_size_reset(), gensym("size"), 24.0);
        object_free(box);
        box = nullptr;
        delete view->component;
        object_free(view);
        object_free(patcher);
        project_test::TearDown();
    }
    // A box whose "size" puts the shared height back.
    t_object *box_size_reset() { return box ? box : make_box(); }
    t_object *make_box()
    {
        t_dictionary *d = dictionary_new();
        // The reference flag keeps the patcher out of the dictionary's ownership; without it,
        // freeing the dictionary below would free the patcher as well.
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        box = static_cast<t_object *>(object_new_typed(_sym_box, gensym("projectview"), 1, &a));
        object_free(d);
        return box;
    }
    // Makes the box, gives it the project and then announces the view, in that order. The box
    // answers by storing its component in the view, where it is picked up and given a size of 260
    // by height, as no window does that here.
    ProjectViewComponent &show(int height = 240)
    {
        make_box();
        t_atom m;
        atom_setobj(&m, x);
        object_attr_setvalueof(box, gensym("model"), 1, &m);
        object_method(box, gensym("newpatcherview"), view);
        auto *c = dynamic_cast<ProjectViewComponent *>(view->component);
        EXPECT_NE(c, nullptr);
        c->setBounds(0, 0, 260, height);
        return *c;
    }
    // Adds an item whose kind is worked out from its file name. With isexplicit 0 it stands for a
    // dependency, and the caller then sets dependents on the returned dataspec to name the
    // patchers that use it. That has to happen before show().
    t_dataspec *item(const char *name, long isexplicit = 1)
    {
        t_symbol *kind = nullptr;
        filekind_getname_fromfilename(name, 0, &kind);
        t_dataspec *d = project_create_dataspec(x, gensym(name), kind, isexplicit, 1, 0, 0);
        EXPECT_EQ(project_add_dataspec(x, d), 0);
        return d;
    }
    // Every shown row, indented by depth: "Patchers", " a.zovpat", "  child.txt".
    std::vector<std::string> rows(ProjectViewComponent &c)
    {
        std::vector<std::string> out;
        juce::TreeViewItem *root = c.getRoot();
        // A std::function, because the walk calls itself. Each row is pushed before its children,
        // so a child directly follows its parent: depth 2 puts two spaces before the name.
        std::function<void(juce::TreeViewItem *, int)> walk = [&](juce::TreeViewItem *it, int depth) {
            for (int i = 0; i < it->getNumSubItems(); ++i) {
                juce::TreeViewItem *sub = it->getSubItem(i);
                out.push_back(std::string(static_cast<size_t>(depth), ' ') + text_of(c, sub, depth));
                walk(sub, depth + 1);
            }
        };
        walk(root, 0);
        return out;
    }
    // A row's name; a header's name from the category of its first row.
    std::string text_of(ProjectViewComponent &c, juce::TreeViewItem *it, int)
    {
        // The tree items do not give their names here, so each one is selected in turn and the
        // component asked what is selected. Notifications are off so that looking at a row sets
        // nothing else going. The selection is cleared again afterwards, so a test must make its
        // own selection after calling rows().
        it->setSelected(true, true, juce::dontSendNotification);
        t_symbol *cat = nullptr, *name = nullptr;
        const bool isrow = c.getSelection(&cat, &name);
        it->setSelected(false, true, juce::dontSendNotification);
        if (isrow)
            return name->s_name;
        // getSelection refused, so this is a header. Its first row is selected instead to learn
        // the category, and the project turns that into the header's text.
        juce::TreeViewItem *first = it->getSubItem(0);
        if (!first)
            return "?";
        first->setSelected(true, true, juce::dontSendNotification);
        c.getSelection(&cat, &name);
        first->setSelected(false, true, juce::dontSendNotification);
        // Starts empty, so a project that writes nothing gives an empty name and not stray bytes.
        char text[256] = "";
        object_method(x, gensym("getcategoryheadername"), cat, text);
        return text;
    }

    t_project *x = nullptr;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    component_view *view = nullptr;
};

TEST_F(ProjectView, categories_with_items_get_headers_and_patchers_their_dependencies)
{
    item("main.zovpat");
    item("clip.wav");
    t_dataspec *dep = item("abc.txt", 0);
    // The set names the patchers that use the file. This places abc.txt below main.zovpat and
    // keeps it out of "Other", where clip.wav goes.
    dep->dependents = new std::set<t_symbol *>{gensym("main.zovpat")};
    ProjectViewComponent &c = show();
    EXPECT_EQ(rows(c), (std::vector<std::string>{"Patchers", " main.zovpat", "  abc.txt", "Other", " clip.wav"}));
    // The tree lays its rows out on the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    const juce::Image picture = picture_on_white(c);
    write_png(picture, golden_output_folder() / "projectview-tree.png");
    // Headers are 24 high, so y 12 is the middle of the first one. The picture starts out white,
    // so another colour there means the header was painted.
    EXPECT_NE(picture.getPixelAt(100, 12), juce::Colours::white) << "the first header is drawn";
}

TEST_F(ProjectView, the_filter_ignores_case_and_spaces_and_keeps_patchers_with_matching_children)
{
    item("AbC.zovpat");
    item("main.zovpat");
    item("notes.txt");
    t_dataspec *dep = item("abc.txt", 0);
    dep->dependents = new std::set<t_symbol *>{gensym("main.zovpat")};
    ProjectViewComponent &c = show();
    // Without its space and in lower case the filter is "abc". AbC.zovpat matches by itself,
    // main.zovpat stays because its child abc.txt matches, and notes.txt goes together with its
    // header.
    object_attr_setsym(box, gensym("filtertext"), gensym("ab c"));
    EXPECT_EQ(rows(c), (std::vector<std::string>{"Patchers", " AbC.zovpat", " main.zovpat", "  abc.txt"}));
}

TEST_F(ProjectView, descending_order_sorts_items_and_leaves_children_ascending)
{
    // The capital C tells the two orders apart: ignoring case, descending gives C, b, a, while
    // comparing bytes would give b, a, C.
    for (const char *n : {"b.zovpat", "C.zovpat", "a.zovpat"})
        item(n);
    // Added as z then y, so finding y first shows that the children were sorted and not left in
    // the order they were added.
    for (const char *n : {"z.txt", "y.txt"})
        item(n, 0)->dependents = new std::set<t_symbol *>{gensym("b.zovpat")};
    object_attr_setlong(x, gensym("sortmode"), 2);
    ProjectViewComponent &c = show();
    EXPECT_EQ(rows(c),
              (std::vector<std::string>{"Patchers", " C.zovpat", " b.zovpat", "  y.txt", "  z.txt", " a.zovpat"}));
}

TEST_F(ProjectView, size_sets_item_rows_and_leaves_headers_at_24)
{
    item("a.zovpat");
    ProjectViewComponent &c = show();
    object_method(box, gensym("size"), 30.0);
    juce::TreeViewItem *header = c.getRoot()->getSubItem(0);
    EXPECT_EQ(header->getItemHeight(), 24);
    EXPECT_EQ(header->getSubItem(0)->getItemHeight(), 30);
}

TEST_F(ProjectView, delete_removes_the_selected_item_and_does_nothing_on_a_header)
{
    item("a.zovpat");
    item("b.zovpat");
    ProjectViewComponent &c = show();
    juce::TreeViewItem *header = c.getRoot()->getSubItem(0);
    // Selected with notification, unlike in text_of, as a user's click would be.
    header->setSelected(true, true);
    c.keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    // Category 0 is the patchers; both are still there after the key on the header.
    EXPECT_EQ(project_category_items(x, 0).size(), 2u);
    // The first row is a.zovpat, so b.zovpat must be the one left.
    header->getSubItem(0)->setSelected(true, true);
    c.keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey));
    ASSERT_EQ(project_category_items(x, 0).size(), 1u);
    EXPECT_EQ(project_category_items(x, 0)[0]->name, gensym("b.zovpat"));
}

TEST_F(ProjectView, an_empty_project_shows_a_big_plus_when_there_is_room)
{
    ProjectViewComponent &c = show(120);
    const juce::Image tall = picture_on_white(c);
    write_png(tall, golden_output_folder() / "projectview-empty.png");
    // Counts every pixel that is not white. More than 100 of them means a real shape and not a few
    // stray dots.
    int marked = 0;
    for (int y = 0; y < tall.getHeight(); ++y)
        for (int x = 0; x < tall.getWidth(); ++x)
            marked += tall.getPixelAt(x, y) != juce::Colours::white;
    EXPECT_GT(marked, 100) << "the plus";
    // The same component at a height of 20 has no room for the plus and must leave the picture
    // wholly white.
    c.setBounds(0, 0, 260, 20);
    const juce::Image low = picture_on_white(c);
    marked = 0;
    for (int y = 0; y < low.getHeight(); ++y)
        for (int x = 0; x < low.getWidth(); ++x)
            marked += low.getPixelAt(x, y) != juce::Colours::white;
    EXPECT_EQ(marked, 0);
}

TEST_F(ProjectView, files_dropped_on_a_header_are_added_and_explicit_items_drag_out)
{
    jdrag_initclass();
    item("a.zovpat");
    item("dep.txt", 0)->dependents = new std::set<t_symbol *>{gensym("a.zovpat")};
    // The file lies outside the project's folder, as one dragged in from elsewhere would.
    file("outside/b.zovpat", "{}");
    ProjectViewComponent &c = show();
    juce::TreeViewItem *header = c.getRoot()->getSubItem(0);
    const juce::StringArray files{juce::String((home / "outside/b.zovpat").c_str())};
    EXPECT_TRUE(header->isInterestedInFileDrag(files));
    EXPECT_FALSE(header->isInterestedInFileDrag(juce::StringArray{juce::String((home / "outside/x.txt").c_str())}))
        << "not a patcher";
    // Index 0 means before the first row, so b.zovpat goes ahead of a.zovpat.
    header->filesDropped(files, 0);
    EXPECT_EQ(project_category_items(x, 0).size(), 2u);
    EXPECT_EQ(project_category_items(x, 0)[0]->name, gensym("b.zovpat")) << "inserted before the row at the index";
    // The rebuild waits for the message loop. The header fetched earlier belongs to the old tree,
    // so the checks below start again from the root.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(c.getRoot()->getSubItem(0)->getNumSubItems(), 2) << "the tree is rebuilt after the drop";
    // With b.zovpat first, index 1 is a.zovpat, the row that has dep.txt below it.
    juce::TreeViewItem *row = c.getRoot()->getSubItem(0)->getSubItem(1);
    EXPECT_FALSE(row->getDragSourceDescription().isVoid()) << "an explicit item drags out";
    EXPECT_EQ(object_attr_getsym(box, gensym("dragrole")), gensym("patcher"));
    EXPECT_TRUE(row->getSubItem(0)->getDragSourceDescription().isVoid()) << "an implicit one does not";
}

// A view that takes the component and records the menus it is asked to pop up.
struct menu_view {
    // The object header has to come first, so that a pointer to the struct also serves as a
    // t_object pointer.
    t_object ob;
    juce::Component *component;
    long popups;
};

// The box answers "newpatcherview" by sending its component here, which is how the test gets hold
// of it.
void menu_view_setcontained(menu_view *v, t_object *, juce::Component *c)
{
    v->component = c;
}

// Only counts. No menu opens, so the test never waits for someone to choose from it.
void menu_view_popupmenu(menu_view *v, t_jmenu *, t_ptr_int, t_ptr_int)
{
    ++v->popups;
}

TEST_F(ProjectView, a_popup_click_on_a_header_offers_the_add_menu)
{
    static t_class *k = [] {
        t_class *c = class_new("projviewtestmenuview", nullptr, nullptr, sizeof(menu_view), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(menu_view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(menu_view_popupmenu), "popupmenu", ATOM_PRIVATE, 0);
        return c;
    }();
    // The menu is looked up by name, and a bare one is registered only if nothing holds that name
    // yet.
    if (!jmenu_lookup(gensym("addprojectitem")))
        jmenu_new(gensym("addprojectitem"), gensym("addprojectitem"), nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, 0, 0, 0, nullptr);
    item("a.zovpat");
    make_box();
    t_atom m;
    atom_setobj(&m, x);
    object_attr_setvalueof(box, gensym("model"), 1, &m);
    auto *v = static_cast<menu_view *>(object_alloc(k));
    // Cleared by hand before the box is told of the view, so a box that hands over nothing is
    // caught by the assertion below.
    v->component = nullptr;
    v->popups = 0;
    object_method(box, gensym("newpatcherview"), v);
    auto *c = dynamic_cast<ProjectViewComponent *>(v->component);
    ASSERT_NE(c, nullptr);
    c->setBounds(0, 0, 260, 200);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // Builds a single click without a drag at x 100 in the tree's coordinates; y 12 falls on the
    // first header. The right button is what makes it a popup click.
    auto click = [&](int y, bool popup) {
        const juce::ModifierKeys mods = popup ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys();
        juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float>(100.0f, float(y)),
                           mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c->getTree(), &c->getTree(), juce::Time::getCurrentTime(),
                           juce::Point<float>(100.0f, float(y)), juce::Time::getCurrentTime(), 1, false);
        return e;
    };
    c->getRoot()->getSubItem(0)->itemClicked(click(12, true));
    EXPECT_EQ(v->popups, 1) << "on the header";
    c->getRoot()->getSubItem(0)->itemClicked(click(12, false));
    EXPECT_EQ(v->popups, 1) << "a plain click pops nothing up";
    // TearDown deletes only the component of the fixture's own view, so this one is deleted here,
    // while the box still exists.
    delete v->component;
    object_free(v);
}

TEST_F(ProjectView, the_model_takes_an_object_or_an_address_and_refuses_other_atoms)
{
    make_box();
    t_atom a;
    // The project's address as a plain integer is accepted as well as an object atom.
    atom_setlong(&a, static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(x)));
    EXPECT_EQ(object_attr_setvalueof(box, gensym("model"), 1, &a), ERR_NONE);
    EXPECT_EQ(object_attr_getobj(box, gensym("model")), &x->ob);
    atom_setsym(&a, gensym("nonsense"));
    EXPECT_NE(object_attr_setvalueof(box, gensym("model"), 1, &a), ERR_NONE);
    // The refused symbol must leave the earlier project in place.
    EXPECT_EQ(object_attr_getobj(box, gensym("model")), &x->ob);
}

TEST_F(ProjectView, item_rows_draw_their_kinds_icon_placed_and_faded_by_membership)
{
    item("main.zovpat");
    t_dataspec *dep = item("abc.txt", 0);
    dep->dependents = new std::set<t_symbol *>{gensym("main.zovpat")};
    ProjectViewComponent &c = show();
    // Also guards the getSubItem calls below, which need a patcher with one child.
    ASSERT_EQ(rows(c), (std::vector<std::string>{"Patchers", " main.zovpat", "  abc.txt"}));
    juce::TreeViewItem *mainrow = c.getRoot()->getSubItem(0)->getSubItem(0);
    struct row {
        juce::TreeViewItem *item;
        int iconx;      // where the icon starts
        bool red;       // the patcher's icon, else the plain file's
        int alpha;      // implicit items are faded
    };
    // A child's icon starts ten pixels further in, 36 against 26. Opacity 178 of 255 is about 0.7:
    // over a white row, faded blue would have red and green near 77 and blue 255.
    for (const row &r : {row{mainrow, 26, true, 255}, row{mainrow->getSubItem(0), 36, false, 178}}) {
        juce::Image picture(juce::Image::ARGB, 260, 24, true);
        {
            juce::Graphics g(picture);
            r.item->paintItem(g, 260, 24);
        }
        // Taken from the painted row itself, so the test does not depend on the theme's row
        // colour.
        const juce::Colour background = picture.getPixelAt(2, 12);
        const juce::Colour at = picture.getPixelAt(r.iconx + 8, 12);
        // The icon's colour over the row at the row's opacity.
        const juce::Colour expected =
            background.interpolatedWith(r.red ? juce::Colours::red : juce::Colours::blue, r.alpha / 255.0f);
        // Blending rounds, so each channel may be off by up to 3.
        EXPECT_NEAR(at.getRed(), expected.getRed(), 3) << r.iconx;
        EXPECT_NEAR(at.getGreen(), expected.getGreen(), 3) << r.iconx;
        EXPECT_NEAR(at.getBlue(), expected.getBlue(), 3) << r.iconx;
        // The icon at 26 covers columns 26 to 41: 25 and 42 must show the row, and 41 must not.
        EXPECT_EQ(picture.getPixelAt(r.iconx - 1, 12), background) << "nothing left of the icon";
        EXPECT_EQ(picture.getPixelAt(r.iconx + 16, 12), background) << "the icon is 16 across";
        EXPECT_NE(picture.getPixelAt(r.iconx + 15, 12), background);
    }
}

}
