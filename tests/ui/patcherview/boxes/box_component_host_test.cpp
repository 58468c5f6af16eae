// Inside a host a box's annotation goes to the host's info view: the box's
// own text under its scripting name or annotation name, else its class's
// digest, with the flag saying whether the box lies in the device's top
// patcher. Nothing is sent without a device or an info view. Tab belongs to
// the host.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/plugin/plugin_build.h"
#include "database/refpage.h"
#include "support/dova_standin.h"
#include "support/param_fakes.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"

#include <string>
#include <vector>

namespace {

using zov_test::view_drawing_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class box_component_host_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        zov_plugin_build_set("");
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        host = zov_test::param_host_new(patcher.patcher());
        info = zov_test::dova_infoview_bind();
    }
    void TearDown() override
    {
        zov_test::dova_infoview_unbind(info);
        object_refpage_register_class_info(nullptr, S("vdt_box"), nullptr);
        view_drawing_test::TearDown();
        zov_test::param_host_free(host);
    }

    zov_test::param_host host{};
    zov_test::dova_infoview *info = nullptr;
};

TEST_F(box_component_host_test, the_title_names_the_box_as_the_host_shows_it)
{
    struct row {
        const char *name;
        const char *varname;
        const char *annotation_name;
        const char *expected;
    } rows[] = {
        {"the scripting name alone", "cutoff", "", "showhelptext cutoff|a note|dovaowner|1"},
    };
    for (const row &r : rows) {
        info->calls.clear();
        t_object *b = box("vdt_box", "20 20 60 30");
        jbox_set_varname(b, S(r.varname));
        if (*r.annotation_name)
            object_attr_setsym(jbox_get_object(b), S("annotation_name"), S(r.annotation_name));
        jbox_set_annotation(b, "a note");
        t_object *v = view(true);
        bc(v, b)->showAnnotation();
        EXPECT_EQ(info->calls, std::vector<std::string>{r.expected}) << r.name;
        object_free(b);
    }
}

TEST_F(box_component_host_test, without_an_annotation_the_digest_or_the_class_name_is_the_title)
{
    t_object *b = box("vdt_box", "20 20 60 30");
    t_object *v = view(true);
    bc(v, b)->showAnnotation();
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, S("digest"), "Passes what it gets");
    object_refpage_register_class_info(nullptr, S("vdt_box"), d);
    bc(v, b)->showAnnotation();
    EXPECT_EQ(info->calls, (std::vector<std::string>{"showhelptext vdt_box||dovaowner|1",
                                                      "showhelptext vdt_box: Passes what it gets||dovaowner|1"}));
    object_free(b);
}

TEST_F(box_component_host_test, tab_belongs_to_the_host_and_keeps_the_selection)
{
    t_object *b = box("vdt_box", "20 20 60 30");
    t_object *v = view(false);
    const juce::KeyPress tab(juce::KeyPress::tabKey);
    pc(v)->getBoxSelection().selectOnly(bc(v, b));
    ASSERT_EQ(pc(v)->getSelectedBoxObjects().size(), 1u);
    // The patcher gives tab no meaning of its own: the selection stays.
    pc(v)->keyPressedFromContentComponent(tab);
    EXPECT_EQ(pc(v)->getSelectedBoxObjects().size(), 1u);
    // A box's tab reaches the outermost patcher and counts handled.
    jpatcher_set_locked(patcher.patcher(), 1);
    EXPECT_TRUE(bc(v, b)->keyPressed(tab));
    object_free(b);
}

} // namespace
