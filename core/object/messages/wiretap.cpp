// Watchpoints: the cord's watcher of what passes it. The cord makes and
// frees them; the send path calls "monitor" for each message on the
// watched connection.
#include "core/object/messages/msg_stack.h"
#include "core/object/messages/wiretap_window.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/dataobj.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/wiretap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#pragma weak tapwindow_initclass
#pragma weak tapwindow_redraw
#pragma weak tapviewer_addwiretap

extern "C" {
unsigned char s_wiretap_ids[WIRETAP_MAX_ID];
t_linklist *s_wiretap_list = nullptr;
}

namespace {

t_class *s_wiretap_class = nullptr;
t_class *s_history_class = nullptr;

t_symbol *sym(const char *name)
{
    return gensym(name);
}

t_atom_long take_id(t_atom_long wanted)
{
    if (wanted >= 1 && wanted <= WIRETAP_MAX_ID && !s_wiretap_ids[wanted - 1]) {
        s_wiretap_ids[wanted - 1] = 1;
        return wanted;
    }
    for (t_atom_long id = 1; id <= WIRETAP_MAX_ID; ++id)
        if (!s_wiretap_ids[id - 1]) {
            s_wiretap_ids[id - 1] = 1;
            return id;
        }
    return 0;
}

// Id 0 was never taken.
void release_id(t_atom_long id)
{
    if (id >= 1 && id <= WIRETAP_MAX_ID)
        s_wiretap_ids[id - 1] = 0;
}

// A new watchpoint goes before the first with a higher id: lowest first.
long by_id(t_wiretap *a, t_wiretap *b)
{
    return a->w_id < b->w_id ? 1 : 0;
}

void history_free(t_history *x)
{
    if (x->h_atoms)
        sysmem_freeptr(x->h_atoms);
    x->h_atoms = nullptr;
}

void wiretap_free(t_wiretap *x)
{
    release_id(x->w_id);
    x->w_id = 0;
    if (x->w_argv)
        sysmem_freeptr(x->w_argv);
    x->w_argv = nullptr;
    if (x->w_history)
        object_free(x->w_history);
    x->w_history = nullptr;
    if (s_wiretap_list)
        linklist_chuckobject(s_wiretap_list, x);
}

t_zov_err lastmessage_get(t_wiretap *x, void *, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    if (*ac < x->w_argc || !*av) {
        *av = x->w_argc ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * x->w_argc)) : nullptr;
        if (x->w_argc && !*av)
            return ERR_NO_MEMORY;
    }
    if (x->w_argc)
        std::memcpy(*av, x->w_argv, sizeof(t_atom) * x->w_argc);
    *ac = x->w_argc;
    return ERR_NONE;
}

t_zov_err lastmessage_set(t_wiretap *, void *, long, t_atom *)
{
    return ERR_NONE;
}

// The cord redraws itself when told; until cords answer, nothing is told.
void tell_cord(t_wiretap *x)
{
    if (x->w_line && object_getmethod(x->w_line, sym("linechanged")))
        object_method(x->w_line, sym("linechanged"));
}

void store_flags(t_wiretap *x, long flags)
{
    x->w_flags = static_cast<int32_t>(flags);
    if (x->w_outlet)
        outlet_addmonitor(x->w_outlet, &x->w_ob, x->w_target, sym("monitor"), flags);
    tell_cord(x);
}

t_zov_err flags_set(t_wiretap *x, void *, long ac, t_atom *av)
{
    if (ac > 0 && av)
        store_flags(x, static_cast<long>(atom_getlong(av)));
    return ERR_NONE;
}

// The atoms a message leaves as the last message: bang as its name, int
// and float as the number, number lists as they are, anything with its
// selector in front.
long message_atoms(t_symbol *s, long ac, t_atom *av, t_atom *out)
{
    bool numeric_list = (s == _sym_list || s == sym("")) && ac > 0 &&
                        (atom_gettype(av) == ATOM_LONG || atom_gettype(av) == ATOM_FLOAT);
    if (s == _sym_bang) {
        atom_setsym(out, _sym_bang);
        return 1;
    }
    if (s == _sym_int) {
        atom_setlong(out, ac > 0 ? atom_getlong(av) : 0);
        return 1;
    }
    if (s == _sym_float) {
        atom_setfloat(out, ac > 0 ? atom_getfloat(av) : 0);
        return 1;
    }
    if (numeric_list) {
        std::memcpy(out, av, sizeof(t_atom) * ac);
        return ac;
    }
    atom_setsym(out, s ? s : sym(""));
    if (ac > 0)
        std::memcpy(out + 1, av, sizeof(t_atom) * ac);
    return ac + 1;
}

std::string atoms_text(long ac, const t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    std::string out;
    if (ac > 0 && atom_gettext(ac, av, &size, &text, 0) == ERR_NONE && text)
        out = text;
    if (text)
        sysmem_freeptr(text);
    return out;
}

void post_message(t_wiretap *x, t_symbol *s, long ac, t_atom *av)
{
    t_symbol *dstclass = x->w_dst ? object_classname(x->w_dst) : nullptr;
    bool bare = !s || s == _sym_int || s == _sym_float || s == _sym_list;
    std::string args;
    if (s == sym("dictionary") && ac == 1 && atom_gettype(av) == ATOM_SYMBOL) {
        if (t_dictionary *d = dictobj_findregistered_retain(atom_getsym(av))) {
            char *text = nullptr;
            if (dictionary_stringify(d, &text) == ERR_NONE && text)
                args = text;
            if (text)
                sysmem_freeptr(text);
            dictobj_release(d);
        }
    } else {
        args = atoms_text(ac, av);
    }
    std::string row = std::string("(") + str_tr("to") + " " + (dstclass ? dstclass->s_name : "") + ") " +
                      (bare ? "" : s->s_name) + " " + args;
    zovcore_object_poststring(&x->w_ob, 4, 7, row.c_str());
}

} // namespace

extern "C" {

// Called again at the application's start-up: the window's part is asked
// each time, so that it finds the application's class once there is one.
void wiretap_initclass(void)
{
    if (s_wiretap_class) {
        if (tapwindow_initclass)
            tapwindow_initclass();
        return;
    }
    t_class *c = class_new("wiretap", nullptr, fn_cast<method>(wiretap_free), sizeof(t_wiretap), nullptr, 0);
    class_addmethod(c, fn_cast<method>(wiretap_monitor), "monitor", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(wiretap_remove), "remove", 0);
    class_addmethod(c, fn_cast<method>(wiretap_info), "info", ATOM_PRIVATE, 0);
    class_addattr(c, attribute_new("lastmessage", _sym_atom, 0, fn_cast<method>(lastmessage_get),
                                   fn_cast<method>(lastmessage_set)));
    class_addattr(c, attr_offset_new("id", _sym_long, 0, nullptr, nullptr, offsetof(t_wiretap, w_id)));
    class_addattr(c, attr_offset_new("flags", _sym_int32, 0, nullptr, fn_cast<method>(flags_set),
                                     offsetof(t_wiretap, w_flags)));
    class_register(sym("nobox"), c);
    s_wiretap_class = c;
    s_history_class = class_new("history", nullptr, fn_cast<method>(history_free), sizeof(t_history), nullptr, 0);
    class_register(sym("nobox"), s_history_class);
    s_wiretap_list = linklist_new();
    linklist_flags(s_wiretap_list, CONTAINER_FLAG_REF);
    std::memset(s_wiretap_ids, 0, sizeof s_wiretap_ids);
    // The window's columns and messages, looked up by name on every paint.
    for (const char *name : {"number", "action", "classname", "patchername", "value", "count", "history",
                             "number_paint", "number_rowcomponent", "action_rowcomponent", "number_setvalue",
                             "action_setvalue", "columnclue", "tapwindow", "tapcontroller_show"})
        sym(name);
    if (tapwindow_initclass)
        tapwindow_initclass();
}

t_history *history_new(long capacity)
{
    if (!s_history_class)
        wiretap_initclass();
    auto *x = static_cast<t_history *>(object_alloc(s_history_class));
    if (!x)
        return nullptr;
    x->h_capacity = capacity > 0 ? capacity : HISTORY_DEFAULT_CAPACITY;
    x->h_atoms = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * x->h_capacity));
    if (!x->h_atoms) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void history_append(t_history *x, const t_atom *a)
{
    if (!x || !x->h_atoms || !a)
        return;
    if (x->h_start + x->h_count < x->h_capacity) {
        x->h_atoms[x->h_count++] = *a;
        return;
    }
    x->h_atoms[x->h_start] = *a;
    x->h_start = (x->h_start + 1) % x->h_capacity;
}

t_zov_err history_totext_count(t_history *x, long n, long flags, long *size, char **text)
{
    if (!x || !size || !text)
        return ERR_BAD_POINTER;
    std::string out;
    auto text_of = [flags](long ac, const t_atom *av) {
        long sz = 0;
        char *t = nullptr;
        std::string s;
        if (ac > 0 && atom_gettext(ac, av, &sz, &t, flags + 1) == ERR_NONE && t)
            s = t;
        if (t)
            sysmem_freeptr(t);
        return s;
    };
    // A ring that has wrapped starts anywhere but 0.
    if (x->h_start == 0) {
        out = text_of(std::min(n, x->h_count), x->h_atoms);
    } else {
        out = text_of(x->h_capacity - x->h_start, x->h_atoms + x->h_start);
        std::string front = text_of(x->h_start, x->h_atoms);
        if (!front.empty())
            out += (out.empty() ? "" : " ") + front;
    }
    if (*size == 0) {
        *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(out.size() + 1)));
        if (!*text)
            return ERR_NO_MEMORY;
        *size = static_cast<long>(out.size() + 1);
    } else if (!*text) {
        return ERR_BAD_POINTER;
    }
    size_t n_copy = std::min(out.size(), static_cast<size_t>(*size - 1));
    std::memcpy(*text, out.data(), n_copy);
    (*text)[n_copy] = '\0';
    return ERR_NONE;
}

t_wiretap *wiretap_new(void *outlet, t_object *src, t_object *dst, void *target, t_object *patcher, t_object *line,
                       t_atom_long id, long flags)
{
    if (!s_wiretap_class)
        wiretap_initclass();
    auto *x = static_cast<t_wiretap *>(object_alloc(s_wiretap_class));
    if (!x)
        return nullptr;
    x->w_id = take_id(id);
    x->w_srcclass = src ? object_classname(src) : sym("");
    x->w_patcher = patcher;
    x->w_src = src;
    x->w_dst = dst;
    x->w_line = line;
    x->w_outlet = outlet;
    x->w_target = target;
    x->w_history = history_new(HISTORY_DEFAULT_CAPACITY);
    x->w_historyon = 1;
    object_register_unique(sym("nobox"), sym("wiretap"), x);
    linklist_insert_sorted(s_wiretap_list, x, fn_cast<method>(by_id));
    // Storing the flags puts the watchpoint on the connection as its monitor.
    store_flags(x, flags);
    if (tapviewer_addwiretap)
        tapviewer_addwiretap(x, nullptr);
    return x;
}

void wiretap_remove(t_wiretap *x)
{
    if (x && x->w_outlet)
        outlet_removemonitor(x->w_outlet, x->w_target, sym("monitor"), x->w_flags);
}

void wiretap_info(t_wiretap *x, t_object **src, t_atom_long *id)
{
    if (!x)
        return;
    if (src)
        *src = x->w_src;
    if (id)
        *id = x->w_id;
}

void wiretap_monitor(t_wiretap *x, t_symbol *s, long ac, t_atom *av)
{
    if (!x || !g_zov_trace.load(std::memory_order_relaxed))
        return;
    ac = av ? std::max(ac, 0L) : 0;
    auto *atoms = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * (ac + 1)));
    if (!atoms)
        return;
    long n = message_atoms(s, ac, av, atoms);
    if (n == x->w_argc && x->w_argv) {
        std::memcpy(x->w_argv, atoms, sizeof(t_atom) * n);
        sysmem_freeptr(atoms);
    } else {
        if (x->w_argv)
            sysmem_freeptr(x->w_argv);
        x->w_argv = atoms;
        x->w_argc = n;
    }
    ++x->w_count;
    if (x->w_historyon)
        for (long i = 0; i < n; ++i)
            history_append(x->w_history, x->w_argv + i);
    object_attr_touch(x, sym("lastmessage"));
    if (x->w_flags & WIRETAP_PRINT)
        post_message(x, s, ac, av);
}

long wiretap_count(void)
{
    return s_wiretap_list ? static_cast<long>(linklist_getsize(s_wiretap_list)) : 0;
}

void wiretap_redraw(void)
{
    if (!s_wiretap_list)
        return;
    for (linklistelem *e = s_wiretap_list->l_head; e; e = e->le_next)
        if (auto *x = static_cast<t_wiretap *>(e->le_item))
            tell_cord(x);
    if (tapwindow_redraw)
        tapwindow_redraw();
}

// Told as a change of "flags", so that the window's row shows the new action.
void wiretap_set_flags(t_wiretap *x, long flags)
{
    if (!x)
        return;
    store_flags(x, flags);
    object_attr_touch(x, sym("flags"));
}

long wiretap_get_flags(t_wiretap *x)
{
    return x ? x->w_flags : 0;
}

t_atom_long wiretap_get_id(t_wiretap *x)
{
    return x ? x->w_id : 0;
}

}
