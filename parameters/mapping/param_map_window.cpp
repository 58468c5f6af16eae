// The least mappings window: it keeps the rows it is sent and follows the
// table's notifications; it has no view. And the key source's readable
// names, which the window's registration hook gives the key kind.
#include "parameters/mapping/param_map_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <vector>

namespace {

// The record pointers are borrowed: clearing or freeing the window drops the list and leaves the
// records to the table.
struct t_parameter_map_window {
    // The object header has to stay first, because object_alloc's result and this struct are used
    // as one address.
    t_object ob;
    t_object *patcher;
    // Held by pointer, since the struct comes from object_alloc and no C++ constructor is run on
    // it here; window_new makes the vector and window_free deletes it.
    std::vector<t_parameter_mapinfo *> *rows; // the table's records, not owned
    t_symbol *filter;
};

t_class *s_window_class = nullptr;

void *window_new(t_object *patcher)
{
    auto *x = static_cast<t_parameter_map_window *>(object_alloc(s_window_class));
    if (!x)
        return nullptr;
    x->patcher = patcher;
    x->rows = new std::vector<t_parameter_mapinfo *>;
    x->filter = nullptr;
    return x;
}

void window_free(t_parameter_map_window *x)
{
    delete x->rows;
    x->rows = nullptr;
}

void window_clear(t_parameter_map_window *x)
{
    x->rows->clear();
}

// Appends each list item in list order, without checking for duplicates, so a sender that wants a
// fresh set has to send clear first. A null list adds nothing.
void window_addsomerows(t_parameter_map_window *x, linklist *rows)
{
    if (!rows)
        return;
    // The lambda captures nothing so that it can turn into a plain function pointer; the window
    // travels as the extra argument.
    linklist_funall(rows, fn_cast<method>(+[](t_parameter_mapinfo *r, t_parameter_map_window *w) {
                        w->rows->push_back(r);
                    }),
                    x);
}

void *window_null(t_parameter_map_window *)
{
    return nullptr;
}

long window_rowcount(t_parameter_map_window *x)
{
    return static_cast<long>(x->rows->size());
}

// Out-of-range indexes give null: with three rows, 2 returns the last one, while 3 and -1 return
// nullptr.
void *window_row(t_parameter_map_window *x, long index)
{
    return index >= 0 && index < static_cast<long>(x->rows->size()) ? (*x->rows)[static_cast<size_t>(index)]
                                                                     : nullptr;
}

void *window_getfilter(t_parameter_map_window *x)
{
    return x->filter;
}

// On updatewindow the window passes itself back to the sender, which can then fill it through
// clear and addsomerows. On updatefilter, data is the filter symbol itself.
void *window_notify(t_parameter_map_window *x, t_symbol *, t_symbol *msg, t_object *sender, void *data)
{
    if (msg == gensym("updatewindow") && sender)
        object_method(sender, gensym("updatewindow"), x);
    else if (msg == gensym("updatefilter"))
        x->filter = static_cast<t_symbol *>(data);
    else if (msg == _sym_free)
        object_detach_byptr(x, sender);
    return nullptr;
}

}

extern "C" {

void parameter_map_window_initclass(void)
{
    // A second call would otherwise register the class again.
    if (s_window_class)
        return;
    t_class *c = class_new("parameter_map_window", fn_cast<method>(window_new), fn_cast<method>(window_free),
                           sizeof(t_parameter_map_window), nullptr, ATOM_OBJECT, 0);
    class_addmethod(c, fn_cast<method>(window_clear), "clear", 0);
    class_addmethod(c, fn_cast<method>(window_addsomerows), "addsomerows", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_null), "getpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_null), "makepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_rowcount), "getrowcount", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_row), "getrow", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_getfilter), "getfilter", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_window_class = c;
}

void parameter_map_source_key_register_window(t_class *c)
{
    if (c)
        class_addmethod(c, fn_cast<method>(parameter_map_source_key_setreadablename), "setreadablename",
                        ATOM_PRIVATE, 0);
}

}
