// Definitions and text substitutions of object-box names: the text a
// definition makes of a typed text, the tables and their settings, the
// pseudo-objects registered, and the object box making its object through
// a definition (from its text and from old-style saved records).
#include "ui/newobj/substitute.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/symbol_binding.h"
#include "support/atom_builders.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// The zero count and null pointer make atom_setparse allocate the array. Its atoms are copied into
// the vector and the array is freed here, so a caller has nothing to release.
std::vector<t_atom> parse(const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    std::vector<t_atom> out(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

// Zero atoms give an empty string without a call to atom_gettext. A failed conversion gives the
// same empty string, so a caller cannot tell the two apart.
std::string plain_text(long ac, const t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    if (ac <= 0 || atom_gettext(ac, av, &size, &text, 0) != ERR_NONE || !text)
        return "";
    std::string out(text);
    sysmem_freeptr(text);
    return out;
}

// Objects made through definitions: each records the arguments it got.
struct made_object {
    t_object ob;
    t_symbol *mfi;
};

std::vector<std::string> g_made;
std::vector<t_object *> g_objects;

// Both test classes share this constructor, so the class to allocate is looked up by the name it
// was called with. The attributes are not applied to the object: an argument such as @mfi is only
// recorded as text.
void *made_new(t_symbol *name, long argc, t_atom *argv)
{
    auto *x = static_cast<made_object *>(object_alloc(class_findbyname(_sym_box, name)));
    // The space is added only when there are arguments: tcounter with the atoms 0 5 @step 2 is
    // recorded as "tcounter 0 5 @step 2", and tnamed with none as "tnamed".
    g_made.push_back(std::string(name->s_name) + (argc ? " " + plain_text(argc, argv) : ""));
    g_objects.push_back(&x->ob);
    return x;
}

// SetUp calls this before every test, but class registration lasts for the whole process, so the
// flag lets only the first call register.
void made_classes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char *name : {"tcounter", "tnamed"}) {
        t_class *c = class_new(name, fn_cast<method>(made_new), nullptr, sizeof(made_object), nullptr, ATOM_VARARGS, 0);
        // Only tnamed gets the mfi attribute. The tests of the typed name depend on tcounter being
        // without it.
        if (std::string(name) == "tnamed")
            class_addattr(c, attr_offset_new("mfi", _sym_symbol, 0, nullptr, nullptr, offsetof(made_object, mfi)));
        class_register(_sym_box, c);
    }
}

// The first atom of the definition names the class to make; a nonzero textflag stores a text
// substitution instead. SetUp does not remove definitions, so a name reused in another test may
// still carry what an earlier test stored.
void define(const char *name, const char *definition, long textflag = 0)
{
    std::vector<t_atom> av = parse(definition);
    substitute_set(s(name), static_cast<long>(av.size()), av.data(), textflag);
}

class substitute_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        content_box_classes();
        made_classes();
        g_made.clear();
        g_objects.clear();
    }

    // Frees what the records made beside the object the box took.
    static void free_unhosted(t_jbox *b)
    {
        // The object in b_firstin stays with the box and is skipped. This reads the box, so it has
        // to run before the box is freed.
        for (t_object *o : g_objects)
            if (o != b->b_firstin)
                object_free(o);
        // Without this the next row of a test would free the same objects again, as the rows clear
        // g_made but not g_objects.
        g_objects.clear();
    }

    // An object box that holds the text and evaluates nothing.
    t_jbox *held_box(const char *text)
    {
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", text}, {"noeval", "1"}});
        auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
        object_free(d);
        return b;
    }

    // Unlike held_box this evaluates the text, so the object is made and recorded in g_made before
    // the call returns. The caller frees the box.
    t_jbox *box(const char *text)
    {
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", text}});
        auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
        object_free(d);
        return b;
    }

    // The text substitute makes of typed for a box whose own text is boxtext.
    std::string substituted(const char *boxtext, const char *typed, long mfi = 0)
    {
        t_jbox *b = held_box(boxtext);
        std::vector<t_atom> av = parse(typed);
        t_atombuf *text = atombuf_new(static_cast<long>(av.size()), av.data());
        t_atombuf *result = nullptr;
        substitute(b, text, &result, mfi);
        std::string out = plain_text(static_cast<long>(result->a_argc), result->a_argv);
        // When no definition applies, the result is the very buffer passed in. Freeing it here as
        // well as below would free it twice.
        if (result != text)
            atombuf_free(result);
        atombuf_free(text);
        object_free(b);
        return out;
    }

    patcher_fixture p;
};

TEST_F(substitute_test, a_definition_fills_in_what_was_not_typed)
{
    // The atoms before the first @ are fixed: the class, then arguments that typed ones follow.
    // @arg1 is the default for the first typed argument and @step a default attribute. So "mycount
    // 5 7" keeps the 0, puts 5 in place of 10, adds 7 after it and still ends with @step 2.
    define("mycount", "counter 0 @arg1 10 @step 2");
    // There is no default for position 2, so with nothing typed the 3 is not reached. Three typed
    // arguments fill all the positions by themselves.
    define("gapped", "counter @arg1 1 @arg3 3");
    define("several", "counter @arg1 1 2 @arg2 x @a 1 @b 2 3");
    define("argish", "counter @arg12 7 @xarg5 8 @margin 4");
    struct row {
        const char *typed;
        const char *expected;
    } rows[] = {
        {"mycount", "counter 0 10 @step 2"},
        {"mycount 5 @step 3", "counter 0 5 @step 3"},
        {"mycount 5 7 @color 1 0 0 1", "counter 0 5 7 @step 2 @color 1 0 0 1"},
        // Step 3 stops at the first missing position.
        {"gapped", "counter 1"},
        {"gapped 9 8 7", "counter 9 8 7"},
        // A default of several atoms; typed attributes in the definition's order.
        {"several", "counter 1 2 x @a 1 @b 2 3"},
        {"several q @b 5 @a 4", "counter q x @a 4 @b 5"},
        // A typed attribute with no values leaves the entry out.
        {"several q r @a", "counter q r @b 2 3"},
        // Keys with "arg" and a digit fourth are never written out, typed
        // or defined; "arg" elsewhere is an attribute like any.
        {"argish @arg1 5 @arg23 6", "counter @xarg5 8 @margin 4"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        // The same text is given twice, once to choose the definition through the box and once to
        // supply the arguments.
        EXPECT_EQ(substituted(r.typed, r.typed), r.expected);
    }
}

TEST_F(substitute_test, the_box_text_chooses_and_the_given_text_gives_the_arguments)
{
    define("boxchosen", "tcounter 1 @arg1 2");
    // The first atom of the given text is skipped whatever it says. The 1 is fixed, and 7 replaces
    // the default 2.
    EXPECT_EQ(substituted("boxchosen", "anything 7"), "tcounter 1 7");
    // Nothing applies: the given text itself comes back.
    for (const char *boxtext : {"nodefinitionhere 1", "1 2", ""}) {
        SCOPED_TRACE(boxtext);
        t_jbox *b = held_box(boxtext);
        std::vector<t_atom> av = parse("boxchosen 3");
        t_atombuf *text = atombuf_new(static_cast<long>(av.size()), av.data());
        t_atombuf *result = nullptr;
        substitute(b, text, &result, 1);
        // The pointers are compared, not the contents: the result is no copy, so only text is
        // freed below.
        EXPECT_EQ(result, text);
        EXPECT_EQ(cansubstitute(b, nullptr, nullptr), 0);
        atombuf_free(text);
        object_free(b);
    }
}

TEST_F(substitute_test, cansubstitute_hands_out_the_stored_definition)
{
    define("handed", "tcounter 4 5 @arg1 6 @step 2");
    t_jbox *b = held_box("handed 1");
    t_symbol *name = nullptr;
    t_dictionary *def = nullptr;
    // The dictionary handed out is the stored one, as the comparison with again below shows, so it
    // is not freed here.
    ASSERT_EQ(cansubstitute(b, &name, &def), 1);
    EXPECT_EQ(name, s("handed"));
    ASSERT_NE(def, nullptr);
    t_symbol *made = nullptr;
    dictionary_getsym(def, s("substitution_object"), &made);
    EXPECT_EQ(made, s("tcounter"));
    long n = 0;
    t_symbol **keys = nullptr;
    ASSERT_EQ(dictionary_getkeys_ordered(def, &n, &keys), ERR_NONE);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.push_back(keys[i]->s_name);
    dictionary_freekeys(def, n, keys);
    // The keys come in a fixed order: the class, the fixed arguments, then the @ entries as the
    // definition lists them.
    EXPECT_EQ(names, (std::vector<std::string>{"substitution_object", "substitution_arguments", "arg1", "step"}));
    // The same dictionary through the box's message; a later one replaces it.
    t_dictionary *again = nullptr;
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(b, s("cansubstitute"), nullptr, &again)), 1);
    EXPECT_EQ(again, def);
    define("handed", "tcounter");
    cansubstitute(b, nullptr, &again);
    // A definition without fixed arguments has no such key at all, rather than an empty one, so
    // code reading the dictionary must allow for its absence.
    EXPECT_FALSE(dictionary_hasentry(again, s("substitution_arguments")));
    object_free(b);
}

TEST_F(substitute_test, an_mfi_attribute_learns_the_name_typed)
{
    define("withname", "tnamed 1");
    define("withoutname", "tcounter 1");
    define("missingclass", "nosuchclassanywhere 1");
    // The name added is the one typed in the box, not the class made. It is added only if the flag
    // is set and the class has an mfi attribute; the three lines below each take away one of these
    // conditions.
    EXPECT_EQ(substituted("withname", "withname 2", 1), "tnamed 1 2 @mfi withname");
    EXPECT_EQ(substituted("withname", "withname 2", 0), "tnamed 1 2");
    EXPECT_EQ(substituted("withoutname", "withoutname", 1), "tcounter 1");
    // A class that cannot be found does not stop the substitution; only the mfi step is left out.
    EXPECT_EQ(substituted("missingclass", "missingclass", 1), "nosuchclassanywhere 1");
}

TEST_F(substitute_test, text_substitutions_keep_the_whole_text)
{
    define("foo", "bar 1 2", 1);
    ASSERT_NE(substitute_gettext(s("foo")), nullptr);
    EXPECT_STREQ(substitute_gettext(s("foo")), "bar 1 2");
    EXPECT_EQ(substitute_gettext(s("neverdefinedtext")), nullptr);
    // An empty text stores nothing; a later text replaces the earlier.
    define("foo", "\"\"", 1);
    // The quoted empty string parses to one empty symbol, so this covers an empty text and not a
    // missing atom. The earlier text has to survive it.
    EXPECT_STREQ(substitute_gettext(s("foo")), "bar 1 2");
    define("foo", "baz", 1);
    EXPECT_STREQ(substitute_gettext(s("foo")), "baz");
    // A text substitution is no definition.
    t_jbox *b = held_box("foo 9");
    EXPECT_EQ(cansubstitute(b, nullptr, nullptr), 0);
    object_free(b);
}

TEST_F(substitute_test, definitions_register_their_package_and_tags)
{
    // Gives package and tags joined by a bar, so "|" means registered with both empty, while
    // "none" means not registered.
    auto lookup = [](const char *name) {
        const char *package = nullptr, *tags = nullptr;
        if (!fakeobject_lookup(s(name), &package, &tags))
            return std::string("none");
        return std::string(package) + "|" + tags;
    };
    auto sticky = [](const char *text) {
        std::vector<t_atom> av = parse(text);
        substitute_setstickypackage(static_cast<long>(av.size()), av.data());
    };
    std::vector<t_atom> tags = parse("math counting");
    // Tags set for a class take precedence over the sticky ones: tagged makes a tagcounter and
    // gets "math counting", while untagged makes another class and gets "stickytag".
    substitute_settag(s("tagcounter"), static_cast<long>(tags.size()), tags.data());
    sticky("mypkg stickytag");
    define("tagged", "tagcounter 1");
    define("untagged", "otherclass 1");
    // Only the package goes; the tags stay.
    sticky("otherpkg");
    define("later", "otherclass");
    sticky("\"\" \"\"");
    define("cleared", "otherclass");
    sticky("mypkg stickytag");
    std::vector<t_atom> empty = {S("")};
    // One empty symbol clears the package and leaves the tags. Zero atoms, as in the next call,
    // change neither, so both definitions read "|stickytag".
    substitute_setstickypackage(1, empty.data());
    define("emptysymbol", "otherclass");
    substitute_setstickypackage(0, nullptr);
    define("nothingchanged", "otherclass");
    // The sticky settings outlive the test, so they are emptied for the definitions of later
    // tests.
    sticky("\"\" \"\"");
    // All lookups come after the last change of the settings, which shows that each name keeps the
    // package and tags in force when it was defined.
    EXPECT_EQ(lookup("tagged"), "mypkg|math counting");
    EXPECT_EQ(lookup("untagged"), "mypkg|stickytag");
    EXPECT_EQ(lookup("later"), "otherpkg|stickytag");
    EXPECT_EQ(lookup("cleared"), "|");
    EXPECT_EQ(lookup("emptysymbol"), "|stickytag");
    EXPECT_EQ(lookup("nothingchanged"), "|stickytag");
    EXPECT_EQ(lookup("neverregistered"), "none");
}

TEST_F(substitute_test, bad_definitions_store_nothing)
{
    std::vector<t_atom> number = {L(3), S("x")};
    // A definition has to start with a symbol naming the class; here the first atom is the number
    // 3.
    substitute_set(s("numberclass"), 2, number.data(), 0);
    substitute_set(s("noatoms"), 0, nullptr, 0);
    substitute_set(s("notext"), 0, nullptr, 1);
    for (const char *name : {"numberclass", "noatoms", "notext"}) {
        SCOPED_TRACE(name);
        t_jbox *b = held_box(name);
        EXPECT_EQ(cansubstitute(b, nullptr, nullptr), 0);
        EXPECT_EQ(substitute_gettext(s(name)), nullptr);
        EXPECT_FALSE(fakeobject_lookup(s(name), nullptr, nullptr));
        object_free(b);
    }
}

TEST_F(substitute_test, the_object_box_makes_its_object_through_the_definition_and_keeps_its_text)
{
    define("boxcount", "tcounter 0 @arg1 10 @step 2");
    define("boxnamed", "tnamed");
    struct row {
        const char *text;
        const char *made;
    } rows[] = {
        {"boxcount 5", "tcounter 0 5 @step 2"},
        {"boxnamed", "tnamed @mfi boxnamed"},
        {"tcounter 1", "tcounter 1"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        g_made.clear();
        t_jbox *b = box(r.text);
        ASSERT_NE(b, nullptr);
        // Comparing the whole list also proves that the object was made just once.
        EXPECT_EQ(g_made, std::vector<std::string>{r.made});
        ASSERT_NE(b->b_firstin, nullptr);
        EXPECT_FALSE(jbox_get_bogus(&b->b_ob));
        // The box keeps what was typed, such as "boxcount 5", and not the text its object was made
        // from.
        EXPECT_EQ(box_text(&b->b_ob), r.text);
        object_free(b);
    }
}

TEST_F(substitute_test, saved_records_take_the_definition_only_under_the_defined_name)
{
    define("savedcount", "tcounter 0 @arg1 10");
    // Saved records make objects through the new-object receiver.
    symbol_binding receiver(s("#N"), g_zov_qnewobj);
    struct row {
        const char *key;
        const char *records;
        std::vector<std::string> made;
    } rows[] = {
        {"save", "#N savedcount 4 ;", {"tcounter 0 4"}},
        // Records of another name, or sent elsewhere, are evaluated as saved.
        {"save", "#N tcounter 1 ; #N savedcount ;", {"tcounter 1", "tcounter 0 10"}},
        {"save2", "#N savedcount 7 ;", {"tcounter 0 7"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.records);
        g_made.clear();
        // The box text is savedcount in every row. With "save" the records alone make the objects;
        // with "save2" the text makes one too.
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", "savedcount"}, {r.key, r.records}});
        auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
        object_free(d);
        ASSERT_NE(b, nullptr);
        // "save2" comes after the text made its object.
        std::vector<std::string> expected = r.made;
        // The text has no arguments, so its object takes the default 10 and comes first; the
        // record then adds "tcounter 0 7".
        if (std::string(r.key) == "save2")
            expected.insert(expected.begin(), "tcounter 0 10");
        EXPECT_EQ(g_made, expected);
        // The row with two records makes two objects but the box holds one, so the other has to be
        // freed here.
        free_unhosted(b);
        object_free(b);
    }
}

}
