// The box object "if": an expression, "then" and a message, optionally
// "else" and another. The slot values are the messages' $1 to $9.
#include "objects/control/expr/ifthen.h"

#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <utility>
#include <vector>

namespace {

// Evaluates an embedded expression and sends one of two prepared messages depending on the result.
// Creation splits the atoms at "then" and "else", compiles the first part with expr_new and turns
// the others into binbufs whose dollar arguments refer to the slots. Expression and messages share
// one set of nine slots, described by kinds and slotcount, which must be settled before slot
// values and inlets are made. At run time each handler stores into the slots, and those of the
// left inlet then call dispatch(). The constant is the number of slots, matching what the
// expression code reads and writes.
constexpr long kSlots = 9;

// none covers both a message with nothing to send and one that starts with "send", which needs no
// outlet.
enum class target { none, left, right };

// The t_object header has to stay first, since the object system treats the pointer as a t_object.
// The struct owns expr and both binbufs, which ifthen_free releases. Entries of kinds and slots
// with the same index belong together, and slotcount is the highest slot in use, at least 1.
struct t_ifthen {
    t_object ob;
    void *expr;
    t_binbuf *thenmsg;
    void *thenout;
    t_binbuf *elsemsg;
    void *elseout;
    t_atom result;
    t_atom_long slotcount;
    char kinds[kSlots];
    t_atom slots[kSlots];
};

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The store rule: atoms into the slots from k on.
void store(t_ifthen *x, long k, long ac, const t_atom *av)
{
    // Atoms spread over consecutive slots, and those past the ninth are ignored. Starting at k =
    // 0, the list 4 5.5 puts 4 in index 0 and 5.5 in index 1, each converted if the slot's kind
    // asks for it. A conflict is reported for its own atom and the loop goes on.
    for (long i = 0; i < ac && k < kSlots; ++i, ++k) {
        const t_atom &a = av[i];
        const char kind = x->kinds[k];
        // A slot of no fixed kind takes any atom unchanged. Comparing kind with a_type directly
        // relies on the slot codes having the same values as the atom types.
        if (kind == EXPR_SLOT_NONE || kind == a.a_type)
            x->slots[k] = a;
        else if (kind == EXPR_SLOT_INT && a.a_type == ATOM_FLOAT)
            atom_setlong(&x->slots[k], ex_toint(a.a_w.w_float));
        else if (kind == EXPR_SLOT_FLOAT && a.a_type == ATOM_LONG)
            atom_setfloat(&x->slots[k], static_cast<double>(a.a_w.w_long));
        else
            object_error(x, "type conflict, %ld, if %d, in %d", k, kind, static_cast<int>(a.a_type));
    }
}

void dispatch(t_ifthen *x)
{
    // Passing slotcount covers every slot the expression uses. If evaluation fails, neither
    // message is sent.
    if (!expr_eval(x->expr, static_cast<long>(x->slotcount), x->slots, &x->result))
        return;
    const bool truth = x->result.a_w.w_long != 0;
    t_binbuf *msg = truth ? x->thenmsg : x->elsemsg;
    void *out = truth ? x->thenout : x->elseout;
    // All nine slots go along, so any of $1 to $9 in a message finds a value. A missing else
    // message simply means that a false result sends nothing.
    if (msg)
        binbuf_eval_dynamic(msg, kSlots, x->slots, out, 0);
}

void ifthen_int(t_ifthen *x, t_atom_long v)
{
    // A slot of another kind, such as symbol, keeps its value, but the expression is still
    // evaluated.
    switch (x->kinds[0]) {
    case EXPR_SLOT_FLOAT:
        atom_setfloat(&x->slots[0], static_cast<double>(v));
        break;
    case EXPR_SLOT_NONE:
    case EXPR_SLOT_INT:
        atom_setlong(&x->slots[0], v);
        break;
    default:
        break;
    }
    dispatch(x);
}

void ifthen_float(t_ifthen *x, double v)
{
    switch (x->kinds[0]) {
    case EXPR_SLOT_INT:
        atom_setlong(&x->slots[0], ex_toint(v));
        break;
    case EXPR_SLOT_NONE:
    case EXPR_SLOT_FLOAT:
        atom_setfloat(&x->slots[0], v);
        break;
    default:
        break;
    }
    dispatch(x);
}

void ifthen_bang(t_ifthen *x)
{
    dispatch(x);
}

void ifthen_symbol(t_ifthen *x, t_symbol *, long ac, t_atom *av)
{
    store(x, 0, ac, av);
    dispatch(x);
}

void ifthen_set(t_ifthen *x, t_symbol *, long ac, t_atom *av)
{
    store(x, 0, ac, av);
}

template <long K>
void ifthen_in(t_ifthen *x, t_atom_long v)
{
    // "in9" is registered as instance 9, which has no slot; its body is left out at compile time
    // and the message does nothing.
    if constexpr (K < kSlots) {
        t_atom a;
        atom_setlong(&a, v);
        store(x, K, 1, &a);
    }
}

template <long K>
void ifthen_ft(t_ifthen *x, double v)
{
    if constexpr (K < kSlots) {
        t_atom a;
        atom_setfloat(&a, v);
        store(x, K, 1, &a);
    }
}

template <long K>
void ifthen_sm(t_ifthen *x, t_symbol *, long ac, t_atom *av)
{
    // Takes only the first atom, so a longer list at this inlet does not spill into later slots.
    if (ac > 0 && av)
        store(x, K, 1, av);
}

void ifthen_assist(t_ifthen *, void *, long kind, long index, char *dst)
{
    if (kind != control_assist::kOutlet)
        control_assist::write(dst, "int = $i%ld, float = $f%ld", index + 1, index + 1);
    else if (index == 0)
        control_assist::write(dst, " Message Following \"then\" or \"else\"");
    else
        control_assist::write(dst, " Message if \"out2\" Follows then or else");
}

void ifthen_free(t_ifthen *x)
{
    if (x->thenmsg)
        freeobject(reinterpret_cast<t_object *>(x->thenmsg));
    if (x->elsemsg)
        freeobject(reinterpret_cast<t_object *>(x->elsemsg));
    if (x->expr)
        object_free(x->expr);
}

// A symbol "$i3", "$f3" or "$s3": the slot kind it asks for and its number.
bool dollar_argument(const t_atom &a, char *kind, long *n)
{
    if (a.a_type != ATOM_SYMBOL || !a.a_w.w_sym)
        return false;
    const char *s = a.a_w.w_sym->s_name;
    // The order of the tests matters: s[2] is read only once s[1] is known not to be the
    // terminator, so a lone "$" ends the test in time. For "$f3", s[1] gives the float kind and
    // s[2] gives n = 3.
    if (s[0] != '$' || s[1] == '\0' || s[2] < '1' || s[2] > '9')
        return false;
    switch (s[1]) {
    case 'i': *kind = EXPR_SLOT_INT; break;
    case 'f': *kind = EXPR_SLOT_FLOAT; break;
    case 's': *kind = EXPR_SLOT_SYMBOL; break;
    default: return false;
    }
    *n = s[2] - '0';
    return true;
}

// The message of atoms [b, e): null when it has nothing to send.
t_binbuf *init_message(t_ifthen *x, const t_atom *b, const t_atom *e, target *to)
{
    // Works on a copy, since the loops below rewrite atoms and the creation arguments belong to
    // the caller.
    std::vector<t_atom> atoms(b, e);
    *to = target::left;
    if (!atoms.empty() && atoms[0].a_type == ATOM_SYMBOL) {
        const t_symbol *first = atoms[0].a_w.w_sym;
        if (first == gensym("send")) {
            // A leading semicolon makes the binbuf treat the next atom as the receiver's name, so
            // the message bypasses the outlets.
            atoms[0].a_type = ATOM_SEMICOLON;
            atoms[0].a_w.w_long = 0;
            *to = target::none;
        } else if (first == gensym("out2")) {
            atoms.erase(atoms.begin());
            *to = target::right;
        }
    }
    // Covers an empty message, "out2" alone and "send" without a receiver. Resetting the target
    // keeps an outlet from being made for it.
    if (atoms.empty() || (*to == target::none && atoms.size() == 1)) {
        *to = target::none;
        return nullptr;
    }
    for (t_atom &a : atoms) {
        char kind = 0;
        long n = 0;
        if (!dollar_argument(a, &kind, &n))
            continue;
        a.a_type = ATOM_DOLLAR;
        a.a_w.w_long = n;
        // The first claim on a slot wins: the expression's kinds are already in place, then come
        // the then message and the else message. After "$i1 > 5", a message with $f2 makes slot 2
        // a float and raises slotcount from 1 to 2, which gives it an inlet.
        if (x->kinds[n - 1] == EXPR_SLOT_NONE)
            x->kinds[n - 1] = kind;
        if (x->slotcount < n)
            x->slotcount = n;
    }
    t_binbuf *msg = binbuf_new();
    if (msg)
        binbuf_set(msg, nullptr, static_cast<short>(atoms.size()), atoms.data());
    return msg;
}

void make_inlets(t_ifthen *x)
{
    static const char *const ints[] = {"in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8"};
    static const char *const floats[] = {"ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8"};
    static const char *const syms[] = {"sm1", "sm2", "sm3", "sm4", "sm5", "sm6", "sm7", "sm8"};
    // Runs from the highest slot down, because each new inlet goes in front of the earlier ones.
    // With slotcount 3 it makes the inlet for index 2, then the one for index 1; slot 1 uses the
    // object's own inlet. Slots of no kind get an int inlet so that no position is skipped.
    for (long slot = x->slotcount; slot >= 2; --slot) {
        const long k = slot - 1;
        switch (x->kinds[k]) {
        case EXPR_SLOT_NONE:
        case EXPR_SLOT_INT:
            inlet4(x, x, "int", ints[k - 1]);
            break;
        case EXPR_SLOT_FLOAT:
            inlet4(x, x, "float", floats[k - 1]);
            break;
        case EXPR_SLOT_SYMBOL:
            inlet4(x, x, "symbol", syms[k - 1]);
            break;
        default:
            break;
        }
    }
}

t_class *s_ifthen_class = nullptr;

void *ifthen_new(t_symbol *, long ac, t_atom *av)
{
    const t_symbol *then_sym = gensym("then");
    long then_at = -1;
    for (long i = 0; i < ac && av; ++i) {
        if (av[i].a_type == ATOM_SYMBOL && av[i].a_w.w_sym == then_sym) {
            then_at = i;
            break;
        }
    }
    // Beyond this check av is known to be non-null, so the later loops index it without testing.
    if (then_at < 0) {
        object_error(gensym("#B")->s_thing, "if: missing then");
        return nullptr;
    }
    t_atom types[kSlots] = {};
    // Compiled before the object is allocated, so a bad expression needs no cleanup here. Until
    // x->expr is set, this function must free it itself.
    void *e = expr_new(then_at, av, types);
    if (!e)
        return nullptr;
    auto *x = static_cast<t_ifthen *>(object_alloc(s_ifthen_class));
    if (!x) {
        object_free(e);
        return nullptr;
    }
    x->expr = e;
    // Starts at 1 because the left inlet stores into slot 1 even when nothing refers to it.
    x->slotcount = 1;
    for (long k = 0; k < kSlots; ++k) {
        x->kinds[k] = static_cast<char>(types[k].a_type);
        if (x->kinds[k] != EXPR_SLOT_NONE)
            x->slotcount = k + 1;
    }

    const t_symbol *else_sym = gensym("else");
    // Without "else" the then message runs to the end. In "$i1 > 5 then $i1 else out2 $i2",
    // then_at is 3 and else_at is 5, so the messages are atoms 4 to 4 and 6 to 7.
    long else_at = ac;
    for (long i = then_at + 1; i < ac; ++i) {
        if (av[i].a_type == ATOM_SYMBOL && av[i].a_w.w_sym == else_sym) {
            else_at = i;
            break;
        }
    }
    target then_to = target::none;
    target else_to = target::none;
    x->thenmsg = init_message(x, av + then_at + 1, av + else_at, &then_to);
    if (else_at < ac)
        x->elsemsg = init_message(x, av + else_at + 1, av + ac, &else_to);

    // Runs after both init_message calls, which may still give a slot its kind, so that each
    // starting value matches the final kind.
    for (long k = 0; k < kSlots; ++k) {
        if (x->kinds[k] == EXPR_SLOT_FLOAT)
            atom_setfloat(&x->slots[k], 0.0);
        else if (x->kinds[k] == EXPR_SLOT_SYMBOL)
            atom_setsym(&x->slots[k], gensym(""));
        else
            atom_setlong(&x->slots[k], 0);
    }

    void *right = nullptr;
    void *left = nullptr;
    // The right outlet is created first because outlets, like inlets, are added from right to
    // left. If only "out2" is used the left one is made too, which keeps "out2" as the second
    // outlet.
    if (then_to == target::right || else_to == target::right)
        right = outlet_new(x, nullptr);
    if (then_to != target::none || else_to != target::none)
        left = outlet_new(x, nullptr);
    auto outlet_for = [&](target t) { return t == target::left ? left : t == target::right ? right : nullptr; };
    x->thenout = outlet_for(then_to);
    x->elseout = outlet_for(else_to);
    make_inlets(x);
    return x;
}

template <long... K>
void add_number_methods(t_class *c, std::integer_sequence<long, K...>)
{
    static const char *const ints[] = {"in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9"};
    static const char *const floats[] = {"ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8", "ft9"};
    (class_addmethod(c, as_method(ifthen_in<K + 1>), ints[K], ATOM_LONG, 0), ...);
    (class_addmethod(c, as_method(ifthen_ft<K + 1>), floats[K], ATOM_FLOAT, 0), ...);
}

template <long... K>
void add_symbol_methods(t_class *c, std::integer_sequence<long, K...>)
{
    // Eight names for instances 1 to 8, so each handler's K is a valid slot index.
    static const char *const syms[] = {"sm1", "sm2", "sm3", "sm4", "sm5", "sm6", "sm7", "sm8"};
    (class_addmethod(c, as_method(ifthen_sm<K + 1>), syms[K], ATOM_VARARGS, 0), ...);
}

}

extern "C" void ifthen_initclass(void)
{
    t_class *c = class_new("if", as_method(ifthen_new), as_method(ifthen_free), sizeof(t_ifthen), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(ifthen_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(ifthen_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(ifthen_bang), "bang", 0);
    class_addmethod(c, as_method(ifthen_symbol), "symbol", ATOM_VARARGS, 0);
    add_number_methods(c, std::make_integer_sequence<long, 9>{});
    add_symbol_methods(c, std::make_integer_sequence<long, 8>{});
    class_addmethod(c, as_method(ifthen_set), "set", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(ifthen_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    // ifthen_new allocates from this pointer, so this function has to run before the first object
    // is created.
    s_ifthen_class = c;
}
