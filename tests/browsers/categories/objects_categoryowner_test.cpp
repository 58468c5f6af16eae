// The objects owner through the query model: packages and tags of the
// object rows, short and long searches, the math operators switch, details
// from the reference digest and the context menu's articles.
#include "browsers/categories/objects_categoryowner.h"

#include "database/refpage.h"
#include "owner_fixture.h"
#include "zov/sysmem.h"

namespace {

using zov_test::texts;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class objects_categoryowner_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite()
    {
        // "inlet" is a fakeobject but is listed as an object, "helper" is a patcher and stays out,
        // and "secret" is listed although its package gets no tab. "Zov Math" and "Math" have to
        // end up as one tag.
        start_owners({
            {"abs", nullptr, "object", "/zov/ext", "Zov", "Zov Math,Timing", nullptr, nullptr},
            {"list.abc", nullptr, "object", "/zov/ext", "Zov", "Zov Lists, Zov Math,Timing", nullptr, nullptr},
            {"tab", nullptr, "object", "/zov/ext", "Zov", "Lists", nullptr, nullptr},
            {"stable", nullptr, "object", "/ext", "Ext", "Ext Sort", nullptr, nullptr},
            {"plus", nullptr, "object", "/zov/ext", "Zov", "Math,Lists", nullptr, nullptr},
            {"inlet", nullptr, "fakeobject", "/zov", "Zov", "", nullptr, nullptr},
            {"metro", nullptr, "object", "/zov/ext", "Zov", "Timing", nullptr, nullptr},
            {"bundle", nullptr, "object", "/zov/ext", "Zov", "Timing", nullptr, nullptr},
            {"secret", nullptr, "object", "/t", "testpackage", "Hidden", nullptr, nullptr},
            {"helper", nullptr, "patcher", "/zov", "Zov", "Timing", nullptr, nullptr},
        });
        // The rows above carry no _type, so it is set afterwards. The listings expect "metro" to
        // stay and "bundle" to be left out.
        zovdb_query_bound(nullptr, "UPDATE _things SET _type = 'iLaX' WHERE _name IS 'metro'", 0, nullptr);
        zovdb_query_bound(nullptr, "UPDATE _things SET _type = 'APPL' WHERE _name IS 'bundle'", 0, nullptr);
        t_dictionary *info = dictionary_new();
        dictionary_appendstring(info, S("digest"), "Bang at <intervals>");
        // Registered under "box", the same name the owners are created with, so the details of
        // "metro" can find the digest.
        object_refpage_register_class_info(S("box"), S("metro"), info);
    }
    static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(objects_categoryowner_test, tag_names_lose_the_package_and_start_upper_case)
{
    // Must outlive the table below, which keeps only its c_str() pointer.
    const std::string longtag(300, 'x');
    // Tags are split at commas, stripped of spaces and of the leading package name, then
    // capitalized: " Zov Math" gives "Math". A tag that is just the package name gives nothing.
    // The 300 characters are cut to 255, an "X" and 254 "x".
    struct {
        const char *tags, *package;
        texts names;
    } cases[] = {
        {"Zov Lists, Zov Math,Timing", "Zov", {"Lists", "Math", "Timing"}},
        {"lists,  math", "Zov", {"Lists", "Math"}},
        {"Zov", "Zov", {}},
        {"", "Zov", {}},
        {longtag.c_str(), "Zov", {"X" + std::string(254, 'x')}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(objects_categoryowner_tagnames(c.tags, c.package), c.names) << c.tags;
}

TEST_F(objects_categoryowner_test, packages_and_tags_make_the_tabs)
{
    t_object *o = categoryowner_create(S("browser_objects"), S("box"));
    ASSERT_NE(o, nullptr);
    basepass(o);
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Ext", "Zov"}));
    long count = 0;
    // Tab 3 is "Zov" counted from 0, and its rows share the tags Lists, Math and Timing. Tab 4
    // lies past the end and must set the count to 0, not leave the 3.
    object_method(o, S("submenucount"), reinterpret_cast<void *>(3L), &count);
    EXPECT_EQ(count, 3);
    object_method(o, S("submenucount"), reinterpret_cast<void *>(4L), &count);
    EXPECT_EQ(count, 0);
    t_dictionary *f = nullptr;
    // The submenu entry counts from 1, so entry 2 of Lists, Math, Timing is "Math".
    object_method(o, S("ouc_dictionary"), reinterpret_cast<void *>(3L), reinterpret_cast<void *>(2L), &f);
    t_symbol *category = nullptr, *sub = nullptr;
    dictionary_getsym(f, S("category"), &category);
    dictionary_getsym(f, S("subcategory"), &sub);
    EXPECT_EQ(category, S("Zov"));
    EXPECT_EQ(sub, S("Math"));
    object_free(f);
    // A second base pass builds the same tabs.
    basepass(o);
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Ext", "Zov"}));
    object_free(o);
}

TEST_F(objects_categoryowner_test, listings_by_search_and_operators)
{
    t_object *o = categoryowner_create(S("browser_objects"), S("box"));
    basepass(o);
    // Two characters match at the start or after a dot: "ab" finds abs and list.abc but not tab or
    // stable. With three, "tab" also finds stable. "plus" appears only while operators is 1.
    struct {
        const char *text;
        long operators;
        texts expected;
    } cases[] = {
        {"", 0,
         {"abs|object|abs", "inlet|object|inlet", "list.abc|object|list.abc", "metro|object|metro",
          "secret|object|secret", "stable|object|stable", "tab|object|tab"}},
        {"ab", 0, {"abs|object|abs", "list.abc|object|list.abc"}},
        {"tab", 0, {"stable|object|stable", "tab|object|tab"}},
        {"pl", 0, {}},
        {"pl", 1, {"plus|object|plus"}},
    };
    for (const auto &c : cases) {
        // Set before listing, because the switch decides which rows the query returns.
        object_attr_setlong(o, S("operators"), c.operators);
        EXPECT_EQ(list(o, "browser_objects", "box", c.text, 0), c.expected) << c.text << " " << c.operators;
    }
    // The last case leaves the switch on, so it is put back before the owner goes.
    object_attr_setlong(o, S("operators"), 0);
    object_free(o);
}

TEST_F(objects_categoryowner_test, details_and_context_menus)
{
    t_object *o = categoryowner_create(S("browser_objects"), S("box"));
    // Read before the base pass, so these are the values a new owner starts with.
    EXPECT_EQ(object_attr_getlong(o, S("detailsheight")), 60);
    EXPECT_EQ(object_attr_getlong(o, S("rowheight")), 22);
    basepass(o);
    // "metro" has a digest, shown after a dash with its angle brackets as character codes; "inlet"
    // has none and shows just its name. The article follows the first letter: "a metro", "an
    // inlet".
    struct {
        const char *text, *details, *make;
    } cases[] = {
        {"me", "<b>metro</b> - Bang at &#0060;intervals&#0062;", "Make a metro"},
        {"in", "<b>inlet</b>", "Make an inlet"},
    };
    for (const auto &c : cases) {
        // Puts the searched object in row 0, which both the details and the menu calls below use.
        list(o, "browser_objects", "box", c.text, 0);
        char *text = nullptr;
        char mustfree = 1;
        object_method(o, S("makedetails"), zov_test::owner_window_getnthresult(window, 0), &text, &mustfree);
        EXPECT_STREQ(text, c.details);
        long count = 0;
        t_symbol **items = nullptr;
        object_method(o, S("getcontextmenu"), window, reinterpret_cast<void *>(0L), &count, &items);
        // Stops the test here if the count differs, since items[2] is read next.
        ASSERT_EQ(count, 3);
        EXPECT_EQ(std::string(items[0]->s_name), std::string("Open Help for ") + (c.text[0] == 'm' ? "metro" : "inlet"));
        EXPECT_STREQ(items[2]->s_name, c.make);
        // Only the array is freed; its entries are symbols, which belong to the symbol table.
        sysmem_freeptr(items);
    }
    object_free(o);
}

}
