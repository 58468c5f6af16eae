// Code boxes without views: their font, saving, compiling and error list.
#include "ui/text/codebox.h"
#include "ui/text/jed_window.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/refpage_lookup.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jed.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textfile.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_hooks.h"
#include "zov/jbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;

struct compiler {
    t_object ob;
    // Stays at 1 in the compile test although "compile" is sent twice, since the first is sent
    // before there is a target.
    long compiles;
};

void compiler_compile(compiler *x)
{
    ++x->compiles;
}

// A class a code box wraps: it keeps the text it is given and hands it back.
struct wrapped_record {
    // The header comes first, which lets the tests cast the box's wrapped pointer to this record.
    t_object ob;
    // Has to be noted during creation, because the box puts the old binding back afterwards.
    t_object *bound_at_creation;
    // Held by pointer because object_alloc runs no C++ constructors; wrapped_new creates the
    // string and wrapped_free deletes it.
    std::string *text;
    // Counts deliveries, so a test can tell whether the box sent text back after reading it.
    long settexts;
};

// Looks its class up by name on the first call and keeps the pointer, so SetUpTestSuite must have
// registered it before any box wraps it.
void *wrapped_new(t_symbol *, long, t_atom *)
{
    static t_class *k = nullptr;
    if (!k)
        k = class_findbyname(gensym("box"), gensym("codeboxtestwrapped"));
    auto *x = static_cast<wrapped_record *>(object_alloc(k));
    x->bound_at_creation = static_cast<t_object *>(gensym("#B")->s_thing);
    x->text = new std::string;
    return x;
}

void wrapped_free(wrapped_record *x)
{
    // Only the string is freed here; the record's memory belongs to the object system.
    delete x->text;
}

// Null counts as empty text, since a std::string must not be assigned a null pointer.
void wrapped_settext(wrapped_record *x, const char *text)
{
    *x->text = text ? text : "";
    ++x->settexts;
}

// The size includes the closing zero: for "first" it is 6, and c_str() supplies that sixth byte to
// the copy. The buffer is new on each call and is left to the caller.
t_zov_err wrapped_gettext(wrapped_record *x, long *size, char **text)
{
    *size = static_cast<long>(x->text->size()) + 1;
    *text = static_cast<char *>(sysmem_newptr(*size));
    std::memcpy(*text, x->text->c_str(), static_cast<size_t>(*size));
    return 0;
}

// Writes one key that must reach the box's saved dictionary and one, "textfile", that the box must
// keep out of it.
void wrapped_appendtodictionary(wrapped_record *, t_dictionary *d)
{
    dictionary_appendlong(d, gensym("wrappedsaved"), 1);
    dictionary_appendsym(d, gensym("textfile"), gensym("stale"));
}

// A wrapped class that keeps its text in a text document (its "textfile"
// attribute) and has an inlet and an outlet of its own.
struct documented_record {
    t_object ob;
    // The box reaches the document through the attribute of the same name, as this class has no
    // "settext" or "gettext".
    t_object *textfile;
    void *outlet;
};

void *documented_new(t_symbol *, long, t_atom *)
{
    // Only allocates the object; the document, inlet and outlet have to be added before the box
    // gets the pointer and takes over its ports.
    auto *x = static_cast<documented_record *>(
        object_alloc(class_findbyname(gensym("box"), gensym("codeboxtestdocumented"))));
    x->textfile = textfile_new(&x->ob, nullptr, gensym(".js"), nullptr, nullptr, 0);
    // Adds an inlet numbered 1 beside the object's own first inlet, so the box should show two,
    // and one outlet from the next line.
    proxy_new(x, 1, nullptr);
    x->outlet = outlet_new(x, nullptr);
    return x;
}

void documented_free(documented_record *x)
{
    if (x->textfile)
        object_free(x->textfile);
}

// Unlike the fixture for views, this one can hold several boxes at once: make adds each to a list,
// and TearDown frees whatever is still on it.
class codebox_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The kernel has to be up before any class is made or registered.
        zov_test::kernel_init();
        jed_initclass();
        // Registered under "box", where wrapped_new looks it up and where a box can find it by its
        // wrapped_class name.
        t_class *c = class_new("codeboxtestwrapped", fn_cast<method>(wrapped_new), fn_cast<method>(wrapped_free),
                               sizeof(wrapped_record), nullptr, ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(wrapped_settext), "settext", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(wrapped_gettext), "gettext", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(wrapped_appendtodictionary), "appendtodictionary", ATOM_PRIVATE, 0);
        class_register(gensym("box"), c);
        // Needed before any documented object is made, because its constructor creates a text
        // document.
        textfile_initclass();
        t_class *d = class_new("codeboxtestdocumented", fn_cast<method>(documented_new),
                               fn_cast<method>(documented_free), sizeof(documented_record), nullptr, ATOM_VARARGS, 0);
        // Publishes the pointer itself, so whoever reads the attribute gets the live document
        // rather than its text.
        class_addattr(d, attr_offset_new("textfile", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(documented_record, textfile)));
        class_register(gensym("box"), d);
    }
    t_codebox *make(const char *cls, const std::vector<std::pair<std::string, std::string>> &entries = {})
    {
        // As a patcher loads it: one dictionary naming its patcher.
        t_dictionary *d = box_dictionary(entries);
        // By reference, so that freeing the dictionary does not free the patcher shared by all
        // boxes of the test.
        dictionary_appendobject_flags(d, gensym("#P"), p.patcher(), CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *x = static_cast<t_codebox *>(object_new_typed(gensym("box"), gensym(cls), 1, &a));
        object_free(d);
        // A box that could not be made is returned as null and never listed, so TearDown needs no
        // check.
        if (x)
            made.push_back(&x->box.b_ob);
        return x;
    }
    // The keys "jsave" writes, with their values as text.
    static std::vector<std::string> saved(t_codebox *x)
    {
        t_dictionary *d = dictionary_new();
        object_method(x, gensym("jsave"), d);
        long n = 0;
        t_symbol **keys = nullptr;
        // The keys come in the order they were written, which lets the saving test compare whole
        // lists.
        dictionary_getkeys_ordered(d, &n, &keys);
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i) {
            t_atom a;
            dictionary_getatom(d, keys[i], &a);
            const char *text = nullptr;
            // Integers are written out as numbers, such as "margin=6", and the rest is tried as a
            // string. A key whose value is neither is left out of the result.
            if (atom_gettype(&a) == ATOM_LONG)
                out.push_back(std::string(keys[i]->s_name) + "=" + std::to_string(atom_getlong(&a)));
            else if (dictionary_getstring(d, keys[i], &text) == 0)
                out.push_back(std::string(keys[i]->s_name) + "=" + text);
        }
        dictionary_freekeys(d, n, keys);
        object_free(d);
        return out;
    }

    // Runs before the fixture's members are destroyed, so the boxes go while their patcher still
    // exists.
    void TearDown() override
    {
        for (t_object *x : made)
            object_free(x);
    }

    zov_test::patcher_fixture p;
    // Owning pointers: a test that frees a box itself must first take it off this list.
    std::vector<t_object *> made;
};

TEST_F(codebox_test, both_classes_answer_their_caption)
{
    for (auto [cls, caption] : {std::pair{"codebox", "CodeBox"}, std::pair{"codebox~", "CodeBox~"}}) {
        SCOPED_TRACE(cls);
        t_codebox *x = make(cls);
        ASSERT_NE(x, nullptr);
        // Equal names share one symbol, so comparing the pointers compares the captions.
        EXPECT_EQ(object_method(x, gensym("getcaption")), gensym(caption));
        EXPECT_EQ(x->syntax, gensym(".js"));
        EXPECT_EQ(x->embed, 1);
        EXPECT_EQ(x->linenumbers, 1);
    }
}

// The upper limit itself is allowed: 256 is kept, while 300 and 0 both fall back to 12.
TEST_F(codebox_test, font_sizes_outside_the_range_take_the_editors_size)
{
    const struct {
        const char *size;
        double expected;
    } cases[] = {{"0", 12}, {"300", 12}, {"256", 256}, {"20", 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        t_codebox *x = make("codebox", {{"fontsize", c.size}});
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_attr_getfloat(x, gensym("fontsize")), c.expected);
    }
}

// Whole lists are compared, so an extra key or a changed order fails as well. With embed at 0 the
// code is left out, but "embed=0" is written because the default is 1. Line numbers are also on by
// default and are saved only when off.
TEST_F(codebox_test, saving_writes_only_what_differs_from_the_defaults)
{
    const struct {
        const char *name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::vector<std::string> saved;
    } cases[] = {
        {"defaults", {{"code", "post(1)"}}, {"code=post(1)"}},
        {"no code", {}, {}},
        {"not embedded", {{"code", "x"}, {"embed", "0"}}, {"embed=0"}},
        {"everything changed",
         {{"code", "x"}, {"editlocked", "1"}, {"linenumbers", "0"}, {"margin", "6"}, {"linenumberwidth", "30"}},
         {"code=x", "editlocked=1", "linenumbers=0", "margin=6", "linenumberwidth=30"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t_codebox *x = make("codebox", c.entries);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(saved(x), c.saved);
    }
}

TEST_F(codebox_test, compile_goes_to_the_compile_target_and_errors_are_kept)
{
    // Built once, since the class stays registered after the test ends.
    static t_class *k = [] {
        t_class *c = class_new("codeboxtestcompiler", nullptr, nullptr, sizeof(compiler), nullptr, 0);
        class_addmethod(c, fn_cast<method>(compiler_compile), "compile", 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *target = static_cast<compiler *>(object_alloc(k));
    t_codebox *x = make("codebox");
    // Sent with no target set; the box has to take it without harm, and the count of 1 below
    // belongs to the second message alone.
    object_method(x, gensym("compile"));
    x->compileTarget = &target->ob;
    object_method(x, gensym("compile"));
    EXPECT_EQ(target->compiles, 1);
    // The target is freed at the end of the test but the box only in TearDown, so the pointer must
    // not outlast the target.
    x->compileTarget = nullptr;

    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("line"), 3);
    t_atom a, rv;
    atom_setobj(&a, d);
    object_method_typed(x, gensym("seterror"), 1, &a, &rv);
    // The same dictionary again: equal errors are not merged, so the list grows to two.
    object_method_typed(x, gensym("seterror"), 1, &a, &rv);
    object_free(d);
    EXPECT_EQ(linklist_getsize(x->annotations), 2) << "copies, kept after the caller frees its dictionary";
    object_method_typed(x, gensym("clearerrors"), 0, nullptr, &rv);
    EXPECT_EQ(linklist_getsize(x->annotations), 0);
    // Freed by the test itself, because the made list holds only boxes.
    object_free(target);
}

// The face works as two bits: 1 is the weight and 2 the slant. Face 2 gives slant 1 and weight 0,
// and face 3 gives both.
TEST_F(codebox_test, font_slant_and_weight_follow_the_font_face)
{
    t_codebox *x = make("codebox");
    const struct {
        long face, slant, weight;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.face);
        object_attr_setchar(x, gensym("fontface"), static_cast<char>(c.face));
        EXPECT_EQ(jbox_get_font_slant(&x->box.b_ob), c.slant);
        EXPECT_EQ(jbox_get_font_weight(&x->box.b_ob), c.weight);
    }
}

TEST_F(codebox_test, a_wrapped_object_gets_the_code_and_gives_its_text_back)
{
    EXPECT_EQ(make("codebox", {{"wrapped_class", "nosuchclassanywhere"}})->wrapped, nullptr)
        << "a class that does not exist leaves a plain code box";

    // The text is loaded together with the class name, so the wrapped object should hold it
    // without any "compile" sent by the test.
    t_codebox *x = make("codebox", {{"code", "first"}, {"wrapped_class", "codeboxtestwrapped"}});
    ASSERT_NE(x, nullptr);
    auto *w = reinterpret_cast<wrapped_record *>(x->wrapped);
    ASSERT_NE(w, nullptr);
    // Reads the value noted in the constructor; by now the symbol no longer points to the box, as
    // the next check shows.
    EXPECT_EQ(w->bound_at_creation, &x->box.b_ob) << "\"#B\" names the code box while it is made";
    EXPECT_NE(gensym("#B")->s_thing, static_cast<void *>(x)) << "and the binding is restored";
    EXPECT_EQ(x->box.b_firstin, x->wrapped);
    EXPECT_EQ(*w->text, "first") << "made, then compiled";
    // The wrapped object writes into this buffer. It must answer with the box's name and not its
    // own class name, so that help opens for the code box.
    char help[256] = "";
    object_method(x->wrapped, gensym("helpname"), help);
    EXPECT_STREQ(help, "codebox");
    EXPECT_EQ(zov_test::refpage_through_lookup(x->wrapped), "codebox");

    *w->text = "changed by the object";
    // Creation has already delivered text, so only a change from this count would show that
    // something was sent back.
    const long before = w->settexts;
    object_notify(x->wrapped, gensym("text_modified"), nullptr);
    // The box puts the re-read on the low priority queue, so the queue has to run before its code
    // is compared.
    zov_test::pump_low_priority_queue();
    EXPECT_STREQ(x->code, "changed by the object");
    EXPECT_EQ(w->settexts, before) << "the re-read does not feed back";

    const std::vector<std::string> keys = saved(x);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "wrappedsaved=1"), keys.end());
    // rfind with position 0 looks only at the start of the entry, so it catches "textfile=stale"
    // and any other value of that key.
    for (const std::string &k : keys)
        EXPECT_NE(k.rfind("textfile", 0), 0u) << k;
}

// Attributes have attributes of their own, such as label, style and default, and these belong to
// the class; the box is made only to reach its class.
TEST_F(codebox_test, attributes_carry_their_labels_styles_and_defaults)
{
    t_codebox *x = make("codebox");
    t_class *c = object_class(x);
    const struct {
        const char *attr, *what, *text;
    } cases[] = {
        {"margin", "label", "Side Margin"},
        {"linenumberwidth", "label", "Line Number Width"},
        {"editlocked", "style", "onoff"},
        {"linenumbers", "label", "Show Line Numbers"},
        {"embed", "label", "Save Contents with Patcher"},
        {"textcolor", "category", "Color"},
        {"bgcolor", "legacydefault", "0.490196 0.498039 0.517647 1"},
        {"patching_rect", "default", "0 0 340 200"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.attr) + " " + k.what);
        long ac = 0;
        t_atom *av = nullptr;
        // Starting from a zero count and a null pointer, the call allocates the atoms, and the
        // loop body frees them once they are turned into text.
        ASSERT_EQ(class_attr_attr_getvalueof(c, gensym(k.attr), gensym(k.what), &ac, &av), 0);
        std::string text;
        // Joins the values with single spaces, with none before the first. %g drops trailing
        // zeros, so a rectangle reads "0 0 340 200" and a full alpha reads "1".
        for (long i = 0; i < ac; ++i) {
            char buf[64];
            if (atom_gettype(av + i) == ATOM_SYMBOL)
                std::snprintf(buf, sizeof buf, "%s", atom_getsym(av + i)->s_name);
            else
                std::snprintf(buf, sizeof buf, "%g", atom_getfloat(av + i));
            text += (i ? " " : "") + std::string(buf);
        }
        sysmem_freeptr(av);
        EXPECT_EQ(text, k.text);
    }
}

// The same round trip as for the class with "settext" and "gettext", but here both directions go
// through the text document.
TEST_F(codebox_test, a_wrapped_text_document_takes_and_gives_the_code)
{
    t_codebox *x = make("codebox", {{"code", "first"}, {"wrapped_class", "codeboxtestdocumented"}});
    ASSERT_NE(x, nullptr);
    auto *w = reinterpret_cast<documented_record *>(x->wrapped);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->textfile, nullptr);
    EXPECT_STREQ(textfile_gettext(w->textfile), "first") << "compiled at creation into the document";

    textfile_settext(w->textfile, "changed in the document");
    // The test sends the notice on the wrapped object's behalf; the box listens to that object,
    // and the notice carries no text, so the box has to fetch it.
    object_notify(x->wrapped, gensym("text_modified"), nullptr);
    zov_test::pump_low_priority_queue();
    EXPECT_STREQ(x->code, "changed in the document") << "re-read from the document";
}

// The box shows the wrapped object's inlets and outlets; they go with the
// wrapped object, and the box does not free them a second time.
TEST_F(codebox_test, shows_the_wrapped_objects_ports_and_lets_them_go_with_it)
{
    t_codebox *x = make("codebox", {{"wrapped_class", "codeboxtestdocumented"}});
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->wrapped, nullptr);
    EXPECT_EQ(jbox_numoutlets(&x->box), 1);
    // Two is the object's own first inlet plus the one added in documented_new.
    EXPECT_EQ(jbox_numinlets(&x->box), 2);
    EXPECT_EQ(x->box.b_ob.o_outlet, x->wrapped->o_outlet) << "the box holds the wrapped object's list";
    // Taken off the list before the box is freed here, or TearDown would free it again.
    made.erase(std::find(made.begin(), made.end(), &x->box.b_ob));
    object_free(x); // under the address checker a second free would stop here
}

TEST_F(codebox_test, its_colours_come_from_the_style_and_the_text_from_the_inverse_colour)
{
    t_codebox *x = make("codebox");
    ASSERT_NE(x, nullptr);
    for (const char *colour : {"textcolor", "bgcolor"})
        EXPECT_TRUE(object_attr_isstyleattr(&x->box.b_ob, gensym(colour))) << colour;
    // The box's textcolor follows a style colour of another name, and the next line checks the
    // same link backwards. For bgcolor there is no such mapping, so the answer is null.
    EXPECT_EQ(object_attr_stylemapname(&x->box.b_ob, gensym("textcolor")), gensym("textcolor_inverse"));
    EXPECT_EQ(object_attr_attrname_forstylemap(&x->box.b_ob, gensym("textcolor_inverse")), gensym("textcolor"));
    EXPECT_EQ(object_attr_stylemapname(&x->box.b_ob, gensym("bgcolor")), nullptr);
    // A colour set on the box is the box's own.
    t_atom rgba[4];
    // Red, green and blue become 0.25 and alpha, at index 3, becomes 1. Both values are exact in
    // binary, so the comparisons below need no tolerance.
    for (int i = 0; i < 4; ++i)
        atom_setfloat(rgba + i, i == 3 ? 1.0 : 0.25);
    object_attr_setvalueof(&x->box.b_ob, gensym("textcolor"), 4, rgba);
    EXPECT_EQ(x->textcolor[0], 0.25);
    EXPECT_EQ(x->textcolor[3], 1.0);
}

}
