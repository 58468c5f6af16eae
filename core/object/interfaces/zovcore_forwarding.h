// A core-to-application table that hands every entry to a base table, so
// that a table overrides only the entries it cares about.
#pragma once

#include "core/object/interfaces/zovcore_interface.h"

class zovcore_forwarding_interface : public zovcore_interface {
public:
    explicit zovcore_forwarding_interface(zovcore_interface *base) : b_(base) {}
    zovcore_forwarding_interface(const zovcore_forwarding_interface &) = delete;
    zovcore_forwarding_interface &operator=(const zovcore_forwarding_interface &) = delete;

    zovcore_interface *base() const { return b_; }

    long attribute_isstyleattr(t_object *a) override { return b_->attribute_isstyleattr(a); }
    long class_buildprototype(zovclass *c) override { return b_->class_buildprototype(c); }
    dictionary *class_cloneprototype(zovclass *c) override { return b_->class_cloneprototype(c); }
    long class_parameter_init(zovclass *c) override { return b_->class_parameter_init(c); }
    long dictionary_copyunique_defaults(dictionary *d, zovclass *c) override
    {
        return b_->dictionary_copyunique_defaults(d, c);
    }
    t_object *event_getproject(t_object **p) override { return b_->event_getproject(p); }
    short event_locatefile_collectiveload(char *f, short *p, uint32_t *t, const uint32_t *l, short n) override
    {
        return b_->event_locatefile_collectiveload(f, p, t, l, n);
    }
    short external_load(const char *f, short p, symbol *s) override { return b_->external_load(f, p, s); }
    void filepreferences_update() override { b_->filepreferences_update(); }
    long isnewex(t_object *x) override { return b_->isnewex(x); }
    t_object *jbox_get_object(t_object *x) override { return b_->jbox_get_object(x); }
    void loadbang_clearqueue() override { b_->loadbang_clearqueue(); }
    void loadbang_dequeue() override { b_->loadbang_dequeue(); }
    long loader_setdisablesetoldreadatom(long w) override { return b_->loader_setdisablesetoldreadatom(w); }
    void loader_setpath(uint32_t t, short p) override { b_->loader_setpath(t, p); }
    void *zov_unlockoverdrive(t_object *x, long w) override { return b_->zov_unlockoverdrive(x, w); }
    void object_consolepurge(t_object *x) override { b_->object_consolepurge(x); }
    long object_parameter_alloc(t_object *x) override { return b_->object_parameter_alloc(x); }
    void object_poststring(t_object *x, long k, long f, const char *t) override { b_->object_poststring(x, k, f, t); }
    void *object_refpage_get_class_info_fromclassname(symbol *s) override
    {
        return b_->object_refpage_get_class_info_fromclassname(s);
    }
    t_object *object_reveal(t_object *x, long o) override { return b_->object_reveal(x, o); }
    void ouchstring(const char *fmt, va_list a) override { b_->ouchstring(fmt, a); }
    void object_error_obtrusive(t_object *x, const char *fmt, va_list a) override
    {
        b_->object_error_obtrusive(x, fmt, a);
    }
    short packages_getpackagepath_caseinsensitive(const char *n) override
    {
        return b_->packages_getpackagepath_caseinsensitive(n);
    }
    const char **packages_getsearchpaths() override { return b_->packages_getsearchpaths(); }
    void packages_path_build() override { b_->packages_path_build(); }
    void packages_resume_startup() override { b_->packages_resume_startup(); }
    long packages_suspend_startup() override { return b_->packages_suspend_startup(); }
    void packages_handlesupportfolder(short p) override { b_->packages_handlesupportfolder(p); }
    void parameter_free() override { b_->parameter_free(); }
    void parameter_map_global_midievent(_midi_eventnotification *e) override { b_->parameter_map_global_midievent(e); }
    t_object *primload(const char *f, short p) override { return b_->primload(f, p); }
    long single_check() override { return b_->single_check(); }
    short textpreferences_default(short p) override { return b_->textpreferences_default(p); }
    int wiretap_redraw() override { return b_->wiretap_redraw(); }
    void zovwindow_showoutput(t_object *x) override { b_->zovwindow_showoutput(x); }
    t_object *popup_new() override { return b_->popup_new(); }
    void popup_free(t_object *p) override { b_->popup_free(p); }
    void popup_show(t_object *p, t_object *x, const char *t) override { b_->popup_show(p, x, t); }
    void zovwindowcontroller_showstandalone() override { b_->zovwindowcontroller_showstandalone(); }
    void zovwindowcontroller_showstandalone_frominterface() override
    {
        b_->zovwindowcontroller_showstandalone_frominterface();
    }
    long class_attr_dynamiccolor_init(zovclass *c, symbol *s, long f) override
    {
        return b_->class_attr_dynamiccolor_init(c, s, f);
    }
    void object_dynamiccolor_postprocess(t_object *x, dictionary *d) override
    {
        b_->object_dynamiccolor_postprocess(x, d);
    }

protected:
    ~zovcore_forwarding_interface() = default;

private:
    zovcore_interface *b_;
};
