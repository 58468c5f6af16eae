// The dict box's editor in the editor's program: a double click opens the
// dictionary as JSON in a text window; a saved or closed text that parses
// replaces the dictionary, one that does not keeps it and says why.
#include "objects/data/dict_record.h"

#include "core/object/interfaces/wind_interface.h"
#include "core/object/messages/dispatch.h"
#include "objects/control/common/internals.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/interface_colours.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/text/jed_frame_component.h"
#include "ui/text/jed_window.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using dataobj::t_dictobj;

// Returns a symbol, unlike the S of the other control tests, which builds an atom.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// The alerts shown, and the button each answers (1 first, 0 none).
struct scripted_alerts final : interface_wind {
    // One call of wind_advise_explain. Null texts are kept as empty strings.
    struct shown {
        std::string message, explanation;
        std::vector<std::string> buttons;
    };
    std::vector<shown> alerts;
    short answer = 1;
    short wind_advise_explain(t_object *, const char *message, const char *explanation, const char *b1,
                              const char *b2, const char *b3) override
    {
        shown s{message ? message : "", explanation ? explanation : "", {}};
        // Null buttons are left out, so a place in the list need not be the button's number: the
        // answer 3 discards a text although that label stands second.
        for (const char *b : {b1, b2, b3})
            if (b)
                s.buttons.emplace_back(b);
        alerts.push_back(s);
        return answer;
    }
    void wind_clean(t_object *) override {}
    void *wind_allclean() override { return nullptr; }
    void wind_quit() override {}
};

// Gives each test a new patcher with one dict box named dictedtest, whose dictionary holds "a" :
// 1. Tests that expect an unchanged dictionary compare against that entry. The toolkit and the
// classes are started once for the suite, the toolkit ahead of the patcher and editor classes.
class dictobj_editor_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The editor's flags, then the toolkit as the program starts it.
        zov_test::kernel_init(0x20);
        zov_test::toolkit_start();
        zov_test::ignore_x_errors();
        zov_patcher_init();
        patcherview_initclass();
        jwind_initclass();
        zov_internals_init();
        zov_patcher_internals_init();
        jed_initclass();
        zov_test::load_shipped_interface_colours();
    }
    static void TearDownTestSuite() { zov_test::toolkit_stop(); }
    void SetUp() override
    {
        // Installed before any box exists, so that alerts are recorded and answered at once and no
        // dialog waits for a click.
        set_wind_interface(&alerts);
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        box = newobject_sprintf(patcher, "@zovclass newobj @text \"dict dictedtest\" @patching_rect 20 20 90 22");
        ASSERT_NE(box, nullptr);
        // The box is only the frame in the patcher; the dictionary, the editor and the file
        // watcher belong to the object inside it.
        dict = reinterpret_cast<t_dictobj *>(jbox_get_object(box));
        ASSERT_NE(dict, nullptr);
        ASSERT_EQ(object_classname(dict), S("dict"));
        dictionary_appendlong(dict->dictref, S("a"), 1);
    }
    void TearDown() override
    {
        // Frees the box and its dict along with the patcher while the alerts are still installed.
        // The interface is then withdrawn, because the alerts object dies with the fixture.
        object_free(patcher);
        set_wind_interface(nullptr);
    }

    // A double click on the box, as the view gives it.
    t_object *double_click()
    {
        method m = zgetfn(box, S("mousedoubleclick"));
        EXPECT_NE(m, nullptr);
        // The point is passed by value, so the method is called through its full signature and not
        // through the generic arguments of object_method.
        fn_cast<void (*)(t_object *, t_object *, t_pt, long)>(m)(box, nullptr, t_pt{5, 5}, 0);
        // Null when no window was opened, which the tests check before using it.
        return dict->editor;
    }
    static JedCodeEditorComponent *code_editor(t_object *jed)
    {
        juce::Component *c = nullptr;
        object_method(jed, S("getcomponent"), &c);
        // Gives null for a component of another kind, and type_text then fails instead of using
        // it.
        auto *frame = dynamic_cast<JedFrameComponent *>(c);
        return frame ? &frame->getTextEditor()->getEditor() : nullptr;
    }
    static std::string text_of(t_object *jed)
    {
        char *text = nullptr;
        object_method(jed, S("gettext"), &text);
        std::string s = text ? text : "";
        // The editor hands out a copy of its text that the caller has to free.
        sysmem_freeptr(text);
        return s;
    }
    // Replaces the editor's text as typing would (the editor becomes dirty).
    static void type_text(t_object *jed, const char *text)
    {
        JedCodeEditorComponent *e = code_editor(jed);
        ASSERT_NE(e, nullptr);
        // With everything selected, the insertion replaces the old text and is not added to it.
        e->selectAll();
        e->insertTextAtCaret(text);
        // The dirty mark matters for closing: an editor without it closes without touching the
        // dictionary. An ASSERT here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(object_attr_getchar(jed, S("dirty")));
    }
    // Closing the editor's window as its close button does.
    static void close_window(t_object *jed)
    {
        // The close goes to the window and not to the editor object, so the editor can still
        // refuse it.
        t_object *wind = object_attr_getobj(jed, S("wind"));
        ASSERT_NE(wind, nullptr);
        object_method(wind, S("close"));
    }
    static std::string json_of(t_dictionary *d)
    {
        char *json = d ? dictionary_object_stringify(d, DICTIONARY_STRINGIFY_ONELINE) : nullptr;
        std::string out = json ? json : "";
        sysmem_freeptr(json);
        return out;
    }
    std::string contents() const { return json_of(dict->dictref); }
    // The text as the dictionary writes it.
    static std::string as_written(const char *json)
    {
        // Parsing and writing the expected text again removes differences of spacing, so
        // comparisons concern only the contents. A text that does not parse gives an empty string.
        t_dictionary *d = dictionary_fromjson(json);
        std::string out = json_of(d);
        if (d)
            object_free(d);
        return out;
    }

    scripted_alerts alerts;
    t_object *patcher = nullptr;
    t_object *box = nullptr;
    t_dictobj *dict = nullptr;
};

TEST_F(dictobj_editor_test, a_double_click_opens_the_contents_as_json)
{
    t_object *jed = double_click();
    ASSERT_NE(jed, nullptr);
    EXPECT_EQ(object_attr_getsym(jed, S("title")), S("Dictionary Editor"));
    EXPECT_TRUE(object_attr_getchar(jed, S("scratch")));
    const std::string text = text_of(jed);
    EXPECT_NE(text.find("\"a\""), std::string::npos) << text;
    EXPECT_NE(text.find('1'), std::string::npos) << text;
    t_symbol *syntax = nullptr;
    // The dict fills in the symbol itself; the editor is passed along as the one that asks.
    object_method(dict, S("getsyntax"), &syntax, jed);
    EXPECT_EQ(syntax, S(".json"));
    // The method object carries the label for the double click, so it is read from the class and
    // not from the instance.
    t_object *label = class_getmethod_object(object_class(dict), S("dblclick"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(object_attr_getsym(label, S("label")), S("Edit"));

    // A second double click shows the same editor, its text kept.
    type_text(jed, "{ \"kept\" : 2 }");
    EXPECT_EQ(double_click(), jed);
    // The dictionary still holds only "a", so an editor filled again from it would have lost the
    // typed text.
    EXPECT_EQ(text_of(jed), "{ \"kept\" : 2 }");
}

TEST_F(dictobj_editor_test, a_saved_text_replaces_the_dictionary_and_its_file_is_watched)
{
    t_object *jed = double_click();
    ASSERT_NE(jed, nullptr);
    type_text(jed, "{ \"b\" : [ 2, 3 ], \"c\" : \"x\" }");
    zov_test::temp_folder files;
    const short folder = zov_test::folder_id(files.path());
    // The method returns its error code as a pointer, hence the cast back to an integer. It takes
    // the file name and the folder's id as separate arguments.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(jed, S("saveto"), "saved.json",
                                                        reinterpret_cast<void *>(static_cast<t_ptr_int>(folder)))),
              0);
    EXPECT_EQ(contents(), as_written("{ \"b\" : [ 2, 3 ], \"c\" : \"x\" }"));
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_NE(zov_test::read_file(files / "saved.json").find("\"c\""), std::string::npos);
    // Saving does more than write a file: the dict takes the name over as its own and starts to
    // watch the file.
    EXPECT_EQ(dict->filename, S("saved.json"));
    EXPECT_NE(dict->watcher, nullptr) << "the saved file is watched";
}

TEST_F(dictobj_editor_test, a_saved_text_that_does_not_parse_keeps_the_dictionary_and_shows_the_error)
{
    t_object *jed = double_click();
    ASSERT_NE(jed, nullptr);
    type_text(jed, "{ \"b\" : nope }");
    zov_test::temp_folder files;
    const short folder = zov_test::folder_id(files.path());
    // The save fails with -1 under both answers. With 1 the user goes back to the text and the
    // console stays empty; with 0 the failure is posted there as well.
    const struct {
        short answer;
        std::vector<std::string> posted;
    } rows[] = {
        {1, {}},
        {0, {"unable to parse dictionary from the editor window"}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.answer);
        // Both rows share the fixture's alerts, so the list is emptied for the count of one below
        // to concern this row alone.
        alerts.alerts.clear();
        alerts.answer = r.answer;
        zov_test::console_capture console;
        EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(
                      jed, S("saveto"), "bad.json", reinterpret_cast<void *>(static_cast<t_ptr_int>(folder)))),
                  -1);
        EXPECT_EQ(contents(), as_written("{ \"a\" : 1 }"));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, "Cannot Parse JSON: Please Fix The Errors");
        EXPECT_FALSE(alerts.alerts[0].explanation.empty()) << "the parser's error text";
        EXPECT_EQ(alerts.alerts[0].buttons, std::vector<std::string>{"Stop and Fix Problem"});
        EXPECT_EQ(console.texts(), r.posted);
        EXPECT_TRUE(zov_test::read_file(files / "bad.json").empty()) << "nothing written";
    }
}

// The dialog tells why, for a text cut short as for one that is wrong.
TEST_F(dictobj_editor_test, the_error_dialog_shows_the_parsers_reason)
{
    t_object *jed = double_click();
    ASSERT_NE(jed, nullptr);
    zov_test::temp_folder files;
    const short folder = zov_test::folder_id(files.path());
    // The first text ends where a value should follow, and the second lacks the colon. Both must
    // yield an explanation that names a line, which is 1 because neither text contains a line
    // break.
    for (const char *text : {"{\"a\":", "{\"a\" 1}"}) {
        SCOPED_TRACE(text);
        // A refused save leaves the editor open, so the second text can be typed into the same
        // one.
        type_text(jed, text);
        alerts.alerts.clear();
        alerts.answer = 1;
        object_method(jed, S("saveto"), "bad.json", reinterpret_cast<void *>(static_cast<t_ptr_int>(folder)));
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, "Cannot Parse JSON: Please Fix The Errors");
        EXPECT_NE(alerts.alerts[0].explanation.find("line=1"), std::string::npos) << alerts.alerts[0].explanation;
    }
}

TEST_F(dictobj_editor_test, closing_takes_a_text_that_parses_and_asks_about_one_that_does_not)
{
    t_object *jed = double_click();
    ASSERT_NE(jed, nullptr);
    // Stop and Fix Problem: the window stays, the dictionary as it was.
    type_text(jed, "[ broken");
    alerts.answer = 1;
    close_window(jed);
    // The rest of the test types into this editor again, so it stops here if the window has closed
    // after all.
    ASSERT_EQ(dict->editor, jed) << "the window stays open";
    EXPECT_EQ(contents(), as_written("{ \"a\" : 1 }"));
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, "Cannot Parse JSON: Please Fix The Errors");
    // Closing offers a second button that saving does not, since a text that cannot be parsed may
    // be given up together with its window.
    EXPECT_EQ(alerts.alerts[0].buttons,
              (std::vector<std::string>{"Stop and Fix Problem", "Discard Changes and Continue"}));

    // A text that parses closes the window without a question.
    struct listener {
        // The object header comes first, so a pointer to the listener also serves as a pointer to
        // a kernel object.
        t_object ob;
        std::vector<std::string> *heard;
    };
    static t_class *lc = [] {
        t_class *c = class_new("dictedtest_listener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(c, fn_cast<method>(+[](listener *l, t_symbol *, t_symbol *msg, void *, void *data) {
                            // Notes each notification as the message and the name in its data, for
                            // example "editor_closed dictedtest". Without data only the message
                            // and a space remain.
                            l->heard->push_back(std::string(msg->s_name) + " " +
                                                (data ? static_cast<t_symbol *>(data)->s_name : ""));
                            return static_cast<void *>(nullptr);
                        }),
                        "notify", ATOM_PRIVATE, 0);
        return c;
    }();
    std::vector<std::string> heard;
    auto *l = static_cast<listener *>(object_alloc(lc));
    l->heard = &heard;
    // Attached only after the refused close, so what is heard belongs to the close that succeeds.
    object_attach_byptr_register(l, dict, _sym_box);
    // Drops the alert of the refused close, so the check for an empty list covers the second close
    // only.
    alerts.alerts.clear();
    type_text(jed, "{ \"d\" : 4 }");
    close_window(jed);
    EXPECT_EQ(dict->editor, nullptr);
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_EQ(contents(), as_written("{ \"d\" : 4 }"));
    // Searches the list because the dict may send other notifications while its contents are
    // replaced.
    EXPECT_NE(std::find(heard.begin(), heard.end(), "editor_closed dictedtest"), heard.end());
    // Detached before it is freed, so the dict cannot notify an object that no longer exists.
    object_detach_byptr(l, dict);
    object_free(l);
}

TEST_F(dictobj_editor_test, discarding_a_text_that_does_not_parse_closes_and_keeps_the_dictionary)
{
    t_object *jed = double_click();
    ASSERT_NE(jed, nullptr);
    type_text(jed, "{ nope");
    // Chooses "Discard Changes and Continue": the window closes, the typed text is lost, and the
    // console reports that it was not taken over.
    alerts.answer = 3;
    zov_test::console_capture console;
    close_window(jed);
    EXPECT_EQ(dict->editor, nullptr);
    EXPECT_EQ(contents(), as_written("{ \"a\" : 1 }"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"unable to parse dictionary from the editor window"});
}

TEST_F(dictobj_editor_test, closing_an_unchanged_editor_keeps_what_the_patch_stored_since)
{
    t_object *jed = double_click();
    ASSERT_NE(jed, nullptr);
    // Changes the dictionary behind the open editor, whose text still shows only "a". Writing that
    // text back on closing would remove the new entry, so an editor that is not dirty must leave
    // the dictionary alone.
    dictionary_appendlong(dict->dictref, S("later"), 5);
    close_window(jed);
    EXPECT_EQ(dict->editor, nullptr);
    EXPECT_EQ(contents(), as_written("{ \"a\" : 1, \"later\" : 5 }"));
}

TEST_F(dictobj_editor_test, wclose_closes_the_window)
{
    ASSERT_NE(double_click(), nullptr);
    // Sent to the dict itself, which has to find its own editor window and forget it once it is
    // closed.
    object_method(dict, S("wclose"));
    EXPECT_EQ(dict->editor, nullptr);
}

}
