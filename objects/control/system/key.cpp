// "key" and "keyup": every object of a class sends each key event out of its
// four outlets. The objects hang off four process-wide distribution outlets
// per class, so one send reaches all of them, the newest first.
#include "objects/control/common/assist_text.h"
#include "objects/control/common/small_object_class.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/key.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <iterator>

namespace {

// Ports from left to right; made right to left.
enum port { kCharacter, kKeycode, kModifiers, kIndependent, kPorts };

// Each box owns one outlet per port, indexed by the port enum just as the distribution array is.
struct t_key {
    t_object ob;
    void *out[kPorts];
};

// What sets the two classes apart: names, help texts, the registered class and the shared outlets.
// Except for the constructors, the code below takes a family instead of being written twice.
struct key_family {
    const char *classname;
    const char *notification;
    const char *assist[kPorts];
    t_class *c;
    // Made by the family's first object and kept until exit. Made, attached
    // to and sent from on the main thread; outlet_add and outlet_rm take the
    // global scheduler's lock, since these outlets have no owner.
    void *distribution[kPorts];
};

key_family s_down = {"key",
                     "key",
                     {"ASCII Code of Key Pressed", "Platform-Specific Keyboard Code of Key Pressed",
                      "Modifier Keys of Key Pressed", "Platform-Independent Keyboard Code of Key Pressed"},
                     nullptr,
                     {}};
key_family s_up = {"keyup",
                   "keyup",
                   {"ASCII Code of Key Released", "Platform-Specific Keyboard Code of Key Released",
                    "Modifier Keys of Key Released", "Platform-Independent Keyboard Code of Key Released"},
                   nullptr,
                   {}};

// Tells the families apart by the object's class alone; whatever is not of the "keyup" class
// counts as "key".
key_family &family_of(const t_key *x)
{
    return object_class(const_cast<t_key *>(x)) == s_up.c ? s_up : s_down;
}

t_atom_long modifiers_out(t_atom_long in)
{
    struct bit {
        t_atom_long in, out;
    };
    // Each incoming flag has its own outgoing bit. Shift and option together give 512 + 2048 =
    // 2560; flags outside the table are dropped, and no flags give 0.
    static constexpr bit bits[] = {{ZOV_KEY_MOD_COMMAND, 256},
                                   {ZOV_KEY_MOD_SHIFT, 512},
                                   {ZOV_KEY_MOD_EXTRA, 1024},
                                   {ZOV_KEY_MOD_OPTION, 2048},
                                   {ZOV_KEY_MOD_CONTROL, 4096}};
    t_atom_long out = 0;
    for (const bit &b : bits)
        if (in & b.in)
            out |= b.out;
    return out;
}

// Returns 0 only when the outlets are wanted but the family has none yet, that is, before its
// first object is made. Every other path returns 1.
long dispatch(key_family &f, const t_zov_keyevent &event, bool notify_only)
{
    // The notifier is looked up on every event through its symbol, as it may come and go;
    // object_valid screens out a pointer that outlived its object. This step comes before all the
    // tests below, so the notifier also hears events that no outlet will send.
    t_object *notifier = static_cast<t_object *>(gensym("##eventnotifier##")->s_thing);
    if (notifier && object_valid(notifier)) {
        // The notification takes a writable pointer. A copy keeps a receiver from changing the
        // values the outlets send afterwards.
        t_zov_keyevent record = event;
        object_notify(notifier, gensym(f.notification), &record);
    }
    if (notify_only)
        return 1;
    void *const *d = f.distribution;
    if (!d[kCharacter] && !d[kKeycode] && !d[kModifiers] && !d[kIndependent])
        return 0;
    // An event with this flag goes to the notifier only, and counts as handled.
    if (event.ke_modifiers & ZOV_KEY_MOD_TOOLKIT)
        return 1;
    // Each distribution outlet reaches every object before the next one
    // sends: all objects send their rightmost outlet before any its leftmost.
    outlet_int(d[kIndependent], event.ke_independent);
    outlet_int(d[kModifiers], modifiers_out(event.ke_modifiers));
    // -1 stands for no key code and 0, below, for no character. The outlet then stays silent
    // rather than sending the marker: keycode 40 with character 0 sends three numbers and nothing
    // from the character outlet.
    if (event.ke_keycode != -1)
        outlet_int(d[kKeycode], event.ke_keycode);
    if (event.ke_character != 0)
        outlet_int(d[kCharacter], event.ke_character);
    return 1;
}

void *key_new_in(key_family &f)
{
    auto *x = static_cast<t_key *>(object_alloc(f.c));
    if (!x)
        return nullptr;
    // Done by whichever object comes first; later ones find the outlets in place. They belong to
    // no object, hence the null owner.
    for (void *&d : f.distribution)
        if (!d)
            d = outlet_new(nullptr, "int");
    // Outlets are added from the right, so the loop runs down from the last port to make
    // kCharacter the leftmost.
    for (int i = kPorts - 1; i >= 0; --i)
        x->out[i] = outlet_new(x, "int");
    // Joins equal indexes, so a number sent to a shared outlet leaves every box by the same port.
    for (int i = kPorts - 1; i >= 0; --i)
        outlet_add(f.distribution[i], x->out[i]);
    return x;
}

void *key_new()
{
    return key_new_in(s_down);
}

void *keyup_new()
{
    return key_new_in(s_up);
}

void key_free(t_key *x)
{
    // The box's outlets must leave the shared ones before the box goes, or the next key event
    // would be sent into freed memory. The shared outlets stay for other boxes.
    key_family &f = family_of(x);
    for (int i = 0; i < kPorts; ++i)
        if (f.distribution[i] && x->out[i])
            outlet_rm(f.distribution[i], x->out[i]);
}

void key_assist(t_key *x, void *, long kind, long index, char *dst)
{
    // An index outside the four ports would read past the assist array, so such a request leaves
    // dst untouched.
    if (kind == control_assist::kOutlet && index >= 0 && index < kPorts)
        control_assist::write(dst, "%s", family_of(x).assist[index]);
}

long key_keyboard(t_key *)
{
    return 1;
}

void initclass(key_family &f, method constructor)
{
    if (f.c)
        return;
    using small_object::as_method;
    t_class *c = class_new(f.classname, constructor, as_method(key_free), sizeof(t_key), nullptr, 0);
    if (!c)
        return;
    class_setnoinlet(c);
    class_addmethod(c, as_method(key_assist), "assist", ATOM_PRIVATE, 0);
    // A sticky attribute applies to the methods added until it is cleared, so only "(keyboard)"
    // gets documentable 0. Moving another class_addmethod between these lines would mark that
    // method too.
    class_sticky(c, _sym_sticky_method, gensym("documentable"), attribute_new_long("documentable", _sym_long, 0, 1));
    class_addmethod(c, as_method(key_keyboard), "(keyboard)", ATOM_PRIVATE, 0);
    class_sticky_clear(c, _sym_sticky_method, gensym("documentable"));
    // Set last and from the finished class: the guard above, the constructors and family_of all
    // rely on this pointer.
    f.c = small_object::finish(c);
}

}

extern "C" {

long zov_unicodekeydown_flags(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                              t_atom_long independent, long flags)
{
    // Only the lowest bit of flags is looked at. It asks for the notification without the outlets,
    // so flags 1 and 3 act alike and 2 acts like 0.
    return dispatch(s_down, {character, keycode, modifiers, independent}, flags & 1);
}

long zov_unicodekeydown(t_atom_long character, t_atom_long keycode, t_atom_long modifiers, t_atom_long independent)
{
    return zov_unicodekeydown_flags(character, keycode, modifiers, independent, 0);
}

// Despite its name it takes no flags; a key release always goes to the outlets as well as to the
// notifier.
long zov_unicodekeyup_flags(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                            t_atom_long independent)
{
    return dispatch(s_up, {character, keycode, modifiers, independent}, false);
}

long zov_unicodekeyup(t_atom_long character, t_atom_long keycode, t_atom_long modifiers, t_atom_long independent)
{
    return zov_unicodekeyup_flags(character, keycode, modifiers, independent);
}

void key_initclass(void)
{
    initclass(s_down, small_object::as_method(key_new));
}

void keyup_initclass(void)
{
    initclass(s_up, small_object::as_method(keyup_new));
}

}
