// Key commands defined on the application object: their records, the
// instruction texts, the reverse table of insert keys and the listing.
#include "app/interface/key_commands.h"
#include "app/object/zov_object.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zov_test::L;
using zov_test::S;

namespace {

// Definitions are not removed between tests, so each test works with context names of its own. The
// suite also registers one class in the nobox namespace, which the tests of the enable rule depend
// on.
class key_commands_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
        m_obj_init();
        // A static local is initialised once, so the class is not registered twice if the suite is
        // set up again in the same process.
        static t_class *thing = [] {
            t_class *c = class_new("keytest_thing", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
            class_register(_sym_nobox, c);
            return c;
        }();
        (void)thing;
    }

    // Looks the application object up through the symbol it is bound to, so it works once
    // m_obj_init has run.
    static t_object *app() { return static_cast<t_object *>(gensym("zov")->s_thing); }

    // Takes the atoms by value because object_method_typed wants a writable array. The result
    // starts out zeroed, so a message that answers nothing returns an empty atom.
    static t_atom send(const char *selector, std::vector<t_atom> args)
    {
        t_atom rv{};
        object_method_typed(app(), gensym(selector), static_cast<long>(args.size()), args.data(), &rv);
        return rv;
    }

    // The record as text, or "empty" for the empty symbol.
    static std::string lookup(const char *context, t_atom key)
    {
        // The reply has two shapes: a symbol when nothing was found, or an atom array holding the
        // record. The type has to be tested before the object is cast.
        t_atom rv = send("lookupcommand", {S(context), key});
        if (atom_gettype(&rv) == ATOM_SYMBOL)
            return atom_getsym(&rv) == _sym_nothing ? "empty" : atom_getsym(&rv)->s_name;
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&rv)), &ac, &av);
        return zov_test::atoms_text_of(ac, av);
    }

    static std::string instructions(const char *context, const char *key)
    {
        // "?" marks a reply that is not a symbol, which keeps it apart from the empty text of a
        // key without instructions.
        t_atom rv = send("lookupcommandinstructions", {S(context), S(key)});
        return atom_gettype(&rv) == ATOM_SYMBOL ? atom_getsym(&rv)->s_name : "?";
    }

    // Returns the keys in the order delivered. When texts is given, the instruction of every key
    // is appended at the same position, so the two lists can be compared index by index.
    static std::vector<std::string> listing(t_symbol *name_space, const char *context,
                                            std::vector<std::string> *texts = nullptr)
    {
        long count = -1;
        t_symbol **keys = nullptr;
        t_symbol **found = nullptr;
        interface_getkeycommands(name_space, gensym(context), &count, &keys, &found);
        std::vector<std::string> out;
        for (long i = 0; i < count; ++i) {
            out.push_back(keys[i]->s_name);
            if (texts)
                texts->push_back(found[i]->s_name);
        }
        // Both arrays are allocated by interface_getkeycommands and belong to the caller; the
        // symbols in them do not.
        sysmem_freeptr(keys);
        sysmem_freeptr(found);
        return out;
    }
};

TEST_F(key_commands_test, a_redefinition_replaces_the_record_and_both_classes_point_at_the_key)
{
    send("definecommand", {S("n"), S("k_patcher"), S("insertobj"), S("newobj")});
    send("definecommand", {S("n"), S("k_patcher"), S("insertobj"), S("message"), L(7)});
    // The record holds the new class and its argument 7, with nothing left of newobj.
    EXPECT_EQ(lookup("k_patcher", S("n")), "i2 i0 s:insertobj s:message i7");
    // The reverse table is not cleaned up on redefinition: newobj still leads to "n", although
    // that key now inserts a message.
    EXPECT_EQ(interface_lookupinsertobj(gensym("newobj")), gensym("n"));
    EXPECT_EQ(interface_lookupinsertobj(gensym("message")), gensym("n"));
    EXPECT_EQ(interface_lookupinsertobj(gensym("k_neverdefined")), nullptr);
}

TEST_F(key_commands_test, unknown_or_short_lookups_answer_the_empty_symbol_and_short_definitions_are_ignored)
{
    zov_test::console_capture console;
    // Key, context and command word are the least a definition needs. The next line lacks the
    // command word and is ignored, so "r" stays unknown.
    send("definecommand", {S("q"), S("k_short"), S("zoomkey")});
    send("definecommand", {S("r"), S("k_short")});
    EXPECT_EQ(lookup("k_short", S("q")), "i0 i0 s:zoomkey");
    EXPECT_EQ(lookup("k_short", S("r")), "empty");
    EXPECT_EQ(lookup("k_nosuchcontext", S("q")), "empty");
    // A lookup with the context alone, and no key, must also answer the empty symbol.
    t_atom rv = send("lookupcommand", {S("k_short")});
    EXPECT_EQ(atom_getsym(&rv), _sym_nothing);
    // An insert key without its class keeps no reverse entry.
    send("definecommand", {S("i"), S("k_short"), S("insertobj")});
    EXPECT_EQ(lookup("k_short", S("i")), "i0 i0 s:insertobj");
    // The malformed messages above are dropped silently; nothing may reach the console.
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

TEST_F(key_commands_test, keys_and_contexts_given_as_numbers_stand_for_their_text)
{
    // The numbers are stored as the texts "1" and "42", so a symbol and a number find the same
    // record.
    send("definecommand", {L(1), L(42), S("zoomkey")});
    EXPECT_EQ(lookup("42", S("1")), "i0 i0 s:zoomkey");
    EXPECT_EQ(lookup("42", L(1)), "i0 i0 s:zoomkey");
}

TEST_F(key_commands_test, instructions_belong_to_the_record_not_to_the_key)
{
    send("definecommand", {S("z"), S("k_instr"), S("zoomkey")});
    send("definecommandinstructions", {S("k_instr"), S("z"), S("Click to zoom")});
    EXPECT_EQ(instructions("k_instr", "z"), "Click to zoom");
    // Unknown keys and contexts take no text.
    send("definecommandinstructions", {S("k_instr"), S("y"), S("lost")});
    send("definecommandinstructions", {S("k_nowhere"), S("z"), S("lost")});
    // The two texts sent for an unknown key and an unknown context must not have created a record
    // or been kept for later.
    EXPECT_EQ(instructions("k_instr", "y"), "");
    EXPECT_EQ(instructions("k_nowhere", "z"), "");

    // Many redefinitions: a new record never finds an old one's text, even
    // when it lands in a block an old record had.
    for (int i = 0; i < 50; ++i) {
        send("definecommand", {S("z"), S("k_instr"), S("zoomkey")});
        // Redefining the key must lose the text set in the round before. Setting a new one
        // straight afterwards gives the next round something stale to trip over.
        EXPECT_EQ(instructions("k_instr", "z"), "") << i;
        send("definecommandinstructions", {S("k_instr"), S("z"), S("again")});
    }
    EXPECT_EQ(instructions("k_instr", "z"), "again");
}

TEST_F(key_commands_test, the_listing_is_sorted_without_case_and_follows_the_enable_rule)
{
    // The keys are defined out of order, and two of them differ just in case, so the expected
    // order cannot come from the order of definition alone.
    const struct {
        const char *key;
        std::vector<t_atom> rest;
    } defs[] = {
        {"c", {S("insertobj"), S("keytest_thing")}},
        {"b", {S("keycommandmenu")}},
        {"A", {S("zoomkey")}},
        {"a", {S("insertobj"), S("k_noclass")}},
        {"d", {S("presentation")}},
    };
    for (const auto &d : defs) {
        std::vector<t_atom> args = {S(d.key), S("k_list")};
        // The atoms end up as key, context, command word and, for the insert keys, the class name.
        args.insert(args.end(), d.rest.begin(), d.rest.end());
        send("definecommand", args);
    }
    send("definecommandinstructions", {S("k_list"), S("b"), S("Open the key menu")});

    std::vector<std::string> texts;
    EXPECT_EQ(listing(_sym_box, "k_list", &texts), (std::vector<std::string>{"A", "a", "b", "c", "d"}));
    // The text sent for "b" must land at index 2, the position of "b" in the sorted keys.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "Open the key menu", "", ""}));
    // Outside box, "a" drops out because k_noclass is not a registered class, and "d" because its
    // command is not offered there. "c" stays since keytest_thing was registered in nobox. In box
    // the same list shows all five.
    EXPECT_EQ(listing(_sym_nobox, "k_list"), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(listing(_sym_box, "k_nolist"), std::vector<std::string>{});
}

TEST_F(key_commands_test, the_enable_rule_of_single_records)
{
    send("definecommand", {S("e"), S("k_rule"), S("insertobj"), S("keytest_thing")});
    send("definecommand", {S("f"), S("k_rule"), S("fitwindow")});
    // Returns the record object itself. Both keys were defined just above, so the reply is an
    // object and not the empty symbol.
    auto record = [](const char *key) {
        t_atom rv = send("lookupcommand", {S("k_rule"), S(key)});
        return static_cast<t_object *>(atom_getobj(&rv));
    };
    // An insert key is enabled where its class exists: "e" in nobox but not in an unknown
    // namespace. "f" inserts nothing and depends on the namespace being box.
    const struct {
        const char *key;
        t_symbol *name_space;
        long enabled;
    } rows[] = {
        {"e", _sym_nobox, 1},
        {"e", gensym("k_emptyspace"), 0},
        {"f", _sym_box, 1},
        {"f", _sym_nobox, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(interface_keycommand_enabled(record(r.key), r.name_space), r.enabled)
            << r.key << " " << r.name_space->s_name;
}

}
