/*
 * Runs a stored query callback and turns its database result into two parallel arrays of symbols.
 * querykind_execute clears the out values, calls the callback, copies columns 0 and 1 through
 * column_symbols and then frees the result, which the arrays do not need any more.
 * querykind_initclass has to run before an object is made, because querykind_new allocates from
 * the class it stores.
 */
#include "database/index/querykind.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

t_class *s_querykind_class = nullptr;

void *querykind_new(t_symbol *name, t_symbol *label, t_querykind_fn query, void *context)
{
    auto *x = static_cast<t_querykind *>(object_alloc(s_querykind_class));
    if (!x)
        return nullptr;
    x->name = name;
    x->label = label;
    x->context = context;
    x->query = query;
    return x;
}

void querykind_free(t_querykind *) {}

// Allocates one pointer per row, which passes to the caller, or answers null when the allocation
// fails. A null text becomes the empty symbol, so that entry i still belongs to row i and the two
// arrays stay parallel.
t_symbol **column_symbols(t_db_result *result, long count, long field)
{
    auto *out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(count * sizeof(t_symbol *))));
    for (long i = 0; out && i < count; ++i) {
        const char *text = db_result_string(result, i, field);
        out[i] = gensym(text ? text : "");
    }
    return out;
}

// The caller frees the arrays; with nothing found they stay null.
t_zov_err querykind_execute(t_querykind *x, long *count, t_symbol ***first, t_symbol ***second, void *arg1,
                            void *arg2)
{
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    t_db_result *result = nullptr;
    const t_zov_err err =
        x->query ? x->query(&x->ob, &result, first, second, arg1, arg2) : static_cast<t_zov_err>(ERR_FAILED);
    long n = err == ERR_NONE && result ? db_result_numrecords(result) : 0;
    // Rows count only when the first array is wanted: five rows with first null still report 0. A
    // null second merely skips column 1.
    if (n > 0 && first) {
        *first = column_symbols(result, n, 0);
        if (second)
            *second = column_symbols(result, n, 1);
    } else {
        n = 0;
    }
    if (count)
        *count = n;
    if (result)
        object_free(result);
    return err;
}

t_symbol *querykind_getlabel(t_querykind *x, t_symbol **label)
{
    if (label)
        *label = x->label;
    return x->label;
}

}

extern "C" {

void querykind_initclass(void)
{
    if (s_querykind_class)
        return;
    t_class *c = class_new("querykind", fn_cast<method>(querykind_new), fn_cast<method>(querykind_free),
                           sizeof(t_querykind), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querykind_execute), "execute", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(querykind_getlabel), "getlabel", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_querykind_class = c;
}

}
