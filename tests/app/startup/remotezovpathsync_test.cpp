// The search-path sync against this program's own server: the partners
// "in the other process" are recording objects of this one, reached
// through the remote-object protocol as the helper server's would be.
#include "app/startup/remotezovpathsync.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "support/search_path.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_testing.h"
#include "objects/network/connection_classes.h"
#include "objects/network/zovserver.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/remote.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

// What the partners received, as "partner selector path flags".
std::vector<std::string> g_received;

// The object header comes first, so a pointer to the partner and a pointer to its ob are the same
// address and the casts between them hold.
struct partner {
    t_object ob;
    t_symbol *name;
};

t_class *s_partner_class = nullptr;

// Serves both addpath and removepath; the selector in s tells them apart. Longs are written as
// numbers and any other atom is read as a symbol, so a folder /x with flag 0 gives "pathsync_a
// addpath /x 0".
t_zov_err partner_record(partner *x, t_symbol *s, long argc, t_atom *argv, t_atom *)
{
    std::string row = std::string(x->name->s_name) + " " + s->s_name;
    for (long i = 0; i < argc; ++i)
        row += " " + (atom_gettype(argv + i) == ATOM_LONG ? std::to_string(atom_getlong(argv + i))
                                                          : std::string(atom_getsym(argv + i)->s_name));
    g_received.push_back(row);
    return 0;
}

// Leaves the name unset; partner_named fills it in before a message can arrive, since
// partner_record reads it.
void *partner_new(t_symbol *, long, t_atom *)
{
    return object_alloc(s_partner_class);
}

// Sends the folder through its path id and back, so that expected texts have the spelling the path
// functions produce. A folder that cannot be resolved gives an empty text.
std::string folder_text(const std::string &folder)
{
    short id = 0;
    char name[MAX_PATH_CHARS];
    char text[MAX_PATH_CHARS] = "";
    if (path_frompathname(folder.c_str(), &id, name) == 0)
        path_topathname(id, "", text);
    return text;
}

// The class and the server are set up once for the suite, while each test starts with no records
// and an empty search path. Objects made through partner_named and sync_for are freed in TearDown.
class RemotePathSync : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        remotezovpathsync_initclass();
        s_partner_class = class_new("pathsynctestpartner", fn_cast<method>(partner_new), nullptr, sizeof(partner),
                                    nullptr, ATOM_VARARGS, 0);
        for (const char *selector : {"addpath", "removepath"})
            class_addmethod(s_partner_class, fn_cast<method>(partner_record), selector, ATOM_VARARGS_RESULT, 0);
        class_register(gensym("nobox"), s_partner_class);
        sched_driver driver;
        zovremote_init("zov --sms", 0);
        driver.advance(1);
        // The server can be reached only once its socket file exists, so no test may start before
        // the file appears. The path is derived from this process's own id.
        ASSERT_TRUE(wait_until([] {
            struct stat st{};
            return stat(tcpconnection_socketpath(zovserver_getremoteurl(getpid())->s_name).c_str(), &st) == 0;
        }));
    }

    void SetUp() override
    {
        g_received.clear();
        search_path_set({});
    }

    void TearDown() override
    {
        // Runs front to back, so the sync instances go before the partners they forward to.
        for (t_object *o : made_)
            object_free(o);
        // Symbols outlive the test; a binding left in place would lead a later lookup to a freed
        // partner.
        for (t_symbol *name : bound_)
            name->s_thing = nullptr;
        search_path_set({});
        // What the served requests left queued (their contexts' freeing).
        EXPECT_TRUE(wait_until([] {
            sched_testing_pump();
            return zovserver_livecontexts() == 0;
        }));
    }

    // A partner bound to its name, as the other process's would be.
    void partner_named(const char *name)
    {
        auto *p = static_cast<partner *>(object_new_typed(gensym("nobox"), gensym("pathsynctestpartner"), 0, nullptr));
        p->name = gensym(name);
        // This binding is what lets a request that names the partner find it.
        p->name->s_thing = &p->ob;
        made_.push_back(&p->ob);
        bound_.push_back(p->name);
    }

    // An instance whose partner is the named object at this program's server.
    t_object *sync_for(const char *partner)
    {
        // The process id chooses the server, here this program's own. Without a partner the count
        // passed is 1, so the second atom is not seen.
        t_atom argv[] = {L(getpid()), S(partner)};
        auto *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("remotezovpathsync"),
                                                           partner ? 2 : 1, argv));
        // Put at the front to keep instances ahead of partners for TearDown, whichever was made
        // first. A failed creation is not listed and the null goes back to the caller.
        if (x)
            made_.insert(made_.begin(), x);
        return x;
    }

    static long call(t_object *x, const char *selector, std::vector<t_atom> args, t_atom *rv = nullptr)
    {
        // Takes the result when the caller does not ask for one, so the method gets a place to
        // write to either way.
        t_atom ignored;
        return static_cast<long>(object_method_typed(x, gensym(selector), static_cast<long>(args.size()),
                                                     args.data(), rv ? rv : &ignored));
    }

    // The top-level search entries, as (path text, recursive).
    static std::vector<std::pair<std::string, long>> top_entries()
    {
        std::vector<std::pair<std::string, long>> out;
        for (t_pathlink *l = path_searchlist; l; l = l->l_next) {
            char text[MAX_PATH_CHARS];
            // A top-level entry is its own root; a subfolder brought in by a recursive entry has
            // that entry's folder as root and is left out.
            if (l->l_root == l->l_path && path_topathname(l->l_path, "", text) == 0)
                out.emplace_back(text, l->l_recursive);
        }
        return out;
    }

    sched_driver driver_;
    temp_folder one_;
    temp_folder two_;
    std::vector<t_object *> made_; // instances first, then partners
    std::vector<t_symbol *> bound_;
};

TEST_F(RemotePathSync, local_changes_reach_every_partner_in_list_order)
{
    partner_named("pathsync_a");
    partner_named("pathsync_b");
    ASSERT_NE(sync_for("pathsync_a"), nullptr);
    ASSERT_NE(sync_for("pathsync_b"), nullptr);
    const std::string one = folder_text(one_.path());

    path_addnamed(1, one_.path().c_str(), 0, 0);
    path_removenamed(1, one_.path().c_str());

    // Rows are grouped by change, not by partner: both hear of the addition before the removal is
    // made. A removal carries a flag too, which is 0.
    EXPECT_EQ(g_received, (std::vector<std::string>{
                              "pathsync_a addpath " + one + " 0",
                              "pathsync_b addpath " + one + " 0",
                              "pathsync_a removepath " + one + " 0",
                              "pathsync_b removepath " + one + " 0",
                          }));
}

TEST_F(RemotePathSync, a_remote_change_is_applied_and_told_to_the_other_partners_only)
{
    partner_named("pathsync_a");
    partner_named("pathsync_b");
    t_object *a = sync_for("pathsync_a");
    ASSERT_NE(sync_for("pathsync_b"), nullptr);
    const std::string one = folder_text(one_.path());
    // Made before the folder is added, so that the recursive addition has a subfolder to find.
    mkdir((one_.path() + "/sub").c_str(), 0755);

    // The change comes in through the first instance, so its partner pathsync_a must not hear of
    // it again; the records below hold rows for pathsync_b only.
    EXPECT_EQ(call(a, "addpath", {S(one_.path().c_str()), L(1)}), 0);
    EXPECT_EQ(top_entries(), (std::vector<std::pair<std::string, long>>{{one, 1}}));
    short sub = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((one_.path() + "/sub").c_str(), &sub, name), 0);
    bool listed = false;
    // Matches the subfolder by its id and requires a different root, which shows that it came with
    // its parent and not as an entry of its own.
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        listed = listed || (l->l_path == sub && l->l_root != sub);
    EXPECT_TRUE(listed) << "the subfolders come with it";

    // No flag is given here, and the other partner is told 0 although the folder was added with 1.
    EXPECT_EQ(call(a, "removepath", {S(one_.path().c_str())}), 0);
    EXPECT_TRUE(top_entries().empty());
    EXPECT_EQ(g_received, (std::vector<std::string>{"pathsync_b addpath " + one + " 1",
                                                    "pathsync_b removepath " + one + " 0"}));
}

TEST_F(RemotePathSync, path_lists_come_and_go_in_pairs)
{
    t_object *x = sync_for(nullptr);
    ASSERT_NE(x, nullptr);
    // Starts as a symbol, so that finding ATOM_NONE afterwards proves the call cleared the answer
    // and did not just leave it alone.
    t_atom answer = S("untouched");
    EXPECT_EQ(call(x, "getallpaths", {}, &answer), 0);
    EXPECT_EQ(atom_gettype(&answer), ATOM_NONE) << "no top-level entry: no list answered";

    // A trailing single atom is ignored.
    EXPECT_EQ(call(x, "addpaths", {S(one_.path().c_str()), L(0), S(two_.path().c_str()), L(1), S("/nowhere")}), 0);
    // Each path takes the flag right after it: the first folder gets 0 and the second 1, in the
    // order given.
    const std::vector<std::pair<std::string, long>> both{{folder_text(one_.path()), 0},
                                                         {folder_text(two_.path()), 1}};
    EXPECT_EQ(top_entries(), both);

    ASSERT_EQ(call(x, "getallpaths", {}, &answer), 0);
    ASSERT_EQ(atom_gettype(&answer), ATOM_OBJECT);
    auto *pairs = static_cast<t_atomarray *>(atom_getobj(&answer));
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(pairs, &ac, &av);
    // Two entries make four atoms: entry i has its path at 2 * i and its flag at 2 * i + 1.
    ASSERT_EQ(ac, 4);
    for (long i = 0; i < 2; ++i) {
        EXPECT_EQ(std::string(atom_getsym(av + 2 * i)->s_name), both[i].first);
        EXPECT_EQ(atom_getlong(av + 2 * i + 1), both[i].second);
    }
    // The answered array belongs to the caller, and its atoms are read before it is freed.
    object_free(pairs);
}

TEST_F(RemotePathSync, changes_without_a_folder_are_refused)
{
    t_object *x = sync_for(nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(call(x, "addpath", {}), -1);
    EXPECT_EQ(call(x, "removepath", {}), -1);
    EXPECT_TRUE(top_entries().empty());
}

TEST_F(RemotePathSync, without_a_leading_long_nothing_is_made_and_the_log_says_why)
{
    logging_shutdown();
    log_session log({"--log", "trace"});
    console_capture console;
    // One list is empty and the other starts with a symbol; both lack the leading long and must
    // fail alike.
    for (std::vector<t_atom> args : {std::vector<t_atom>{}, std::vector<t_atom>{S("pathsync_a")}})
        EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("remotezovpathsync"), static_cast<long>(args.size()),
                                   args.data()),
                  nullptr);
    EXPECT_TRUE(console.texts().empty());
    std::vector<log_line> errors;
    // The trace level lets in unrelated lines, so only those naming the class are kept.
    for (const log_line &line : log.finish())
        if (line.text.find("remotezovpathsync") != std::string::npos)
            errors.push_back(line);
    const log_line why{"error", "remotezovpathsync: needs at least one long arg!"};
    // One line for each of the two refused creations.
    EXPECT_EQ(errors, (std::vector<log_line>{why, why}));
}

// Instances come and go on other threads while the main thread forwards
// changes: each walk tells the partners of the instances it still finds.
// Those made elsewhere look for a server that is not there, so that every
// forward to them takes a while and frees overlap the walks.
TEST_F(RemotePathSync, instances_made_and_freed_elsewhere_do_not_disturb_the_walk)
{
    partner_named("pathsync_a");
    ASSERT_NE(sync_for("pathsync_a"), nullptr);
    path_addnamed(1, one_.path().c_str(), 0, 0);
    // SetUp emptied the search path, so the first entry is the folder just added. Its addition was
    // also forwarded to pathsync_a, which is why the records are cleared before the walks are
    // counted.
    short folder = path_searchlist ? path_searchlist->l_path : 0;
    ASSERT_NE(folder, 0);
    g_received.clear();

    std::atomic<bool> stop{false};
    std::vector<std::thread> churn;
    for (int t = 0; t < 3; ++t)
        churn.emplace_back([&stop] {
            t_atom argv[] = {L(1), S("pathsync_nobody")};
            while (!stop.load()) {
                // These instances stay out of made_, which is not guarded against other threads;
                // each thread frees its own.
                auto *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("remotezovpathsync"), 2, argv));
                std::this_thread::yield();
                if (x)
                    object_free(x);
            }
        });
    constexpr int k_walks = 200;
    t_object *head = static_cast<t_object *>(gensym("##remotezovpathsync_instance##")->s_thing);
    // Sends the notification directly, so each round is one walk over the instances without a
    // change to the search path.
    for (int i = 0; i < k_walks; ++i)
        object_method(head, gensym("notifypathadded"), reinterpret_cast<void *>(t_ptr_int{folder}),
                      reinterpret_cast<void *>(t_ptr_int{0}));
    // Has to come before the joins, since the threads loop until they see it.
    stop = true;
    for (std::thread &t : churn)
        t.join();
    // The lasting partner hears each walk exactly once, 200 rows in all: none lost or doubled
    // while other instances come and go, and none added by them.
    EXPECT_EQ(g_received.size(), static_cast<size_t>(k_walks));
}

}
