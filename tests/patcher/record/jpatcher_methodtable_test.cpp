// The patcher's message table in the editor: its order, the undocumented
// mark from "imbed" on, the "Open" label, and staged selectors it lacks.
#include "patcher/record/jpatcher_methodtable.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using names = std::vector<std::string>;

// Checks the message list of the jpatcher class, as registered in the editor, against the order
// given by jpatcher_methodtable_order. The suite starts the editor kernel and adds the box classes
// before the class is looked up. The helpers turn the list into names and positions and fetch the
// method objects that carry the undocumented and label attributes. The staging test uses a class
// of its own, so the shared one stays unchanged.
class jpatcher_methodtable_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        zov_test::content_box_classes();
    }

    static t_class *patcher_class() { return class_findbyname(_sym_nobox, gensym("jpatcher")); }
};

// The class's method entries in registration order.
names registered(t_class *c)
{
    names out;
    // The first and last slots are left out, so the name at index k of the result sits in slot k +
    // 1 of c_messlist. Five names mean a c_messcount of 7.
    for (t_ptr_int i = 1; i < c->c_messcount - 1; ++i)
        out.push_back(c->c_messlist[i].m_sym->s_name);
    return out;
}

// A missing name gives -1, which is below every real position. An order comparison alone therefore
// does not prove that both names exist.
long position(const names &in, const std::string &name)
{
    auto it = std::find(in.begin(), in.end(), name);
    return it == in.end() ? -1 : static_cast<long>(it - in.begin());
}

t_object *method_of(t_class *c, const std::string &name)
{
    return class_getmethod_object(c, gensym(name.c_str()));
}

TEST_F(jpatcher_methodtable_test, registers_the_table_in_its_order)
{
    const names got = registered(patcher_class());
    const std::vector<const char *> &order = jpatcher_methodtable_order();
    const std::set<std::string> listed(order.begin(), order.end());
    names table;
    // Selectors outside the table, such as those added by the registration hooks, are dropped so
    // that they cannot disturb the order comparison.
    for (const std::string &n : got)
        if (listed.count(n))
            table.push_back(n);
    names expected;
    // Absent selectors are skipped here, so this comparison is about order alone; the loop below
    // checks that they are all present.
    for (const char *n : order)
        if (position(got, n) >= 0)
            expected.push_back(n);
    EXPECT_EQ(table, expected);

    for (const char *n : order)
        EXPECT_GE(position(got, n), 0) << n;
    EXPECT_EQ(position(got, "noedit"), position(got, "allowedit") - 1);
    EXPECT_TRUE(jpatcher_methodtable_unlisted(patcher_class()).empty());
    // The registration hooks add theirs after the table.
    EXPECT_GT(position(got, "backtodefault"), position(got, "vdr_geometry"));
}

// The argument types each selector is registered with.
TEST_F(jpatcher_methodtable_test, each_selector_has_its_signature)
{
    using types = std::vector<long>;
    // Selectors are grouped by the argument types they share, and an empty type list stands for a
    // method registered without any.
    const std::vector<std::pair<types, std::string>> rows = {
        {{ATOM_PRIVATE},
         "noedit allowedit defineattributes saveattributes imbed allowmod gethub gethubholder makemixerpatcherowner "
         "showproject getproject embedproject signal_getcpuusage holdszdev getplugdevice isindova isinzovtilde "
         "openoriginal openparent opentoppatcher snaptogrid_notify scale saveto savetohandle savedovadevicetohandle "
         "preparetofree getparent getvnewobj getname setname settitle getcompiledflag setcompiledflag getdspchain "
         "setdspchain getfreed getlocked getvnewobjparent getassoc setassoc subpatcher extension frontcoll setcoll "
         "filename pupdate filechanged updatepathids stopfilewatcher startfilewatcher savewindow mousedoubleclick "
         "dblclick editobject vis ownervis notify patchernotify makeview notifypreview getdontshowsubpatcher "
         "setdontshowsubpatcher candisplayview getboxview setprogress setprogresscolor getnextloadbang "
         "setnextloadbang releaseresources vdr_geometry deleteobj setclass clearclass baglines restorelines "
         "freelinesconnectedto getoverriddenprototype linefromobjects applytolines appendtodictionary "
         "pastefromdictionary pastefrompatcher iterate traverse traverseunique traverseclear getneighbors "
         "findconnected getboxnames getnamedbox uniqueglobalpatchername inspector_rect inspector_color "
         "inspector_title inspector_customize inspector_fontattr inspector_toolbarid find getmenuclassname "
         // Their handlers fill a name buffer and take a view index.
         "helpname getnthview"},
        {{ATOM_VARARGS},
         "moveboxes sizeboxes bringtofront sendtoback bringforward sendbackward includebg excludebg script patcher p "
         "grabfocus hidden view brgb brgba remove replace connect disconnect sendpatchline fasten button toggle "
         "slider message newobj newex comment number flonum inlet outlet user bpatcher vpicture preset error "
         "errorhideable errorwithlink "
         // The patcher-control object forwards it as a message.
         "setrock"},
        {{},
         "dirty clean write writeas dispose reinitialize path listfiles collectfiles wclose front frontnocheck "
         "refresh lockdown loadbang closebang background noclick getlinecount dumpboxes"},
        {{ATOM_VARARGS_RESULT}, "newobject newpatchline"},
        {{ATOM_FLOAT}, "scalefonts"},
        {{ATOM_LONG}, "fullscreen topmost lcolor border"},
        // A missing value reads as 0.
        {{ATOM_DEFAULT_LONG}, "setbglock"},
        {{ATOM_LONG, ATOM_LONG}, "offset origin"},
        {{ATOM_SYMBOL}, "setclassnamespace"},
        {{ATOM_DEFAULT_LONG}, "pop"},
    };
    t_class *c = patcher_class();
    size_t checked = 0;
    for (const auto &[expected, selectors] : rows) {
        std::istringstream words(selectors);
        // The count goes up once per selector checked, and it is compared with the size of the
        // table at the end.
        for (std::string name; words >> name; ++checked) {
            const messlist *entry = nullptr;
            for (t_ptr_int i = 1; i < c->c_messcount - 1; ++i)
                if (c->c_messlist[i].m_sym == gensym(name.c_str()))
                    entry = &c->c_messlist[i];
            // Stops the test here, because the type loop below reads through the pointer.
            ASSERT_NE(entry, nullptr) << name;
            types got;
            // The types end at a 0 or at the end of the array, so a full list without a 0 is not
            // read past its end.
            for (size_t k = 0; k < sizeof(entry->m_type) && entry->m_type[k]; ++k)
                got.push_back(entry->m_type[k]);
            EXPECT_EQ(got, expected) << name;
        }
    }
    // A selector added to the table but to none of the rows makes the counts differ, so new
    // entries must get a signature here too.
    EXPECT_EQ(checked, jpatcher_methodtable_order().size());
}

TEST_F(jpatcher_methodtable_test, every_method_from_imbed_on_is_undocumented)
{
    t_class *c = patcher_class();
    const names got = registered(c);
    const long imbed = position(got, "imbed");
    // Rules out both a missing imbed, which would be -1, and one in first place, since noedit and
    // allowedit have to come before it.
    ASSERT_GT(imbed, 0);
    for (size_t i = static_cast<size_t>(imbed); i < got.size(); ++i) {
        t_object *m = method_of(c, got[i]);
        ASSERT_NE(m, nullptr) << got[i];
        EXPECT_EQ(object_attr_getlong(m, gensym("undocumented")), 1) << got[i];
    }
    for (const char *n : {"noedit", "allowedit"})
        EXPECT_EQ(object_attr_get(method_of(c, n), gensym("undocumented")), nullptr) << n;
}

TEST_F(jpatcher_methodtable_test, editobject_is_labelled_open)
{
    EXPECT_EQ(object_attr_getsym(method_of(patcher_class(), "editobject"), _sym_label), gensym("Open"));
    EXPECT_EQ(object_attr_get(method_of(patcher_class(), "dblclick"), _sym_label), nullptr);
}

TEST_F(jpatcher_methodtable_test, the_editor_has_saveto_and_collectfiles)
{
    for (const char *n : {"saveto", "collectfiles"})
        EXPECT_NE(method_of(patcher_class(), n), nullptr) << n;
}

// Staged out of order on purpose: stray is not in the table at all, and scale comes before noedit,
// which the table puts first.
void stage_one(t_class *c)
{
    auto none = fn_cast<method>(+[](t_object *) {});
    class_addmethod(c, none, "stray", ATOM_LONG, ATOM_SYMBOL, 0);
    class_addmethod(c, none, "scale", ATOM_PRIVATE, 0);
    class_addmethod(c, none, "noedit", ATOM_PRIVATE, 0);
}

// imbed belongs between noedit and scale from the other stage, so the sorting has to work across
// stages and not within each one.
void stage_two(t_class *c)
{
    class_addmethod(c, fn_cast<method>(+[](t_object *) {}), "imbed", ATOM_PRIVATE, 0);
}

TEST_F(jpatcher_methodtable_test, a_staged_selector_outside_the_table_comes_last_and_is_reported)
{
    t_class *c = class_new("jpatchertabletest", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Must exist before the registration, which is when the message about stray is posted.
    zov_test::console_capture console;
    jpatcher_methodtable_register(c, {stage_one, stage_two});
    // The table entries come out as noedit, imbed, scale whatever stage they came from, and stray
    // follows them. classname is there although neither stage adds it.
    EXPECT_EQ(registered(c), (names{"classname", "noedit", "imbed", "scale", "stray"}));
    EXPECT_EQ(jpatcher_methodtable_unlisted(c), (std::vector<t_symbol *>{gensym("stray")}));
    EXPECT_EQ(console.texts(), (names{"jpatchertabletest: the message stray is not in the method table"}));
    // The entry keeps its argument types.
    const messlist &stray = c->c_messlist[5];
    // stray is the fifth name and so sits in slot 5. Moving it to the end must carry its two types
    // and the closing 0 along.
    EXPECT_EQ(stray.m_type[0], ATOM_LONG);
    EXPECT_EQ(stray.m_type[1], ATOM_SYMBOL);
    EXPECT_EQ(stray.m_type[2], 0);
    // stray comes after imbed and is marked like the rest from there on, while noedit, ahead of
    // imbed, has no such attribute.
    EXPECT_EQ(object_attr_getlong(method_of(c, "stray"), gensym("undocumented")), 1);
    EXPECT_EQ(object_attr_get(method_of(c, "noedit"), gensym("undocumented")), nullptr);
    // The mark ends with the registration.
    class_addmethod(c, fn_cast<method>(+[](t_object *) {}), "later", 0);
    EXPECT_EQ(object_attr_get(method_of(c, "later"), gensym("undocumented")), nullptr);
    // This class was made with class_new and not registered by name here, so the test frees it
    // itself.
    class_free(c);
}

}
