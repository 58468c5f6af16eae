#include "core/object/classes/class_stubs.h"

#include "core/object/classes/class.h"
#include "core/object/classes/external_load.h"
#include "core/object/instances/table_read.h"
#include "core/object/interfaces/post.h"
#include "zov/hashtab.h"
#include "zov/symbol.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

enum : int { kWaiting, kRunning, kDone };

// Waiting set-ups running on this thread (one may look up another).
thread_local int t_setups_running = 0;

struct setup_group {
    void (*setup)();
    std::atomic<int> state{kWaiting};
    std::vector<std::pair<hashtab *, t_symbol *>> names;
};

// Set-ups run one at a time; one may look up a class whose set-up waits
// too, on the same thread.
std::recursive_mutex &setup_mutex()
{
    static auto *m = new std::recursive_mutex;
    return *m;
}

// In the order entered; never freed (a stub may be read on any thread).
std::vector<setup_group *> &groups()
{
    static auto *all = new std::vector<setup_group *>;
    return *all;
}

setup_group *group_of(void *value)
{
    return reinterpret_cast<setup_group *>(reinterpret_cast<uintptr_t>(value) & ~uintptr_t{1});
}

void *value_of(setup_group *g)
{
    return reinterpret_cast<void *>(reinterpret_cast<uintptr_t>(g) | 1);
}

void run(setup_group *g)
{
    if (g->state.load(std::memory_order_acquire) == kDone)
        return;
    std::lock_guard<std::recursive_mutex> lock(setup_mutex());
    // Running already is only possible on this thread: its own lookups
    // find the class unregistered, as the eager set-up would.
    if (g->state.load(std::memory_order_relaxed) != kWaiting)
        return;
    g->state.store(kRunning, std::memory_order_relaxed);
    ++t_setups_running;
    g->setup();
    --t_setups_running;
    // A name the set-up did not register is no class's.
    for (auto &[table, name] : g->names) {
        void *v = nullptr;
        if (table_read(table, name, &v) && v == value_of(g))
            hashtab_chuckkey(table, name);
    }
    g->state.store(kDone, std::memory_order_release);
}

}

void class_setup_waits(void (*setup)(), const class_stub_name *names, size_t count)
{
    if (!setup)
        return;
    if (g_zov_debug) {
        setup();
        return;
    }
    auto *g = new setup_group;
    g->setup = setup;
    for (size_t i = 0; i < count; ++i) {
        t_symbol *name_space = gensym(names[i].name_space);
        t_symbol *name = gensym(names[i].name);
        hashtab *table = class_namespace_table(name_space);
        if (!table || hashtab_hasentry(table, name))
            continue;
        hashtab_storeflags(table, name, value_of(g), CONTAINER_FLAG_DATA);
        g->names.emplace_back(table, name);
        g_class_registrations.fetch_add(1, std::memory_order_release);
        if (name_space == gensym("box"))
            class_ref_loader_enqueue_name(name);
    }
    std::lock_guard<std::recursive_mutex> lock(setup_mutex());
    groups().push_back(g);
}

bool class_setup_waiting(t_symbol *name_space, t_symbol *name)
{
    hashtab *table = name_space && name ? class_namespace_table(name_space) : nullptr;
    void *value = nullptr;
    return table && table_read(table, name, &value) && class_stub_is(value);
}

bool class_stub_setup_running()
{
    return t_setups_running > 0;
}

t_class *class_stub_resolve(hashtab *table, t_symbol *name, void *value)
{
    run(group_of(value));
    void *c = nullptr;
    if (!table_read(table, name, &c) || class_stub_is(c))
        return nullptr;
    return static_cast<t_class *>(c);
}

void class_stubs_setup_all(hashtab *table)
{
    for (size_t i = 0;; ++i) {
        setup_group *g = nullptr;
        {
            std::lock_guard<std::recursive_mutex> lock(setup_mutex());
            if (i >= groups().size())
                return;
            g = groups()[i];
        }
        if (g->state.load(std::memory_order_acquire) == kDone)
            continue;
        for (auto &entry : g->names)
            if (entry.first == table) {
                run(g);
                break;
            }
    }
}
