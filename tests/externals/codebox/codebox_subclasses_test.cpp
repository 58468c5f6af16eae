// The code boxes in front of other objects, over stand-in classes that keep
// their text ("coll", the program compilers): their captions, syntaxes,
// names, saving, refreshes, and the OSC packet box's decoded bundles.
#include "compiler_codebox.h"
#include "named_codebox.h"
#include "oscpacket_codebox.h"

#include "core/sched/timing/sched_testing.h"
#include "objects/data/dict_box.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "ui/text/codebox.h"
#include "ui/text/jed_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/registration.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// One record for every stand-in: a text, the attributes the boxes touch,
// and what it was asked.
struct keeper {
    // First member, because the kernel handles the record as a t_object and wrapped() casts such a
    // pointer back to keeper.
    t_object ob;
    t_symbol *name;
    t_symbol *title;
    t_symbol *precision;
    long nocache;
    long tarn;
    long t;
    long dirty;
    char embed;
    // A pointer rather than a string by value, since object_alloc runs no C++ constructors;
    // keeper_new creates it and keeper_free deletes it.
    std::string *text;
    // Counts the reads, which lets a test see how often a box refreshed itself.
    long gettexts;
};

void *keeper_new(t_symbol *s, long, t_atom *)
{
    // s carries the name of the class asked for, so one constructor serves all the names given to
    // register_keeper.
    auto *x = static_cast<keeper *>(object_alloc(class_findbyname(gensym("box"), s)));
    // The empty symbol, not null, is what an unset name or title looks like to the caption tests.
    x->name = x->title = x->precision = gensym("");
    x->text = new std::string("[]");
    return x;
}

void keeper_free(keeper *x)
{
    delete x->text;
}

void keeper_settext(keeper *x, const char *text)
{
    *x->text = text ? text : "";
}

// Hands out a new block on each call and keeps no pointer to it, so releasing it falls to the
// caller. The size counts the closing zero: "[]" gives 3.
t_zov_err keeper_gettext(keeper *x, long *size, char **text)
{
    ++x->gettexts;
    *size = static_cast<long>(x->text->size()) + 1;
    *text = static_cast<char *>(sysmem_newptr(*size));
    std::memcpy(*text, x->text->c_str(), static_cast<size_t>(*size));
    return 0;
}

// A compiler writes its patcher into the saved box.
void keeper_appendtodictionary(keeper *, t_dictionary *d)
{
    // A marker entry: whether it survives in the saved box tells if the box removed what its
    // object wrote.
    dictionary_appendsym(d, gensym("patcher"), gensym("inner"));
}

void register_keeper(const char *name)
{
    t_class *c = class_new(name, as_method(keeper_new), as_method(keeper_free), sizeof(keeper), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(keeper_settext), "settext", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(keeper_gettext), "gettext", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(keeper_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    auto attr = [c](const char *n, const char *type, size_t offset) {
        // With no accessors given, the attribute reads and writes the field at the offset
        // directly, so the type name must match the field's width: "char" for embed, "long" or
        // "symbol" for the others.
        class_addattr(c, attr_offset_new(n, gensym(type), 0, nullptr, nullptr, static_cast<long>(offset)));
    };
    attr("name", "symbol", offsetof(keeper, name));
    attr("title", "symbol", offsetof(keeper, title));
    attr("precision", "symbol", offsetof(keeper, precision));
    attr("nocache", "long", offsetof(keeper, nocache));
    attr("tarn", "long", offsetof(keeper, tarn));
    attr("t", "long", offsetof(keeper, t));
    attr("dirty", "long", offsetof(keeper, dirty));
    attr("embed", "char", offsetof(keeper, embed));
    class_register(gensym("box"), c);
}

class CodeboxSubclasses : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        // From here deferred work waits until sched_testing_pump runs it, which makes the
        // refreshes countable. TearDownTestSuite ends this mode.
        sched_testing_begin();
        jed_initclass();
        dictobj_initclass();
        // Nothing is registered for the nodejs box, so the table below expects it to have no
        // wrapped object. The dictionary box gets the real dictionary class from
        // dictobj_initclass.
        for (const char *name : {"coll", "tarn~", "tarn", "vdr.pix", "vdr.gl.pix"})
            register_keeper(name);
        dictionary_codebox_initclass();
        collection_codebox_initclass();
        tarn_codebox_initclasses();
        vdr_pix_codebox_initclass();
        vdr_gl_pix_codebox_initclass();
        nodejs_codebox_initclass();
        oscpacket_codebox_initclass();
    }
    static void TearDownTestSuite() { sched_testing_end(); }
    void TearDown() override
    {
        // The boxes go here, before the fixture's members are destroyed, because they were built
        // with a pointer to the patcher in p.
        for (t_object *x : made)
            object_free(x);
    }
    // As a patcher loads a box: one dictionary naming its patcher, with the
    // box text and the entries given.
    t_codebox *make(const char *cls, const std::string &boxtext = {},
                    const std::vector<std::pair<std::string, std::string>> &entries = {})
    {
        t_dictionary *d = zov_test::box_dictionary(entries);
        // Stored as a reference, so freeing the dictionary below leaves the patcher alive.
        dictionary_appendobject_flags(d, gensym("#P"), p.patcher(), CONTAINER_FLAG_REF);
        dictionary_appendstring(d, gensym("boxtext"), boxtext.empty() ? cls : boxtext.c_str());
        t_atom a;
        atom_setobj(&a, d);
        auto *x = static_cast<t_codebox *>(object_new_typed(gensym("box"), gensym(cls), 1, &a));
        // The dictionary is gone once the constructor returns; a box has to take what it needs
        // from it while being built.
        object_free(d);
        // A failed creation is returned as null and not recorded, so TearDown does not try to free
        // it.
        if (x)
            made.push_back(&x->box.b_ob);
        return x;
    }
    static std::string caption(t_codebox *x)
    {
        auto *s = static_cast<t_symbol *>(object_method(x, gensym("getcaption")));
        // A missing caption becomes a text no test expects, which fails a comparison instead of
        // crashing it.
        return s ? s->s_name : "(none)";
    }
    static std::string code(t_codebox *x) { return x->code ? x->code : ""; }
    static t_dictionary *saved(t_codebox *x)
    {
        // The caller owns the returned dictionary and has to free it.
        t_dictionary *d = dictionary_new();
        object_method(x, gensym("jsave"), d);
        return d;
    }
    // Valid only for boxes around a keeper. The dictionary box wraps a real dictionary, so its
    // test reads the name through the attribute instead.
    static keeper *wrapped(t_codebox *x) { return reinterpret_cast<keeper *>(x->wrapped); }

    zov_test::patcher_fixture p;
    std::vector<t_object *> made;
};

TEST_F(CodeboxSubclasses, each_class_is_a_code_box_with_its_syntax_and_plain_caption)
{
    struct row {
        const char *cls;
        const char *syntax;
        bool wraps; // the wrapped class exists here
    };
    const row rows[] = {
        {"collection.codebox", ".coll", true},      {"tarn.codebox~", ".tarnexpr", true},
        {"tarn.codebox", ".tarnexpr", true},        {"vdr.pix.codebox", ".tarnexpr", true},
        {"vdr.gl.pix.codebox", ".tarnexpr", true},  {"nodejs.codebox", ".js", false},
        {"oscpacket.codebox", ".json", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.cls);
        // With no box text given, make() uses the class name alone, so there is no argument that
        // could add a name to the caption.
        t_codebox *x = make(r.cls);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_classname(x), gensym(r.cls));
        EXPECT_EQ(x->syntax, gensym(r.syntax));
        EXPECT_EQ(caption(x), r.cls);
        EXPECT_EQ(x->wrapped != nullptr, r.wraps);
    }
    // A syntax the box dictionary names is kept.
    t_codebox *named = make("tarn.codebox~", {}, {{"syntax", ".js"}});
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->syntax, gensym(".js"));
}

TEST_F(CodeboxSubclasses, a_named_data_box_takes_the_name_from_its_text_and_shows_it)
{
    t_codebox *x = make("collection.codebox", "collection.codebox notes");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(wrapped(x), nullptr);
    // The first word after the class name reaches the wrapped object's name attribute, not just
    // the caption.
    EXPECT_EQ(wrapped(x)->name, gensym("notes"));
    EXPECT_EQ(caption(x), "collection.codebox (notes)");
    EXPECT_EQ(code(x), "[]") << "the wrapped object's text at once";
    // Typed without a name, or with a number for one.
    EXPECT_EQ(caption(make("collection.codebox")), "collection.codebox");
    EXPECT_EQ(caption(make("collection.codebox", "collection.codebox 5")), "collection.codebox");
}

TEST_F(CodeboxSubclasses, captions_cut_the_title_to_their_length)
{
    const std::string sixty(60, 'x');
    struct row {
        const char *cls;
        // How many characters of the title survive the cut.
        size_t kept;
    };
    for (const row &r : {row{"vdr.gl.pix.codebox", 41}, row{"vdr.pix.codebox", 44}, row{"tarn.codebox~", 47}}) {
        SCOPED_TRACE(r.cls);
        t_codebox *x = make(r.cls);
        ASSERT_NE(wrapped(x), nullptr);
        // Written straight into the field without a notification, so the caption has to be worked
        // out when it is asked for.
        wrapped(x)->title = gensym(sixty.c_str());
        const std::string full = std::string(r.cls) + " (" + sixty.substr(0, r.kept) + ")";
        // The lengths are 18 + 2 + 41 + 1 = 62, 15 + 2 + 44 + 1 = 62 and 13 + 2 + 47 + 1 = 63. The
        // cut to 63 therefore removes nothing, and the closing bracket is part of each expected
        // caption.
        EXPECT_EQ(caption(x), full.substr(0, 63));
        wrapped(x)->title = gensym("lead");
        EXPECT_EQ(caption(x), std::string(r.cls) + " (lead)");
        wrapped(x)->title = gensym("");
        EXPECT_EQ(caption(x), r.cls);
    }
}

TEST_F(CodeboxSubclasses, the_compilers_patcher_is_not_saved_with_the_box)
{
    for (const char *cls : {"tarn.codebox~", "tarn.codebox", "vdr.pix.codebox", "vdr.gl.pix.codebox"}) {
        SCOPED_TRACE(cls);
        t_codebox *x = make(cls);
        ASSERT_NE(wrapped(x), nullptr);
        // Gives the saved attributes something to hold, so the check below can tell that dropping
        // the patcher left the rest in place.
        wrapped(x)->title = gensym("lead");
        t_dictionary *d = saved(x);
        EXPECT_FALSE(dictionary_hasentry(d, gensym("patcher")));
        t_object *attrs = nullptr;
        // Attributes are saved one level down, in a dictionary of their own, while the object's
        // own entries such as "patcher" lie at the top.
        ASSERT_EQ(dictionary_getdictionary(d, gensym("saved_object_attributes"), &attrs), 0);
        EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(attrs), gensym("title")));
        object_free(d);
    }
    t_dictionary *d = saved(make("collection.codebox"));
    EXPECT_TRUE(dictionary_hasentry(d, gensym("patcher"))) << "a data box saves what its object writes";
    object_free(d);
}

TEST_F(CodeboxSubclasses, changes_of_the_wrapped_object_give_one_refresh_per_run)
{
    t_codebox *x = make("collection.codebox", "collection.codebox notes");
    keeper *k = wrapped(x);
    ASSERT_NE(k, nullptr);
    // Creating the box has already read the text, so the count is compared with this value and not
    // with zero.
    const long before = k->gettexts;
    *k->text = "[1, 2]";
    // The text was changed behind the box's back; it learns of it through these notices. Two
    // "modified" and one unrelated notice must end in a single read.
    object_notify(k, gensym("modified"), nullptr);
    object_notify(k, gensym("modified"), nullptr);
    object_notify(k, gensym("other"), nullptr);
    EXPECT_EQ(k->gettexts, before) << "not before the main thread runs";
    EXPECT_TRUE(sched_testing_pump());
    EXPECT_EQ(k->gettexts, before + 1);
    EXPECT_EQ(code(x), "[1, 2]");
}

TEST_F(CodeboxSubclasses, a_new_dictionary_box_gets_empty_code_and_keeps_a_typed_name)
{
    t_codebox *x = make("dictionary.codebox", "dictionary.codebox settings");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->wrapped, nullptr);
    EXPECT_EQ(object_attr_getsym(x->wrapped, gensym("name")), gensym("settings"));
    EXPECT_EQ(caption(x), "dictionary.codebox (settings)");
    t_dictionary *d = saved(x);
    t_object *attrs = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("saved_object_attributes"), &attrs), 0);
    EXPECT_TRUE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(attrs), gensym("name")));
    object_free(d);

    // Typed without a name: the dictionary's own generated name is neither
    // shown nor saved.
    t_codebox *plain = make("dictionary.codebox");
    ASSERT_NE(plain->wrapped, nullptr);
    EXPECT_TRUE(symbol_is_unique(object_attr_getsym(plain->wrapped, gensym("name"))));
    EXPECT_EQ(caption(plain), "dictionary.codebox");
    EXPECT_EQ(code(plain), "{\n\n}");
    d = saved(plain);
    attrs = nullptr;
    // Passes in two ways: no attributes were saved, or they were saved without a name.
    if (dictionary_getdictionary(d, gensym("saved_object_attributes"), &attrs) == 0 && attrs) {
        EXPECT_FALSE(dictionary_hasentry(reinterpret_cast<t_dictionary *>(attrs), gensym("name")));
    }
    object_free(d);
}

// An OSC bundle from liblo: one message per (address, float value).
std::vector<char> bundle_of(const std::vector<std::pair<const char *, float>> &messages)
{
    // The immediate time tag is fixed, so equal messages give equal bytes.
    lo_bundle b = lo_bundle_new(LO_TT_IMMEDIATE);
    std::vector<lo_message> made;
    for (const auto &[address, value] : messages) {
        lo_message m = lo_message_new();
        lo_message_add_float(m, value);
        lo_bundle_add_message(b, address, m);
        made.push_back(m);
    }
    size_t size = 0;
    // Given no buffer, liblo allocates one with malloc, which is why the bytes are copied out and
    // released with free.
    void *bytes = lo_bundle_serialise(b, nullptr, &size);
    std::vector<char> out(static_cast<const char *>(bytes), static_cast<const char *>(bytes) + size);
    free(bytes);
    // Frees the messages along with the bundle, so they must not be freed one by one as well.
    lo_bundle_free_recursive(b);
    return out;
}

TEST_F(CodeboxSubclasses, the_osc_box_shows_the_last_bundle_it_was_given)
{
    t_codebox *x = make("oscpacket.codebox");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->embed, 0);
    auto give = [x](const std::vector<char> &packet) {
        // The length is passed as a pointer-sized integer ahead of the data. The pump runs inside
        // the helper, while the caller's packet is still alive.
        object_method(x, gensym("FullPacket"), reinterpret_cast<void *>(static_cast<t_atom_long>(packet.size())),
                      const_cast<char *>(packet.data()));
        EXPECT_TRUE(sched_testing_pump());
    };
    const std::string fresh = code(x);
    EXPECT_EQ(fresh, "{\n\n}");

    give(bundle_of({{"/synth/cutoff", 0.5f}, {"/synth/q", 2.0f}}));
    const std::string shown = code(x);
    // Searches for the addresses instead of comparing the whole text, so layout and further
    // entries do not matter.
    EXPECT_NE(shown.find("/synth/cutoff"), std::string::npos) << shown;
    EXPECT_NE(shown.find("/synth/q"), std::string::npos) << shown;

    // Too short, or a message rather than a bundle: nothing changes.
    std::vector<char> short_bundle = bundle_of({{"/a", 1.0f}});
    // An OSC bundle header takes 16 bytes, 8 for "#bundle" with its zero and 8 for the time tag,
    // so 15 ends inside it.
    short_bundle.resize(15);
    give(short_bundle);
    lo_message m = lo_message_new();
    lo_message_add_float(m, 1.0f);
    size_t size = 0;
    // The address pads to 20 bytes, the type tag to 4, and the float takes 4: 28 bytes. It is long
    // enough for a bundle header, so it must be refused for its content.
    void *bare = lo_message_serialise(m, "/bare/message/path", nullptr, &size);
    give(std::vector<char>(static_cast<char *>(bare), static_cast<char *>(bare) + size));
    free(bare);
    lo_message_free(m);
    EXPECT_EQ(code(x), shown);

    // A bundle that does not decode empties it; so does "clear".
    std::vector<char> broken = bundle_of({{"/a", 1.0f}});
    // Byte 16 is the top byte of the first element's big-endian size. The size was 12 (address 4,
    // type tag 4, float 4) and becomes 0x7f00000c, over two thousand million.
    broken[16] = 0x7f; // the element's size now runs past the end
    give(broken);
    // Kept as the reference for the cleared state, so the test need not know its exact text.
    const std::string empty = code(x);
    EXPECT_EQ(empty.find("/synth"), std::string::npos) << empty;
    // Puts something in the box first; otherwise "clear" would have nothing to remove and the
    // comparison would prove nothing.
    give(bundle_of({{"/b", 1.0f}}));
    object_method(x, gensym("clear"));
    EXPECT_TRUE(sched_testing_pump());
    EXPECT_EQ(code(x), empty);
}

// A "FullPacket" typed into a message box, its address a number where
// nothing can be read: an error names it, and the box shows what it showed.
TEST_F(CodeboxSubclasses, the_osc_box_reads_nothing_at_a_typed_address_of_no_packet)
{
    t_codebox *x = make("oscpacket.codebox");
    ASSERT_NE(x, nullptr);
    const std::string before = code(x);
    // 16 is just the size of a bundle header and 64 leaves room for elements, so neither can be
    // turned away as too short.
    for (t_atom_long length : {16, 64}) {
        SCOPED_TRACE(length);
        // Made anew for each length, so the count of one message below belongs to this round
        // alone.
        zov_test::console_capture console;
        t_atom av[2];
        atom_setlong(av, length);
        atom_setlong(av + 1, 12345);
        // Both values arrive as plain integers, the way typed text does, so the second is a number
        // and not a pointer to data.
        object_method_typed(x, gensym("FullPacket"), 2, av, nullptr);
        sched_testing_pump();
        ASSERT_EQ(console.size(), 1u);
        EXPECT_NE(console.texts()[0].find("FullPacket " + std::to_string(length) + " 12345"), std::string::npos)
            << console.texts()[0];
        EXPECT_EQ(code(x), before);
    }
}

}
