// The search field: searches reach an owner that searches itself (also
// while typing), else open the documentation browser at the encoded text;
// inserted text, the placeholder and colours.
#include "tests/ui/toolbar/item_fixture.h"
#include "support/interface_colours.h"
#include "app/ui/theme_colour.h"
#include "ui/toolbar/items/toolbarsearchbar.h"
#include "zov/atom.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> &heard()
{
    static std::vector<std::string> log;
    return log;
}

// Owners take the text as a symbol or as a C string.
void owner_search_symbol(t_object *, t_symbol *s) { heard().push_back(std::string("symbol ") + s->s_name); }
// Registered as ATOM_PRIVATE, so it receives the plain C string; its counterpart is registered
// with ATOM_SYMBOL and gets a symbol.
void owner_search_text(t_object *, const char *s) { heard().push_back(std::string("text ") + s); }

// A logging stand-in of the documentation browser.
void *browser_new(t_symbol *, long ac, t_atom *av)
{
    // The constructor itself writes the log, so an attempt to open the browser is seen although it
    // returns null and no object comes of it.
    heard().push_back(std::string("unibrowser ") + (ac ? atom_getsym(av)->s_name : ""));
    return nullptr;
}

class searchbar_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        zov_test::load_shipped_interface_colours();
        toolbarsearchbar_initclass();
        s_symbol_owner = class_new("searchbartestowner1", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(s_symbol_owner, fn_cast<method>(owner_search_symbol), "performsearch", ATOM_SYMBOL, 0);
        s_text_owner = class_new("searchbartestowner2", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(s_text_owner, fn_cast<method>(owner_search_text), "performsearch", ATOM_PRIVATE, 0);
        // This owner has no performsearch method, so it stands for an owner that exists but cannot
        // search.
        s_plain_owner = class_new("searchbartestowner3", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        t_class *b = class_new("unibrowser", fn_cast<method>(browser_new), nullptr, sizeof(t_object), nullptr,
                               ATOM_VARARGS, 0);
        // The browser is found by name in the nobox namespace, so it has to be registered; the
        // owner classes are only used through their pointers.
        class_register(_sym_nobox, b);
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        heard().clear();
    }
    void TearDown() override
    {
        // The base fixture goes first, so the owner is still alive while the toolbar parts that
        // can reach it are taken down.
        toolbar_item_fixture::TearDown();
        if (owner)
            object_free(owner);
    }
    // The fixture owns the object and the view only points to it. An earlier owner is not freed
    // here, so a test that calls this in a loop must free the old one first.
    void own(t_class *c)
    {
        owner = static_cast<t_object *>(object_alloc(c));
        view->owner = owner;
    }
    // Makes a new item on each call and leaves it with the fixture's holders. The result can be
    // null, so callers check it before use.
    ToolbarSearchBarComponent *bar()
    {
        auto *s = component_of<ToolbarSearchBarComponent>(hold("toolbartestsearch", "toolbarsearchbar", 160));
        if (s)
            s->setBounds(0, 0, 160, 34);
        return s;
    }
    static void type(ToolbarSearchBarComponent *s, const char *text)
    {
        auto &e = s->getEditor().getEditor();
        // With false the editor sends no change message of its own, so the direct call below is
        // the single notification and one typed text gives at most one search.
        e.setText(juce::String::fromUTF8(text), false);
        s->textEditorTextChanged(e);
    }

    static inline t_class *s_symbol_owner = nullptr, *s_text_owner = nullptr, *s_plain_owner = nullptr;
    t_object *owner = nullptr;
};

}

TEST_F(searchbar_test, an_owner_that_searches_hears_typing_and_return)
{
    for (t_class *c : {s_symbol_owner, s_text_owner}) {
        heard().clear();
        own(c);
        auto *s = bar();
        ASSERT_NE(s, nullptr);
        type(s, "osc");
        s->textEditorReturnKeyPressed(s->getEditor().getEditor());
        // Escape must not search: the log below has one line for typing and one for Return, and
        // none for this key.
        s->textEditorEscapeKeyPressed(s->getEditor().getEditor());
        const std::string how = c == s_symbol_owner ? "symbol " : "text ";
        EXPECT_EQ(heard(), (std::vector<std::string>{how + "osc", how + "osc"}));
        // The component goes before the owner it can reach. Setting both pointers to null
        // afterwards keeps TearDown() from freeing the owner twice and the next pass from finding
        // it.
        holders.clear();
        object_free(owner);
        owner = nullptr;
        view->owner = nullptr;
    }
}

TEST_F(searchbar_test, without_a_searching_owner_return_opens_the_browser)
{
    // A null owner means that the view has none at all. The text is encoded byte by byte: "~"
    // becomes %7E, a space %20, and the two UTF-8 bytes of "é" give %C3%A9. An empty text still
    // opens the browser, at the bare search route.
    const struct {
        t_class **owner;
        const char *text, *route;
    } cases[] = {
        {nullptr, "line~", "unibrowser #search/line%7E"},
        {&s_plain_owner, "a b", "unibrowser #search/a%20b"},
        {nullptr, "caf\xC3\xA9", "unibrowser #search/caf%C3%A9"},
        {nullptr, "", "unibrowser #search/"},
    };
    for (const auto &c : cases) {
        heard().clear();
        if (c.owner)
            own(*c.owner);
        auto *s = bar();
        ASSERT_NE(s, nullptr);
        // No live search: typing sends nothing.
        type(s, c.text);
        EXPECT_TRUE(heard().empty()) << c.text;
        s->textEditorReturnKeyPressed(s->getEditor().getEditor());
        EXPECT_EQ(heard(), std::vector<std::string>{c.route}) << c.text;
        holders.clear();
        if (owner)
            object_free(owner);
        owner = nullptr;
        view->owner = nullptr;
    }
}

TEST_F(searchbar_test, live_search_is_offered_only_by_a_searching_owner)
{
    auto *s = bar();
    ASSERT_NE(s, nullptr);
    // Both results start as something other than null, so the checks prove that the method clears
    // them and does not merely leave them alone.
    t_object *found = reinterpret_cast<t_object *>(1);
    method fn = reinterpret_cast<method>(1);
    object_method(s->getObject(), gensym("wantslivesearch"), &found, &fn);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(fn, nullptr);
    // The owner is set after the item was made, so the item has to look it up on each request and
    // cannot keep the earlier answer.
    own(s_text_owner);
    object_method(s->getObject(), gensym("wantslivesearch"), &found, &fn);
    EXPECT_EQ(found, owner);
    EXPECT_EQ(fn, fn_cast<method>(owner_search_text));
}

TEST_F(searchbar_test, set_text_inserts_at_the_caret)
{
    auto *s = bar();
    ASSERT_NE(s, nullptr);
    auto &e = s->getEditor().getEditor();
    e.setText("ab", false);
    // The caret stands between the two letters, so the new text splits them: "a" and "b" become
    // "aXYb", with nothing replaced.
    e.setCaretPosition(1);
    object_method(s->getObject(), gensym("setsearchtext"), "XY");
    EXPECT_EQ(e.getText(), "aXYb");
}

TEST_F(searchbar_test, the_field_is_centred_and_coloured_from_the_scheme)
{
    auto *s = bar();
    ASSERT_NE(s, nullptr);
    // The field is 22 high in a bar of 34, which leaves (34 - 22) / 2 = 6 above it, and it takes
    // the full width.
    EXPECT_EQ(s->getEditor().getBounds(), juce::Rectangle<int>(0, 6, 160, 22));
    juce::Colour text;
    // The expected colour is read from the loaded scheme, so the test holds for whatever value the
    // scheme gives that name.
    jcolor_getjucecolor(gensym("toolbar_searchbar_text"), text);
    EXPECT_EQ(s->getEditor().getEditor().findColour(juce::TextEditor::textColourId), text);
}

TEST_F(searchbar_test, the_control_text_becomes_the_placeholder)
{
    // The control also carries the word "Search", so the check below shows that the placeholder
    // comes from the text argument near the end.
    jcontrol_new(gensym("toolbartestsearchph"), gensym("Search"), gensym("toolbarsearchbar"), gensym("update"),
                 gensym("owner"), 160, 0, 0, 1, 160, gensym(""), nullptr, 0, gensym("Find in Reference"), nullptr);
    // The item and its holder go into the fixture's own lists, so that they are released along
    // with those made by hold().
    items.push_back(jtoolbaritem_new(gensym("toolbartestsearchph")));
    holders.push_back(std::make_unique<PatcherToolbarItemComponent>(
        frame->getToolbar(PatcherToolbarComponent::top), 1, items.back()));
    auto *s = component_of<ToolbarSearchBarComponent>(*holders.back());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getEditor().getEditor().getTextToShowWhenEmpty(), "Find in Reference");
}
