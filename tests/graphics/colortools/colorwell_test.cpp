#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colorwell.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

namespace {

// Hears a well's notifications; a stand-in popup that records its messages.
struct observer {
    t_object ob;
    std::vector<std::string> *heard;
};
struct fake_popup {
    t_object ob;
    long flags;
};
t_class *s_observer = nullptr, *s_popup = nullptr;

// Attribute changes are left out, as the tests set attributes freely and then compare the record
// exactly. Sender and data are dropped.
void observer_notify(observer *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg != _sym_attr_modified)
        x->heard->push_back(msg->s_name);
}

void *popup_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<fake_popup *>(object_alloc(s_popup));
    // Keeps the third creation argument; -1 marks a call with fewer than three, which no expected
    // flag value equals.
    if (x)
        x->flags = ac >= 3 ? static_cast<long>(atom_getlong(av + 2)) : -1;
    return x;
}

class colorwell_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        zov_patcher_init();
        colorpanel_initclass();
        colorwell_initclass();
        if (!s_observer) {
            s_observer = class_new("cwtest_observer", nullptr, nullptr, sizeof(observer), nullptr, 0, 0);
            class_addmethod(s_observer, fn_cast<method>(observer_notify), "notify", ATOM_PRIVATE, 0);
            s_popup = class_new("colorpopup", fn_cast<method>(popup_new), nullptr, sizeof(fake_popup), nullptr,
                                ATOM_VARARGS, 0);
            // Registered under the popup's name, so a well that creates its popup by name gets
            // this class and the tests can cast well->popup to fake_popup.
            class_register(_sym_nobox, s_popup);
        }
        g_zov_testing_dialogsuppress = 1;
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        well = make();
        ASSERT_NE(well, nullptr);
        watcher = static_cast<observer *>(object_alloc(s_observer));
        watcher->heard = new std::vector<std::string>;
        // Recording starts here, so anything sent during the well's creation is not in the record.
        object_attach_byptr_register(watcher, well, _sym_box);
    }
    void TearDown() override
    {
        // Detach before freeing: the well is freed later and must not notify an observer that is
        // gone, nor write to a deleted vector.
        object_detach_byptr(watcher, well);
        delete watcher->heard;
        object_free(watcher);
        object_free(well);
        object_free(patcher);
        g_zov_testing_dialogsuppress = 0;
    }
    // Each call makes another well in the same patcher. Only the one from SetUp is observed; the
    // caller frees any other.
    t_colorwell *make()
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendobject_flags(d, gensym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *w = static_cast<t_colorwell *>(object_new_typed(_sym_box, gensym("colorwell"), 1, &a));
        object_free(d);
        return w;
    }
    std::vector<std::string> &heard() { return *watcher->heard; }
    t_object *patcher = nullptr;
    t_colorwell *well = nullptr;
    observer *watcher = nullptr;
};

TEST_F(colorwell_test, defaults_flags_and_the_label_alias)
{
    EXPECT_EQ(object_new_typed(_sym_box, gensym("colorwell"), 0, nullptr), nullptr);
    EXPECT_STREQ(well->colorattrname->s_name, "color");
    EXPECT_EQ(well->popupoffset, 4);
    EXPECT_EQ(colorwell_popupflags(well), 3);
    object_attr_setsym(well, gensym("label"), gensym("bgcolor"));
    // Set under one name and read under the other, which shows that both reach the same value.
    EXPECT_STREQ(object_attr_getsym(well, gensym("colorattrname"))->s_name, "bgcolor");
    object_attr_setchar(well, gensym("isfillattr"), 1);
    object_attr_setchar(well, gensym("dynamiccolor_enable"), 1);
    object_attr_setchar(well, gensym("dynamiccolor_fillgradient"), 1);
    // The default 3 gains 8 for isfillattr, and 16 and 32 for the two dynamic colour attributes,
    // 59 in all.
    EXPECT_EQ(colorwell_popupflags(well), 3 + 8 + 16 + 32);
}

TEST_F(colorwell_test, colours_and_theme_colours_reach_the_observers)
{
    t_jrgba red{1, 0, 0, 1};
    object_method(well, gensym("updatecolor_dynamic"), gensym("live_control_fg"));
    object_method(well, gensym("updatecolor_dynamic"), gensym("live_control_fg")); // already followed
    EXPECT_TRUE(well->dynamiccolor_on);
    object_method(well, gensym("updatecolor"), &red);
    // A plain colour ends the following of the theme colour.
    EXPECT_FALSE(well->dynamiccolor_on);
    EXPECT_EQ(well->fill.color.red, 1.0);
    // Three messages but two entries: repeating the theme colour already followed is silent.
    EXPECT_EQ(heard(), (std::vector<std::string>{"colorchange_dynamic", "colorchange"}));

    // "set" with store 0 changes only what is drawn.
    heard().clear();
    t_fillspec other{};
    other.color = {0, 0, 1, 1};
    object_method(well, gensym("set"), &other, 0L, 1L);
    EXPECT_EQ(well->fill.color.red, 1.0);
    object_method(well, gensym("set"), &other, 1L, 0L);
    EXPECT_EQ(well->fill.color.blue, 1.0);
    // Zeroed first, so the blue of 1.0 can only have come from "get".
    t_fillspec out{};
    object_method(well, gensym("get"), &out);
    EXPECT_EQ(out.color.blue, 1.0);
    object_method(well, gensym("colornotify"), gensym("colorwell_begintransaction"));
    // The two "set" calls leave one "colorchanged" between them; "colornotify" passes its symbol
    // on as the notification.
    EXPECT_EQ(heard(), (std::vector<std::string>{"colorchanged", "colorwell_begintransaction"}));
}

TEST_F(colorwell_test, showpopup_toggles_and_a_closing_popup_is_forgotten)
{
    object_attr_setchar(well, gensym("isfillattr"), 1);
    object_method(well, gensym("showpopup"));
    ASSERT_NE(well->popup, nullptr);
    // 3 + 8: the default flags plus isfillattr, as the popup received them.
    EXPECT_EQ(reinterpret_cast<fake_popup *>(well->popup)->flags, 11);
    object_method(well, gensym("showpopup"));
    EXPECT_EQ(well->popup, nullptr);

    object_method(well, gensym("showpopup"));
    ASSERT_NE(well->popup, nullptr);
    // Saved because the well drops its pointer on the notification without freeing the popup,
    // which the test then does itself.
    t_object *popup = well->popup;
    object_method(well, gensym("notify"), _sym_nobox, gensym("popuphiding"), popup, nullptr);
    EXPECT_EQ(well->popup, nullptr);
    EXPECT_GT(well->popupclosetime, 0);
    object_free(popup);
    // One entry for each of the two openings; neither way of closing adds any.
    EXPECT_EQ(heard(), (std::vector<std::string>{"popupshowing", "popupshowing"}));
}

TEST_F(colorwell_test, the_panel_drives_a_well_unless_dialogs_are_suppressed)
{
    t_jrgba grey{0.5, 0.5, 0.5, 1};
    object_method(well, gensym("picker"), 1L, &grey);
    // The proxy is made even while dialogs are suppressed; only the panel is not handed over.
    ASSERT_NE(well->panelproxy, nullptr);
    EXPECT_NE(colorpanel_get()->proxy, well->panelproxy); // suppressed: left alone

    g_zov_testing_dialogsuppress = 0;
    object_method(well, gensym("picker"), 0L, &grey);
    ASSERT_EQ(colorpanel_get()->proxy, well->panelproxy);
    t_jrgba picked{0.25, 0.5, 0.75, 1};
    colorpanel_colorchanged(colorpanel_get(), &picked);
    // The pick travels from the panel through its proxy to the well. Blue started at 0.5, so 0.75
    // proves it arrived.
    EXPECT_DOUBLE_EQ(well->pickercolor.blue, 0.75);

    // A second well takes the panel mid-drag: the first ends and stops.
    t_colorwell *second = make();
    object_method(second, gensym("picker"), 0L, &grey);
    // All three come from the first well, as the second has no observer.
    EXPECT_EQ(heard(), (std::vector<std::string>{"colorwell_begintransaction", "colorwell_endtransaction",
                                                 "colorwell_stop"}));
    object_free(second);
    // Freeing the well that holds the panel must let go of it, or the shared panel would keep a
    // proxy whose well is gone.
    EXPECT_EQ(colorpanel_get()->proxy, nullptr);
    colorpanel_stoptracking();
}

}
