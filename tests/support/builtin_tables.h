// Tables of the core-to-application interface that answer every slot as the
// kernel's built-in table does, so that a test table overrides only the
// slots it cares about.
#pragma once

#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/jpatcher_interface.h"
#include "core/object/interfaces/preferences_interface.h"
#include "core/object/interfaces/wind_interface.h"
#include "core/object/interfaces/zovpatcher_interface.h"

namespace zov_test {

// Each slot hands its arguments on unchanged and returns the built-in answer. A test derives from
// this class and overrides the slots it watches; override makes the compiler refuse a slot whose
// signature no longer matches the interface.
class jpatcher_table : public interface_jpatcher {
public:
    void jpatcher_error_obtrusive_owner(t_object *patcher, t_object *object, const char *message, t_object *owner,
                                        long param, const char *linktext, const char *hyperlink,
                                        t_symbol *dontshowid) override
    {
        // Several neighbouring arguments share a type (three objects, three strings), so a swapped
        // pair would still compile. Keep the order of the declaration.
        b()->jpatcher_error_obtrusive_owner(patcher, object, message, owner, param, linktext, hyperlink, dontshowid);
    }
    bool jpatcher_get_outletsdisabled(t_object *p) override { return b()->jpatcher_get_outletsdisabled(p); }
    // The flag stays a char on its way through, while the getter answers a bool: a value of 2 is
    // passed on as 2, not turned into 1.
    void jpatcher_set_outletsdisabled(t_object *p, char f) override { b()->jpatcher_set_outletsdisabled(p, f); }
    t_object *jpatcher_get_toppatcher(t_object *x) override { return b()->jpatcher_get_toppatcher(x); }
    void jpatcher_workspace_zfd_restore(t_object *p, hashtab *h) override { b()->jpatcher_workspace_zfd_restore(p, h); }
    void jpatcher_workspace_recoveredits(t_object *x) override { b()->jpatcher_workspace_recoveredits(x); }
    void jpatcher_workspace_add(t_object *p) override { b()->jpatcher_workspace_add(p); }
    void jpatcher_workspace_remove(t_object *p) override { b()->jpatcher_workspace_remove(p); }
    void jpatcher_toolbarmods_appendtodictionary(t_object *p, dictionary *d) override
    {
        // The caller's own dictionary is passed, not a copy, so entries added by the built-in
        // table land in it directly.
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
        // The pointer answer goes back as it came. This layer neither reads nor frees it, and an
        // override has to answer something in its place.
        return b()->jpatcher_doappenddependencycachetodictionary(p, d, f);
    }
    void *jpatcher_savedependencies(t_object *p, dictionary *d) override { return b()->jpatcher_savedependencies(p, d); }
    void *jpatcher_restoredependencies(t_object *p, dictionary *d) override
    {
        return b()->jpatcher_restoredependencies(p, d);
    }

private:
    // Fetched at each call, so the class holds no state and can be constructed before the built-in
    // table is needed. Being private, b() is out of reach for a derived table; to fall back on the
    // default it calls the base slot by name, such as jpatcher_table::jpatcher_get_toppatcher(x).
    static interface_jpatcher *b() { return jpatcher_builtin_interface(); }
};

// Unlike chosen_dialogs, which answers each slot itself, this table forwards them all. A test that
// overrides only open_dialog therefore still sends prompts, keys and start folders to the built-in
// table.
class dialog_table : public interface_dialog {
public:
    short open_dialog(char *n, short *p, uint32_t *t, const uint32_t *l, short c) override
    {
        // n, p and t are the caller's storage, filled in place by whoever answers. An override
        // that answers alone has to write them itself, as chosen_dialogs does: name, folder and
        // type with 0, or 1 for a cancelled dialog.
        return b()->open_dialog(n, p, t, l, c);
    }
    // Returns what the built-in table answers, which need not be the s passed in.
    const char *saveas_promptset(const char *s) override { return b()->saveas_promptset(s); }
    void saveas_autoextension(bool on) override { b()->saveas_autoextension(on); }
    void saveas_setselectedtype(uint32_t t) override { b()->saveas_setselectedtype(t); }
    short saveasdialog_extended(char *n, short *p, uint32_t *t, const uint32_t *l, short c) override
    {
        // The type list l and its count c belong together; an override that changes one has to
        // change the other.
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

// Nothing is muted here: closing and quitting reach the built-in table unless the test overrides
// them.
class wind_table : public interface_wind {
public:
    short wind_advise_explain(t_object *w, const char *m, const char *e, const char *b1, const char *b2,
                              const char *b3) override
    {
        // Five strings in a row, which the compiler cannot tell apart. The parameters b1 to b3
        // leave the name b free for the helper; a parameter called b would hide it.
        return b()->wind_advise_explain(w, m, e, b1, b2, b3);
    }
    void wind_clean(t_object *x) override { b()->wind_clean(x); }
    void *wind_allclean() override { return b()->wind_allclean(); }
    // A test that only wants to notice a quit overrides this slot and leaves out the base call.
    void wind_quit() override { b()->wind_quit(); }

private:
    static interface_wind *b() { return wind_builtin_interface(); }
};

// Gathers slots for boxes, groups, fills, packages, templates and drawing, so one derived class
// can watch several of them while the others keep their built-in answers.
class zovpatcher_table : public zovpatcher_interface {
public:
    t_object *jmouse_getobject() override { return b()->jmouse_getobject(); }
    void jboxgroup_restorefromdictionary(t_object *p, dictionary *d) override { b()->jboxgroup_restorefromdictionary(p, d); }
    void jboxgroup_appendtodictionary(t_object *p, dictionary *d) override { b()->jboxgroup_appendtodictionary(p, d); }
    void *jbox_invalidate_layer(t_object *x, t_object *v, t_symbol *l) override
    {
        return b()->jbox_invalidate_layer(x, v, l);
    }
    void fillspec_getfillcolor_atposition(_fillspec *s, double pos, _jrgba *c) override
    {
        // The colour comes back through c, and pos is handed on without clamping; an override that
        // answers itself has to write the colour.
        b()->fillspec_getfillcolor_atposition(s, pos, c);
    }
    long appbuilder_logfile_forstandalonecopy(const char *n, short p, uint32_t t) override
    {
        return b()->appbuilder_logfile_forstandalonecopy(n, p, t);
    }
    void *packages_getserverpackages() override { return b()->packages_getserverpackages(); }
    void *snippet_file_to_dbid(const char *n, short p) override { return b()->snippet_file_to_dbid(n, p); }
    void templates_applyattributes(t_object *p, t_symbol *n) override { b()->templates_applyattributes(p, n); }
    t_object *templates_loaddefault(t_symbol *n) override { return b()->templates_loaddefault(n); }
    void *recent_add(const char *n, short p, uint32_t t, long f) override { return b()->recent_add(n, p, t, f); }
    // This class does nothing else with the path, so an override that only counts calls should
    // still call the base slot, or the path is not destroyed. The same holds for
    // jgraphics_destroy.
    void jgraphics_path_destroy(_jpath *p) override { b()->jgraphics_path_destroy(p); }
    void jgraphics_destroy(_jgraphics *g) override { b()->jgraphics_destroy(g); }
    long jdialog_showtext(const char *m, const char *d, long n, const char **bs) override
    {
        return b()->jdialog_showtext(m, d, n, bs);
    }

private:
    static zovpatcher_interface *b() { return zovpatcher_builtin_interface(); }
};

// Reads such as the font name and the defining calls share one table, so a test can fix a default
// value while preferences are still defined by the built-in code.
class preferences_table : public interface_preferences {
public:
    t_symbol *preferences_getdefaultfontname() override { return b()->preferences_getdefaultfontname(); }
    t_symbol *preferences_getsystemfontname() override { return b()->preferences_getsystemfontname(); }
    double preferences_getdefaultfontsize() override { return b()->preferences_getdefaultfontsize(); }
    bool preferences_getdefaultjpatcherintegercoordinates() override
    {
        return b()->preferences_getdefaultjpatcherintegercoordinates();
    }
    long preferences_attr_gettemplate_enum(t_object *x, t_object *attr, long *ac, t_atom **av) override
    {
        // ac and av are the caller's variables, set directly by the built-in table. This layer
        // adds no copy, so freeing the atoms follows the same rule as a direct call.
        return b()->preferences_attr_gettemplate_enum(x, attr, ac, av);
    }
    t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                 const char *category, long attrflags, method get, method set, long flags) override
    {
        // get and set have the same type and stand side by side; exchanged, they would compile and
        // be called in each other's place.
        return b()->preferences_define(name, type, label, style, category, attrflags, get, set, flags);
    }
    t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *option,
                                       method notify, long flags) override
    {
        // option is a pointer to writable characters and is passed as it is, so the built-in table
        // receives the caller's own storage.
        return b()->preferences_defineoption(name, label, category, option, notify, flags);
    }

private:
    static interface_preferences *b() { return preferences_builtin_interface(); }
};

}
