// Mirror attributes: a box class's own copies of the parameter settings
// ("_parameter_type" for "parameter_type"), shown in the inspector under
// "Parameter" while the object is in parameter mode, each forwarding to the
// setting on the object's `valueof` attribute; and `annotation_name`.
#include "zov/parameter.h"

#include "parameters/attributes/attr_param.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/classes/object_attr.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/param_global.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// While this bit is set in the target flags, object_parameter_dummy_attr_set does not mark the
// record dirty.
constexpr long kTargetHostMode = 0x08;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The symbols add_mirror needs for each mirror of each class, looked up once together.
struct mirror_syms {
    t_symbol *invisible = gensym("invisible");
    t_symbol *category = gensym("category");
    t_symbol *parameter = gensym("Parameter");
    t_symbol *hidefromquickref = gensym("hidefromquickref");
    t_symbol *nofreeze = gensym("nofreeze");
    t_symbol *dragdisabled = gensym("dragdisabled");
};

const mirror_syms &syms()
{
    // Built on the first call, when the symbol table is in use anyway, and not during static
    // initialization.
    static const mirror_syms s;
    return s;
}

// The attributes of a setting a mirror keeps ("save" and "default" it
// loses; "category" and "invisible" it replaces).
const char *const k_copied[] = {"label", "order", "style", "enumvals", "disabled", "basic", "inspector",
                                "showforblob", "showforfile", "showonlyinDova9"};

// Adapter for the attribute system: it passes the mirror's object header on, and the public
// function works out from the mirror's name which setting is meant.
t_zov_err mirror_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    return object_parameter_dummy_attr_get(owner, &attr->ob, ac, av);
}

t_zov_err mirror_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    return object_parameter_dummy_attr_set(owner, &attr->ob, ac, av);
}

// The setting a mirror names, or null when the name is no mirror's.
t_symbol *setting_of(t_object *attr)
{
    t_symbol *name = attr ? reinterpret_cast<t_attr *>(attr)->name : nullptr;
    // 11 is the length of "_parameter_". Other names, and a null attribute, give null, which the
    // callers turn into ERR_FAILED.
    if (!name || std::strncmp(name->s_name, "_parameter_", 11) != 0)
        return nullptr;
    // Drops just the leading underscore: "_parameter_type" becomes "parameter_type".
    return sym(name->s_name + 1);
}

// Reads one attribute of a setting as a number. A missing attribute, a failed read and an empty
// list all give 0, so settings marked BARE read as not saved, not hidden and not in the inspector.
long class_flag(t_class *c, const char *setting, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    long v = 0;
    if (class_attr_attr_getvalueof(c, sym(setting), sym(key), &ac, &av) == ERR_NONE && ac > 0)
        v = static_cast<long>(atom_getlong(av));
    // The getter is handed a null array and allocates one; it is freed here on every path, also
    // after a failed read.
    if (av)
        sysmem_freeptr(av);
    return v;
}

// Works on the one object, not on its class, so other boxes of the class keep their state. The
// stored attribute is "invisible", hence the inverted value. An owner without this mirror is left
// alone, so callers need not check first.
void set_shown(t_object *owner, t_symbol *mirror, bool show)
{
    if (object_attr_get(owner, mirror))
        object_attr_addattr_parse(owner, mirror, "invisible", _sym_long, 0, show ? "0" : "1");
}

// Carried through attr_param_setting_names as its context; it lives on the stack of
// object_parameter_enable_dummy_attrs for the length of one walk.
struct showing {
    t_object *owner;
    t_object *valueof;
    const t_param_object *record;
    long in_host;
};

// Called for each catalogue row; it shows a mirror or leaves it as it is, and does not hide any.
// The marks are read from the object's own `valueof` attribute, not from the row's flags, so a
// change made on that one attribute counts.
void show_setting(const char *name, const char *, long, void *context)
{
    auto *s = static_cast<showing *>(context);
    // The mirrors of parameter_type and parameter_initial are switched by type_enable_set and
    // initial_editable_set, so showing them here would override those choices.
    if (std::strncmp(name, "parameter_", 10) != 0 || !std::strcmp(name, "parameter_type") ||
        !std::strcmp(name, "parameter_initial") || !std::strcmp(name, "parameter_mappable"))
        return;
    t_symbol *setting = sym(name);
    auto flag = [&](const char *key) { return object_attr_attr_getlong(s->valueof, setting, sym(key)) != 0; };
    // A blob parameter hides unmarked settings only while its type_enable is 0. Then
    // parameter_order (marked) is shown and parameter_steps is not; with type_enable 2 both pass
    // this test.
    if (s->record->parameter_type == PARAM_TYPE_BLOB && !s->record->parameter_type_enable && !flag("showforblob"))
        return;
    // A file parameter has no such exemption: whatever its type_enable, an unmarked setting stays
    // hidden.
    if (s->record->parameter_type == PARAM_TYPE_FILE && !flag("showforfile"))
        return;
    if (flag("showonlyinDova9") && !s->in_host)
        return;
    // Settings without a mirror also get this far; set_shown ignores them.
    set_shown(s->owner, sym((std::string("_") + name).c_str()), true);
}

// The annotation name is read from the record directly, not through `valueof` like the parameter
// mirrors.
t_zov_err annotation_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
    return object_annotation_name_get(owner, nullptr, ac, av);
}

t_zov_err annotation_set(t_object *owner, t_object *, long ac, t_atom *av)
{
    return object_annotation_name_set(owner, nullptr, ac, av);
}

// What a mirror of one setting is given: the settings class's attributes
// read once, not again for each class that takes the mirrors.
struct mirror_plan {
    t_symbol *setting;
    t_symbol *mirror;
    // Compared by plan_current to notice a replaced setting; add_mirror is given a freshly
    // looked-up attribute instead.
    t_object *source; // the setting's attribute when read
    struct copied {
        t_symbol *key;
        t_symbol *type;
        // Own copies of the atoms, since the array they were read from is freed at once.
        std::vector<t_atom> atoms;
    };
    std::vector<copied> attrs;
};

struct mirrors_plan {
    t_class *settings;
    std::vector<mirror_plan> mirrors;
};

// The mirror of NAME, or none when the setting gets none: *err 0 when it is
// neither saved and shown nor in the inspector, -1 when it cannot have one.
std::optional<mirror_plan> plan_mirror(t_class *settings, t_symbol *name, long *err)
{
    *err = 0;
    const char *n = name->s_name;
    bool saved = class_flag(settings, n, "save"), hidden = class_flag(settings, n, "invisible"),
         inspector = class_flag(settings, n, "inspector");
    // Examples from the catalogue: parameter_steps is saved and visible, so it gets a mirror;
    // parameter_mmin is saved but hidden and gets none; parameter_range is not saved but is marked
    // for the inspector and gets one.
    if ((!saved || hidden) && !inspector)
        return std::nullopt;
    t_object *setting = class_attr_get(settings, name);
    std::string mirror = std::string("_") + n;
    if (!setting || mirror.size() >= 1024) {
        *err = -1;
        return std::nullopt;
    }
    mirror_plan plan{name, sym(mirror.c_str()), setting, {}};
    for (const char *key : k_copied) {
        long ac = 0;
        t_atom *av = nullptr;
        // A single symbol, such as a label, keeps the symbol type; everything else, such as a
        // number or a menu of several items, is stored under the atom type. Attributes the setting
        // lacks are left out of the plan.
        if (class_attr_attr_getvalueof(settings, name, sym(key), &ac, &av) == ERR_NONE && ac > 0)
            plan.attrs.push_back({sym(key), atom_gettype(av) == ATOM_SYMBOL && ac == 1 ? _sym_symbol : _sym_atom,
                                  std::vector<t_atom>(av, av + ac)});
        if (av)
            sysmem_freeptr(av);
    }
    return plan;
}

// Walks the catalogue once and keeps a plan for each setting that gets a mirror, in catalogue
// order, which becomes the order the mirrors are added to a class.
std::shared_ptr<const mirrors_plan> make_plan(t_class *settings)
{
    auto plan = std::make_shared<mirrors_plan>();
    plan->settings = settings;
    // The callback is a plain function pointer, so the lambda cannot capture and the plan travels
    // through the context argument.
    attr_param_setting_names(
        [](const char *name, const char *, long, void *context) {
            auto *p = static_cast<mirrors_plan *>(context);
            if (std::strncmp(name, "parameter_", 10) != 0 || !std::strcmp(name, "parameter_mapping_index"))
                return;
            // The error is not looked at: a setting that cannot have a mirror is skipped like one
            // that needs none.
            long err = 0;
            if (std::optional<mirror_plan> m = plan_mirror(p->settings, sym(name), &err))
                p->mirrors.push_back(std::move(*m));
        },
        plan.get());
    return plan;
}

// Whether the settings class still holds the attributes the plan was read
// from; a setting replaced since is read again.
bool plan_current(const mirrors_plan &plan, t_class *settings)
{
    if (plan.settings != settings)
        return false;
    // Compares attribute pointers, which costs one lookup per mirror instead of reading every
    // copied attribute again.
    for (const mirror_plan &m : plan.mirrors)
        if (class_attr_get(settings, m.setting) != m.source)
            return false;
    return true;
}

// Hands out a shared pointer, so a caller still walking an older plan keeps it alive when another
// thread replaces the kept one. The lock also covers the rebuild, so two threads do not build at
// the same time.
std::shared_ptr<const mirrors_plan> plan_of(t_class *settings)
{
    static std::mutex lock;
    static std::shared_ptr<const mirrors_plan> kept;
    std::lock_guard<std::mutex> guard(lock);
    // If make_plan throws, the assignment does not happen and the earlier plan stays in place.
    if (!kept || !plan_current(*kept, settings))
        kept = make_plan(settings);
    return kept;
}

// Gives C the mirror; the setting's type is read live, as the mirror is made.
long add_mirror(t_class *c, const mirror_plan &m, t_object *setting)
{
    if (!setting)
        return -1;
    t_object *attr = attribute_new(m.mirror->s_name, reinterpret_cast<t_attr *>(setting)->type, 0,
                                   fn_cast<method>(mirror_get), fn_cast<method>(mirror_set));
    if (!attr)
        return -1;
    // The attribute must be on the class before anything is attached to it, as the calls below
    // find it by the mirror's name.
    class_addattr(c, attr);
    for (const mirror_plan::copied &a : m.attrs)
        class_attr_addattr_sym(c, m.mirror, a.key, a.type, 0, static_cast<long>(a.atoms.size()),
                               const_cast<t_atom *>(a.atoms.data()));
    t_atom one;
    atom_setlong(&one, 1);
    t_atom category;
    atom_setsym(&category, syms().parameter);
    // Every mirror starts invisible on the class; object_parameter_enable_dummy_attrs makes it
    // visible on a single object in parameter mode.
    class_attr_addattr_sym(c, m.mirror, syms().invisible, _sym_long, 0, 1, &one);
    class_attr_addattr_sym(c, m.mirror, syms().category, _sym_symbol, 0, 1, &category);
    class_attr_addattr_sym(c, m.mirror, syms().hidefromquickref, _sym_long, 0, 1, &one);
    class_attr_addattr_sym(c, m.mirror, syms().nofreeze, _sym_long, 0, 1, &one);
    class_attr_addattr_sym(c, m.mirror, syms().dragdisabled, _sym_long, 0, 1, &one);
    return 0;
}

} // namespace

extern "C" {

// Adds the mirror of one setting, reading the settings class afresh and not through the kept plan.
// Returns 0 both when the mirror is made and when the setting is not meant to have one, and -1 for
// a null argument, an unknown setting or a mirror that cannot be made.
long class_parameter_add_dummy_attr(t_class *c, t_class *settings, t_symbol *name)
{
    if (!c || !settings || !name)
        return -1;
    long err = 0;
    std::optional<mirror_plan> plan = plan_mirror(settings, name, &err);
    if (!plan)
        return err;
    return add_mirror(c, *plan, class_attr_get(settings, name));
}

long class_parameter_dummy_attr_init(t_class *c)
{
    if (!c)
        return -1;
    // Makes sure the settings class exists before the lookup.
    attr_param_init();
    auto *settings = static_cast<t_class *>(class_findbyname(_sym_nobox, sym("attr_param")));
    if (!settings)
        return -1;
    std::shared_ptr<const mirrors_plan> plan;
    // Keeps the exception from crossing the C interface. No mirror has been added to the class at
    // this point, so failure leaves it unchanged.
    try {
        plan = plan_of(settings);
    } catch (const std::bad_alloc &) {
        return -1; // as a mirror that cannot be made
    }
    // The result is ignored, so one mirror that fails does not keep the others from being added.
    for (const mirror_plan &m : plan->mirrors)
        add_mirror(c, m, class_attr_get(settings, m.setting));
    // A class that brings its own annotation_name keeps its accessors, category and save state;
    // the label, the basic mark and the order below are set either way.
    if (!class_attr_get(c, sym("annotation_name"))) {
        class_addattr(c, attribute_new("annotation_name", _sym_symbol, 0, fn_cast<method>(annotation_get),
                                       fn_cast<method>(annotation_set)));
        param_class_attr_text(c, "annotation_name", "category", "Description");
        param_class_attr_text(c, "annotation_name", "default", "");
        param_class_attr_long(c, "annotation_name", "save", 1);
        param_class_attr_long(c, "annotation_name", "invisible", 1);
    }
    param_class_attr_text(c, "annotation_name", "label", "Info View Title");
    param_class_attr_long(c, "annotation_name", "basic", 1);
    param_class_attr_long(c, "annotation_name", "order", 4);
    if (class_attr_get(c, sym("annotation"))) {
        param_class_attr_text(c, "annotation", "label", "Info View Text");
        param_class_attr_long(c, "annotation", "basic", 1);
    }
    return 0;
}

// The read goes from the mirror's name to the setting, then through the owner's `valueof`
// attribute to that setting's getter, which reads the record. Without an owner, a `valueof`
// attribute or a mirror name, it fails and leaves the output arguments alone.
t_zov_err object_parameter_dummy_attr_get(t_object *owner, t_object *attr, long *ac, t_atom **av)
{
    t_object *valueof = owner ? object_attr_get(owner, sym("valueof")) : nullptr;
    t_symbol *setting = setting_of(attr);
    if (!valueof || !setting)
        return ERR_FAILED;
    return object_attr_getvalueof(valueof, setting, ac, av);
}

t_zov_err object_parameter_dummy_attr_set(t_object *owner, t_object *attr, long ac, t_atom *av)
{
    t_object *valueof = owner ? object_attr_get(owner, sym("valueof")) : nullptr;
    t_symbol *setting = setting_of(attr);
    if (!valueof || !setting)
        return ERR_FAILED;
    // An edit of a device's parameter by hand marks it for the host.
    t_param_object *r = param_record_of(owner);
    // Every condition must hold: the host-mode bit is clear, no patcher is loading, a record
    // exists with an index of 0 or more, and the object sits inside a device. The loading test
    // keeps values restored from a file from counting as edits.
    if (!(zov_target_flags_get() & kTargetHostMode) && !jpatcher_loading_eventcontext() && r &&
        r->parameter_index >= 0 && object_is_in_Dova(owner))
        r->parameter_dirty = 1;
    // Runs whether or not the record was marked.
    return object_attr_setvalueof(valueof, setting, ac, av);
}

// Does nothing until the owner has both its `valueof` attribute and its record, so call it once
// those are in place.
void object_parameter_enable_dummy_attrs(t_object *owner)
{
    t_object *valueof = owner ? object_attr_get(owner, sym("valueof")) : nullptr;
    t_param_object *r = owner ? param_record_of(owner) : nullptr;
    if (!valueof || !r)
        return;
    showing s{owner, valueof, r, object_is_in_Dova(owner)};
    attr_param_setting_names(show_setting, &s);
    set_shown(owner, sym("annotation_name"), true);
}

// Works from the object's attribute names and needs neither record nor `valueof`, so it can run
// after they are gone. It also hides the type and initial-value mirrors, which the enabling walk
// leaves to their own setters.
void object_parameter_disable_dummy_attrs(t_object *owner)
{
    if (!owner)
        return;
    long n = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(owner, &n, &names) == ERR_NONE && names) {
        for (long i = 0; i < n; ++i)
            if (names[i] && !std::strncmp(names[i]->s_name, "_parameter_", 11))
                set_shown(owner, names[i], false);
        // The name array belongs to the caller; the symbols in it do not.
        sysmem_freeptr(names);
    }
    set_shown(owner, sym("annotation_name"), false);
}

// An owner without a record, or a name not yet set, still gives one symbol atom, so the caller can
// count on a value.
t_zov_err object_annotation_name_get(t_object *owner, t_object *, long *ac, t_atom **av)
{
    if (param_attr_room(ac, av, 1))
        return ERR_NO_MEMORY;
    *ac = 1;
    t_param_object *r = owner ? param_record_of(owner) : nullptr;
    atom_setsym(*av, r && r->parameter_annotation_name ? r->parameter_annotation_name : sym(""));
    return ERR_NONE;
}

// Without a record the value is dropped and success is returned. An empty list clears the name.
t_zov_err object_annotation_name_set(t_object *owner, t_object *, long ac, t_atom *av)
{
    t_param_object *r = owner ? param_record_of(owner) : nullptr;
    if (!r)
        return ERR_NONE;
    if (ac <= 0 || !av) {
        r->parameter_annotation_name = sym("");
        return ERR_NONE;
    }
    // Symbols as they are (no quotes around spaces), numbers as text.
    std::string s;
    // The atoms are joined with single spaces: the symbol Filter and the number 2 give "Filter 2".
    for (long i = 0; i < ac; ++i) {
        if (i)
            s += ' ';
        s += param_atom_symbol(av + i, 4095)->s_name;
    }
    // Each atom's text is limited separately above, but several together can still be longer, so
    // the joined text is cut to 4095 characters too.
    if (s.size() >= 4096)
        s.resize(4095);
    r->parameter_annotation_name = sym(s.c_str());
    return ERR_NONE;
}

}
