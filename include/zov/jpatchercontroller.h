/* The editing controller of a patcher and its undo records: every edit runs
   as a named transaction that commits one undoable command, which undo and
   redo take back and replay; unsaved commands are kept in a crash-recovery
   log. Main thread only. Valid C. */
#ifndef ZOV_JPATCHERCONTROLLER_H
#define ZOV_JPATCHERCONTROLLER_H

#include "zov/jgraphics.h"
#include "zov/types.h"

struct dictionary;

ZOV_EXTERN_C_BEGIN

typedef struct _invocation t_invocation;
typedef struct _undoable_command t_undoable_command;
typedef struct _undomanager t_undomanager;
/* One of a command's two lists of invocations. */
typedef struct _invocation_list t_invocation_list;

/* Accepts the stored invocation as equal to the new one (non-zero). */
typedef long (*invocation_matchfn)(t_invocation *stored, t_invocation *added);
/* The lookup key of an invocation; 0 for none. */
typedef t_ptr_uint (*invocation_keyfn)(t_invocation *x);

ZOV_API void invocation_initclass(void);
ZOV_API void undoable_command_initclass(void);
ZOV_API void undomanager_initclass(void);
ZOV_API void jpatchercontroller_initclass(void);

/* ---- Invocations: one recorded message call; they own the objects in
   their atoms ---- */
ZOV_API t_invocation *invocation_new(t_object *target, t_symbol *message, long count, t_atom *atoms);
ZOV_API void invocation_invoke(t_invocation *x);
ZOV_API t_invocation *invocation_clone(t_invocation *x);
ZOV_API void invocation_free(t_invocation *x);
ZOV_API t_symbol *invocation_getmessage(t_invocation *x);
ZOV_API long invocation_getatoms(t_invocation *x, t_atom **atoms);

/* ---- Undoable commands ---- */
ZOV_API t_undoable_command *undoable_command_new(const char *name);
ZOV_API void undoable_command_free(t_undoable_command *x);
ZOV_API const char *undoable_command_getname(t_undoable_command *x);
ZOV_API t_atom_long undoable_command_getserialnumber(t_undoable_command *x);
ZOV_API t_symbol *undoable_command_getcategory(t_undoable_command *x);
ZOV_API void undoable_command_setcategory(t_undoable_command *x, t_symbol *category);
ZOV_API t_invocation_list *undoable_command_dolist(t_undoable_command *x);
ZOV_API t_invocation_list *undoable_command_undolist(t_undoable_command *x);
ZOV_API long invocation_list_getsize(t_invocation_list *list);
ZOV_API t_invocation *invocation_list_getindex(t_invocation_list *list, long index);
/* Mode 2: a new equal invocation replaces the old; mode 1: replaces it in
   the do list, is dropped in the undo list; 0: the old stays. The command
   takes the invocation over. */
ZOV_API void undoable_command_add_invocation(t_undoable_command *x, t_invocation_list *list, long mode,
                                             t_invocation *invocation, invocation_matchfn match,
                                             invocation_keyfn key);
ZOV_API t_undoable_command *undoable_command_new_fromdictionary(struct dictionary *d, t_object *target);
/* A new list the caller frees with invocation_list_free. */
ZOV_API t_invocation_list *undoable_command_newlist_fromatoms(long count, t_atom *atoms, t_object *target);
ZOV_API void invocation_list_free(t_invocation_list *list);
ZOV_API void undoable_command_appendlisttodictionary(t_invocation_list *list, t_symbol *key, struct dictionary *d);

/* ---- The undo manager of one controller ---- */
ZOV_API t_undomanager *undomanager_new(t_object *owner);
ZOV_API void undomanager_free(t_undomanager *x);
ZOV_API void undomanager_pushundoablecommand(t_undomanager *x, t_undoable_command *command);
ZOV_API long undomanager_undo(t_undomanager *x);
ZOV_API long undomanager_redo(t_undomanager *x);
ZOV_API long undomanager_appendtodictionary(t_undomanager *x, struct dictionary *d, long whole);
ZOV_API long undomanager_fromdictionary(t_undomanager *x, struct dictionary *d);
ZOV_API void undomanager_loadfromlogfile(t_undomanager *x);
ZOV_API void undomanager_doupdatelogfile(t_undomanager *x);
ZOV_API long undomanager_undoing(t_undomanager *x);
ZOV_API long undomanager_redoing(t_undomanager *x);
/* The "crashrecovery" preference: 0 for "Never", else on (the default). */
ZOV_API void undomanager_setcrashrecovery(long value);
ZOV_API long undomanager_getcrashrecovery(void);

/* ---- The controller ---- */
ZOV_API t_object *jpatchercontroller_new(t_object *patcher);
ZOV_API void jpatchercontroller_free(t_object *x);
ZOV_API t_object *jpatchercontroller_getpatcher(t_object *x);
ZOV_API t_undomanager *jpatchercontroller_getundomanager(t_object *x);
ZOV_API long jpatchercontroller_begintransaction(t_object *x, const char *name);
ZOV_API long jpatchercontroller_endtransaction(t_object *x);
ZOV_API long jpatchercontroller_canceltransaction(t_object *x, long undo);
ZOV_API long jpatchercontroller_begintransaction_localized(t_object *x, t_symbol *key);
ZOV_API long jpatchercontroller_begintransaction_command(t_object *x, t_symbol *command);
ZOV_API long jpatchercontroller_begintransaction_submenu_command(t_object *x, t_symbol *menu, t_symbol *command);
ZOV_API long jpatchercontroller_renametransaction_localized(t_object *x, t_symbol *key);
ZOV_API void jpatchercontroller_coalesce_next_transaction(t_object *x);
ZOV_API long jpatchercontroller_insidetransaction(t_object *x);
ZOV_API void *jpatchercontroller_wrapper_begin(t_object *x, t_symbol *key);
ZOV_API void *jpatchercontroller_wrapper_end(t_object *x, long cancel);
ZOV_API void jpatchercontroller_setpatcherview(t_object *x, t_object *view);
/* Creates one box from the box dictionary (the caller keeps it) and returns
   its object, null on failure. Flags: 0x1 to the front, 0x8 width fixed to
   the text. */
ZOV_API t_object *jpatchercontroller_createobject(t_object *x, struct dictionary *d, long flags);
ZOV_API void jpatchercontroller_setkeepnewobjects(t_object *x, long value);
ZOV_API void jpatchercontroller_setautoeditnextbox(t_object *x);
/* Makes a box of each dictionary ({"box": box dictionary}) with the
   placement flags; -1 with the patcher's new-object log left open while
   the controller keeps new objects. */
ZOV_API long jpatchercontroller_newobjects(t_object *x, long flags, long count, t_atom *dictionaries);
ZOV_API long jpatchercontroller_disableoffset(t_object *x, long value);
ZOV_API long jpatchercontroller_undo(t_object *x);
ZOV_API long jpatchercontroller_redo(t_object *x);
ZOV_API void jpatchercontroller_endtransaction_loadbang(t_object *x);
/* The open command, or null. */
ZOV_API t_undoable_command *jpatchercontroller_opencommand(t_object *x);
ZOV_API long jpatchercontroller_canundo(t_object *x);
ZOV_API long jpatchercontroller_canredo(t_object *x);
ZOV_API const char *jpatchercontroller_topundoname(t_object *x);
ZOV_API const char *jpatchercontroller_topredoname(t_object *x);
ZOV_API t_atom_long jpatchercontroller_topserialnumber(t_object *x);
/* Adds a box waiting for its loadbang at the outermost end. */
ZOV_API void jpatchercontroller_addpendingloadbang(t_object *x, t_object *box);

/* Group edits of box references in the first view, each one undoable: 0,
   or -1 (fewer than two boxes to group or append, boxes touching no group
   or several). A failed create or append leaves no undo step. */
ZOV_API long jpatchercontroller_jboxgroup_create(t_object *x, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_jboxgroup_delete(t_object *x, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_jboxgroup_append(t_object *x, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_jboxgroup_remove(t_object *x, long count, t_atom *boxes);
/* An invocation of the message with the boxes' monikers, or null. */
ZOV_API t_invocation *jpatchercontroller_jboxgroup_newinvocation(t_object *x, t_symbol *message, long count,
                                                                 t_atom *boxes);
/* Records the group's creation into the open transaction: 0, or -1. */
ZOV_API long jpatchercontroller_jboxgroup_newcreateinvocations(t_object *x, long count, t_atom *boxes);

/* Snapshot edits of a box's snapshot list, undoable; 0. */
ZOV_API long jpatchercontroller_replacesnapshot(t_object *x, t_object *box, t_symbol *id,
                                                struct dictionary *container);
ZOV_API long jpatchercontroller_addsnapshot(t_object *x, t_object *box, struct dictionary *container, long position);
ZOV_API long jpatchercontroller_deletesnapshot(t_object *x, t_object *box, t_symbol *id, long position);
ZOV_API long jpatchercontroller_movesnapshot(t_object *x, t_object *box, t_symbol *id, long position);
ZOV_API long jpatchercontroller_namesnapshot(t_object *x, t_object *box, t_symbol *id, t_symbol *oldname,
                                             t_symbol *newname);
ZOV_API long jpatchercontroller_autosavesnapshot(t_object *x, t_object *box, long flag);
/* Bank edits through the top-level patcher's parameter hub: the hub's
   result, or -1 (no hub, too many parameter atoms). */
ZOV_API long jpatchercontroller_parameterbanks_newbank(t_object *x, t_object *box, long index, t_symbol *name,
                                                       long count, t_atom *params);
ZOV_API long jpatchercontroller_parameterbanks_editbank(t_object *x, t_object *box, long index, t_symbol *name,
                                                        long count, t_atom *params);
ZOV_API long jpatchercontroller_parameterbanks_deletebank(t_object *x, t_object *box, long index);
/* Mapping edits of the patcher. With carry out 0 the change is recorded
   but not made (the caller made it). */
ZOV_API long jpatchercontroller_mapping_state(t_object *x, struct dictionary *d);
ZOV_API long jpatchercontroller_mapping_update(t_object *x, struct dictionary *before, struct dictionary *after);
ZOV_API long jpatchercontroller_mapping_create(t_object *x, struct dictionary *mapping, long carryout);
ZOV_API long jpatchercontroller_mapping_delete(t_object *x, struct dictionary *mapping, long carryout);

/* The crash-recovery log: a plain file name in the recovery folder. */
ZOV_API void jpatchercontroller_createlogfile(t_object *x);
/* The empty symbol for none. */
ZOV_API t_symbol *jpatchercontroller_getlogfilename(t_object *x);
/* 0, or -1 recording nothing for a name that is empty, longer than 511
   bytes, holds "/", is "." or "..", or names no file in the folder. */
ZOV_API long jpatchercontroller_setlogfilename(t_object *x, t_symbol *name);
/* The folder of the logs (made on need), with a trailing "/". */
ZOV_API const char *jpatchercontroller_logfolder(void);
ZOV_API void jpatcher_notifyloadfinished_fun(t_object *patcher);

/* ---- Geometry and attribute edits ---- */
ZOV_API t_zov_err jpatchercontroller_setboxrect(t_object *x, long flags, t_atom *box, t_symbol *rectname,
                                                const t_rect *r);
ZOV_API long jpatchercontroller_dosaveboxrects(t_object *x, t_invocation_list *list, t_symbol *rectname,
                                               long count, t_atom *boxes);
ZOV_API long jpatchercontroller_match_setboxrect_invocation(t_invocation *stored, t_invocation *added);
ZOV_API t_ptr_uint jpatchercontroller_hash_setboxrect_invocation(t_invocation *x);
ZOV_API long jpatchercontroller_finishmoveorsizebox(t_object *x, t_object *box, t_symbol *rectname,
                                                    const t_rect *old, double oldfontsize);
/* Sets the attribute of the boxes (objc atoms) through the recorded
   "setattr" message. */
ZOV_API t_zov_err jpatchercontroller_setattr(t_object *x, long objc, t_atom *objv, t_symbol *attrname,
                                             long inherit, long ac, t_atom *av);
ZOV_API t_zov_err jpatchercontroller_setpatcherattr(t_object *x, t_symbol *attrname, long ac, t_atom *av);
/* which: 0 the undo list, 1 the do list. */
ZOV_API long jpatchercontroller_saveattr(t_object *x, long which, long count, t_atom *boxes, t_symbol *attrname);
ZOV_API long jpatchercontroller_savepatcherattr(t_object *x, long which, t_symbol *attrname);
/* Sends the patcher "moveboxes": 0, or -1 when nothing was sent. */
ZOV_API long jpatchercontroller_moveboxes(t_object *x, long count, t_atom *boxes, t_symbol *rectname, double dx,
                                          double dy);
/* Fits the box's width in the view's mode, or in both of its layouts. */
ZOV_API void jpatchercontroller_dofixwidth(t_object *box, t_object *view);
/* Cord path edits, recorded as the cords' "midpoints": 0, or -1 when the
   cord does not resolve. */
ZOV_API long jpatchercontroller_movelines(t_object *x, long firststep, long count, t_atom *cords, double dx,
                                          double dy);
ZOV_API long jpatchercontroller_movesegment(t_object *x, t_atom *cord, long firststep, long index, double a,
                                            double b);
ZOV_API long jpatchercontroller_removesegment(t_object *x, t_atom *cord, long index);
/* Records the boxes' stacking order as one "setzorder" into the list (the
   do list appends, any other inserts at the front). */
ZOV_API long jpatchercontroller_savezorders(t_object *x, t_invocation_list *list, long count, t_atom *boxes);
ZOV_API void jpatchercontroller_modifyzorder_imp(t_object *x, t_symbol *command, t_symbol *message,
                                                 t_symbol *attribute, long count, t_atom *boxes);
/* Straightens the cords among the boxes that leave outlet 0 or enter
   inlet 0; the result of collecting them. */
ZOV_API long jpatchercontroller_alignconnections_imp(t_object *x, t_symbol *selector, long count, t_atom *boxes);
/* ---- Objects and cords ---- */
/* The recorded forms; null when nothing resolves. A refresh flag of 0 or 1
   leads "removeobjects"; -1 leaves it out. */
ZOV_API t_invocation *jpatchercontroller_create_newobjects_invocation(t_object *x, long flags, long count,
                                                                      t_atom *boxes);
ZOV_API t_invocation *jpatchercontroller_create_newlines_invocation(t_object *x, long count, t_atom *cords);
ZOV_API t_invocation *jpatchercontroller_create_removeobjects_invocation(t_object *x, long refresh, long count,
                                                                         t_atom *boxes);
ZOV_API t_invocation *jpatchercontroller_create_removelines_invocation(t_object *x, long count, t_atom *cords);
ZOV_API long jpatchercontroller_match_newobjects(t_invocation *stored, t_invocation *added);
/* Command null: the open one. */
ZOV_API long jpatchercontroller_saveboxes(t_object *x, t_undoable_command *command, t_invocation_list *list,
                                          long flags, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_refreshboxes(t_object *x, t_undoable_command *command, t_invocation_list *list,
                                             long flags, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_savelines(t_object *x, t_invocation_list *list, long count, t_atom *cords);
ZOV_API long jpatchercontroller_processnewobjects(t_object *x, t_object *view, long flags);
ZOV_API long jpatchercontroller_processnewgroups(t_object *x);
ZOV_API long jpatchercontroller_removeobjects(t_object *x, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_removelines(t_object *x, long count, t_atom *cords);
ZOV_API long jpatchercontroller_beginentertext(t_object *x, t_atom *box);
ZOV_API long jpatchercontroller_entertext(t_object *x, t_atom *box, long fitwidth, const char *text);
ZOV_API long jpatchercontroller_savetext(t_object *x, t_invocation_list *list, t_atom *box, long entertext,
                                        long retokenize);
ZOV_API long jpatchercontroller_replaceboxes(t_object *x, struct dictionary *d, long count, t_atom *boxes,
                                             long flags);
ZOV_API long jpatchercontroller_applyboxprototype(t_object *x, t_object *box, t_symbol *name, long flags);
ZOV_API long jpatchercontroller_copytodictionary(t_object *x, long count, t_atom *boxes, struct dictionary **out);
ZOV_API long jpatchercontroller_copyboxes(t_object *x, long count, t_atom *boxes, long compressed);
ZOV_API long jpatchercontroller_cutboxes(t_object *x, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_paste(t_object *x);
ZOV_API long jpatchercontroller_pasteat(t_object *x, double px, double py);
ZOV_API long jpatchercontroller_pastefrombinbuf(t_object *x, void *binbuf, long hasheader, long flags);
ZOV_API long jpatchercontroller_pastefromdictionary(t_object *x, struct dictionary *d, long flags);
ZOV_API long jpatchercontroller_duplicateboxes(t_object *x, long count, t_atom *boxes);
ZOV_API long jpatchercontroller_connectobjects(t_object *x, t_object *src, long outlet, t_object *dst, long inlet,
                                               t_symbol *key);
ZOV_API long jpatchercontroller_completeconnection(t_object *x, t_object *cord, t_object *box, long index);
/* Sends "setattr" PREFIX_KEY for every entry of the dictionary; 0. */
ZOV_API long jpatchercontroller_dictionary_setattr(t_object *x, t_symbol *prefix, struct dictionary *d, long inherit,
                                                   long count, t_atom *boxes);
/* The "setparameterattr" edit of the patcher's parameter of that name. */
ZOV_API long jpatchercontroller_setparameterattr(t_object *x, t_symbol *longname, t_symbol *attrname, long count,
                                                 t_atom *atoms);
ZOV_API long jpatchercontroller_applychangesfromboxprototype(t_object *x, t_object *box, t_symbol *name);
ZOV_API long jpatchercontroller_transformobject(t_object *x, t_object *box, t_symbol *name);
/* The patcher's style attributes back to what its style supplies; 0. */
ZOV_API long jpatchercontroller_setpatcherdefaults(t_object *x);
/* File pastes: 0 in every case (a file not found pastes nothing). */
ZOV_API long jpatchercontroller_pastefileat(t_object *x, const char *filename, double px, double py);
ZOV_API long jpatchercontroller_pastefileintoobject(t_object *object, const char *filename);
ZOV_API long jpatchercontroller_dopastefileat(t_object *x, const char *filename, long wrapgroup, long pathgiven,
                                              short path, double px, double py);
/* Non-zero when the attribute's value equals its frozen value. */
ZOV_API long frozen_comparevalue(t_object *x, t_symbol *attrname);
ZOV_API t_zov_err jpatchercontroller_setcolorattr(t_object *x, long count, t_atom *boxes, t_symbol *attrname,
                                                  long inherit, const t_jrgba *color);

ZOV_EXTERN_C_END

#endif
