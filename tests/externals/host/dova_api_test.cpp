// The host API text library: conversions as tables of texts, the JSON reply
// reader, the first token, and where an object's patcher runs.
#include "externals/host/dova_api.h"

#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Exercises the text conversions, the JSON reply reader, the token splitter and the patcher
// queries one function at a time, with no host answering. The text tests run tables of inputs
// through a function and mostly release the result through take. The patcher queries need real
// objects, so they use a small class made here and link its objects to a patcher under "#P". The
// kernel is started once for the suite, before any symbol or class is made.
struct client {
    t_object ob;
    void *obex;
    t_atom_long persistence;
};

// The lambda runs on the first call and later calls return the same pointer, so both classes are
// registered once. The first call must come after kernel_init, which is why this is a function and
// not a namespace-scope object.
t_class *client_class()
{
    static t_class *c = [] {
        t_class *k = class_new("dovaapitestclient", nullptr, nullptr, sizeof(client), nullptr, 0);
        // object_obex_store finds an object's storage through this offset, and the tests store
        // "#P" there.
        class_obexoffset_set(k, offsetof(client, obex));
        // The persistent mapping test reads the disabled state of an attribute with exactly this
        // name.
        class_addattr(k, attr_offset_new("_persistence", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(client, persistence)));
        class_register(gensym("nobox"), k);
        // The host detection test finds this class by name, so client_class must have run before
        // its lookup. No field of the object is read, so a bare header is enough.
        t_class *device = class_new("zfd_device", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), device);
        return k;
    }();
    return c;
}

// The copy lives in sysmem memory, terminator included, because it is handed to
// dova_api_restring_todova; the tests free only what that function returns.
char *block(const char *text)
{
    char *b = static_cast<char *>(sysmem_newptr(std::strlen(text) + 1));
    std::strcpy(b, text);
    return b;
}

// Copies the text before freeing it, so the pointer must not be used afterwards. A null result
// turns into "<null>" and shows up as a plain mismatch.
std::string take(char *text)
{
    std::string s = text ? text : "<null>";
    if (text)
        sysmem_freeptr(text);
    return s;
}

// Matches do not overlap, since the search resumes behind the last one: ";" is found 3 times in
// "&quot;,&quot;;". An empty what would keep the search in place for ever.
size_t count(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size()))
        ++n;
    return n;
}

struct DovaApiTest : ::testing::Test {
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(DovaApiTest, host_text_becomes_escaped_engine_text_of_the_exact_size)
{
    // Only the complete "&quot;" is turned into an escaped quote. Without its semicolon it stays
    // as it is, and other entities merely get their semicolon escaped. A backslash in the input is
    // not doubled.
    struct row {
        const char *host;
        const char *engine;
    } rows[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"a,b;c", "a\\,b\\;c"},
        {"say &quot;hi&quot;", "say \\\"hi\\\""},
        {"&amp; &lt;&quot", "&amp\\; &lt\\;&quot"},
        {"&quot;,&quot;;", "\\\"\\,\\\"\\;"},
        {"back\\slash", "back\\slash"},
    };
    for (const row &r : rows) {
        char *out = dova_api_restring_fromdova(r.host);
        ASSERT_NE(out, nullptr) << r.host;
        const std::string host = r.host;
        // Each "&quot;" shrinks from six characters to two, hence minus 4, and each comma or
        // semicolon gains a backslash. For "&quot;,&quot;;" that is 14 - 8 + 1 + 3 + 1 = 11 bytes,
        // while the text written has 8 characters.
        const size_t size = host.size() - 4 * count(host, "&quot;") + count(host, ",") + count(host, ";") + 1;
        // The block is sized by the rule, in which the semicolon of each
        // "&quot;" counts: the text is that much shorter.
        EXPECT_EQ(sysmem_ptrsize(out), size) << r.host;
        EXPECT_EQ(std::strlen(out) + 1 + count(host, "&quot;"), size) << r.host;
        EXPECT_EQ(take(out), r.engine);
    }
    EXPECT_EQ(dova_api_restring_fromdova(nullptr), nullptr);
}

TEST_F(DovaApiTest, engine_text_loses_the_backslash_before_commas_and_semicolons_only)
{
    // A backslash before anything else stays together with the character after it, and one at the
    // very end is kept.
    struct row {
        const char *engine;
        const char *host;
    } rows[] = {
        {"", ""},
        {"a\\,b\\;c", "a,b;c"},
        {"keep \\\" and \\\\ and \\x", "keep \\\" and \\\\ and \\x"},
        {"end\\", "end\\"},
    };
    for (const row &r : rows)
        EXPECT_EQ(take(dova_api_restring_todova(block(r.engine))), r.host) << r.engine;
    EXPECT_EQ(dova_api_restring_todova(nullptr), nullptr);
    // The block made by the first conversion goes straight into the second. The texts hold no
    // "&quot;", because that would come back as a backslash and a quote, not as the entity.
    for (const char *text : {"a,b;c d", "x;;y,,z", "no separators"})
        EXPECT_EQ(take(dova_api_restring_todova(dova_api_restring_fromdova(text))), text);
}

TEST_F(DovaApiTest, enquoting_writes_each_quote_as_an_entity)
{
    char *out = block("untouched");
    // The pointer is left dangling but not null, so the check for null below passes only if the
    // call itself clears it when there is nothing to enquote.
    sysmem_freeptr(out);
    EXPECT_EQ(dova_api_enquote_string("no quotes", &out), -1);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(dova_api_enquote_string("a \"b\" c", &out), 0);
    // Two quotes grow from one character to six each, which adds 10.
    EXPECT_EQ(std::strlen(out), std::strlen("a \"b\" c") + 10);
    EXPECT_EQ(take(out), "a &quot;b&quot; c");

    t_atom av[3];
    atom_setsym(av, gensym("say \"x\""));
    atom_setlong(av + 1, 7);
    atom_setsym(av + 2, gensym("plain"));
    long outac = 0;
    t_atom *outav = nullptr;
    // The result is a new array of the same length. Symbols containing quotes are replaced, while
    // other atoms keep their value.
    dova_api_enquote_atoms(3, av, &outac, &outav);
    ASSERT_EQ(outac, 3);
    ASSERT_NE(outav, nullptr);
    EXPECT_STREQ(atom_getsym(outav)->s_name, "say &quot;x&quot;");
    EXPECT_EQ(atom_getlong(outav + 1), 7);
    EXPECT_EQ(atom_getsym(outav + 2), gensym("plain"));
    // Only the array is freed: the symbols in it belong to the symbol table.
    sysmem_freeptr(outav);

    // 99 and null are markers. A zero count, a null input and a null count pointer must each leave
    // the outputs untouched.
    outac = 99;
    outav = nullptr;
    dova_api_enquote_atoms(0, av, &outac, &outav);
    dova_api_enquote_atoms(3, nullptr, &outac, &outav);
    dova_api_enquote_atoms(3, av, nullptr, &outav);
    EXPECT_EQ(outac, 99);
    EXPECT_EQ(outav, nullptr);
}

TEST_F(DovaApiTest, unquoting_drops_the_enclosing_quotes_and_resolves_escapes)
{
    // A lone quote counts as an opening one and leaves an empty text. A trailing backslash is
    // dropped here, whereas dova_api_restring_todova keeps it.
    struct row {
        const char *text;
        const char *unquoted;
    } rows[] = {
        {"\"enclosed\"", "enclosed"},
        {"a\\ b\\\\c", "a b\\c"},
        {"\"", ""},
        {"\"inner \\\"q\\\"\"", "inner \"q\""},
        {"trailing\\", "trailing"},
        {"", ""},
    };
    for (const row &r : rows)
        EXPECT_EQ(take(dova_api_unquote(r.text)), r.unquoted) << r.text;
}

TEST_F(DovaApiTest, a_quoted_json_object_becomes_a_registered_dictionary)
{
    t_dictionary *d = nullptr;
    t_symbol *name = gensym("dovaapitestreply");
    // Behind the C++ escapes the text is a JSON object in enclosing quotes with its inner quotes
    // escaped, so it has to be unquoted before it can be parsed.
    ASSERT_EQ(dova_api_dictionary_fromstring("\"{\\\"a\\\" : 1, \\\"b\\\" : \\\"two\\\"}\"", &d, &name), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(name, gensym("dovaapitestreply"));
    t_atom_long a = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("a"), &a), ERR_NONE);
    EXPECT_EQ(a, 1);
    t_dictionary *found = dictobj_findregistered_retain(gensym("dovaapitestreply"));
    EXPECT_EQ(found, d);
    // The lookup added a reference of its own, so the dictionary takes two releases, one for found
    // and one for d.
    dictobj_release(found);
    dictobj_release(d);

    // With a null name the function supplies one and hands it back through the pointer.
    t_symbol *unique = nullptr;
    d = nullptr;
    ASSERT_EQ(dova_api_dictionary_fromstring("\"{}\"", &d, &unique), 0);
    ASSERT_NE(unique, nullptr);
    EXPECT_NE(unique->s_name[0], '\0');
    dictobj_release(d);

    // Valid JSON without enclosing quotes is refused too, and so is a quoted array. Each failure
    // must leave both outputs null, so they are reset on every pass.
    for (const char *bad : {"{\"a\" : 1}", "\"[1, 2]\"", "\"{broken", "\"{\\\"a\\\" 1}\"", "", "x"}) {
        d = nullptr;
        t_symbol *n = nullptr;
        EXPECT_EQ(dova_api_dictionary_fromstring(bad, &d, &n), -1) << bad;
        EXPECT_EQ(d, nullptr) << bad;
        EXPECT_EQ(n, nullptr) << bad;
    }
}

TEST_F(DovaApiTest, the_first_token_is_a_word_or_a_quoted_phrase)
{
    // A tab does not end a word, but it is skipped in the gap after a token. A token counts only
    // if its end is found: "single" has no space behind it and yields nothing.
    struct row {
        const char *text;
        const char *token; // null: no end found
        const char *rest;
    } rows[] = {
        {"first   second", "first", "second"},
        {"\"a quoted phrase\" \t next", "a quoted phrase", "next"},
        {"word ", "word", ""},
        {"single", nullptr, nullptr},
        {"\"unclosed phrase", nullptr, nullptr},
        {"tab\tseparated only", "tab\tseparated", "only"},
    };
    for (const row &r : rows) {
        std::string text = r.text;
        // Filled with '#' to show that a failed call writes nothing. A token is never longer than
        // the text, so size plus one also holds its terminator.
        std::string dest(text.size() + 1, '#');
        char *rest = dova_api_firsttoken(text.data(), dest.data());
        if (!r.token) {
            EXPECT_EQ(rest, nullptr) << r.text;
            EXPECT_EQ(dest, std::string(text.size() + 1, '#')) << r.text;
            continue;
        }
        ASSERT_NE(rest, nullptr) << r.text;
        EXPECT_STREQ(dest.c_str(), r.token);
        EXPECT_STREQ(rest, r.rest);
    }
}

TEST_F(DovaApiTest, host_detection_asks_the_holding_patcher)
{
    client_class();
    auto *x = static_cast<t_object *>(object_alloc(client_class()));
    // Without a "#P" entry there is no patcher to ask, and both answers are 0.
    EXPECT_EQ(is_host_dova(x), 0);
    EXPECT_EQ(is_host_zovtilde(x), 0);

    zov_test::patcher_fixture plain;
    object_obex_store(x, gensym("#P"), plain.patcher());
    EXPECT_EQ(is_host_dova(x), 0);
    EXPECT_EQ(is_host_zovtilde(x), 0);

    zov_test::patcher_fixture device;
    auto *host = static_cast<t_object *>(object_alloc(class_findbyname(gensym("nobox"), gensym("zfd_device"))));
    ASSERT_NE(host, nullptr);
    object_obex_store(device.patcher(), gensym("##plugdevice##"), host);
    object_obex_store(x, gensym("#P"), device.patcher());
    EXPECT_EQ(is_host_dova(x), 1);
    EXPECT_EQ(is_host_zovtilde(x), 0);
    // The device patcher owns the host it stores: storing over it, or
    // freeing the patcher, frees the host, so the test never does.
    object_free(x);
}

TEST_F(DovaApiTest, persistent_mapping_is_withheld_in_midi_tool_devices)
{
    // Packs four characters with the first in the highest byte, so "natt" becomes 0x6e617474.
    auto fourcc = [](const char *c) {
        return (t_atom_long(c[0]) << 24) | (t_atom_long(c[1]) << 16) | (t_atom_long(c[2]) << 8) | t_atom_long(c[3]);
    };
    struct row {
        const char *kind; // null: no kind stored
        long available;
    } rows[] = {{nullptr, 1}, {"aeff", 1}, {"natt", 0}, {"nagg", 0}, {"nott", 1}};
    for (const row &r : rows) {
        zov_test::patcher_fixture p;
        if (r.kind)
            object_obex_storelong(p.patcher(), gensym("###zdevtype###"), fourcc(r.kind));
        auto *x = static_cast<t_object *>(object_alloc(client_class()));
        object_obex_store(x, gensym("#P"), p.patcher());
        // -5 is neither possible answer, so the check below proves that the value was written.
        long available = -5;
        EXPECT_EQ(set_persistent_mapping_availability(x, &available), 0);
        EXPECT_EQ(available, r.available) << (r.kind ? r.kind : "none");
        // The attribute is disabled exactly when mapping is unavailable.
        EXPECT_EQ(object_attr_getdisabled(x, gensym("_persistence")), r.available ? 0 : 1)
            << (r.kind ? r.kind : "none");
        object_free(x);
    }
    long available = -5;
    // An object without a patcher is treated like one with no kind stored: available, and no
    // error.
    auto *orphan = static_cast<t_object *>(object_alloc(client_class()));
    EXPECT_EQ(set_persistent_mapping_availability(orphan, &available), 0);
    EXPECT_EQ(available, 1);
    object_free(orphan);
}

} // namespace
