// Typing into an object box: the entered text retypes the hosted object in
// place or puts a new box in the old one's place, keeping what the new box
// should keep; the errors leave the box as it was.
#include "ui/newobj/jnewobj.h"
#include "ui/newobj/newobj_services.h"
#include "ui/newobj/substitute.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_internal.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Symbols are unique per spelling, so they serve both as names to look up and as values to compare
// by pointer.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// "tnkeep" carries the retype-in-place flag and records the messages its
// box text sends it; it refuses a retype whose text holds "refuse".
// "tnstate" hands its state over and records what it was handed.
struct tnobj {
    // The object header has to come first, because the kernel handles the instance as a t_object.
    // The second field is the slot whose offset classes() registers; the tests need it to hang
    // their "tnmark" on a hosted object.
    t_object ob;
    void *obex;
};

// Class methods are plain functions without access to the fixture, so they report through
// variables of the file, which SetUp clears.
std::vector<std::string> s_received;
std::string s_handed_over; // the old object's class name seen by a new "tnstate"

// One constructor serves three classes, so it finds its class by the name it was called with. Each
// object gets one inlet and one outlet.
void *tnobj_new(t_symbol *name, long, t_atom *)
{
    auto *x = static_cast<tnobj *>(object_alloc(class_findbyname(_sym_box, name)));
    if (!x)
        return nullptr;
    inlet_append(&x->ob, &x->ob, nullptr, nullptr);
    outlet_append(&x->ob, nullptr, nullptr);
    if (name == s("tnstate")) {
        // While a replacement is made this symbol is bound to a dictionary from the old object;
        // otherwise it is null. The first box of a test therefore records nothing, and a name in
        // s_handed_over comes from a later one.
        auto *old = static_cast<t_dictionary *>(s("__newobj_old_object__")->s_thing);
        t_symbol *cls = nullptr;
        if (old && dictionary_getsym(old, s("newobj_old_object_classname"), &cls) == ERR_NONE)
            s_handed_over = cls->s_name;
    }
    return x;
}

// A retype in place arrives as a message whose selector is the class name: typing "tnkeep 2 3"
// gives the selector tnkeep with 2 and 3. Arguments are recorded as integers, so rows that expect
// a record use numbers.
void tnobj_anything(tnobj *, t_symbol *sel, long ac, t_atom *av)
{
    std::string m = sel->s_name;
    for (long i = 0; i < ac; ++i)
        m += " " + std::to_string(atom_getlong(av + i));
    s_received.push_back(m);
}

// A nonzero answer refuses. The box must then be replaced even though the class stays the same, as
// the row "tnkeep refuse" expects.
long tnobj_noretype(tnobj *, const char *text)
{
    return std::string(text).find("refuse") != std::string::npos;
}

// Writes a value of its own but not the class name that tnobj_new looks for; that entry has to be
// added by the code that hands the dictionary over.
void tnobj_appendtodictionary(tnobj *, t_dictionary *d)
{
    dictionary_appendlong(d, s("tnstate_value"), 4);
}

// "tnmakesui" is no interface class but makes an object of one, counted.
long s_uimade = 0;
t_class *s_ui = nullptr;

// Returns an object of the interface class whichever class name was asked for, so the caller can
// find out what it got only by looking at the result.
void *tnmakesui_new(t_symbol *, long, t_atom *)
{
    ++s_uimade;
    return object_alloc(s_ui);
}

// "tnuiwatch": an interface box recording the box bound as under
// construction when it is made.
void *s_bound_at_creation = nullptr;

void *tnuiwatch_new(t_symbol *, long argc, t_atom *argv)
{
    // Read before this box is allocated and set up, so that the value is the one the caller left
    // behind.
    s_bound_at_creation = gensym("#B")->s_thing;
    auto *x = static_cast<t_jbox *>(object_alloc(class_findbyname(_sym_box, gensym("tnuiwatch"))));
    if (!x || jbox_new(x, 0, argc, argv) != ERR_NONE)
        return x;
    jbox_ready(x);
    return x;
}

// Registered classes outlast a single test, so the ones made here are looked up first and
// registered once. SetUp can then call this before each test.
void classes()
{
    content_box_classes();
    test_box_class("tnui", 0);
    if (!class_findbyname(_sym_box, s("tnuiwatch"))) {
        t_class *c = class_new("tnuiwatch", fn_cast<method>(tnuiwatch_new), fn_cast<method>(jbox_free),
                               sizeof(t_jbox), nullptr, ATOM_VARARGS, 0);
        // With this flag the constructor is given the box dictionary, which tnuiwatch_new passes
        // on to jbox_new.
        c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
        jbox_initclass(c, 0);
        class_register(_sym_box, c);
    }
    // The classes below are registered together, so finding tnkeep means that all of them exist.
    if (class_findbyname(_sym_box, s("tnkeep")))
        return;
    s_ui = class_new("tnuiobject", fn_cast<method>(tnmakesui_new), nullptr, sizeof(t_object), nullptr, 0);
    // The flag is on the class of the object that gets made, not on "tnmakesui", so a lookup of
    // the typed name does not show that an interface object will come out.
    s_ui->c_flags |= CLASS_FLAG_UIOBJECT;
    class_register(_sym_nobox, s_ui);
    class_register(_sym_box, class_new("tnmakesui", fn_cast<method>(tnmakesui_new), nullptr, sizeof(t_object),
                                       nullptr, ATOM_VARARGS, 0));
    for (const char *name : {"tnkeep", "tnstate", "tnplain"}) {
        t_class *c = class_new(name, fn_cast<method>(tnobj_new), nullptr, sizeof(tnobj), nullptr, ATOM_VARARGS, 0);
        // Without the offset the kernel would not know where an instance keeps its extra data.
        class_obexoffset_set(c, offsetof(tnobj, obex));
        class_addmethod(c, fn_cast<method>(tnobj_anything), "anything", ATOM_VARARGS, 0);
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        if (name == std::string("tnkeep")) {
            // Lets the hosted object take new text as a message. The other two classes lack it, so
            // for them even a new argument for the same class means a new box.
            c->c_flags |= 0x80000;
            class_addmethod(c, fn_cast<method>(tnobj_noretype), "noretype", ATOM_PRIVATE, 0);
        }
        if (name == std::string("tnstate"))
            class_addmethod(c, fn_cast<method>(tnobj_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
        class_register(_sym_box, c);
    }
}

struct history_row {
    std::string category, text, kind;
};
std::vector<history_row> s_history;

// Stands in for the history service of the box. The symbols are copied as strings, and the fourth
// argument is ignored.
void record_history(t_symbol *category, t_symbol *text, t_symbol *kind, t_symbol *)
{
    s_history.push_back({category->s_name, text->s_name, kind->s_name});
}

class jnewobj_enter_test : public ::testing::Test {
protected:
    // Symbols and classes need the kernel, so it starts once before the first SetUp.
    static void SetUpTestSuite() { kernel_init(ZOV_TARGET_EDITOR_NODB); }

    void SetUp() override
    {
        classes();
        s_received.clear();
        s_handed_over.clear();
        s_history.clear();
        // Static because newobj_services_set is given its address, and the structure is still in
        // use after SetUp has returned.
        static const newobj_services recorder{record_history, nullptr};
        newobj_services_set(&recorder);
    }
    // Takes the recorder out again, so that boxes made by other suites do not write into this
    // file's list.
    void TearDown() override { newobj_services_set(nullptr); }

    // Makes an object box in the fixture's patcher and adds a default place when none is given. It
    // looks for the place in the first entry of the caller, so a test that sets "patching_rect"
    // has to list it first. When the text names an interface class the result is a box of that
    // class, not a t_jnewobj.
    t_jbox *box(std::vector<std::pair<std::string, std::string>> entries)
    {
        entries.insert(entries.begin(), {"zovclass", "newobj"});
        if (entries.size() < 3 || entries[1].first != "patching_rect")
            entries.push_back({"patching_rect", "30 40 120 22"});
        t_dictionary *d = box_dictionary(entries);
        t_object *made = newobject_fromdictionary(p.patcher(), d);
        object_free(d);
        return reinterpret_cast<t_jbox *>(made);
    }
    t_jbox *box(const char *text) { return box({{"text", text}}); }

    // Types the text and ends the typing; answers the patcher's one box.
    t_jbox *enter(t_jbox *b, const char *text)
    {
        // Entering may free b and put another box in its place. A caller has to go on with the
        // returned pointer and may compare b but not use it. The answer is null unless the patcher
        // holds exactly one box, so tests free other boxes first.
        jbox_settext(b, text);
        object_method(b, s("enter"));
        std::vector<t_jbox *> boxes = p.boxes();
        return boxes.size() == 1 ? boxes.front() : nullptr;
    }

    patcher_fixture p;
};

// b_firstin is the object inside the box; a null box or an empty one gives "".
std::string hosted_class(t_jbox *b)
{
    return b && b->b_firstin ? object_classname(b->b_firstin)->s_name : "";
}

// A box stays when its object accepts the text as a message or when a subpatcher is renamed;
// otherwise box and object are both new. Text that names no class, or no text at all, leaves a box
// with a "jbogus" placeholder and keeps what was typed.
TEST_F(jnewobj_enter_test, a_new_text_keeps_or_replaces_the_box_and_its_object)
{
    struct row {
        const char *before, *typed;
        bool same_box, same_object;
        const char *hosted;
        std::string text;                   // the box text after
        std::vector<std::string> received; // by the kept object
    } rows[] = {
        {"tnkeep 1", "tnkeep 2 3", true, true, "tnkeep", "tnkeep 2 3", {"tnkeep 2 3"}},
        {"tnkeep 1", "tnkeep refuse", false, false, "tnkeep", "tnkeep refuse", {}},
        {"tnkeep 1", "tnplain 1", false, false, "tnplain", "tnplain 1", {}},
        {"tnplain 1", "tnplain 2", false, false, "tnplain", "tnplain 2", {}},
        {"p synth", "patcher lead", true, true, "jpatcher", "patcher lead", {}},
        {"p synth", "tnplain", false, false, "tnplain", "tnplain", {}},
        {"tnplain 1", "", false, false, "jbogus", "", {}},
        {"tnplain 1", "nosuchclass 2", false, false, "jbogus", "nosuchclass 2", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.before) + " -> " + r.typed);
        s_received.clear();
        t_jbox *b = box(r.before);
        ASSERT_NE(b, nullptr);
        // Marks that a new box or object at the same address would not have.
        object_obex_storelong(b, s("tnmark"), 1);
        // Marks just the hosted objects that have an "anything" method, as the test classes do.
        if (b->b_firstin && zgetfn(b->b_firstin, s("anything")))
            object_obex_storelong(b->b_firstin, s("tnmark"), 1);
        t_jbox *after = enter(b, r.typed);
        ASSERT_NE(after, nullptr);
        t_atom_long mark = 0;
        EXPECT_EQ(object_obex_lookuplong(after, s("tnmark"), &mark) == ERR_NONE, r.same_box);
        // The subpatcher's object is not compared here; the next test does that by pointer and by
        // contents.
        if (r.same_box && r.hosted != std::string("jpatcher")) {
            mark = 0;
            EXPECT_EQ(object_obex_lookuplong(after->b_firstin, s("tnmark"), &mark) == ERR_NONE, r.same_object);
        }
        EXPECT_EQ(hosted_class(after), r.hosted);
        EXPECT_EQ(box_text(&after->b_ob), r.text);
        // "tnplain" also has the recording method, so an empty list shows that a replaced object
        // was not sent the text first.
        EXPECT_EQ(s_received, r.received);
        EXPECT_EQ(s("__newobj_old_object__")->s_thing, nullptr);
        // enter() needs a patcher with a single box, so the box of this row has to go before the
        // next row makes its own.
        object_free(after);
    }
}

// Renaming must not rebuild the subpatcher, or what the user put in it would be lost. The inner
// box serves as proof: a new subpatcher would be empty even if it happened to get the same
// address.
TEST_F(jnewobj_enter_test, a_retyped_subpatcher_keeps_its_contents_under_the_new_name)
{
    t_jbox *b = box("p synth");
    ASSERT_NE(b, nullptr);
    t_object *sub = b->b_firstin;
    ASSERT_NE(newobject_fromboxtext(sub, "tnplain"), nullptr);
    t_jbox *after = enter(b, "p lead");
    ASSERT_EQ(after, b);
    EXPECT_EQ(after->b_firstin, sub);
    EXPECT_EQ(object_attr_getsym(sub, s("name")), s("lead"));
    EXPECT_EQ(linklist_getsize(jpatcher_cast(sub)->p_boxes), 1);
    object_free(after);
}

// Looks first at what the box offers for its replacement and then at the replacement itself. The
// annotation, the place and the text are not among the offered entries, yet the new box has them,
// so they travel another way.
TEST_F(jnewobj_enter_test, the_replacement_keeps_the_look_and_place_and_measures_itself_again)
{
    t_jbox *b = box({{"patching_rect", "30 40 120 22"},
                     {"text", "tnplain 1"},
                     {"varname", "knob"},
                     {"bgcolor", "0.5 0.5 0.5 1"},
                     {"fontsize", "18"},
                     {"hidden", "1"},
                     {"annotation", "note"}});
    ASSERT_NE(b, nullptr);
    t_dictionary *changed = dictionary_new();
    object_method(b, s("appendchangedattrs"), changed);
    // Colours and fonts go when they are not the defaults; these always do.
    for (const char *key : {"linecount", "presentation_linecount", "fontsize", "bgcolor", "background", "hidden",
                            "ignoreclick", "varname"})
        EXPECT_TRUE(dictionary_hasentry(changed, s(key))) << key;
    for (const char *key : {"annotation", "patching_rect", "text"})
        EXPECT_FALSE(dictionary_hasentry(changed, s(key))) << key;
    t_atom_long lines = 0;
    dictionary_getlong(changed, s("linecount"), &lines);
    // The count is handed over as -1 and not as the old number of lines, because the new text may
    // need another number.
    EXPECT_EQ(lines, -1);
    object_free(changed);
    t_jbox *unnamed = box("tnplain");
    t_dictionary *none = dictionary_new();
    object_method(unnamed, s("appendchangedattrs"), none);
    EXPECT_FALSE(dictionary_hasentry(none, s("varname"))) << "an empty name is not carried over";
    object_free(none);
    // Freed before the typing below, because enter() answers null when a second box is in the
    // patcher.
    object_free(unnamed);

    t_jbox *after = enter(b, "tnplain 2");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(box_text(&after->b_ob), "tnplain 2");
    EXPECT_EQ(box_rect(&after->b_ob)[0], 30);
    EXPECT_EQ(box_rect(&after->b_ob)[1], 40);
    EXPECT_EQ(jbox_get_varname(&after->b_ob), s("knob"));
    // 0.5 has an exact binary form, so the colour can be compared without a tolerance.
    EXPECT_EQ(reinterpret_cast<t_jnewobj *>(after)->bgcolor.red, 0.5);
    EXPECT_EQ(object_attr_getfloat(after, s("fontsize")), 18);
    EXPECT_EQ(object_attr_getlong(after, s("hidden")), 1);
    EXPECT_STREQ(jbox_get_annotation(&after->b_ob), "note");
    object_free(after);
}

TEST_F(jnewobj_enter_test, the_old_object_hands_its_state_to_the_new_one_while_it_is_made)
{
    t_jbox *b = box("tnstate 1");
    ASSERT_NE(b, nullptr);
    t_jbox *after = enter(b, "tnstate 2");
    ASSERT_NE(after, nullptr);
    // The first box was made with nothing bound, so this name was recorded while the second was
    // under construction. The binding must be gone afterwards, or the next object made would take
    // the old state for its own.
    EXPECT_EQ(s_handed_over, "tnstate");
    EXPECT_EQ(s("__newobj_old_object__")->s_thing, nullptr);
    object_free(after);
}

// The history gets the first word as it was typed. "3 4" with the prefix tnplain is recorded as 3,
// although the box then reads "tnplain 3 4". The prefix is left out where the typed word names an
// object itself, as p does. The substitution replaces the whole text: "tnshort 5" becomes "tnplain
// 9" and the 5 is dropped.
TEST_F(jnewobj_enter_test, the_typed_name_goes_to_the_history_after_prefix_and_substitution)
{
    struct row {
        const char *typed;
        const char *prepend;     // "boxprepend"
        const char *substituted; // a text substitution for "tnshort"
        std::string history;     // the name recorded
        std::string text;        // of the new box
    } rows[] = {
        {"   tnplain 1 2", nullptr, nullptr, "tnplain", "tnplain 1 2"},
        {"3 4", "tnplain", nullptr, "3", "tnplain 3 4"},
        {"p x", "tnplain", nullptr, "p", "p x"},
        {"tnshort 5", nullptr, "tnplain 9", "tnshort", "tnplain 9"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        s_history.clear();
        t_jbox *b = box("tnplain");
        ASSERT_NE(b, nullptr);
        if (r.prepend)
            object_obex_storesym(b, s("boxprepend"), s(r.prepend));
        if (r.substituted) {
            t_atom a;
            atom_setsym(&a, s(r.substituted));
            substitute_set(s("tnshort"), 1, &a, 1);
        }
        t_jbox *after = enter(b, r.typed);
        ASSERT_NE(after, nullptr);
        // Exactly one entry: making the first box from its dictionary records nothing once the
        // list is cleared, and one enter records once.
        ASSERT_EQ(s_history.size(), 1u);
        EXPECT_EQ(s_history[0].category, "newobj");
        EXPECT_EQ(s_history[0].text, r.history);
        EXPECT_EQ(s_history[0].kind, "object");
        EXPECT_EQ(box_text(&after->b_ob), r.text);
        object_free(after);
    }
}

TEST_F(jnewobj_enter_test, errors_and_an_empty_text_in_an_empty_box_change_nothing)
{
    {
        t_jbox *b = box("");
        ASSERT_NE(b, nullptr);
        // Nothing was there and nothing was typed, so the box is not rebuilt and no history entry
        // is made.
        EXPECT_EQ(enter(b, ""), b);
        EXPECT_TRUE(s_history.empty());
        object_free(b);
    }
    {
        // Without its text field the box cannot be read (the field made
        // first, so that none is made for the enter).
        console_capture console;
        t_jbox *b = box("tnplain");
        ASSERT_NE(b, nullptr);
        t_object *field = jbox_get_textfield(&b->b_ob);
        ASSERT_NE(field, nullptr);
        b->b_textfield = nullptr;
        // Sent directly and not through enter(), which would set a text first.
        object_method(b, s("enter"));
        // The field goes back before the box is freed, since this local pointer is otherwise the
        // last one to it.
        b->b_textfield = field;
        EXPECT_EQ(console.texts(), (std::vector<std::string>{"jnewobj_enter: no textfield!"}));
        EXPECT_EQ(p.boxes().front(), b);
        object_free(b);
    }
    for (bool heldbox : {true, false}) {
        // A box or object the message debugger is stopped in stays.
        SCOPED_TRACE(heldbox ? "the box held" : "its object held");
        t_jbox *b = box("tnplain 1");
        ASSERT_NE(b, nullptr);
        object_obex_storelong(b, s("tnmark"), 1);
        t_object *stack = msg_stack_current();
        ASSERT_NE(stack, nullptr);
        // A frame on the message stack that names the box, or the object in it, is what makes it
        // count as in use. Replacing it now would leave the frame with a freed pointer.
        ASSERT_NE(msg_stack_push(stack, heldbox ? &b->b_ob : b->b_firstin, s("bang"), 0, nullptr), nullptr);
        console_capture console;
        t_jbox *after = enter(b, "tnplain 2");
        // The frame is taken off before the checks, so a failed assertion cannot leave it on the
        // stack, and before the box it names is freed.
        message_debug_pop_outlet(stack, nullptr);
        ASSERT_NE(after, nullptr);
        t_atom_long mark = 0;
        // The mark shows that it is still the old box; a new one would not have it.
        EXPECT_EQ(object_obex_lookuplong(after, s("tnmark"), &mark), ERR_NONE);
        ASSERT_EQ(console.texts().size(), 1u);
        EXPECT_EQ(console.texts()[0], "object in use by debugger");
        object_free(after);
    }
}

// An object box cannot host an interface object, so the whole box is replaced by one of that
// class. The name matches in capitals too, and "@hint two words" sets the hint to its first word.
TEST_F(jnewobj_enter_test, a_text_naming_an_interface_class_makes_a_box_of_that_class)
{
    struct row {
        const char *typed;
        std::vector<double> rect; // of the new box: only the place is kept
        const char *hint;
    } rows[] = {
        {"tnui 1 2 @hint hello", {30, 40}, "hello"},
        {"TNUI @hint two words", {30, 40}, "two"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        t_jbox *b = box({{"patching_rect", "30 40 120 22"}, {"text", "tnplain"}, {"hidden", "1"}});
        ASSERT_NE(b, nullptr);
        t_jbox *after = enter(b, r.typed);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(object_classname(after), s("tnui"));
        std::vector<double> rect = box_rect(&after->b_ob);
        // The size is cut off before comparing, because the new class may choose its own.
        rect.resize(2);
        EXPECT_EQ(rect, r.rect);
        EXPECT_EQ(jbox_get_hint(&after->b_ob), s(r.hint));
        EXPECT_EQ(object_attr_getlong(after, s("hidden")), 0) << "the object box's look is not carried over";
        object_free(after);
    }
    // Made by scripting from the box dictionary: its name and place go over.
    t_jbox *made = box({{"patching_rect", "5 6 120 22"}, {"text", "tnui @hint scripted"}, {"varname", "ui"}});
    // The object box made from the dictionary gives way during creation, so the caller gets the
    // interface box straight away and the patcher holds one box, not two.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(object_classname(made), s("tnui"));
    EXPECT_EQ(jbox_get_varname(&made->b_ob), s("ui"));
    EXPECT_EQ(box_rect(&made->b_ob)[0], 5);
    EXPECT_EQ(p.boxes().size(), 1u);
    object_free(made);

    // A paste offset moves the interface box once.
    jpatcher_setoffset(p.patcher(), 100, 0);
    t_jbox *offset = box({{"patching_rect", "5 6 120 22"}, {"text", "tnui"}});
    jpatcher_setoffset(p.patcher(), 0, 0);
    ASSERT_NE(offset, nullptr);
    // 5 plus the offset 100 gives 105. Were the offset applied to the object box and again to its
    // replacement, this would be 205.
    EXPECT_EQ(box_rect(&offset->b_ob)[0], 105);
    object_free(offset);

    // The freed object box is not left bound as the box under construction.
    t_jbox *watched = box({{"text", "tnuiwatch"}});
    ASSERT_NE(watched, nullptr);
    // The variable checked next is null from the start, so it is this class name that shows the
    // watching constructor has run.
    EXPECT_EQ(object_classname(watched), s("tnuiwatch"));
    EXPECT_EQ(s_bound_at_creation, nullptr);
    object_free(watched);
}

// The name "tnmakesui" does not lead to an interface class, so the box learns what it got after
// the object is made. It must not go on trying, because each attempt would give the same result:
// after two it keeps a placeholder.
TEST_F(jnewobj_enter_test, an_interface_object_made_under_another_name_settles_as_a_placeholder)
{
    s_uimade = 0;
    t_jbox *b = box("tnmakesui");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), s("newobj"));
    EXPECT_EQ(hosted_class(b), "jbogus");
    EXPECT_TRUE(jbox_get_bogus(&b->b_ob));
    EXPECT_EQ(s_uimade, 2) << "tried once more, then settled";
    object_free(b);
}

// The number of inlets of a subpatcher's box depends on the inlet boxes inside. Changing a box by
// typing has to update the parent in the same call, without waiting for a save or reload.
TEST_F(jnewobj_enter_test, typing_inlet_in_a_subpatcher_gives_its_box_a_port_at_once)
{
    t_jbox *parent = box("p sub");
    ASSERT_NE(parent, nullptr);
    t_object *sub = parent->b_firstin;
    EXPECT_EQ(jbox_numinlets(parent), 0);
    // Built by hand because box() puts its boxes into the outer patcher, and this one belongs in
    // the subpatcher.
    t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", "tnplain"}, {"patching_rect", "10 10 50 22"}});
    auto *inner = reinterpret_cast<t_jbox *>(newobject_fromdictionary(sub, d));
    object_free(d);
    ASSERT_NE(inner, nullptr);
    jbox_settext(inner, "inlet");
    // From here inner must not be used: the typing has replaced it. The new box is therefore taken
    // from the subpatcher's list.
    object_method(inner, s("enter"));
    t_jpatcher *record = jpatcher_cast(sub);
    ASSERT_EQ(linklist_getsize(record->p_boxes), 1);
    EXPECT_EQ(object_classname(static_cast<t_object *>(linklist_getindex(record->p_boxes, 0))), s("inlet"));
    EXPECT_EQ(jbox_numinlets(parent), 1);
    object_free(parent);
}

// Unlike typing, this message brings no text, so the box has to supply its own. If it holds a
// frozen text, that one wins: a box showing "tnplain 5" made from "tnplain #1" comes back as
// "tnplain #1", with the argument open again.
TEST_F(jnewobj_enter_test, pupdate_rebuilds_the_box_from_its_unreplaced_text)
{
    struct row {
        const char *text;
        const char *frozen; // the text before the patcher's arguments replaced "#1"
        std::string after;
    } rows[] = {
        {"tnplain 1", nullptr, "tnplain 1"},
        {"tnplain 5", "tnplain #1", "tnplain #1"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        t_jbox *b = box(r.text);
        ASSERT_NE(b, nullptr);
        object_obex_storelong(b, s("tnmark"), 1);
        if (r.frozen) {
            // The attribute is added to this one box and not to its class, so the other row runs
            // without it.
            ASSERT_EQ(object_addattr(b, attribute_new("frozen_text", _sym_object, 0, nullptr, nullptr)), ERR_NONE);
            object_attr_setobj(b, _sym_frozen_text, reinterpret_cast<t_object *>(string_new(r.frozen)));
        }
        object_method(b, s("pupdate"));
        std::vector<t_jbox *> boxes = p.boxes();
        ASSERT_EQ(boxes.size(), 1u);
        t_atom_long mark = 0;
        // The mark is missing on the new box. This is what tells a rebuild from no change in the
        // first row, where the text stays the same.
        EXPECT_NE(object_obex_lookuplong(boxes.front(), s("tnmark"), &mark), ERR_NONE) << "a new box";
        EXPECT_EQ(box_text(&boxes.front()->b_ob), r.after);
        object_free(boxes.front());
    }
}

}
