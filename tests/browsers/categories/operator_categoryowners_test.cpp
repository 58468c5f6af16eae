// The operator and export-compiler owners through the query model over test
// name spaces: tabs from the operator dictionary and the reference
// dictionary, "newobj" left out, short and long searches, the Recent tab,
// and the error without an operator dictionary.
#include "browsers/categories/operator_categoryowners.h"

#include "owner_fixture.h"
#include "support/console_capture.h"

namespace {

using zov_test::texts;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Each name becomes a class with no constructor and no methods, sized as a bare object. The
// listings under test need only the name and the name space, so nothing here is meant to be
// instantiated.
void register_names(const char *ns, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        t_class *c = class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(S(ns), c);
    }
}

// The names are stored as keys, and the value 1 is only a filler. Insertion order matters: the
// Oscillators tab is expected to list "phasor" before "cycle", as they are given here. The caller
// takes ownership of the result.
t_dictionary *group(std::initializer_list<const char *> names)
{
    t_dictionary *d = dictionary_new();
    for (const char *n : names)
        dictionary_appendlong(d, S(n), 1);
    return d;
}

class operator_categoryowners_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite()
    {
        start_owners({});
        // "cyclone" is put in no operator group below, so it can appear under All but under no
        // group tab. "newobj" is registered in both name spaces so that its absence from the
        // listings proves something.
        register_names("dsp.tarn", {"phasor", "cycle", "mix", "cyclone", "newobj"});
        register_names("pexo", {"pexo.gain", "pexo.filter", "pexo.plain", "newobj"});
    }
    static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(operator_categoryowners_test, each_class_declares_the_defaults_its_owners_take)
{
    const struct {
        const char *command;
        texts defaults;
    } rows[] = {
        {"browsetarnop_dsp", {"label=Operators|Operators", "description=Tarn DSP Operators|Tarn DSP Operators"}},
        {"browsetarnop_vdr", {"label=Operators|Operators", "description=Tarn Vidra Operators|Tarn Vidra Operators"}},
        {"browsepexo", {"label=Objects|Objects", "description=Pexo Objects|Pexo Objects"}},
    };
    for (const auto &r : rows) {
        // The same name space is used for all three commands, so the differing texts can only come
        // from the command.
        t_object *o = categoryowner_create(S(r.command), S("pexo"));
        ASSERT_NE(o, nullptr) << r.command;
        EXPECT_EQ(zov_test::attr_defaults(o, {"label", "description"}), r.defaults) << r.command;
        object_free(o);
    }
}

TEST_F(operator_categoryowners_test, tarn_operators_without_and_with_their_dictionary)
{
    t_object *o = categoryowner_create(S("browsetarnop_dsp"), S("dsp.tarn"));
    ASSERT_NE(o, nullptr);
    EXPECT_STREQ(object_attr_getsym(o, S("label"))->s_name, "Operators");
    EXPECT_STREQ(object_attr_getsym(o, S("description"))->s_name, "Tarn DSP Operators");
    {
        // The base pass and the listing together must post the message exactly twice. The capture
        // ends with this block, so later console output is not counted.
        zov_test::console_capture console;
        basepass(o);
        EXPECT_EQ(list(o, "browsetarnop_dsp", "dsp.tarn", "", 0), texts{});
        EXPECT_EQ(console.texts(), (texts{"can't get operator dictionary", "can't get operator dictionary"}));
    }
    // Without the dictionary even the fixed tabs All and Recent are missing.
    EXPECT_EQ(tabs(o), texts{});

    t_dictionary *operators = dictionary_new();
    dictionary_appenddictionary(operators, S("Oscillators"), reinterpret_cast<t_object *>(group({"phasor", "cycle"})));
    dictionary_appenddictionary(operators, S("Math"), reinterpret_cast<t_object *>(group({"mix"})));
    // The dictionary is found through the name space symbol. It is bound after the owner was
    // created, so the second base pass has to pick it up on the existing owner.
    S("dsp.tarn")->s_thing = reinterpret_cast<t_object *>(operators);
    basepass(o);
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Oscillators", "Math"}));
    // Puts "mix" on the Recent tab, which the case for tab 1 relies on.
    categoryowner_addrecentdrag(S("browsetarnop_dsp"), S("dsp.tarn"), S("mix"), S("mix"));
    // Tab numbers index the labels checked above: 0 All, 1 Recent, 2 Oscillators, 3 Math. All
    // comes sorted by name, while a group keeps its dictionary's order. A two-letter search
    // matches only the start of a name, so "yc" finds nothing; with three letters "ycl" is found
    // inside "cycle" and "cyclone".
    struct {
        const char *text;
        long tab;
        texts rows;
    } cases[] = {
        {"", 0, {"cycle|object|cycle", "cyclone|object|cyclone", "mix|object|mix", "phasor|object|phasor"}},
        {"", 1, {"mix|object|mix"}},
        {"", 2, {"phasor|object|phasor", "cycle|object|cycle"}},
        {"cy", 0, {"cycle|object|cycle", "cyclone|object|cyclone"}},
        {"yc", 0, {}},
        {"ycl", 0, {"cycle|object|cycle", "cyclone|object|cyclone"}},
        {"", 3, {"mix|object|mix"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list(o, "browsetarnop_dsp", "dsp.tarn", c.text, c.tab), c.rows) << c.text << " " << c.tab;
    // The symbol outlives this test, so it must be unbound before the dictionary is freed or it
    // would point at freed memory. The nested groups go with their parent and are not freed
    // separately.
    S("dsp.tarn")->s_thing = nullptr;
    object_free(operators);
    object_free(o);
}

TEST_F(operator_categoryowners_test, pexo_objects_by_reference_category)
{
    t_object *o = categoryowner_create(S("browsepexo"), S("pexo"));
    ASSERT_NE(o, nullptr);
    basepass(o);
    // With no reference dictionary bound yet, the fixed tabs still appear and All lists the
    // classes, unlike the operator owner above.
    EXPECT_EQ(tabs(o), (texts{"All", "Recent"}));
    EXPECT_EQ(list(o, "browsepexo", "pexo", "", 0),
              (texts{"pexo.filter|object|pexo.filter", "pexo.gain|object|pexo.gain", "pexo.plain|object|pexo.plain"}));

    t_dictionary *refs = dictionary_new();
    // The category is stored as a symbol and the digest as a string object. The entry then belongs
    // to the dictionary it is appended to.
    const auto entry = [](const char *category, const char *digest) {
        t_dictionary *e = dictionary_new();
        dictionary_appendsym(e, S("category"), S(category));
        dictionary_appendstring(e, S("digest"), digest);
        return reinterpret_cast<t_object *>(e);
    };
    dictionary_appenddictionary(refs, S("pexo.gain"), entry("Level", "Scale <a> signal"));
    dictionary_appenddictionary(refs, S("pexo.filter"), entry("Filters", ""));
    dictionary_appenddictionary(refs, S("pexo.plain"), entry("", ""));
    S("##pexo_refdict##")->s_thing = reinterpret_cast<t_object *>(refs);
    S("pexo")->s_thing = reinterpret_cast<t_object *>(refs);
    basepass(o);
    // The category tabs are sorted by name: "Level" is entered first but comes after "Filters".
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Filters", "Level"}));
    EXPECT_EQ(list(o, "browsepexo", "pexo", "", 3), texts{"pexo.gain|object|pexo.gain"});
    char *text = nullptr;
    char mustfree = 1;
    // Row 0 is the one left in the window by the listing just above, so that call must come first.
    // The expected text shows the digest's angle brackets turned into character references, "<a>"
    // into "&#0060;a&#0062;", while the owner's own bold tags stay as markup.
    object_method(o, S("makedetails"), zov_test::owner_window_getnthresult(window, 0), &text, &mustfree);
    EXPECT_STREQ(text, "<b>pexo.gain</b> - Scale &#0060;a&#0062; signal");
    // One dictionary hangs on two symbols, so both are cleared before the single free.
    S("##pexo_refdict##")->s_thing = nullptr;
    S("pexo")->s_thing = nullptr;
    object_free(refs);
    object_free(o);
}

}
