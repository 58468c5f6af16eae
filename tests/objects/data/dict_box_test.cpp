/*
 * Sends messages to dict boxes and checks three results: what leaves the outlets, what is posted
 * to the console, and what the dictionary registered under the box's name then holds. Output is
 * collected for all boxes together and box_object::take() empties it, so a test takes what earlier
 * messages sent before it checks the next. Contents are read through the registry and not through
 * the box, which shows that the name is what ties them together. The last tests cover creation:
 * contents restored from a saved description, a held object that belongs to someone else, and
 * methods added by a hook.
 */
#include "tests/objects/data/data_support.h"

#include "objects/control/system/dictobj_editor.h"

#include "zov/attr.h"

namespace {

using namespace zov_test;

class DictBoxTest : public data_test {};

std::vector<t_atom> atoms(const char *text)
{
    // A count of zero and a null pointer let atom_setparse allocate the array. The vector below
    // copies the atoms, so the array can be freed before returning. For "k 5" the result is a
    // symbol and an integer.
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    std::vector<t_atom> out(av, av + ac);
    sysmem_freeptr(av);
    return out;
}

t_dictionary *dict_named(const char *name)
{
    // The result is borrowed: callers here use it while a box of that name exists and do not
    // release it.
    return static_cast<t_dictionary *>(object_findregistered(gensym("dictionary"), gensym(name)));
}

TEST_F(DictBoxTest, boxes_of_one_name_share_one_dictionary_and_hear_its_changes)
{
    box_object a("dict", "dict_test_shared");
    box_object b("dict", "dict_test_shared");
    // Both counters are attached before the set, so each must read exactly 1 afterwards, although
    // the message goes to box a alone.
    notification_counter na(a.get());
    notification_counter nb(b.get());
    a.send(0, "set", atoms("k 5"));
    EXPECT_EQ(na.take("modified"), 1);
    EXPECT_EQ(nb.take("modified"), 1);
    // Asking b for a value that a stored shows it lives in the common dictionary. In "out1 k i5"
    // the outlet comes first, then the key, then the value with i marking an integer.
    b.send(0, "get", atoms("k"));
    EXPECT_EQ(box_object::take(), strings{"out1 k i5"});
    b.send(0, "bang");
    EXPECT_EQ(box_object::take(), strings{"out0 dictionary s:dict_test_shared"});
}

TEST_F(DictBoxTest, unnamed_boxes_get_unique_names_that_getnames_leaves_out)
{
    // With no name in its text the box makes one up, which symbol_is_unique recognises.
    box_object a("dict", "");
    t_symbol *name = object_attr_getsym(a.get(), gensym("name"));
    EXPECT_EQ(symbol_is_unique(name), 1);
    box_object named("dict", "dict_test_listed");
    // Without an argument the list holds given names and omits generated ones; the argument 1
    // further down brings those in. Both answers are a single message, so the size is asserted
    // before element 0 is read.
    a.send(0, "getnames");
    strings plain = box_object::take();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_NE(plain[0].find("dict_test_listed"), std::string::npos);
    EXPECT_EQ(plain[0].find(name->s_name), std::string::npos);
    a.send(0, "getnames", {L(1)});
    strings all = box_object::take();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_NE(all[0].find(name->s_name), std::string::npos);
}

// The rows are steps of one story and not separate cases: each starts from the dictionary the row
// before it left. Moving or removing a row changes what later rows must expect.
TEST_F(DictBoxTest, setting_values_and_elements)
{
    box_object a("dict", "dict_test_set");
    console_capture console;
    // Indexes count from 0, so "k[1] 9" turns [1,2,3] into [1,9,3], while 3 is one past the end
    // and refused. Set and remove refuse negative indexes too, and a refused row repeats the
    // previous contents. For a missing parent, set fails where replace creates it. Append makes an
    // array of a single value, 5 and then 4 giving [5,4], but stores a plain 4 under a new key.
    const struct {
        const char *msg;
        const char *args;
        const char *json;   // the dictionary afterwards
        // Exact console texts; an empty list means the row must post nothing.
        strings posted;
    } cases[] = {
        {"set", "k 1 2 3", "{\"k\":[1,2,3]}", {}},
        {"set", "k[1] 9", "{\"k\":[1,9,3]}", {}},
        {"set", "k[3] 9", "{\"k\":[1,9,3]}", {"index out of range for key k"}},
        {"set", "k[-1] 9", "{\"k\":[1,9,3]}", {"index out of range for key k"}},
        {"set", "k[-2] 9", "{\"k\":[1,9,3]}", {"index out of range for key k"}},
        {"set", "k[1] 9 9", "{\"k\":[1,9,3]}", {"wrong number of values for setting array member k"}},
        {"set", "a::b 1", "{\"k\":[1,9,3]}", {"no dictionary named a, cannot access values"}},
        {"replace", "a::b 1", "{\"k\":[1,9,3],\"a\":{\"b\":1}}", {}},
        {"remove", "k[-1]", "{\"k\":[1,9,3],\"a\":{\"b\":1}}", {"failed to remove key named 'k[-1]'"}},
        {"remove", "k[0]", "{\"k\":[9,3],\"a\":{\"b\":1}}", {}},
        {"remove", "a", "{\"k\":[9,3]}", {}},
        {"set", "s 5", "{\"k\":[9,3],\"s\":5}", {}},
        {"append", "s 4", "{\"k\":[9,3],\"s\":[5,4]}", {}},
        {"append", "new 4", "{\"k\":[9,3],\"s\":[5,4],\"new\":4}", {}},
        {"append", "k 1", "{\"k\":[9,3,1],\"s\":[5,4],\"new\":4}", {}},
        {"clear", "", "{}", {}},
    };
    for (const auto &c : cases) {
        console.clear();
        a.send(0, c.msg, atoms(c.args));
        std::string json = json_of(dict_named("dict_test_set"));
        // Drops the writer's layout so that the rows can be written compactly. It would also eat
        // blanks inside keys or strings, so a new row should not contain any.
        json.erase(std::remove_if(json.begin(), json.end(), [](char ch) { return ch == ' ' || ch == '\n' || ch == '\t'; }),
                   json.end());
        EXPECT_EQ(json, c.json) << c.msg << " " << c.args;
        EXPECT_EQ(console.texts(), c.posted) << c.msg << " " << c.args;
    }
}

TEST_F(DictBoxTest, quiet_silences_key_errors_and_still_notifies)
{
    box_object a("dict", "dict_test_quiet @quiet 1");
    notification_counter n(a.get());
    console_capture console;
    // Three messages that each fail on a missing key or missing parent dictionary.
    a.send(0, "remove", atoms("missing"));
    a.send(0, "get", atoms("missing"));
    a.send(0, "set", atoms("x::y 1"));
    EXPECT_TRUE(console.texts().empty());
    // One notification for three failures: the remove notifies even though nothing was removed,
    // the failed get and set do not. The count is taken before the next set so that it cannot add
    // to it.
    EXPECT_EQ(n.take("modified"), 1) << "the failed remove";
    // Two values for one array element is an error in the message and not in the key, so quiet
    // does not cover it, even though no k exists here.
    a.send(0, "set", atoms("k[0] 1 2"));
    EXPECT_EQ(console.texts(), strings{"wrong number of values for setting array member k"}) << "posted anyway";
}

TEST_F(DictBoxTest, get_sends_values_by_kind_and_legacy)
{
    box_object a("dict", "dict_test_get");
    a.send(0, "parse", atoms("n : 4 list : 1 2 sub : { x : 1 } one : 7"));
    a.send(0, "get", atoms("n"));
    // Unlike set and remove, get accepts a negative index: -1 reads the last of 1 and 2.
    a.send(0, "get", atoms("list[-1]"));
    EXPECT_EQ(box_object::take(), (strings{"out1 n i4", "out1 list[-1] i2"}));
    a.send(0, "get", atoms("list"));
    strings arr = box_object::take();
    ASSERT_EQ(arr.size(), 1u);
    // Calling rfind with position 0 tests for a prefix. The array goes out by reference under a
    // generated name starting with u, whose remainder differs from run to run and so is not
    // compared.
    EXPECT_EQ(arr[0].rfind("out1 list s:array s:u", 0), 0u) << arr[0];
    a.send(0, "get", atoms("sub"));
    strings sub = box_object::take();
    a.send(0, "get", atoms("sub"));
    EXPECT_EQ(box_object::take(), sub) << "the same name each send";
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].rfind("out1 sub s:dictionary s:u", 0), 0u) << sub[0];
    // With legacy on, the same list is sent as its plain values and no longer as a reference.
    object_attr_setchar(a.get(), gensym("legacy"), 1);
    a.send(0, "get", atoms("list"));
    EXPECT_EQ(box_object::take(), strings{"out1 list i1 i2"});
    console_capture console;
    a.send(0, "get", atoms("nosuch"));
    EXPECT_EQ(console.texts(), strings{"could not retrieve key nosuch"});
    // Eight queries are sent before one take, so the expected list also fixes their order. Types,
    // sizes and keys of different kinds are asked for while legacy is still on, and list is still
    // reported as an array. A missing key has size 0, and getkeys names the top level without the
    // x inside sub.
    a.send(0, "gettype", atoms("one"));
    a.send(0, "gettype", atoms("list"));
    a.send(0, "gettype", atoms("list[0]"));
    a.send(0, "getsize", atoms("list"));
    a.send(0, "getsize", atoms("nosuch"));
    a.send(0, "contains", atoms("sub::x"));
    a.send(0, "contains", atoms("sub::y"));
    a.send(0, "getkeys");
    EXPECT_EQ(box_object::take(), (strings{"out1 one s:int", "out1 list s:array", "out1 list[0] s:int",
                                           "out1 list i2", "out1 nosuch i0", "out2 int i1", "out2 int i0",
                                           "out2 n s:list s:sub s:one"}));
}

TEST_F(DictBoxTest, dictionary_copies_in_and_sends_only_at_the_left_inlet)
{
    box_object src("dict", "dict_test_src");
    src.send(0, "set", atoms("k 1"));
    box_object a("dict", "dict_test_dst");
    // The right inlet stores without sending. The comparison comes before the left inlet gets the
    // same message, so it tests this copy alone.
    a.send(1, "dictionary", atoms("dict_test_src"));
    EXPECT_TRUE(box_object::take().empty());
    EXPECT_EQ(dictionary_compare(dict_named("dict_test_src"), dict_named("dict_test_dst"), 0), 0);
    a.send(0, "dictionary", atoms("dict_test_src"));
    // The name sent is the receiver's own, since the contents were copied into its dictionary.
    EXPECT_EQ(box_object::take(), strings{"out0 dictionary s:dict_test_dst"});
    console_capture console;
    a.send(0, "clone", atoms("dict_test_dst"));
    EXPECT_EQ(console.texts(), strings{"cannot clone dictionary 'dict_test_dst' to itself."});
}

TEST_F(DictBoxTest, cloning_a_nested_dictionary_of_its_own)
{
    box_object a("dict", "dict_test_nested");
    a.send(0, "parse", atoms("sub : { x : 1 } y : 2"));
    // Sending the nested dictionary gives it a registered name, which is what clone needs to find
    // it.
    a.send(0, "get", atoms("sub"));
    strings sent = box_object::take();
    ASSERT_EQ(sent.size(), 1u);
    // The source sits inside the dictionary being replaced, so its x must survive the loss of the
    // old contents. That y is gone shows that clone replaces and does not merge.
    a.send(0, "clone", {S(sent_name(sent[0])->s_name)});
    std::string json = json_of(dict_named("dict_test_nested"));
    EXPECT_NE(json.find("\"x\""), std::string::npos);
    EXPECT_EQ(json.find("\"y\""), std::string::npos);
}

TEST_F(DictBoxTest, parse_of_unreadable_text_empties_and_setparse_stores_a_value)
{
    box_object a("dict", "dict_test_parse");
    a.send(0, "set", atoms("k 1"));
    // The first atom is the key and the rest is parsed as its value. "[1, 2]" is passed as one
    // symbol, because atoms() would split it at the blank.
    a.send(0, "setparse", {S("arr"), S("[1, 2]")});
    a.send(0, "setparse", {S("d"), S("a"), S(":"), L(3)});
    std::string json = json_of(dict_named("dict_test_parse"));
    EXPECT_NE(json.find("\"arr\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"a\""), std::string::npos) << json;
    // Text without a colon yields an empty dictionary, and as parse replaces the contents, the
    // three earlier keys go with it.
    a.send(0, "parse", {S("no colon")});
    EXPECT_EQ(dictionary_getentrycount(dict_named("dict_test_parse")), 0);
}

TEST_F(DictBoxTest, retyping_names_and_keeps)
{
    box_object a("dict", "dict_test_retype");
    a.send(0, "set", atoms("k 1"));
    // Retyping without arguments drops the given name for a generated one, and the dictionary
    // under that name starts empty.
    a.send(0, "dict", {});
    t_symbol *fresh = object_attr_getsym(a.get(), gensym("name"));
    EXPECT_EQ(symbol_is_unique(fresh), 1);
    EXPECT_EQ(dictionary_getentrycount(dict_named(fresh->s_name)), 0);
    a.send(0, "set", atoms("k 2"));
    a.send(0, "dict", {});
    // Symbols are unique per text, so comparing pointers is enough to compare names.
    EXPECT_EQ(object_attr_getsym(a.get(), gensym("name")), fresh) << "a unique name stays";
    a.send(0, "dict", atoms("@name dict_test_by_attr"));
    a.send(0, "dict", atoms("@name dict_test_by_attr @quiet 1"));
    EXPECT_EQ(object_attr_getsym(a.get(), gensym("name")), gensym("dict_test_by_attr")) << "a name given by @name stays";
    a.send(0, "dict", atoms("dict_test_retyped"));
    EXPECT_EQ(object_attr_getsym(a.get(), gensym("name")), gensym("dict_test_retyped"));
}

TEST_F(DictBoxTest, embed_saves_the_contents_and_value_access)
{
    box_object a("dict", "dict_test_embed @embed 1");
    a.send(0, "set", atoms("k 1"));
    t_dictionary *saved = dictionary_new();
    object_method(a.get(), gensym("appendtodictionary"), saved);
    // Points into saved, so it has to be compared before saved is freed.
    t_object *data = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("data"), &data), ERR_NONE);
    EXPECT_EQ(dictionary_compare(reinterpret_cast<t_dictionary *>(data), dict_named("dict_test_embed"), 0), 0);
    object_free(saved);
    box_object plain("dict", "dict_test_plain");
    saved = dictionary_new();
    object_method(plain.get(), gensym("appendtodictionary"), saved);
    EXPECT_FALSE(dictionary_hasentry(saved, gensym("data")));
    object_free(saved);
    // The whole text is one symbol; the box parses it and then sends its dictionary as a left
    // inlet message would.
    t_atom text = S("v : 3");
    EXPECT_EQ(object_setvalueof(plain.get(), 1, &text), ERR_NONE);
    EXPECT_EQ(box_object::take(), strings{"out0 dictionary s:dict_test_plain"});
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(dict_named("dict_test_plain"), gensym("v"), &v), ERR_NONE);
    EXPECT_EQ(v, 3);
}

}

namespace {

using namespace zov_test;

class DictBoxLoadTest : public data_test {};

TEST_F(DictBoxLoadTest, a_box_description_restores_saved_contents)
{
    t_dictionary *desc = dictionary_new();
    t_dictionary *data = dictionary_new();
    dictionary_appendlong(data, gensym("kept"), 8);
    // From here desc owns data, which is why desc alone is freed below.
    dictionary_appenddictionary(desc, gensym("data"), &data->d_obj);
    // A box finds its saved description through this symbol while it is being made. It must be set
    // before the box is constructed and cleared before desc is freed, or a later box would read a
    // dead dictionary.
    gensym("#D")->s_thing = &desc->d_obj;
    box_object a("dict", "dict_test_restored");
    gensym("#D")->s_thing = nullptr;
    object_free(desc);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(dict_named("dict_test_restored"), gensym("kept"), &v), ERR_NONE);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(object_attr_getlong(a.get(), gensym("legacy")), 0) << "no patcher is loading";
}

TEST_F(DictBoxLoadTest, a_foreign_object_is_kept_but_not_freed)
{
    box_object holder("dict", "dict_test_foreign");
    box_object other("array", "");
    t_object *foreign = other.get();
    ASSERT_TRUE(object_valid(foreign));
    // The dictionary stores a pointer to an object that other still owns. If clear freed it, other
    // would be left holding a dead object.
    holder.send(0, "set", {S("o"), O(foreign)});
    ASSERT_TRUE(object_valid(foreign));
    holder.send(0, "clear");
    EXPECT_TRUE(object_valid(foreign));
}

// The application registers the editor hook with its others; this program
// has no application, so it registers the hook itself, before start-up.
const bool editor_hooked = (register_class_registration_hook("dict", dictobj_register_editor), true);

TEST_F(DictBoxLoadTest, the_editor_methods_are_attached_at_start_up)
{
    box_object a("dict", "");
    method getsyntax = zgetfn(a.get(), gensym("getsyntax"));
    ASSERT_NE(getsyntax, nullptr);
    t_symbol *out = nullptr;
    // The lookup returns an untyped method pointer, so it is cast to its real signature before the
    // call. The answer comes back both as the return value and through the pointer.
    EXPECT_EQ(reinterpret_cast<t_symbol *(*)(t_object *, t_symbol **)>(getsyntax)(a.get(), &out), gensym(".json"));
    EXPECT_EQ(out, gensym(".json")) << "the text editor reads the answer through its pointer";
    for (const char *m : {"edit", "dblclick", "wclose"})
        EXPECT_NE(zgetfn(a.get(), gensym(m)), nullptr) << m;
}

}
