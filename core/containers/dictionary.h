// Dictionaries: the helpers the dictionary files share.
#pragma once

#include "core/containers/light_mutex.h"
#include "zov/dictionary.h"
#include "zov/path.h"

// A new dictionary of that many slots (dictionary_new_hashsize); with
// unlocked, already in the unlocked use dictionary_readonly(d, 1) gives.
t_dictionary *dictionary_make(long slotcount, bool unlocked);

// As dictionary_write, but a file that already holds the text is left as
// it is: for settings written on every quit whether or not they changed.
t_zov_err dictionary_write_settings(t_dictionary *d, const char *filename, short path);

// The two instance counters: dictionaries alive and dictionaries ever made.
t_atom_long dictionary_instance_count();
t_atom_long dictionary_cumulative_instance_count();

// dictionary_read of the file a reference names (a folder walk's entry,
// with its name for the error text): the name is not looked up in its
// folder again.
t_zov_err dictionary_read_fileref(const t_fileref *r, const char *filename, t_dictionary **d);

namespace zov_dictionary {

// Holds the dictionary's lock for one operation when the dictionary is in
// locked mode. It remembers what it took, so a mode change meanwhile
// cannot unbalance it.
// Every operation takes one: inline, so an unlocked dictionary pays a load
// and a branch.
class lock_guard {
public:
    using mutex = zov_containers::light_recursive_mutex;

    explicit lock_guard(t_dictionary *d) : m_lock(d && d->d_locking ? static_cast<mutex *>(d->d_lock) : nullptr)
    {
        if (m_lock)
            m_lock->lock();
    }
    ~lock_guard() { unlock(); }
    lock_guard(const lock_guard &) = delete;
    lock_guard &operator=(const lock_guard &) = delete;
    void unlock()
    {
        if (m_lock)
            m_lock->unlock();
        m_lock = nullptr;
    }

private:
    mutex *m_lock;
};

// The entry under key, or null; the caller holds the lock.
t_dictionary_entry *find_entry(t_dictionary *d, t_symbol *key);

// An entry whose object value the dictionary neither frees nor converts
// in place (flags 1 or 2).
inline bool entry_unowned(const t_dictionary_entry *e)
{
    return (e->de_flags & (CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA)) != 0;
}

// An entry whose value is a memory block rather than an object (flag 4):
// never asked for its class.
inline bool entry_is_block(const t_dictionary_entry *e)
{
    return !entry_unowned(e) && (e->de_flags & CONTAINER_FLAG_MEMORY) != 0;
}

// The object of an object atom when it is a valid object of the class
// named cls, else null. Never posts.
void *object_of_class(const t_atom *a, t_symbol *cls);
// The class name of a valid object, quietly; null otherwise.
t_symbol *quiet_classname(void *o);
// The class name for log lines: "<NULL>" for null, "" for no valid object.
const char *class_text(void *o);

// A string object in the atom becomes the symbol of its text; the object
// is freed only when owned.
void convert_string(t_atom *a, bool owned);

// Frees an object value as the entry flags say (never 1 or 2; 4 a memory
// block; else a valid object).
void release_value(const t_atom *a, t_atom_long flags);

}
