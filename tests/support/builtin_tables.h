// Tables of the core-to-application interface that answer every slot as the
// kernel's built-in table does, so that a test table overrides only the
// slots it cares about.
#pragma once

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/wind_interface.h"

namespace zov_test {

class jpatcher_table : public interface_jpatcher {
public:
    void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message, t_object *owner,
                                        long param, const char *linktext, const char *hyperlink,
                                        t_symbol *dontshowid) override
    {
        b()->jpatcher_error_obtrusive_owner(patcher, object, message, owner, param, linktext, hyperlink, dontshowid);
    }
    bool jpatcher_get_outletsdisabled(t_object *p) override { return b()->jpatcher_get_outletsdisabled(p); }
    void jpatcher_set_outletsdisabled(t_object *p, char f) override { b()->jpatcher_set_outletsdisabled(p, f); }
    t_object *jpatcher_get_toppatcher(t_object *x) override { return b()->jpatcher_get_toppatcher(x); }
    void jpatcher_workspace_zfd_restore(t_object *p, hashtab *h) override { b()->jpatcher_workspace_zfd_restore(p, h); }
    void jpatcher_workspace_recoveredits(t_object *x) override { b()->jpatcher_workspace_recoveredits(x); }
    void jpatcher_workspace_add(t_object *p) override { b()->jpatcher_workspace_add(p); }
    void jpatcher_workspace_remove(t_object *p) override { b()->jpatcher_workspace_remove(p); }
    void jpatcher_toolbarmods_appendtodictionary(t_object *p, dictionary *d) override
    {
        b()->jpatcher_toolbarmods_appendtodictionary(p, d);
    }
    void jpatcher_toolbarmods_fromdictionary(t_object *p, dictionary *d) override
    {
        b()->jpatcher_toolbarmods_fromdictionary(p, d);
    }
    void jpatcher_cleardependencies(t_object *p) override { b()->jpatcher_cleardependencies(p); }
    void jpatcher_cleardependencylist(t_object *p) override { b()->jpatcher_cleardependencylist(p); }
    void *jpatcher_doappenddependencycachetodictionary(t_object *p, dictionary *d, long f) override
    {
        return b()->jpatcher_doappenddependencycachetodictionary(p, d, f);
    }
    void *jpatcher_savedependencies(t_object *p, dictionary *d) override { return b()->jpatcher_savedependencies(p, d); }
    void *jpatcher_restoredependencies(t_object *p, dictionary *d) override
    {
        return b()->jpatcher_restoredependencies(p, d);
    }

private:
    static interface_jpatcher *b() { return jpatcher_builtin_interface(); }
};

class dialog_table : public interface_dialog {
public:
    short open_dialog(char *n, short *p, uint32_t *t, const uint32_t *l, short c) override
    {
        return b()->open_dialog(n, p, t, l, c);
    }
    const char *saveas_promptset(const char *s) override { return b()->saveas_promptset(s); }
    void saveas_autoextension(bool on) override { b()->saveas_autoextension(on); }
    void saveas_setselectedtype(uint32_t t) override { b()->saveas_setselectedtype(t); }
    short saveasdialog_extended(char *n, short *p, uint32_t *t, const uint32_t *l, short c) override
    {
        return b()->saveasdialog_extended(n, p, t, l, c);
    }
    short saveasdialog_extended_filetypelist(char *n, short *p, _filetype *t, _filetypelist *l) override
    {
        return b()->saveasdialog_extended_filetypelist(n, p, t, l);
    }
    short getfolder(short *p) override { return b()->getfolder(p); }
    void dialog_setkey(uint32_t k) override { b()->dialog_setkey(k); }
    void opendialog_pathset(short f) override { b()->opendialog_pathset(f); }
    void saveasdialog_pathset(short f) override { b()->saveasdialog_pathset(f); }

private:
    static interface_dialog *b() { return dialog_builtin_interface(); }
};

class wind_table : public interface_wind {
public:
    short wind_advise_explain(t_object *w, const char *m, const char *e, const char *b1, const char *b2,
                              const char *b3) override
    {
        return b()->wind_advise_explain(w, m, e, b1, b2, b3);
    }
    void wind_clean(t_object *x) override { b()->wind_clean(x); }
    void *wind_allclean() override { return b()->wind_allclean(); }
    void wind_quit() override { b()->wind_quit(); }

private:
    static interface_wind *b() { return wind_builtin_interface(); }
};

}
