// Recorded message calls, and the commands that hold them.
#include "ui/editing/undo_records.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <vector>

namespace {

// Records message sends as invocations (target, message, argument atoms) and groups them in
// undoable commands with a do list and an undo list. New invocations enter through
// undoable_command_add_invocation, which may merge one into a match, and list_invoke later sends a
// list front to back. An invocation owns its atoms and the objects in them but not its target.
// Objects that cloning had to share are counted in one table, which cloning raises and freeing
// lowers. Reading from a dictionary needs the target from the caller, as it is not saved.
t_class *s_invocation_class = nullptr;
t_class *s_command_class = nullptr;

// Objects that a copy could not clone are shared by several invocations:
// the count of their holders beyond the first. The last holder frees them.
std::unordered_map<void *, long> &shared_objects()
{
    static std::unordered_map<void *, long> table;
    return table;
}

// Gives up one holder's claim. For an object shared by an original and one clone the table says 1:
// the first release brings it to 0, erases the entry and leaves the object alive; the second finds
// no entry and frees it.
void release_object(void *o)
{
    auto &shared = shared_objects();
    if (auto it = shared.find(o); it != shared.end()) {
        if (--it->second == 0)
            shared.erase(it);
        return;
    }
    object_free(o);
}

// Leaves atoms null and count 0, so a second call finds nothing to release and take_contents can
// refill the invocation.
void free_atoms(t_invocation *x)
{
    for (long i = 0; i < x->count; ++i)
        if (atom_gettype(x->atoms + i) == ATOM_OBJECT && atom_getobj(x->atoms + i)) {
            release_object(atom_getobj(x->atoms + i));
            atom_setobj(x->atoms + i, nullptr);
        }
    sysmem_freeptr(x->atoms);
    x->atoms = nullptr;
    x->count = 0;
}

void invocation_free_method(t_invocation *x)
{
    free_atoms(x);
}

void *invocation_clone_method(t_invocation *x)
{
    return invocation_clone(x);
}

// list_clear frees the invocations; the deletes free just the list structs and the name. Pointers
// handed out by undoable_command_dolist, undoable_command_undolist and undoable_command_getname
// end here.
void command_free_method(t_undoable_command *x)
{
    zov_editing::list_clear(x->dolist);
    zov_editing::list_clear(x->undolist);
    delete x->dolist;
    delete x->undolist;
    delete x->name;
}

// Where a new invocation goes: appended to the do list, at the front of the
// undo list.
void place(t_undoable_command *x, t_invocation_list *list, t_invocation *inv)
{
    // Undoing must run the latest step first: adding A then B gives a do list of A, B and an undo
    // list of B, A. Anything but the do list is taken for the undo list, so the caller checks
    // membership beforehand.
    if (list == x->dolist)
        list->items.push_back(inv);
    else
        list->items.push_front(inv);
}

t_invocation *find_match(t_invocation_list *list, t_invocation *added, invocation_matchfn match)
{
    if (!match)
        return nullptr;
    for (t_invocation *i : list->items)
        if (match(i, added))
            return i;
    return nullptr;
}

// The new invocation's contents move into the found one's place.
void take_contents(t_invocation *found, t_invocation *added)
{
    // The found invocation keeps its address and position, so list order and index entries that
    // point at it stay valid.
    free_atoms(found);
    found->target = added->target;
    found->message = added->message;
    found->count = added->count;
    found->atoms = added->atoms;
    found->box = added->box;
    // The atoms now belong to found. Without this, freeing added would release the same array and
    // the objects in it.
    added->atoms = nullptr;
    added->count = 0;
    object_free(added);
}

t_atom invocation_dictionary_atom(t_invocation *inv)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("message"), inv->message ? inv->message : gensym(""));
    long n = 0;
    t_atom *copy = nullptr;
    t_atomarray *args = atomarray_newflags(0, nullptr, ATOMARRAY_FLAG_OWNED);
    if (inv->count > 0 && cloneatoms(inv->count, inv->atoms, &n, &copy) == ERR_NONE) {
        atomarray_setatoms(args, n, copy);
        sysmem_freeptr(copy);
    }
    dictionary_appendatomarray(d, gensym("arguments"), reinterpret_cast<t_object *>(args));
    t_atom a;
    atom_setobj(&a, d);
    return a;
}

t_invocation *invocation_fromdictionary(t_dictionary *d, t_object *target)
{
    t_symbol *message = nullptr;
    // Without a message there is nothing to send, so the record is rejected; missing arguments are
    // accepted and count as none.
    if (!d || dictionary_getsym(d, gensym("message"), &message) != ERR_NONE || !message)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    t_object *arr = nullptr;
    // Arguments are read either from an atomarray, the form invocation_dictionary_atom writes, or
    // from plain atoms.
    if (dictionary_getatomarray(d, gensym("arguments"), &arr) == ERR_NONE && arr)
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &ac, &av);
    else
        dictionary_getatoms(d, gensym("arguments"), &ac, &av);
    long n = 0;
    t_atom *copy = nullptr;
    if (ac > 0 && cloneatoms(ac, av, &n, &copy) != ERR_NONE)
        n = 0;
    t_invocation *inv = invocation_new(target, message, n, copy);
    // Frees the array alone: invocation_new has copied the atoms, and the objects they point to
    // now belong to the invocation.
    sysmem_freeptr(copy);
    return inv;
}

}

namespace zov_editing {

void list_clear(t_invocation_list *list)
{
    if (!list)
        return;
    // The index points at the invocations about to be freed, so it goes first. The items are
    // swapped out before the first is freed, so the list already reads as empty while the free
    // methods run.
    delete list->index;
    list->index = nullptr;
    std::deque<t_invocation *> items;
    items.swap(list->items);
    for (t_invocation *i : items)
        object_free(i);
}

// Drops the key lookup but keeps the invocations. The next keyed add starts an empty index, so it
// will not merge with anything added earlier.
void command_free_indexes(t_undoable_command *x)
{
    for (t_invocation_list *l : {x->dolist, x->undolist}) {
        delete l->index;
        l->index = nullptr;
    }
}

// Front to back suits both lists, since place has already put undo steps newest first. The list
// must not be null.
void list_invoke(t_invocation_list *list)
{
    // A copy: an invoked message may not change the list, but be safe.
    const std::vector<t_invocation *> items(list->items.begin(), list->items.end());
    for (t_invocation *i : items)
        invocation_invoke(i);
}

}

extern "C" {

void invocation_initclass(void)
{
    if (s_invocation_class)
        return;
    t_class *c = class_new("invocation", nullptr, fn_cast<method>(invocation_free_method), sizeof(t_invocation),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(invocation_invoke), "invoke", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(invocation_clone_method), "object_clone", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_invocation_class = c;
}

void undoable_command_initclass(void)
{
    if (s_command_class)
        return;
    t_class *c = class_new("undoable_command", nullptr, fn_cast<method>(command_free_method),
                           sizeof(t_undoable_command), nullptr, 0);
    class_register(_sym_nobox, c);
    s_command_class = c;
}

// Copies the atom array but not the objects in it: those pass to the invocation, which will
// release them, so callers hand over clones or objects they give up. Returns null when memory runs
// out.
t_invocation *invocation_new(t_object *target, t_symbol *message, long count, t_atom *atoms)
{
    invocation_initclass();
    auto *x = static_cast<t_invocation *>(object_alloc(s_invocation_class));
    if (!x)
        return nullptr;
    x->target = target;
    x->message = message;
    // Set before the allocation below: if that fails, object_free runs free_atoms, which reads
    // both count and atoms.
    x->count = 0;
    x->atoms = nullptr;
    x->box = nullptr;
    if (count > 0 && atoms) {
        x->atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(count) * sizeof(t_atom)));
        if (!x->atoms) {
            object_free(x);
            return nullptr;
        }
        std::memcpy(x->atoms, atoms, static_cast<size_t>(count) * sizeof(t_atom));
        x->count = count;
    }
    return x;
}

void invocation_invoke(t_invocation *x)
{
    if (!x || !x->target || !x->message)
        return;
    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(x->target, x->message, x->count, x->atoms, &rv);
}

// A pointer left unchanged by cloneatoms shows that the object was not cloned. After two clones
// the table says 2, so it takes three releases, one per holder, to free the object.
t_invocation *invocation_clone(t_invocation *x)
{
    if (!x)
        return nullptr;
    long n = 0;
    t_atom *copy = nullptr;
    if (x->count > 0 && cloneatoms(x->count, x->atoms, &n, &copy) != ERR_NONE)
        return nullptr;
    // What could not be cloned is held once more.
    for (long i = 0; i < n; ++i)
        if (atom_gettype(copy + i) == ATOM_OBJECT && atom_getobj(copy + i)
            && atom_getobj(copy + i) == atom_getobj(x->atoms + i))
            ++shared_objects()[atom_getobj(copy + i)];
    t_invocation *c = invocation_new(x->target, x->message, n, copy);
    sysmem_freeptr(copy);
    return c;
}

void invocation_free(t_invocation *x)
{
    if (x)
        object_free(x);
}

t_symbol *invocation_getmessage(t_invocation *x)
{
    return x ? x->message : nullptr;
}

// The array is lent, and stays valid until the invocation is freed or take_contents replaces it.
// For a null invocation *atoms is left untouched.
long invocation_getatoms(t_invocation *x, t_atom **atoms)
{
    if (!x)
        return 0;
    if (atoms)
        *atoms = x->atoms;
    return x->count;
}

t_undoable_command *undoable_command_new(const char *name)
{
    undoable_command_initclass();
    auto *x = static_cast<t_undoable_command *>(object_alloc(s_command_class));
    if (!x)
        return nullptr;
    x->name = new std::string(name ? name : "");
    x->serial = 0;
    x->dolist = new t_invocation_list;
    x->undolist = new t_invocation_list;
    x->category = gensym("");
    return x;
}

void undoable_command_free(t_undoable_command *x)
{
    if (x)
        object_free(x);
}

const char *undoable_command_getname(t_undoable_command *x)
{
    return x ? x->name->c_str() : "";
}

t_atom_long undoable_command_getserialnumber(t_undoable_command *x)
{
    return x ? x->serial : 0;
}

t_symbol *undoable_command_getcategory(t_undoable_command *x)
{
    return x ? x->category : gensym("");
}

void undoable_command_setcategory(t_undoable_command *x, t_symbol *category)
{
    if (x)
        x->category = category ? category : gensym("");
}

// The command keeps ownership. undoable_command_add_invocation compares this very pointer to tell
// the do list from the undo list.
t_invocation_list *undoable_command_dolist(t_undoable_command *x)
{
    return x ? x->dolist : nullptr;
}

t_invocation_list *undoable_command_undolist(t_undoable_command *x)
{
    return x ? x->undolist : nullptr;
}

long invocation_list_getsize(t_invocation_list *list)
{
    return list ? static_cast<long>(list->items.size()) : 0;
}

t_invocation *invocation_list_getindex(t_invocation_list *list, long index)
{
    if (!list || index < 0 || index >= static_cast<long>(list->items.size()))
        return nullptr;
    return list->items[static_cast<size_t>(index)];
}

// Takes over the invocation on every path: it is placed, emptied into a match and freed, or freed
// outright. The caller must not free it.
void undoable_command_add_invocation(t_undoable_command *x, t_invocation_list *list, long mode,
                                     t_invocation *invocation, invocation_matchfn match, invocation_keyfn key)
{
    if (!invocation)
        return;
    if (!x || !list || (list != x->dolist && list != x->undolist)) {
        object_free(invocation);
        return;
    }
    // On a match, bit 2 lets the newer invocation replace the older in both lists, bit 1 in the do
    // list alone; otherwise the older stays. With matching set messages, moving a value from 10 to
    // 20 to 30 under mode 1 leaves one do step to 30 and one undo step to 10.
    const bool replaces = (mode & 2) || ((mode & 1) && list == x->dolist);
    t_ptr_uint k = 0;
    bool keyed = false;
    if (key) {
        if (!list->index)
            list->index = new std::unordered_map<t_ptr_uint, t_invocation *>;
        k = key(invocation);
        keyed = true;
    }
    t_invocation *found = nullptr;
    if (keyed && match) {
        // A key absent from the index means no match, without a scan, so invocations that match
        // must yield equal keys. Equal keys may still differ: then the whole list is searched, as
        // the index remembers one invocation per key.
        auto it = list->index->find(k);
        if (it != list->index->end())
            found = match(it->second, invocation) ? it->second : find_match(list, invocation, match);
    } else {
        found = find_match(list, invocation, match);
    }
    if (found) {
        if (replaces)
            take_contents(found, invocation);
        else
            object_free(invocation);
        return;
    }
    place(x, list, invocation);
    if (keyed)
        (*list->index)[k] = invocation;
}

// Atoms that are not dictionaries, or that lack a message, are skipped, so the list can be shorter
// than count. Saved order is kept even for an undo list, which was written front first. The caller
// frees the result with invocation_list_free.
t_invocation_list *undoable_command_newlist_fromatoms(long count, t_atom *atoms, t_object *target)
{
    auto *list = new t_invocation_list;
    for (long i = 0; i < count; ++i) {
        if (atom_gettype(atoms + i) != ATOM_OBJECT
            || object_classname(atom_getobj(atoms + i)) != gensym("dictionary"))
            continue;
        if (t_invocation *inv = invocation_fromdictionary(static_cast<t_dictionary *>(atom_getobj(atoms + i)), target))
            list->items.push_back(inv);
    }
    return list;
}

void invocation_list_free(t_invocation_list *list)
{
    zov_editing::list_clear(list);
    delete list;
}

void undoable_command_appendlisttodictionary(t_invocation_list *list, t_symbol *key, t_dictionary *d)
{
    if (!list || !key || !d)
        return;
    std::vector<t_atom> atoms;
    atoms.reserve(list->items.size());
    for (t_invocation *i : list->items)
        atoms.push_back(invocation_dictionary_atom(i));
    t_atomarray *arr = atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
    dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(arr));
}

t_undoable_command *undoable_command_new_fromdictionary(t_dictionary *d, t_object *target)
{
    if (!d)
        return nullptr;
    const char *name = nullptr;
    if (dictionary_getstring(d, gensym("name"), &name) != ERR_NONE)
        name = "";
    t_undoable_command *x = undoable_command_new(name);
    if (!x)
        return nullptr;
    t_atom_long serial = 0;
    dictionary_getlong(d, gensym("serialnumber"), &serial);
    x->serial = serial;
    for (auto [key, list] : {std::pair{"do_invocations", x->dolist}, std::pair{"undo_invocations", x->undolist}}) {
        long ac = 0;
        t_atom *av = nullptr;
        t_object *arr = nullptr;
        if (dictionary_getatomarray(d, gensym(key), &arr) == ERR_NONE && arr)
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &ac, &av);
        else if (dictionary_getatoms(d, gensym(key), &ac, &av) != ERR_NONE)
            ac = 0;
        t_invocation_list *read = undoable_command_newlist_fromatoms(ac, av, target);
        // Swapping the items keeps the command's own list structs, whose addresses identify them.
        // It leaves read empty, so freeing it does not touch the loaded invocations.
        list->items.swap(read->items);
        invocation_list_free(read);
    }
    return x;
}

}
