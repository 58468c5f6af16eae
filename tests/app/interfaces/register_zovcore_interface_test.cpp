// The application's sixteen tables as the program registers them: each
// table in use is the application's, and its slots reach the application's
// services where they exist and the kernel's answers where they do not.
#include "app/dialogs/file_dialogs.h"
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/debug_interface.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/input_state_interface.h"
#include "core/object/interfaces/jboxview_interface.h"
#include "core/object/interfaces/jed_interface.h"
#include "core/object/interfaces/jfont_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/jpatchercontroller_interface.h"
#include "core/object/interfaces/preferences_interface.h"
#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/textfield_interface.h"
#include "core/object/interfaces/wind_interface.h"
#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/interfaces/zovpatcher_interface.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Registers the application's tables before the kernel and the patcher classes start, so the tests
// see the start-up order in which the tables are already in place.
class RegisteredTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        register_zovcore_interface();
        zov_test::kernel_init();
        zov_patcher_init();
    }
};

// Compares addresses, not contents: a copy of a table with the same slots would fail.
TEST_F(RegisteredTables, every_table_in_use_is_the_application_s)
{
    // The tables have different types, so both sides are held as untyped pointers. Each row pairs
    // the table in use with the application's own.
    const std::vector<std::pair<const void *, const void *>> rows{
        {zovcore_get_interface(), zovapp_zovcore_interface_table()},
        {zovpatcher_get_interface(), zovapp_zovpatcher_interface_table()},
        {get_dialog_interface(), zovapp_dialog_table()},
        {get_input_state_interface(), zovapp_input_state_table()},
        {get_jboxview_interface(), zovapp_jboxview_table()},
        {get_jed_interface(), zovapp_jed_table()},
        {get_jfont_interface(), zovapp_jfont_table()},
        {get_jpatcher_interface(), zovapp_jpatcher_table()},
        {get_jpatchercontroller_interface(), zovapp_jpatchercontroller_table()},
        {get_zovdb_interface(), zovapp_zovdb_table()},
        {get_preferences_interface(), zovapp_prefs_table()},
        {get_project_interface(), zovapp_project_table()},
        {get_textfield_interface(), zovapp_textfield_table()},
        {get_wind_interface(), zovapp_wind_table()},
        {get_xpcoll_interface(), zovapp_xpcoll_table()},
        {get_debug_interface(), zovapp_debug_table()},
    };
    // The row number in the message is the position in the list above, counted from 0; for
    // example, table 2 is the dialog table.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].first, rows[i].second) << "table " << i;
}

// The header comes first so that the structure can serve as an object; size gives the attribute a
// real offset to refer to.
struct proto_ob {
    t_object ob;
    t_atom_long size;
};

// A class made now has its prototype built from its attribute defaults,
// and a box dictionary missing the attribute gets the default.
TEST_F(RegisteredTables, classes_get_prototypes_from_their_attribute_defaults)
{
    t_class *c = class_new("registeredtablesproto", nullptr, nullptr, sizeof(proto_ob), nullptr, 0);
    class_addattr(c, attr_offset_new("size", _sym_long, 0, nullptr, nullptr, offsetof(proto_ob, size)));
    // The default is given as text and parsed as a long, so the string 5 must come back from the
    // dictionaries as the number 5. It is set before the class is registered.
    class_attr_addattr_parse(c, gensym("size"), "default", _sym_long, 0, "5");
    class_register(_sym_nobox, c);

    // The clone belongs to the caller, which frees it below.
    t_dictionary *proto = zovcore_class_cloneprototype(c);
    ASSERT_NE(proto, nullptr);
    // Set to 0 here and again before the second lookup, so the 5 has to come from the dictionary
    // being read and not from a previous result.
    t_atom_long size = 0;
    EXPECT_EQ(dictionary_getlong(proto, gensym("size"), &size), ERR_NONE);
    EXPECT_EQ(size, 5);
    object_free(proto);

    t_dictionary *box = dictionary_new();
    // The box dictionary is empty at this point, so the size it holds afterwards can only be the
    // class default.
    zovcore_dictionary_copyunique_defaults(box, c);
    size = 0;
    EXPECT_EQ(dictionary_getlong(box, gensym("size"), &size), ERR_NONE);
    EXPECT_EQ(size, 5);
    object_free(box);
}

// Calls each service once, apart from the text preferences, and checks its plain answer: null, 0
// or -1. The capture spans the calls up to the console check, so it also shows that the ones
// returning nothing stay silent.
TEST_F(RegisteredTables, the_services_not_there_yet_answer_as_the_kernel_does)
{
    zov_test::console_capture console;
    zovcore_interface *core = zovcore_get_interface();
    // Called twice on purpose: the notice must appear on each call, which is why the console is
    // expected to hold two equal rows.
    EXPECT_EQ(core->textpreferences_default(0), -1);
    EXPECT_EQ(core->textpreferences_default(0), -1);
    EXPECT_EQ(zovcore_object_refpage_get_class_info_fromclassname(gensym("metro")), nullptr);
    zovcore_packages_handlesupportfolder(1);
    zovcore_object_consolepurge(nullptr);
    EXPECT_EQ(zovpatcher_packages_getserverpackages(), nullptr);
    EXPECT_EQ(zovpatcher_snippet_file_to_dbid("a.zovpat", 1), nullptr);
    EXPECT_EQ(zovpatcher_get_interface()->appbuilder_logfile_forstandalonecopy("a", 1, 0), 0);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"textprefernces_default: not longer supported",
                                                         "textprefernces_default: not longer supported"}));
    // Null controllers are enough here, because the expected answer is -1 whatever the mapping
    // would have been.
    EXPECT_EQ(interface_jpatchercontroller_mapping_create(nullptr, nullptr, 0), -1);
}

// Dialogs, text dialogs and preferences are the application's: with no
// window layer a folder dialog is cancelled and leaves the folder alone
// (the kernel's own answer clears it); suppressed dialogs answer at once.
TEST_F(RegisteredTables, dialogs_and_preferences_are_the_application_s)
{
    // A non-zero starting value makes the difference visible: a cleared folder would read 0, while
    // an untouched one still reads 3.
    short folder = 3;
    EXPECT_NE(interface_getfolder(&folder), 0);
    EXPECT_EQ(folder, 3);
    EXPECT_EQ(interface_preferences_getsystemfontname(), gensym("Lato Regular"));

    // A global flag, so it is put back to 0 at the end; left on, it would suppress dialogs in
    // later tests of the same process.
    g_zov_testing_dialogsuppress = 1;
    const char *buttons[] = {"Yes", "No"};
    // With dialogs suppressed the two-button question returns 0 without waiting for a choice, and
    // the folder dialog below returns 1, which callers read as no folder chosen.
    EXPECT_EQ(zovpatcher_jdialog_showtext("m", "q", 2, buttons), 0);
    EXPECT_EQ(interface_getfolder(&folder), 1);
    g_zov_testing_dialogsuppress = 0;
}

// The program carries the drawing layer: fonts are made and measured there.
TEST_F(RegisteredTables, fonts_are_the_drawing_layer_s)
{
    // Made through the interface but measured both ways below: the interface and the direct
    // drawing call must give the same ratio for one and the same font.
    _jfont *font = interface_jfont_create("Lato", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    ASSERT_NE(font, nullptr);
    EXPECT_DOUBLE_EQ(interface_jfont_get_heighttocharheightratio(font), jfont_get_heighttocharheightratio(font));
    // Released through the interface that created it.
    interface_jfont_destroy(font);
}

}
