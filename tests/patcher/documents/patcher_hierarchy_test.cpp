// Parent, top and file walks, embedding, the hub holder, tracing and the
// device attributes.
#include "patcher/documents/patcher_hierarchy.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/builtin_tables.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/host_box.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/loader.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::host_box;
using zov_test::host_box_subpatcher;

// Views a patcher object through its record so the tests can read and set fields directly. The
// cast is unchecked, so the argument must really be a jpatcher.
t_jpatcher *rec(t_object *p)
{
    return reinterpret_cast<t_jpatcher *>(p);
}

// An owner that is not a box: answers "parentpatcher" when told one, and
// carries "filterparams".
struct owner {
    // The object header comes first, so the address of this member and of the whole owner are the
    // same. The tests store &o->ob in p_assoc, and the class methods get the owner back from that
    // pointer.
    t_object ob;
    t_object *parent;
    long filterparams;
};

// The class is built once for each name, and later calls return the registered one. The answers
// flag therefore counts only on the first call for a name, so a name must always be paired with
// the same flag: "answeringowner" with true, "silentowner" with false.
t_class *owner_class(const char *name, bool answers)
{
    if (t_class *c = class_findbyname(_sym_nobox, gensym(name)))
        return c;
    t_class *c = class_new(name, fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr, sizeof(owner),
                           nullptr, 0);
    // Without this method the owner still has its parent field filled in but has no way to tell
    // anyone, which is the case "silentowner" covers.
    if (answers)
        class_addmethod(c, fn_cast<method>(+[](owner *x) -> void * { return x->parent; }), "parentpatcher",
                        ATOM_PRIVATE, 0);
    // The attribute reads straight from the struct by offset, so the value make_owner writes into
    // filterparams is what an attribute lookup by that name returns.
    class_addattr(c, attr_offset_new("filterparams", _sym_long, 0, nullptr, nullptr, offsetof(owner, filterparams)));
    class_register(_sym_nobox, c);
    return c;
}

// Allocates the object directly, because the class constructor above returns null and could not
// deliver one. The fields are then set by hand. The caller frees the owner, and has to take it out
// of any p_assoc that names it.
owner *make_owner(const char *name, bool answers, t_object *parent, long filter = 0)
{
    auto *o = static_cast<owner *>(object_alloc(owner_class(name, answers)));
    o->parent = parent;
    o->filterparams = filter;
    return o;
}

// A chain top > mid > low of "p" boxes.
struct chain {
    // The fixture is the one member that manages a patcher's lifetime. The two pointers below are
    // plain references to subpatchers living inside it, and must not be used once it is gone.
    zov_test::patcher_fixture top;
    t_object *mid = nullptr;
    t_object *low = nullptr;
    chain()
    {
        // The order matters: the second box is made inside mid, so mid has to exist first.
        mid = host_box_subpatcher(host_box(top.patcher(), "p"));
        low = host_box_subpatcher(host_box(mid, "p"));
    }
};

class patcher_hierarchy_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(patcher_hierarchy_test, the_parent_is_the_box_then_the_owner_then_a_live_load_parent)
{
    chain c;
    EXPECT_EQ(jpatcher_getparentpatcher(c.low), c.mid);
    EXPECT_EQ(jpatcher_get_parentpatcher(c.mid), c.top.patcher());
    EXPECT_EQ(jpatcher_getparentpatcher(c.top.patcher()), nullptr);

    // Neither of these patchers sits in a box, so whatever parent held reports has to come from
    // its p_assoc owner.
    zov_test::patcher_fixture held, outer;
    owner *answering = make_owner("answeringowner", true, outer.patcher());
    owner *silent = make_owner("silentowner", false, outer.patcher());
    held.record()->p_assoc = &answering->ob;
    EXPECT_EQ(jpatcher_getparentpatcher(held.patcher()), outer.patcher());
    // The silent owner's parent field also points to outer, yet the answer is null: the parent is
    // learned by asking the owner, not by reading its field.
    held.record()->p_assoc = &silent->ob;
    EXPECT_EQ(jpatcher_getparentpatcher(held.patcher()), nullptr);
    // The field is cleared before the owners are freed, so that held is not torn down with a
    // pointer to a dead object.
    held.record()->p_assoc = nullptr;
    object_free(answering);
    object_free(silent);
}

TEST_F(patcher_hierarchy_test, a_freed_load_parent_reads_as_no_parent)
{
    auto *parent = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_symbol *poundp = gensym("#P");
    void *saved = poundp->s_thing;
    // The new child takes its load parent from whatever "#P" is bound to while it is being
    // constructed, so the binding is put in place just for that call and the earlier one is kept
    // for restoring.
    poundp->s_thing = parent;
    // An old-format construction keeps its load parent until its definition ends.
    t_atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setlong(av + i, 10 * i);
    auto *child = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 4, av));
    // Restored before the assertion below, which would otherwise leave the test with "#P" still
    // bound to the parent.
    poundp->s_thing = static_cast<t_object *>(saved);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(jpatcher_getparentpatcher(child), parent);
    EXPECT_EQ(jpatcher_gettoppatcher(child), parent);
    // Once the parent is freed, the child must notice it: its parent reads as null and it becomes
    // its own top patcher, rather than following the old pointer.
    object_free(parent);
    EXPECT_EQ(jpatcher_getparentpatcher(child), nullptr);
    EXPECT_EQ(jpatcher_gettoppatcher(child), child);
    // The child ran on its load parent's scheduler, which went with it.
    object_obex_storeflags(child, gensym("#S"), nullptr, CONTAINER_FLAG_REF);
    object_free(child);
}

// With no file names set, the file walk from low runs out at the top patcher. Naming mid as a file
// makes it the nearest patcher with a file, so both low and mid itself then answer mid, which
// shows that the walk starts with the patcher it is given.
TEST_F(patcher_hierarchy_test, top_and_top_file_patchers)
{
    chain c;
    EXPECT_EQ(jpatcher_gettoppatcher(c.low), c.top.patcher());
    EXPECT_EQ(jpatcher_gettopfilepatcher(c.low), c.top.patcher());
    rec(c.mid)->p_filename = gensym("mid.zovpat");
    EXPECT_EQ(jpatcher_gettopfilepatcher(c.low), c.mid);
    EXPECT_EQ(jpatcher_gettopfilepatcher(c.mid), c.mid);
}

TEST_F(patcher_hierarchy_test, containment_walks_enclosing_boxes_unless_direct)
{
    chain c;
    struct row {
        const char *classname;
        long direct;
        long expected;
    };
    // Low and mid both sit in boxes of class "testhostbox", so that name is found whether only the
    // nearest box is examined or the walk goes on outward. No "bpatcher" encloses low at either
    // level, so both of its rows expect 0.
    const row rows[] = {{"testhostbox", 1, 1}, {"testhostbox", 0, 1}, {"bpatcher", 0, 0}, {"bpatcher", 1, 0}};
    for (const row &r : rows)
        EXPECT_EQ(jpatcher_containedwithin(c.low, gensym(r.classname), r.direct), r.expected) << r.classname;
    // The top patcher has no enclosing box at all, which must give 0 rather than follow a null
    // box.
    EXPECT_EQ(jpatcher_containedwithin(c.top.patcher(), gensym("testhostbox"), 0), 0);
}

TEST_F(patcher_hierarchy_test, a_second_box_is_refused_unless_the_abstraction_is_edited)
{
    chain c;
    t_object *first = rec(c.low)->p_box;
    t_jbox *other = host_box(c.top.patcher(), "passobj x");
    zov_test::console_capture console;
    // The box field already names the box low was made in, so this request changes nothing and
    // posts one line. With p_editedabstraction set to 1, the same message further down replaces
    // the field.
    object_method(c.low, gensym("imbed"), other);
    EXPECT_EQ(rec(c.low)->p_box, first);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"patcher: already in a box"});
    rec(c.low)->p_editedabstraction = 1;
    object_method(c.low, gensym("imbed"), other);
    EXPECT_EQ(rec(c.low)->p_box, &other->b_ob);
    // Puts the original box back before the chain is torn down, so that low's record and the box
    // that really contains it agree again.
    rec(c.low)->p_box = first;
}

TEST_F(patcher_hierarchy_test, an_embedded_patcher_inherits_noedit_from_its_new_patcher)
{
    zov_test::patcher_fixture outer;
    // Has to be set before the box is made, since the subpatcher copies the flag at the moment it
    // is embedded.
    outer.record()->p_noedit = 1;
    t_object *sub = host_box_subpatcher(host_box(outer.patcher(), "p"));
    EXPECT_EQ(rec(sub)->p_noedit, 1);
    EXPECT_EQ(rec(sub)->p_abstraction, 0);
}

TEST_F(patcher_hierarchy_test, allowmod_marks_the_abstraction_and_its_fileless_subpatchers)
{
    // The tree here is top > mid > low, with nested and ownfile side by side in low, and
    // inside_ownfile within ownfile.
    chain c;
    t_object *nested = host_box_subpatcher(host_box(c.low, "p"));
    t_object *ownfile = host_box_subpatcher(host_box(c.low, "p"));
    t_object *inside_ownfile = host_box_subpatcher(host_box(ownfile, "p"));
    // A nonzero path marks a patcher as coming from its own file. Mid thus becomes the abstraction
    // that nested belongs to, and ownfile a separate file inside it.
    rec(c.mid)->p_path = -5;
    rec(ownfile)->p_path = -7;
    // The message climbs from nested through low to mid, the nearest patcher with a path, and the
    // mark then spreads down from there. Ownfile is skipped because of its own path, but the
    // spread goes on beneath it, so inside_ownfile is marked while ownfile stays 0. Nothing above
    // mid is touched.
    object_method(nested, gensym("allowmod"));
    EXPECT_EQ(rec(c.mid)->p_editedabstraction, 1);
    for (t_object *p : {c.low, nested, inside_ownfile})
        EXPECT_EQ(rec(p)->p_editedabstraction, 1);
    EXPECT_EQ(rec(ownfile)->p_editedabstraction, 0);
    EXPECT_EQ(rec(c.top.patcher())->p_editedabstraction, 0);
}

TEST_F(patcher_hierarchy_test, the_hub_holder_is_the_outermost_patcher_of_a_device_or_the_top)
{
    chain c;
    EXPECT_EQ(jpatcher_get_hubholder_ext(c.low, 0), c.top.patcher());
    auto *device = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    // One device is entered on two patchers. Low's entry holds it plainly and mid's carries the
    // reference flag, so that only one of them releases it.
    object_obex_store(c.low, gensym("##plugdevice##"), device);
    object_obex_storeflags(c.mid, gensym("##plugdevice##"), device, CONTAINER_FLAG_REF);
    // Low has the entry too, but mid is further out and also has it, so mid wins. Top has none, so
    // the answer is no longer the top patcher as it was before the entries were made.
    EXPECT_EQ(jpatcher_get_hubholder_ext(c.low, 0), c.mid);
    EXPECT_EQ(jpatcher_get_hubholder(c.low), c.mid);
    // The device comes back through the pointer passed as argument, not as the method's return
    // value.
    t_object *found = nullptr;
    object_method(c.low, gensym("getplugdevice"), &found);
    EXPECT_EQ(found, device);
    EXPECT_EQ(object_method(c.low, gensym("isindova")), nullptr);
}

TEST_F(patcher_hierarchy_test, an_owner_that_filters_parameters_stops_the_hub_holder_walk)
{
    zov_test::patcher_fixture outer, held;
    struct row {
        long filter;
        long stopatany;
        bool stops;
    };
    // Each row gives the owner's filterparams, the stopatany argument and whether the walk ends at
    // held. A filtering owner stops it by itself (1, 0). An owner that does not filter lets it go
    // on to outer (0, 0), unless the caller asks to stop at any owner (0, 1).
    const row rows[] = {{1, 0, true}, {0, 0, false}, {0, 1, true}};
    for (const row &r : rows) {
        owner *o = make_owner("filteringowner", true, outer.patcher(), r.filter);
        held.record()->p_assoc = &o->ob;
        EXPECT_EQ(jpatcher_get_hubholder_ext(held.patcher(), r.stopatany),
                  r.stops ? held.patcher() : outer.patcher())
            << r.filter << " " << r.stopatany;
        // Unhooked before the free, as the next row gives held a new owner and the fixture must
        // not end up holding a freed one.
        held.record()->p_assoc = nullptr;
        object_free(o);
    }
}

struct tracing_app {
    t_object ob;
};
long s_traceon = 0, s_traceoff = 0;

TEST_F(patcher_hierarchy_test, tracing_is_counted_once_per_patcher_by_the_application)
{
    static t_class *app_class = [] {
        t_class *k = class_new("tracingapp", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(tracing_app), nullptr, 0);
        // A list message, as the application's: the flag is one long atom.
        class_addmethod(k, fn_cast<method>(+[](tracing_app *, t_symbol *, long argc, t_atom *argv) {
                            // The conditional picks one of the two counters and the increment
                            // applies to the one picked. Anything other than a single nonzero
                            // long, including a wrong argument count, is counted as switching off.
                            ++(argc == 1 && atom_gettype(argv) == ATOM_LONG && atom_getlong(argv) ? s_traceon
                                                                                                  : s_traceoff);
                        }),
                        "traceenable", ATOM_VARARGS, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *app = static_cast<t_object *>(object_alloc(app_class));
    void *saved = gensym("zov")->s_thing;
    // Patchers reach the application through the object bound to the symbol "zov", so binding this
    // one routes their trace messages to the counters.
    gensym("zov")->s_thing = app;
    s_traceon = s_traceoff = 0;
    {
        // The chain lives in an inner block so that its patchers are freed while the counting
        // application is still bound; the last "off" message arrives during that teardown.
        chain c;
        jpatcher_enabletracing(c.top.patcher(), 1);
        jpatcher_enabletracing(c.top.patcher(), 1);
        // Enabling top reaches top, mid and low, which makes 3. The repeated call finds all three
        // already tracing and adds nothing.
        EXPECT_EQ(s_traceon, 3);
        jpatcher_enabletracing(c.mid, 0);
        // Switching mid off also covers low inside it, so 2 messages are sent. Top is still
        // tracing and sends the third when it is freed.
        EXPECT_EQ(s_traceoff, 2);
    }
    // Freeing switches the rest off.
    EXPECT_EQ(s_traceoff, 3);
    gensym("zov")->s_thing = static_cast<t_object *>(saved);
    object_free(app);
}

TEST_F(patcher_hierarchy_test, device_attributes_store_and_read_by_name)
{
    zov_test::patcher_fixture f;
    t_jpatcher_zfdattrs attrs{};
    // Only the name is filled in, because the setter and getter choose the field to work on by the
    // attribute's name.
    t_attr attr{};
    t_atom a;
    atom_setlong(&a, 1);
    attr.name = gensym("latency");
    // Before any attribute storage is attached to the patcher, even a known name is refused with
    // -1.
    EXPECT_EQ(jpatcher_zovfordova_attribute_setter(f.patcher(), reinterpret_cast<t_object *>(&attr), 1, &a), -1);
    // The storage is a local of this test, so it is attached by reference and the patcher must not
    // try to free it.
    object_obex_storeflags(f.patcher(), gensym("##zfdattrs##"), reinterpret_cast<t_object *>(&attrs),
                           CONTAINER_FLAG_REF);
    struct row {
        const char *name;
        const char *value;
        const char *readback;
    };
    // Mostly a value reads back as written. The exception is is_mpe, where 257 comes back as 1,
    // while external_mpe_tuning_enabled keeps its 2.
    const row rows[] = {{"latency", "64", "64"},
                        {"platform_compatibility", "3", "3"},
                        {"is_mpe", "257", "1"},
                        {"external_mpe_tuning_enabled", "2", "2"},
                        {"minimum_dova_version", "12.1", "12.1"},
                        {"minimum_zov_version", "9.0.9", "9.0.9"}};
    for (const row &r : rows) {
        attr.name = gensym(r.name);
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, r.value);
        // Text such as "12.1" would be parsed as a number, so the version rows overwrite the
        // parsed atom with a symbol holding the exact text.
        if (std::string(r.name).find("version") != std::string::npos)
            atom_setsym(av, gensym(r.value));
        EXPECT_EQ(jpatcher_zovfordova_attribute_setter(f.patcher(), reinterpret_cast<t_object *>(&attr), ac, av), 0);
        sysmem_freeptr(av);
        // A zero count and a null pointer ask the getter to allocate the result, which the test
        // then has to free.
        long n = 0;
        t_atom *out = nullptr;
        ASSERT_EQ(jpatcher_zovfordova_attribute_getter(f.patcher(), reinterpret_cast<t_object *>(&attr), &n, &out), 0);
        char text[64] = {0};
        if (out[0].a_type == ATOM_SYMBOL)
            snprintf(text, sizeof text, "%s", atom_getsym(out)->s_name);
        else
            snprintf(text, sizeof text, "%lld", static_cast<long long>(atom_getlong(out)));
        EXPECT_STREQ(text, r.readback) << r.name;
        sysmem_freeptr(out);
    }
    attr.name = gensym("colour");
    EXPECT_EQ(jpatcher_zovfordova_attribute_setter(f.patcher(), reinterpret_cast<t_object *>(&attr), 1, &a), -1);
    // The entry is removed by hand because f is declared before attrs and so is destroyed after
    // it; the patcher's teardown would otherwise see an entry pointing to a dead local.
    object_obex_store(f.patcher(), gensym("##zfdattrs##"), nullptr);
}

long s_mixerowners = 0;

TEST_F(patcher_hierarchy_test, mixer_owner_requests_before_the_queue_runs_make_one_owner)
{
    static t_class *k = [] {
        t_class *c = class_new("mixerpatcherowner", fn_cast<method>(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                                   ++s_mixerowners;
                                   // Records the object in the first argument on the patcher in
                                   // the second, under the name by which an existing owner is
                                   // found. The constructor itself returns null, so this entry and
                                   // the counter are the traces it leaves.
                                   if (argc > 1)
                                       object_obex_storeflags(atom_getobj(argv + 1), gensym("##mixerpatcherowner##"),
                                                              static_cast<t_object *>(atom_getobj(argv)),
                                                              CONTAINER_FLAG_REF);
                                   return nullptr;
                               }),
                               nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0);
        class_register(_sym_nobox, c);
        return c;
    }();
    (void)k;
    chain c;
    t_object engine_stub{};
    // The requests need an engine bound to this symbol. The stub is a local, so the binding is
    // cleared at the end of the test.
    gensym("##mixerengineinstance##")->s_thing = &engine_stub;
    s_mixerowners = 0;
    // Nothing is made until the queue is pumped. Three requests made before that must collapse
    // into one constructor call, and the later request through mid must add none.
    for (int i = 0; i < 3; ++i)
        object_method(c.low, gensym("makemixerpatcherowner"));
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(s_mixerowners, 1);
    object_method(c.mid, gensym("makemixerpatcherowner"));
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(s_mixerowners, 1);
    gensym("##mixerengineinstance##")->s_thing = nullptr;
}

TEST_F(patcher_hierarchy_test, openoriginal_needs_a_file_or_an_import_source)
{
    zov_test::patcher_fixture f;
    // The message's answer is a number carried in a pointer return, so it is cast back before
    // being compared with -1.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(f.patcher(), gensym("openoriginal"))), -1);
    // A file that cannot be loaded still answers 0.
    f.record()->p_filename = gensym("nowhere-to-be-found.zovpat");
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(f.patcher(), gensym("openoriginal"))), 0);
    f.record()->p_filename = gensym("");
    f.record()->p_oldformat = 1;
    f.record()->p_loadedfilename = gensym("old.pat");
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(f.patcher(), gensym("openoriginal"))), 0);
    f.record()->p_oldformat = 0;
}

// The recent files the application would list.
class recent_files final : public zov_test::zovpatcher_table {
public:
    // Writes each call as "name path type" in one string, so that a single comparison covers all
    // three values.
    void *recent_add(const char *n, short p, uint32_t t, long) override
    {
        added.push_back(std::string(n) + " " + std::to_string(p) + " " + std::to_string(t));
        return nullptr;
    }
    std::vector<std::string> added;
};

TEST_F(patcher_hierarchy_test, an_opened_original_joins_the_recent_files_with_its_type)
{
    zov_patcher_init();
    zov_test::temp_folder folder;
    zov_test::write_file(folder / "original.zovpat", "{ \"patcher\" : { \"fileversion\" : 1 } }");
    char leaf[512];
    short path = 0;
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, leaf), 0);
    t_fileinfo info{};
    ASSERT_EQ(path_fileinfo("original.zovpat", path, &info), 0);

    recent_files recent;
    // Installed before the first message and removed before the comparison, so that nothing
    // reaches the local recorder after it has gone.
    zovpatcher_set_interface(&recent);
    zov_test::patcher_fixture f;
    f.record()->p_path = path;
    f.record()->p_filename = gensym("missing.zovpat");
    object_method(f.patcher(), gensym("openoriginal"));
    EXPECT_TRUE(recent.added.empty()); // nothing opened, nothing listed
    f.record()->p_filename = gensym("original.zovpat");
    object_method(f.patcher(), gensym("openoriginal"));
    zovpatcher_set_interface(nullptr);
    EXPECT_EQ(recent.added,
              std::vector<std::string>{"original.zovpat " + std::to_string(path) + " " + std::to_string(info.type)});
    // The message does not hand back the patcher it opened, so the test looks the window up by
    // file name and path in order to free it.
    if (t_object *opened = loader_findtoplevelwindow("original.zovpat", path))
        object_free(opened);
    f.record()->p_path = 0;
}

TEST_F(patcher_hierarchy_test, projects_belong_to_the_top_patcher)
{
    chain c;
    auto *project = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    // An ordinary patcher serves as the project. The top patcher takes it over, as p_ownsproject
    // shows, which is why the test never frees it itself.
    object_method(c.top.patcher(), gensym("embedproject"), project);
    EXPECT_EQ(c.top.record()->p_ownsproject, 1);
    // Low holds no project of its own; the request is answered from the top of its chain.
    EXPECT_EQ(object_method(c.low, gensym("getproject")), project);
    EXPECT_EQ(object_method(c.top.patcher(), gensym("holdszdev")), nullptr);
    // A device file's patcher holds the marker empty.
    object_obex_store(c.top.patcher(), gensym("##zdev##"), nullptr);
    // The presence of the entry decides the answer, not its value: a null stored under the name
    // already gives a non-null result, and so does an object.
    EXPECT_NE(object_method(c.top.patcher(), gensym("holdszdev")), nullptr);
    object_obex_storeflags(c.top.patcher(), gensym("##zdev##"), project, CONTAINER_FLAG_REF);
    EXPECT_NE(object_method(c.top.patcher(), gensym("holdszdev")), nullptr);
    // The project is already owned by the patcher, so this second mention of it is emptied before
    // teardown.
    object_obex_storeflags(c.top.patcher(), gensym("##zdev##"), nullptr, CONTAINER_FLAG_REF);
}

}
