// "newobject" and the creation functions around it.
#include "patcher/documents/jpatcher_newobject.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_dictionary.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_prototypes.h"
#include "patcher/styles/objectdefaults.h"
#include "zov/loader.h"
#include "support/console_capture.h"
#include "support/forwarding_core_interface.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "support/ui_box.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Gives null when the key is missing, so a comparison with an expected symbol fails instead of
// reading a stale value.
t_symbol *dict_sym(t_dictionary *d, const char *key)
{
    t_symbol *v = nullptr;
    dictionary_getsym(d, s(key), &v);
    return v;
}

// A missing key, a failed read and a null string all come back as empty text, so this cannot tell
// a missing key from an empty one.
std::string dict_string(t_dictionary *d, const char *key)
{
    const char *v = nullptr;
    return dictionary_getstring(d, s(key), &v) == ERR_NONE && v ? v : "";
}

// A box that records the default path it was made under.
struct path_box {
    t_jbox box;
};

// The list lives as long as the process, so a test that reads it has to clear it first.
std::vector<short> &paths_seen()
{
    static std::vector<short> v;
    return v;
}

void path_box_class()
{
    // The leading plus turns each captureless lambda into a plain function pointer, which is what
    // fn_cast is given here.
    t_class *c = zov_test::ui_box_class(
        "tpathbox", sizeof(path_box), fn_cast<method>(+[](t_symbol *cls, long argc, t_atom *argv) -> void * {
            // The path is noted before the box is built, so it is the one the creating code had
            // set when it called the constructor.
            paths_seen().push_back(path_getdefault());
            return zov_test::ui_box_new<path_box>(cls, argc, argv);
        }),
        fn_cast<method>(+[](path_box *x) { jbox_free(&x->box); }));
    // ui_box_class can give null, and then there is nothing to register.
    if (c)
        class_register(_sym_box, c);
}

// A class of the box name space whose objects are not boxes, counting the
// live ones: a document may name it as a box's class.
int &plain_objects_live()
{
    static int n = 0;
    return n;
}

// The constructor allocates from the static made, which has been assigned by the time an object
// can be created. The same pointer stops a second registration.
void plain_object_class()
{
    static t_class *made = nullptr;
    if (made)
        return;
    made = class_new(
        "tnotabox", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
            // Counted only when the allocation worked, and uncounted in the free function, so the
            // total is back at 0 exactly when each object made has been freed.
            void *x = object_alloc(made);
            if (x)
                ++plain_objects_live();
            return x;
        }),
        fn_cast<method>(+[](t_object *) { --plain_objects_live(); }), sizeof(t_object), nullptr, ATOM_VARARGS, 0);
    class_register(_sym_box, made);
}

class jpatcher_newobject_test : public ::testing::Test {
protected:
    void SetUp() override { content_box_classes(); }

    // "newobject" with one dictionary atom; the box or null, the result code.
    t_object *create(t_dictionary *d, t_zov_err *result = nullptr)
    {
        // The result atom starts as a null object, so a request that stores nothing gives null
        // instead of garbage. The box returned is the caller's to free, and so is the dictionary
        // passed in.
        t_atom a, r;
        atom_setobj(&a, d);
        atom_setobj(&r, nullptr);
        t_zov_err err = object_method_typed(p.patcher(), _sym_newobject, 1, &a, &r);
        if (result)
            *result = err;
        // The type is checked before the pointer is read, because a failing call may leave
        // something other than an object in the atom.
        return atom_gettype(&r) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(&r)) : nullptr;
    }

    patcher_fixture p;
};

TEST_F(jpatcher_newobject_test, finds_the_class_whatever_the_case_and_takes_a_wrapper_or_a_bare_dictionary)
{
    // Covers the class name in the exact and in another case, the box dictionary bare and inside a
    // "box" wrapper, and the name stored as a symbol and as a string.
    struct row {
        const char *classname;
        bool wrapped;
        bool as_string; // stored as a string object, as the JSON reader stores text
    } rows[] = {{"tplain", false, false}, {"TPlain", true, false}, {"tdict", true, false}, {"TDICT", false, false},
                {"tdict", false, true},   {"TPlain", true, true}};
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.classname) + (r.as_string ? " as a string" : ""));
        t_dictionary *boxd = box_dictionary({{"patching_rect", "5 6 40 20"}});
        if (r.as_string)
            dictionary_appendstring(boxd, s("zovclass"), r.classname);
        else
            dictionary_appendsym(boxd, s("zovclass"), s(r.classname));
        // boxd remains the dictionary to inspect, while given is what is passed in and freed. When
        // wrapped, boxd belongs to the wrapper and goes with it.
        t_dictionary *given = boxd;
        if (r.wrapped) {
            given = dictionary_new();
            dictionary_appenddictionary(given, _sym_box, reinterpret_cast<t_object *>(boxd));
        }
        // A value the call is not expected to return, so the check below proves that a result was
        // stored.
        t_zov_err err = -5;
        t_object *box = create(given, &err);
        EXPECT_EQ(err, ERR_NONE);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(jbox_get_bogus(box));
        EXPECT_EQ(box_rect(box), (std::vector<double>{5, 6, 40, 20}));
        EXPECT_EQ(reinterpret_cast<t_jpatcher *>(p.patcher())->p_lastbox, box);
        // A name read from a string is kept as the symbol it was read as.
        EXPECT_FALSE(dictionary_entryisstring(boxd, s("zovclass")));
        // Finding the class in another case does not rewrite the entry: "TPlain" stays "TPlain" in
        // the dictionary, though the class found is "tplain".
        EXPECT_EQ(dict_sym(boxd, "zovclass"), s(r.classname));
        // Frees boxd as well when it was wrapped, so the checks on boxd have to come before this.
        object_free(given);
        object_free(box);
    }
}

TEST_F(jpatcher_newobject_test, a_dictionary_class_sees_the_patcher_only_while_it_is_made)
{
    t_dictionary *d = box_dictionary({{"zovclass", "tdict"}, {"replaceme", "original value"}});
    t_object *box = create(d);
    ASSERT_NE(box, nullptr);
    // The constructor notes whether it found the patcher in its dictionary. Together with the next
    // check this shows that "#P" is added for the call and removed after it.
    EXPECT_TRUE(reinterpret_cast<content_box *>(box)->saw_patcher_binding);
    EXPECT_FALSE(dictionary_hasentry(d, s("#P")));
    // What the constructor replaced is back under its own key.
    EXPECT_FALSE(dictionary_hasentry(d, s("replaced_args")));
    long ac = 0;
    t_atom *av = nullptr;
    // The entry must be the two atoms it was written with, not the value the constructor put in
    // its place while the box was made.
    ASSERT_EQ(dictionary_getatoms(d, s("replaceme"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), s("original"));
    object_free(d);
    object_free(box);
}

TEST_F(jpatcher_newobject_test, boxes_pasted_together_are_each_made_in_the_patcher_folder)
{
    path_box_class();
    temp_folder here, elsewhere;
    const short folder = folder_id(here.path());
    p.record()->p_path = folder;
    // The default path is set to another folder, so the boxes can see the patcher's folder only if
    // the paste switches to it.
    path_setdefault(folder_id(elsewhere.path()), 0);
    const short before = path_getdefault();
    // The list is static and may hold paths from an earlier run of this test.
    paths_seen().clear();
    t_dictionary *d = dictionary_fromjson(R"({"boxes": [{"box": {"zovclass": "tpathbox"}},
                                                          {"box": {"zovclass": "tpathbox"}},
                                                          {"box": {"zovclass": "tpathbox"}}]})");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(jpatcher_pastefromdictionary(p.patcher(), d), ERR_NONE);
    object_free(d);
    // All three entries matter: if the default path were switched for the first box and then lost,
    // the later ones would show the other folder.
    EXPECT_EQ(paths_seen(), std::vector<short>(3, folder));
    EXPECT_EQ(path_getdefault(), before);
    // The id belongs to a temporary folder of this test, so the patcher does not keep it.
    p.record()->p_path = 0;
}

TEST_F(jpatcher_newobject_test, restores_the_bindings_the_default_path_and_the_loadbang_suspension)
{
    // A made-up address, used only for comparison, that stands for a patcher already being loaded
    // further out.
    auto *outer = reinterpret_cast<t_object *>(0x1234);
    s("#P")->s_thing = outer;
    short before = path_getdefault();
    // Suspending returns the nesting depth, and the resume that follows undoes it. The same pair
    // after the creation must give the same number; a suspension left open by the creation would
    // change it.
    long depth = loadbang_suspend();
    loadbang_resume();
    t_dictionary *d = box_dictionary({{"zovclass", "tplain"}});
    p.record()->p_hiddennext = 1;
    t_object *box = create(d);
    // Cleared by hand before the assertion, so that it cannot hide later boxes.
    p.record()->p_hiddennext = 0;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_attr_getlong(box, s("hidden")), 1);
    EXPECT_EQ(s("#P")->s_thing, outer);
    EXPECT_EQ(path_getdefault(), before);
    EXPECT_EQ(loadbang_suspend(), depth);
    loadbang_resume();
    // The address must not stay bound, since code that found it there would take it for a patcher.
    s("#P")->s_thing = nullptr;
    object_free(d);
    object_free(box);
}

TEST_F(jpatcher_newobject_test, a_missing_or_failing_class_gives_a_placeholder_that_keeps_its_dictionary)
{
    // "patching_position" gives only a place, so 40 50 is filled out to 40, 50, 100, 20. A full
    // "patching_rect" keeps its own size.
    struct row {
        const char *classname;
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<double> rect;
    } rows[] = {
        {"nosuchclass", {{"patching_position", "40 50"}}, {40, 50, 100, 20}},
        {"tfail", {{"patching_rect", "1 2 30 40"}}, {1, 2, 30, 40}},
        // Made but not a box: freed, or nothing would hold it.
        {"tnotabox", {{"patching_rect", "5 6 70 80"}}, {5, 6, 70, 80}},
    };
    // Must run before the loop, or "tnotabox" would be just another unknown class and the row
    // would not test the freeing of a real object.
    plain_object_class();
    for (const row &r : rows) {
        SCOPED_TRACE(r.classname);
        console_capture console;
        // The row is const, so the two common keys are added to a copy.
        auto keys = r.keys;
        keys.push_back({"zovclass", r.classname});
        // The inner quotes keep the value as one symbol, which is how it is looked for in the
        // saved dictionary.
        keys.push_back({"kept", "\"saved value\""});
        t_dictionary *d = box_dictionary(keys);
        t_zov_err err = -5;
        t_object *box = create(d, &err);
        EXPECT_EQ(err, ERR_NONE);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(object_classname(box), _sym_juibogus);
        EXPECT_TRUE(jbox_get_bogus(box));
        EXPECT_EQ(object_attr_getsym(box, s("realclass")), s(r.classname));
        EXPECT_EQ(box_rect(box), r.rect);
        // Compares the whole list, so exactly one message is allowed, and it is the same for an
        // unknown class, a failing one and one that is not a box.
        EXPECT_EQ(console.texts(), (std::vector<std::string>{std::string(r.classname) + ": no such object"}));
        t_dictionary *saved = dictionary_new();
        // Saving must write the class name the document asked for, not that of the placeholder,
        // along with keys the placeholder has no use for. The box then survives being saved where
        // its class is missing.
        object_method(box, _sym_appendtodictionary, saved);
        EXPECT_EQ(dict_sym(saved, "zovclass"), s(r.classname));
        EXPECT_EQ(dict_sym(saved, "kept"), s("saved value"));
        object_free(saved);
        object_free(d);
        object_free(box);
        // For "tnotabox" this shows that the object made and turned down was freed; the other two
        // rows never make one.
        EXPECT_EQ(plain_objects_live(), 0);
    }
}

TEST_F(jpatcher_newobject_test, malformed_requests_make_no_box)
{
    t_atom r;
    t_atom l;
    atom_setlong(&l, 3);
    // The argument is a number where a dictionary is needed, so the request is refused with
    // ERR_FAILED.
    EXPECT_EQ(object_method_typed(p.patcher(), _sym_newobject, 1, &l, &r), ERR_FAILED);
    // No class, or a class that is not a name.
    t_dictionary *noclass = box_dictionary({{"patching_rect", "1 2 3 4"}});
    t_dictionary *numbered = box_dictionary({{"patching_rect", "1 2 3 4"}});
    dictionary_appendlong(numbered, s("zovclass"), 7);
    for (t_dictionary *d : {noclass, numbered}) {
        // Starts as success, so the check below fails unless the call stored an error.
        t_zov_err err = ERR_NONE;
        EXPECT_EQ(create(d, &err), nullptr);
        EXPECT_NE(err, ERR_NONE);
        // A refused request must not leave a half-made box in the patcher either.
        EXPECT_TRUE(p.boxes().empty());
        object_free(d);
    }
}

TEST_F(jpatcher_newobject_test, the_offset_moves_new_boxes_and_sized_presentation_rectangles)
{
    jpatcher_setoffset(p.patcher(), 15, 15);
    // The offset of 15, 15 turns 10, 10 into 25, 25 and 100, 100 into 115, 115, with the sizes
    // unchanged. A box without a presentation rectangle keeps 0, 0, 0, 0 and is not pushed to 15,
    // 15.
    struct row {
        const char *presentation_rect; // null: not in the presentation
        std::vector<double> expected;
    } rows[] = {{"100 100 50 20", {115, 115, 50, 20}}, {nullptr, {0, 0, 0, 0}}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.presentation_rect ? r.presentation_rect : "none");
        std::vector<std::pair<std::string, std::string>> keys{{"zovclass", "tplain"}, {"patching_rect", "10 10 40 20"}};
        if (r.presentation_rect) {
            keys.push_back({"presentation", "1"});
            keys.push_back({"presentation_rect", r.presentation_rect});
        }
        t_dictionary *d = box_dictionary(keys);
        t_object *box = create(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box_rect(box), (std::vector<double>{25, 25, 40, 20}));
        EXPECT_EQ(box_rect(box, "presentation_rect"), r.expected);
        object_free(d);
        object_free(box);
    }
    jpatcher_setoffset(p.patcher(), 0, 0);
    // The starting values are not 0, so the zeros below must have been written by the getter.
    double x = -1, y = -1;
    jpatcher_getoffset(p.patcher(), &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(jpatcher_newobject_test, box_text_becomes_an_attribute_text)
{
    // Plain text becomes the "text" of a "newobj" box with its inner quotes kept. When the text
    // already carries an "@text" attribute, its value is used and the quotes around it are
    // dropped.
    struct row {
        const char *text;
        const char *zovclass;
        std::string boxtext;
    } rows[] = {
        {"metro 100", "newobj", "metro 100"},
        {"print \"quoted words\"", "newobj", "print \"quoted words\""},
        {"newobj @text \"t b b\"", "newobj", "t b b"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        t_dictionary *d = dictionary_fromboxtext(r.text);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(dict_sym(d, "zovclass"), s(r.zovclass));
        EXPECT_EQ(dict_string(d, "text"), r.boxtext);
        object_free(d);
    }
    // Cut at 4,096 bytes with the terminator: the closing quote is lost.
    std::string longtext(5000, 'a');
    t_dictionary *d = dictionary_fromboxtext(longtext.c_str());
    ASSERT_NE(d, nullptr);
    // The wrapping in front of the text takes 24 characters of the 4,095 that fit, so 4,071 of the
    // 5,000 letters are left.
    EXPECT_EQ(dict_string(d, "text").size(), 4095u - std::string("@zovclass newobj @text \"").size());
    object_free(d);
}

TEST_F(jpatcher_newobject_test, text_and_atom_creations_give_object_boxes_of_that_text)
{
    console_capture console;
    t_object *fromtext = newobject_fromboxtext(p.patcher(), "metro 100");
    ASSERT_NE(fromtext, nullptr);
    EXPECT_EQ(object_classname(fromtext), s("newobj"));
    // "firstname" answers with the first word of the box's text, so the text reached the object
    // box and was split into words.
    EXPECT_EQ(object_method(fromtext, s("firstname")), s("metro"));
    t_atom av[2];
    atom_setsym(av, s("metro"));
    atom_setlong(av + 1, 100);
    t_object *fromatoms = newobject_fromatoms(p.patcher(), 2, av);
    ASSERT_NE(fromatoms, nullptr);
    EXPECT_EQ(object_classname(fromatoms), s("newobj"));
    EXPECT_EQ(object_method(fromatoms, s("firstname")), s("metro"));
    // With no atoms there is nothing to name an object, so no box is made even though the atom
    // pointer is valid.
    EXPECT_EQ(newobject_fromatoms(p.patcher(), 0, av), nullptr);
    // Text that begins with an attribute is read as a box description, so this gives a "tplain"
    // box rather than an object box with that text.
    t_object *formatted = newobject_sprintf(p.patcher(), "@zovclass %s @patching_rect 1 2 3 4", "tplain");
    ASSERT_NE(formatted, nullptr);
    EXPECT_EQ(object_classname(formatted), s("tplain"));
    for (t_object *b : {fromtext, fromatoms, formatted})
        object_free(b);
}

TEST_F(jpatcher_newobject_test, the_log_keeps_each_new_box_once_across_a_second_begin)
{
    EXPECT_EQ(jpatcher_getnewobjectssize(p.patcher()), 0);
    long n = 0;
    t_atom *av = nullptr;
    // Before logging begins, asking for the list is an error, while asking for its size just gives
    // 0.
    EXPECT_EQ(jpatcher_getnewobjects(p.patcher(), &n, &av), -1);
    jpatcher_beginlognewobjects(p.patcher());
    t_dictionary *d = box_dictionary({{"zovclass", "tplain"}});
    t_object *a = create(d);
    // A second begin must carry on with the running log. If it started afresh, the size below
    // would be 1 and the first box would be lost.
    jpatcher_beginlognewobjects(p.patcher());
    // The same dictionary can be used again, because creating a box does not consume it.
    t_object *b = create(d);
    EXPECT_EQ(jpatcher_getnewobjectssize(p.patcher()), 2);
    ASSERT_EQ(jpatcher_getnewobjects(p.patcher(), &n, &av), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getobj(av), a);
    EXPECT_EQ(atom_getobj(av + 1), b);
    // The getter hands over an atom array that the caller frees. The boxes in it are not freed
    // with it; that happens at the end of the test.
    sysmem_freeptr(av);
    jpatcher_endlognewobjects(p.patcher());
    // Ending the log empties it, though both boxes are still alive.
    EXPECT_EQ(jpatcher_getnewobjectssize(p.patcher()), 0);
    object_free(d);
    object_free(a);
    object_free(b);
}

TEST_F(jpatcher_newobject_test, small_slots_set_read_and_restore)
{
    // Just an address to compare, so it must not be left in the slot for the next box to be made
    // from.
    auto *proto = reinterpret_cast<t_object *>(0x10);
    t_object *previous = jpatcher_setnextobexprototype(proto);
    EXPECT_EQ(jpatcher_getnextobexprototype(), proto);
    // The setter returns what it replaces, so one call puts the old value back and also confirms
    // that proto was still there.
    EXPECT_EQ(jpatcher_setnextobexprototype(previous), proto);
    // With no renaming in progress, a name comes back as it went in.
    EXPECT_EQ(jpatcher_getnamechange(p.patcher(), s("obj-1")), s("obj-1"));
    EXPECT_EQ(jpatcher_loading_eventcontext(), 0);
}

}

namespace {

// A defaults object that hands out one new prototype per class asked.
struct defaults_ob {
    // The object header has to come first, so that a pointer to the struct is also a pointer to
    // the object.
    t_object ob;
    long made;
};

t_class *defaults_class()
{
    static t_class *c = [] {
        t_class *k = class_new("protodefaults", nullptr, nullptr, sizeof(defaults_ob), nullptr, 0);
        // Returns a new dictionary on every call and counts the calls, so a repeated answer can
        // come only from the patcher remembering it.
        class_addmethod(k, fn_cast<method>(+[](defaults_ob *x, t_class *) -> void * {
                            ++x->made;
                            return dictionary_new();
                        }),
                        "createoverriddenprototype", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

TEST_F(jpatcher_newobject_test, a_patcher_with_its_own_defaults_keeps_one_prototype_per_class)
{
    // A patcher without a "defaults" object has no prototypes of its own and gives null.
    EXPECT_EQ(object_method(p.patcher(), s("getoverriddenprototype"), class_findbyname(_sym_box, s("tplain"))), nullptr);
    auto *defaults = static_cast<defaults_ob *>(object_alloc(defaults_class()));
    // The class has no constructor, so the count is started here.
    defaults->made = 0;
    // Stored as a reference: the patcher finds the object under "defaults" but does not own it,
    // and the test frees it.
    object_obex_storeflags(p.patcher(), s("defaults"), &defaults->ob, CONTAINER_FLAG_REF);
    auto *first = static_cast<t_dictionary *>(object_method(p.patcher(), s("getoverriddenprototype"), class_findbyname(_sym_box, s("tplain"))));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(object_method(p.patcher(), s("getoverriddenprototype"), class_findbyname(_sym_box, s("tplain"))), first);
    t_object *creator = nullptr;
    // The prototype also records which patcher it was made for, under "#P".
    EXPECT_EQ(dictionary_getobject(first, s("#P"), &creator), ERR_NONE);
    EXPECT_EQ(creator, p.patcher());
    EXPECT_NE(object_method(p.patcher(), s("getoverriddenprototype"), class_findbyname(_sym_box, s("tdict"))), first);
    // Three requests lead to two creations: "tplain" was asked for twice but made once, and
    // "tdict" was made once.
    EXPECT_EQ(defaults->made, 2);
    // Taken out of the patcher before it is freed, so the patcher is not left with a dangling
    // reference.
    object_obex_store(p.patcher(), s("defaults"), nullptr);
    object_free(defaults);
}

t_class *factory_item_class()
{
    static t_class *c = [] {
        // The constructor calls the function whose static is being set up here. That works because
        // it runs only when an object is made, after the setup has finished; a call during the
        // setup would enter it again.
        auto make = +[]() -> void * { return object_alloc(factory_item_class()); };
        t_class *k = class_new("factoryitem", fn_cast<method>(make), nullptr, sizeof(t_object), nullptr, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

TEST_F(jpatcher_newobject_test, other_name_spaces_create_through_one_factory_each)
{
    factory_item_class();
    auto *receiver = reinterpret_cast<t_object *>(0x99);
    // While "#N" is bound, its receiver is returned as the factory, whatever it is. The address is
    // only compared.
    s("#N")->s_thing = receiver;
    EXPECT_EQ(jpatcher_getclassfactory(p.patcher()), receiver);
    // Must be unbound first, or the next request would get the receiver again instead of a factory
    // for the other name space.
    s("#N")->s_thing = nullptr;
    p.record()->p_classnamespace = _sym_nobox;
    t_object *factory = jpatcher_getclassfactory(p.patcher());
    ASSERT_NE(factory, nullptr);
    // Asking again gives the same object, so a name space does not gain a new factory with each
    // call.
    EXPECT_EQ(jpatcher_getclassfactory(p.patcher()), factory);
    // The message to the factory returns no object, so the test picks the result up from
    // g_zov_newest. Clearing it first means that a non-null value comes from this message.
    g_zov_newest = nullptr;
    typedmess(factory, s("factoryitem"), 0, nullptr);
    t_object *made = g_zov_newest;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object_classname(made), s("factoryitem"));
    object_free(made);
    // The object has just been freed, and later code must not take it for a new one.
    g_zov_newest = nullptr;
    p.record()->p_classnamespace = _sym_box;
}

}

namespace {

// A box whose tint has a named default.
struct tinted_box {
    // The box has to come first so that the struct can be used as a t_jbox. The tint attribute
    // writes straight into the array through its offset.
    t_jbox box;
    double tint[4];
};

void tinted_box_class()
{
    t_class *c = zov_test::ui_box_class(
        "ttintedbox", sizeof(tinted_box), fn_cast<method>(+[](t_symbol *cls, long argc, t_atom *argv) -> void * {
            // ui_box_new builds the box, and the dictionary is then applied to it, which is how a
            // tint found there reaches the struct. Nothing is applied if the box could not be
            // made.
            tinted_box *x = zov_test::ui_box_new<tinted_box>(cls, argc, argv);
            if (x)
                attr_dictionary_process(x, object_dictionaryarg(argc, argv));
            return x;
        }),
        fn_cast<method>(+[](tinted_box *x) { jbox_free(&x->box); }));
    if (!c)
        return;
    // Made from its dictionary, filled from the prototype first.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    class_addattr(c, attr_offset_array_new("tint", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           offsetof(tinted_box, tint)));
    // The class default is red, 1 0 0 1, and is what a box gets when neither its dictionary nor
    // its patcher says otherwise.
    class_attr_addattr_parse(c, s("tint"), "defaultname", _sym_float64, 0, "1. 0. 0. 1.");
    class_attr_addattr_parse(c, s("tint"), "save", _sym_long, 0, "1");
    class_register(_sym_box, c);
    // Comes after the attributes have been added, because the prototype is built from the class
    // and has to include the tint's default.
    class_buildprototype(c);
}

// The application's table fills new box dictionaries from the prototypes.
struct prototype_table : zov_test::forwarding_core_interface {
    // The leading colons call the global function. Without them the name would mean this method,
    // which would call itself without end.
    long dictionary_copyunique_defaults(dictionary *d, zovclass *c) override
    {
        return ::dictionary_copyunique_defaults(d, c);
    }
};

TEST_F(jpatcher_newobject_test, a_patchers_named_defaults_reach_its_new_boxes)
{
    // Lives to the end of the test, so both rows create their boxes with it in place.
    prototype_table table;
    tinted_box_class();
    struct row {
        bool named;
        std::vector<double> tint;
    } rows[] = {{false, {1, 0, 0, 1}}, {true, {0, 0, 1, 1}}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.named ? "with named defaults" : "without");
        // Each row has its own patcher, so the named defaults of one cannot affect the other.
        patcher_fixture q;
        t_object *named = nullptr;
        if (r.named) {
            named = defaults_new();
            // Sets up the named default for this class and attribute. Its value is then set under
            // the joined name "ttintedbox_tint".
            object_method(named, s("initnameddefault"), s("ttintedbox"), s("tint"));
            t_atom blue[4];
            // Gives 0 0 1 1, which shares neither its first nor its third value with the class
            // default, so the two cannot be confused.
            for (int i = 0; i < 4; ++i)
                atom_setfloat(blue + i, i >= 2 ? 1 : 0);
            object_attr_setvalueof(named, s("ttintedbox_tint"), 4, blue);
            object_obex_storeflags(q.patcher(), s("defaults"), named, CONTAINER_FLAG_REF);
        }
        t_atom a, rv;
        // The dictionary says nothing about the tint, so the colour found in the box can come only
        // from a default.
        atom_setobj(&a, box_dictionary({{"zovclass", "ttintedbox"}, {"patching_rect", "5 6 40 20"}}));
        atom_setobj(&rv, nullptr);
        object_method_typed(q.patcher(), _sym_newobject, 1, &a, &rv);
        auto *box = static_cast<tinted_box *>(atom_getobj(&rv));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(std::vector<double>(box->tint, box->tint + 4), r.tint);
        object_free(atom_getobj(&a));
        object_free(box);
        if (named) {
            // The patcher holds only a reference, so it lets go before the object is freed, and q
            // is destroyed after that.
            object_obex_store(q.patcher(), s("defaults"), nullptr);
            object_free(named);
        }
    }
}

}
