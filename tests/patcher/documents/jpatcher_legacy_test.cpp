// Old box records, their box dictionaries, and old text pasted into a patcher.
#include "patcher/documents/jpatcher_legacy.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/binbuf_helpers.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/fontinfo.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// gensym gives one symbol per spelling, so symbols made here can be compared by pointer, as the
// key test in describe_dictionary does.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// What the recording classes were made with: "<class>: <atoms>", the
// patcher written "<patcher>" and a dictionary "<dict #P=patcher keys...>".
std::vector<std::string> g_made;
// Set in SetUp and cleared in TearDown. The describe functions recognise the patcher by comparing
// with this pointer, and the recorders hand it to the boxes they make.
t_object *g_patcher = nullptr;

// "#P" is looked up first and printed by identity, then skipped in the key loop, so it appears
// once and in front. A dictionary that holds nothing but the test patcher under "#P" gives "<dict
// #P=patcher>".
std::string describe_dictionary(t_dictionary *d)
{
    std::string out = "<dict";
    t_object *p = nullptr;
    if (dictionary_getobject(d, s("#P"), &p) == ERR_NONE)
        out += p == g_patcher ? " #P=patcher" : " #P=other";
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i)
            if (keys[i] != s("#P"))
                out += std::string(" ") + keys[i]->s_name;
        // The key array belongs to the caller once the lookup has succeeded, and goes back with
        // the count that came with it.
        dictionary_freekeys(d, n, keys);
    }
    return out + ">";
}

// An object atom other than the patcher is taken to be a dictionary and cast without a check, so a
// caller may pass no other kind of object. Other atoms are printed by atom_string, with one space
// between atoms.
std::string describe(long argc, t_atom *argv)
{
    std::string out;
    for (long i = 0; i < argc; ++i) {
        if (i)
            out += " ";
        if (atom_gettype(argv + i) == ATOM_OBJECT) {
            auto *o = static_cast<t_object *>(atom_getobj(argv + i));
            out += o == g_patcher ? "<patcher>" : describe_dictionary(reinterpret_cast<t_dictionary *>(o));
        } else {
            out += atom_string(argv + i);
        }
    }
    return out;
}

// A box of "tplain" (made with the patcher) or "tdict" (with the dictionary).
void *record_and_make(t_symbol *s, long argc, t_atom *argv, bool dictionary)
{
    // The symbol is the name the class was called by, which shows what the lookup chose: a record
    // that says "dictrec" is logged as "DictRec".
    g_made.push_back(std::string(s->s_name) + ": " + describe(argc, argv));
    t_atom a;
    if (dictionary) {
        // This branch counts on the dictionary being the first atom, which
        // CLASS_FLAG_NEWDICTIONARY on "DictRec" brings about.
        a = argv[0];
        return object_new_typed(_sym_box, gensym("tdict"), 1, &a);
    }
    // The box gets the patcher and none of the record's atoms, so the atoms can be checked only
    // through g_made.
    atom_setobj(&a, g_patcher);
    return object_new_typed(_sym_box, gensym("tplain"), 1, &a);
}

// A class constructor has no room for the extra flag, so each kind of recorder has a thin function
// that supplies it.
void *plain_recorder_new(t_symbol *s, long argc, t_atom *argv)
{
    return record_and_make(s, argc, argv, false);
}

void *dict_recorder_new(t_symbol *s, long argc, t_atom *argv)
{
    return record_and_make(s, argc, argv, true);
}

void *hosted_new(t_symbol *, long, t_atom *)
{
    return object_alloc(class_findbyname(_sym_box, gensym("thosted")));
}

// Registered classes outlive a single test, so the static flag lets each SetUp call this while the
// registration runs once per process.
void recording_classes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // "toggle" is reached by its own selector, "comment" through the record words "user com", and
    // "fpic" through "vpicture".
    for (const char *name : {"comment", "fpic", "toggle"}) {
        t_class *c = class_new(name, fn_cast<method>(plain_recorder_new), nullptr, sizeof(t_object), nullptr,
                               ATOM_VARARGS, 0);
        class_register(_sym_box, c);
    }
    t_class *c = class_new("DictRec", fn_cast<method>(dict_recorder_new), nullptr, sizeof(t_object), nullptr,
                           ATOM_VARARGS, 0);
    // With this flag the constructor is given a dictionary in place of the record's loose atoms.
    // It is set before the class is registered and can be looked up.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    class_register(_sym_box, c);
    // An object an object box can host.
    class_register(_sym_box, class_new("thosted", fn_cast<method>(hosted_new), nullptr, sizeof(t_object), nullptr,
                                       ATOM_VARARGS, 0));
}

// Boxes collected in made_ belong to the fixture. TearDown runs before the members are destroyed,
// so the boxes are freed while the patcher in p still exists.
class jpatcher_legacy_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        content_box_classes();
        recording_classes();
        fontinfo_init();
        // Has to be set before a record is made, since both the recorders and the descriptions
        // read it.
        g_patcher = p.patcher();
        g_made.clear();
    }

    void TearDown() override
    {
        for (t_object *b : made_)
            object_free(b);
        g_patcher = nullptr;
    }

    // Parses the text into atoms and makes one record in the test patcher. A box that comes back
    // is queued for TearDown, so a test must not free it; null is passed on and not queued.
    t_object *record(const char *selector, const char *args)
    {
        std::vector<t_atom> av = atoms_from_text(args);
        auto *box = static_cast<t_object *>(
            jpatcher_newinstance(p.patcher(), s(selector), static_cast<long>(av.size()), av.data()));
        if (box)
            made_.push_back(box);
        return box;
    }

    patcher_fixture p;
    std::vector<t_object *> made_;
};

TEST_F(jpatcher_legacy_test, records_make_their_classes_with_the_patcher_or_a_dictionary_first)
{
    // The "user" rows show that the class name is taken off the front. "com 10 20 30" reaches
    // "comment" with "twobytecomment" in its place, and the numbers follow unchanged.
    struct row {
        const char *selector;
        const char *args;
        const char *made; // what the class was made with
    } rows[] = {
        {"toggle", "1 2 15", "toggle: <patcher> 1 2 15"},
        {"user", "com 10 20 30", "comment: <patcher> twobytecomment 10 20 30"},
        {"vpicture", "5 6 pic.png", "fpic: <patcher> 5 6 pic.png"},
        // Found ignoring case; the class's own name is used, and the object
        // system takes the atoms after the dictionary as attribute arguments.
        {"user", "dictrec 7 8", "DictRec: <dict #P=patcher>"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " " + r.args);
        // Without this, a row would also see the constructor calls of the rows before it.
        g_made.clear();
        t_object *box = record(r.selector, r.args);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(g_made, (std::vector<std::string>{r.made}));
        EXPECT_EQ(p.record()->p_lastbox, box);
        EXPECT_FALSE(jbox_get_bogus(box));
    }
}

// Old object box records make object boxes of the record's words: a class
// that exists is hosted, a missing one leaves the flagged placeholder.
TEST_F(jpatcher_legacy_test, object_box_records_make_object_boxes_of_their_words)
{
    // The first four numbers are the box's place, width and font, and the words after them are its
    // text: "10 20 70 196617 thosted 1" gives the text "thosted 1". With no words left the text is
    // empty, and a hosted object can come only from the record before.
    struct row {
        const char *selector;
        const char *args;
        const char *before; // a record made just before this one, or null
        const char *text;
        const char *hosted; // the class of the hosted object
        bool bogus;
    } rows[] = {
        {"newex", "10 20 70 196617 thosted 1", nullptr, "thosted 1", "thosted", false},
        {"newex", "10 20 70 196617 nosuchclass", nullptr, "nosuchclass", "jbogus", true},
        // The old loader made the object of a "newobj" record just before.
        {"newobj", "10 20 70 196617 thosted", "#N thosted;", "thosted", "thosted", false},
        {"newobj", "10 20 70 196617", nullptr, "", "jbogus", true},
        // A box the previous record made is not this record's object.
        {"newobj", "10 20 70 196617", "#P toggle 1 2 15;", "", "jbogus", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " " + r.args);
        console_capture console;
        // An object left by the previous row must not be taken for the one this row's record
        // refers to.
        g_zov_newest = nullptr;
        // Boxes of earlier rows stay in the patcher until TearDown, so the count at the end is
        // checked as a difference.
        size_t earlier = p.boxes().size();
        if (r.before) {
            binbuf_ptr b = binbuf_from_text(r.before);
            // The earlier record goes through the paste path, so whatever it makes is already
            // there when the record under test runs.
            jpatcher_pastefrombinbuf(p.patcher(), b.get(), 1);
        }
        t_object *box = record(r.selector, r.args);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(object_classname(box), s("newobj"));
        EXPECT_EQ(box_text(box), r.text);
        // The first object inside the box is the hosted one. For a missing class it is a "jbogus"
        // object rather than null, so the pointer is expected in each row.
        t_object *hosted = reinterpret_cast<t_jbox *>(box)->b_firstin;
        ASSERT_NE(hosted, nullptr);
        EXPECT_EQ(object_classname(hosted), s(r.hosted));
        EXPECT_EQ(jbox_get_bogus(box) != 0, r.bogus);
        // The record gives x, y and width but no height, which therefore reads as 0.
        EXPECT_EQ(box_rect(box), (std::vector<double>{10, 20, 70, 0}));
        EXPECT_EQ(object_attr_getsym(box, s("fontname")), s("Geneva"));
        EXPECT_EQ(object_attr_getfloat(box, s("fontsize")), 9);
        EXPECT_EQ(p.record()->p_lastbox, box);
        // Boxes a paste made stay in the patcher, whole.
        for (t_jbox *b : p.boxes())
            if (&b->b_ob != box && std::find(made_.begin(), made_.end(), &b->b_ob) == made_.end())
                made_.push_back(&b->b_ob);
        // A "#P toggle" record leaves a box of its own, so that row adds 2. "#N thosted;" makes an
        // object but no box, so its row adds 1, like the rows with no earlier record.
        EXPECT_EQ(p.boxes().size(), earlier + (r.before && r.before[1] == 'P' ? 2 : 1));
    }

    // Nor is an object freed since it was made.
    object_free(object_new_typed(_sym_box, s("thosted"), 0, nullptr));
    // The record has no words of its own, so only a live earlier object could fill the box. The
    // one made above is already gone, and the placeholder is used.
    t_object *box = record("newobj", "10 20 70 196617");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(jbox_get_bogus(box));
    EXPECT_EQ(object_classname(reinterpret_cast<t_jbox *>(box)->b_firstin), s("jbogus"));
}

TEST_F(jpatcher_legacy_test, refused_records_make_nothing_and_a_missing_class_gives_a_placeholder_at_x_y)
{
    // A placeholder takes x and y from the record and is 100 by 20: "30 40 50" gives 30, 40, 100,
    // 20, with the third number not used as a width. For "user" the class name is skipped first,
    // so "nosuch 3 4 5" lands at 3, 4. Missing coordinates read as 0.
    struct row {
        const char *selector;
        const char *args;
        bool preset_store;
        bool placeholder;
        std::vector<double> rect;
    } rows[] = {
        {"user", "", false, false, {}},
        {"user", "12 13 com", false, false, {}},
        {"preset", "1 2 30", true, false, {}},
        {"flonum", "30 40 50", false, true, {30, 40, 100, 20}},
        {"user", "nosuch 3 4 5", false, true, {3, 4, 100, 20}},
        {"slider", "", false, true, {0, 0, 100, 20}},
        // A class of plain objects: made, freed, and the box a placeholder.
        {"user", "thosted 7 8", false, true, {7, 8, 100, 20}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " " + r.args);
        console_capture console;
        int dummy = 0;
        // With something bound to "_preset" the record is expected to make no box at all, not even
        // a placeholder. The address of a local is enough to make the binding non-null.
        s("_preset")->s_thing = r.preset_store ? &dummy : nullptr;
        t_object *box = record(r.selector, r.args);
        // The binding points at a local of this loop pass, so it is cleared before the checks can
        // leave the pass early.
        s("_preset")->s_thing = nullptr;
        // None of the rows may reach a recording constructor, whether it ends in null or in a
        // placeholder.
        EXPECT_TRUE(g_made.empty());
        if (!r.placeholder) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(object_classname(box), _sym_juibogus);
        EXPECT_TRUE(jbox_get_bogus(box));
        EXPECT_EQ(box_rect(box), r.rect);
    }
}

TEST_F(jpatcher_legacy_test, a_record_restores_the_bindings_and_the_default_path_and_obeys_hidden_and_offset)
{
    // A made-up address that the test compares but does not use as an object. It stands for a
    // binding that was in force before the record.
    auto *outer = reinterpret_cast<t_object *>(0x1234);
    s("#P")->s_thing = outer;
    // Gives the patcher a path of its own, so that a default path left switched after the record
    // would differ from the saved one.
    p.record()->p_path = -7;
    short before = path_getdefault();
    p.record()->p_hiddennext = 1;
    jpatcher_setoffset(p.patcher(), 15, 5);
    jpatcher_beginlognewobjects(p.patcher());
    t_object *box = record("user", "nosuch 10 20");
    // The one-shot settings are put back before the assertion below, which can end the test early.
    p.record()->p_hiddennext = 0;
    jpatcher_setoffset(p.patcher(), 0, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(s("#P")->s_thing, outer);
    EXPECT_EQ(path_getdefault(), before);
    EXPECT_EQ(object_attr_getlong(box, s("hidden")), 1);
    // The offset is added to the record's position: 10 + 15 = 25 across and 20 + 5 = 25 down. The
    // placeholder size of 100 by 20 is not moved.
    EXPECT_EQ(box_rect(box), (std::vector<double>{25, 25, 100, 20}));
    // A placeholder counts as a new box in the log too.
    EXPECT_EQ(jpatcher_getnewobjectssize(p.patcher()), 1);
    jpatcher_endlognewobjects(p.patcher());
    // The address is not a real object, so it must not stay bound once the check is done.
    s("#P")->s_thing = nullptr;
    p.record()->p_path = 0;
}

struct stdargs_row {
    const char *selector;
    const char *args;
    bool donewobj;
    std::vector<double> rect;
    const char *fontname;
    double fontsize;
    const char *text; // null: no "text"
};

TEST_F(jpatcher_legacy_test, old_box_arguments_fill_the_box_dictionary)
{
    // A count other than 0, so the "linecount" found in each dictionary must have come from this
    // patcher.
    p.record()->p_linecount = 3;
    const stdargs_row rows[] = {
        {"newobj", "10 20 70 196617 metro 100", true, {10, 20, 70, 0}, "Geneva", 9, "metro 100"},
        {"newex", "10.5 20 70 196617 \"two words\"", false, {10.5, 20, 70, 0}, "Geneva", 9, "\"two words\""},
        // Missing values read as 0; nothing is read past the count.
        {"newex", "10 20", false, {10, 20, 0, 0}, "Arial", 0, nullptr},
        {"newex", "", false, {0, 0, 0, 0}, "Arial", 0, nullptr},
    };
    for (const stdargs_row &r : rows) {
        SCOPED_TRACE(std::string(r.selector) + " " + r.args);
        t_dictionary *d = dictionary_new();
        // jnewobj_stdargs is given no patcher, so this entry is its way to the patcher's line
        // count. The patcher is used again after d is freed, so the entry must not own it.
        dictionary_appendobject_flags(d, s("#P"), p.patcher(), 1);
        std::vector<t_atom> av = atoms_from_text(r.args);
        EXPECT_EQ(jnewobj_stdargs(d, s(r.selector), static_cast<long>(av.size()), av.data()), 0);
        // Of the two selectors, "newobj" alone marks the dictionary, although both fill in the
        // same rectangle, font and text.
        EXPECT_EQ(dictionary_hasentry(d, s("donewobj")) != 0, r.donewobj);
        long ac = 0;
        t_atom *rect = nullptr;
        ASSERT_EQ(dictionary_getatoms(d, _sym_patching_rect, &ac, &rect), ERR_NONE);
        // Read as floats so that a fractional position such as 10.5 is seen to survive.
        std::vector<double> got;
        for (long i = 0; i < ac; ++i)
            got.push_back(atom_getfloat(rect + i));
        EXPECT_EQ(got, r.rect);
        t_symbol *name = nullptr;
        dictionary_getsym(d, s("fontname"), &name);
        EXPECT_EQ(name, s(r.fontname));
        // Starts at a value no row expects, so a key that was not written shows as a mismatch
        // instead of passing for 0.
        double size = -1;
        dictionary_getfloat(d, s("fontsize"), &size);
        EXPECT_EQ(size, r.fontsize);
        t_atom_long lines = -1;
        dictionary_getlong(d, s("linecount"), &lines);
        EXPECT_EQ(lines, 3);
        const char *text = nullptr;
        if (r.text) {
            ASSERT_EQ(dictionary_getstring(d, _sym_text, &text), ERR_NONE);
            // Quotes are part of the text: the single atom "two words" is written back with its
            // quotes, so it can be read as one word again.
            EXPECT_STREQ(text, r.text);
        } else {
            EXPECT_FALSE(dictionary_hasentry(d, _sym_text));
        }
        object_free(d);
    }
    // A null dictionary is accepted and gives the same result code as a filled one.
    EXPECT_EQ(jnewobj_stdargs(nullptr, s("newex"), 0, nullptr), 0);
    p.record()->p_linecount = 0;
}

// A recorder of the bindings while old text is evaluated.
struct paste_probe {
    t_object ob;
};

// The starting values of number and linecount differ from the expected -1 and 0, so a probe that
// is never called cannot pass.
struct probe_seen {
    void *patcher = nullptr, *pound_p = nullptr, *pound_po = nullptr;
    short number = 0;
    t_atom_long linecount = -5;
    std::string args;
};
probe_seen g_seen;
t_class *s_probe = nullptr;

// Runs as a message in the middle of the paste, which is the one moment when the temporary
// bindings can be seen. It copies them to g_seen for checking after the paste has returned.
void probe_look(paste_probe *, t_symbol *, long argc, t_atom *argv)
{
    auto *x = reinterpret_cast<t_jpatcher *>(g_patcher);
    g_seen.patcher = s("patcher")->s_thing;
    g_seen.pound_p = s("#P")->s_thing;
    g_seen.pound_po = s("#PO")->s_thing;
    g_seen.number = x->p_windowfont->number;
    g_seen.linecount = x->p_linecount;
    g_seen.args = describe(argc, argv);
}

TEST_F(jpatcher_legacy_test, pasting_old_text_binds_the_patcher_and_leaves_arguments_unsubstituted)
{
    // The class is registered once and the pointer kept, so a repeated run of the test in one
    // process does not register it again.
    if (!s_probe) {
        s_probe = class_new("pasteprobe", nullptr, nullptr, sizeof(paste_probe), nullptr, 0);
        class_addmethod(s_probe, fn_cast<method>(probe_look), "look", ATOM_VARARGS, 0);
        class_register(_sym_nobox, s_probe);
    }
    auto *probe = static_cast<t_object *>(object_alloc(s_probe));
    // The pasted text starts with "#probe", so this binding is what routes its "look" message to
    // the object.
    s("#probe")->s_thing = probe;
    for (long paste : {0L, 1L}) {
        SCOPED_TRACE(paste);
        g_seen = {};
        // Both values differ from what a paste sets, so the -1 and 0 seen below prove that it
        // resets them.
        p.record()->p_windowfont->number = 4;
        p.record()->p_linecount = 2;
        binbuf_ptr b = binbuf_from_text("#probe look #1 #9 x;");
        EXPECT_EQ(jpatcher_pastefrombinbuf(p.patcher(), b.get(), paste), 0);
        EXPECT_EQ(g_seen.patcher, p.patcher());
        EXPECT_EQ(g_seen.pound_p, p.patcher());
        // "#PO" is bound only when the paste argument is non-zero, while "#P" and "patcher" are
        // bound in both cases.
        EXPECT_EQ(g_seen.pound_po, paste ? p.patcher() : nullptr);
        EXPECT_EQ(g_seen.number, -1);
        EXPECT_EQ(g_seen.linecount, 0);
        EXPECT_EQ(g_seen.args, "#1 #9 x");
        // The reset values remain after the paste; the 4 and 2 set above are not brought back.
        EXPECT_EQ(p.record()->p_windowfont->number, -1);
        EXPECT_EQ(p.record()->p_linecount, 0);
        // The three symbols were unbound before the paste and must be unbound again after it.
        EXPECT_EQ(s("#P")->s_thing, nullptr);
        EXPECT_EQ(s("#PO")->s_thing, nullptr);
        EXPECT_EQ(s("patcher")->s_thing, nullptr);
    }
    // Unbound before the object is freed, so the symbol does not keep a dangling pointer.
    s("#probe")->s_thing = nullptr;
    object_free(probe);
}

TEST_F(jpatcher_legacy_test, a_pasted_patcher_record_adds_to_the_target_patcher)
{
    binbuf_ptr b =
        binbuf_from_text("#N vpatcher 10 59 610 459;\n#P toggle 40 50 15 0;\n#P user com 5 6 100 196617 hello;\n");
    // The text opens with a "vpatcher" record, which would raise this count if the paste made a
    // patcher of its own.
    long before = jpatcher_instancecount();
    EXPECT_EQ(jpatcher_pastefrombinbuf(p.patcher(), b.get(), 1), 0);
    EXPECT_EQ(jpatcher_instancecount(), before);
    // The records run in the order of the text, and the recorders get the test patcher, not one
    // described by the pasted "vpatcher" line.
    EXPECT_EQ(g_made, (std::vector<std::string>{"toggle: <patcher> 40 50 15 0",
                                                "comment: <patcher> twobytecomment 5 6 100 196617 hello"}));
    // The paste returns a result code and no boxes, so they are collected from the patcher for
    // TearDown to free.
    for (t_jbox *b : p.boxes())
        made_.push_back(&b->b_ob);
}

}
