// The object box: what its text becomes, its subpatchers, the attributes it
// restores onto its object, what it saves, its names and its freeing.
#include "ui/newobj/jnewobj.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/document_load.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// A hosted test object with an extension: two inlets, one outlet; attributes "a" (saved), "b"
// (saved but marked dontsave), "c" and "parameter_enable"; old-style save
// methods; its free records how many cords its patcher still had.
struct tnhost {
    // The object header comes first so that a t_object pointer and a tnhost pointer to the same
    // instance can be cast to each other.
    t_object ob;
    // The slot that class_obexoffset_set registers in define_host; the offset given there must
    // stay that of this member.
    void *obex;
    t_atom_long a, b, c, parameter_enable;
};

// Besides naming the class for tnhost_new, a non-null value tells host_classes that registration
// has been done.
t_class *s_host = nullptr;
t_class *s_saver = nullptr;
t_object *s_host_patcher = nullptr;
// -1 means that no hosted object has been freed since the last reset, which differs from 0, freed
// with no cords left.
long s_cords_at_free = -1;

// Only the name "tnsaver" selects the saver class; any other name gives the plain host. Both class
// pointers must be set before an instance is made.
void *tnhost_new(t_symbol *name, long, t_atom *)
{
    auto *x = static_cast<tnhost *>(object_alloc(name == gensym("tnsaver") ? s_saver : s_host));
    inlet_append(&x->ob, &x->ob, nullptr, nullptr);
    outlet_append(&x->ob, nullptr, nullptr);
    return x;
}

// Looks at the patcher during the free itself, since a count taken afterwards could not show which
// went first. A patcher without a record or a cord list counts as 0.
void tnhost_free(tnhost *)
{
    t_jpatcher *p = jpatcher_cast(s_host_patcher);
    s_cords_at_free = p && p->p_lines ? static_cast<long>(linklist_getsize(p->p_lines)) : 0;
}

// The format "ssl" stands for two symbols and a long, so the message is #X restore 1, with
// "restore" at index 1, where the jsave test looks for it.
void tnhost_save(tnhost *, t_binbuf *bb)
{
    binbuf_vinsert(bb, "ssl", gensym("#X"), gensym("restore"), 1L);
}

// A second message with other contents, so that the outputs of "save" and "save2" can be told
// apart.
void tnhost_save2(tnhost *, t_binbuf *bb)
{
    binbuf_vinsert(bb, "ssl", gensym("#X"), gensym("again"), 2L);
}

void tnhost_appendtodictionary(tnhost *, t_dictionary *d)
{
    dictionary_appendlong(d, gensym("tnhost_state"), 9);
}

// Builds both host classes from one attribute table, so they differ only in the three save
// methods. Each row gives the member's offset and its metadata, in which bars separate the entries
// and a colon separates a key from its value.
t_class *define_host(const char *name, bool saves)
{
    t_class *c = class_new(name, fn_cast<method>(tnhost_new), fn_cast<method>(tnhost_free), sizeof(tnhost), nullptr,
                           ATOM_VARARGS, 0);
    const struct {
        const char *name;
        size_t offset;
        const char *meta;
    } attrs[] = {{"a", offsetof(tnhost, a), "save|default:0|label:A"},
                 {"b", offsetof(tnhost, b), "save|dontsave|default:0"},
                 {"c", offsetof(tnhost, c), "default:0"},
                 {"parameter_enable", offsetof(tnhost, parameter_enable), "default:0"}};
    for (const auto &a : attrs) {
        class_addattr(c, attr_offset_new(a.name, _sym_long, 0, nullptr, nullptr, static_cast<long>(a.offset)));
        jbox_attr_describe(c, a.name, a.meta);
    }
    class_obexoffset_set(c, offsetof(tnhost, obex));
    // Without these methods an object's state can come back only through its attributes, which is
    // the case the "tnhost" tests cover.
    if (saves) {
        class_addmethod(c, fn_cast<method>(tnhost_save), "save", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(tnhost_save2), "save2", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(tnhost_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
    }
    class_register(_sym_box, c);
    return c;
}

// "tnhost", and "tnsaver": the same with old-style save methods.
void host_classes()
{
    content_box_classes();
    // The classes are registered once for the whole run; later tests reuse the same two class
    // pointers.
    if (s_host)
        return;
    s_host = define_host("tnhost", false);
    s_saver = define_host("tnsaver", true);
}

class jnewobj_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_classes();
        s_host_patcher = p.patcher();
        s_cords_at_free = -1;
    }
    // TearDown runs before the fixture's members are destroyed, so a hosted object freed along
    // with the patcher does not look into it through this pointer.
    void TearDown() override { s_host_patcher = nullptr; }

    // Takes the entries by value because it puts the class name in front of them. The dictionary
    // is freed once the box is made, and the caller frees the box.
    t_jbox *box(std::vector<std::pair<std::string, std::string>> entries)
    {
        entries.insert(entries.begin(), {"zovclass", "newobj"});
        t_dictionary *d = box_dictionary(entries);
        t_object *made = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return reinterpret_cast<t_jbox *>(made);
    }

    t_jbox *box(const char *text) { return box({{"text", text}}); }

    patcher_fixture p;
};

// "postname" writes its answer through a pointer, unlike "firstname", which returns it. Null comes
// back if the method wrote nothing.
t_symbol *postname(t_jbox *b)
{
    t_symbol *name = nullptr;
    object_method(b, s("postname"), &name);
    return name;
}

TEST_F(jnewobj_test, the_text_decides_what_the_box_hosts)
{
    {
        // The old name of the class makes the same boxes.
        t_dictionary *d = box_dictionary({{"zovclass", "newex"}, {"text", "tnhost"}});
        auto *old = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(object_classname(old), s("newobj"));
        ASSERT_NE(old->b_firstin, nullptr);
        EXPECT_EQ(object_classname(old->b_firstin), s("tnhost"));
        object_free(old);
        object_free(d);
    }
    struct row {
        const char *text;
        bool noeval;
        const char *hosted;
        bool flagged;
        long inlets, outlets;
        const char *name; // postname and firstname
        // Empty means that the console must stay silent; otherwise only as many rows as are listed
        // here are compared.
        std::vector<std::string> posted; // the first rows posted
    } rows[] = {
        {"tnhost 1 2", false, "tnhost", false, 2, 1, "tnhost", {}},
        {"route a, b", false, "jbogus", true, 0, 0, "route", {"object box has comma or semicolon"}},
        {"t b; x", false, "jbogus", true, 0, 0, "t", {"object box has comma or semicolon"}},
        {"", false, "jbogus", false, 1, 1, "", {}},
        {"tnhost 1 2", true, "jbogus", false, 1, 1, "tnhost", {}},
        {"nosuchthing 3", false, "jbogus", true, 0, 0, "nosuchthing", {"nosuchthing: No such object"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + (r.noeval ? " noeval" : ""));
        // A new capture for each row keeps the messages of one text from counting against the
        // next.
        console_capture console;
        std::vector<std::pair<std::string, std::string>> entries{{"text", r.text}};
        // With "noeval" the text "tnhost 1 2" hosts a jbogus with one inlet and one outlet and is
        // not flagged, the same result as for an empty box. A failed text is flagged and has
        // neither.
        if (r.noeval)
            entries.push_back({"noeval", "1"});
        t_jbox *b = box(entries);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(object_classname(b), s("newobj"));
        ASSERT_NE(b->b_firstin, nullptr);
        EXPECT_EQ(object_classname(b->b_firstin), s(r.hosted));
        EXPECT_EQ(jbox_get_bogus(&b->b_ob) != 0, r.flagged);
        EXPECT_EQ(jbox_numinlets(b), r.inlets);
        EXPECT_EQ(jbox_numoutlets(b), r.outlets);
        t_object *owner = nullptr;
        object_obex_lookup(b->b_firstin, s("#B"), &owner);
        EXPECT_EQ(owner, &b->b_ob);
        // The name comes from the first word typed, not from what is hosted: "route a, b" hosts a
        // jbogus but still answers "route".
        EXPECT_EQ(postname(b), s(r.name));
        EXPECT_EQ(object_method(b, s("firstname")), s(r.name));
        std::vector<std::string> texts = console.texts();
        // Cuts the posts down to the expected number and never pads them. With one row expected,
        // three posts are compared by the first alone, while no posts leave an empty list that
        // fails.
        texts.resize(std::min(texts.size(), r.posted.size()));
        EXPECT_EQ(texts, r.posted);
        // Cutting to zero rows would make the comparison above pass whatever was posted, so
        // silence needs a check of its own.
        if (r.posted.empty()) {
            EXPECT_EQ(console.size(), 0u);
        }
        object_free(b);
    }
}

TEST_F(jnewobj_test, without_a_patcher_no_object_is_made_but_attributes_apply)
{
    console_capture console;
    t_dictionary *d = box_dictionary({{"text", "tnhost"}, {"bgcolor", "0.5 0.25 0.125 1"}});
    t_atom a;
    atom_setobj(&a, d);
    // Calls the class constructor directly with the dictionary as its one atom, which leaves out
    // the patcher that newobject_fromdictionary would bring in.
    auto *b = static_cast<t_jbox *>(object_new_typed(_sym_box, s("newobj"), 1, &a));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->b_firstin, nullptr);
    // 0.25 has an exact binary form, so the parsed colour can be compared with plain equality.
    EXPECT_EQ(reinterpret_cast<t_jnewobj *>(b)->bgcolor.green, 0.25);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"no patcher in box dictionary constructor"}));
    EXPECT_EQ(postname(b), s(""));
    object_free(b);
    object_free(d);
}

TEST_F(jnewobj_test, an_object_already_made_by_the_old_loader_is_adopted)
{
    t_object *made = static_cast<t_object *>(object_new_typed(_sym_box, s("tnhost"), 0, nullptr));
    // The loader's newest object is handed over through this global; "donewobj" tells the box to
    // take it instead of making one from the text.
    g_zov_newest = made;
    t_jbox *b = box({{"text", "tnhost"}, {"donewobj", "1"}});
    ASSERT_NE(b, nullptr);
    // Comparing pointers proves adoption, since a newly made "tnhost" would have the same class
    // but another address. The box then owns the object, so only the box is freed.
    EXPECT_EQ(b->b_firstin, made);
    object_free(b);
}

// An old-format object record adopts the newest object; in a damaged file
// that may be the patcher being read, or a box already in it.
TEST(jnewobj_documents_test, an_old_format_record_adopts_no_object_that_is_not_its_own)
{
    struct row {
        const char *what;
        std::string text;
        // The message that must be among those posted during the load.
        const char *error;
    };
    const row rows[] = {
        {"the patcher being read", "#N vpatcher 10 59 610 459;\n#P newobj 40 150 70 196617 thispatcher;\n#P pop;\n",
         "object already in this patcher: not taken again"},
        {"after a cord and a comment",
         "#N vpatcher 10 59 610 459;\n#P newex 40 50 60 196617 loadbang;\n#P user com 40 120 100 196617 hello;\n"
         "#P connect 1 0 0 0;er Np\n#Q end;\n#P newobj 40 150 70 196617 thispatcher;\n#P pop;\n",
         "object already in this patcher: not taken again"},
    };
    // In the first row no object is made between the start of the patcher and the newobj record,
    // so the newest object is the patcher itself. The record must be refused with a message while
    // the document still loads.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        document_load load = load_document("damaged.pat", r.text);
        EXPECT_TRUE(load.loaded);
        EXPECT_TRUE(posted(load, r.error));
    }
}

TEST_F(jnewobj_test, p_makes_a_named_subpatcher_from_a_fresh_or_the_saved_dictionary)
{
    t_atom args[2];
    atom_setlong(args, 7);
    atom_setlong(args + 1, 8);
    // The arguments are set on the parent before any box is made, because the saved subpatcher is
    // expected to show the same 7 and 8.
    object_attr_setvalueof(p.patcher(), s("arguments"), 2, args);

    t_jbox *fresh = box("p synth");
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->b_firstin, nullptr);
    EXPECT_EQ(object_classname(fresh->b_firstin), s("jpatcher"));
    EXPECT_EQ(object_attr_getsym(fresh->b_firstin, s("name")), s("synth"));
    EXPECT_FALSE(jbox_get_bogus(&fresh->b_ob));

    // The saved contents: the parent's arguments while it is made, "vol" 0.
    t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", "patcher lead"}});
    t_dictionary *saved = box_dictionary({{"rect", "1 2 300 200"}});
    // From here the saved dictionary belongs to d and is released with it, so it has no
    // object_free of its own.
    dictionary_appenddictionary(d, s("patcher"), reinterpret_cast<t_object *>(saved));
    auto *kept = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
    ASSERT_NE(kept, nullptr);
    t_object *sub = kept->b_firstin;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(object_classname(sub), s("jpatcher"));
    EXPECT_EQ(object_attr_getsym(sub, s("name")), s("lead"));
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(sub, s("arguments"), &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av), 7);
    EXPECT_EQ(atom_getlong(av + 1), 8);
    sysmem_freeptr(av);
    t_atom_long vol = -1;
    // The saved dictionary is looked at after the box is made, which is why d is kept until the
    // end of the test. Apart from "vol", the entries checked here must be gone again.
    EXPECT_EQ(dictionary_getlong(saved, s("vol"), &vol), ERR_NONE);
    EXPECT_EQ(vol, 0);
    EXPECT_FALSE(dictionary_hasentry(saved, s("arguments")));
    EXPECT_FALSE(dictionary_hasentry(saved, s("###box###")));
    object_free(d);
    object_free(fresh);
    object_free(kept);
}

TEST_F(jnewobj_test, a_saved_subpatcher_comes_back_with_its_boxes)
{
    t_jbox *b = box("p inner");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->b_firstin, nullptr);
    // Puts one box inside the subpatcher, so that the saved contents are more than an empty
    // patcher.
    ASSERT_NE(newobject_fromboxtext(b->b_firstin, "tnhost 5"), nullptr);
    t_dictionary *d = dictionary_new();
    object_method(b, _sym_appendtodictionary, d);
    EXPECT_TRUE(dictionary_hasentry(d, s("patcher")));
    // The dictionary that the first box wrote is fed straight back in, so both directions must
    // agree on the "patcher" key.
    auto *again = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
    ASSERT_NE(again, nullptr);
    t_object *sub = again->b_firstin;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(object_attr_getsym(sub, s("name")), s("inner"));
    t_jpatcher *record = jpatcher_cast(sub);
    ASSERT_NE(record, nullptr);
    // Exactly one box: none would mean that the contents were lost, and two that they were read
    // twice.
    ASSERT_EQ(linklist_getsize(record->p_boxes), 1);
    auto *child = static_cast<t_object *>(linklist_getindex(record->p_boxes, 0));
    EXPECT_EQ(object_method(child, s("firstname")), s("tnhost"));
    object_free(d);
    object_free(again);
    object_free(b);
}

TEST_F(jnewobj_test, saved_attributes_reach_the_object_and_the_later_parameter_enable_wins)
{
    // A null leaves the entry out of its dictionary. With saved 1 and frozen 0 the result is 0,
    // and with saved 0 and frozen 1 it is 1, so the frozen value is the one that stays.
    struct row {
        const char *saved_enable;
        const char *frozen_enable;
        t_atom_long enabled;
    } rows[] = {{"1", "0", 0}, {"0", "1", 1}, {"1", nullptr, 1}, {nullptr, nullptr, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.saved_enable ? r.saved_enable : "-") + " " +
                     (r.frozen_enable ? r.frozen_enable : "-"));
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", "tnhost"}});
        t_dictionary *saved = box_dictionary({{"a", "5"}, {"b", "6"}});
        if (r.saved_enable)
            dictionary_appendlong(saved, s("parameter_enable"), std::stol(r.saved_enable));
        t_dictionary *frozen = box_dictionary({{"c", "3"}});
        if (r.frozen_enable)
            dictionary_appendlong(frozen, s("parameter_enable"), std::stol(r.frozen_enable));
        dictionary_appenddictionary(d, s("saved_object_attributes"), reinterpret_cast<t_object *>(saved));
        dictionary_appenddictionary(d, s("frozen_object_attributes"), reinterpret_cast<t_object *>(frozen));
        auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
        ASSERT_NE(b, nullptr);
        auto *o = reinterpret_cast<tnhost *>(b->b_firstin);
        ASSERT_EQ(object_classname(o), s("tnhost"));
        EXPECT_EQ(o->a, 5);
        EXPECT_EQ(o->b, 0) << "an attribute marked dontsave is not restored";
        // "c" has no "save" in its metadata, yet it is restored, because it comes from the frozen
        // dictionary; it must also be marked frozen again.
        EXPECT_EQ(o->c, 3);
        EXPECT_EQ(object_attr_attr_getlong(o, s("c"), s("frozen")), 1);
        EXPECT_EQ(o->parameter_enable, r.enabled);
        object_free(d);
        object_free(b);
    }
}

TEST_F(jnewobj_test, attribute_attributes_go_to_the_object_and_to_the_box)
{
    // Reads the label from the instance, not from the class. A missing or non-symbol value gives
    // an empty string, and the atoms are freed before returning.
    auto attr_label = [](void *o, const char *attr) {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_attr_getvalueof(o, s(attr), s("label"), &ac, &av);
        std::string label = ac > 0 && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name : "";
        if (av)
            sysmem_freeptr(av);
        return label;
    };
    t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", "tnhost"}});
    t_dictionary *forobject = dictionary_new();
    // Each entry is named after an attribute and holds a dictionary of that attribute's own
    // settings. The class gives "a" the label "A", so reading "Alpha" shows that the instance was
    // changed.
    dictionary_appenddictionary(forobject, s("a"), reinterpret_cast<t_object *>(box_dictionary({{"label", "Alpha"}})));
    t_dictionary *forbox = dictionary_new();
    dictionary_appenddictionary(forbox, s("varname"),
                                reinterpret_cast<t_object *>(box_dictionary({{"label", "Handle"}})));
    dictionary_appenddictionary(d, s("saved_attribute_attributes"), reinterpret_cast<t_object *>(forobject));
    dictionary_appenddictionary(d, s("saved_newobj_attribute_attributes"), reinterpret_cast<t_object *>(forbox));
    auto *b = reinterpret_cast<t_jbox *>(newobject_fromdictionary(p.patcher(), d));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(attr_label(b->b_firstin, "a"), "Alpha");
    EXPECT_EQ(attr_label(b, "varname"), "Handle");
    object_free(d);
    object_free(b);
}

TEST_F(jnewobj_test, jsave_writes_the_object_state_in_order_and_nothing_for_an_abstraction)
{
    t_jbox *b = box("tnsaver");
    ASSERT_NE(b, nullptr);
    auto *o = reinterpret_cast<tnhost *>(b->b_firstin);
    // "a" is marked "save" and goes to the saved attributes. "c" is not, and is written only
    // because it is frozen below; the two dictionaries therefore hold one known value each.
    object_attr_setlong(o, s("a"), 4);
    object_attr_setlong(o, s("c"), 2);
    object_attr_freeze(o, s("c"), 1);
    t_dictionary *d = dictionary_new();
    object_method(b, s("jsave"), d);
    long n = 0;
    t_symbol **keys = nullptr;
    // Keys are fetched in the order they were added, since the order of writing is part of what is
    // checked. The names are copied into strings before the key array is freed.
    ASSERT_EQ(dictionary_getkeys_ordered(d, &n, &keys), ERR_NONE);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    EXPECT_EQ(names, (std::vector<std::string>{"save", "save2", "tnhost_state", "saved_object_attributes",
                                               "frozen_object_attributes"}));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, s("save"), &ac, &av), ERR_NONE);
    // The length is asserted first, so that index 1 can be read.
    ASSERT_GE(ac, 3);
    EXPECT_EQ(atom_getsym(av + 1), s("restore"));
    t_object *attrs = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, s("saved_object_attributes"), &attrs), ERR_NONE);
    t_atom_long a = 0;
    EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(attrs), s("a"), &a), ERR_NONE);
    EXPECT_EQ(a, 4);
    ASSERT_EQ(dictionary_getdictionary(d, s("frozen_object_attributes"), &attrs), ERR_NONE);
    t_atom_long c = 0;
    EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(attrs), s("c"), &c), ERR_NONE);
    EXPECT_EQ(c, 2);
    object_free(d);
    object_free(b);

    // A patcher adopted under a name other than p keeps its contents in its
    // own file.
    t_object *abstraction = static_cast<t_object *>(object_new_typed(_sym_nobox, s("jpatcher"), 0, nullptr));
    g_zov_newest = abstraction;
    // The text starts with "myabs", so the adopted patcher counts as an abstraction and not as a
    // subpatcher typed with p.
    t_jbox *held = box({{"text", "myabs 1"}, {"donewobj", "1"}});
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->b_firstin, abstraction);
    t_dictionary *none = dictionary_new();
    object_method(held, s("jsave"), none);
    // The whole dictionary must be empty, which is stricter than only missing a "patcher" entry.
    EXPECT_EQ(dictionary_getentrycount(none), 0);
    object_free(none);
    object_free(held);
}

TEST_F(jnewobj_test, the_box_dictionary_of_a_saved_patcher_brings_the_object_state_back)
{
    t_jbox *b = box("tnhost");
    ASSERT_NE(b, nullptr);
    // The value is set on the object and does not appear in the box text, so 11 can come back only
    // through the written dictionary; the default is 0.
    object_attr_setlong(b->b_firstin, s("a"), 11);
    t_dictionary *d = dictionary_new();
    object_method(b, _sym_appendtodictionary, d);
    t_object *again = newobject_fromdictionary(p.patcher(), d);
    ASSERT_NE(again, nullptr);
    auto *o = reinterpret_cast<tnhost *>(reinterpret_cast<t_jbox *>(again)->b_firstin);
    ASSERT_EQ(object_classname(o), s("tnhost"));
    EXPECT_EQ(o->a, 11);
    object_free(d);
    object_free(again);
    object_free(b);
}

TEST_F(jnewobj_test, freeing_unplugs_the_cords_before_the_hosted_object_goes)
{
    // The object system tells a ready box "free" before its destructor runs;
    // without that notice the box must still unplug its cords first.
    for (bool selfnotified : {true, false}) {
        SCOPED_TRACE(selfnotified ? "self-notified" : "not self-notified");
        s_cords_at_free = -1;
        t_jbox *from = box("tnhost");
        t_jbox *to = box("tnhost");
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        // The cord runs from outlet 0 of one box to inlet 1 of the other. That inlet exists
        // because a "tnhost" box has two.
        t_atom args[4];
        atom_setobj(args, from);
        atom_setlong(args + 1, 0);
        atom_setobj(args + 2, to);
        atom_setlong(args + 3, 1);
        method connect = zgetfn(p.patcher(), s("connect"));
        ASSERT_NE(connect, nullptr);
        fn_cast<long (*)(t_object *, t_symbol *, long, t_atom *)>(connect)(p.patcher(), s("connect"), 4, args);
        // Makes sure there is a cord to lose; without one, a count of 0 at the free would prove
        // nothing.
        ASSERT_EQ(linklist_getsize(p.record()->p_lines), 1);
        // Turns off the box's notice to itself, so the second pass depends on the destructor alone
        // to unplug the cord.
        if (!selfnotified)
            object_obex_autostimulate_set(from, 0);
        object_free(from);
        // -1 here would mean that the hosted object was not freed with its box, and 1 that the
        // cord was still in place. It is read before the other box is freed, because that free
        // overwrites the count.
        EXPECT_EQ(s_cords_at_free, 0);
        EXPECT_EQ(linklist_getsize(p.record()->p_lines), 0);
        object_free(to);
    }
}

}
