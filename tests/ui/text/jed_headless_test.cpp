#include "ui/text/jed_window.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/text_owner.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A client that counts the editor's "edclose".
struct client {
    t_object ob;
    long closes;
};

long client_edclose(client *x, void *, void *)
{
    ++x->closes;
    return 0;
}

client *client_new()
{
    static t_class *c = [] {
        t_class *k = class_new("i21jedclient", nullptr, nullptr, sizeof(client), nullptr, 0);
        class_addmethod(k, fn_cast<method>(client_edclose), "edclose", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<client *>(object_alloc(c));
}

// "paste" as the menu sends it.
void paste(t_object *e)
{
    t_atom rv;
    object_method_typed(e, gensym("paste"), 0, nullptr, &rv);
}

class Jed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        jed_initclass();
    }
    void TearDown() override { object_free(owner); }
    t_object *make() { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), owner)); }

    client *owner = client_new();
};

TEST_F(Jed, keeps_the_text_its_client_sets_and_hands_out_copies)
{
    t_object *e = make();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(zov_test::editor_text(e), "");
    EXPECT_NE(object_attr_getchar(e, gensym("visible")), 0) << "made by its client, it shows at once";
    object_attr_setchar(e, gensym("dirty"), 1);
    object_method(e, gensym("settext"), "first", gensym("utf-8"));
    EXPECT_EQ(zov_test::editor_text(e), "first");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 0) << "a text set by the client is not an edit";
    object_method(e, gensym("openwindow"));
    EXPECT_NE(object_attr_getchar(e, gensym("visible")), 0) << "shown, though nothing is drawn";
    EXPECT_EQ(object_attr_getobj(e, gensym("wind")), nullptr) << "no window in this form";
    object_method(e, gensym("selectline"), reinterpret_cast<void *>(static_cast<t_ptr_int>(7)));
    EXPECT_EQ(jed_selectedline(e), 7);
    object_free(e);
    EXPECT_EQ(owner->closes, 1) << "the owner takes the final text";
}

TEST_F(Jed, inserted_text_goes_to_the_end_and_is_an_edit)
{
    t_object *e = make();
    object_method(e, gensym("inserttext"), "one\n", gensym("utf-8"));
    EXPECT_EQ(zov_test::editor_text(e), "one\n") << "into an editor without text";
    object_method(e, gensym("settext"), "first ", gensym("utf-8"));
    object_method(e, gensym("inserttext"), "second", gensym("utf-8"));
    EXPECT_EQ(zov_test::editor_text(e), "first second");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 1);
    object_free(e);
}

TEST_F(Jed, closing_the_window_tells_the_client_and_frees_the_editor)
{
    t_object *e = make();
    object_method(e, gensym("settext"), "text", gensym("utf-8"));
    object_method(e, gensym("wclose"));
    EXPECT_EQ(owner->closes, 1);
}

TEST_F(Jed, paste_inserts_the_clipboard_text)
{
    t_object *e = make();
    object_method(e, gensym("settext"), "before ", gensym("utf-8"));
    const std::string text = "pasted\ntext";
    systemclip_puttext(text.data(), static_cast<t_ptr_size>(text.size()));
    paste(e);
    EXPECT_EQ(zov_test::editor_text(e), "before pasted\ntext");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 1);
    // An empty clipboard is no edit.
    object_method(e, gensym("settext"), "kept", gensym("utf-8"));
    systemclip_puttext(nullptr, 0);
    paste(e);
    EXPECT_EQ(zov_test::editor_text(e), "kept");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 0);
    object_free(e);
}

}
