// Collective and entry records, the list of open collectives and their
// volume ids, references and freeing.
#include "core/path/collectives/xpcoll.h"

#include "core/object/messages/dispatch.h"
#include "platform/zip/zovzlib.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

constexpr short FIRST_VOLUME = 10;
constexpr short LAST_VOLUME = 32766; // 32767 is the path id of collectives in memory

t_class *s_coll_class = nullptr;
t_class *s_entry_class = nullptr;

// The open list: changed on the main thread, read by lookups on any thread.
std::mutex s_lock;
// Kept in opening order, which decides the first match in lookups. s_lock guards both this list
// and s_nextvol.
std::vector<t_xpcoll *> s_open;
short s_nextvol = FIRST_VOLUME;

void coll_fopen(t_xpcoll *x)
{
    xpcoll_reference(x);
}

void coll_fclose(t_xpcoll *x)
{
    xpcoll_dereference(x);
}

// Every path that allocates a record calls this first, so the order of calls does not matter;
// call_once makes racing first calls wait for the classes.
void define_classes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        s_entry_class = class_new("xpcentry", nullptr, nullptr, sizeof(t_xpcentry), nullptr, 0);
        t_class *c = class_new("xpcoll", nullptr, nullptr, sizeof(t_xpcoll), nullptr, 0);
        if (c) {
            class_addmethod(c, fn_cast<method>(coll_fopen), "fopen", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(coll_fclose), "fclose", ATOM_PRIVATE, 0);
            xpcoll_addmergemethods(c);
        }
        s_coll_class = c;
    });
}

// 10 to 32766 in order; once they are used up, the lowest id no open
// collective holds, so an id never reaches the in-memory path id or wraps.
short take_volume()
{
    // Called with s_lock held. Handing out 32766 leaves s_nextvol at 32767, so later calls take
    // the scan below; 0 means that every id is held.
    if (s_nextvol <= LAST_VOLUME)
        return s_nextvol++;
    for (short id = FIRST_VOLUME; id <= LAST_VOLUME; ++id) {
        bool held = std::any_of(s_open.begin(), s_open.end(), [id](t_xpcoll *c) { return c->c_volid == id; });
        if (!held)
            return id;
    }
    return 0;
}

// The clock's callback. A reference taken since the clock was set keeps the count above 0, and
// then nothing is freed.
void late_free(t_xpcoll *x)
{
    if (x->c_refcount <= 0)
        xpcoll_free(x);
}

} // namespace

extern "C" {

t_symbol *xpcoll_lowername(const char *name)
{
    if (!name)
        return nullptr;
    char text[XPCOLL_TEXT_MAX + 1];
    // strncpy writes no terminator when the name fills the buffer, hence the next line.
    std::strncpy(text, name, XPCOLL_TEXT_MAX);
    text[XPCOLL_TEXT_MAX] = 0;
    lower_string(text);
    return gensym(text);
}

// The count starts at 0, so whoever opens the collective takes the first reference. From here the
// record owns the file, which xpcoll_free closes; when null is returned the file has not been
// touched.
t_xpcoll *xpcoll_new(t_symbol *name, short path, t_filehandle f, bool volume)
{
    define_classes();
    auto *x = static_cast<t_xpcoll *>(object_alloc(s_coll_class));
    if (!x)
        return nullptr;
    x->c_name = name ? name : gensym("");
    x->c_entries = new std::vector<t_xpcentry *>;
    x->c_path = path;
    x->c_file = f;
    x->c_loadarg = 0;
    x->c_loaddata = nullptr;
    x->c_resfile = 0;
    x->c_loading = 0;
    x->c_refcount = 0;
    x->c_clientarg = nullptr;
    x->c_clientfn = nullptr;
    x->c_numconflicts = x->c_numunresolved = 0;
    x->c_recount = 1;
    x->c_closeclock = nullptr;
    x->c_temppath = 0;
    x->c_tempcache = nullptr;
    x->c_writeerr = 0;
    {
        // Taking the id and joining the list happen under one lock, so a scan for a free id cannot
        // miss a collective that is just being added.
        std::lock_guard<std::mutex> hold(s_lock);
        x->c_volid = volume ? take_volume() : 0;
        s_open.push_back(x);
    }
    return x;
}

t_xpcentry *xpcoll_newentry(t_xpcoll *x)
{
    define_classes();
    auto *e = static_cast<t_xpcentry *>(object_alloc(s_entry_class));
    if (!e)
        return nullptr;
    // Clears everything after the object header, which object_alloc has filled in and which must
    // survive.
    char *body = reinterpret_cast<char *>(e) + sizeof(t_object);
    std::memset(body, 0, sizeof(t_xpcentry) - sizeof(t_object));
    e->e_coll = x;
    e->e_mergeaction = 2;
    // The list owns the entry; xpcoll_free frees it.
    x->c_entries->push_back(e);
    return e;
}

void xpcoll_init(void)
{
    define_classes();
    zovzlib_initclass();
    {
        std::lock_guard<std::mutex> hold(s_lock);
        s_nextvol = FIRST_VOLUME;
    }
    xpcoll_createtempfolder();
}

void xpcoll_close(void) {}

// Leaves the open list first, so that lookups on other threads stop finding the collective before
// its parts go away.
void xpcoll_free(t_xpcoll *x)
{
    if (!x)
        return;
    {
        std::lock_guard<std::mutex> hold(s_lock);
        // From the back: the latest opened are the likeliest to go first.
        auto it = std::find(s_open.rbegin(), s_open.rend(), x);
        // A reverse iterator's base is one element further on. In A B C with x at B, it.base() is
        // C and next(it).base() is B, the one to erase.
        if (it != s_open.rend())
            s_open.erase(std::next(it).base());
    }
    for (t_xpcentry *e : *x->c_entries)
        object_free(e);
    delete x->c_entries;
    x->c_entries = nullptr;
    if (x->c_closeclock)
        object_free(x->c_closeclock);
    x->c_closeclock = nullptr;
    xpcoll_deletetempfolder(x);
    if (x->c_file) {
        t_filehandle f = x->c_file;
        x->c_file = nullptr;
        sysfile_setobject(f, nullptr); // its close must not come back here
        sysfile_close(f);
    }
    object_free(x);
}

void xpcoll_reference(t_xpcoll *x)
{
    if (!x)
        return;
    // A new user also cancels a pending delayed release.
    ++x->c_refcount;
    if (x->c_closeclock)
        clock_unset(static_cast<t_clock *>(x->c_closeclock));
}

// Without a clock the collective is freed as soon as its last user leaves: a count of 2 drops to 1
// and it stays, a count of 1 frees it, so x must not be used afterwards. With a clock it outlives
// the last user for the delay, and late_free decides.
void xpcoll_dereference(t_xpcoll *x)
{
    if (!x)
        return;
    if (x->c_closeclock) {
        --x->c_refcount;
        clock_fdelay(static_cast<t_clock *>(x->c_closeclock), 60000.);
        return;
    }
    if (x->c_refcount-- <= 1)
        xpcoll_free(x);
}

// Arms the delayed release of a collective held in memory.
void xpcoll_setcloseclock(t_xpcoll *x)
{
    // A second call keeps the clock already made.
    if (x && !x->c_closeclock)
        x->c_closeclock = clock_new(x, fn_cast<method>(late_free));
}

// The test runs with s_lock held, so it must not call anything that takes the lock again, such as
// xpcoll_fromvolid or xpcoll_free. The result carries no reference.
t_xpcoll *xpcoll_firstmatching(bool (*test)(t_xpcoll *, void *), void *arg)
{
    std::lock_guard<std::mutex> hold(s_lock);
    for (t_xpcoll *c : s_open)
        if (test(c, arg))
            return c;
    return nullptr;
}

t_xpcoll *xpcoll_fromvolid(short vol)
{
    // Collectives made without a volume all hold 0, so 0 must not match one of them.
    if (vol <= 0)
        return nullptr;
    std::lock_guard<std::mutex> hold(s_lock);
    for (t_xpcoll *c : s_open)
        if (c->c_volid == vol)
            return c;
    return nullptr;
}

short xpcoll_voltoname(short vol, char *name)
{
    t_xpcoll *x = xpcoll_fromvolid(vol);
    if (!x || !name)
        return -1;
    // The buffer needs 2048 bytes whatever the length of the name, because strncpy fills the rest
    // with zeros.
    std::strncpy(name, x->c_name->s_name, 2047);
    name[2047] = 0;
    return 0;
}

short xpcoll_getvol(t_xpcoll *x)
{
    return x ? x->c_volid : 0;
}

short xpcoll_getpath(t_xpcoll *x)
{
    return x ? x->c_path : 0;
}

short xpcoll_gettemppath_forinstance(t_xpcoll *x)
{
    return x ? xpcoll_temppath_forinstance(x) : 0;
}

// The name is ignored; the answer depends only on the collective that holds the volume id.
short xpcoll_sourcetype(const char *, short vol)
{
    t_xpcoll *x = xpcoll_fromvolid(vol);
    return x && x->c_resfile ? 1 : 0;
}

}
