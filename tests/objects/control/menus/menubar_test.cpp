// The menu bar box's description: the menu count and its outlets, the
// script messages with every refusal, the item text rules, the choices
// reported on the outlets, the assistance and the saved script; a script
// left without "end" leaves "#X" free when the box goes.
#include "objects/control/menus/menubar.h"

#include "objects/control/box_support.h"
#include "zov/binbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
using lines = std::vector<std::string>;

// Shared setup for the description tests: the kernel and the menubar class are initialised once
// for the suite, while each test makes its own boxes. Emptying the recorded outlet messages in
// SetUp keeps output left by one test out of the next one's expectations.
class menubar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        menubar_initclass();
    }

    void SetUp() override { box_object::take(); }

    // A new box is bound to "#X" and reads script messages until "end" arrives, so by default the
    // script is closed here. Pass false to send script lines such as menutitle first; the test
    // must then send "end" itself or let the box go with its script open.
    std::unique_ptr<box_object> make(const char *args, bool end_script = true)
    {
        auto x = std::make_unique<box_object>("menubar", args);
        EXPECT_NE(x->get(), nullptr);
        if (end_script)
            x->send(0, "end");
        return x;
    }

    // Runs the box's own save method into a binbuf and returns the text. The length comes from
    // binbuf_totext, so the handle's bytes need no terminator. Carriage returns become newlines so
    // that expectations can be written with \n.
    static std::string saved(box_object &x)
    {
        t_binbuf *b = binbuf_new();
        object_method(x.get(), gensym("save"), b);
        t_handle text = sysmem_newhandle(0);
        long size = 0;
        binbuf_totext(b, text, &size);
        std::string out(*text ? *text : "", static_cast<size_t>(size));
        std::replace(out.begin(), out.end(), '\r', '\n');
        sysmem_freehandle(text);
        binbuf_free(b);
        return out;
    }

    static std::string assist(box_object &x, long side, long index)
    {
        char text[512] = "";
        object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(side),
                      reinterpret_cast<void *>(index), text);
        return text;
    }

    // Stands in for the menu bar reporting a choice: the symbol names the kind of choice, and data
    // carries a number cast to a pointer, such as the item index for "windowmenuindex".
    static void choose(box_object &x, const char *what, long data = 0)
    {
        object_method(x.get(), gensym("notify"), gensym("nobox"), gensym(what), nullptr,
                      reinterpret_cast<void *>(data));
    }
};

// No argument and 2 both give the minimum of 4 outlets, while 100 is cut to 64.
TEST_F(menubar, the_count_is_clamped_and_gives_one_outlet_per_menu)
{
    struct row {
        const char *args;
        long outlets;
    } rows[] = {{"", 4}, {"2", 4}, {"5", 5}, {"64", 64}, {"100", 64}};
    for (const row &r : rows) {
        auto x = make(r.args);
        EXPECT_EQ(x->outlets(), r.outlets) << r.args;
    }
}

// With 6 menus, only 5 and 6 are valid menutitle indexes. Each refused line must leave one console
// error and nothing in the saved script.
TEST_F(menubar, script_messages_and_their_refusals)
{
    auto x = make("6 3", false);
    console_capture c;
    x->send(0, "about");
    x->send(0, "about", {S("About"), S("Mine")});
    x->send(0, "file", {L(1)});
    x->send(0, "edit", {S("x"), S("y")});
    x->send(0, "menutitle", {L(4), S("Low")});
    x->send(0, "menutitle", {L(7), S("High")});
    x->send(0, "menutitle", {L(5), S("Tools")});
    // Menu 5 has its title by now, so this line fails for its missing text. Menu 6 is in range but
    // untitled, which gives item a different error from the one for menu 4.
    x->send(0, "item", {L(5), L(3)});
    x->send(0, "item", {L(4), L(3), S("x")});
    x->send(0, "item", {L(6), L(3), S("x")});
    x->send(0, "item", {L(5), L(3), S("(Quit/Q")});
    x->send(0, "append", {L(9), L(1), S("x")});
    x->send(0, "append", {S("a"), S("b")});
    x->send(0, "markitem", {L(1), L(2), L(3)});
    x->send(0, "end");
    // The same message with valid arguments is refused once "end" has closed the script.
    x->send(0, "menutitle", {L(5), S("Again")});
    EXPECT_EQ(c.texts(), (lines{"about: bad or missing arguments", "file: bad or missing arguments",
                                "edit: bad or missing arguments", "menutitle: index must be >= 5 (was 4)",
                                "menutitle: index must be <= 6 (was 7)", "item: bad or missing arguments",
                                "item: 4 illegal as item number",
                                "item: menu 6 not initialized with menutitle message",
                                "append: 9 illegal as item number", "append: bad or missing arguments",
                                "markitem no longer supported", "menutitle: not reading a script"}));
    // Errors must carry the box itself, not just the text.
    for (const console_row &r : c.rows()) {
        EXPECT_EQ(r.kind, 1);
        EXPECT_EQ(r.object, x->get());
    }
    // The second creation argument, 3, is written back, and "closeitem" appears although no such
    // message was sent.
    EXPECT_EQ(saved(*x), "#N menubar 6 3;\n#X about About Mine;\n#X closeitem;\n#X menutitle 5 Tools;\n"
                         "#X item 5 3 (Quit/Q;\n#X end;\n")
        << "the disabled item with its shortcut is saved as written";
}

// The apple message is saved under the name about, and an omitted second creation argument is
// saved as 0. Of the two items added after "end", the one from append is left out and the one from
// appendpermanent is written under its menu's title.
TEST_F(menubar, saves_the_standard_numbers_and_keeps_transient_items_out)
{
    auto x = make("5", false);
    x->send(0, "apple", {S("About"), S("Zov")});
    x->send(0, "open", {L(7)});
    x->send(0, "newitem", {L(8)});
    x->send(0, "saveas", {L(4)});
    x->send(0, "closeitem", {L(0)});
    x->send(0, "file", {L(1), S("Export"), S("All/E")});
    x->send(0, "edit", {L(2), S("Tidy")});
    x->send(0, "menutitle", {L(5), S("Own"), S("Menu")});
    x->send(0, "end");
    x->send(0, "append", {L(5), L(9), S("Gone")});
    x->send(0, "appendpermanent", {L(5), L(10), S("Kept")});
    EXPECT_EQ(saved(*x), "#N menubar 5 0;\n#X about About Zov;\n#X open 7;\n#X newitem 8;\n#X saveas 4;\n"
                         "#X closeitem 0;\n#X file 1 Export All/E;\n#X edit 2 Tidy;\n#X menutitle 5 Own Menu;\n"
                         "#X item 5 10 Kept;\n#X end;\n");
    // The earlier closeitem 0 makes enableclose answer 0; closeitem without an argument turns it
    // back to 1.
    EXPECT_EQ(reinterpret_cast<long>(object_method(x->get(), gensym("enableclose"))), 0);
    x->send(0, "closeitem");
    EXPECT_EQ(reinterpret_cast<long>(object_method(x->get(), gensym("enableclose"))), 1);
}

// The numbers given with saveas, open and newitem are what the File outlet sends for those
// choices, so 4, 6 and 2 come back on out1. Save sends 3 without having been set, About sends 1 on
// out0, and an index from the window menu goes out unchanged on out3.
TEST_F(menubar, choices_reach_the_outlets)
{
    auto x = make("4");
    x->send(0, "saveas", {L(4)});
    x->send(0, "open", {L(6)});
    x->send(0, "newitem", {L(2)});
    choose(*x, "customabout");
    choose(*x, "customsave");
    choose(*x, "customsaveas");
    choose(*x, "customopen");
    choose(*x, "customnew");
    choose(*x, "windowmenuindex", 3);
    EXPECT_EQ(box_object::take(), (lines{"out0 int i1", "out1 int i3", "out1 int i4", "out1 int i6", "out1 int i2",
                                         "out3 int i3"}));
}

// Side 1 is the inlet and side 2 the outlets, counted from 0. Outlet 4 therefore belongs to menu 5
// and shows its title, while menu 6 has none and falls back to its number.
TEST_F(menubar, assistance_names_the_menus)
{
    auto x = make("6", false);
    x->send(0, "about", {S("Me")});
    x->send(0, "menutitle", {L(5), S("Tools")});
    x->send(0, "end");
    EXPECT_EQ(assist(*x, 1, 0), "1 Enables Menus, 0 Disables Menus");
    EXPECT_EQ(assist(*x, 2, 1), "File Menu Item Index Chosen");
    EXPECT_EQ(assist(*x, 2, 4), "Tools Menu Item Index Chosen");
    EXPECT_EQ(assist(*x, 2, 5), "Menu 6 Item Index Chosen");
}

// The inner scope destroys the box before "end" is sent. Its binding must go with it, or "#X"
// would point at a freed object and later script lines would be sent there.
TEST_F(menubar, a_script_left_open_frees_pound_x)
{
    {
        auto x = make("4", false);
        EXPECT_EQ(gensym("#X")->s_thing, x->get());
    }
    EXPECT_EQ(gensym("#X")->s_thing, nullptr);
    auto y = make("4");
    EXPECT_EQ(gensym("#X")->s_thing, nullptr) << "end clears it";
}

}
