// A box's annotation in the clue: its own text under a headline naming the
// box, else its class's digest from the reference pages, and the view's
// hold on the object it annotates.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "database/help_open.h"
#include "database/refpage.h"
#include "ui/clue/jclue.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/obex.h"

#include <string>

namespace {

using zov_test::view_drawing_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class box_component_annotation_test : public view_drawing_test {
protected:
    // The class information and the clue are not tied to one test's boxes, so both are reset here,
    // before the base fixture is torn down.
    void TearDown() override
    {
        object_refpage_register_class_info(nullptr, S("vdt_box"), nullptr);
        jclue_clear(0, 0);
        view_drawing_test::TearDown();
    }
    // Registers reference information for vdt_box that holds a digest and nothing else.
    // Registering null for the same class takes it away again.
    static void digest(const char *text)
    {
        t_dictionary *info = dictionary_new();
        dictionary_appendstring(info, S("digest"), text);
        object_refpage_register_class_info(nullptr, S("vdt_box"), info);
    }
};

TEST_F(box_component_annotation_test, the_headline_names_the_annotated_box)
{
    struct row {
        const char *name;
        const char *varname;
        const char *headline; // null: the box's description
    } rows[] = {
        {"scripting name", "gate", "vdt_box (gate)"},
        {"no scripting name", "", nullptr},
    };
    for (const row &r : rows) {
        // Clears what the previous row left in the clue, so each row is judged by its own output.
        jclue_clear(0, 0);
        t_object *b = box("vdt_box", "20 20 60 30");
        if (*r.varname)
            jbox_set_varname(b, S(r.varname));
        // Without a scripting name the expected headline is read from the box itself, so the test
        // does not depend on the wording of the description.
        const std::string headline = r.headline ? r.headline : object_attr_getsym(b, S("description"))->s_name;
        jbox_set_annotation(b, "a note");
        t_object *v = view(false);
        bc(v, b)->showAnnotation();
        EXPECT_TRUE(bc(v, b)->isAnnotationShown()) << r.name;
        EXPECT_EQ(zov_clue::last().headline, headline) << r.name;
        EXPECT_EQ(zov_clue::last().text, "a note") << r.name;
        EXPECT_EQ(zov_clue::last().flag, 2) << r.name;
        // Clearing resets the component's shown state and also empties the clue's text.
        bc(v, b)->clearAnnotation();
        EXPECT_FALSE(bc(v, b)->isAnnotationShown()) << r.name;
        EXPECT_EQ(zov_clue::last().text, "") << r.name;
        object_free(b);
    }
}

TEST_F(box_component_annotation_test, without_an_annotation_the_class_digest_shows)
{
    struct row {
        const char *name;
        const char *digest; // null: no reference information
        const char *headline;
    } rows[] = {
        {"digest", "Passes what it gets", "vdt_box: Passes what it gets"},
        {"no information", nullptr, "vdt_box"},
    };
    for (const row &r : rows) {
        jclue_clear(0, 0);
        // The registration lasts from one row to the next, so the second row has to remove the
        // first row's digest explicitly to get the bare class name.
        if (r.digest)
            digest(r.digest);
        else
            object_refpage_register_class_info(nullptr, S("vdt_box"), nullptr);
        t_object *b = box("vdt_box", "20 20 60 30");
        t_object *v = view(false);
        bc(v, b)->showAnnotation();
        EXPECT_EQ(zov_clue::last().headline, r.headline) << r.name;
        // The digest goes into the headline, after the class name and a colon. The text stays
        // empty because the box has no annotation of its own.
        EXPECT_EQ(zov_clue::last().text, "") << r.name;
        object_free(b);
    }
}

TEST_F(box_component_annotation_test, the_view_forgets_the_annotated_object_when_it_goes)
{
    t_object *b = box("vdt_box", "20 20 60 30");
    t_object *v = view(false);
    bc(v, b)->showAnnotation();
    t_object *held = nullptr;
    // The view keeps the annotated object under this name, and what it keeps is the result of
    // jbox_get_object, not the component.
    ASSERT_EQ(object_obex_lookup(v, S("##annotating##"), &held), ERR_NONE);
    EXPECT_EQ(held, jbox_get_object(b));
    object_free(b);
    // Freeing the box must remove the entry, or the view would keep a pointer to a freed object.
    // The result code is checked because held may still contain the old address.
    EXPECT_NE(object_obex_lookup(v, S("##annotating##"), &held), ERR_NONE);
}

TEST_F(box_component_annotation_test, box_notices_show_and_clear_the_annotation)
{
    t_object *b = box("vdt_box", "20 20 60 30");
    jbox_set_annotation(b, "from a notice");
    t_object *v = view(false);
    // Goes through the box and not the component, so the view has to exist by now for its
    // component to get the notice.
    jbox_show_annotation(reinterpret_cast<t_jbox *>(b));
    EXPECT_TRUE(bc(v, b)->isAnnotationShown());
    EXPECT_EQ(zov_clue::last().text, "from a notice");
    jbox_clear_annotation(reinterpret_cast<t_jbox *>(b));
    EXPECT_FALSE(bc(v, b)->isAnnotationShown());
}

TEST_F(box_component_annotation_test, a_shown_annotation_is_written_again_as_the_text_changes)
{
    struct row {
        const char *name;
        bool shown;
        const char *text; // the clue's text after the change
    } rows[] = {
        {"shown", true, "a note"},
        {"not shown", false, ""},
    };
    for (const row &r : rows) {
        t_object *b = box("vdt_box", "20 20 60 30");
        jbox_set_annotation(b, "a note");
        t_object *v = view(false);
        if (r.shown)
            bc(v, b)->showAnnotation();
        // Wipes the text that showAnnotation has just written. Any text found below can then come
        // only from the change notice.
        jclue_clear(0, 0);
        // The clue gets the annotation "a note" again, not the "typed" text passed in. A box whose
        // annotation is not shown leaves the clue empty.
        bc(v, b)->textfieldComponentNotifyTextChanged("typed");
        EXPECT_EQ(zov_clue::last().text, r.text) << r.name;
        object_free(b);
    }
}

}
