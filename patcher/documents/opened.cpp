// Opened-file handlers. Each records the file it ran for and reports that
// record itself, on the main thread through its qelem.
#include "patcher/documents/opened.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/locatefile.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/legacy.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/symbol.h"

#include <cstdio>

// Remembers the last file each handler was run for and sends its type, name and path out of three
// outlets. Handlers form a linked list headed by s_handlers: opened_new adds to it, opened_free
// unlinks, and opened_load walks it, running those whose type matches. opened_exec fills in the
// record, loads the handler's patcher if it names one and sets the qelem; opened_qfn later sends
// the record through opened_bang.
struct _opened {
    t_object ob;
    t_qelem *qelem;
    t_symbol *pathname;
    t_symbol *filename;
    t_symbol *type;
    void *outlets[3]; // type, file name, path name: rightmost first
    t_opened *next;
    uint32_t filetype; // "----" matches every type
    t_symbol *patcher; // the empty symbol when none
};

namespace {

messlist *s_opened_class = nullptr;
t_opened *s_handlers = nullptr; // newest first

constexpr uint32_t kAnyType = 0x2d2d2d2d; // "----"
constexpr size_t kAssistLimit = 500;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The first four characters as a type code; shorter names are padded with
// spaces, as four-character codes are.
uint32_t type_of(t_symbol *s)
{
    // A missing or empty type becomes the wildcard.
    if (!s || !*s->s_name)
        return kAnyType;
    const char *n = s->s_name;
    uint32_t code = 0;
    bool ended = false;
    for (int i = 0; i < 4; ++i) {
        // Once the terminator is seen, ended stays set and n is not read again, so a short name is
        // never read past its end. "ab" gives 0x61622020.
        ended = ended || !n[i];
        // The uint8_t cast keeps a character above 0x7f from sign-extending over the bytes already
        // collected.
        code = (code << 8) | uint32_t(uint8_t(ended ? ' ' : n[i]));
    }
    return code;
}

t_symbol *type_symbol(uint32_t type)
{
    // The reverse of type_of, high byte first: 0x54455854 gives "TEXT". Padding spaces stay in the
    // symbol.
    char four[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return sym(four);
}

void load_patcher(t_symbol *patcher)
{
    char found[MAX_PATH_CHARS];
    // The search gets a writable copy, because it may change the name and a symbol's text is
    // shared.
    std::snprintf(found, sizeof(found), "%s", patcher->s_name);
    const uint32_t types[] = {0x7a6f7662 /* zovb */, 0x54455854 /* TEXT */};
    short vol = 0;
    uint32_t outtype = 0;
    if (locatefile_extended(found, &vol, &outtype, types, 2) != 0) {
        error("can't open %s", patcher->s_name);
        return;
    }
    void *loaded = fileload(found, vol);
    // Brought to the front only if the loaded object has that method.
    if (loaded && zgetfn(loaded, sym("front")))
        object_method(loaded, sym("front"));
}

} // namespace

extern "C" {

void c_opened(void)
{
    c_new(sym("opened"), fn_cast<method>(opened_free), sizeof(t_opened), 0, 0);
    c_addmess(fn_cast<method>(opened_bang), sym("bang"), 0);
    c_addmess(fn_cast<method>(opened_assist), sym("assist"), ATOM_PRIVATE, 0);
}

void *opened_new(t_symbol *type, t_symbol *patcher)
{
    auto *x = static_cast<t_opened *>(box_obj_new(&s_opened_class, fn_cast<method>(c_opened)));
    if (!x)
        return nullptr;
    x->outlets[0] = outlet_new(x, nullptr);
    x->outlets[1] = outlet_new(x, nullptr);
    x->outlets[2] = outlet_new(x, nullptr);
    x->qelem = qelem_new(x, fn_cast<method>(opened_qfn));
    // Empty symbols rather than null, so a bang before any file has been opened still has valid
    // symbols to send.
    x->pathname = x->filename = x->type = sym("");
    x->filetype = type_of(type);
    x->patcher = patcher ? patcher : sym("");
    x->next = s_handlers;
    s_handlers = x;
    return x;
}

void opened_free(t_opened *x)
{
    // Walking the links rather than the handlers lets the head be removed like any other entry.
    for (t_opened **link = &s_handlers; *link; link = &(*link)->next)
        if (*link == x) {
            *link = x->next;
            break;
        }
    // The qelem carries x as its argument, so it must not outlive the handler.
    if (x->qelem)
        qelem_free(x->qelem);
    x->qelem = nullptr;
}

long opened_load(const char *name, short path, uint32_t type)
{
    // The default handler takes every type and names no patcher. It stays in the list, so later
    // calls find it.
    if (!s_handlers)
        opened_new(nullptr, nullptr);
    long ran = 0;
    // Copied along the way: a loaded patcher may declare or free handlers.
    for (t_opened *x = s_handlers; x;) {
        // Read before the handler runs, since running it may free x. Handlers added meanwhile go
        // in at the front and are not visited in this pass.
        t_opened *next = x->next;
        if (x->filetype == type || x->filetype == kAnyType) {
            opened_exec(x, name, path, type);
            ran = 1;
        }
        x = next;
    }
    return ran;
}

void opened_exec(t_opened *x, const char *name, short path, uint32_t type)
{
    if (!x || !name)
        return;
    x->filename = sym(name);
    char full[MAX_PATH_CHARS] = {0};
    // Falls back to the bare name when no full path can be built.
    x->pathname = path_topathname(path, name, full) == 0 ? sym(full) : sym(name);
    x->type = type_symbol(type);
    if (*x->patcher->s_name)
        load_patcher(x->patcher);
    // The output waits for the qelem. There is one record per handler, so a second file opened
    // before the qelem runs replaces the first.
    if (x->qelem)
        qelem_set(x->qelem);
}

void opened_bang(t_opened *x)
{
    t_atom a;
    t_symbol *values[3] = {x->type, x->filename, x->pathname};
    // Sends the type first and the path name last, which is right to left across the outlets.
    for (int i = 0; i < 3; ++i) {
        atom_setsym(&a, values[i]);
        outlet_anything(x->outlets[i], sym("symbol"), 1, &a);
    }
}

void opened_qfn(t_opened *x)
{
    opened_bang(x);
}

void opened_assist(t_opened *, void *, long m, long a, char *s)
{
    // Counted from the left, the reverse of the outlets array: index 0 here describes outlets[2].
    // An index outside 0 to 2 leaves s untouched.
    static const char *const outlets[] = {" Pathname", " Filename", " Four-character Type Code"};
    if (m == 1)
        std::snprintf(s, kAssistLimit, "%s", " bang Reports Opened Filename and Type");
    else if (a >= 0 && a < 3)
        std::snprintf(s, kAssistLimit, "%s", outlets[a]);
}

}
