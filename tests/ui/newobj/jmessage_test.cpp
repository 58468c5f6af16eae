// The message box: what it sends for what arrives, where its messages go,
// "set", the text it saves and reads back, and old-format records.
#include "ui/newobj/jmessage.h"

#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/atom_builders.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/message_receiver.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// gensym gives one symbol per spelling, so results can be compared as pointers, as message_texts
// does with the class name.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// The box writes itself into an empty dictionary, as it does for a saved patcher, and its "text"
// entry is read from there. A box that writes no text and one that writes an empty text both give
// "", so this helper cannot tell them apart.
std::string saved_text(t_object *box)
{
    t_dictionary *d = dictionary_new();
    object_method(box, _sym_appendtodictionary, d);
    const char *text = nullptr;
    // The characters are copied into a std::string here because the dictionary that supplied the
    // pointer is freed on the next line.
    std::string out = dictionary_getstring(d, _sym_text, &text) == ERR_NONE && text ? text : "";
    object_free(d);
    return out;
}

// Boxes are made in one patcher, and what they send ends up in the global g_received through the
// two named receivers. That list is shared by the whole program, so a test that loops over rows
// has to clear it before each row.
class jmessage_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        content_box_classes();
        g_received.clear();
    }

    // gtest calls TearDown before it destroys the fixture's members, so the boxes go while the
    // patcher and the receivers they are connected to still exist. A test must not free a box that
    // made_ lists, or it would be freed twice.
    void TearDown() override
    {
        for (t_object *b : made_)
            object_free(b);
    }

    // A message box with the text, its outlet connected to "out".
    t_jmessage *box(const char *text)
    {
        // A null text leaves the "text" entry out altogether, which is another case than an empty
        // text.
        std::vector<std::pair<std::string, std::string>> entries{{"zovclass", "message"}};
        if (text)
            entries.push_back({"text", text});
        t_dictionary *d = box_dictionary(entries);
        auto *x = reinterpret_cast<t_jmessage *>(newobject_fromdictionary(p.patcher(), d));
        object_free(d);
        if (!x)
            return nullptr;
        // Listed before anything else is done with the box, so that TearDown frees it even when an
        // assertion ends the test early.
        made_.push_back(&x->box.b_ob);
        outlet_add(x->outlet, out.ptr());
        return x;
    }

    // The arguments are written as text and parsed into atoms, so "3 x" arrives as the integer 3
    // and the symbol x. The selector is given apart from them: "list" with "3 4" is a list
    // message, "foo" with "bar" a message named foo.
    void send(t_jmessage *x, const char *selector, const char *args)
    {
        std::vector<t_atom> av = atoms_from_text(args);
        object_method_typed(x, s(selector), static_cast<long>(av.size()), av.data(), nullptr);
    }

    // Members are destroyed in reverse order, so the patcher, declared first, outlives both
    // receivers.
    patcher_fixture p;
    named_receiver out{"out"};
    named_receiver bus{"bus"};
    std::vector<t_object *> made_;
};

TEST_F(jmessage_test, is_a_box_with_one_inlet_and_one_outlet)
{
    t_jmessage *x = box("1 2");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), s("message"));
    EXPECT_EQ(jbox_numinlets(&x->box), 1);
    EXPECT_EQ(jbox_numoutlets(&x->box), 1);
    EXPECT_EQ(contents(x->messages), "i1 i2");

    // Without a patcher no box is made.
    console_capture console;
    // This dictionary goes straight to the class constructor. The box helper goes through
    // newobject_fromdictionary, which is handed the patcher, so it could not produce this case.
    t_dictionary *d = box_dictionary({{"text", "1 2"}});
    t_atom a;
    atom_setobj(&a, d);
    EXPECT_EQ(object_new_typed(_sym_box, s("message"), 1, &a), nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"no patcher in box dictionary constructor"}));
    object_free(d);

    // Nor with another object where the patcher goes.
    t_atom words[2];
    atom_setsym(words, s("newex"));
    atom_setlong(words + 1, 40);
    for (t_object *other : {reinterpret_cast<t_object *>(atomarray_new(2, words)),
                            reinterpret_cast<t_object *>(dictionary_new())}) {
        console.clear();
        d = box_dictionary({{"text", "1 2"}});
        // Added by reference: the dictionary is freed first and the object after it, so the
        // dictionary must not own the object.
        dictionary_appendobject_flags(d, s("#P"), other, CONTAINER_FLAG_REF);
        atom_setobj(&a, d);
        // A wrong object in the patcher's entry is refused with the same console text as a missing
        // one, so the constructor has to look at what the entry holds and not just whether it is
        // there.
        EXPECT_EQ(object_new_typed(_sym_box, s("message"), 1, &a), nullptr) << object_classname(other)->s_name;
        EXPECT_EQ(console.texts(), (std::vector<std::string>{"no patcher in box dictionary constructor"}));
        object_free(d);
        object_free(other);
    }
}

// Expected lines start with the receiver and the selector, then give the atoms: i for an integer,
// d for a float, s: for a symbol. A message that starts with a number gets its selector from its
// length and type: "1 2 $1" on a bang goes out as list 1 2 0, while "$1" on 5 goes out as int 5.
// With "foo 1 2 3 4 5 6 7 8 9" the word foo takes $1, so $9 is 8 and not 9.
TEST_F(jmessage_test, what_arrives_fills_the_dollar_arguments_and_missing_ones_are_zero)
{
    struct row {
        const char *text;
        const char *selector;
        const char *args;
        std::vector<std::string> sent;
    } rows[] = {
        {"1 2 $1", "bang", "", {"out list i1 i2 i0"}},
        {"$1", "int", "5", {"out int i5"}},
        {"$1", "float", "2.5", {"out float d2.5"}},
        {"$2 $1", "list", "3 4", {"out list i4 i3"}},
        {"got $1 $2", "list", "3 x", {"out got i3 s:x"}},
        // Another selector is the first argument.
        {"$1 $2 $3", "foo", "bar", {"out foo s:bar i0"}},
        {"$9", "list", "1 2 3 4 5 6 7 8 9 10", {"out int i9"}},
        {"$9", "foo", "1 2 3 4 5 6 7 8 9", {"out int i8"}},
        {"$1-bus $2", "symbol", "foo", {"out symbol-bus s:foo"}},
        {"$1-z", "int", "7", {"out 7-z"}},
        {"", "bang", "", {}},
        {"a, b 1", "bang", "", {"out a", "out b i1"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + " <- " + r.selector + " " + r.args);
        g_received.clear();
        console_capture console;
        t_jmessage *x = box(r.text);
        ASSERT_NE(x, nullptr);
        send(x, r.selector, r.args);
        EXPECT_EQ(g_received, r.sent);
        // An argument that did not arrive is replaced by 0 without a console message.
        EXPECT_EQ(console.size(), 0u) << (console.size() ? console.texts()[0] : "");
    }
}

// Messages start out going to the outlet, and a semicolon makes the next word the receiver until
// another semicolon. In "1, 2; bus 3, 4" the outlet gets 1 and 2, and bus gets both 3 and 4. The
// receiver may itself be a dollar argument: "; $1 hello" on the list "bus" sends hello to bus.
// After a bad receiver the text is taken up again at the next semicolon, so "bus 3" still goes
// out.
TEST_F(jmessage_test, a_semicolon_names_the_next_receiver_and_a_comma_keeps_it)
{
    struct row {
        const char *text;
        const char *args; // a list, or bang when empty
        std::vector<std::string> sent;
        std::vector<std::string> posted;
    } rows[] = {
        {"1, 2; bus 3, 4", "", {"out int i1", "out int i2", "bus int i3", "bus int i4"}, {}},
        {"; bus go; out $1", "6", {"bus go", "out int i6"}, {}},
        {"; $1 hello", "bus", {"bus hello"}, {}},
        // The rest of a message whose receiver is wrong is skipped.
        {"; nobody 1 2; bus 3", "", {"bus int i3"}, {"nobody: no such object"}},
        {"; 5 6; bus 7", "", {"bus int i7"}, {"5: not a symbol"}},
        {"; $1 hi; bus 1", "3", {"bus int i1"}, {"3: not a symbol"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        g_received.clear();
        console_capture console;
        t_jmessage *x = box(r.text);
        ASSERT_NE(x, nullptr);
        if (*r.args)
            send(x, "list", r.args);
        else
            send(x, "bang", "");
        EXPECT_EQ(g_received, r.sent);
        // Compared in full, so a bad receiver must post its one line and nothing for the atoms
        // that are skipped after it.
        EXPECT_EQ(console.texts(), r.posted);
    }
}

// Evaluation can be re-entered: a receiver may send to another message box, or change this one,
// before the first call returns. State kept between two messages must survive that.
TEST_F(jmessage_test, each_message_is_sent_before_the_next_one_is_made)
{
    // What the receiver of the first message does comes before the second.
    t_jmessage *x = box("hook, 1, 2");
    t_jmessage *inner = box("inner");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(inner, nullptr);
    // The hook runs in the receiver before the receiver records its own message, which is why "out
    // inner" is expected ahead of "out hook".
    g_hook = [this, inner] { send(inner, "bang", ""); };
    send(x, "bang", "");
    EXPECT_EQ(g_received, (std::vector<std::string>{"out inner", "out hook", "out int i1", "out int i2"}));

    // A receiver that replaces the box's text while it is evaluated.
    g_received.clear();
    // Here the hook replaces the buffer that the running evaluation is reading, so the evaluation
    // cannot count on the box's buffer staying the same between two messages.
    g_hook = [this, x] { send(x, "set", "hook, 9"); };
    send(x, "bang", "");
    // g_hook is global and holds a pointer to a box that TearDown frees, so it is emptied before
    // the test ends.
    g_hook = nullptr;
    ASSERT_FALSE(g_received.empty());
    // Just the first message is fixed. Whether the rest of the old text still goes out after the
    // replacement is left open, but the new text must be in place afterwards.
    EXPECT_EQ(g_received.front(), "out hook");
    EXPECT_EQ(contents(x->messages), "s:hook , i9");
}

// The number itself is not predictable, so the test compares the two results with each other and
// checks the fixed parts around the number.
TEST_F(jmessage_test, a_dollar_zero_takes_a_fresh_number_at_each_evaluation)
{
    t_jmessage *x = box("$0-x");
    ASSERT_NE(x, nullptr);
    send(x, "bang", "");
    send(x, "bang", "");
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_NE(g_received[0], g_received[1]);
    EXPECT_EQ(g_received[0].rfind("out ", 0), 0u);
    EXPECT_NE(g_received[0].find("-x"), std::string::npos);
}

// The atoms of "set" may be plain symbols spelled like separators or placeholders, and they have
// to work as such afterwards: S(",") splits the message and S("$1") is filled in. In the buffer
// "$1-x" becomes a dollar symbol, shown as $s:1-x, and the int 7 turns it into 7-x. Saving quotes
// the symbol that contains a space and puts a return after the semicolon.
TEST_F(jmessage_test, set_replaces_the_buffer_and_the_text_and_sends_nothing)
{
    struct row {
        std::vector<t_atom> atoms;
        const char *contents;
        const char *text;
        std::vector<std::string> sent; // on the int 7
    } rows[] = {
        // The placeholders and separators of parsed text come back.
        {{S("hello"), S("$1"), S(","), S("world")},
         "s:hello $1 , s:world",
         "hello $1, world",
         {"out hello i7", "out world"}},
        {{S(";"), S("bus"), S("$1-x")}, "; s:bus $s:1-x", ";\rbus $1-x", {"bus 7-x"}},
        {{L(1), F(2.5), S("a b")}, "i1 d2.5 s:a b", "1 2.5 \"a b\"",
         {"out list i1 d2.5 s:a b"}},
        {{}, "", "", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        g_received.clear();
        t_jmessage *x = box("old text");
        ASSERT_NE(x, nullptr);
        // The box gets a copy, so that r.atoms remains as the untouched original for the
        // comparison below.
        std::vector<t_atom> given = r.atoms;
        object_method_typed(x, s("set"), static_cast<long>(given.size()), given.data(), nullptr);
        EXPECT_TRUE(g_received.empty());
        EXPECT_EQ(contents(x->messages), r.contents);
        EXPECT_EQ(saved_text(&x->box.b_ob), r.text);
        // The sender's atoms are its own: only copies are converted.
        EXPECT_EQ(atoms_text_of(static_cast<long>(given.size()), given.data()),
                  atoms_text_of(static_cast<long>(r.atoms.size()), r.atoms.data()));
        // The int comes after the check that nothing was sent, so what is received now is the
        // answer to the 7 alone.
        send(x, "int", "7");
        EXPECT_EQ(g_received, r.sent);
    }
}

// Text typed over the old one has to be parsed like text from a file, with commas and dollar
// arguments working. Empty text leaves an empty buffer, not the old message.
TEST_F(jmessage_test, typed_text_becomes_the_message_when_the_typing_ends)
{
    struct row {
        const char *typed;
        const char *contents;
        std::vector<std::string> sent; // on the int 7
    } rows[] = {
        {"hello $1", "s:hello $1", {"out hello i7"}},
        {"a, b", "s:a , s:b", {"out a", "out b"}},
        {"", "", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        g_received.clear();
        t_jmessage *x = box("old text");
        ASSERT_NE(x, nullptr);
        jbox_settext(&x->box, r.typed);
        // The message carries no text: the box reads what jbox_settext put there, so the two calls
        // must come in this order. g_received is not cleared between this and the int, so the last
        // check would also show a message sent by the typing itself.
        object_method(x, s("enter"));
        EXPECT_EQ(contents(x->messages), r.contents);
        send(x, "int", "7");
        EXPECT_EQ(g_received, r.sent);
    }
}

// The first save may change the spelling but not the atoms: 1.50 becomes 1.5 and 0x10 becomes 16.
// From then on saving must give the same text again. Quotes and backslashes have to be kept, as
// "12" without quotes would read back as a number and \$1 without its backslash as a placeholder.
TEST_F(jmessage_test, the_saved_text_reads_back_to_the_same_atoms_and_is_stable)
{
    struct row {
        const char *text;
        const char *first_save;
    } rows[] = {
        {"1 2 $1", "1 2 $1"},
        {"1.50 -3 0x10", "1.5 -3 16"},
        {"a, b; bus 3", "a, b;\rbus 3"},
        {"; zov $1-x", ";\rzov $1-x"},
        {"\"two words\" \\$1 x\\,y \"12\"", "\"two words\" \\$1 x\\,y \"12\""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        t_jmessage *x = box(r.text);
        ASSERT_NE(x, nullptr);
        const std::string first = saved_text(&x->box.b_ob);
        EXPECT_EQ(first, r.first_save);
        t_jmessage *again = box(first.c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(contents(again->messages), contents(x->messages));
        EXPECT_EQ(saved_text(&again->box.b_ob), first);
    }
}

// The message boxes' saved texts of a patcher, in box order.
std::vector<std::string> message_texts(t_dictionary *saved)
{
    // Goes down from "patcher" to "boxes" and the "box" of each entry. A saved patcher without
    // these gives an empty list. A message box without text adds "", so that the positions still
    // match the order of the message boxes.
    std::vector<std::string> out;
    t_dictionary *patcher = dictionary_under(saved, "patcher");
    t_atomarray *boxes = nullptr;
    if (!patcher || dictionary_getatomarray(patcher, s("boxes"), reinterpret_cast<t_object **>(&boxes)) != ERR_NONE)
        return out;
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(boxes, &ac, &av);
    for (long i = 0; i < ac; ++i) {
        t_dictionary *box = dictionary_under(static_cast<t_dictionary *>(atom_getobj(av + i)), "box");
        t_symbol *cls = nullptr;
        const char *text = nullptr;
        if (box && dictionary_getsym(box, s("zovclass"), &cls) == ERR_NONE && cls == s("message"))
            out.push_back(dictionary_getstring(box, _sym_text, &text) == ERR_NONE && text ? text : "");
    }
    return out;
}

TEST_F(jmessage_test, a_saved_and_reread_patcher_keeps_its_message_texts)
{
    t_object *first = patcher_from_fixture("message_separators.zovpat");
    ASSERT_NE(first, nullptr);
    t_dictionary *once = patcher_to_dictionary(first);
    // Taken before the dictionary is used to make the second patcher, so a change made to it while
    // loading cannot affect what is compared.
    const std::vector<std::string> texts = message_texts(once);
    EXPECT_EQ(texts, (std::vector<std::string>{"1, 2;\rmybus 3, 4", "5, 6", "after", "",
                                               ";\rnosuchbus 1;\r7 8;\rmybus done"}));
    t_object *second = patcher_from_dictionary(once);
    ASSERT_NE(second, nullptr);
    t_dictionary *twice = patcher_to_dictionary(second);
    EXPECT_EQ(message_texts(twice), texts);
    object_free(twice);
    object_free(once);
    object_free(second);
    object_free(first);
}

// An old record is a flat row of atoms: left, top, width, a fourth number, then the message. The
// width 60 lands in the rectangle and the height, which the record does not give, is 0. In the
// first row the escaped comma, dollar and semicolon work again as separators and placeholder in
// the saved text. When nothing follows the fourth number there is no "text" entry at all, rather
// than an empty one.
TEST_F(jmessage_test, an_old_record_gives_the_rectangle_the_font_and_the_text)
{
    struct row {
        const char *args;
        const char *text; // null: no "text"
    } rows[] = {
        // Old text escapes separators and dollar arguments: they read as
        // symbols and come back as separators and placeholders.
        {"10 20 60 196617 1 \\, 2 \\$1 \\; bus hi", "1, 2 $1;\rbus hi"},
        {"10 20 60 196617 set", "set"},
        {"10 20 60 196617", nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.args);
        t_dictionary *d = dictionary_new();
        dictionary_appendobject_flags(d, s("#P"), p.patcher(), 1);
        std::vector<t_atom> av = atoms_from_text(r.args);
        EXPECT_EQ(jmessage_stdargs(d, s("message"), static_cast<long>(av.size()), av.data()), 0);
        long ac = 0;
        t_atom *rect = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, _sym_patching_rect, &ac, &rect), ERR_NONE);
        ASSERT_EQ(ac, 4);
        EXPECT_EQ(atom_getfloat(rect + 2), 60);
        EXPECT_EQ(atom_getfloat(rect + 3), 0);
        EXPECT_TRUE(dictionary_hasentry(d, s("fontsize")));
        EXPECT_FALSE(dictionary_hasentry(d, s("donewobj")));
        const char *text = nullptr;
        if (r.text) {
            ASSERT_EQ(dictionary_getstring(d, _sym_text, &text), ERR_NONE);
            EXPECT_STREQ(text, r.text);
        } else {
            EXPECT_FALSE(dictionary_hasentry(d, _sym_text));
        }
        object_free(d);
    }
    // A null dictionary is accepted and answers 0, like a record that was converted.
    EXPECT_EQ(jmessage_stdargs(nullptr, s("message"), 0, nullptr), 0);

    // Through the patcher's record: a message box at the record's place.
    std::vector<t_atom> av = atoms_from_text("30 40 60 196617 $1 \\, go");
    auto *made = static_cast<t_object *>(
        jpatcher_newinstance(p.patcher(), s("message"), static_cast<long>(av.size()), av.data()));
    ASSERT_NE(made, nullptr);
    // Not made by the box helper, so it has to be listed by hand to be freed.
    made_.push_back(made);
    EXPECT_EQ(object_classname(made), s("message"));
    EXPECT_EQ(box_rect(made)[0], 30);
    auto *x = reinterpret_cast<t_jmessage *>(made);
    // The escaped comma has become a separator and the unescaped $1 is a placeholder, so the
    // conversion is the same as in the direct calls above.
    EXPECT_EQ(contents(x->messages), "$1 , s:go");
}

}
