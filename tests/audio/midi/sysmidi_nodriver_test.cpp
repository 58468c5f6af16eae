// The manager before it exists, without any driver, and in the runtime
// mode (target flags 0x20), where no preference file is written.
#include "audio/midi/sysmidi.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "support/zovloopmidi.h"
#include "zov/atom.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

TEST(sysmidi_nodriver, answers_without_a_manager_then_without_a_driver)
{
    temp_home home;
    kernel_init(0x20);
    ASSERT_EQ(sysmidi_getinstance(), nullptr);
    long letter = 9, found = 9;
    EXPECT_EQ(sysmidi_parseport(gensym("x"), 1, &letter, &found), 0);
    EXPECT_EQ(letter, 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(sysmidi_porttoindex(nullptr, 1), 0);
    EXPECT_EQ(sysmidi_numinports(), 1);
    EXPECT_EQ(sysmidi_haspacket(), 0);
    t_sysmidi_packetheader h{};
    t_sysmidi_packetdata d{};
    EXPECT_EQ(sysmidi_rcvpacket(&h, &d), -1);

    sysmidi_createinstance();
    ASSERT_NE(sysmidi_getinstance(), nullptr);
    EXPECT_EQ(gensym("#SM")->s_thing, sysmidi_getinstance());
    {
        console_capture console;
        sysmidi_initdrivers();
        EXPECT_EQ(console.texts(), std::vector<std::string>{"No midi driver folder or default driver"});
    }
    EXPECT_EQ(sysmidi_usingdriver(), 0);
    EXPECT_EQ(sysmidi_numinports(), 1);
    EXPECT_EQ(sysmidi_numoutports(), 1);
    EXPECT_EQ(sysmidi_inchans(), 16);
    EXPECT_EQ(sysmidi_outchans(), 16);
    EXPECT_EQ(sysmidi_parseport(gensym("x"), 1, &letter, &found), -1);
    EXPECT_EQ(sysmidi_parseport(gensym("none"), 1, &letter, &found), 0);
    EXPECT_EQ(sysmidi_indextoport(0, 1), nullptr);

    // Settings need a driver loaded: a port without one keeps its values.
    t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("bare"), nullptr, 1, 1);
    ASSERT_NE(p, nullptr);
    t_atom a[3];
    atom_setsym(a, gensym("innum"));
    atom_setsym(a + 1, gensym("bare"));
    atom_setlong(a + 2, 5);
    object_method_typed(sysmidi_getinstance(), gensym("portabbrev"), 3, a, nullptr);
    object_method_typed(sysmidi_getinstance(), gensym("portoffset"), 3, a, nullptr);
    object_method_typed(sysmidi_getinstance(), gensym("autosetup"), 0, nullptr, nullptr);
    EXPECT_EQ(p->abbrev, 1); // autosetup needs no driver
    EXPECT_EQ(p->offset, 0);
    // Bytes of a port without driver are not sent anywhere, and its
    // packets are taken as unusable.
    sysmidi_sendbytes(p, 3, 0x90, 1, 2);
    const unsigned char note[3] = {0x90, 1, 2};
    sysmidi_enqbigpacket(p, note, 3, 0, 0);
    ASSERT_EQ(sysmidi_rcvpacket(&h, &d), 0);
    EXPECT_EQ(h.port, nullptr);
    EXPECT_EQ(h.length, 0);
    p->deleted = 1;
    sysmidi_deletemarked(1);

    // No preference file in the runtime mode.
    zovloopmidi_add();
    long stops = zovloopmidi_stop_count();
    sysmidi_stop();
    EXPECT_EQ(zovloopmidi_stop_count(), stops + 1);
    short prefs = 0;
    char where[2048] = "";
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    ASSERT_EQ(path_toabsolutesystempath(prefs, "midi@zovloopmidi.txt", where), 0);
    EXPECT_FALSE(std::filesystem::exists(where));
}

}
