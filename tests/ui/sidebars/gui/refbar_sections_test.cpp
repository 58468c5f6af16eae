// The reference bar's sections from class-information dictionaries: the ten
// sections in order, the attribute/option split, the keys left out, the
// entries' texts, and both filters.
#include "ui/sidebars/gui/refbar_entries.h"
#include "ui/sidebars/gui/refbar_sections.h"

#include "support/kernel_fixture.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    // gensym returns the same symbol for the same text, so the tests can compare symbols as
    // pointers: an EXPECT_EQ on two of them compares their texts.
    return gensym(s);
}

// The dictionary mixes entries that must appear with ones that must not. OBJARG_NAME stands under
// both methods and attributes, and the two placeholder digests differ only in a space or an
// underscore. There is no outlets, examples, tags or constructors key, so those sections must
// still be made, but empty.
const char *k_info = R"({
    "digest" : "Route messages",
    "inlets" : { "0" : { "digest" : "Input" } },
    "methods" : {
        "set" : { "digest" : "Set without output" },
        "bang" : { "digest" : "Output the value" },
        "int" : { "digest" : "TEXT HERE" },
        "OBJARG_NAME" : { "digest" : "never" }
    },
    "attributes" : {
        "size" : { "digest" : "How big", "option" : 0 },
        "mode" : { "digest" : "Fixed mode", "option" : 1, "displayname" : "Mode" },
        "OBJARG_NAME" : { "option" : 1 }
    },
    "objargs" : { "count" : { "digest" : "TEXT_HERE" } },
    "seealsos" : {
        "object" : { "gate" : { "digest" : "Pass or block", "zovpackage" : "Tarn" } },
        "url" : { "site" : { "href" : "https://example.org/" } }
    }
})";

class refbar_sections_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // Each test parses its own copy, so nothing one test does to the dictionary reaches the next.
    // Sections declared in a test body are destroyed when the body ends, before TearDown frees the
    // dictionary.
    void SetUp() override { info = dictionary_fromjson(k_info); }
    void TearDown() override { object_free(info); }
    // With markedOnly set, the result holds just the entries that the last filter marked, in
    // section order; without it, filters have no effect on the result.
    static std::vector<std::string> names(const reflist::Section &s, bool markedOnly = false)
    {
        std::vector<std::string> out;
        for (t_objectinfo *e : s.items)
            if (!markedOnly || e->marked)
                out.push_back(e->name->s_name);
        return out;
    }
    t_dictionary *info = nullptr;
};

TEST_F(refbar_sections_test, ten_sections_in_order_with_their_labels)
{
    // The name space changes one label and nothing else: "pexo" turns the fifth section's
    // "Attributes" into "Dynamic Attributes", while the keys and the other nine labels stay the
    // same.
    struct {
        const char *ns;
        const char *attributes;
    } cases[] = {{"box", "Attributes"}, {"pexo", "Dynamic Attributes"}};
    for (const auto &k : cases) {
        reflist::Sections s;
        reflist::buildClassSections(s, info, S(k.ns));
        // An ASSERT, because s[5] is indexed below and must exist.
        ASSERT_EQ(s.size(), 10u);
        std::vector<std::string> keys, labels;
        for (size_t i = 0; i < s.size(); ++i) {
            keys.push_back(s[i].key->s_name);
            labels.push_back(s[i].label->s_name);
        }
        // "options" is kept under "attributes": two sections share the key.
        EXPECT_EQ(keys, (std::vector<std::string>{"inlets", "outlets", "objargs", "methods", "attributes",
                                                  "attributes", "examples", "seealsos", "tags", "constructors"}));
        EXPECT_EQ(labels, (std::vector<std::string>{"Inlets", "Outlets", "Arguments", "Messages", k.attributes,
                                                    "Fixed Attributes", "Examples", "See Also", "Tags",
                                                    "Constructors"}));
        // Where two sections share a key, find gives the later one: index 5, the fixed attributes,
        // not index 4.
        EXPECT_EQ(s.find(S("attributes")), &s[5]);
    }
}

TEST_F(refbar_sections_test, entries_take_kinds_texts_and_leave_placeholders_out)
{
    reflist::Sections s;
    reflist::buildClassSections(s, info, S("box"));
    // Four keys under "methods" give three entries, in the dictionary's own order and not sorted,
    // so the indexes used below are 0 for "set" and 2 for "int".
    EXPECT_EQ(names(s[3]), (std::vector<std::string>{"set", "bang", "int"}));
    EXPECT_EQ(s[3].items[0]->kind, S("message"));
    EXPECT_EQ(s[3].items[0]->digest, S("Set without output"));
    // A placeholder digest drops the text but keeps the entry: "int" is still listed, with a null
    // digest that readers must allow for.
    EXPECT_EQ(s[3].items[2]->digest, nullptr); // "TEXT HERE"
    EXPECT_EQ(s[2].items[0]->kind, S("argument"));
    EXPECT_EQ(s[2].items[0]->digest, nullptr); // "TEXT_HERE"
    // Inlets get no kind at all, but they do take the name space passed to buildClassSections.
    EXPECT_EQ(s[0].items[0]->kind, nullptr);
    EXPECT_EQ(s[0].items[0]->name_space, S("box"));
    // The shared dictionary split by each entry's "option".
    EXPECT_EQ(names(s[4]), std::vector<std::string>{"size"});
    EXPECT_EQ(s[4].items[0]->kind, S("attribute"));
    EXPECT_EQ(names(s[5]), std::vector<std::string>{"mode"});
    EXPECT_EQ(s[5].items[0]->kind, S("option"));
    EXPECT_EQ(s[5].items[0]->displayname, S("Mode"));
    // Related items: the group is the kind; packages name the object's space.
    ASSERT_EQ(names(s[7]), (std::vector<std::string>{"gate", "site"}));
    EXPECT_EQ(s[7].items[0]->kind, S("object"));
    // The entry's own "zovpackage" wins over the "box" passed in: "Tarn" becomes the name space
    // "tarn_dsp".
    EXPECT_EQ(s[7].items[0]->name_space, S("tarn_dsp"));
    EXPECT_EQ(s[7].items[1]->link, S("https://example.org/"));
    EXPECT_TRUE(s[1].items.empty()); // no "outlets"
}

TEST_F(refbar_sections_test, options_without_any_option_entry_are_empty)
{
    // "a" has no "option" key and "b" has it as 0; both count as plain attributes.
    t_dictionary *d = dictionary_fromjson(R"({ "attributes" : { "a" : { }, "b" : { "option" : 0 } } })");
    reflist::Sections s;
    // The dictionary has no "options" key: this section is filled from "attributes" too, and finds
    // nothing there with a nonzero option. It is appended first, so it is s[0].
    reflist::buildSection(s, d, "options", S("Fixed Attributes"), S("box"));
    reflist::buildSection(s, d, "attributes", S("Attributes"), S("box"));
    EXPECT_TRUE(s[0].items.empty());
    EXPECT_EQ(names(s[1]), (std::vector<std::string>{"a", "b"}));
    object_free(d);
}

TEST_F(refbar_sections_test, filters_mark_entries_and_count_them_per_section)
{
    reflist::Sections s;
    reflist::buildClassSections(s, info, S("box"));
    // The cases run one after another on the same sections, so each filter must replace the marks
    // of the one before. After "set" marks only "set", "Output" must clear that mark and set the
    // one on "bang".
    struct {
        bool contains;
        const char *pattern;
        std::vector<std::string> messages;
    } cases[] = {
        {true, "set", {"set"}},
        {true, "Output", {"bang"}},   // by digest
        {true, "output", {"set"}},    // case-sensitive: "without output"
        {true, "", {"set", "bang", "int"}},
        {true, "xyz", {}},
        {false, "b", {"bang"}},
        {false, "Output", {}},        // names only
        {false, "", {"set", "bang", "int"}},
    };
    for (const auto &k : cases) {
        if (k.contains)
            reflist::filterContains(s, k.pattern);
        else
            reflist::filterStartsWith(s, k.pattern);
        EXPECT_EQ(names(s[3], true), k.messages) << k.contains << " " << k.pattern;
        // The section's visible count has to agree with its marks, because entryAt below numbers
        // the visible entries.
        EXPECT_EQ(s[3].visible, static_cast<long>(k.messages.size())) << k.pattern;
    }
    // Here "set" matches by name and "bang" only by the "e" in "Output the value", so two entries
    // are visible and index 2 is already past the end.
    reflist::filterContains(s, "e");
    ASSERT_NE(s[3].entryAt(0), nullptr);
    EXPECT_EQ(s[3].entryAt(0)->name, S("set"));
    ASSERT_NE(s[3].entryAt(1), nullptr); // by its digest
    EXPECT_EQ(s[3].entryAt(1)->name, S("bang"));
    EXPECT_EQ(s[3].entryAt(2), nullptr); // "int": no digest, no 'e'
    EXPECT_EQ(s[3].entryAt(-1), nullptr);
}

// Past 63 bytes a pattern is cut: the 64th byte never counts.
TEST_F(refbar_sections_test, patterns_keep_sixty_three_bytes)
{
    // The pattern is these 63 letters plus a "b". If the "b" counted, neither filter would find
    // the 63-letter name; cut to 63 bytes, the pattern equals the name and both do.
    const std::string name(63, 'a');
    t_dictionary *d = dictionary_new();
    t_dictionary *methods = dictionary_new();
    // Both inner dictionaries are handed to their parents here, and the test frees only the
    // outermost one.
    dictionary_appenddictionary(methods, S(name.c_str()), reinterpret_cast<t_object *>(dictionary_new()));
    dictionary_appenddictionary(d, S("methods"), reinterpret_cast<t_object *>(methods));
    reflist::Sections s;
    reflist::buildSection(s, d, "methods", S("Messages"), S("box"));
    reflist::filterStartsWith(s, (name + "b").c_str());
    EXPECT_EQ(s[0].visible, 1);
    reflist::filterContains(s, (name + "b").c_str());
    EXPECT_EQ(s[0].visible, 1);
    object_free(d);
}

TEST_F(refbar_sections_test, see_also_lists_are_made_for_the_caller)
{
    // The pointer starts null and must stay null for an empty dictionary, so callers have to test
    // it before using the list.
    linklist *list = nullptr;
    t_dictionary *empty = dictionary_new();
    objectinfo_getseealsos(empty, &list);
    EXPECT_EQ(list, nullptr);
    t_object *seealsos = nullptr;
    // This dictionary still belongs to info, so the test does not free it.
    dictionary_getdictionary(info, S("seealsos"), &seealsos);
    objectinfo_getseealsos(reinterpret_cast<t_dictionary *>(seealsos), &list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(linklist_getsize(list), 2);
    auto *first = static_cast<t_objectinfo *>(linklist_getindex(list, 0));
    EXPECT_EQ(first->name, S("gate"));
    EXPECT_EQ(first->kind, S("object"));
    // The list made by the call belongs to the caller and is freed here.
    object_free(list);
    object_free(empty);
}

}
