#include "core/object/classes/class_attrs_waiting.h"

#include "core/object/classes/attr_pending.h"
#include "core/object/classes/class.h"
#include "core/object/classes/object_attr.h"
#include "core/containers/hashtab.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "zov/object.h"
#include "zov/common_symbols.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

// One lock for every finish: finishing one class may finish another (its
// prototype's dictionary is an object of a class of its own), on the same
// thread.
std::recursive_mutex &finish_lock()
{
    static auto *lock = new std::recursive_mutex;
    return *lock;
}

std::vector<t_class *> &waiting_classes()
{
    static auto *classes = new std::vector<t_class *>;
    return *classes;
}

void set_bits(t_class *c, uint8_t bits)
{
    __atomic_store_n(class_attrs_slot(c), bits, __ATOMIC_RELEASE);
}

void unlist(t_class *c)
{
    std::vector<t_class *> &all = waiting_classes();
    all.erase(std::remove(all.begin(), all.end(), c), all.end());
}

void finish_now(t_class *c)
{
    class_attrs_freeze(c);
    zovcore_class_buildprototype(c);
}

// Records made by class_new, with attributes, once the common symbols
// exist; a copy shares its source's tables.
bool may_wait(t_class *c)
{
    return (*method_pending_slot(c) & kMethodPendingAllowed) && !(c->c_flags & CLASS_FLAG_ALIAS) &&
           c->c_attributes && _common_symbols;
}

// Whether any attribute of a table has a "defaultname", as
// attr_attr_present answers, without making declared attributes. An
// attribute that declares none is answered by its class, which answers
// alike for all its attributes unless it has a hook: asked once a class.
struct default_names {
    // The kernel's four attribute classes.
    struct asked {
        t_class *c;
        bool answer;
    } asked[4] = {};
    int count = 0;
    bool found = false;
};

bool undeclared_default_name(t_object *attr, default_names &s)
{
    t_class *c = object_class(attr);
    for (int i = 0; i < s.count; ++i)
        if (s.asked[i].c == c)
            return s.asked[i].answer;
    bool answer = object_attr_get_undeclared(attr, _sym_defaultname) != nullptr;
    if (s.count < 4 && !class_attr_hooked(attr, c))
        s.asked[s.count++] = {c, answer};
    return answer;
}

void *default_name_cb(hashtab_entry *e, default_names *s)
{
    auto *attr = e ? static_cast<t_object *>(e->he_value) : nullptr;
    if (s->found || !attr)
        return nullptr;
    long ac = 0;
    const t_atom *av = nullptr;
    switch (attr_pending_lookup(attr, _sym_defaultname, &ac, &av)) {
    case attr_pending_answer::found:
        s->found = true;
        break;
    case attr_pending_answer::absent:
        s->found = undeclared_default_name(attr, *s);
        break;
    default:
        s->found = object_attr_get(attr, _sym_defaultname) != nullptr;
    }
    return nullptr;
}

bool names_defaults(t_class *c)
{
    if (!attr_default_names_seen())
        return false;
    default_names s;
    hashtab_funall_frozen(c->c_attributes, fn_cast<method>(default_name_cb), &s);
    return s.found;
}

} // namespace

void class_attrs_register(t_class *c)
{
    if (class_attrs_waiting(c))
        return;
    if (!may_wait(c) || names_defaults(c)) {
        finish_now(c);
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(finish_lock());
    try {
        waiting_classes().push_back(c);
    } catch (const std::bad_alloc &) {
        finish_now(c);
        return;
    }
    set_bits(c, kAttrsWaiting | kAttrsRegistering);
    // Its next object takes the long way, which finishes it.
    class_word_reset(c);
}

void class_attrs_registered(t_class *c)
{
    if (__atomic_load_n(class_attrs_slot(c), __ATOMIC_ACQUIRE) & kAttrsRegistering)
        set_bits(c, kAttrsWaiting);
}

void class_attrs_finish(t_class *c)
{
    // Only the thread registering the class knows it yet.
    if (__atomic_load_n(class_attrs_slot(c), __ATOMIC_ACQUIRE) & kAttrsRegistering)
        return;
    std::lock_guard<std::recursive_mutex> hold(finish_lock());
    uint8_t bits = __atomic_load_n(class_attrs_slot(c), __ATOMIC_ACQUIRE);
    if (!(bits & kAttrsWaiting) || (bits & kAttrsFinishing))
        return;
    set_bits(c, kAttrsWaiting | kAttrsFinishing);
    finish_now(c);
    unlist(c);
    set_bits(c, 0);
}

void class_attrs_finish_all()
{
    std::lock_guard<std::recursive_mutex> hold(finish_lock());
    // Finishing takes each class out of the list.
    while (!waiting_classes().empty()) {
        t_class *c = waiting_classes().front();
        class_attrs_finish(c);
        unlist(c);
    }
}

void class_attrs_forget(t_class *c)
{
    if (!class_attrs_waiting(c))
        return;
    std::lock_guard<std::recursive_mutex> hold(finish_lock());
    unlist(c);
    set_bits(c, 0);
}

long class_attrs_waiting_count()
{
    std::lock_guard<std::recursive_mutex> hold(finish_lock());
    return static_cast<long>(waiting_classes().size());
}
