// Box transforms: which transforms a box offers and in what order, the
// dictionary a transform makes, the object box's two standard transforms
// and the controller replacing a box's text or the box itself.
#include "../editing_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/search_path.h"
#include "ui/editing/transforms/box_transforms.h"
#include "ui/newobj/jnewobj.h"
#include "ui/newobj/substitute.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/dictionary.h"
#include "zov/sysmem.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// The hosted objects: plain ones, drawing ones (their names start with
// "vdr.gl.") and their attributes.
struct tf_object {
    // The object header comes first, since the attribute offsets and the casts from t_object count
    // from the start of this struct.
    t_object ob;
    t_atom_long size;
    t_atom_long level;
    t_symbol *tag;
    t_atom_long locked;
    t_atom_long ghost;
    // The lengths of these arrays must match the counts given to attr_offset_array_new in
    // tf_classes; a larger count there would write into the next field.
    double rotatexyz[3];
    double quat[4];
    double rotate[4];
    double bounds[2];
    t_atom_long boundcalc;
};

// Read by tf_canshrink each time the transforms of a box are listed. SetUp turns it on again, so a
// test that clears it does not affect the next one.
bool g_shrink_enabled = true;
bool g_hide_object_transforms = false;

void *tf_new(t_symbol *name, long argc, t_atom *argv)
{
    // The constructor receives the class name as its first argument, so one function serves both
    // hosted classes.
    auto *x = static_cast<tf_object *>(object_alloc(class_findbyname(_sym_box, name)));
    // Hidden on this instance only, before the typed attributes are processed, so "ghost" is
    // already invisible when a transform looks at the object.
    object_attr_setinvisible(x, s("ghost"), 1);
    attr_args_process(x, argc, argv);
    return x;
}

// Answers with a bare box description. The "boxes" and "box" levels around it are added by
// jbox_make_transform_dictionary, and the caller of that function frees the result.
void tf_shrink(t_object *, t_symbol *, t_dictionary **d)
{
    *d = dictionary_new();
    dictionary_appendsym(*d, s("zovclass"), s("newobj"));
    dictionary_appendstring(*d, s("text"), "shrunk");
}

void tf_canshrink(t_object *, t_symbol *, long *enable)
{
    *enable = g_shrink_enabled ? 1 : 0;
}

// Leaves the result pointer as it was, which is how a transform says that it has nothing to offer.
void tf_none(t_object *, t_symbol *, t_dictionary **) {}

t_class *tf_class(const char *name)
{
    // The variable argument list has to match the signature of tf_new, which takes a symbol, a
    // count and atoms.
    t_class *c = class_new(name, fn_cast<method>(tf_new), nullptr, sizeof(tf_object), nullptr, ATOM_VARARGS, 0);
    class_addattr(c, attr_offset_new("size", _sym_long, 0, nullptr, nullptr, offsetof(tf_object, size)));
    class_addattr(c, attr_offset_new("level", _sym_long, 0, nullptr, nullptr, offsetof(tf_object, level)));
    class_addattr(c, attr_offset_new("tag", _sym_symbol, 0, nullptr, nullptr, offsetof(tf_object, tag)));
    // The flag bars setting by the user, but code can still set the value through set_atoms. The
    // transform has to leave such an attribute out even when it was changed.
    class_addattr(c, attr_offset_new("locked", _sym_long, ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     offsetof(tf_object, locked)));
    class_addattr(c, attr_offset_new("ghost", _sym_long, 0, nullptr, nullptr, offsetof(tf_object, ghost)));
    return c;
}

void tf_classes()
{
    // All the tests share one process and each SetUp comes here, so the guard keeps the two
    // classes from being registered again.
    static bool done = false;
    if (done)
        return;
    done = true;
    t_class *plain = tf_class("tfobj");
    // The enabler is given by name and found as a method of the class, so "tf_canshrink" must also
    // be added, as the next line does. A transform without an enabler, like "tf_none", is offered
    // unconditionally.
    class_addtransform(plain, fn_cast<method>(tf_shrink), "tf_shrink", "tf_canshrink", "Shrink It", nullptr);
    class_addmethod(plain, fn_cast<method>(tf_canshrink), "tf_canshrink", ATOM_PRIVATE, 0);
    class_addtransform(plain, fn_cast<method>(tf_none), "tf_none", nullptr, "Nothing", nullptr);
    // A method with a transform but no label is never offered.
    class_addtransform(plain, fn_cast<method>(tf_shrink), "tf_unlabelled", nullptr, nullptr, "x");
    class_register(_sym_box, plain);

    // The "vdr.gl." prefix marks this class as a drawing object, and the rules for rotation and
    // bounds apply to it.
    t_class *shape = tf_class("vdr.gl.tfshape");
    class_addattr(shape, attr_offset_array_new("rotatexyz", _sym_float64, 3, 0, nullptr, nullptr, 0,
                                               offsetof(tf_object, rotatexyz)));
    class_addattr(shape, attr_offset_array_new("quat", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(tf_object, quat)));
    class_addattr(shape, attr_offset_array_new("rotate", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(tf_object, rotate)));
    class_addattr(shape, attr_offset_array_new("bounds", _sym_float64, 2, 0, nullptr, nullptr, 0,
                                               offsetof(tf_object, bounds)));
    class_addattr(shape, attr_offset_new("boundcalc", _sym_long, 0, nullptr, nullptr, offsetof(tf_object, boundcalc)));
    class_register(_sym_box, shape);
}

void set_atoms(t_object *o, const char *name, const char *text)
{
    // A zero count and a null pointer ask atom_setparse to allocate the atoms, so they are freed
    // here once the attribute is set. For example "0. 0. 90." becomes three float atoms.
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    object_attr_setvalueof(o, s(name), ac, av);
    sysmem_freeptr(av);
}

// The "box" dictionary inside a transform dictionary, or null.
t_dictionary *inner_box(t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    // The expected shape is { "boxes" : [ { "box" : { ... } } ] }, with exactly one entry that is
    // an object. The result still belongs to the outer dictionary and is gone once that is freed.
    if (!d || dictionary_getatoms(d, s("boxes"), &ac, &av) != ERR_NONE || ac != 1 || atom_gettype(av) != ATOM_OBJECT)
        return nullptr;
    t_object *box = nullptr;
    dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(av)), s("box"), &box);
    return reinterpret_cast<t_dictionary *>(box);
}

class box_transforms : public editing_test {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since registering classes needs a running kernel. The
        // object box class and the hosted classes must both exist before a test makes a box.
        editing_test::SetUp();
        jnewobj_initclass();
        tf_classes();
        // The class defaults say what "changed" means; read once found.
        static temp_folder defaults;
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the search path leads to it. The folder is static, so it outlives the
        // single test that first reads it.
        std::ofstream(defaults / "transform-defaults.json")
            << "{ \"tfobj\" : { \"size\" : [ 0 ], \"level\" : [ 0 ] }, \"vdr.gl.tfshape\" : { \"size\" : [ 0 ], "
               "\"level\" : [ 0 ], \"rotatexyz\" : [ 0.0, 0.0, 0.0 ], \"rotate\" : [ 0.0, 0.0, 0.0, 0.0 ], "
               "\"quat\" : [ 0.0, 0.0, 0.0, 0.0 ], \"bounds\" : [ 0.0, 0.0 ], \"boundcalc\" : [ 0 ] } }";
        search_path_set({defaults.path()});
        g_shrink_enabled = true;
        g_hide_object_transforms = false;
    }

    t_object *box(const char *text)
    {
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"}, {"text", text}});
        t_object *b = newobject_fromdictionary(patcher(), d);
        // The box keeps no claim on the dictionary it was made from, so it is freed here even when
        // no box came back.
        object_free(d);
        EXPECT_NE(b, nullptr) << text;
        return b;
    }

    static std::vector<std::string> offered(t_object *b)
    {
        long count = 0;
        t_symbol **names = nullptr, **labels = nullptr;
        // The names and labels come back as two parallel arrays, where entry i of one belongs to
        // entry i of the other. The caller frees the arrays but not the symbols in them.
        jbox_get_transforms(b, &count, &names, &labels);
        std::vector<std::string> out;
        for (long i = 0; i < count; ++i)
            out.push_back(std::string(names[i]->s_name) + "=" + labels[i]->s_name);
        // The zero the count starts with covers a call that writes nothing; both pointers are then
        // still null.
        if (count) {
            sysmem_freeptr(names);
            sysmem_freeptr(labels);
        }
        return out;
    }

    // The text "Changed Attributes to Arguments" makes, "(none)" without a
    // dictionary and "(no text)" for one without "text".
    static std::string changed_text(t_object *b)
    {
        t_dictionary *d = nullptr;
        jbox_make_transform_dictionary(b, s("transform_changedattrs"), &d);
        t_dictionary *inner = inner_box(d);
        if (!inner) {
            // A dictionary may exist without the expected box inside, so it is freed on this path
            // too.
            if (d)
                object_free(d);
            return "(none)";
        }
        t_symbol *cls = nullptr;
        dictionary_getsym(inner, s("zovclass"), &cls);
        EXPECT_EQ(cls, s("newobj"));
        const char *text = nullptr;
        // The text points into the dictionary, so it is copied into a string before the dictionary
        // is freed.
        std::string out = dictionary_getstring(inner, s("text"), &text) == ERR_NONE && text ? text : "(no text)";
        object_free(d);
        return out;
    }
};

TEST_F(box_transforms, the_object_class_transforms_come_before_the_box_class_ones_and_enablers_filter_them)
{
    t_object *b = box("tfobj 5");
    const std::vector<std::string> all = {"tf_shrink=Shrink It", "tf_none=Nothing",
                                          "transform_changedattrs=Changed Attributes to Arguments"};
    // Three transforms are expected: two from the hosted class and one from the box class. The
    // size is asserted first because the iterators below step two entries in.
    std::vector<std::string> got = offered(b);
    // Method-table order within each class; the object's class first.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), std::vector<std::string>(all.begin() + 2, all.end()));
    // The first two are accepted in either order, so each is searched for among them, while the
    // box class's transform must be third.
    EXPECT_TRUE(std::find(got.begin(), got.begin() + 2, all[0]) != got.begin() + 2);
    EXPECT_TRUE(std::find(got.begin(), got.begin() + 2, all[1]) != got.begin() + 2);

    // Only the transform with an enabler drops out. The enabler is asked again on each listing, so
    // the same box gives a shorter list without being made anew.
    g_shrink_enabled = false;
    got = offered(b);
    EXPECT_EQ(got, (std::vector<std::string>{"tf_none=Nothing", all[2]}));
}

TEST_F(box_transforms, a_definition_name_offers_the_conversion_and_no_box_offers_nothing)
{
    const char *def = "tfobj 7 @size 2";
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, def);
    // From here on "tfdef" stands for "tfobj 7 @size 2", and a box typed with that name offers the
    // conversion. A box that names its class directly does not.
    substitute_set(s("tfdef"), ac, av, 0);
    sysmem_freeptr(av);
    std::vector<std::string> got = offered(box("tfdef"));
    EXPECT_NE(std::find(got.begin(), got.end(), "transform_convertmfi=Convert Define to Arguments"), got.end());
    got = offered(box("tfobj"));
    EXPECT_EQ(std::find(got.begin(), got.end(), "transform_convertmfi=Convert Define to Arguments"), got.end());

    // An unlikely start value shows that a null box leaves the count unwritten. Callers therefore
    // have to initialise it, as offered() does.
    long count = -7;
    jbox_get_transforms(nullptr, &count, nullptr, nullptr);
    EXPECT_EQ(count, -7);
}

TEST_F(box_transforms, running_a_transform_wraps_its_box_and_one_that_answers_nothing_leaves_the_result_unset)
{
    t_object *b = box("tfobj");
    t_dictionary *d = nullptr;
    jbox_make_transform_dictionary(b, s("tf_shrink"), &d);
    t_dictionary *inner = inner_box(d);
    ASSERT_NE(inner, nullptr);
    const char *text = nullptr;
    dictionary_getstring(inner, s("text"), &text);
    EXPECT_STREQ(text, "shrunk");
    object_free(d);

    // The old dictionary is freed, so the pointer is cleared before reuse. It stays null both for
    // a transform that answers nothing and for a name the box does not know.
    d = nullptr;
    jbox_make_transform_dictionary(b, s("tf_none"), &d);
    EXPECT_EQ(d, nullptr);
    jbox_make_transform_dictionary(b, s("no_such_transform"), &d);
    EXPECT_EQ(d, nullptr);
}

TEST_F(box_transforms, changed_attributes_join_the_typed_ones_and_untouched_ones_stay_out)
{
    struct row {
        const char *text;
        std::vector<std::pair<const char *, const char *>> set; // after creation
        const char *expected;
    };
    // In the first row "tfobj 5 @size 3" is kept as typed and "@level 2" is added, since 2 differs
    // from the default of 0. In the last row "@size" was typed without a value and is dropped,
    // which leaves only the changed "level".
    const row rows[] = {
        // The typed argument, then the typed attribute, then the changed one.
        {"tfobj 5 @size 3", {{"level", "2"}}, "tfobj 5 @size 3 @level 2"},
        // A typed attribute changed since takes its current value.
        {"tfobj 5 @size 3", {{"size", "8"}}, "tfobj 5 @size 8"},
        // Nothing changed: the text stays as typed.
        {"tfobj 5", {}, "tfobj 5"},
        // An empty symbol is never written; neither are attributes the user
        // may not set or cannot see.
        {"tfobj", {{"tag", "\"\""}, {"locked", "1"}, {"ghost", "1"}}, "tfobj"},
        // After a trailing blank the first attribute needs no blank.
        {"tfobj 5 ", {{"level", "4"}}, "tfobj 5 @level 4"},
        {"tfobj @size", {{"level", "1"}}, "tfobj @level 1"},
    };
    for (const row &r : rows) {
        t_object *b = box(r.text);
        t_object *o = jbox_get_object(b);
        ASSERT_NE(o, nullptr) << r.text;
        // The values are set on the hosted object and not in the box's text, so only the transform
        // can bring the two together.
        for (const auto &[name, value] : r.set)
            set_atoms(o, name, value);
        EXPECT_EQ(changed_text(b), r.expected) << r.text;
    }
}

TEST_F(box_transforms, a_drawing_object_writes_its_rotation_once_and_never_its_bounds)
{
    t_object *b = box("vdr.gl.tfshape @rotatexyz 1 2 3");
    t_object *o = jbox_get_object(b);
    ASSERT_NE(o, nullptr);
    // All three forms of rotation now differ from their defaults, and so do the bounds. Only the
    // typed "rotatexyz" is written, with its current value 0. 0. 90. in place of the typed 1 2 3.
    set_atoms(o, "quat", "0. 0. 0.7 0.7");
    set_atoms(o, "rotate", "90. 0. 0. 1.");
    set_atoms(o, "rotatexyz", "0. 0. 90.");
    set_atoms(o, "bounds", "1. 2.");
    set_atoms(o, "boundcalc", "1");
    EXPECT_EQ(changed_text(b), "vdr.gl.tfshape @rotatexyz 0. 0. 90.");

    // Without a typed or changed "rotatexyz" no rotation is written.
    t_object *b2 = box("vdr.gl.tfshape");
    // The changed "quat" alone is not enough: it is left out and the text stays the bare class
    // name.
    set_atoms(jbox_get_object(b2), "quat", "0. 0. 0.7 0.7");
    EXPECT_EQ(changed_text(b2), "vdr.gl.tfshape");
}

TEST_F(box_transforms, converting_a_definition_spells_it_out_and_posts_each_atom)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "tfobj 7 @size 2");
    substitute_set(s("tfdef2"), ac, av, 0);
    sysmem_freeptr(av);
    t_object *b = box("tfdef2");
    // The capture starts after the box exists, so messages from its creation are not counted.
    console_capture console;
    t_dictionary *d = nullptr;
    jbox_make_transform_dictionary(b, s("transform_convertmfi"), &d);
    t_dictionary *inner = inner_box(d);
    ASSERT_NE(inner, nullptr);
    const char *text = nullptr;
    // The string below is built straight from this pointer, so a missing text must end the test
    // here.
    ASSERT_EQ(dictionary_getstring(inner, s("text"), &text), ERR_NONE);
    EXPECT_EQ(std::string(text), "tfobj 7 @size 2");
    // One post for each atom of the definition: "tfobj", "7", "@size" and "2".
    EXPECT_EQ(console.size(), 4u);
    object_free(d);
}

TEST_F(box_transforms, the_controller_sets_the_changed_text_in_place_as_one_undoable_step)
{
    t_object *b = box("tfobj 5");
    set_atoms(jbox_get_object(b), "level", "3");
    EXPECT_NE(jpatchercontroller_transformobject(controller(), b, s("transform_changedattrs")), -1);
    const char *now = static_cast<const char *>(object_method(jbox_get_textfield(b), s("getptr")));
    EXPECT_STREQ(now, "tfobj 5 @level 3");
    // A single undo brings the typed text back, so the change counts as one step. The pointer is
    // fetched again afterwards, because the text field may hold its text elsewhere by then.
    jpatchercontroller_undo(controller());
    now = static_cast<const char *>(object_method(jbox_get_textfield(b), s("getptr")));
    EXPECT_STREQ(now, "tfobj 5");

    // A transform without a result reports -1 to the caller.
    EXPECT_EQ(jpatchercontroller_transformobject(controller(), b, s("tf_none")), -1);
}

// The changed text fits the box's width only when the box shows its text
// on one line: a box the user made narrow keeps its width.
TEST_F(box_transforms, the_changed_text_fits_the_width_of_a_one_line_box_only)
{
    struct row {
        double width;
        bool keeps;
    };
    // At 300 the short text "tfobj 5" stays on one line and the box is fitted to the new text. At
    // 30 it does not fit on one line, so the box must still be exactly 30 wide afterwards.
    for (const row &r : {row{300, false}, row{30, true}}) {
        SCOPED_TRACE(r.width);
        t_dictionary *d = box_dictionary({{"zovclass", "newobj"},
                                          {"text", "tfobj 5"},
                                          {"patching_rect", "10 10 " + std::to_string(r.width) + " 40"}});
        t_object *b = newobject_fromdictionary(patcher(), d);
        object_free(d);
        ASSERT_NE(b, nullptr);
        set_atoms(jbox_get_object(b), "level", "3");
        ASSERT_NE(jpatchercontroller_transformobject(controller(), b, s("transform_changedattrs")), -1);
        t_rect now{};
        jbox_get_patching_rect(b, &now);
        if (r.keeps)
            EXPECT_EQ(now.width, r.width);
        else
            EXPECT_NE(now.width, r.width);
    }
}

TEST_F(box_transforms, the_controller_replaces_the_box_for_other_transforms)
{
    t_object *b = box("tfobj 5");
    const size_t before = fixture->boxes().size();
    // The transform may take b out of the patcher, so b is not used after this. The result is
    // looked for among the boxes that the fixture lists now.
    jpatchercontroller_transformobject(controller(), b, s("tf_shrink"));
    std::vector<std::string> texts;
    for (t_jbox *x : fixture->boxes())
        if (const char *t = static_cast<const char *>(object_method(jbox_get_textfield(&x->b_ob), s("getptr"))))
            texts.push_back(t);
    // An unchanged count together with the new text means that one box went and one came, not that
    // a second was added.
    EXPECT_EQ(fixture->boxes().size(), before);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "shrunk"), texts.end());
}

}
