// Evaluating message buffers: each message is assembled on a stack and sent
// by typed dispatch to the receiver given or named in the buffer.
#include "core/symbols/text/binbuf.h"

#include "core/object/messages/dispatch.h"
#include "core/symbols/atoms/atom_stack.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/table.h"
#include "zov/tokenizer.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// binbuf_eval and binbuf_make assemble messages on the thread's pooled
// stacks: a message that evaluates another buffer neither allocates nor
// takes 64 KB of the C stack.
constexpr long kEvalStack = kAtomStackSize;
constexpr long kLocalStack = 256;
constexpr long kDynamicExtra = 20;
constexpr int kPaddedArgs = 10;
constexpr size_t kComposedNameSize = 1024; // 1,023 characters and the terminator
constexpr size_t kDollarTextSize = 32;

// "$0" numbers: every evaluation and every loaded patcher takes the next one.
std::atomic<t_atom_long> s_dollar_zero{1000};

const char *sym_name(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

const char *atom_text(const t_atom &a)
{
    return attostr(a.a_type, &a.a_w);
}

bool argument_exists(t_atom_long n, long argc)
{
    return n >= 1 && n < argc;
}

// The digit that starts a dollar-symbol's name, or -1.
long dollar_digit(const t_symbol *s)
{
    const char c = sym_name(s)[0];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

t_symbol *dollar_text_symbol(t_atom_long n)
{
    char text[kDollarTextSize];
    std::snprintf(text, sizeof text, "$%lld", static_cast<long long>(n));
    return gensym(text);
}

void *bound_object(t_symbol *s)
{
    if (!s->s_thing)
        object_error(nullptr, "%s: no such object", sym_name(s));
    return s->s_thing;
}

// The rules of message buffers: missing arguments become "$N" symbols.
struct binbuf_rules {
    long argc;
    const t_atom *argv;

    void *receiver(const t_atom &a) const
    {
        switch (a.a_type) {
        case ATOM_SYMBOL:
            return a.a_w.w_sym ? bound_object(a.a_w.w_sym) : nullptr;
        case ATOM_DOLLAR: {
            const t_atom_long n = a.a_w.w_long;
            if (!argument_exists(n, argc)) {
                object_error(nullptr, "%s: argument out of range", dollar_text_symbol(n)->s_name);
                return nullptr;
            }
            if (argv[n].a_type != ATOM_SYMBOL || !argv[n].a_w.w_sym) {
                object_error(nullptr, "%s: not a symbol", atom_text(argv[n]));
                return nullptr;
            }
            return bound_object(argv[n].a_w.w_sym);
        }
        case ATOM_DOLLAR_SYMBOL: {
            const long digit = dollar_digit(a.a_w.w_sym);
            if (digit < 0 || digit >= argc) {
                object_error(nullptr, "%s: argument out of range", atom_text(a));
                return nullptr;
            }
            return bound_object(binbuf_compose_dollar_symbol(argv[digit], a.a_w.w_sym));
        }
        default:
            object_error(nullptr, "%s: not a symbol", atom_text(a));
            return nullptr;
        }
    }

    bool message_atom(const t_atom &a, t_atom &out) const
    {
        switch (a.a_type) {
        case ATOM_LONG:
        case ATOM_FLOAT:
        case ATOM_SYMBOL:
            out = a;
            return true;
        case ATOM_DOLLAR:
            if (argument_exists(a.a_w.w_long, argc)) {
                out = argv[a.a_w.w_long];
            } else {
                object_error(nullptr, "\"$\" variable out of range");
                atom_setsym(&out, dollar_text_symbol(a.a_w.w_long));
            }
            return true;
        case ATOM_DOLLAR_SYMBOL: {
            const long digit = dollar_digit(a.a_w.w_sym);
            if (digit >= 0 && digit < argc) {
                atom_setsym(&out, binbuf_compose_dollar_symbol(argv[digit], a.a_w.w_sym));
            } else {
                object_error(nullptr, "\"$\" variable out of range");
                atom_setsym(&out, a.a_w.w_sym ? a.a_w.w_sym : gensym(""));
            }
            return true;
        }
        default:
            object_error(nullptr, "%s: bad argument", atom_text(a));
            return false;
        }
    }
};

// The atoms are read afresh at every step, so a method that changes the
// buffer while it is evaluated ends the walk early instead of reading stale
// storage.
struct binbuf_source {
    t_binbuf *x;
    long ti = 0;
    long vo = 0;

    bool next(t_atom &a) { return binbuf_getatom(x, &ti, &vo, &a) == 0; }
};

void *eval_internal(t_binbuf *x, long argc, const t_atom *argv, void *receiver, t_atom *stack,
                    long capacity)
{
    binbuf_rules rules{argv ? argc : 0, argv};
    binbuf_source src{x};
    return binbuf_evaluate(src, rules, receiver, stack, capacity);
}

// The same rules, telling a watcher the receiver of each message: as it is
// found, and again for each message after a comma.
struct watched_rules : binbuf_rules {
    binbuf_receiver_watch each;
    void *arg;

    void *receiver(const t_atom &a) const
    {
        void *found = binbuf_rules::receiver(a);
        each(arg, found);
        return found;
    }
    void message_follows(void *receiver) const { each(arg, receiver); }
};

} // namespace

bool binbuf_send_message(void *receiver, long n, t_atom *stack, void **result)
{
    t_symbol *selector = nullptr;
    long ac = n;
    t_atom *av = stack;
    if (n > 0) {
        switch (stack[0].a_type) {
        case ATOM_LONG:
            selector = n == 1 ? _sym_int : _sym_list;
            break;
        case ATOM_FLOAT:
            selector = n == 1 ? _sym_float : _sym_list;
            break;
        case ATOM_SYMBOL:
            selector = stack[0].a_w.w_sym;
            ac = n - 1;
            av = stack + 1;
            break;
        default:
            break;
        }
    }
    if (!selector) {
        object_error(nullptr, "badly formed message");
        return false;
    }
    messlist *m = typedmess_lookup(receiver, selector, 0);
    *result = m ? dispatch_typedmess_fun(receiver, m, selector, ac, av) : nullptr;
    return true;
}

t_symbol *binbuf_compose_dollar_symbol(const t_atom &arg, const t_symbol *s)
{
    char name[kComposedNameSize];
    const char *rest = sym_name(s);
    if (*rest)
        ++rest;
    std::snprintf(name, sizeof name, "%s%s", atom_string(&arg), rest);
    return gensym(name);
}

namespace {

// The table keeps no claim on the handle, so it goes back here.
void *loadeval(t_binbuf *x, long argc, t_atom *argv, void *receiver, binbuf_receiver_watch each, void *arg)
{
    t_handle values = nullptr;
    long count = 0;
    if (binbuf_gethandle(x, &values, &count, _sym_table) == 0) {
        void *table = tabfromhandle(values, count);
        sysmem_freehandle(values);
        return table;
    }
    void *result = nullptr;
    if (!each) {
        result = binbuf_make(x, argc, argv, receiver);
    } else if (binbuf_usable(x)) {
        pooled_atom_stack stack;
        if (!stack.get())
            return nullptr;
        watched_rules rules{{argv ? argc : 0, argv}, each, arg};
        binbuf_source src{x};
        result = binbuf_evaluate(src, rules, receiver, stack.get(), kEvalStack);
    }
    return result && result == g_zov_newest ? result : nullptr;
}

} // namespace

extern "C" {

void argpad(long argc, const t_atom *argv, long *count, t_atom *out)
{
    if (!out)
        return;
    atom_setlong(out, s_dollar_zero.fetch_add(1, std::memory_order_relaxed));
    const long given = argv && argc > 0 ? (argc < kPaddedArgs - 1 ? argc : kPaddedArgs - 1) : 0;
    for (long i = 0; i < given; ++i)
        out[i + 1] = argv[i];
    for (long i = given + 1; i < kPaddedArgs; ++i)
        atom_setlong(out + i, 0);
    if (count)
        *count = kPaddedArgs;
}

void *binbuf_eval(t_binbuf *x, long argc, t_atom *argv, void *receiver)
{
    if (!binbuf_usable(x))
        return nullptr;
    t_atom args[kPaddedArgs];
    long count;
    argpad(argc, argv, &count, args);
    pooled_atom_stack stack;
    if (!stack.get())
        return nullptr;
    return eval_internal(x, count, args, receiver, stack.get(), kEvalStack);
}

void *binbuf_eval_dynamic(t_binbuf *x, long argc, t_atom *argv, void *receiver, long stacksize)
{
    if (!binbuf_usable(x))
        return nullptr;
    t_atom args[kPaddedArgs];
    long count;
    argpad(argc, argv, &count, args);
    const long size = stacksize > 0 ? stacksize : static_cast<long>(x->b_size) + kDynamicExtra;
    t_atom local[kLocalStack];
    t_atom *stack = size <= kLocalStack
                        ? local
                        : static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(size) * sizeof(t_atom)));
    if (!stack)
        return nullptr;
    void *result = eval_internal(x, count, args, receiver, stack, size);
    if (stack != local)
        sysmem_freeptr(stack);
    return result;
}

void *binbuf_make(t_binbuf *x, long argc, t_atom *argv, void *receiver)
{
    if (!binbuf_usable(x))
        return nullptr;
    pooled_atom_stack stack;
    if (!stack.get())
        return nullptr;
    return eval_internal(x, argc, argv, receiver, stack.get(), kEvalStack);
}

void *binbuf_loadeval(t_binbuf *x, long argc, t_atom *argv, void *receiver)
{
    return loadeval(x, argc, argv, receiver, nullptr, nullptr);
}

}

void *binbuf_loadeval_watched(t_binbuf *x, long argc, t_atom *argv, binbuf_receiver_watch each, void *arg)
{
    return loadeval(x, argc, argv, nullptr, each, arg);
}
