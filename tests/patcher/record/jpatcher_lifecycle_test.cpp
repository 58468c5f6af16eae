// Construction, ids, freeing and the attributes of patchers.
#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_prototypes.h"
#include "patcher/record/jpatcher_views.h"

#include "patcher/documents/loadbang_queue.h"
#include "patcher/styles/objectdefaults.h"
#include "support/builtin_tables.h"
#include "support/console_capture.h"
#include "support/document_load.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Builds patchers directly through object_new_typed or inside the document and patcher fixtures,
// then checks record fields, attributes and console text through construction, use and freeing.
// The test fixture prepares the box class and the patcher class first. Patchers made by
// new_patcher are freed by hand, while patcher_fixture looks after its own. Several tests touch
// state that outlives a patcher, such as the #P binding, the preferences interface, the defaults
// registry and the s_made log, so they put it back or clear it around their checks.
extern "C" void jpatcher_initdefaults(t_jpatcher *x);

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// The arguments choose the kind of construction: none gives an empty patcher, one dictionary atom
// a patcher read from it, and four numbers an old-format one. The caller frees the result.
t_jpatcher *new_patcher(long ac = 0, t_atom *av = nullptr)
{
    return static_cast<t_jpatcher *>(object_new_typed(_sym_nobox, s("jpatcher"), ac, av));
}

// The scheduler is stored in the patcher's obex under "#S". The lookup's error code is dropped, so
// callers tell a missing scheduler by the null that sched starts with.
t_object *own_scheduler(t_jpatcher *x)
{
    t_object *sched = nullptr;
    object_obex_lookup(x, s("#S"), &sched);
    return sched;
}

class jpatcher_lifecycle_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs again for every test of this fixture in the same process, so both calls must
        // cope with classes that already exist.
        zov_test::test_box_class("lifebox", JBOX_DRAWFIRSTIN, 1, 1);
        zov_patcher_init();
    }
};

TEST_F(jpatcher_lifecycle_test, ids_count_up_and_resolve_until_the_free)
{
    t_jpatcher *a = new_patcher();
    t_jpatcher *b = new_patcher();
    // The digits of an id follow four leading characters, which + 4 skips. std::stol throws if no
    // number starts there, so a changed id format fails the test at this line.
    long na = std::stol(a->p_patcherid->s_name + 4), nb = std::stol(b->p_patcherid->s_name + 4);
    EXPECT_EQ(nb, na + 1);
    EXPECT_EQ(jpatcher_frompatcherid(a->p_patcherid), &a->p_ob);
    // The dictionary reader runs the defaults again: the id stays entered once.
    t_symbol *id = a->p_patcherid;
    jpatcher_initdefaults(a);
    EXPECT_EQ(a->p_patcherid, id);
    object_free(a);
    // The id was copied out beforehand because the record is gone now. A second entry left by the
    // repeated defaults would still resolve here, to a freed patcher.
    EXPECT_EQ(jpatcher_frompatcherid(id), nullptr);
    t_jpatcher *c = new_patcher();
    // A freed number is not handed out again: if a had 7 and b has 8, c gets 9 although 7 is no
    // longer in use.
    EXPECT_EQ(std::stol(c->p_patcherid->s_name + 4), nb + 1);
    object_free(b);
    object_free(c);
}

TEST_F(jpatcher_lifecycle_test, dictionary_and_old_format_constructions_end_differently)
{
    t_symbol *poundp = s("#P");
    // The old-format construction below leaves its patcher bound to #P, so the earlier binding is
    // kept to be put back at the end.
    void *before = poundp->s_thing;
    t_dictionary *d = dictionary_new();
    t_atom a;
    atom_setobj(&a, d);
    t_jpatcher *fromdict = new_patcher(1, &a);
    // Construction from a dictionary leaves #P as it found it, whereas the four-number form
    // further down stays bound after new_patcher returns.
    EXPECT_EQ(poundp->s_thing, before);
    EXPECT_EQ(fromdict->p_loadparent, nullptr);
    EXPECT_NE(fromdict->p_locked, 0);
    EXPECT_EQ(fromdict->p_oldformat, 0);

    t_atom rect[4];
    for (int i = 0; i < 4; ++i)
        atom_setlong(rect + i, 10 * (i + 1));
    t_jpatcher *old = new_patcher(4, rect);
    EXPECT_EQ(poundp->s_thing, old);
    EXPECT_EQ(old->p_importing, 1);
    EXPECT_NE(old->p_locked, 0);
    // The rect is 10, 20, 30, 40, so the third number is taken as a width. Read as a right edge it
    // would give 30 - 10 = 20.
    EXPECT_EQ(old->p_defrect.width, 30);

    // Made while "old" is being built: its scheduler, not top-level.
    t_jpatcher *child = new_patcher();
    EXPECT_EQ(child->p_loadparent, nullptr);
    EXPECT_EQ(own_scheduler(child), own_scheduler(old));
    // With no load parent the child is its own toppatcher, even though it shares the scheduler of
    // old.
    EXPECT_EQ(object_attr_getobj(child, s("toppatcher")), &child->p_ob);
    // #P must stop naming old before old is freed, or the next patcher made would find a dangling
    // binding. The child goes first because it uses the scheduler of old.
    poundp->s_thing = before;
    object_free(child);
    object_free(old);
    object_free(fromdict);
    object_free(d);
}

// Stand-ins for the parameter connector and the patcher view classes: each
// records the patcher it was made for.
struct made_for {
    // The object header has to be the first member, since a made_for pointer is handed out and
    // cast as a plain t_object.
    t_object ob;
    // Borrowed from the first constructor argument, and null when there is none. It can outlive
    // the patcher it points to, so the free function below does not follow it.
    t_object *patcher;
};
// Log of constructions and frees in the order they happen, shared by the tests in this program. A
// test clears it before the steps it wants to count.
std::vector<std::string> s_made;
// The patcherview instances made so far, kept so that the test can free them itself.
std::vector<t_object *> s_views;

t_class *standin_class(const char *name)
{
    // A registered class stays for the rest of the process, so a repeated call returns the
    // existing one and the name is not registered twice.
    t_class *c = class_findbyname(_sym_nobox, s(name));
    if (c)
        return c;
    c = class_new(name, fn_cast<method>(+[](t_symbol *cls, long ac, t_atom *av) -> void * {
                      auto *x = static_cast<made_for *>(object_alloc(class_findbyname(_sym_nobox, cls)));
                      x->patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
                      auto *p = reinterpret_cast<t_jpatcher *>(x->patcher);
                      // The flag is read during construction because the patcher may change it
                      // afterwards. The null check covers objects made without a patcher argument,
                      // like the lifechain one.
                      s_made.push_back(std::string(cls->s_name) + (p && p->p_workspacedisabled ? " outside" : ""));
                      if (cls == s("patcherview"))
                          s_views.push_back(&x->ob);
                      return x;
                  }),
                  fn_cast<method>(+[](made_for *x) {
                      s_made.push_back(std::string(object_classname(x)->s_name) + " freed");
                  }),
                  sizeof(made_for), nullptr, ATOM_VARARGS, 0);
    class_register(_sym_nobox, c);
    return c;
}

// An empty list still produces a dictionary, so patcher_from({}) takes the dictionary path and not
// the path of a bare new_patcher().
t_jpatcher *patcher_from(std::initializer_list<std::pair<const char *, t_atom_long>> numbers,
                         const char *classnamespace = nullptr)
{
    t_dictionary *d = dictionary_new();
    for (const auto &[key, value] : numbers)
        dictionary_appendlong(d, s(key), value);
    if (classnamespace)
        dictionary_appendsym(d, s("classnamespace"), s(classnamespace));
    t_atom a;
    atom_setobj(&a, d);
    t_jpatcher *x = new_patcher(1, &a);
    // The dictionary is released while the patcher lives on, so the patcher must not depend on it
    // after construction.
    object_free(d);
    return x;
}

TEST_F(jpatcher_lifecycle_test, a_box_patcher_makes_its_parameter_connector_and_a_saved_open_one_opens)
{
    // Without the class there is none, and nothing is posted.
    {
        zov_test::console_capture console;
        t_jpatcher *x = patcher_from({});
        EXPECT_EQ(x->p_paramconnector, nullptr);
        object_free(x);
        EXPECT_TRUE(console.rows().empty());
    }
    standin_class("paramconnector");
    s_made.clear();
    t_jpatcher *box = patcher_from({});
    ASSERT_NE(box->p_paramconnector, nullptr);
    EXPECT_EQ(reinterpret_cast<made_for *>(box->p_paramconnector)->patcher, &box->p_ob);
    t_jpatcher *other = patcher_from({}, "dsp.gen");
    EXPECT_EQ(other->p_paramconnector, nullptr);
    // The first entry belongs to box. The other two come from the "dsp.gen" patcher, whose
    // connector is made and then freed again within its construction, which is why its field is
    // null while the class was still instantiated.
    EXPECT_EQ(s_made, (std::vector<std::string>{"paramconnector", "paramconnector", "paramconnector freed"}));
    object_free(other);
    object_free(box);
    EXPECT_EQ(s_made.back(), "paramconnector freed");

    // Saved open: shown at once, outside the workspace; closed: not.
    standin_class("patcherview");
    s_made.clear();
    t_jpatcher *shown = patcher_from({{"visible", 1}});
    t_jpatcher *hidden = patcher_from({{"visible", 0}});
    // The switch takes no patcher and so applies to whatever is made while it is on. It is turned
    // off again straight after held, which asks to be visible just as shown does.
    jpatcher_set_dontshowsubpatcher(1);
    t_jpatcher *held = patcher_from({{"visible", 1}});
    jpatcher_set_dontshowsubpatcher(0);
    EXPECT_EQ(std::count(s_made.begin(), s_made.end(), "patcherview"), 1);
    EXPECT_EQ(shown->p_workspacedisabled, 0) << "restored";
    for (t_jpatcher *x : {shown, hidden, held})
        object_free(x);
    // Freeing the patchers does not free these views, so the test does it and then empties the
    // list to leave no stale pointers for a later run.
    for (t_object *v : s_views)
        object_free(v);
    s_views.clear();
}

TEST_F(jpatcher_lifecycle_test, freeing_leaves_the_audio_chain)
{
    t_class *chain = standin_class("lifechain");
    // ATOM_PRIVATE methods receive their C arguments directly, so p arrives as a pointer and not
    // as atoms. A null patcher is logged under a different text and would fail the comparison
    // below.
    class_addmethod(chain, fn_cast<method>(+[](made_for *, t_object *p) {
                        s_made.push_back(p ? "refpatcher" : "refpatcher null");
                    }),
                    "refpatcher", ATOM_PRIVATE, 0);
    class_addmethod(chain, fn_cast<method>(+[](made_for *, t_object *p) {
                        s_made.push_back(p ? "derefpatcher" : "derefpatcher null");
                    }),
                    "derefpatcher", ATOM_PRIVATE, 0);
    auto *c = static_cast<t_object *>(object_new_typed(_sym_nobox, s("lifechain"), 0, nullptr));
    s_made.clear();

    t_jpatcher *x = patcher_from({});
    object_method(x, s("setdspchain"), c);
    object_free(x);
    std::erase_if(s_made, [](const std::string &m) { return m.find("refpatcher") == std::string::npos; });
    // The exact list demands one reference from setdspchain and one release from the free, in that
    // order and both with a patcher.
    EXPECT_EQ(s_made, (std::vector<std::string>{"refpatcher", "derefpatcher"}));
    // The chain is freed after the patcher, which still sends it derefpatcher while being freed.
    object_free(c);
}

// The application's font and coordinate preferences; the rest built in.
class patcher_prefs final : public zov_test::preferences_table {
public:
    // These three values differ from the built-in Arial, 12 and 0 checked at the end, so finding
    // them in the record shows they came through this interface.
    t_symbol *preferences_getdefaultfontname() override { return gensym("Lato Regular"); }
    double preferences_getdefaultfontsize() override { return 14.5; }
    bool preferences_getdefaultjpatcherintegercoordinates() override { return true; }
};

TEST_F(jpatcher_lifecycle_test, a_new_patcher_takes_its_font_and_coordinates_from_the_preferences)
{
    patcher_prefs prefs;
    set_preferences_interface(&prefs);
    t_jpatcher *x = new_patcher();
    // prefs is a local object, so the interface must be reset before it goes out of scope. Doing
    // so before the checks also shows that the patcher took the values while it was being made.
    set_preferences_interface(nullptr);
    EXPECT_EQ(x->p_fontname, s("Lato Regular"));
    EXPECT_EQ(x->p_fontsize, 14.5);
    EXPECT_EQ(x->p_integercoordinates, 1);
    object_free(x);

    t_jpatcher *plain = new_patcher();
    EXPECT_EQ(plain->p_fontname, s("Arial"));
    EXPECT_EQ(plain->p_fontsize, 12);
    EXPECT_EQ(plain->p_integercoordinates, 0);
    object_free(plain);
}

std::vector<double> colour_of(t_object *o, const char *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    // With a zero count and a null pointer going in, the getter allocates the atoms and the caller
    // has to release them. An attribute that yields nothing gives an empty vector.
    object_attr_getvalueof(o, s(attr), &ac, &av);
    std::vector<double> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(atom_getfloat(av + i));
    if (av)
        sysmem_freeptr(av);
    return out;
}

TEST_F(jpatcher_lifecycle_test, the_patcher_colours_with_a_named_default_are_listed_and_followed)
{
    const struct {
        const char *attr;
        std::vector<double> colour;
    } named[] = {
        {"default_sigplcolor", {0.854, 1, 0.514, 1}},   {"default_matrixplcolor", {0.5, 0.9, 0.5, 1}},
        {"default_multichannelplcolor", {0.43, 0.85, 1, 1}}, {"locked_iocolor", {0.45, 0.45, 0.45, 1}},
        {"unlocked_iocolor", {0.33, 0.33, 0.33, 1}},    {"boguscolor", {0.73, 0.62, 0.52, 0.35}},
    };
    // The program's start-up builds the class's prototype when it registers it.
    class_buildprototype(class_findbyname(_sym_nobox, s("jpatcher")));
    t_object *registry = defaults_getinstance();
    for (const auto &n : named) {
        t_object *d = defaults_class_attr_get(registry, s("jpatcher"), s(n.attr));
        ASSERT_NE(d, nullptr) << n.attr;
        // The registry offers a class default as an attribute named after class and attribute
        // together, for example jpatcher_boguscolor.
        EXPECT_EQ(colour_of(registry, ("jpatcher_" + std::string(n.attr)).c_str()), n.colour) << n.attr;
        EXPECT_EQ(object_attr_getsym(d, s("category")), s("Patcher")) << n.attr;
    }
    EXPECT_EQ(defaults_class_attr_get(registry, s("jpatcher"), s("default_plcolor")), nullptr) << "a plain default";

    // A patcher still showing the old default follows a change; one set apart stays.
    t_jpatcher *plain = new_patcher(), *own = new_patcher();
    t_atom red[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(red + i, i == 0 || i == 3 ? 1. : 0.);
    // Red is 1, 0, 0, 1, which no longer equals the default, so this patcher counts as set apart
    // when the registry changes.
    object_attr_setvalueof(own, s("default_sigplcolor"), 4, red);
    t_atom blue[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(blue + i, i >= 2 ? 1. : 0.);
    // Indexes 2 and 3 are 1, so the new default is the blue 0, 0, 1, 1. plain still equals the old
    // default and follows it.
    object_attr_setvalueof(registry, s("jpatcher_default_sigplcolor"), 4, blue);
    EXPECT_EQ(colour_of(&plain->p_ob, "default_sigplcolor"), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(colour_of(&own->p_ob, "default_sigplcolor"), (std::vector<double>{1, 0, 0, 1}));
    t_jpatcher *later = new_patcher();
    // A patcher made after the change starts from the current default and not from the built-in
    // one.
    EXPECT_EQ(colour_of(&later->p_ob, "default_sigplcolor"), (std::vector<double>{0, 0, 1, 1}));
    t_atom rv;
    // Puts the built-in colours back. plain follows in this direction too, and tests that run
    // later do not inherit the blue.
    object_method_typed(registry, s("defaultdefaults"), 0, nullptr, &rv);
    EXPECT_EQ(colour_of(&plain->p_ob, "default_sigplcolor"), (std::vector<double>{0.854, 1, 0.514, 1}));
    for (t_jpatcher *x : {plain, own, later})
        object_free(x);
}

TEST_F(jpatcher_lifecycle_test, a_patcher_without_a_load_parent_owns_its_scheduler)
{
    t_jpatcher *x = new_patcher();
    t_object *sched = own_scheduler(x);
    ASSERT_NE(sched, nullptr);
    // The scheduler must be the patcher's own and not the one that scheduler_get returns. The
    // owner attribute then ties it to this patcher.
    EXPECT_NE(sched, scheduler_get());
    EXPECT_EQ(object_attr_getobj(sched, s("owner")), &x->p_ob);
    object_free(x);

    // Inside an open load, a patcher is not top-level but still has a scheduler.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 0, 0, nullptr);
    t_jpatcher *inload = new_patcher();
    eventcontext_end();
    EXPECT_NE(own_scheduler(inload), nullptr);
    object_free(inload);
}

// An old-format file loads each nested patcher into the one before it after
// that one's construction has ended: the store must not keep the table made
// for the construction alone.
TEST_F(jpatcher_lifecycle_test, patchers_loaded_into_a_finished_nested_patcher_find_no_freed_prototype)
{
    t_symbol *poundp = s("#P");
    void *saved = poundp->s_thing;
    t_jpatcher *top = new_patcher();
    // Binding #P by hand imitates the nesting of a file: middle is made while top is bound, and
    // inner while middle is bound.
    poundp->s_thing = &top->p_ob;
    t_jpatcher *middle = new_patcher();
    poundp->s_thing = &middle->p_ob;
    t_object *kept = nullptr;
    // Success here would mean that the prototype table was still stored in middle after its
    // construction, where making inner would pick it up.
    EXPECT_NE(object_obex_lookup(middle, s("##obexprototype##"), &kept), ERR_NONE);
    t_jpatcher *inner = new_patcher();
    // Restored ahead of the ASSERT, which returns from the test on failure and would otherwise
    // leave #P pointing at middle.
    poundp->s_thing = saved;
    ASSERT_NE(inner, nullptr);
    object_free(inner);
    object_free(middle);
    object_free(top);
}

// Subpatchers nested n deep in a document's own text.
std::string nested_document(int n)
{
    // The text grows from the inside out: the innermost patcher has no boxes, and every pass wraps
    // it in one more "p" box. With n = 1 the document holds two patchers, the top one and one
    // inside it.
    std::string inner = R"({"boxes":[]})";
    for (int i = 0; i < n; ++i)
        inner = R"({"boxes":[{"box":{"id":"obj-1","zovclass":"newobj","text":"p","patcher":)" + inner + "}}]}";
    return R"({"patcher":)" + inner + "}";
}

TEST(jpatcher_nesting_test, patchers_nested_past_the_limit_are_left_out_with_an_error)
{
    const std::string error =
        "patcher: subpatchers and abstractions nested more than 100 deep: the inner one is left out";
    struct row {
        int subpatchers; // below the top patcher
        bool refused;
    };
    // The top patcher counts as a level, so one subpatcher fewer than the limit still loads and
    // exactly the limit is refused. The row with 400 checks that the error is posted once and not
    // for every level beyond the limit.
    for (const row &r : {row{kJpatcherNestingLimit - 1, false}, row{kJpatcherNestingLimit, true}, row{400, true}}) {
        SCOPED_TRACE(r.subpatchers);
        zov_test::document_load load = zov_test::load_document("nested.zovpat", nested_document(r.subpatchers));
        // The document loads even when a level is refused; the inner patcher alone is left out.
        EXPECT_TRUE(load.loaded);
        EXPECT_EQ(std::count(load.console.begin(), load.console.end(), error), r.refused ? 1 : 0);
    }
}

TEST_F(jpatcher_lifecycle_test, freeing_frees_each_box_and_cord_once)
{
    patcher_fixture p;
    std::vector<t_jbox *> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(p.make("lifebox"));
    // Four boxes in a row give three cords. The two middle boxes sit on two cords each, so a cord
    // can be reached from either end when the boxes are freed.
    for (int i = 0; i + 1 < 4; ++i)
        ASSERT_EQ(jpatcher_connectobj(p.patcher(), &boxes[i]->b_ob, 0, &boxes[i + 1]->b_ob, 0, 0, 0, 0), 0);
    EXPECT_EQ(linklist_getsize(p.record()->p_lines), 3);
    // The fixture's free runs under the sanitizers: a second free would show.
}

TEST_F(jpatcher_lifecycle_test, new_box_ids_are_built_whole_whatever_the_prefix)
{
    patcher_fixture p;
    // The finished id has 4 + 300 + 2 = 306 characters, and comparing the whole string would
    // reveal any shortening.
    std::string prefix(300, 'x');
    object_attr_setsym(p.patcher(), s("boxidprefix"), s(prefix.c_str()));
    t_jbox *a = p.make("lifebox");
    t_jbox *b = p.make("lifebox");
    EXPECT_EQ(std::string(a->b_id->s_name), "obj-" + prefix + "-1");
    EXPECT_EQ(std::string(b->b_id->s_name), "obj-" + prefix + "-2");
}

TEST_F(jpatcher_lifecycle_test, setters_follow_their_rules)
{
    patcher_fixture p;
    t_object *x = p.patcher();
    t_jpatcher *r = p.record();
    t_atom av[4];

    atom_setfloat(av, 0.5);
    atom_setlong(av + 1, 20);
    object_attr_setvalueof(x, s("gridsize"), 2, av);
    // The two components are judged separately: 0.5 is not stored and x becomes 15, while the 20
    // from the same call is kept.
    EXPECT_EQ(r->p_gridsize.x, 15);
    EXPECT_EQ(r->p_gridsize.y, 20);

    atom_setsym(av, s("two"));
    atom_setsym(av + 1, s("words"));
    object_attr_setvalueof(x, s("title"), 2, av);
    // Several atoms are joined with a space into one symbol.
    EXPECT_EQ(r->p_title, s("two words"));

    atom_setfloat(av, 0.5);
    object_attr_setvalueof(x, s("locked_bgcolor"), 1, av);
    // A single number sets red only; green and blue become 0 and alpha becomes 1.
    EXPECT_EQ(r->p_locked_bgcolor.red, 0.5);
    EXPECT_EQ(r->p_locked_bgcolor.green, 0);
    EXPECT_EQ(r->p_locked_bgcolor.blue, 0);
    EXPECT_EQ(r->p_locked_bgcolor.alpha, 1);

    atom_setlong(av, 0);
    // Through the attribute, noedit can be set but a 0 is refused with an error. Clearing it goes
    // through allowedit, and a different word leaves it at 1.
    EXPECT_NE(object_attr_setvalueof(x, s("noedit"), 1, av), ERR_NONE);
    EXPECT_NE(object_attr_setvalueof(x, s("openrect"), 0, av), ERR_NONE);
    atom_setlong(av, 1);
    object_attr_setvalueof(x, s("noedit"), 1, av);
    object_method(x, s("allowedit"), s("wrong"));
    EXPECT_EQ(object_attr_getlong(x, s("noedit")), 1);
    object_method(x, s("allowedit"), s("kestry"));
    EXPECT_EQ(object_attr_getlong(x, s("noedit")), 0);

    for (int i = 0; i < 4; ++i)
        atom_setlong(av + i, 10 * (i + 1));
    object_attr_setvalueof(x, s("openrect"), 4, av);
    // While the device width is 0, openrect leaves it alone. Once it is nonzero, as with the 500
    // below, the third number of 10, 20, 30, 40 replaces it.
    EXPECT_EQ(r->p_devicewidth, 0);
    r->p_devicewidth = 500;
    object_attr_setvalueof(x, s("openrect"), 4, av);
    EXPECT_EQ(r->p_devicewidth, 30);
}

TEST_F(jpatcher_lifecycle_test, first_and_last_objects_and_global_names)
{
    patcher_fixture p, q;
    t_jbox *a = p.make("lifebox");
    t_jbox *b = p.make("lifebox");
    // The order runs from newest to oldest, so the box made second is the first object.
    EXPECT_EQ(object_attr_getobj(p.patcher(), s("firstobject")), &b->b_ob);
    EXPECT_EQ(object_attr_getobj(p.patcher(), s("lastobject")), &a->b_ob);
    object_attr_setsym(p.patcher(), s("globalpatchername"), s("mix"));
    object_attr_setsym(q.patcher(), s("globalpatchername"), s("mix"));
    EXPECT_EQ(p.record()->p_globalpatchername, s("mix"));
    // The second patcher asking for a taken name gets a numbered variant. Both patchers must be
    // alive for the clash to arise.
    EXPECT_EQ(q.record()->p_globalpatchername, s("mix[1]"));
}

TEST_F(jpatcher_lifecycle_test, unique_names_and_forced_names)
{
    patcher_fixture p;
    t_jbox *a = p.make("lifebox");
    t_jbox *b = p.make("lifebox");
    jbox_setname(a, s("osc"));
    // Runs whatever the naming has put on the low-priority queue before the name is searched for.
    zov_test::pump_low_priority_queue();
    t_symbol *wanted = s("osc");
    EXPECT_EQ(jpatcher_uniqueboxname(p.patcher(), &wanted), s("osc[1]"));
    jpatcher_forceboxname(p.patcher(), &b->b_ob, s("osc"));
    EXPECT_EQ(b->b_name, s("osc"));
    // Forcing the name takes it away from its holder, which ends up with an empty name and not
    // with osc[1].
    EXPECT_EQ(a->b_name, s(""));
    EXPECT_EQ(jpatcher_getnamedbox(p.patcher(), s("osc")), &b->b_ob);
}

TEST_F(jpatcher_lifecycle_test, paths_split_and_monikers_compare)
{
    struct {
        const char *path;
        std::vector<std::string> names;
    } rows[] = {
        {"a::b::c", {"a", "b", "c"}},
        {"::mix::gain", {"global", "mix", "gain"}},
        {"a:::b", {"a", "b"}},
    };
    for (const auto &row : rows) {
        t_symbol **names = nullptr;
        long n = jpatcher_namepath_symarray_new(row.path, &names);
        std::vector<std::string> got;
        for (long i = 0; i < n; ++i)
            got.push_back(names[i]->s_name);
        EXPECT_EQ(got, row.names) << row.path;
        // The array carries a null after its last name, so it has n + 1 slots. The caller frees
        // the array but not the symbols in it.
        EXPECT_EQ(names[n], nullptr);
        sysmem_freeptr(names);
    }
    // Names past the path buffers are not looked up.
    std::string longname(600, 'n');
    t_symbol **none = nullptr;
    EXPECT_EQ(jpatcher_namepath_symarray_new(longname.c_str(), &none), 0);
    // A refused path returns 0 and leaves the pointer untouched, so there is nothing to free.
    EXPECT_EQ(none, nullptr);
    patcher_fixture p;
    t_symbol *toolong = s(longname.c_str());
    EXPECT_EQ(jpatcher_uniqueboxname(p.patcher(), &toolong), nullptr);
    EXPECT_EQ(jpatcher_resolvebox(p.patcher(), toolong, nullptr), nullptr);
    t_jbox *a = p.make("lifebox");
    t_dictionary *m1 = jpatcher_monikerforobject(p.patcher(), &a->b_ob);
    t_dictionary *m2 = jpatcher_monikerforobject(p.patcher(), &a->b_ob);
    EXPECT_EQ(jpatcher_comparemonikers(nullptr, reinterpret_cast<t_object *>(m1), reinterpret_cast<t_object *>(m2)), 1);
    EXPECT_EQ(jpatcher_objectformoniker(p.patcher(), reinterpret_cast<t_object *>(m1)), &a->b_ob);
    t_dictionary *pm1 = jpatcher_monikerforobject(p.patcher(), p.patcher());
    t_dictionary *pm2 = jpatcher_monikerforobject(p.patcher(), p.patcher());
    // Two monikers for the same patcher compare as 0 even though each resolves to it, unlike those
    // for a box. A 0 therefore does not prove that the objects differ.
    EXPECT_EQ(jpatcher_comparemonikers(nullptr, reinterpret_cast<t_object *>(pm1), reinterpret_cast<t_object *>(pm2)),
              0);
    EXPECT_EQ(jpatcher_objectformoniker(p.patcher(), reinterpret_cast<t_object *>(pm1)), p.patcher());
    for (t_dictionary *d : {m1, m2, pm1, pm2})
        object_free(d);
}

TEST_F(jpatcher_lifecycle_test, extension_needs_eight_bytes)
{
    patcher_fixture p;
    // ".zovpat" needs seven characters and a terminator, eight bytes in all. The x filling shows
    // that the handler clears a buffer of seven bytes instead of leaving it alone or writing a
    // cut-off name.
    char small[7] = "xxxxxx", big[8] = "";
    object_method(p.patcher(), s("extension"), small, reinterpret_cast<void *>(7));
    object_method(p.patcher(), s("extension"), big, reinterpret_cast<void *>(8));
    EXPECT_STREQ(small, "");
    EXPECT_STREQ(big, ".zovpat");
}

}
