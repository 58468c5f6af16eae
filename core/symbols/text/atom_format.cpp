// Atoms packed from plain values by format letters and typed runs, and
// unpacked the same ways.
#include "core/symbols/text/atom_format.h"

#include "core/object/messages/dispatch.h"
#include "core/symbols/atoms/atom_stack.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Both the most atoms a call can build when the caller supplies no array, and the count offered to
// each getter along with the scratch list.
constexpr long k_format_atoms = 2048;

// One pooled block holds the result list and the scratch list of a call.
static_assert(2 * k_format_atoms <= kAtomStackSize, "a pooled block holds both format lists");

t_symbol *string_sym(const char *s)
{
    return gensym(s ? s : "<NULL>");
}

// A run's length within the room left; a negative count or a missing array
// gives an empty run.
long run_length(int count, const void *array, long room)
{
    if (count <= 0 || !array)
        return 0;
    // A run is cut to fit: a count of 5 with room for 3 gives 3.
    return count < room ? count : room;
}

// Copies what still fits of a list fetched into the scratch array. A callee
// that answered with a block of its own has it freed here.
long take_list(t_zov_err result, long got, t_atom *got_av, const t_atom *scratch, t_atom *dst, long room)
{
    // A failed call, a null list or a count below one gives nothing. With 10 atoms fetched and
    // room for 4, the first 4 are kept and the rest dropped without an error.
    long n = result == ERR_NONE && got_av && got > 0 ? (got < room ? got : room) : 0;
    atom_copy(n, got_av, dst);
    // Runs whatever the result was, so a block handed over by a failing call is released too. It
    // must follow the copy, which still reads from that block.
    if (got_av && got_av != scratch)
        sysmem_freeptr(got_av);
    return n;
}

// Only objects that will answer "getvalueof" (a method of their own, or the
// default of every obex object) are asked: any other leaves the offered
// count untouched, and the scratch atoms would be read as a value.
bool answers_getvalueof(void *x)
{
    if (!object_valid(x))
        return false;
    return dispatch_is_obex_object(x) || zgetfn(x, _sym_getvalueof);
}

long atoms_of_attribute(t_symbol *name, void *x, t_atom *scratch, t_atom *dst, long room)
{
    if (!x || !name)
        return 0;
    // Count and array go in as an offer of the scratch list and come back as what the callee
    // filled, which may be another block. The three getters below use the same exchange.
    long got = k_format_atoms;
    t_atom *got_av = scratch;
    t_zov_err r = object_attr_getvalueof(x, name, &got, &got_av);
    return take_list(r, got, got_av, scratch, dst, room);
}

long atoms_of_value(void *x, t_atom *scratch, t_atom *dst, long room)
{
    if (!answers_getvalueof(x))
        return 0;
    long got = k_format_atoms;
    t_atom *got_av = scratch;
    t_zov_err r = object_getvalueof(x, &got, &got_av);
    return take_list(r, got, got_av, scratch, dst, room);
}

long atoms_of_binbuf(t_binbuf *b, t_atom *scratch, t_atom *dst, long room)
{
    if (!b)
        return 0;
    long got = k_format_atoms;
    t_atom *got_av = scratch;
    t_zov_err r = atom_setbinbuf(&got, &got_av, b);
    return take_list(r, got, got_av, scratch, dst, room);
}

long atoms_of_text(const char *text, t_atom *scratch, t_atom *dst, long room)
{
    long got = k_format_atoms;
    t_atom *got_av = scratch;
    t_zov_err r = atom_setparse_flags(&got, &got_av, text, 0);
    return take_list(r, got, got_av, scratch, dst, room);
}

// Writes the smaller of the two counts and fails when values were left over: 3 values into 2 atoms
// writes two and gives ERR_FAILED. Spare atoms are left as they were and are no error. The result
// depends on the counts alone, so a null array writes nothing and does not change it.
template <typename T, typename Fill>
t_zov_err set_run(long ac, t_atom *av, long count, const T *vals, Fill fill)
{
    if (av && vals && ac > 0 && count > 0) {
        long n = ac < count ? ac : count;
        for (long i = 0; i < n; ++i)
            fill(av + i, vals[i]);
    }
    return ac < count ? ERR_FAILED : ERR_NONE;
}

// The mirror of set_run, with the failure turned round: it reports atoms left unread. 3 atoms into
// 2 values reads two and gives ERR_FAILED; 2 atoms into 3 values reads two, leaves the third value
// as it was and gives ERR_NONE.
template <typename T, typename Take>
t_zov_err get_run(long ac, const t_atom *av, long count, T *vals, Take take)
{
    if (av && vals && ac > 0 && count > 0) {
        long n = ac < count ? ac : count;
        for (long i = 0; i < n; ++i)
            vals[i] = take(av + i);
    }
    return count < ac ? ERR_FAILED : ERR_NONE;
}

// A symbol atom may hold a null symbol: its name reads as empty.
const char *name_of(const t_atom *a)
{
    t_symbol *s = atom_getsym(a);
    return s && s->s_name ? s->s_name : "";
}

} // namespace

extern "C" {

t_zov_err atom_setformat(long *ac, t_atom **av, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_zov_err r = atom_setformat_va(ac, av, fmt, args);
    va_end(args);
    return r;
}

// Works in two modes. With a nonzero *ac and an array in *av, atoms go straight into the caller's
// array and stop at *ac. Otherwise they are built in the pooled block and copied to a new sysmem
// block, which then belongs to the caller. Output that does not fit is cut without an error, so
// *ac tells how much was written.
t_zov_err atom_setformat_va(long *ac, t_atom **av, const char *fmt, va_list args)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    // A zero count asks for allocation even if *av is not null, so callers must set *ac before the
    // call.
    const bool supplied = *ac != 0 && *av;
    // A negative count is no request to allocate: it gives an empty result and leaves *av alone.
    if (supplied && *ac < 1) {
        *ac = 0;
        return ERR_NONE;
    }
    // Needed in both modes, since the scratch list lies in this block even when the result goes to
    // the caller's array.
    pooled_atom_stack pooled;
    if (!pooled.get()) {
        *ac = 0;
        if (!supplied)
            *av = nullptr;
        return ERR_NO_MEMORY;
    }
    t_atom *local = pooled.get();
    // The first 2048 atoms are the result list and the next 2048 the scratch list, so fetching a
    // value cannot overwrite atoms already built.
    t_atom *scratch = local + k_format_atoms;
    t_atom *dst = supplied ? *av : local;
    const long capacity = supplied ? *ac : k_format_atoms;

    va_list ap;
    // Reads from a copy, so the caller's args keeps its position and the caller still ends it with
    // its own va_end.
    va_copy(ap, args);
    long n = 0;
    // Each letter takes its arguments in order, so letters and arguments must match in number and
    // type. Once the capacity is reached, the remaining letters and their arguments are not read.
    for (const char *f = fmt ? fmt : ""; *f && n < capacity; ++f) {
        // At least 1 here because of the loop condition, so the single-value letters can store
        // without a check of their own.
        const long room = capacity - n;
        t_atom *out = dst + n;
        switch (*f) {
        case 'c':
        // Both letters read an int, since a char is promoted to int in a variadic call. A
        // t_atom_long must be passed under 'x': reading it as an int would be undefined.
        case 'l':
            atom_setlong(out, va_arg(ap, int));
            ++n;
            break;
        case 'x':
            atom_setlong(out, va_arg(ap, t_atom_long));
            ++n;
            break;
        case 'd':
        // A float argument arrives as a double, so one read serves both letters.
        case 'f':
            atom_setfloat(out, va_arg(ap, double));
            ++n;
            break;
        case 's':
            atom_setsym(out, va_arg(ap, t_symbol *));
            ++n;
            break;
        case 'z':
            atom_setsym(out, string_sym(va_arg(ap, const char *)));
            ++n;
            break;
        case 'o':
            atom_setobj(out, va_arg(ap, void *));
            ++n;
            break;
        case 'a': {
            const t_atom *a = va_arg(ap, const t_atom *);
            // A null pointer still fills its position, with the integer 0, so the atoms after it
            // do not shift.
            if (a)
                *out = *a;
            else
                atom_setlong(out, 0);
            ++n;
            break;
        }
        // The array letters take two arguments, an int count and then the array. Both are read
        // even when the run turns out empty, which keeps the following letters in step with their
        // arguments.
        case 'A': {
            int count = va_arg(ap, int);
            const t_atom *vals = va_arg(ap, const t_atom *);
            long len = run_length(count, vals, room);
            atom_copy(len, vals, out);
            n += len;
            break;
        }
        case 'C': {
            int count = va_arg(ap, int);
            const unsigned char *vals = va_arg(ap, const unsigned char *);
            // The length is already cut to the room, so it is passed as both counts and set_run
            // has no shortfall to report.
            long len = run_length(count, vals, room);
            atom_setchar_array(len, out, len, vals);
            n += len;
            break;
        }
        case 'L':
            object_warn(nullptr, "atom_setformat: warning! 'L' is ambiguous!");
            // After the warning the values are read as t_atom_long, exactly as for 'X'; an array
            // of a narrower type would be misread.
            [[fallthrough]];
        case 'X': {
            int count = va_arg(ap, int);
            const t_atom_long *vals = va_arg(ap, const t_atom_long *);
            long len = run_length(count, vals, room);
            atom_setlong_array(len, out, len, vals);
            n += len;
            break;
        }
        case 'D': {
            int count = va_arg(ap, int);
            const double *vals = va_arg(ap, const double *);
            long len = run_length(count, vals, room);
            atom_setdouble_array(len, out, len, vals);
            n += len;
            break;
        }
        case 'F': {
            int count = va_arg(ap, int);
            const float *vals = va_arg(ap, const float *);
            long len = run_length(count, vals, room);
            atom_setfloat_array(len, out, len, vals);
            n += len;
            break;
        }
        case 'S': {
            int count = va_arg(ap, int);
            t_symbol *const *vals = va_arg(ap, t_symbol *const *);
            long len = run_length(count, vals, room);
            atom_setsym_array(len, out, len, vals);
            n += len;
            break;
        }
        case 'O': {
            int count = va_arg(ap, int);
            void *const *vals = va_arg(ap, void *const *);
            long len = run_length(count, vals, room);
            atom_setobj_array(len, out, len, vals);
            n += len;
            break;
        }
        case 'Z': {
            int count = va_arg(ap, int);
            // The pointer may be null here, so this case works out its length without run_length,
            // which would return 0 for it.
            const char *const *vals = va_arg(ap, const char *const *);
            // A missing array still gives its positions, each "<NULL>".
            long len = count <= 0 ? 0 : count < room ? count : room;
            for (long i = 0; i < len; ++i)
                atom_setsym(out + i, string_sym(vals ? vals[i] : nullptr));
            n += len;
            break;
        }
        // Takes the attribute name first, then the object. A list attribute may add several atoms,
        // and a failed fetch adds none, so later values then sit earlier in the result.
        case '@': {
            t_symbol *name = va_arg(ap, t_symbol *);
            void *x = va_arg(ap, void *);
            n += atoms_of_attribute(name, x, scratch, out, room);
            break;
        }
        // The scratch list can serve one letter after another because take_list copies what is
        // kept into the result before the next fetch.
        case 'b':
            n += atoms_of_binbuf(va_arg(ap, t_binbuf *), scratch, out, room);
            break;
        case 'p':
            n += atoms_of_text(va_arg(ap, const char *), scratch, out, room);
            break;
        case 'v':
            n += atoms_of_value(va_arg(ap, void *), scratch, out, room);
            break;
        // Other characters, spaces included, add no atom and take no argument, so "l l" packs the
        // same as "ll".
        default:
            break;
        }
    }
    va_end(ap);

    *ac = n;
    // An empty result allocates nothing and leaves *av as it came in, so *ac has to be looked at
    // before *av is used or freed.
    if (supplied || n == 0)
        return ERR_NONE;
    // Sized to the atoms built, not to the working capacity: "lz" gives a block of two atoms.
    auto *block = static_cast<t_atom *>(sysmem_newptr(n * static_cast<t_ptr_size>(sizeof(t_atom))));
    if (!block) {
        *ac = 0;
        *av = nullptr;
        return ERR_NO_MEMORY;
    }
    atom_copy(n, local, block);
    *av = block;
    return ERR_NONE;
}

t_zov_err atom_getformat(long ac, t_atom *av, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_zov_err r = atom_getformat_va(ac, av, fmt, args);
    va_end(args);
    return r;
}

// Walks letters and atoms together and stops when either runs out. Outputs not reached keep their
// contents, so callers can preset defaults: two atoms read with "lfs" fill the first two outputs
// and leave the third alone. Too few atoms are not reported; the result is ERR_NONE throughout.
t_zov_err atom_getformat_va(long ac, t_atom *av, const char *fmt, va_list args)
{
    if (ac <= 0 || !av)
        return ERR_NONE;
    va_list ap;
    va_copy(ap, args);
    long i = 0;
    for (const char *f = fmt ? fmt : ""; *f && i < ac; ++f) {
        const t_atom *a = av + i;
        const long left = ac - i;
        switch (*f) {
        case 'c':
            // A null output pointer skips its atom: the argument is taken and the position moves
            // on, but nothing is stored. The other single-value letters do the same.
            if (char *p = va_arg(ap, char *))
                *p = static_cast<char>(atom_getlong(a));
            ++i;
            break;
        // Both letters store through a t_atom_long pointer. This differs from atom_setformat,
        // where 'l' takes an int, so an int variable must not be passed here.
        case 'l':
        case 'x':
            if (t_atom_long *p = va_arg(ap, t_atom_long *))
                *p = atom_getlong(a);
            ++i;
            break;
        case 'd':
            if (double *p = va_arg(ap, double *))
                *p = atom_getfloat(a);
            ++i;
            break;
        // Pointers are not promoted as values are, so 'f' needs a float pointer and 'd' a double
        // pointer; swapping them would write the wrong size.
        case 'f':
            if (float *p = va_arg(ap, float *))
                *p = static_cast<float>(atom_getfloat(a));
            ++i;
            break;
        case 's':
            if (t_symbol **p = va_arg(ap, t_symbol **))
                *p = atom_getsym(a);
            ++i;
            break;
        case 'z':
            // Hands out the symbol's own text or an empty literal, not a copy, so the caller must
            // neither change nor free it.
            if (const char **p = va_arg(ap, const char **))
                *p = name_of(a);
            ++i;
            break;
        case 'o':
            if (void **p = va_arg(ap, void **))
                *p = atom_getobj(a);
            ++i;
            break;
        case 'a':
            if (t_atom *p = va_arg(ap, t_atom *))
                *p = *a;
            ++i;
            break;
        case 'A':
        case 'C':
        case 'L':
        case 'X':
        case 'D':
        case 'F':
        case 'S':
        case 'Z':
        case 'O': {
            if (*f == 'L')
                object_warn(nullptr, "atom_getformat: warning! 'L' is ambiguous!");
            int count = va_arg(ap, int);
            void *vals = va_arg(ap, void *);
            // Cut to the atoms left: a count of 4 with 2 remaining reads 2 and leaves the last two
            // elements as they were. A negative count reads none.
            long len = count <= 0 ? 0 : count < left ? count : left;
            if (vals) {
                switch (*f) {
                case 'A':
                    atom_getatom_array(len, a, len, static_cast<t_atom *>(vals));
                    break;
                case 'C':
                    atom_getchar_array(len, a, len, static_cast<unsigned char *>(vals));
                    break;
                case 'L':
                case 'X':
                    atom_getlong_array(len, a, len, static_cast<t_atom_long *>(vals));
                    break;
                case 'D':
                    atom_getdouble_array(len, a, len, static_cast<double *>(vals));
                    break;
                case 'F':
                    atom_getfloat_array(len, a, len, static_cast<float *>(vals));
                    break;
                case 'S':
                    atom_getsym_array(len, a, len, static_cast<t_symbol **>(vals));
                    break;
                case 'Z':
                    for (long k = 0; k < len; ++k)
                        static_cast<const char **>(vals)[k] = name_of(a + k);
                    break;
                case 'O':
                    atom_getobj_array(len, a, len, static_cast<void **>(vals));
                    break;
                }
            }
            // Moves on even when the array is null, so a run can be skipped by giving its count
            // and a null pointer.
            i += len;
            break;
        }
        default:
            break;
        }
    }
    va_end(ap);
    return ERR_NONE;
}

t_zov_err atom_setchar_array(long ac, t_atom *av, long count, const unsigned char *vals)
{
    // The values are unsigned, so bytes above 127 become integers from 128 to 255, not negative
    // ones.
    return set_run(ac, av, count, vals, [](t_atom *a, unsigned char v) { atom_setlong(a, v); });
}

t_zov_err atom_setlong_array(long ac, t_atom *av, long count, const t_atom_long *vals)
{
    return set_run(ac, av, count, vals, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}

t_zov_err atom_setfloat_array(long ac, t_atom *av, long count, const float *vals)
{
    return set_run(ac, av, count, vals, [](t_atom *a, float v) { atom_setfloat(a, v); });
}

t_zov_err atom_setdouble_array(long ac, t_atom *av, long count, const double *vals)
{
    return set_run(ac, av, count, vals, [](t_atom *a, double v) { atom_setfloat(a, v); });
}

t_zov_err atom_setsym_array(long ac, t_atom *av, long count, t_symbol *const *vals)
{
    return set_run(ac, av, count, vals, [](t_atom *a, t_symbol *v) { atom_setsym(a, v); });
}

t_zov_err atom_setobj_array(long ac, t_atom *av, long count, void *const *vals)
{
    return set_run(ac, av, count, vals, [](t_atom *a, void *v) { atom_setobj(a, v); });
}

t_zov_err atom_setatom_array(long ac, t_atom *av, long count, const t_atom *vals)
{
    return set_run(ac, av, count, vals, [](t_atom *a, const t_atom &v) { *a = v; });
}

t_zov_err atom_getchar_array(long ac, const t_atom *av, long count, unsigned char *vals)
{
    // Keeps only the low eight bits: an atom holding 300 reads as 44.
    return get_run(ac, av, count, vals, [](const t_atom *a) { return static_cast<unsigned char>(atom_getlong(a)); });
}

t_zov_err atom_getlong_array(long ac, const t_atom *av, long count, t_atom_long *vals)
{
    return get_run(ac, av, count, vals, [](const t_atom *a) { return atom_getlong(a); });
}

t_zov_err atom_getfloat_array(long ac, const t_atom *av, long count, float *vals)
{
    // Narrowed to float, so digits beyond float precision are lost; atom_getdouble_array returns
    // the value without this step.
    return get_run(ac, av, count, vals, [](const t_atom *a) { return static_cast<float>(atom_getfloat(a)); });
}

t_zov_err atom_getdouble_array(long ac, const t_atom *av, long count, double *vals)
{
    return get_run(ac, av, count, vals, [](const t_atom *a) { return atom_getfloat(a); });
}

t_zov_err atom_getsym_array(long ac, const t_atom *av, long count, t_symbol **vals)
{
    return get_run(ac, av, count, vals, [](const t_atom *a) { return atom_getsym(a); });
}

t_zov_err atom_getatom_array(long ac, const t_atom *av, long count, t_atom *vals)
{
    return get_run(ac, av, count, vals, [](const t_atom *a) { return *a; });
}

t_zov_err atom_getobj_array(long ac, const t_atom *av, long count, void **vals)
{
    return get_run(ac, av, count, vals, atom_getobj);
}

}
