/*
 * Feeds key presses and releases to the kernel and checks both the announcement to an attached
 * listener and the ints sent by key and keyup objects. Both kinds of record land in one list read
 * by box_object::take(), so a comparison covers content and order together. The suite setup sends
 * its first events before the key classes are set up and stores the outcome, because that state
 * cannot be observed once key_initclass and keyup_initclass have run.
 */
#include "tests/objects/control/box_support.h"

#include "core/object/messages/eventreporter.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/key.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::g_received;
using strings = std::vector<std::string>;
using road = box_object::road;

// Records each "key" and "keyup" notification among the outlets' messages,
// so their order against the sends shows.
struct key_listener {
    t_object ob;
};

// Reads data as a t_zov_keyevent without looking at the message name, so the listener may be
// attached only to a sender whose notifications carry one.
void *key_listener_notify(key_listener *, t_symbol *, t_symbol *msg, void *, void *data)
{
    const auto *e = static_cast<const t_zov_keyevent *>(data);
    g_received.push_back("notify " + std::string(msg->s_name) + " " + std::to_string(e->ke_character) + " " +
                         std::to_string(e->ke_keycode) + " " + std::to_string(e->ke_modifiers) + " " +
                         std::to_string(e->ke_independent));
    return nullptr;
}

// The tables fill this by position: {97, 40, 1, 65} is character 97, keycode 40, modifiers 1 and
// independent code 65.
struct key_event {
    t_atom_long character, keycode, modifiers, independent;
};

// The result tells whether the event was handled: 0 before key_initclass has run, 1 afterwards.
// With flags 1 the event is announced but no object sends anything.
long key_down(const key_event &e, long flags = 0)
{
    return zov_unicodekeydown_flags(e.character, e.keycode, e.modifiers, e.independent, flags);
}

long key_up(const key_event &e)
{
    return zov_unicodekeyup(e.character, e.keycode, e.modifiers, e.independent);
}

class KeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        // This has to come first, because the listener finds the notifier through the s_thing of
        // its symbol a few lines below.
        ASSERT_EQ(global_eventnotifier_init(), 1);
        static t_class *c = [] {
            t_class *k = class_new("key_test_listener", nullptr, nullptr, sizeof(key_listener), nullptr, 0);
            class_addmethod(k, zov_test::as_method(key_listener_notify), "notify", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        // Static and not freed here, so the one listener stays attached through all the cases.
        static t_object *listener = static_cast<t_object *>(object_alloc(c));
        object_attach_byptr_register(listener, gensym("##eventnotifier##")->s_thing, gensym("nobox"));

        // Whichever case runs first, these see no key object yet.
        box_object::take();
        // These two events must stay ahead of the initclass calls, which change the result from 0
        // to 1 for the rest of the run.
        s_before_down = key_down({97, 0, 0, 65});
        s_before_up = key_up({97, 0, 0, 65});
        s_before_heard = box_object::take();

        key_initclass();
        keyup_initclass();
    }
    void SetUp() override { box_object::take(); }

    static inline long s_before_down = -1;
    static inline long s_before_up = -1;
    static inline strings s_before_heard;
};

TEST_F(KeyTest, before_any_key_object_events_are_only_announced)
{
    // Only looks at the values stored by the suite setup, so the case gives the same answer
    // wherever it runs in the order.
    EXPECT_EQ(s_before_down, 0);
    EXPECT_EQ(s_before_up, 0);
    EXPECT_EQ(s_before_heard, (strings{"notify key 97 0 0 65", "notify keyup 97 0 0 65"}));
}

TEST_F(KeyTest, each_event_leaves_right_to_left_through_the_objects_of_its_kind)
{
    struct row {
        const char *what;
        key_event event;
        strings sent; // by the key object, after the notification
    };
    // Outlets 3 and 2 send for each event that is not toolkit-marked; outlet 0 is skipped for
    // character 0 and outlet 1 for keycode -1. Modifier bits are translated one by one: 1 to 256,
    // 2 to 512, 4 to 4096, 8 to 2048 and 256 to 1024. So 3 gives 256 + 512 = 768, and all five
    // give 7936. Other bits are dropped, except 512, which suppresses the sends altogether.
    const row rows[] = {
        {"a plain key", {97, 0, 0, 65}, {"d3 int i65", "d2 int i0", "d1 int i0", "d0 int i97"}},
        {"no character", {0, 122, 0, -5}, {"d3 int i-5", "d2 int i0", "d1 int i122"}},
        {"no platform code", {98, -1, 0, 66}, {"d3 int i66", "d2 int i0", "d0 int i98"}},
        {"shift and command", {65, 0, 3, 65}, {"d3 int i65", "d2 int i768", "d1 int i0", "d0 int i65"}},
        {"option", {1, 2, 8, 3}, {"d3 int i3", "d2 int i2048", "d1 int i2", "d0 int i1"}},
        {"control", {1, 2, 4, 3}, {"d3 int i3", "d2 int i4096", "d1 int i2", "d0 int i1"}},
        {"the further modifier", {1, 2, 256, 3}, {"d3 int i3", "d2 int i1024", "d1 int i2", "d0 int i1"}},
        {"unknown bits dropped", {1, 2, 16 | 32 | 1024 | 1, 3}, {"d3 int i3", "d2 int i256", "d1 int i2", "d0 int i1"}},
        {"every modifier", {1, 2, 1 | 2 | 4 | 8 | 256, 3}, {"d3 int i3", "d2 int i7936", "d1 int i2", "d0 int i1"}},
        {"toolkit-marked", {97, 0, 512 | 2, 65}, {}},
    };
    // Both objects live through all the rows, so a press that also reached keyup, or a release
    // that reached key, would add rows and fail the comparison.
    box_object down("key", "", road::box_class, "d");
    box_object up("keyup", "", road::box_class, "u");
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const key_event &e = r.event;
        const std::string record = std::to_string(e.character) + " " + std::to_string(e.keycode) + " " +
                                   std::to_string(e.modifiers) + " " + std::to_string(e.independent);

        // The result is 1 even for the toolkit-marked event, which is announced but sent by no
        // object.
        EXPECT_EQ(key_down(e), 1);
        strings expected{"notify key " + record};
        expected.insert(expected.end(), r.sent.begin(), r.sent.end());
        EXPECT_EQ(box_object::take(), expected);

        EXPECT_EQ(key_up(e), 1);
        expected = {"notify keyup " + record};
        // The release must give the same sends from the other object, so only the leading letter
        // changes: "d3 int i65" becomes "u3 int i65".
        for (const std::string &s : r.sent)
            expected.push_back("u" + s.substr(1));
        EXPECT_EQ(box_object::take(), expected);
    }
}

TEST_F(KeyTest, notification_alone_sends_nothing)
{
    box_object down("key", "", road::box_class, "d");
    EXPECT_EQ(key_down({97, 0, 0, 65}, 1), 1);
    EXPECT_EQ(box_object::take(), (strings{"notify key 97 0 0 65"}));
}

TEST_F(KeyTest, the_newest_object_sends_each_outlet_first)
{
    box_object older("key", "", road::box_class, "old");
    box_object newer("key", "", road::box_class, "new");
    EXPECT_EQ(key_down({97, 40, 1, 65}), 1);
    // The sends go outlet by outlet across the objects, not object by object: both send outlet 3
    // before either sends outlet 2, and the newer one leads each time.
    EXPECT_EQ(box_object::take(), (strings{"notify key 97 40 1 65", "new3 int i65", "old3 int i65", "new2 int i256",
                                           "old2 int i256", "new1 int i40", "old1 int i40", "new0 int i97",
                                           "old0 int i97"}));
}

TEST_F(KeyTest, a_freed_object_hears_no_more_and_events_stay_handled)
{
    // Held by pointer so that the test can free it partway and send further events.
    auto kept = std::make_unique<box_object>("keyup", "", road::box_class, "kept");
    {
        // Freed at the closing brace, before the next event, so no row starting with "gone" may
        // appear.
        box_object gone("keyup", "", road::box_class, "gone");
    }
    EXPECT_EQ(key_up({0, -1, 0, 9}), 1);
    EXPECT_EQ(box_object::take(), (strings{"notify keyup 0 -1 0 9", "kept3 int i9", "kept2 int i0"}));
    kept.reset();
    // No keyup object is left and this case made no key object, yet both calls return 1: the
    // result depends on the classes having been set up, not on living objects.
    EXPECT_EQ(key_up({0, -1, 0, 9}), 1);
    EXPECT_EQ(key_down({0, -1, 0, 9}), 1);
    EXPECT_EQ(box_object::take(), (strings{"notify keyup 0 -1 0 9", "notify key 0 -1 0 9"}));
}

TEST_F(KeyTest, classes_have_no_inlet_and_describe_their_outlets)
{
    struct row {
        const char *classname;
        const char *verb;
    };
    for (const row &r : {row{"key", "Pressed"}, row{"keyup", "Released"}}) {
        SCOPED_TRACE(r.classname);
        box_object x(r.classname, "");
        ASSERT_NE(x.get(), nullptr);
        t_class *c = object_class(x.get());
        EXPECT_EQ(c->c_noinlet, 1);
        EXPECT_EQ(c, class_findbyname(gensym("box"), gensym(r.classname)));
        EXPECT_EQ(x.outlets(), 4);

        const std::string verb = r.verb;
        const std::string texts[] = {"ASCII Code of Key " + verb, "Platform-Specific Keyboard Code of Key " + verb,
                                     "Modifier Keys of Key " + verb,
                                     "Platform-Independent Keyboard Code of Key " + verb};
        for (long i = 0; i < 4; ++i) {
            char text[512] = "";
            // The 2 asks about outlets and i is the outlet number, both passed in pointer-sized
            // arguments. The method writes its answer into text.
            object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(2L), reinterpret_cast<void *>(i),
                          text);
            EXPECT_EQ(text, texts[i]);
        }

        // The method returns the number 1 in place of a pointer, so the result is cast back to an
        // integer before comparing.
        EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(x.get(), gensym("(keyboard)"))), 1);
        t_object *keyboard = class_getmethod_object(c, gensym("(keyboard)"));
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(object_attr_getlong(keyboard, gensym("documentable")), 1);
        t_object *assist = class_getmethod_object(c, gensym("assist"));
        ASSERT_NE(assist, nullptr);
        // Unlike "(keyboard)", the assist method has no documentable attribute at all, so the
        // lookup yields null and not an attribute holding 0.
        EXPECT_EQ(object_attr_get(assist, gensym("documentable")), nullptr);
    }
}

}
