/*
 * Checks how an object passes on messages and attributes it doesn't have to the interface objects
 * it holds. The owner is asked first, then its interfaces in the order they were attached; each is
 * found through a pointer stored at a registered offset in the owner. A box around an owner
 * applies the same search to what a user sends, with the attribute and method flags as a further
 * limit. Other tests follow frames to animators and drawing contexts to their patcher. Callbacks
 * write to one shared log, and deferred messages show up there after the queue is pumped.
 */
#include "zov/vidra.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/obex.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// Brings any function pointer to the one stored type, by way of void (*)(), which avoids compiler
// warnings about mismatched casts. The registered flags must fit the real signature.
template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

// Shared by the callbacks of all test classes and emptied before each test. Tests that send
// several things clear it again in between.
std::vector<std::string> g_log;

// The interface: what an owner lacks, it answers.
struct t_face {
    t_object ob;
    // Every set by name passes face_level_filter, so the stored value is twice the one given. A
    // test that writes the field directly skips the filter.
    long level;
    long later;
    long secret;
    // Code may set it by name, but a user's message to a box or an attribute argument in its text
    // may not.
    t_symbol *label;
};

void *face_new()
{
    auto *x = static_cast<t_face *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_face"))));
    x->level = 0;
    x->later = 0;
    x->secret = 0;
    x->label = gensym("");
    return x;
}

// Private, so it answers at once with a raw value. Returning the level shows which object was
// reached.
long face_poke(t_face *x) { return x->level; }

// Writes the level as it is when the message runs, not when it was sent; the two can differ
// because this method is deferred.
void face_shout(t_face *x, t_symbol *s, long ac, t_atom *)
{
    g_log.push_back(std::string(s->s_name) + " " + std::to_string(ac) + " level " + std::to_string(x->level));
}

// Runs before every set of "level": doubles the value.
t_zov_err face_level_filter(t_face *, void *, long ac, t_atom *av)
{
    g_log.push_back("filter");
    // Changes the atom in place, and the changed atom is what gets stored: setting 4 stores 8.
    // With no values there is nothing to double.
    if (ac > 0)
        atom_setlong(av, atom_getlong(av) * 2);
    return ERR_NONE;
}

struct t_owner {
    t_object ob;
    // The interface object. Its offset is registered with the class, so this field must hold
    // either null or a live object whenever a name is looked up.
    void *face;
    long own;
    long updates;
};

void *owner_new()
{
    auto *x = static_cast<t_owner *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_owner"))));
    x->own = 0;
    x->updates = 0;
    x->face = vdr_object_new(gensym("vdr_test_face"));
    return x;
}

// The owner made the interface object in its constructor, so it also frees it.
void owner_free(t_owner *x) { vdr_object_free(x->face); }

// The added 100 tells this answer apart from the face's: with own = 2 the result is 102.
long owner_mine(t_owner *x) { return 100 + x->own; }

// Called once for each frame that reaches this owner through an animator, so the count equals the
// frames received.
void owner_update_anim(t_owner *x) { ++x->updates; }

t_zov_err owner_notify(t_owner *, t_symbol *, t_symbol *msg, void *, void *data)
{
    std::string line = msg->s_name;
    // The data is read as an attribute for "attr_modified" alone; with other messages it may be
    // something else or null. A change of drawto gives the line "attr_modified drawto".
    if (msg == gensym("attr_modified") && data)
        line += std::string(" ") + reinterpret_cast<t_attr *>(data)->name->s_name;
    g_log.push_back(line);
    return ERR_NONE;
}

// The constructor takes raw arguments, so the flags and the offset are passed as pointers. The
// offset must come from the struct of the class that the attribute is added to, and the type name
// must match the field there.
void *offset_attr(const char *name, const char *type, long flags, std::size_t offset)
{
    return vdr_object_new(_vdr_sym_vdr_attr_offset, gensym(name), gensym(type), reinterpret_cast<void *>(flags),
                          nullptr, nullptr, reinterpret_cast<void *>(offset));
}

// A second interface: "level" and "poke" as the first has them, which the
// first answers, and names of its own.
struct t_tail {
    t_object ob;
    long depth;
    // Has the same name as an attribute of the face, so tests can see which of the two interfaces
    // is chosen.
    long level;
};

void *tail_new()
{
    auto *x = static_cast<t_tail *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_tail"))));
    x->depth = 0;
    x->level = 0;
    return x;
}

long tail_dig(t_tail *x) { return 1000 + x->depth; }

// A face answers its level here, 7 in the test, so -1 can only come from the tail.
long tail_poke(t_tail *) { return -1; }

void tail_wag(t_tail *x, t_symbol *s, long, t_atom *)
{
    g_log.push_back(std::string(s->s_name) + " depth " + std::to_string(x->depth));
}

// Holds two interfaces, each in a pointer of its own. Two interfaces can't share one place.
struct t_pair_owner {
    t_object ob;
    void *face;
    long own;
    void *tail;
};

void *pair_owner_new()
{
    auto *x = static_cast<t_pair_owner *>(vdr_object_alloc(vdr_class_findbyname(gensym("vdr_test_pair_owner"))));
    x->own = 0;
    x->face = vdr_object_new(gensym("vdr_test_face"));
    x->tail = vdr_object_new(gensym("vdr_test_tail"));
    return x;
}

// Frees what the two fields point to at that moment, so a test that changes one of them must put
// it back first.
void pair_owner_free(t_pair_owner *x)
{
    vdr_object_free(x->tail);
    vdr_object_free(x->face);
}

// A box that wraps one owner.
struct t_wrapbox {
    // The box begins with its header; the obex data sits at the offset that is given to the class
    // during setup.
    t_object ob;
    t_zov_vdr_obex obex;
};

t_class *g_boxclass = nullptr;

class VidraInterface : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
        // Once a process: a repeated run would attach the interfaces again.
        static bool registered = false;
        // exchange returns the old value while storing true, so the classes are registered on the
        // first pass and never again, even if the suite is repeated within one process.
        if (!std::exchange(registered, true))
            registerClasses();
    }
    static void registerClasses()
    {
        void *f = vdr_class_new("vdr_test_face", to_method(face_new), nullptr, sizeof(t_face), VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(f, to_method(face_poke), "poke", VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(f, to_method(face_shout), "shout", VDR_METHOD_DEFER_LOW, 0);
        void *level = offset_attr("level", "long", 0, offsetof(t_face, level));
        // The filter is put on the attribute before the class takes it, so every set by name goes
        // through it.
        vdr_attr_addfilterset_proc(level, to_method(face_level_filter));
        vdr_class_addattr(f, level);
        // A set of this attribute through a box waits in the low-priority queue instead of taking
        // effect at once.
        vdr_class_addattr(f, offset_attr("later", "long", VDR_ATTR_SET_USURP_LOW | VDR_ATTR_GET_DEFER_LOW,
                                         offsetof(t_face, later)));
        // This one may not be read by a user, and the next may not be set by one. Calls from code,
        // such as vdr_attr_setsym, are not held back.
        vdr_class_addattr(f, offset_attr("secret", "long", VDR_ATTR_GET_OPAQUE_USER, offsetof(t_face, secret)));
        vdr_class_addattr(f, offset_attr("label", "symbol", VDR_ATTR_SET_OPAQUE_USER, offsetof(t_face, label)));
        vdr_class_register(f);

        void *o = vdr_class_new("vdr_test_owner", to_method(owner_new), to_method(owner_free), sizeof(t_owner),
                                VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(o, to_method(owner_mine), "mine", VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(o, to_method(owner_update_anim), "update_anim", VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(o, to_method(owner_notify), "notify", VDR_METHOD_PRIVATE, 0);
        vdr_class_addattr(o, offset_attr("own", "long", 0, offsetof(t_owner, own)));
        // Needs the finished face class and the place of the pointer in the owner, so the face is
        // registered first and the owner only after its interface is attached.
        ASSERT_EQ(vdr_class_addinterface(o, f, offsetof(t_owner, face), 0), ERR_NONE);
        vdr_class_register(o);

        void *t = vdr_class_new("vdr_test_tail", to_method(tail_new), nullptr, sizeof(t_tail), VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(t, to_method(tail_dig), "dig", VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(t, to_method(tail_poke), "poke", VDR_METHOD_PRIVATE, 0);
        vdr_class_addmethod(t, to_method(tail_wag), "wag", VDR_METHOD_DEFER_LOW, 0);
        vdr_class_addattr(t, offset_attr("depth", "long", 0, offsetof(t_tail, depth)));
        vdr_class_addattr(t, offset_attr("level", "long", 0, offsetof(t_tail, level)));
        vdr_class_register(t);

        void *pair = vdr_class_new("vdr_test_pair_owner", to_method(pair_owner_new), to_method(pair_owner_free),
                                   sizeof(t_pair_owner), VDR_METHOD_PRIVATE, 0);
        vdr_class_addattr(pair, offset_attr("own", "long", 0, offsetof(t_pair_owner, own)));
        // The order of these two calls is the order of the search: for "level" and "poke", which
        // both interfaces have, the face wins.
        ASSERT_EQ(vdr_class_addinterface(pair, f, offsetof(t_pair_owner, face), 0), ERR_NONE);
        ASSERT_EQ(vdr_class_addinterface(pair, t, offsetof(t_pair_owner, tail), 0), ERR_NONE);
        vdr_class_register(pair);

        g_boxclass = class_new("vdr_test_wrapbox", nullptr, nullptr, sizeof(t_wrapbox), nullptr, 0);
        // The offset is registered before the class is told which engine class it wraps, and both
        // steps come before class_register.
        zov_vdr_class_obex_setup(g_boxclass, offsetof(t_wrapbox, obex));
        zov_vdr_class_wrap_standard(g_boxclass, o, 0);
        class_register(gensym("box"), g_boxclass);
    }

    void SetUp() override { g_log.clear(); }
};

TEST_F(VidraInterface, the_interface_answers_what_the_owner_lacks)
{
    auto *x = static_cast<t_owner *>(vdr_object_new(gensym("vdr_test_owner")));
    ASSERT_NE(x, nullptr);
    auto *face = static_cast<t_face *>(x->face);
    face->level = 7;
    x->own = 2;
    EXPECT_EQ(reinterpret_cast<long>(vdr_object_method(x, gensym("poke"))), 7);
    EXPECT_EQ(reinterpret_cast<long>(vdr_object_method(x, gensym("mine"))), 102);
    EXPECT_EQ(vdr_object_method(x, gensym("nothing_here")), nullptr);
    // The target is the object that would answer the name. Method names, attribute names and "get"
    // forms are all found; a name that nobody knows gives the owner itself.
    EXPECT_EQ(vdr_object_target(x, gensym("poke")), face);
    EXPECT_EQ(vdr_object_target(x, gensym("level")), face);
    EXPECT_EQ(vdr_object_target(x, gensym("getlevel")), face);
    EXPECT_EQ(vdr_object_target(x, gensym("own")), x);
    EXPECT_EQ(vdr_object_target(x, gensym("nothing_here")), x);

    // Attributes by name land in the interface, through its set filter.
    EXPECT_EQ(vdr_attr_setlong(x, gensym("level"), 4), ERR_NONE);
    EXPECT_EQ(face->level, 8);
    EXPECT_EQ(vdr_attr_getlong(x, gensym("level")), 8);
    // One line for one set: reading the value back doesn't run the filter, or 8 would have been
    // doubled again.
    EXPECT_EQ(g_log, std::vector<std::string>{"filter"});
    vdr_attr_setlong(x, gensym("own"), 5);
    EXPECT_EQ(x->own, 5);
    vdr_attr_setsym(x, gensym("label"), gensym("code may"));
    EXPECT_EQ(vdr_attr_getsym(x, gensym("label")), gensym("code may"));

    // A public message of the interface runs later, on the interface.
    t_atom a;
    atom_setlong(&a, 1);
    g_log.clear();
    vdr_object_method_typed(x, gensym("shout"), 1, &a, nullptr);
    EXPECT_TRUE(g_log.empty());
    zov_test::pump_low_priority_queue();
    // The filter entries are gone since the log was cleared, and the level shown is the face's,
    // though the message was sent to the owner.
    EXPECT_EQ(g_log, std::vector<std::string>{"shout 1 level 8"});
    vdr_object_free(x);
}

TEST_F(VidraInterface, several_interfaces_answer_in_the_order_they_were_attached)
{
    auto *x = static_cast<t_pair_owner *>(vdr_object_new(gensym("vdr_test_pair_owner")));
    ASSERT_NE(x, nullptr);
    auto *face = static_cast<t_face *>(x->face);
    auto *tail = static_cast<t_tail *>(x->tail);
    face->level = 7;
    tail->level = 70;
    tail->depth = 3;

    // The owner first, then the first interface that knows the name.
    const struct {
        const char *name;
        void *want;
    } rows[] = {{"own", x},       {"poke", face},  {"level", face},     {"getlevel", face},
                {"dig", tail},    {"depth", tail}, {"getdepth", tail}, {"nothing_here", x}};
    for (const auto &r : rows)
        EXPECT_EQ(vdr_object_target(x, gensym(r.name)), r.want) << r.name;
    EXPECT_EQ(reinterpret_cast<long>(vdr_object_method(x, gensym("poke"))), 7);
    // The tail's 1000 plus its depth of 3.
    EXPECT_EQ(reinterpret_cast<long>(vdr_object_method(x, gensym("dig"))), 1003);
    EXPECT_EQ(vdr_object_method(x, gensym("nothing_here")), nullptr);

    // Attributes by name reach the interface that has them.
    EXPECT_EQ(vdr_attr_setlong(x, gensym("depth"), 9), ERR_NONE);
    EXPECT_EQ(tail->depth, 9);
    EXPECT_EQ(vdr_attr_getlong(x, gensym("depth")), 9);
    vdr_attr_setlong(x, gensym("level"), 2);
    EXPECT_EQ(face->level, 4); // through the first interface's filter
    // A set goes to one interface alone: the face stores 2 × 2 = 4 and the tail's field of the
    // same name keeps its value.
    EXPECT_EQ(tail->level, 70);

    // A public message of the second interface runs later, on it.
    g_log.clear();
    vdr_object_method_typed(x, gensym("wag"), 0, nullptr, nullptr);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(g_log, std::vector<std::string>{"wag depth 9"});

    // An interface not made yet is passed over.
    x->face = nullptr;
    EXPECT_EQ(vdr_object_target(x, gensym("level")), tail);
    EXPECT_EQ(vdr_attr_getlong(x, gensym("level")), 70);
    EXPECT_EQ(reinterpret_cast<long>(vdr_object_method(x, gensym("poke"))), -1);
    // Put back before freeing, because the owner's destructor frees whatever this field holds.
    x->face = face;
    vdr_object_free(x);
}

TEST_F(VidraInterface, the_same_interface_twice_or_a_bad_place_is_refused)
{
    // No object is ever made of this class. Its size, which limits the valid offsets, and its
    // growing set of interfaces are what matter here.
    void *o = vdr_class_new("vdr_test_owner_twice", to_method(owner_new), nullptr, sizeof(t_pair_owner),
                            VDR_METHOD_PRIVATE, 0);
    void *f = vdr_class_findbyname(gensym("vdr_test_face"));
    void *t = vdr_class_findbyname(gensym("vdr_test_tail"));
    const long faceAt = offsetof(t_pair_owner, face), tailAt = offsetof(t_pair_owner, tail);
    // The rows run in order and each accepted one changes the class for those after it. The place
    // must lie behind the header, fit inside the object and overlap no earlier place. With 8-byte
    // pointers, faceAt + 4 still covers the second half of the face's pointer.
    const struct {
        void *iface;
        long offset;
        t_zov_err want;
    } rows[] = {
        {f, 0, ERR_BAD_POINTER},                              // inside the header
        {f, sizeof(t_pair_owner), ERR_BAD_POINTER},           // past the end
        {nullptr, faceAt, ERR_BAD_POINTER},                   // no class
        {f, faceAt, ERR_NONE},
        {f, faceAt, ERR_FAILED},                              // the same interface again
        {f, tailAt, ERR_FAILED},                              // even at another place
        {t, faceAt, ERR_BAD_POINTER},                         // the first one's place
        {t, faceAt + long(sizeof(void *)) / 2, ERR_BAD_POINTER}, // overlapping it
        {t, tailAt, ERR_NONE},
        {t, tailAt, ERR_FAILED},
    };
    for (const auto &r : rows)
        EXPECT_EQ(vdr_class_addinterface(o, r.iface, r.offset, 0), r.want)
            << (r.iface == f ? "face" : r.iface == t ? "tail" : "none") << " at " << r.offset;
}

// Ties a box and its owner to the test's scope, so both are freed even when a fatal assertion
// leaves the test early.
struct wrapped {
    t_wrapbox *box;
    t_owner *owner;
    wrapped()
    {
        box = static_cast<t_wrapbox *>(zov_vdr_object_alloc(g_boxclass));
        owner = static_cast<t_owner *>(vdr_object_new(gensym("vdr_test_owner")));
        zov_vdr_obex_vdrob_set(box, owner);
    }
    ~wrapped()
    {
        // The engine object was made here and is freed here. The box is still needed by
        // zov_vdr_object_free, so object_free, which ends it, comes last.
        vdr_object_free(owner);
        zov_vdr_object_free(box);
        object_free(box);
    }
    t_face *face() const { return static_cast<t_face *>(owner->face); }
};

TEST_F(VidraInterface, a_wrapping_box_passes_messages_and_attributes_on_as_the_flags_allow)
{
    wrapped w;
    EXPECT_EQ(zov_vdr_obex_vdrob_get(w.box), w.owner);
    t_object *wrapper = nullptr;
    // The link runs both ways: the box knows its owner, and the owner finds the box under this
    // name.
    object_obex_lookup(w.owner, gensym("zovwrapper"), &wrapper);
    EXPECT_EQ(wrapper, &w.box->ob);

    t_atom a[2];
    atom_setlong(a, 3);
    zov_test::console_capture console;
    // The box passes the set on to the owner, whose interface has the attribute, and the filter
    // turns 3 into 6.
    typedmess(w.box, gensym("level"), 1, a);
    EXPECT_EQ(w.face()->level, 6);
    typedmess(w.box, gensym("own"), 1, a);
    EXPECT_EQ(w.owner->own, 3);

    // Sets flagged for the low-priority queue wait for it.
    typedmess(w.box, gensym("later"), 1, a);
    EXPECT_EQ(w.face()->later, 0);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(w.face()->later, 3);

    // Public messages of the interface reach it; private ones and
    // attributes users may not set do not.
    typedmess(w.box, gensym("shout"), 0, nullptr);
    zov_test::pump_low_priority_queue();
    // Only the last line is checked, because the earlier set of "level" has already logged its
    // filter.
    EXPECT_EQ(g_log.back(), "shout 0 level 6");
    atom_setsym(a, gensym("x"));
    // Three refusals for three reasons: the attribute is closed to sets by users, the method is
    // private, and the attribute is closed to reads by users. All look the same to the user, as
    // names that aren't understood.
    typedmess(w.box, gensym("label"), 1, a);
    typedmess(w.box, gensym("poke"), 0, nullptr);
    typedmess(w.box, gensym("getsecret"), 0, nullptr);
    EXPECT_EQ(w.face()->label, gensym(""));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"doesn't understand \"label\"",
                                                         "doesn't understand \"poke\"",
                                                         "doesn't understand \"getsecret\""}));
}

TEST_F(VidraInterface, box_text_attribute_arguments_set_the_engine_object)
{
    wrapped w;
    t_atom av[6];
    atom_setlong(av, 12);
    atom_setsym(av + 1, gensym("@level"));
    atom_setlong(av + 2, 5);
    atom_setsym(av + 3, gensym("@label"));
    atom_setsym(av + 4, gensym("y"));
    atom_setsym(av + 5, gensym("@own"));
    zov_test::console_capture console;
    // Starts at the first "@" word, so the 12 is passed over. The 5 reaches the filter and becomes
    // 10. The closing "@own" has no value and adds no line to the console.
    zov_vdr_attr_args(w.box, 6, av);
    EXPECT_EQ(w.face()->level, 10);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"\"label\" is not a valid attribute argument"});
    EXPECT_EQ(w.face()->label, gensym("")); // not the user's to set
    EXPECT_EQ(zov_vdr_attr_args_offset(6, av), 1);
}

TEST_F(VidraInterface, frames_reach_the_owners_of_animators_drawing_to_that_context)
{
    auto *a = static_cast<t_owner *>(vdr_object_new(gensym("vdr_test_owner")));
    auto *b = static_cast<t_owner *>(vdr_object_new(gensym("vdr_test_owner")));
    void *anim_a = vdr_object_new(gensym("vdr_anim_animator"), a);
    void *anim_b = vdr_object_new(gensym("vdr_anim_animator"), b);
    ASSERT_NE(anim_a, nullptr);
    // A new animator draws to no context, so the frame below passes it by until drawto names one.
    EXPECT_EQ(vdr_attr_getsym(anim_a, _vdr_sym_drawto), _vdr_sym_nothing);
    vidra_frame(gensym("ctx_one"));
    EXPECT_EQ(a->updates, 0);
    vdr_attr_setsym(anim_a, _vdr_sym_drawto, gensym("ctx_one"));
    vdr_attr_setsym(anim_b, _vdr_sym_drawto, gensym("ctx_two"));
    vidra_frame(gensym("ctx_one"));
    vidra_frame(gensym("ctx_one"));
    // Two frames for this context give two calls, while the other animator's owner, set to another
    // context, gets none.
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(b->updates, 0);
    vdr_object_free(anim_a);
    vidra_frame(gensym("ctx_one"));
    EXPECT_EQ(a->updates, 2);
    // Each animator goes before the owner it was made for, so none is left pointing at a freed
    // object.
    vdr_object_free(anim_b);
    vdr_object_free(a);
    vdr_object_free(b);
}

TEST_F(VidraInterface, implicit_contexts_follow_their_patcher_and_notify_the_change)
{
    t_symbol *hash_p = gensym("#P");
    auto *patcher = static_cast<t_owner *>(vdr_object_new(gensym("vdr_test_owner")));
    auto *listener = static_cast<t_owner *>(vdr_object_new(gensym("vdr_test_owner")));
    // Made while "#P" points to nothing, so it belongs to no patcher and must keep its context
    // when the patcher's changes.
    void *outside = vdr_object_new(gensym("vdr_gl_implicit"));
    // A new implicit context takes its patcher from this symbol, so it is set just for the
    // creation and cleared right after, or later objects would join the same patcher.
    hash_p->s_thing = &patcher->ob;
    void *implicit = vdr_object_new(gensym("vdr_gl_implicit"));
    hash_p->s_thing = nullptr;
    ASSERT_NE(implicit, nullptr);
    t_symbol *name = vdr_attr_getsym(implicit, gensym("name"));
    EXPECT_EQ(vdr_object_findregistered(name), implicit);
    EXPECT_EQ(vdr_attr_getsym(implicit, _vdr_sym_drawto), _vdr_sym_nothing);
    vdr_object_attach(name, listener);

    vidra_set_implicit_drawto(patcher, gensym("ctx_p"));
    EXPECT_EQ(vdr_attr_getsym(implicit, _vdr_sym_drawto), gensym("ctx_p"));
    EXPECT_EQ(vdr_attr_getsym(outside, _vdr_sym_drawto), _vdr_sym_nothing);
    // Exactly one notice, naming the changed attribute; the listener was attached before the
    // change so that it could hear it.
    EXPECT_EQ(g_log, std::vector<std::string>{"attr_modified drawto"});

    // One made later in the same patcher starts with the patcher's context.
    hash_p->s_thing = &patcher->ob;
    void *later = vdr_object_new(gensym("vdr_gl_implicit"));
    hash_p->s_thing = nullptr;
    EXPECT_EQ(vdr_attr_getsym(later, _vdr_sym_drawto), gensym("ctx_p"));

    // Registers itself under the name it is given, and freeing it gives the name up again.
    void *node = vdr_object_new(gensym("vdr_gl_node"), gensym("test_node"));
    EXPECT_EQ(vdr_object_findregistered(gensym("test_node")), node);
    EXPECT_EQ(vdr_attr_getsym(node, _vdr_sym_drawto), _vdr_sym_nothing);
    vdr_object_free(node);
    EXPECT_EQ(vdr_object_findregistered(gensym("test_node")), nullptr);

    // Detached while both ends still exist, so freeing the context below can't notify a client
    // that is gone.
    vdr_object_detach(name, listener);
    vdr_object_free(later);
    vdr_object_free(implicit);
    vdr_object_free(outside);
    vdr_object_free(listener);
    vdr_object_free(patcher);
}

} // namespace
