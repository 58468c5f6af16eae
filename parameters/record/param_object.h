// The parameter record ("param_object", "nobox"): what makes an owner's
// value a parameter. Owners keep it in their extension under "_parameter";
// the hub gathers records by long name. Private to the parameter system:
// other modules use the functions of include/zov/parameter.h.
#pragma once

#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/qelem.h"
#include "zov/systhread.h"
#include "zov/types.h"

#include <atomic>
#include <cstdint>

enum e_param_type { PARAM_TYPE_FLOAT = 0, PARAM_TYPE_INT = 1, PARAM_TYPE_ENUM = 2, PARAM_TYPE_BLOB = 3,
                    PARAM_TYPE_FILE = 4 };

enum e_param_visibility { PARAM_VISIBILITY_AUTOMATED = 0, PARAM_VISIBILITY_STORED = 1, PARAM_VISIBILITY_HIDDEN = 2 };

enum e_param_modmode { PARAM_MOD_NONE = 0, PARAM_MOD_UNIPOLAR = 1, PARAM_MOD_BIPOLAR = 2, PARAM_MOD_ADDITIVE = 3,
                       PARAM_MOD_ABSOLUTE = 4 };

// A value moving linearly toward a target, in logical milliseconds.
struct t_param_ramp {
    double increment;
    double last_time;
    double remaining;
};

struct t_param_object;
using param_tick_finish_fn = void (*)(t_param_object *x, double now);

struct t_param_object {
    t_object ob;
    void *obex;
    t_object *owner;
    char enabled;
    int32_t parameter_type;
    char parameter_type_enable;
    t_atom_long parameter_order;
    t_atom_long parameter_index;
    char parameter_linknames;
    t_symbol *parameter_longname;
    t_symbol *parameter_shortname;
    double parameter_mmin, parameter_mmax;
    t_atom *enum_items;
    t_atom_long enum_count;
    t_atom *enum_icons;
    t_atom_long enum_icon_count;
    double parameter_lmin, parameter_lmax;
    double parameter_dovaval;
    t_atomarray *blob_value;
    t_systhread_mutex blob_mutex;
    int32_t parameter_modmode;
    double parameter_modmin, parameter_modmax;
    char parameter_initial_enable;
    t_atomarray *initial_value;
    int32_t parameter_unitstyle;
    double parameter_exponent;
    t_atom_long parameter_steps;
    double parameter_speedlim;
    char parameter_defer;
    t_symbol *parameter_units;
    t_symbol *parameter_info;
    t_object *patcher;
    t_symbol *table_name;
    int32_t parameter_bogus;
    char display_buffer[256];
    char loaded;
    char parameter_focus;
    t_symbol *parameter_annotation_name;
    char parameter_invisible;
    double last_set_value;
    int32_t finishing; // changed through std::atomic_ref only
    char setting_varname;
    double parameter_automation_value;
    t_param_ramp automation_ramp;
    double parameter_clipmodulation_value;
    t_param_ramp clipmodulation_ramp;
    double parameter_parammodulation_value;
    t_param_ramp parammodulation_ramp;
    int32_t parameter_automation_state;
    char ramp_moved;
    char parameter_dirty;
    t_symbol *parameter_assignment_text_midi;
    t_symbol *parameter_assignment_text_key;
    t_symbol *parameter_assignment_text_macro;
    t_atom_long parameter_mapping_index;
    int32_t parameter_learning_mode;
    t_symbol *parameter_fileref_path;
    t_symbol *parameter_fileref_displaypath;
    t_symbol *parameter_fileref_displayname;
    t_symbol *saved_boxpath;
    t_atom_long saved_value_count;
    t_atom *saved_value;
    char in_abstraction;
    char report_change;
    double last_output_time;
    t_object *speedlim_clock; // a "dataclock"
    t_object *defer_qelem;    // a "dataqelem", made on the first deferral
    t_atom_long autoclients;
    char restored;
    t_critical lock;
    char parameter_noblobcache;
    t_object *hub;
    char hub_known;
    t_object *plugdevice;
    char plugdevice_known;
    t_object *value_attr;
    char value_attr_known;
    t_atom_long tick_slot;
    t_qelem *gesture_qelem;
    t_dictionary *overrides;
    param_tick_finish_fn tick_finish;
    t_atom_long pending_value_kind;
    double pending_value;
    t_atom_long parameter_osc_enabled;
    t_symbol *parameter_osc_name;
    t_atom_long parameter_osc_valuemode;
    t_symbol *parameter_button_mode;
};

// The output data handed to a delayed output: report (always 1), then
// from_host (the tick ran while the host automated).
struct t_param_output_data {
    char report;
    char from_host;
};

void param_object_initclass();
// The attributes of the record class (other than the range ones) and the
// info-code tables (built once).
void param_object_set_record_attrs(t_class *c);
void parameter_symtab_init();
bool param_object_is(const void *x);

t_param_object *param_object_new(t_object *owner);
void param_object_free(t_param_object *x);

// Caches: looked up once, forgotten when the other side goes.
t_object *param_object_get_hub(t_param_object *x);
t_object *param_object_get_plugdevice(t_param_object *x);
t_object *param_object_get_valueof(t_param_object *x);
t_object *param_object_toplevelpatcher(t_param_object *x);
// Forgets the hub, device and value attribute (stops listening to the hub).
void param_object_forget_caches(t_param_object *x);

bool param_object_is_numeric(const t_param_object *x);
// Whether the Parameters window shows the record's cell for the attribute.
extern "C" ZOV_API long param_object_display_enabled(t_param_object *x, t_symbol *attr);
bool param_object_is_visible(const t_param_object *x);
bool param_object_is_automated(const t_param_object *x);
// Kept as atoms rather than passed to the host as a number.
bool param_object_is_stored_only(const t_param_object *x);
void param_object_update_values(t_param_object *x);
void param_object_parameter_setblobval(t_param_object *x, long ac, t_atom *av);
long param_object_atomlist_fix_objects(t_param_object *x, long ac, t_atom *src, t_atom *dst, long freestrings);
void param_object_bogusify(t_param_object *x, t_object *owner);
// Sets an attribute of the record by name through its setter (so clients
// hear "attr_modified").
void param_object_set_attr(t_param_object *x, const char *name, long ac, t_atom *av);
void param_object_set_attr_long(t_param_object *x, const char *name, t_atom_long v);
void param_object_touch(t_param_object *x, const char *name);

// Ranges and value forms.
double param_object_parameter_do_mmin_get(const t_param_object *x);
double param_object_parameter_do_mmax_get(const t_param_object *x);
double param_object_clip_and_step(const t_param_object *x, double v);
double param_object_real2linear(const t_param_object *x, double real);
double param_object_linear2real(const t_param_object *x, double linear);
double param_object_linear2distance(const t_param_object *x, double linear);
double param_object_distance2real(const t_param_object *x, double normalised);
double param_object_real2distance(const t_param_object *x, double real);
double param_round(double v);
void param_object_parameter_dovaval_setter(t_param_object *x, double linear);
void param_object_parameter_setdovaval(t_param_object *x, double linear);
bool param_object_parameter_needs_update(t_param_object *x, double linear);
// Re-clips the linear value after a range change; always rewrites it when
// forced (a change of steps).
void param_object_reclip(t_param_object *x, bool forced);
void param_object_set_range_attrs(t_class *c);

void param_utils_set_rampstate(t_param_ramp *ramp, double from, double to, double now, double duration);
void param_utils_update_value_from_rampstate(double *value, t_param_ramp *ramp, double now);

// Value flow.
long param_object_tick(t_param_object *x, long forced, double now);
void param_object_defer_set(t_param_object *x, const t_param_output_data *data);
void param_object_dova_gesture_begin(t_param_object *x);
void param_object_tick_finish_apply_modulation(t_param_object *x, double now);
void param_object_tick_finish_do_not_apply_modulation(t_param_object *x, double now);
void param_object_speedlim_cfn(t_param_object *x, t_param_output_data *data);
void param_object_defer_qfn(t_param_object *x, t_param_output_data *data);
void param_object_set_automation_value(t_param_object *x, double value);
double param_object_now(t_param_object *x);

// Loading into the hub.
void param_object_loadfn(t_param_object *x);

inline int32_t param_finishing(t_param_object *x)
{
    return std::atomic_ref<int32_t>(x->finishing).load();
}

// Counts a value output in progress for the life of the scope.
class param_finishing_scope {
public:
    explicit param_finishing_scope(t_param_object *x) : x_(x) { std::atomic_ref<int32_t>(x_->finishing).fetch_add(1); }
    ~param_finishing_scope() { std::atomic_ref<int32_t>(x_->finishing).fetch_sub(1); }
    param_finishing_scope(const param_finishing_scope &) = delete;
    param_finishing_scope &operator=(const param_finishing_scope &) = delete;

private:
    t_param_object *x_;
};
