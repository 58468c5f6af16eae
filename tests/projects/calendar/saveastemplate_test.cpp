// The save-as-template popup's messages, over a window the test builds: the
// typed name and the default control's value, the save button, and freeing
// on any click screen or a click outside.
#include "projects/calendar/saveastemplate.h"

#include "tests/projects/calendar/calendar_fixture.h"

#include "app/object/templates.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/sysmem.h"

#include <filesystem>
#include <string>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A stand-in view of the owner's patcher, and a control whose value is 1.
struct standin {
    // Must stay first: a pointer to the record is used as a pointer to its object header.
    t_object ob;
    t_object *patcher;
    // Counts "commandupdate" messages, which shows whether the window told its owner about a save.
    long updates;
};

void standin_commandupdate(standin *x)
{
    ++x->updates;
}

t_zov_err standin_getvalueof(standin *, long *ac, t_atom **av)
{
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    *ac = 1;
    // A new one-atom array is allocated for each call and handed to the caller; nothing here keeps
    // it.
    atom_setlong(*av, 1);
    return ERR_NONE;
}

standin *standin_new(t_object *patcher)
{
    // The class is made and registered on the first call only, so the kernel has to be running by
    // then. One class plays the owner, the button and the control.
    static t_class *c = [] {
        t_class *k = class_new("zovtest_templateowner", nullptr, nullptr, sizeof(standin), nullptr, 0);
        class_addmethod(k, fn_cast<method>(standin_commandupdate), "commandupdate", 0);
        class_addmethod(k, fn_cast<method>(standin_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(standin, patcher))));
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<standin *>(object_alloc(c));
    // The class has no constructor and object_alloc is called directly, so the fields are set by
    // hand.
    x->patcher = patcher;
    x->updates = 0;
    return x;
}

bool found_below(const std::string &root, const std::string &name)
{
    // With the error code, a root that doesn't exist gives an empty walk and the answer false, not
    // an exception.
    std::error_code ec;
    for (const auto &e : std::filesystem::recursive_directory_iterator(root, ec))
        if (e.path().filename() == name)
            return true;
    return false;
}

class saveastemplate_test : public calendar_test {
protected:
    static void SetUpTestSuite()
    {
        calendar_test::SetUpTestSuite();
        zov_patcher_init();
        saveastemplatewindow_initclass();
    }
    void SetUp() override
    {
        calendar_test::SetUp();
        // The user's folder is made before anything is saved, because each test starts from its
        // own home.
        std::filesystem::create_directories(home / (std::string("Documents/") + path_userzovfoldername()));
        work = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        owner = standin_new(work);
        control = standin_new(nullptr);
        button = standin_new(nullptr);
        own = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        // The window gets the button and the control as objects, so it can tell them apart later
        // when a click screen reports a mouse-up.
        window = saveastemplatewindow_new(&owner->ob, own, nullptr, &button->ob, &control->ob);
    }
    void TearDown() override
    {
        // Tests close the window themselves, which leaves this pointer stale; the lookup by owner
        // tells whether there is still one to free. It goes before the objects it was given.
        if (saveastemplatewindow_of(&owner->ob))
            object_free(window);
        object_free(work);
        object_free(owner);
        object_free(control);
        object_free(button);
        calendar_test::TearDown();
    }
    void notify(const char *msg, void *data) { object_method(window, S("notify"), S("x"), S(msg), nullptr, data); }
    void mouseup(t_object *box) { object_method(window, S("clickscreen_mouseup"), box); }

    t_object *work = nullptr, *own = nullptr, *window = nullptr;
    standin *owner = nullptr, *control = nullptr, *button = nullptr;
};

TEST_F(saveastemplate_test, the_save_button_saves_and_updates_the_owners_commands)
{
    ASSERT_EQ(saveastemplatewindow_of(&owner->ob), window);
    // The typed name travels as the message's data, while "modified" carries none.
    notify("searchtext", S("zz-mytemplate"));
    notify("modified", nullptr);
    console_capture console;
    mouseup(&button->ob);
    EXPECT_TRUE(console.texts().empty());
    // The window frees itself during the mouse-up, so it must not be sent anything after that.
    EXPECT_EQ(saveastemplatewindow_of(&owner->ob), nullptr) << "freed after saving";
    EXPECT_EQ(owner->updates, 1) << "the owner's commands are updated after the save";
}

TEST_F(saveastemplate_test, another_click_screen_or_a_click_outside_only_closes_it)
{
    notify("searchtext", S("zz-other"));
    // The same message as for saving, but from a box that isn't the button: the window closes and
    // the typed name is dropped.
    mouseup(&control->ob);
    EXPECT_EQ(saveastemplatewindow_of(&owner->ob), nullptr);
    EXPECT_EQ(owner->updates, 0);
    EXPECT_FALSE(found_below(home.path(), "zz-other.zovpat"));
    // The first window is gone, so the click outside needs a new window with a patcher of its own.
    own = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    window = saveastemplatewindow_new(&owner->ob, own, nullptr, &button->ob, &control->ob);
    object_method(window, S("clickinscreen"));
    EXPECT_EQ(saveastemplatewindow_of(&owner->ob), nullptr);
}

}
