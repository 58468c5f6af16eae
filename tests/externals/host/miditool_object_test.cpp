// The MIDI-tool objects loaded by name: the input object registering with
// the top-level patcher's device from a subpatcher, the proxy handing it
// the host's dictionaries and notifications, and the output object passing
// dictionaries to the device or meeting the call-on-no-object warning.
#include "externals/host/host_fixture.h"

#include "support/console_capture.h"
#include "support/dova_standin.h"

#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/nametab.h"
#include "zov/registration.h"

#include <string>
#include <vector>

namespace zov_test {
namespace {

class miditool_object : public host_objects {
protected:
    // A box in a subpatcher of the device patcher.
    t_object *in_subpatcher(const std::string &text)
    {
        t_object *holder = kept_box("p inner");
        EXPECT_NE(holder, nullptr);
        long index = 0;
        auto *sub = static_cast<t_object *>(object_subpatcher(jbox_get_object(holder), &index, nullptr));
        EXPECT_NE(sub, nullptr);
        // Proves the nesting the tests rely on: the new box sits one level down, yet its top-level
        // patcher is the one that owns the device.
        EXPECT_EQ(jpatcher_get_toppatcher(sub), p.patcher());
        return newobject_sprintf(sub, "@zovclass newobj @text \"%s\" @patching_rect 0 0 80 20", text.c_str());
    }
    static t_atom_long typed(t_object *o, const char *selector, std::vector<t_atom> args)
    {
        t_atom rv;
        object_method_typed(o, gensym(selector), static_cast<long>(args.size()), args.data(), &rv);
        return atom_getlong(&rv);
    }
    static t_atom obj(void *o)
    {
        t_atom a;
        atom_setobj(&a, o);
        return a;
    }
};

TEST_F(miditool_object, the_input_registers_from_a_subpatcher_and_passes_the_hosts_dictionaries)
{
    host = dova_standin_new(p.patcher());
    t_object *b = in_subpatcher("dova.miditool.in");
    ASSERT_NE(b, nullptr);
    t_object *in = jbox_get_object(b);
    EXPECT_EQ(host->calls, std::vector<std::string>{"miditool_in_register dova.miditool.in"});
    typedmess(in, gensym("bang"), 0, nullptr);
    EXPECT_EQ(host->calls.back(), "miditool_patchstate_changed");
    record_outlets(in, "in", 3);

    auto *proxy = static_cast<t_object *>(object_new(gensym("nobox"), gensym("dova.miditool.in.proxy")));
    ASSERT_NE(proxy, nullptr);
    // The proxy reports failure in its return value: -1 when the object argument is missing, 0
    // once an input has been accepted.
    EXPECT_EQ(typed(proxy, "register_external", {}), -1);
    EXPECT_EQ(typed(proxy, "register_external", {obj(in)}), 0);
    // A single object is refused too, because dictionaries go out as a pair, notes first and
    // context second.
    EXPECT_EQ(typed(proxy, "send_to_externals", {obj(in)}), -1);

    g_port_log.clear();
    t_dictionary *notes = dictionary_new(), *context = dictionary_new();
    EXPECT_EQ(typed(proxy, "send_to_externals", {obj(notes), obj(context)}), 0);
    ASSERT_EQ(g_port_log.size(), 2u);
    // The context leaves outlet 1 before the notes leave outlet 0, the usual right-to-left order,
    // so entry 0 of the log is the context. Cutting off the prefix leaves the generated name under
    // which each dictionary was registered.
    const std::string context_name = g_port_log[0].substr(std::string("in.1 dictionary ").size());
    const std::string notes_name = g_port_log[1].substr(std::string("in.0 dictionary ").size());
    EXPECT_EQ(g_port_log[0].rfind("in.1 dictionary ", 0), 0u);
    EXPECT_EQ(g_port_log[1].rfind("in.0 dictionary ", 0), 0u);
    EXPECT_NE(context_name, notes_name);
    t_dictionary *found = dictobj_findregistered_retain(gensym(notes_name.c_str()));
    // The name leads to the very dictionary that was passed in, not to a copy of it.
    EXPECT_EQ(found, notes);
    // Pays back the reference the lookup took; the test later expects this name to be gone, which
    // a leftover reference could upset.
    dictobj_release(found);

    // The next pair replaces the first, under new names.
    g_port_log.clear();
    EXPECT_EQ(typed(proxy, "send_to_externals", {obj(dictionary_new()), obj(dictionary_new())}), 0);
    ASSERT_EQ(g_port_log.size(), 2u);
    EXPECT_NE(g_port_log[1], "in.0 dictionary " + notes_name);
    // A null result needs no release, unlike the successful lookup above.
    EXPECT_EQ(dictobj_findregistered_retain(gensym(notes_name.c_str())), nullptr);
    EXPECT_EQ(dictobj_findregistered_retain(gensym(context_name.c_str())), nullptr);

    g_port_log.clear();
    t_atom one;
    atom_setlong(&one, 1);
    // The notification's own name becomes the message at outlet 2, with its atoms as arguments.
    object_method(proxy, gensym("notification_to_externals"), gensym("playing"), reinterpret_cast<void *>(1), &one);
    EXPECT_EQ(g_port_log, std::vector<std::string>{"in.2 playing 1"});
    // The input itself takes only a pair of names.
    g_port_log.clear();
    t_atom name;
    atom_setsym(&name, gensym("x"));
    object_method(in, gensym("input"), gensym("input"), reinterpret_cast<void *>(1), &name);
    EXPECT_TRUE(g_port_log.empty());

    // Done while input and proxy both still exist, so that the proxy goes with no input
    // registered.
    EXPECT_EQ(typed(proxy, "deregister_external", {obj(in)}), 0);
    object_free(proxy);
}

TEST_F(miditool_object, the_input_deregisters_when_freed)
{
    host = dova_standin_new(p.patcher());
    t_object *b = kept_box("dova.miditool.in");
    ASSERT_NE(b, nullptr);
    // Drops the registration logged when the box was made, leaving the deregistration as the sole
    // entry to compare.
    host->calls.clear();
    free_kept(b);
    EXPECT_EQ(host->calls, std::vector<std::string>{"miditool_in_deregister dova.miditool.in"});
}

TEST_F(miditool_object, the_output_hands_dictionaries_to_the_device)
{
    host = dova_standin_new(p.patcher());
    t_object *b = in_subpatcher("dova.miditool.out");
    ASSERT_NE(b, nullptr);
    t_atom name;
    atom_setsym(&name, gensym("notes_out"));
    typedmess(jbox_get_object(b), gensym("dictionary"), 1, &name);
    EXPECT_EQ(host->calls, std::vector<std::string>{"miditool_out notes_out"});
}

TEST_F(miditool_object, outside_the_host_the_input_is_silent_and_the_output_warns)
{
    // Capturing starts before the boxes are made, so a message posted during creation would fail
    // the test as well.
    console_capture console;
    t_object *in = object_of(kept_box("dova.miditool.in"));
    ASSERT_NE(in, nullptr);
    typedmess(in, gensym("bang"), 0, nullptr);
    EXPECT_TRUE(console.texts().empty());
    t_object *out = object_of(kept_box("dova.miditool.out"));
    ASSERT_NE(out, nullptr);
    t_atom name;
    atom_setsym(&name, gensym("notes_out"));
    typedmess(out, gensym("dictionary"), 1, &name);
    // The exact list also shows that making the output object posts nothing; the one warning comes
    // from the dictionary message.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"method miditool_out called on invalid object"});
}

} // namespace
} // namespace zov_test
