// A box's text field, made when first asked for. Until then the box keeps
// its text as atoms, its justification in its record and its class's field
// settings in the table below, and the field made later takes all three,
// as it would have at the box's making.
#include "patcher/boxes/jbox_internal.h"

#include "patcher/boxes/textfield_headless.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"

#include <atomic>
#include <mutex>

namespace {

// The classes whose boxes set their fields up, and how: a handful, so a
// short array read without a lock, appended to under one.
struct class_setup {
    t_class *cls;
    jbox_field_setup fn;
};
constexpr int kSetups = 32;
class_setup s_setups[kSetups];
std::atomic<int> s_setup_count{0};
std::mutex s_setup_lock;

jbox_field_setup setup_of(t_class *c)
{
    const int n = s_setup_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (s_setups[i].cls == c)
            return s_setups[i].fn;
    return nullptr;
}

// Whether c's setup is kept: false only when the table is full, and then
// the box makes its field at once.
bool keep_setup(t_class *c, jbox_field_setup fn)
{
    if (setup_of(c) == fn)
        return true;
    std::lock_guard lock(s_setup_lock);
    const int n = s_setup_count.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        if (s_setups[i].cls == c)
            return s_setups[i].fn == fn;
    if (n == kSetups)
        return false;
    s_setups[n] = {c, fn};
    s_setup_count.store(n + 1, std::memory_order_release);
    return true;
}

}

t_object *jbox_textfield(t_jbox *b)
{
    if (!b)
        return nullptr;
    auto made = std::atomic_ref<t_object *>(b->b_textfield);
    if (t_object *field = made.load(std::memory_order_acquire))
        return field;
    if (!(b->b_mark & JBOX_MARK_FIELD_WAITING))
        return nullptr;
    t_object *field = jbox_textfield_new(b);
    if (!field)
        return nullptr;
    // Set up whole before the box shows it, in the order the box's making
    // gives, so that a reader on another thread sees it done; of two made
    // at once the first is kept.
    jbox_field_justify(field, b->b_textjustification);
    if (b->b_binbuf)
        if (std::optional<std::string> text = atoms_text(b))
            interface_textfield_settext(reinterpret_cast<_textfield *>(field), text->c_str());
    if (b->b_mark & JBOX_MARK_FIELD_SETUP)
        if (jbox_field_setup fn = setup_of(object_class(b)))
            fn(b, field);
    if (b->b_mark & JBOX_MARK_READY)
        textfield_setflag(field, textfield_flag::ready, 1);
    t_object *expected = nullptr;
    if (!made.compare_exchange_strong(expected, field, std::memory_order_acq_rel)) {
        object_free(field);
        return expected;
    }
    b->b_mark &= ~(JBOX_MARK_FIELD_WAITING | JBOX_MARK_FIELD_SETUP);
    return field;
}

void jbox_textfield_setup(t_jbox *b, jbox_field_setup fn)
{
    if (!b || !fn)
        return;
    if ((b->b_mark & JBOX_MARK_FIELD_WAITING) && keep_setup(object_class(b), fn)) {
        b->b_mark |= JBOX_MARK_FIELD_SETUP;
        return;
    }
    if (t_object *field = jbox_textfield(b))
        fn(b, field);
}

t_object *jbox_textfield_new(t_jbox *b)
{
    textfield_headless_ensure();
    t_atom owner;
    atom_setobj(&owner, b);
    return static_cast<t_object *>(object_new_typed(_sym_nobox, _sym_textfield, 1, &owner));
}
