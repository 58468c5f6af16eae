// What the object box tells the pop-up of a class from its reference
// information: the description, a candidate's digest and icon, and the
// records of the documented arguments and settable attributes.
#include "ui/newobj/completion.h"

#include "database/help_open.h"
#include "database/refpage.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "ui/editing/editing_services.h"
#include "ui/newobj/jnewobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Makes a null pointer comparable: "(none)" stands for null, while an empty string stays empty.
// Building a std::string straight from null is not allowed.
std::string str(const char *text)
{
    return text ? text : "(none)";
}

// A dictionary of key and text pairs (texts as strings).
t_dictionary *entry(std::vector<std::pair<const char *, const char *>> pairs)
{
    t_dictionary *d = dictionary_new();
    for (const auto &p : pairs)
        dictionary_appendstring(d, s(p.first), p.second);
    return d;
}

// Records the kinds asked for and answers a marker surface.
std::vector<std::string> s_icon_kinds;
// An invented address that is only compared and must never be read through.
t_jsurface *const k_icon = reinterpret_cast<t_jsurface *>(0x5a);

// Stands in for the editing service's filekind_icon, so a test can check both which kind was asked
// for and that the surface is passed on unchanged.
t_jsurface *fake_icon(t_symbol *kind)
{
    s_icon_kinds.push_back(kind->s_name);
    return k_icon;
}

// The reference information is registered once for the suite and only read by the tests. The icon
// service and the box are set up anew for each test.
class ArgumentInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(ZOV_TARGET_EDITOR_NODB);
        jnewobj_initclass();
        // This is the one name here that gets a class of its own; the others exist only as
        // reference information or as an alias.
        zov_test::test_box_class("ai_uibox", 0);

        // "ai_pack": described, with three arguments and four attributes.
        t_dictionary *info = entry({{"digest", "Packs things"}, {"description", "Plain words"},
                                    {"description_xml", "<b>Rich</b> words"}});
        // Covers three forms of an argument: with "optional", a dictionary without it, and a plain
        // symbol in place of a dictionary. The names are deliberately out of alphabetical order,
        // so that sorted output would differ from document order.
        t_dictionary *args = dictionary_new();
        t_dictionary *first = entry({{"fullname", "First value"}, {"type", "int"}, {"digest", "d1"},
                                     {"description", "The first"}});
        // Added separately, since entry stores its values as strings only.
        dictionary_appendlong(first, s("optional"), 1);
        dictionary_appenddictionary(args, s("zeta"), &first->d_obj);
        dictionary_appenddictionary(args, s("alpha"), &entry({{"type", "float"}})->d_obj);
        dictionary_appendsym(args, s("bare"), s("no dictionary"));
        dictionary_appenddictionary(info, s("objargs"), &args->d_obj);
        // The four attributes differ in their "set" key: "count" has none, "state" has 0, "name"
        // has 1, and "loose" is no dictionary at all. Only the 0 takes an attribute out of the
        // answer.
        t_dictionary *attrs = dictionary_new();
        t_dictionary *size = entry({{"type", "long"}, {"description", "How many"}, {"digest", "Count"},
                                    {"default_value", "3"}});
        dictionary_appendlong(size, s("size"), 2);
        dictionary_appenddictionary(attrs, s("count"), &size->d_obj);
        t_dictionary *readonly = entry({{"type", "symbol"}});
        dictionary_appendlong(readonly, s("set"), 0);
        dictionary_appenddictionary(attrs, s("state"), &readonly->d_obj);
        t_dictionary *settable = entry({{"type", "symbol"}});
        dictionary_appendlong(settable, s("set"), 1);
        dictionary_appenddictionary(attrs, s("name"), &settable->d_obj);
        dictionary_appendsym(attrs, s("loose"), s("x"));
        dictionary_appenddictionary(info, s("attributes"), &attrs->d_obj);
        object_refpage_register_class_info(nullptr, s("ai_pack"), info);

        // Together with "ai_pack", this and the next class cover a description without rich text,
        // with an empty one and with a filled one.
        object_refpage_register_class_info(nullptr, s("ai_plain"), entry({{"description", "Only plain"}}));
        object_refpage_register_class_info(nullptr, s("ai_emptyxml"),
                                           entry({{"description", "Plain again"}, {"description_xml", ""}}));
        object_refpage_register_class_info(nullptr, s("ai_file"), entry({{"digest", "From the file"}}));
        object_refpage_register_class_info(nullptr, s("ai_uibox"), entry({{"digest", "A box"}}));
        // The same class name in another name space, with a different digest, so that a lookup in
        // the wrong space is noticed.
        object_refpage_register_class_info(s("ai_space"), s("ai_pack"), entry({{"digest", "Elsewhere"}}));
        // The alias has no information of its own; its digest can only be found through the file
        // name "ai_file".
        nametab_add(s("ai_alias"), s("ai_file"), nullptr, nullptr);
    }
    void SetUp() override
    {
        // The current services are kept for TearDown, and only one entry of a copy is replaced, so
        // the rest work as before.
        services_ = zov_editing::editing_services_get();
        zov_editing::editing_services services = services_;
        services.filekind_icon = fake_icon;
        zov_editing::editing_services_set(&services);
        s_icon_kinds.clear();
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "newobj"}, {"text", "ai"}});
        // The box is created in the fixture's patcher and is not freed by the tests; only the
        // dictionary describing it is.
        box_ = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p_.patcher(), d));
        object_free(d);
        ASSERT_NE(box_, nullptr);
    }
    // TearDown runs before the fixture's members are destroyed, so the patcher goes away with the
    // original services back in place.
    void TearDown() override { zov_editing::editing_services_set(&services_); }

    zov_test::patcher_fixture p_;
    t_jbox *box_ = nullptr;
    zov_editing::editing_services services_{};
};

TEST_F(ArgumentInfoTest, the_box_answers_the_completion_itself)
{
    t_object *answering = nullptr;
    object_method(box_, s("autocompletion"), &answering);
    EXPECT_EQ(answering, &box_->b_ob);
}

TEST_F(ArgumentInfoTest, the_description_prefers_the_rich_text)
{
    // A filled rich text wins over the plain one, and an empty one counts as missing. For a class
    // without information the output is not written at all, so the caller's own value remains.
    struct {
        const char *classname, *expected;
    } cases[] = {
        {"ai_pack", "<b>Rich</b> words"},
        {"ai_plain", "Only plain"},
        {"ai_emptyxml", "Plain again"},
        {"ai_unknown", "untouched"},
    };
    for (const auto &c : cases) {
        const char *description = "untouched";
        object_method(box_, s("getdescription"), s(c.classname), nullptr, &description);
        EXPECT_EQ(str(description), c.expected) << c.classname;
    }
}

TEST_F(ArgumentInfoTest, the_name_text_is_the_digest_or_the_files_and_the_icon_the_kinds)
{
    struct {
        const char *name, *kind, *text;
    } cases[] = {
        {"ai_pack", "object", "Packs things"},
        {"ai_alias", "patcher", "From the file"}, // through the alias table's file name
        {"ai_plain", "fakeobject", "(none)"},     // no digest, still an icon
        {"ai_unknown", "object", "(none)"},
    };
    for (const auto &c : cases) {
        // Unlike the description, this output is expected to be overwritten with null when there
        // is no digest, even for an unknown class. The start value tells that apart from no write.
        const char *text = "untouched";
        t_jsurface *icon = nullptr;
        object_method(box_, s("getnametextandicon"), s(c.name), s(c.kind), &text, &icon);
        EXPECT_EQ(str(text), c.text) << c.name;
        EXPECT_EQ(icon, k_icon) << c.name;
    }
    // Exactly one request per name, in call order: the kind is passed on as given, whether or not
    // the class is known.
    EXPECT_EQ(s_icon_kinds, (std::vector<std::string>{"object", "patcher", "fakeobject", "object"}));
    // The box's name space decides whose information is read.
    p_.record()->p_classnamespace = s("ai_space");
    const char *text = nullptr;
    // Null for the icon is accepted when only the text is wanted.
    jnewobj_getnametextandicon(box_, s("ai_pack"), s("object"), &text, nullptr);
    EXPECT_EQ(str(text), "Elsewhere");
}

TEST_F(ArgumentInfoTest, arguments_come_in_document_order_with_the_optional_rule)
{
    // Starts at -1 so that the expected 3 can only have been written by the call.
    long count = -1;
    t_newobj_argument_info *records = nullptr;
    long answer = jnewobj_getargumentinfo(box_, s("ai_pack"), &count, &records);
    ASSERT_EQ(answer, 3);
    ASSERT_EQ(count, 3);
    ASSERT_NE(records, nullptr);
    struct {
        const char *name, *fullname, *type, *digest, *description;
        long optional;
    } expected[] = {
        {"zeta", "First value", "int", "d1", "The first", 1},
        {"alpha", "(none)", "float", "(none)", "(none)", 0},   // a dictionary without "optional"
        {"bare", "(none)", "(none)", "(none)", "(none)", 1},   // no dictionary at all
    };
    for (int i = 0; i < 3; ++i) {
        const t_newobj_argument_info &r = records[i];
        // Compares symbol pointers, which works because gensym returns the same symbol for the
        // same text.
        EXPECT_EQ(r.name, s(expected[i].name));
        EXPECT_EQ(str(r.fullname), expected[i].fullname) << i;
        EXPECT_EQ(str(r.type), expected[i].type) << i;
        EXPECT_EQ(str(r.digest), expected[i].digest) << i;
        EXPECT_EQ(str(r.description), expected[i].description) << i;
        EXPECT_EQ(r.optional, expected[i].optional) << i;
    }
    // The records come in one block that the caller frees; the texts they point to are not freed
    // separately.
    sysmem_freeptr(records);
}

TEST_F(ArgumentInfoTest, argument_answers_without_records)
{
    // The return value is not simply the number of records: an interface class answers 1 and still
    // yields none. Callers have to take the number from count.
    struct {
        const char *classname;
        long answer;
    } cases[] = {
        {"ai_uibox", 1},   // an interface class, found ignoring case too
        {"AI_UIBOX", 1},
        {"ai_plain", 0},   // no "objargs"
        {"ai_unknown", 0},
    };
    for (const auto &c : cases) {
        long count = 99;
        // Neither null nor a usable address, so the checks below prove that both outputs are reset
        // even when there is nothing to report.
        auto *sentinel = reinterpret_cast<t_newobj_argument_info *>(0x10);
        t_newobj_argument_info *records = sentinel;
        // object_method returns a pointer-sized value, and the number is read back out of it by
        // the cast.
        long answer = reinterpret_cast<long>(
            object_method(box_, s("getargumentinfo"), s(c.classname), &count, &records));
        EXPECT_EQ(answer, c.answer) << c.classname;
        EXPECT_EQ(count, 0) << c.classname;
        EXPECT_EQ(records, nullptr) << c.classname;
    }
}

TEST_F(ArgumentInfoTest, attributes_that_can_be_set_come_in_document_order)
{
    long count = -1;
    t_newobj_attribute_info *records = nullptr;
    long answer = reinterpret_cast<long>(object_method(box_, s("getattributeinfo"), s("ai_pack"), &count, &records));
    // Three of the four attributes remain: "state" is dropped for its "set" of 0, and the others
    // keep their order.
    ASSERT_EQ(answer, 3);
    ASSERT_EQ(count, 3);
    ASSERT_NE(records, nullptr);
    // Texts that are missing come back as null and a missing size as 0, as for "name", which has
    // only a type.
    struct {
        const char *name, *type, *description, *digest, *default_value;
        long size;
    } expected[] = {
        {"count", "long", "How many", "Count", "3", 2},
        {"name", "symbol", "(none)", "(none)", "(none)", 0},
        {"loose", "(none)", "(none)", "(none)", "(none)", 0}, // no dictionary: kept, empty
    };
    for (int i = 0; i < 3; ++i) {
        const t_newobj_attribute_info &r = records[i];
        EXPECT_EQ(r.name, s(expected[i].name));
        EXPECT_EQ(str(r.type), expected[i].type) << i;
        EXPECT_EQ(str(r.description), expected[i].description) << i;
        EXPECT_EQ(str(r.digest), expected[i].digest) << i;
        EXPECT_EQ(str(r.default_value), expected[i].default_value) << i;
        EXPECT_EQ(r.size, expected[i].size) << i;
        EXPECT_EQ(r.marker, 0);
    }
    sysmem_freeptr(records);

    // Both outputs get values that the call has to replace, as "ai_plain" has no "attributes"
    // entry.
    count = 99;
    records = reinterpret_cast<t_newobj_attribute_info *>(0x10);
    EXPECT_EQ(jnewobj_getattributeinfo(box_, s("ai_plain"), &count, &records), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);
}

}
