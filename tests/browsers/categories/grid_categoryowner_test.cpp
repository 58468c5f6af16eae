// The video, image and snippet owners through the query model: listings by
// tab, search text, built-in content and code kind, their tabs, details,
// drag names, pictures, the snippet's removal and the video's thumbnails
// and moving preview over a test movie class.
#include "browsers/categories/grid_categoryowner.h"

#include "browsers/search/collection.h"
#include "app/prefs/preferences.h"
#include "browsers/window/photogrid.h"
#include "browsers/window/photogrid_component.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "owner_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "ui/newobj/jnewobj.h"
#include "zov/jbox.h"
#include "zov/attr.h"
#include "zov/jgraphics.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/utils.h"
#include "zov/sysmem.h"
#include "zov/zovcache.h"

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using zov_test::texts;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A stand-in for the movie box: keeps what the owner sets and counts reads.
struct test_movie {
    // The header has to come first, as the runtime treats the movie as a t_object.
    t_object ob;
    // These are exposed as long attributes at their offsets by movie_initclass, so a field's type
    // may not change without changing its attribute.
    long playing, duration, time, adapt, autostart, loop, vol, output_texture;
    long dim[2], movie_dim[2];
    double position;
    t_symbol *out_name, *engine;
    // Counters of calls received. They are no attributes, so the owner cannot set them and a test
    // can rely on them.
    long reads, frames, starts, stops;
};

// The movie made last. It is not cleared when that movie is freed, so read it after the current
// owner has handled "results_customize".
test_movie *s_movie = nullptr;

// The owner creates its movie by class name, so this is where a test gets hold of it. The size of
// 640 x 480 is the source of the preview size expected later, and the nonzero duration makes the
// movie count as playable.
void *movie_new(t_symbol *, long, t_atom *)
{
    t_class *c = class_findbyname(S("box"), S("vdr.movie"));
    auto *x = static_cast<test_movie *>(object_alloc(c));
    x->duration = 1000;
    x->movie_dim[0] = 640;
    x->movie_dim[1] = 480;
    x->engine = S("pellix");
    s_movie = x;
    return x;
}

// Reading leaves the movie stopped, so a preview plays only if the owner also sends "start". The
// duration is not touched: a test that sets it to 0 still finds 0 after the next read.
void movie_read(test_movie *x, t_symbol *)
{
    ++x->reads;
    x->playing = 0;
}

void movie_start(test_movie *x)
{
    ++x->starts;
    x->playing = 1;
}

void movie_stop(test_movie *x)
{
    ++x->stops;
    x->playing = 0;
}

// Serves the messages "dispose" and "outputmatrix", which need an answer here but no effect.
void movie_nothing(test_movie *) {}

// Checks within the call that the thumbnail is asked for at 0.2, then returns an empty surface of
// the size requested. The surface passes to the caller, who destroys it.
t_jsurface *movie_frame(test_movie *x, t_symbol *, double *at, long w, long h)
{
    ++x->frames;
    EXPECT_DOUBLE_EQ(*at, 0.2);
    return jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
}

void movie_initclass()
{
    // Does nothing when the class is already there, so it may be called more than once.
    if (class_findbyname(S("box"), S("vdr.movie")))
        return;
    t_class *c = class_new("vdr.movie", fn_cast<method>(movie_new), nullptr, sizeof(test_movie), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(movie_read), "read", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(movie_start), "start", 0);
    class_addmethod(c, fn_cast<method>(movie_stop), "stop", 0);
    class_addmethod(c, fn_cast<method>(movie_nothing), "dispose", 0);
    class_addmethod(c, fn_cast<method>(movie_nothing), "outputmatrix", 0);
    class_addmethod(c, fn_cast<method>(movie_frame), "frameasjsurface", ATOM_PRIVATE, 0);
    // The first entry spells out std::pair because it fixes the element type of the list; the bare
    // braces after it could not do that by themselves.
    for (auto [name, off] : {std::pair{"playing", offsetof(test_movie, playing)},
                             {"duration", offsetof(test_movie, duration)}, {"time", offsetof(test_movie, time)},
                             {"adapt", offsetof(test_movie, adapt)}, {"autostart", offsetof(test_movie, autostart)},
                             {"loop", offsetof(test_movie, loop)}, {"vol", offsetof(test_movie, vol)},
                             {"output_texture", offsetof(test_movie, output_texture)}})
        class_addattr(c, attr_offset_new(name, _sym_long, 0, nullptr, nullptr, static_cast<long>(off)));
    class_addattr(c, attr_offset_array_new("dim", _sym_long, 2, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(test_movie, dim))));
    class_addattr(c, attr_offset_array_new("movie_dim", _sym_long, 2, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(test_movie, movie_dim))));
    class_addattr(c, attr_offset_new("position", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_movie, position))));
    class_addattr(c, attr_offset_new("out_name", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_movie, out_name))));
    class_addattr(c, attr_offset_new("engine", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_movie, engine))));
    // Registered in the "box" namespace, the one movie_new looks the class up in.
    class_register(S("box"), c);
}

// A browser that keeps what the owner's option rows ask of it.
struct option_browser {
    t_object ob;
    // A pointer to the fixture's list, not a list of its own: object_alloc hands out memory
    // without running C++ constructors, so a vector held by value would never be constructed.
    std::vector<std::string> *heard;
};

void browser_updatefiltertabs(option_browser *x)
{
    x->heard->push_back("updatefiltertabs");
}

void browser_sendquery(option_browser *x)
{
    x->heard->push_back("sendquery");
}

// Keeps four characters of the number so that it compares as text: 0.5 prints as "0.500000" and is
// kept as "0.50".
void browser_setgridsize(option_browser *x, double size)
{
    x->heard->push_back("setgridsize " + std::to_string(size).substr(0, 4));
}

// The class is made on the first call and the same pointer returned afterwards, so it is
// registered once.
t_class *option_browser_class()
{
    static t_class *c = [] {
        t_class *k = class_new("gridoptionbrowser", nullptr, nullptr, sizeof(option_browser), nullptr, 0);
        class_addmethod(k, fn_cast<method>(browser_updatefiltertabs), "updatefiltertabs", 0);
        class_addmethod(k, fn_cast<method>(browser_sendquery), "sendquery", 0);
        class_addmethod(k, fn_cast<method>(browser_setgridsize), "setgridsize", ATOM_FLOAT, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// Returns x, y, width and height as a vector, so that a whole position is compared and printed in
// one expectation.
std::vector<double> rect_of(t_object *box)
{
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return {r.x, r.y, r.width, r.height};
}

// Reads the value a control would save. The atoms are allocated for the caller and freed here. A
// control without a value gives -1, which none of the expected values uses.
double value_of(t_object *box)
{
    long ac = 0;
    t_atom *av = nullptr;
    object_getvalueof(box, &ac, &av);
    const double v = ac > 0 ? atom_getfloat(av) : -1;
    if (av)
        sysmem_freeptr(av);
    return v;
}

class grid_categoryowner_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite()
    {
        // The folders decide what counts as built-in content. With it switched off, beach.png
        // (under "examples"), logo.svg ("ORV:") and drop.png (a relative folder) drop out, while
        // tiles.png stays although it belongs to a package. The snippets differ by code kind:
        // none, "tarnaudio" and "pexo".
        start_owners({
            {"sunset.jpg", nullptr, "imagefile", "/u/pics", "", nullptr, nullptr, nullptr},
            {"logo.svg", nullptr, "vectorimagefile", "ORV:/media", "Zov", nullptr, nullptr, nullptr},
            {"beach.png", nullptr, "imagefile", "/u/examples/pics", "", nullptr, nullptr, nullptr},
            {"drop.png", nullptr, "imagefile", "./rel", "", nullptr, nullptr, nullptr},
            {"tiles.png", nullptr, "imagefile", "/p/Tiles/media", "Tiles", nullptr, nullptr, nullptr},
            {"50%_off.png", nullptr, "imagefile", "/u/pics", "", nullptr, nullptr, nullptr},
            {"clip.mov", nullptr, "moviefile", "/u/movies", "", nullptr, nullptr, nullptr},
            {"sunrise.mov", nullptr, "moviefile", "ORV:/media", "", nullptr, nullptr, nullptr},
            {"plain.zovsnip", nullptr, "snippetfile", "/u/snip", "", nullptr, nullptr, nullptr},
            {"tarn.zovsnip", nullptr, "snippetfile", "/u/snip", "", nullptr, nullptr,
             "{\"codekind\" : \"tarnaudio\"}"},
            {"pexo.zovsnip", nullptr, "snippetfile", "/p/Pk/snippets", "Pk", nullptr, nullptr,
             "{\"codekind\" : \"pexo\"}"},
            {"factory.zovsnip", nullptr, "snippetfile", "ORV:/snippets/basic", "", nullptr, nullptr, nullptr},
        });
        movie_initclass();
    }
    static void TearDownTestSuite() { stop_suite(); }
    void TearDown() override
    {
        // The owners are freed before the browser and the patcher, since a laid-out owner has its
        // controls in that patcher and reports to that browser.
        owner_suite::TearDown();
        for (t_object *o : made)
            object_free(o);
        made.clear();
        if (browser)
            object_free(browser);
        if (patcher)
            object_free(patcher);
        browser = nullptr;
        patcher = nullptr;
    }
    // A browser patcher and a browser that keeps what the option rows ask of it.
    void start_options()
    {
        // The box classes are needed by the tests that lay out controls; they are registered once,
        // however many tests call this.
        static bool started = [] {
            zov_patcher_init();
            jnewobj_initclass();
            uiboxes_initclasses();
            return true;
        }();
        (void)started;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        browser = static_cast<option_browser *>(object_alloc(option_browser_class()));
        // The fixture's list outlives the browser, which TearDown frees.
        browser->heard = &heard;
    }
    // Lays out the owner's options in a row of the width; the height it leaves.
    double layout(t_object *o, double width)
    {
        // The height goes both ways: 28 goes in as the height of one row, and the owner writes
        // back what it needs.
        t_rect r{0, 0, width, 28};
        object_method(o, S("option_layout"), browser, patcher, nullptr, &r);
        return r.height;
    }
    // Makes an owner that TearDown frees. A null result is returned but not kept, so a test can
    // check for it.
    t_object *owner(const char *command, const char *ns = "box")
    {
        t_object *o = categoryowner_create(S(command), S(ns));
        if (o)
            made.push_back(o);
        return o;
    }
    std::vector<t_object *> made;
    t_object *patcher = nullptr;
    option_browser *browser = nullptr;
    std::vector<std::string> heard;
};

TEST_F(grid_categoryowner_test, listings_follow_tab_text_code_kind_and_built_in_content)
{
    // Recorded before the listings, so that the Recent tab has exactly one image to show.
    categoryowner_addrecentdrag(S("browser_images"), S("box"), S("sunset.jpg"), S("sunset.jpg"));
    // The search "un" finds sunset.jpg in the middle of a word but not sunrise.mov, which is of
    // another kind. "%" and "_" both find the one name that contains them. Snippets follow the
    // namespace: "tarnaudio" shows in dsp.tarn and not in vdr.tarn, and the one without a code
    // kind shows in "box". factory.zovsnip is in none of the expected lists, even with built-in
    // content on.
    struct {
        const char *command, *ns, *text;
        long tab;
        bool factory;
        texts expected;
    } cases[] = {
        {"browser_images", "box", "", 0, true,
         {"50%_off.png|imagefile|50%_off", "beach.png|imagefile|beach", "drop.png|imagefile|drop",
          "logo.svg|vectorimagefile|logo", "sunset.jpg|imagefile|sunset", "tiles.png|imagefile|tiles"}},
        {"browser_images", "box", "", 0, false,
         {"50%_off.png|imagefile|50%_off", "sunset.jpg|imagefile|sunset", "tiles.png|imagefile|tiles"}},
        {"browser_images", "box", "un", 0, true, {"sunset.jpg|imagefile|sunset"}},
        // The wildcard is a plain character of the search.
        {"browser_images", "box", "%", 0, true, {"50%_off.png|imagefile|50%_off"}},
        {"browser_images", "box", "_", 0, true, {"50%_off.png|imagefile|50%_off"}},
        {"browser_images", "box", "", 1, true, {"sunset.jpg|imagefile|sunset"}},
        // Tab 2 and on: the packages met by the base pass, in order.
        {"browser_images", "box", "", 2, true, {"logo.svg|vectorimagefile|logo"}},
        {"browser_images", "box", "", 3, true, {"tiles.png|imagefile|tiles"}},
        {"browser_video", "box", "", 0, true, {"clip.mov|moviefile|clip", "sunrise.mov|moviefile|sunrise"}},
        {"browser_video", "box", "", 0, false, {"clip.mov|moviefile|clip"}},
        {"browser_snippet", "box", "", 0, true, {"plain.zovsnip|snippetfile|plain"}},
        {"browser_snippet", "dsp.tarn", "", 0, true, {"tarn.zovsnip|snippetfile|tarn"}},
        {"browser_snippet", "vdr.tarn", "", 0, true, {}},
        {"browser_snippet", "pexo", "", 0, true, {"pexo.zovsnip|snippetfile|pexo"}},
        {"browser_snippet", "pexo", "", 2, true, {"pexo.zovsnip|snippetfile|pexo"}},
    };
    for (const auto &c : cases) {
        t_object *o = owner(c.command, c.ns);
        ASSERT_NE(o, nullptr) << c.command;
        basepass(o);
        // Picks the preference of the owner's kind: 0 for video, 1 for images, 2 for snippets, in
        // the order of the list below.
        const long which = !std::strcmp(c.command, "browser_video") ? 0 : !std::strcmp(c.command, "browser_images") ? 1 : 2;
        const char *prefs[] = {"videobrowser_factorycontent", "imagebrowser_factorycontent",
                               "snippetbrowser_factorycontent"};
        // Set before listing, since the query built by list has to see it.
        preferences_setchar(prefs[which], c.factory ? 1 : 0);
        EXPECT_EQ(list(o, c.command, c.ns, c.text, c.tab), c.expected)
            << c.command << " " << c.ns << " '" << c.text << "' tab " << c.tab << " factory " << c.factory;
        // Back to 1, so that the next case and the later tests start with built-in content shown.
        preferences_setchar(prefs[which], 1);
    }
}

TEST_F(grid_categoryowner_test, attributes_follow_the_kind_and_the_view)
{
    struct {
        const char *command, *label, *description, *omnistring, *kind;
    } cases[] = {
        {"browser_video", "Videos", "videos", "kind:video factory:true", "videofile"},
        {"browser_images", "Images", "image files", "kind:image factory:true", "imagefile"},
        {"browser_snippet", "Snippets", "snippet files", "kind:snippet factory:true", "snippetfile"},
    };
    for (const auto &c : cases) {
        t_object *o = owner(c.command);
        EXPECT_STREQ(object_attr_getsym(o, S("label"))->s_name, c.label);
        EXPECT_STREQ(object_attr_getsym(o, S("description"))->s_name, c.description);
        EXPECT_STREQ(object_attr_getsym(o, S("omnistring"))->s_name, c.omnistring);
        EXPECT_STREQ(object_attr_getsym(o, S("kind"))->s_name, c.kind);
        EXPECT_EQ(object_attr_getlong(o, S("rowheight")), 20);
        EXPECT_EQ(object_attr_getlong(o, S("hasviewcontrol")), 1);
        EXPECT_EQ(object_attr_getlong(o, S("multiselect")), 1);
        // The grid has shorter details, 60 and without a picture; the plain list, set further
        // down, has 100 and a picture.
        object_attr_setsym(o, S("results_classname"), S("photogrid"));
        EXPECT_EQ(object_attr_getlong(o, S("detailsheight")), 60);
        EXPECT_EQ(object_attr_getlong(o, S("detailsimage")), 0);
        // The view is kept for the next owner of the kind.
        t_object *again = owner(c.command, "other");
        EXPECT_EQ(object_attr_getsym(again, S("results_classname")), S("photogrid"));
        // This also restores the kind's view, which would otherwise carry over into the owners of
        // later tests.
        object_attr_setsym(o, S("results_classname"), S("results"));
        EXPECT_EQ(object_attr_getlong(o, S("detailsheight")), 100);
        EXPECT_EQ(object_attr_getlong(o, S("detailsimage")), 1);
    }
    // A command that no category knows gives null, not an owner with defaults.
    EXPECT_EQ(categoryowner_create(S("browser_nothing"), S("box")), nullptr);
}

TEST_F(grid_categoryowner_test, tabs_details_and_drag_names)
{
    t_object *o = owner("browser_images");
    basepass(o);
    // All and Recent come first, then the packages of the image rows in the order the base pass
    // met them; "Pk" is missing because it has no images.
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Zov", "Tiles"}));
    list(o, "browser_images", "box", "un", 0);
    t_dictionary *row = zov_test::owner_window_getnthresult(window, 0);
    ASSERT_NE(row, nullptr);
    char *text = nullptr;
    // Starts at 1 so that the 0 checked below was written by the owner: the text stays the owner's
    // and the caller does not free it.
    char mustfree = 1;
    object_method(o, S("makedetails"), row, &text, &mustfree);
    EXPECT_STREQ(text, "<b>sunset.jpg</b><br/>/u/pics<br/>");
    EXPECT_EQ(mustfree, 0);
    t_symbol *name = nullptr;
    // Row 0 has a folder, so the plain name becomes the full path. The next call asks for row 5 of
    // a list with one row and gets back the name it passed in.
    object_method(o, S("getname"), window, reinterpret_cast<void *>(0L), S("sunset.jpg"), &name);
    EXPECT_EQ(name, S("/u/pics/sunset.jpg"));
    object_method(o, S("getname"), window, reinterpret_cast<void *>(5L), S("gone.jpg"), &name);
    EXPECT_EQ(name, S("gone.jpg"));

    // Markup in a name is escaped; dimensions make the third line.
    t_dictionary *result = dictionary_new();
    // Each markup character becomes its decimal code in four digits: "<" is 60 and gives &#0060;,
    // ">" is 62 and "&" is 38. The folder in the metadata is escaped in the same way as the name.
    dictionary_appendsym(result, S("filename"), S("<i>a&b.png"));
    t_dictionary *meta = dictionary_new();
    dictionary_appendsym(meta, S("path"), S("/u/<b>"));
    t_atom dims[2];
    atom_setlong(dims, 320);
    atom_setlong(dims + 1, 200);
    dictionary_appendatoms(meta, S("dimensions"), 2, dims);
    // From here on meta is part of result, and result alone is freed at the end.
    dictionary_appenddictionary(result, S("metadata"), reinterpret_cast<t_object *>(meta));
    object_method(o, S("makedetails"), result, &text, &mustfree);
    EXPECT_STREQ(text, "<b>&#0060;i&#0062;a&#0038;b.png</b><br/>/u/&#0060;b&#0062;<br/>(320 x 200)");
    object_free(result);
}

TEST_F(grid_categoryowner_test, a_collection_made_while_open_shows_after_closing)
{
    t_object *o = owner("browser_images");
    basepass(o);
    // Kept for comparison, so that the check while open does not depend on which tabs there are.
    const texts before = tabs(o);
    t_atom member;
    atom_setsym(&member, S("drop.png"));
    t_object *c = collection_new(S("Picks"), COLLECTION_TYPE_FILELIST, 1, &member);
    ASSERT_NE(c, nullptr);
    collection_write(c, collection_userfolder(true));
    object_free(c);
    // Sends by hand the notice that a collection has changed. The owner is still open, so its tabs
    // may not move under the user.
    object_notify(collection_manager(), S("collectionchanged"), S("Picks"));
    // Open: the tabs are those of the last base pass.
    EXPECT_EQ(tabs(o), before);
    // Closing comes before the base pass because an open owner keeps the tabs it has; after it,
    // the pass takes in the new collection.
    object_method(o, S("close"));
    basepass(o);
    const texts after = tabs(o);
    EXPECT_NE(std::find(after.begin(), after.end(), "Picks"), after.end());
    // The collection's tab lists its member.
    const long tab = std::find(after.begin(), after.end(), "Picks") - after.begin();
    EXPECT_EQ(list(o, "browser_images", "box", "", tab), texts{"drop.png|imagefile|drop"});
    // Removed so that it does not appear as an extra tab in other tests, one of which compares the
    // whole list.
    collection_deletenamed(S("Picks"));
}

TEST_F(grid_categoryowner_test, pictures_of_images_and_snippets_and_the_snippet_removal)
{
    const std::string folder = home->path() + "/pictures";
    fs::create_directories(folder);
    // The drawing is 10 x 10 but is expected back at 200 x 200, so the size comes from the owner
    // and not from the file.
    std::ofstream(folder + "/shape.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" "
           "height=\"10\"/></svg>";
    std::ofstream(folder + "/bad.png") << "not a picture";
    short path = 0;
    char name[MAX_PATH_CHARS];
    // Splits the full name into a folder number and a file name. The number is used for bad.png
    // too, which lies in the same folder.
    ASSERT_EQ(path_frompathname((folder + "/shape.svg").c_str(), &path, name), 0);
    t_object *image = owner("browser_images");
    t_jsurface *s = nullptr;
    // Any value but 0 would do: the owner has to write the 0 that is checked below.
    double position = 5;
    object_method(image, S("supplyimage"), reinterpret_cast<void *>(0L), const_cast<char *>("shape.svg"),
                  reinterpret_cast<void *>(static_cast<long>(path)), &s, &position);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 200);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 200);
    EXPECT_EQ(position, 0);
    jgraphics_surface_destroy(s);
    // A pointer that is not null and never used, so that the null expected afterwards proves the
    // owner cleared it for a file it could not read.
    s = reinterpret_cast<t_jsurface *>(1);
    object_method(image, S("supplyimage"), reinterpret_cast<void *>(0L), const_cast<char *>("bad.png"),
                  reinterpret_cast<void *>(static_cast<long>(path)), &s, &position);
    EXPECT_EQ(s, nullptr);

    // "Remove" deletes the row's file.
    const std::string snip = home->path() + "/snips";
    fs::create_directories(snip);
    std::ofstream(snip + "/gone.zovsnip") << "{\"patcher\": {}}";
    // The listing comes from the database, so the file needs a row as well as its place on disk.
    // The temporary string behind c_str() lives until the end of this statement, which covers the
    // call.
    zov_test::owner_suite::insert({"gone.zovsnip", nullptr, "snippetfile", zov_test::db_form(snip).c_str(), "", nullptr,
                                   nullptr, nullptr});
    t_object *snippets = owner("browser_snippet");
    basepass(snippets);
    const texts rows = list(snippets, "browser_snippet", "box", "gone", 0);
    ASSERT_EQ(rows, texts{"gone.zovsnip|snippetfile|gone"});
    long count = 0;
    t_symbol **items = nullptr;
    // The owner allocates the array of entries and the caller frees it, as done below; the entries
    // are symbols and are not freed.
    object_method(snippets, S("getcontextmenu"), window, reinterpret_cast<void *>(0L), &count, &items);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(items[0]->s_name, "Remove gone");
    sysmem_freeptr(items);
    // The row is 0 and the choice is 1 for the first and only entry, so choices count from 1 while
    // rows count from 0.
    object_method(snippets, S("contextmenu"), window, reinterpret_cast<void *>(0L), reinterpret_cast<void *>(1L));
    EXPECT_FALSE(fs::exists(snip + "/gone.zovsnip"));
    // Image owners have no context menu.
    EXPECT_EQ(zgetfn(image, S("getcontextmenu")), nullptr);
}

TEST_F(grid_categoryowner_test, video_thumbnails_are_cached_and_previews_resume)
{
    t_object *video = owner("browser_video");
    ASSERT_NE(video, nullptr);
    // With no results box to customize the owner still makes its movie, which the rest of the test
    // watches.
    object_method(video, S("results_customize"), nullptr);
    ASSERT_NE(s_movie, nullptr);
    test_movie *m = s_movie;
    // The movie is silent, so previews make no sound.
    EXPECT_EQ(m->vol, 0);
    EXPECT_NE(m->out_name, nullptr);
    const std::string folder = home->path() + "/movies";
    fs::create_directories(folder);
    std::ofstream(folder + "/clip.mov") << "movie";
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((folder + "/clip.mov").c_str(), &path, name), 0);
    // Asks for the thumbnail of row 3. The position is null here, unlike for images above, so the
    // owner has to do without it.
    const auto supply = [&] {
        t_jsurface *s = nullptr;
        object_method(video, S("supplyimage"), reinterpret_cast<void *>(3L), const_cast<char *>("clip.mov"),
                      reinterpret_cast<void *>(static_cast<long>(path)), &s, nullptr);
        return s;
    };
    t_jsurface *s = supply();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 160);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(m->frames, 1);
    // Without a cache folder the second picture would have to be read from the movie again, and
    // the count below would be 2.
    ASSERT_NE(zovcache_getpath(), 0);
    // The second picture comes from the cache.
    s = supply();
    ASSERT_NE(s, nullptr);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(m->frames, 1);

    // Preview: read once, sized to the cell, restarted after its end.
    object_method(video, S("imagedimensions"), reinterpret_cast<void *>(100L), reinterpret_cast<void *>(100L));
    const auto play = [&](long on) {
        object_method(video, S("playpreview"), nullptr, reinterpret_cast<void *>(3L), const_cast<char *>("clip.mov"),
                      reinterpret_cast<void *>(static_cast<long>(path)), reinterpret_cast<void *>(on));
    };
    play(1);
    EXPECT_EQ(m->reads, 1);
    EXPECT_EQ(m->dim[0], 133);
    EXPECT_EQ(m->dim[1], 100);
    EXPECT_EQ(m->playing, 1);
    // A time the owner would not set by itself, so that finding it later shows that nothing
    // rewound the movie.
    m->time = 7;
    play(0);
    EXPECT_EQ(m->playing, 0);
    play(1);
    EXPECT_EQ(m->reads, 1);
    EXPECT_EQ(m->time, 7) << "a stopped preview resumes where it was";
    // Stops the movie without the owner's doing. That is how the owner tells an ended preview,
    // which starts again at 0, from one it stopped itself, which goes on at 7. Neither case reads
    // the file again.
    m->playing = 0; // reached its end
    play(1);
    EXPECT_EQ(m->reads, 1);
    EXPECT_EQ(m->time, 0);
    EXPECT_EQ(m->playing, 1);
    object_method(video, S("close"));
    EXPECT_EQ(m->playing, 0);
    // A movie that cannot be played gives no preview.
    m->duration = 0;
    play(1);
    EXPECT_EQ(m->reads, 2);
    EXPECT_EQ(m->playing, 0);
}

}

// The browser makes the video owner the picture supplier of its grid, whose
// tiles name their files as text: each tile gets its thumbnail, and starting
// a tile's preview reads that tile's movie.
TEST_F(grid_categoryowner_test, a_video_grids_tiles_get_their_pictures_and_previews_from_the_owner)
{
    start_options();
    zov_test::editor_views_init();
    photogrid2_initclass();
    t_object *box = newobject_sprintf(patcher, "@zovclass photogrid @kind moviefile");
    ASSERT_NE(box, nullptr);
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setsym(av + 1, S(""));
    // The grid's component is looked at only after the patcher has a view, since it is part of
    // what the view shows.
    auto *view = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
    ASSERT_NE(view, nullptr);
    auto *grid = reinterpret_cast<t_photogrid2 *>(box);
    ASSERT_NE(grid->component, nullptr);
    t_object *video = owner("browser_video");
    // Given a real grid, the owner makes itself the grid's supplier of pictures and sets the size
    // of its tiles.
    object_method(video, S("results_customize"), box);
    EXPECT_EQ(grid->imagesupplier, video);
    EXPECT_EQ(object_attr_getlong(box, S("itemsize")), 120);
    ASSERT_NE(s_movie, nullptr);
    test_movie *m = s_movie;
    const std::string folder = home->path() + "/gridmovies";
    fs::create_directories(folder);
    short path = 0;
    char name[MAX_PATH_CHARS];
    for (const char *file : {"first.mov", "second.mov"}) {
        std::ofstream(folder + "/" + file) << "movie";
        ASSERT_EQ(path_frompathname((folder + "/" + file).c_str(), &path, name), 0);
    }
    PhotoGrid2ContentComponent &content = grid->component->content;
    Photo2Component *first = content.addItem("first.mov", path);
    Photo2Component *second = content.addItem("second.mov", path);
    // The counts add up over the three steps: the first tile reads one frame, the second another,
    // and the first again takes its picture from the cache and leaves the count at 2.
    struct {
        Photo2Component *tile;
        long frames; // frames read from movies so far; a cached thumbnail reads none
    } thumbnails[] = {{first, 1}, {second, 2}, {first, 2}};
    for (const auto &c : thumbnails) {
        EXPECT_TRUE(c.tile->getImage(120, 120, nullptr).isValid()) << c.tile->path;
        EXPECT_EQ(m->frames, c.frames) << c.tile->path;
    }
    // Thumbnails may have read files as well, so the preview is measured from here and not from 0.
    const long reads = m->reads;
    second->playPreview(true);
    EXPECT_EQ(m->reads, reads + 1);
    EXPECT_EQ(reinterpret_cast<_grid_categoryowner *>(video)->previewfile, S("second.mov"));
    // Rows count from 0, so 1 is the second tile. It shows that the tile handed over its own place
    // and not that of the first.
    EXPECT_EQ(reinterpret_cast<_grid_categoryowner *>(video)->previewrow, 1);
    second->playPreview(false);
    EXPECT_EQ(m->playing, 0);
    // The owner is closed while the grid it supplies still exists; the view is freed after that.
    object_method(video, S("close"));
    object_free(view);
}

TEST_F(grid_categoryowner_test, the_size_row_follows_the_width_and_the_view)
{
    start_options();
    // The slider is 30 narrower than the row, 120 giving 90, but stops at 200: a row of 300 does
    // not give 270. The larger label starts where the slider ends, at 10 + 200 = 210 or 10 + 90 =
    // 100. At 45 there is no room for the labels, which go to -100, out of sight, and the slider
    // shrinks to 20.
    struct {
        const char *view;
        double width;
        std::vector<double> slider, smaller, larger;
        long ignoreclick;
    } cases[] = {
        {"photogrid", 300, {10, 36, 200, 8}, {2, 31, 20, 20}, {210, 31, 20, 20}, 0},
        {"photogrid", 120, {10, 36, 90, 8}, {2, 31, 20, 20}, {100, 31, 20, 20}, 0},
        {"photogrid", 45, {3, 36, 20, 8}, {-100, -100, 20, 20}, {-100, -100, 20, 20}, 0},
        {"results", 300, {10, 36, 200, 8}, {2, 31, 20, 20}, {210, 31, 20, 20}, 1},
    };
    for (const auto &c : cases) {
        t_object *o = owner("browser_images");
        ASSERT_NE(o, nullptr);
        // Set before the layout, because the view decides whether the slider takes clicks: in the
        // plain list it is shown but ignores them.
        object_attr_setsym(o, S("results_classname"), S(c.view));
        // One row of 28 goes in and 56 comes out: the checkbox stays in the first row, and the
        // slider sits in the added one, at 28 + 8 = 36.
        EXPECT_EQ(layout(o, c.width), 56) << c.view << " " << c.width;
        auto *x = reinterpret_cast<_grid_categoryowner *>(o);
        ASSERT_NE(x->builtincheck, nullptr);
        ASSERT_NE(x->sizeslider, nullptr);
        EXPECT_EQ(rect_of(x->builtincheck), (std::vector<double>{3, 4, 24, 20}));
        EXPECT_EQ(rect_of(x->sizeslider), c.slider) << c.view << " " << c.width;
        EXPECT_EQ(rect_of(x->smallerlabel), c.smaller) << c.view << " " << c.width;
        EXPECT_EQ(rect_of(x->largerlabel), c.larger) << c.view << " " << c.width;
        EXPECT_EQ(object_attr_getlong(x->sizeslider, S("ignoreclick")), c.ignoreclick) << c.view;
        EXPECT_EQ(value_of(x->builtincheck), 1);
        // A second layout moves the same controls.
        t_object *slider = x->sizeslider;
        layout(o, c.width);
        EXPECT_EQ(x->sizeslider, slider);
        // Closing has to clear the pointers to the controls, or the next layout would move boxes
        // that are no longer the owner's.
        object_method(o, S("close"));
        EXPECT_EQ(x->builtincheck, nullptr);
        EXPECT_EQ(x->sizeslider, nullptr);
        EXPECT_EQ(x->largerlabel, nullptr);
    }
    // The view is kept for the kind, so it is put back for later tests through a fresh owner.
    object_attr_setsym(owner("browser_images"), S("results_classname"), S("results"));
}

TEST_F(grid_categoryowner_test, changed_options_reach_the_browser_and_every_owner_of_the_kind)
{
    start_options();
    t_object *o = owner("browser_video");
    ASSERT_NE(o, nullptr);
    object_attr_setsym(o, S("results_classname"), S("photogrid"));
    layout(o, 300);
    auto *x = reinterpret_cast<_grid_categoryowner *>(o);

    // The user unticks built-in content; ticking nothing new asks nothing.
    object_method_long(x->builtincheck, S("set"), 0, nullptr);
    object_notify(x->builtincheck, S("modified"), nullptr);
    object_notify(x->builtincheck, S("modified"), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"updatefiltertabs", "sendquery"}));
    // The setting is reached through a pointer because all owners of a kind share it; a copy in
    // each owner would let them drift apart.
    EXPECT_EQ(*x->factorycontent, 0);

    heard.clear();
    t_atom a;
    atom_setfloat(&a, 0.5);
    object_method_typed(x->sizeslider, S("set"), 1, &a, nullptr);
    object_notify(x->sizeslider, S("modified"), nullptr);
    // A new size asks for no new query, since the rows stay the same and just their tiles change.
    EXPECT_EQ(heard, (std::vector<std::string>{"setgridsize 0.50"}));
    EXPECT_DOUBLE_EQ(*x->gridsize, 0.5);

    // Another browser's video owner shows the kind's settings; images keep theirs.
    t_object *other = owner("browser_video", "dsp.tarn");
    // This owner has had no notice of the change; its controls take the kind's current settings
    // when they are laid out.
    layout(other, 300);
    auto *y = reinterpret_cast<_grid_categoryowner *>(other);
    EXPECT_EQ(value_of(y->builtincheck), 0);
    EXPECT_DOUBLE_EQ(value_of(y->sizeslider), 0.5);
    t_object *images = owner("browser_images");
    layout(images, 300);
    // Images still have built-in content on and size 0, so the kinds do not share their settings.
    EXPECT_EQ(value_of(reinterpret_cast<_grid_categoryowner *>(images)->builtincheck), 1);
    EXPECT_DOUBLE_EQ(value_of(reinterpret_cast<_grid_categoryowner *>(images)->sizeslider), 0);

    *x->factorycontent = 1;
    *x->gridsize = 0;
    // The kind's settings outlive its owners, so the view is reset together with the two values
    // above.
    object_attr_setsym(o, S("results_classname"), S("results"));
}
