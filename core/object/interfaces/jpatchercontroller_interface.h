// The editing-controller table of the core-to-application interface:
// snapshot, transaction, mapping and parameter-bank edits of a patcher's
// editing controller, each one undoable. Until the application registers a
// table no edit is made, and those with an answer report failure.
#pragma once

#include "zov/types.h"

struct dictionary;

// Operations only; the slot order is shared with the application and fixed.
class interface_jpatchercontroller {
public:
    virtual void jpatchercontroller_addsnapshot(t_object *controller, t_object *x, dictionary *snapshot,
                                                long flags) = 0;
    virtual void jpatchercontroller_replacesnapshot(t_object *controller, t_object *x, t_symbol *name,
                                                    dictionary *snapshot) = 0;
    virtual void jpatchercontroller_deletesnapshot(t_object *controller, t_object *x, t_symbol *name,
                                                   long flags) = 0;
    virtual void jpatchercontroller_movesnapshot(t_object *controller, t_object *x, t_symbol *name,
                                                 long index) = 0;
    virtual void jpatchercontroller_namesnapshot(t_object *controller, t_object *x, t_symbol *a, t_symbol *b,
                                                 t_symbol *c) = 0;
    virtual void jpatchercontroller_autosavesnapshot(t_object *controller, t_object *x, char flag) = 0;
    virtual bool jpatchercontroller_insidetransaction(t_object *controller) = 0;
    // Opens an undo transaction under the (translated) name.
    virtual void *jpatchercontroller_wrapper_begin(t_object *controller, t_symbol *name) = 0;
    virtual void *jpatchercontroller_wrapper_end(t_object *controller, long flags) = 0;
    virtual void jpatchercontroller_mapping_state(t_object *controller, dictionary *d) = 0;
    virtual long jpatchercontroller_mapping_update(t_object *controller, dictionary *before, dictionary *after) = 0;
    virtual long jpatchercontroller_mapping_delete(t_object *controller, dictionary *mapping, char flag) = 0;
    virtual long jpatchercontroller_mapping_create(t_object *controller, dictionary *mapping, char flag) = 0;
    virtual long jpatchercontroller_parameterbanks_newbank(t_object *controller, t_object *x, long index,
                                                           t_symbol *name, long ac, t_atom *av) = 0;
    virtual long jpatchercontroller_parameterbanks_deletebank(t_object *controller, t_object *x, long index) = 0;
    virtual long jpatchercontroller_parameterbanks_editbank(t_object *controller, t_object *x, long index,
                                                            t_symbol *name, long ac, t_atom *av) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_jpatchercontroller() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_jpatchercontroller_interface(interface_jpatchercontroller *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_jpatchercontroller *get_jpatchercontroller_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_jpatchercontroller *jpatchercontroller_builtin_interface(void);

ZOV_API void interface_jpatchercontroller_addsnapshot(t_object *controller, t_object *x, dictionary *snapshot,
                                                      long flags);
ZOV_API void interface_jpatchercontroller_replacesnapshot(t_object *controller, t_object *x, t_symbol *name,
                                                          dictionary *snapshot);
ZOV_API void interface_jpatchercontroller_deletesnapshot(t_object *controller, t_object *x, t_symbol *name,
                                                         long flags);
ZOV_API void interface_jpatchercontroller_movesnapshot(t_object *controller, t_object *x, t_symbol *name,
                                                       long index);
ZOV_API void interface_jpatchercontroller_namesnapshot(t_object *controller, t_object *x, t_symbol *a,
                                                       t_symbol *b, t_symbol *c);
ZOV_API void *interface_jpatchercontroller_wrapper_begin(t_object *controller, t_symbol *name);
ZOV_API void *interface_jpatchercontroller_wrapper_end(t_object *controller, long flags);
ZOV_API void interface_jpatchercontroller_mapping_state(t_object *controller, dictionary *d);
ZOV_API long interface_jpatchercontroller_mapping_update(t_object *controller, dictionary *before,
                                                         dictionary *after);
ZOV_API long interface_jpatchercontroller_mapping_delete(t_object *controller, dictionary *mapping, char flag);
ZOV_API long interface_jpatchercontroller_mapping_create(t_object *controller, dictionary *mapping, char flag);
ZOV_API long interface_jpatchercontroller_parameterbanks_newbank(t_object *controller, t_object *x, long index,
                                                                 t_symbol *name, long ac, t_atom *av);
ZOV_API long interface_jpatchercontroller_parameterbanks_deletebank(t_object *controller, t_object *x, long index);
ZOV_API long interface_jpatchercontroller_parameterbanks_editbank(t_object *controller, t_object *x, long index,
                                                                  t_symbol *name, long ac, t_atom *av);

}
