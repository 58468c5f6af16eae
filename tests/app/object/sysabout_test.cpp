// The about window: its locked patcher holds the version label, the
// credits, two links and the hidden "copied" comment; the support link
// shows the comment and copies the support information; a closed window is
// built again on the next showing.
#include "app/interface/app_commands.h"
#include "app/object/sysabout.h"
#include "app/object/zov_object.h"

#include "graphics/markup/markup.h"
#include "patcher/record/jpatcher.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/opener_record.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "ui/patcherview/patcherview.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/clipboard.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class sysabout_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The toolkit's side without a display, shut down at the end.
        zov_test::draw_init(ZOV_TARGET_EDITOR);
        m_obj_init();
        zov_patcher_init();
        uiboxes_initclasses();
        markup_initclass();
        svgcolor_initclass();
        patcherview_initclass();
    }
    // The views go before the toolkit shuts down.
    static void TearDownTestSuite()
    {
        t_object *about = sysabout_show(nullptr);
        close_views(sysabout_getpatcher(about));
        object_free(about);
    }

    // What its window would do on closing: "vis" made the views.
    static void close_views(t_object *patcher)
    {
        while (t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr)
            object_free(view);
    }
    static void close_window(t_object *patcher)
    {
        close_views(patcher);
        object_free(patcher);
    }

    // In the order they were made: the newest box is first in the list.
    static std::vector<t_object *> boxes(t_object *patcher)
    {
        std::vector<t_object *> out;
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            out.insert(out.begin(), b);
        return out;
    }

    static std::string text_of(t_object *box)
    {
        long ac = 0;
        t_atom *av = nullptr;
        std::string out;
        if (!object_attr_getvalueof(jbox_get_object(box), gensym("text"), &ac, &av) && ac > 0 &&
            atom_gettype(av) == ATOM_SYMBOL)
            out = atom_getsym(av)->s_name;
        if (av)
            sysmem_freeptr(av);
        return out;
    }
};

TEST_F(sysabout_test, the_patcher_is_centred_and_holds_its_boxes_in_order)
{
    t_object *about = sysabout_show(nullptr);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(object_classname(about), gensym("sysabout"));
    t_object *patcher = sysabout_getpatcher(about);
    ASSERT_NE(patcher, nullptr);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("noedit")), 1);

    t_rect display = {0, 0, 0, 0};
    jmonitor_getdisplayrect(0, 0, &display);
    t_rect rect = {};
    jpatcher_get_defrect(patcher, &rect);
    EXPECT_DOUBLE_EQ(rect.x, display.x + display.width / 2 - 246);
    EXPECT_DOUBLE_EQ(rect.y, display.y + display.height / 2 - 222);
    EXPECT_DOUBLE_EQ(rect.width, 492);
    EXPECT_DOUBLE_EQ(rect.height, 444);

    const std::vector<t_object *> all = boxes(patcher);
    std::vector<std::string> classes;
    for (t_object *b : all)
        classes.push_back(object_classname(jbox_get_object(b))->s_name);
    EXPECT_EQ(classes, (std::vector<std::string>{"comment", "comment", "markup", "markup", "comment", "svgcolor"}));
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(text_of(all[0]).rfind("Version ", 0), 0u) << text_of(all[0]);
    EXPECT_NE(text_of(all[0]).find("(x64 linux)"), std::string::npos);
    EXPECT_EQ(text_of(all[4]), "Support information copied!");
    EXPECT_EQ(object_attr_getlong(all[4], gensym("hidden")), 1);
    // The system font's name holds a blank and arrives whole.
    EXPECT_EQ(object_attr_getsym(jbox_get_object(all[0]), gensym("fontname")), gensym("Lato Regular"));
    // The links tell the about object.
    EXPECT_EQ(object_attr_getobj(jbox_get_object(all[2]), gensym("listener")), about);
    EXPECT_EQ(object_attr_getsym(jbox_get_object(all[3]), gensym("listenermessage")), gensym("linkaction"));
    EXPECT_EQ(sysabout_show(nullptr), about); // one about object
    EXPECT_EQ(sysabout_getpatcher(about), patcher);
}

TEST_F(sysabout_test, the_support_link_shows_the_comment_and_copies_the_information)
{
    t_object *about = sysabout_show(nullptr);
    t_object *copied = boxes(sysabout_getpatcher(about))[4];
    systemclip_puttext("before", 6);
    t_atom link = zov_test::S("support");
    object_method(about, gensym("linkaction"), reinterpret_cast<void *>(1), &link);
    EXPECT_EQ(object_attr_getlong(copied, gensym("hidden")), 0);
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    ASSERT_EQ(systemclip_gettext(&length, h), 0);
    const std::string text(*h, static_cast<size_t>(length));
    sysmem_freehandle(h);
    EXPECT_EQ(text.find("{"), 0u);
    EXPECT_LT(text.find("\"version\""), text.find("\"platform\""));
}

TEST_F(sysabout_test, the_legal_link_reveals_the_licences_only_when_the_folder_exists)
{
    t_object *about = sysabout_show(nullptr);
    zov_test::temp_folder root;
    zov_test::write_file(root / "interfaces/legalinfo/library-licenses.md", "licences");
    zov_test::opener_record opener;
    t_atom link = zov_test::S("legal");
    zov_test::search_path_set({});
    object_method(about, gensym("linkaction"), reinterpret_cast<void *>(1), &link);
    zov_test::search_path_set({zov_test::disk(root / "interfaces")});
    object_method(about, gensym("linkaction"), reinterpret_cast<void *>(1), &link);
    // Only the second click opens anything: the one record names the folder.
    EXPECT_EQ(opener.take(), root / "interfaces/legalinfo" + "|1\n");
    zov_test::search_path_set({});
}

TEST_F(sysabout_test, a_closed_window_is_built_again)
{
    t_object *about = sysabout_show(nullptr);
    t_object *first = sysabout_getpatcher(about);
    ASSERT_NE(first, nullptr);
    close_window(first);
    EXPECT_EQ(sysabout_getpatcher(about), nullptr);
    // Without a window layer the window words go nowhere, quietly.
    zov_test::console_capture console;
    EXPECT_EQ(sysabout_show(nullptr), about);
    EXPECT_NE(sysabout_getpatcher(about), nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

// With the patcher view registered, "vis" makes the patcher's view, whose
// owner becomes the about object; a rebuilt patcher gets the same.
TEST_F(sysabout_test, showing_makes_the_about_object_the_owner_of_the_first_view)
{
    t_object *about = sysabout_show(nullptr);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        t_object *patcher = sysabout_getpatcher(about);
        ASSERT_NE(patcher, nullptr);
        t_object *view = jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(object_attr_getobj(view, gensym("owner")), about);
        close_window(patcher);
        EXPECT_EQ(sysabout_show(nullptr), about);
    }
}

// The view asks its owner first: the about object answers for it, so the
// view's own commands (presentation, editing) stay off in the about window.
TEST_F(sysabout_test, the_about_object_answers_the_commands_of_its_view)
{
    t_object *about = sysabout_show(nullptr);
    t_object *view = jpatcher_get_firstview(sysabout_getpatcher(about));
    ASSERT_NE(view, nullptr);
    for (const char *command : {"presentation", "selectall", "lock"}) {
        SCOPED_TRACE(command);
        long handled = 0;
        EXPECT_EQ(object_method(about, gensym("updatecommand"), gensym(command), &handled), nullptr);
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(object_method(view, gensym("updatecommand"), gensym(command)), nullptr);
    }
}

}
