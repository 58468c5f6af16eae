// The object box's own messages: what it passes on to its hosted object,
// its text margins, its help name and the typed-text prefix.
#include "ui/newobj/jnewobj.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/styles/style_attr.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/jtextfield_api.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// gensym gives one t_symbol for each distinct text, so the tests can compare symbols as plain
// pointers with EXPECT_EQ.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// "tnclick" answers "dblclick", "tnmouse" only "mousedoubleclick", "tnquiet"
// neither; each records what reached it.
std::vector<std::string> s_calls;

// Serves all the classes registered below: the name it is called with selects which class to
// allocate.
void *tnclick_new(t_symbol *name, long, t_atom *)
{
    auto *x = static_cast<t_object *>(object_alloc(class_findbyname(_sym_box, name)));
    inlet_append(x, x, nullptr, nullptr);
    return x;
}

void tnclick_dblclick(t_object *)
{
    s_calls.push_back("dblclick");
}

// The coordinates are cut to int so that the record has no decimals: point {7, 9} with modifiers 2
// reads "mousedoubleclick 7 9 2".
void tnclick_mousedoubleclick(t_object *, t_object *, t_pt pt, long modifiers)
{
    s_calls.push_back("mousedoubleclick " + std::to_string(static_cast<int>(pt.x)) + " " +
                      std::to_string(static_cast<int>(pt.y)) + " " + std::to_string(modifiers));
}

// Sets only the count and leaves the item array alone, so a caller that started with a null
// pointer still has one and nothing to free.
void tnclick_enumerate(t_object *, long *count, t_atom **)
{
    s_calls.push_back("enumerate");
    if (count)
        *count = 3;
}

// Registered classes outlast a single test, so the lookup of "tnclick" keeps a later SetUp from
// registering the same names twice.
void classes()
{
    content_box_classes();
    if (class_findbyname(_sym_box, s("tnclick")))
        return;
    for (const char *name : {"tnclick", "tnmouse", "tnquiet"}) {
        t_class *c = class_new(name, fn_cast<method>(tnclick_new), nullptr, sizeof(t_object), nullptr, ATOM_VARARGS,
                               0);
        // The conversion to std::string makes this compare characters; two const char pointers
        // would compare addresses.
        if (name == std::string("tnclick")) {
            class_addmethod(c, fn_cast<method>(tnclick_dblclick), "dblclick", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(tnclick_enumerate), "objectspecific_enumerate", ATOM_PRIVATE, 0);
        }
        // The handler is added to each class, but only "tnmouse" gets it under the real message
        // name. The other two have it as "tnunused", so they do not answer "mousedoubleclick".
        class_addmethod(c, fn_cast<method>(tnclick_mousedoubleclick),
                        name == std::string("tnmouse") ? "mousedoubleclick" : "tnunused", ATOM_PRIVATE, 0);
        class_register(_sym_box, c);
    }
    // A second name for one class lets a box's typed name differ from its class name, which the
    // help name test depends on.
    class_alias(class_findbyname(_sym_box, s("tnquiet")), s("tnsilent"));
}

class jnewobj_messages_test : public ::testing::Test {
protected:
    // Runs once, ahead of the first fixture object, so the kernel is up before the patcher member
    // is built.
    static void SetUpTestSuite() { kernel_init(ZOV_TARGET_EDITOR_NODB); }
    void SetUp() override
    {
        classes();
        s_calls.clear();
    }

    // Makes the box through the patcher's own dictionary route. The dictionary is freed here,
    // while the box is handed to the caller, who frees it. A failed creation comes back as null.
    t_jbox *box(const char *text)
    {
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", text}});
        t_object *made = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return reinterpret_cast<t_jbox *>(made);
    }

    patcher_fixture p;
};

// Asking for the text field makes it when the box has none yet, so reading the margins also
// changes the box. Tests that need a box without a field must check b_textfield first.
std::vector<double> margins(t_jbox *b)
{
    std::vector<double> m(4);
    textfield_get_textmargins(jbox_get_textfield(&b->b_ob), &m[0], &m[1], &m[2], &m[3]);
    return m;
}

TEST_F(jnewobj_messages_test, a_double_click_reaches_the_hosted_object)
{
    struct row {
        const char *text;
        std::vector<std::string> calls;
    } rows[] = {
        {"tnclick", {"dblclick"}},
        {"tnmouse", {"mousedoubleclick 7 9 2"}},
        {"tnquiet", {}},
        {"nosuchclass", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // Without this, the "dblclick" left by the first row would still be in the list when the
        // "tnmouse" row is compared.
        s_calls.clear();
        t_jbox *b = box(r.text);
        ASSERT_NE(b, nullptr);
        // The point is passed by value, so the method is looked up and called through its full
        // signature instead of through object_method.
        method m = zgetfn(&b->b_ob, s("mousedoubleclick"));
        ASSERT_NE(m, nullptr);
        fn_cast<void (*)(void *, t_object *, t_pt, long)>(m)(b, nullptr, t_pt{7, 9}, 2);
        EXPECT_EQ(s_calls, r.calls);
        object_free(b);
    }
    // Object menus pass through unchanged.
    t_jbox *b = box("tnclick");
    // Starting from 0 means that the 3 can only have been written by the hosted object's own
    // method.
    long count = 0;
    t_atom *items = nullptr;
    object_method(b, s("objectspecific_enumerate"), &count, &items);
    EXPECT_EQ(count, 3);
    object_free(b);
}

TEST_F(jnewobj_messages_test, the_text_margins_follow_tallnewobj)
{
    t_jbox *b = box("tnquiet");
    ASSERT_NE(b, nullptr);
    // This first reading also creates the field, so the change of "tallnewobj" below has to reach
    // a field that already exists.
    EXPECT_EQ(margins(b), (std::vector<double>{4, 4, 4, 4}));
    object_attr_setlong(p.patcher(), s("tallnewobj"), 1);
    EXPECT_EQ(margins(b), (std::vector<double>{4, 6, 4, 6}));
    // This box takes the other route: its field is made while the patcher is already tall, and is
    // then told of the change back.
    t_jbox *made_tall = box("tnquiet");
    EXPECT_EQ(margins(made_tall), (std::vector<double>{4, 6, 4, 6}));
    object_attr_setlong(p.patcher(), s("tallnewobj"), 0);
    EXPECT_EQ(margins(made_tall), (std::vector<double>{4, 4, 4, 4}));
    object_free(made_tall);
    object_free(b);
}

// A box in a patcher no view shows keeps no text field; the one made when
// first asked for has the typed box's settings and the margins the
// patcher's "tallnewobj" gives at that time, as a field made with the box
// and told of every change would.
TEST_F(jnewobj_messages_test, a_field_made_late_has_the_settings_and_margins_of_one_made_early)
{
    struct row {
        const char *name;
        long tall_before;  // when the boxes are made
        long tall_between; // before the late field is made
    } rows[] = {{"plain", 0, 0}, {"tall", 1, 1}, {"tall later", 0, 1}, {"plain later", 1, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        object_attr_setlong(p.patcher(), s("tallnewobj"), r.tall_before);
        t_jbox *early = box("tnquiet");
        t_jbox *late = box("tnquiet 2");
        ASSERT_NE(early, nullptr);
        ASSERT_NE(late, nullptr);
        // Reads the member directly, because jbox_get_textfield would create the very field that
        // must be absent here.
        ASSERT_EQ(late->b_textfield, nullptr);
        t_object *early_field = jbox_get_textfield(&early->b_ob);
        ASSERT_NE(early_field, nullptr);
        // In the "tall later" row this goes from 0 to 1: the early field is updated in place,
        // while the late box has no field to update.
        object_attr_setlong(p.patcher(), s("tallnewobj"), r.tall_between);
        EXPECT_EQ(late->b_textfield, nullptr) << "the margins wait with the field";
        t_object *late_field = jbox_get_textfield(&late->b_ob);
        ASSERT_NE(late_field, nullptr);
        // Compared with the early box, not with fixed numbers, so one check fits all four rows.
        EXPECT_EQ(margins(late), margins(early));
        for (const char *attr : {"editwhenunlocked", "autofixwidth", "editonclick", "wantsreturn"})
            EXPECT_EQ(object_attr_getlong(late_field, s(attr)), object_attr_getlong(early_field, s(attr))) << attr;
        // The loop above would also pass if both fields were wrong in the same way, so two
        // settings are checked against fixed values.
        EXPECT_EQ(object_attr_getlong(late_field, s("editwhenunlocked")), 1);
        EXPECT_EQ(object_attr_getlong(late_field, s("editonclick")), 0);
        EXPECT_STREQ(static_cast<const char *>(object_method(late_field, s("getptr"))), "tnquiet 2");
        object_free(late);
        object_free(early);
    }
    object_attr_setlong(p.patcher(), s("tallnewobj"), 0);
}

TEST_F(jnewobj_messages_test, the_help_name_is_the_typed_name_when_it_is_not_the_class_name)
{
    struct row {
        const char *text;
        const char *extension;
        std::string name; // "-" when nothing is written
    } rows[] = {
        {"tnquiet 1", nullptr, "-"},
        {"tnsilent 1", nullptr, "tnsilent"},
        {"tnsilent 1", ".nosuchhelpfile", "-"},
    };
    for (const row &r : rows) {
        // The extension may be null, and a std::string cannot be built from a null pointer.
        SCOPED_TRACE(std::string(r.text) + (r.extension ? r.extension : ""));
        t_jbox *b = box(r.text);
        ASSERT_NE(b, nullptr);
        // The "-" stays in the buffer when the method writes nothing, which tells that case apart
        // from an empty name.
        char name[256] = "-";
        object_method(b, s("instancehelpname"), b->b_firstin, r.extension, name);
        EXPECT_EQ(std::string(name), r.name);
        object_free(b);
    }
}

TEST_F(jnewobj_messages_test, boxprepend_is_kept_for_typing_and_reads_as_nothing)
{
    t_jbox *b = box("tnquiet");
    ASSERT_NE(b, nullptr);
    object_attr_setsym(b, s("boxprepend"), s("tnclick"));
    t_symbol *kept = nullptr;
    EXPECT_EQ(object_obex_lookupsym(b, s("boxprepend"), &kept), ERR_NONE);
    EXPECT_EQ(kept, s("tnclick"));
    // The getter must overwrite -1 with 0, so a call that did nothing would fail the check.
    long ac = -1;
    t_atom *av = nullptr;
    object_attr_getvalueof(b, s("boxprepend"), &ac, &av);
    EXPECT_EQ(ac, 0);
    if (av)
        sysmem_freeptr(av);
    EXPECT_EQ(reinterpret_cast<long>(object_method(b, s("noautolockunselected"))), 1);
    object_free(b);
}

TEST_F(jnewobj_messages_test, the_colours_are_style_attributes_and_bordercolor_writes_color)
{
    t_jbox *b = box("tnquiet");
    ASSERT_NE(b, nullptr);
    // The check is made on the instance, and the streamed name tells which attribute failed.
    for (const char *name : {"color", "textcolor", "bgcolor", "fontname", "fontsize", "fontface", "textjustification"})
        EXPECT_TRUE(object_attr_isstyleattr(&b->b_ob, s(name))) << name;
    struct row {
        const char *attr, *key, *value;
    } rows[] = {
        {"color", "label", "Border Color"},       {"color", "stylemap", "accentcolor"},
        {"textcolor", "stylemap", "textcolor_inverse"}, {"bgcolor", "label", "Background Color"},
        {"bgcolor", "preview", "rect_fill"},
    };
    for (const row &r : rows)
        EXPECT_EQ(object_attr_attr_getsym(b, s(r.attr), s(r.key)), s(r.value)) << r.attr << " " << r.key;
    t_jrgba red{1, 0, 0, 1};
    // The colour goes in as "bordercolor" and is read back as "color", which shows that both names
    // lead to the same value.
    object_attr_setjrgba(b, s("bordercolor"), &red);
    t_jrgba got{};
    object_attr_getjrgba(b, s("color"), &got);
    EXPECT_EQ(got.red, 1);
    EXPECT_EQ(got.green, 0);
    EXPECT_EQ(object_attr_attr_getlong(b, s("bordercolor"), s("invisible")), 1);
    EXPECT_EQ(object_attr_attr_getlong(b, s("bordercolor"), s("save")), 0) << "only color is saved";
    object_free(b);
}

}
