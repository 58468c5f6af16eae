// The patcher's attributes: stored settings, the computed views of the
// document, their setters' rules, the edit lock and the device attributes.
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/styles/jpatcher_style.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/cords/jpatcher_cordindex.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The edit-lock code word; allowedit with any other symbol changes nothing.
// It is a setting: ZOV_EDIT_CODEWORD, six lower-case letters, replaces the
// default.
t_symbol *edit_codeword()
{
    // The initialiser runs once, on the first call, so the environment is read a single time and a
    // later change to the variable has no effect in the running process.
    static t_symbol *const word = [] {
        const char *given = std::getenv("ZOV_EDIT_CODEWORD");
        // The length test comes first, so a missing variable leaves valid false and the loop never
        // reads through a null pointer. For example, abcdefg fails on length and abcde1 on its
        // last character, and both give the default.
        bool valid = given && std::strlen(given) == 6;
        for (const char *c = given; valid && *c; ++c)
            valid = *c >= 'a' && *c <= 'z';
        return gensym(valid ? given : "kestry");
    }();
    return word;
}
// Longest title that set_title keeps, counted in bytes of the joined text.
constexpr size_t kTitleLimit = 511;

// One colour shared by all patchers: setting boguscolor on one of them changes what the others
// answer too.
t_jrgba s_boguscolor = {0.73, 0.62, 0.52, 0.35};

// Flag sets for the declarations at the end. kHiddenReadOnly carries the bits of both others:
// 0x300 | 0x202 = 0x302.
constexpr long kReadOnly = 0x202;
constexpr long kHidden = 0x300;
constexpr long kHiddenReadOnly = 0x302;

using getter = t_zov_err (*)(t_jpatcher *, t_object *, long *, t_atom **);
using setter = t_zov_err (*)(t_jpatcher *, t_object *, long, t_atom *);

// Equal strings give the same symbol pointer, which is why attribute and class names can be
// compared with == below.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool runtime_mode()
{
    return zov_target_flags_get() & ZOV_TARGET_RUNTIME;
}

// Fills the colour from as many atoms as there are. Missing parts keep their start value and atoms
// after the fourth are ignored: the single atom 0.5 gives red 0.5, green 0, blue 0, alpha 1.
t_jrgba rgba_from_atoms(long ac, t_atom *av)
{
    t_jrgba c{0, 0, 0, 1};
    double *parts[] = {&c.red, &c.green, &c.blue, &c.alpha};
    for (long i = 0; i < ac && i < 4; ++i)
        *parts[i] = atom_getfloat(av + i);
    return c;
}

// Answers n floats through the getter's output pair. jbox_answer_atoms must provide the atoms
// first; if it fails, nothing is written to them.
t_zov_err answer_doubles(long *ac, t_atom **av, const double *v, long n)
{
    if (jbox_answer_atoms(ac, av, n) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i)
        atom_setfloat(*av + i, v[i]);
    return ERR_NONE;
}

void redraw(t_jpatcher *x)
{
    jpatcher_patchernotify(&x->p_ob, sym("redraw"));
}

// A patcher without a view list counts as having no views. The setters below use this count to
// choose between telling the views and writing the patcher's own field.
long views_count(t_jpatcher *x)
{
    return x->p_views ? static_cast<long>(linklist_getsize(x->p_views)) : 0;
}

t_object *first_view(t_jpatcher *x)
{
    return x->p_views ? static_cast<t_object *>(linklist_getindex(x->p_views, 0)) : nullptr;
}

// Sets the attribute on each linked view through the view's own setter. The count is taken once
// before the loop, and an index that yields no view is skipped.
void each_view_set(t_jpatcher *x, t_symbol *attr, long ac, t_atom *av)
{
    long n = views_count(x);
    for (long i = 0; i < n; ++i)
        if (auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i)))
            object_attr_setvalueof(v, attr, ac, av);
}

// Sends one notification from the patcher and does not walk p_views itself.
void each_view_notify(t_jpatcher *x, const char *what)
{
    // Views hear patcher-wide words through "patchernotify".
    jpatcher_patchernotify(&x->p_ob, sym(what));
}

/* Computed read-only values. */

t_zov_err get_count(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, x->p_boxes ? linklist_getsize(x->p_boxes) : 0);
}

// Counted afresh on every read: boxes change layer without telling the patcher.
t_atom_long count_background(t_jpatcher *x)
{
    t_atom_long n = 0;
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b))
        n += reinterpret_cast<t_jbox *>(b)->b_background ? 1 : 0;
    return n;
}

t_zov_err get_bgcount(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, count_background(x));
}

// Whatever is not background is foreground, so only one layer has to be counted: 10 boxes with 3
// in the background answer 7.
t_zov_err get_fgcount(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, (x->p_boxes ? linklist_getsize(x->p_boxes) : 0) - count_background(x));
}

t_zov_err get_numviews(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, views_count(x));
}

t_zov_err get_numwindowviews(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_atom_long n = 0;
    for (long i = 0; i < views_count(x); ++i) {
        auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i));
        // The attribute is looked up before it is read, because a view need not have
        // viewownswindow; one without it is not counted.
        if (v && object_attr_get(v, sym("viewownswindow")) && object_attr_getlong(v, sym("viewownswindow")))
            ++n;
    }
    return jbox_answer_long(ac, av, n);
}

t_zov_err get_firstobject(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_obj(ac, av, jpatcher_get_firstobject(&x->p_ob));
}

t_zov_err get_lastobject(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    // Starts as null so that a patcher without a box list answers a null object.
    void *last = nullptr;
    if (x->p_boxes)
        linklist_last(x->p_boxes, &last);
    return jbox_answer_obj(ac, av, last);
}

t_zov_err get_firstline(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_obj(ac, av, x->p_lines ? linklist_getindex(x->p_lines, 0) : nullptr);
}

t_zov_err get_firstview(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_obj(ac, av, first_view(x));
}

// Chooses the title in three steps: the text the associated object gives for titleassoc, then the
// patcher's own title if it is not blank, then its name. The associated object is asked only if it
// has the method, and may leave text null to decline.
t_zov_err get_fulltitle(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    if (x->p_assoc && zgetfn(x->p_assoc, sym("titleassoc"))) {
        char *text = nullptr;
        object_method(x->p_assoc, sym("titleassoc"), x, &text);
        if (text)
            return jbox_answer_sym(ac, av, sym(text));
    }
    return jbox_answer_sym(ac, av, x->p_title && x->p_title->s_name[0] ? x->p_title : x->p_name);
}

// A patcher with no file name answers its title, so a non-blank result does not prove that a file
// exists. Test p_path or the file path for that.
t_zov_err get_filename(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, x->p_filename && x->p_filename->s_name[0] ? x->p_filename : x->p_title);
}

// Replaces the stored name only; p_path stays as it was, and no atoms clears the name.
t_zov_err set_filename(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    x->p_filename = ac > 0 ? atom_getsym(av) : sym("");
    return ERR_NONE;
}

t_zov_err get_vol(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, x->p_path);
}

t_zov_err get_filepath(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, jpatcher_getfilepath(&x->p_ob));
}

// The file of the nearest enclosing patcher that has one.
t_zov_err get_savefilepath(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    // A p_path of 0 is taken to mean that this patcher has no file of its own, so its path is not
    // asked for.
    t_jpatcher *p = x;
    t_symbol *path = p->p_path ? jpatcher_getfilepath(&p->p_ob) : sym("");
    // Climbs from patcher to enclosing box to that box's patcher. A subpatcher with p_path 0
    // inside a saved patcher therefore answers the saved patcher's path. If the top level is
    // reached without a file, the answer stays blank.
    while (!path->s_name[0] && p->p_box) {
        p = jpatcher_cast(jbox_get_patcher(p->p_box));
        if (!p)
            break;
        path = p->p_path ? jpatcher_getfilepath(&p->p_ob) : sym("");
    }
    return jbox_answer_sym(ac, av, path);
}

t_zov_err get_pathname(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, jpatcher_getpathname(&x->p_ob));
}

t_zov_err get_parentpatcher(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_obj(ac, av, jpatcher_parent(x));
}

// Follows jpatcher_parent until there is no parent, so a patcher that is not nested answers
// itself.
t_zov_err get_toppatcher(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_jpatcher *p = x;
    // The step limit and the test for a patcher that is its own parent make the climb end even if
    // the parent links form a ring.
    for (int guard = 0; guard < 4096; ++guard) {
        t_jpatcher *up = jpatcher_cast(jpatcher_parent(p));
        if (!up || up == p)
            break;
        p = up;
    }
    return jbox_answer_obj(ac, av, p);
}

t_zov_err get_zovclass(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, object_classname(x));
}

t_zov_err get_parentclass(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_object *parent = jpatcher_parent(x);
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    // A patcher without a parent answers a null symbol, so a caller must test the result before
    // reading its name.
    atom_setsym(*av, parent ? object_classname(parent) : nullptr);
    return ERR_NONE;
}

t_zov_err get_filetype(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_sym(ac, av, jpatcher_getfiletype(&x->p_ob));
}

/* Lock, presentation, rectangle and zoom. */

t_zov_err set_locked(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    t_atom_long v = ac > 0 ? atom_getlong(av) : 0;
    if (runtime_mode())
        return ERR_NONE;
    // An unlock is declined while p_noedit is set, or for an abstraction not marked as edited.
    // ERR_NONE is returned all the same, so the caller gets no sign of it. Locking is not held
    // back by this test.
    if (!v && (x->p_noedit || (x->p_abstraction && !x->p_editedabstraction)))
        return ERR_NONE;
    // With views linked, the state is handed to them and p_locked is not written here. Only a
    // patcher without views stores the value directly.
    if (views_count(x) > 0) {
        t_atom a;
        atom_setlong(&a, v ? 1 : 0);
        each_view_set(x, _sym_locked, 1, &a);
    } else {
        // Locked is stored as -1 here, not 1, so test p_locked for nonzero and do not compare it
        // with 1.
        x->p_locked = v ? static_cast<char>(-1) : 0;
    }
    return ERR_NONE;
}

// Turns any nonzero p_locked, such as the -1 stored by set_locked, into 1.
t_zov_err get_locked(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, x->p_locked ? 1 : 0);
    return ERR_NONE;
}

t_zov_err set_presentation(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    // No atoms counts as 0. As with the lock, views receive the value if there are any, and the
    // field serves a patcher that has none.
    t_atom_long v = ac > 0 ? atom_getlong(av) : 0;
    if (views_count(x) > 0) {
        t_atom a;
        atom_setlong(&a, v ? 1 : 0);
        each_view_set(x, _sym_presentation, 1, &a);
    } else {
        x->p_presentation = v ? 1 : 0;
    }
    return ERR_NONE;
}

t_zov_err get_presentation(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    // The first view speaks for the patcher; p_presentation is answered only when no view is
    // linked.
    t_object *v = first_view(x);
    return jbox_answer_long(ac, av, v ? object_attr_getlong(v, _sym_presentation) : x->p_presentation);
}

// Answers the rectangle of the first view that has a holder. The others are passed over, and the
// method is looked up before it is called because not all views need to have it.
t_zov_err get_rect(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    for (long i = 0; i < views_count(x); ++i) {
        auto *v = static_cast<t_object *>(linklist_getindex(x->p_views, i));
        if (v && zgetfn(v, sym("getholder")) && object_method(v, sym("getholder"))) {
            double r[4] = {0, 0, 0, 0};
            object_attr_getdouble_array(v, _sym_rect, 4, r);
            return answer_doubles(ac, av, r, 4);
        }
    }
    // With no such view the default rectangle is answered. Passing the address of x relies on the
    // four members of t_rect being doubles laid out one after another.
    return answer_doubles(ac, av, &x->p_defrect.x, 4);
}

t_zov_err set_rect(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return ERR_FAILED;
    // With a view open, the rectangle goes to the first view and p_defrect keeps its old value;
    // without one, p_defrect is what changes.
    if (t_object *v = first_view(x))
        return object_attr_setvalueof(v, _sym_rect, 4, av);
    x->p_defrect = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return ERR_NONE;
}

t_zov_err get_zoomfactor(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    t_object *v = first_view(x);
    // The view's factor is read live, since each view keeps its own; p_zoomfactor answers only for
    // a patcher without views.
    double z = v ? object_attr_getfloat(v, sym("zoomfactor")) : x->p_zoomfactor;
    return answer_doubles(ac, av, &z, 1);
}

t_zov_err set_zoomfactor(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    // All linked views get the same factor, and p_zoomfactor is left alone then. The atom is
    // passed on as given, with no range check here.
    if (views_count(x) > 0)
        each_view_set(x, sym("zoomfactor"), 1, av);
    else
        x->p_zoomfactor = atom_getfloat(av);
    return ERR_NONE;
}

/* The edit lock. */

void set_noedit_flag(t_jpatcher *p, void *value)
{
    // The new flag travels inside the pointer argument itself: null clears p_noedit and 1 sets it.
    // The pointer is never followed.
    p->p_noedit = static_cast<char>(reinterpret_cast<t_ptr_int>(value));
}

// Also answers 1 for an abstraction that is not marked as edited, so the result can stay 1 after
// allowedit has cleared p_noedit.
t_zov_err get_noedit(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, x->p_noedit || (x->p_abstraction && !x->p_editedabstraction) ? 1 : 0);
}

// The attribute can only switch the lock on: a zero or missing value fails and changes nothing.
// Clearing it takes the allowedit message.
t_zov_err set_noedit(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av || !atom_getlong(av))
        return ERR_FAILED;
    x->p_noedit = 1;
    // The flag is copied to the nested patchers as well, because set_locked looks only at the
    // patcher's own p_noedit and would otherwise let them be unlocked.
    jpatcher_each_nested(x, set_noedit_flag, reinterpret_cast<void *>(1));
    return ERR_NONE;
}

// The message form of the attribute; it always passes 1, so it takes no argument.
void jpatcher_noedit(t_jpatcher *x)
{
    t_atom a;
    atom_setlong(&a, 1);
    set_noedit(x, nullptr, 1, &a);
}

void jpatcher_allowedit(t_jpatcher *x, t_symbol *word)
{
    // Symbols are unique for each string, so comparing the pointers compares the words.
    if (word != edit_codeword())
        return;
    x->p_noedit = 0;
    // Clears the flag in the nested patchers too, undoing what set_noedit passed down. Each of
    // them loses its flag even if it was set there separately.
    jpatcher_each_nested(x, set_noedit_flag, nullptr);
}

/* Setters with rules. */

t_zov_err set_openinpresentation(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    x->p_openinpresentation = atom_getlong(av) ? 1 : 0;
    redraw(x);
    return ERR_NONE;
}

// Joins the atoms with single spaces, so a title that arrives as several words becomes one symbol:
// the atoms My, patch and 2 give "My patch 2". Numbers go through atom_string. No atoms gives a
// blank title, and get_fulltitle then falls back to the name.
t_zov_err set_title(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    std::string text;
    for (long i = 0; i < ac; ++i) {
        if (i)
            text += ' ';
        text += atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i)->s_name : atom_string(av + i);
    }
    // The cut is made on bytes, so a text of 600 bytes keeps its first 511.
    if (text.size() > kTitleLimit)
        text.resize(kTitleLimit);
    x->p_title = sym(text.c_str());
    jpatcher_patchernotify(&x->p_ob, sym("title"));
    return ERR_NONE;
}

t_zov_err set_openrect(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return ERR_FAILED;
    x->p_openrect = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    // A device size of 0 means that none is in use and must stay 0. A size that is in use follows
    // the new rectangle: with p_devicewidth 400, an openrect 500 wide makes it 500.
    if (x->p_devicewidth != 0)
        x->p_devicewidth = x->p_openrect.width;
    if (x->p_deviceheight != 0)
        x->p_deviceheight = x->p_openrect.height;
    redraw(x);
    return ERR_NONE;
}

// Takes one size for both axes, or one for each. A size below 1 is ignored for its own axis only:
// on a 15 by 15 grid, the atoms 0 and 20 give 15 by 20.
t_zov_err set_gridsize(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    double w = atom_getfloat(av), h = ac > 1 ? atom_getfloat(av + 1) : w;
    t_pt next = x->p_gridsize;
    if (w >= 1)
        next.x = w;
    if (h >= 1)
        next.y = h;
    // Views are told to snap again only after a real change; setting the same grid twice sends
    // nothing the second time.
    if (next.x == x->p_gridsize.x && next.y == x->p_gridsize.y)
        return ERR_NONE;
    x->p_gridsize = next;
    jpatcher_patchernotify(&x->p_ob, sym("snaptogrid"));
    return ERR_NONE;
}

// One setter body serves several char fields: the field's offset is a template argument, so each
// use becomes a function of its own that fits the attribute's setter slot. Offset must name a char
// member of the record.
template <size_t Offset>
t_zov_err set_flag_notify(t_jpatcher *x, t_object *attr, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    reinterpret_cast<char *>(x)[Offset] = atom_getlong(av) ? 1 : 0;
    // The notification carries the attribute's own name, which is how listeners tell which flag
    // changed. Without an attribute object the value is stored silently.
    if (attr)
        jpatcher_patchernotify(&x->p_ob, static_cast<t_symbol *>(object_method(attr, _sym_getname)));
    return ERR_NONE;
}

// Stores the flag and sends no word to the views, unlike set_flag_notify.
t_zov_err set_toolbarvisible(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    x->p_toolbarvisible = atom_getlong(av) ? 1 : 0;
    return ERR_NONE;
}

// The new height setting has to reach boxes that already exist, so each newobj box is measured,
// placed and drawn again. Boxes of other classes are skipped.
t_zov_err set_tallnewobj(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    x->p_tallnewobj = atom_getlong(av) ? 1 : 0;
    for (t_object *b = jpatcher_get_firstobject(&x->p_ob); b; b = jbox_get_nextobject(b)) {
        if (object_classname(b) != sym("newobj"))
            continue;
        // Text margins come first, since the box is given its rectangle again afterwards. The
        // method is looked up because a box need not have it.
        if (zgetfn(b, sym("updatetextmargins")))
            object_method(b, sym("updatetextmargins"), x);
        auto *box = reinterpret_cast<t_jbox *>(b);
        // The rectangle is copied before the call, so jbox_setrect gets stable values while it
        // works on the same box. The copy is read after the margin update and so includes any size
        // change made there.
        t_rect r = box->b_patching_rect;
        jbox_setrect(box, _sym_patching_rect, r.x, r.y, r.width, r.height);
        // Cord ends depend on the box's place and size, so the cords at this box are updated after
        // the rectangle is set.
        jpatcher_update_cords_at(x, b);
        jbox_redraw(box);
    }
    return ERR_NONE;
}

// Serves both description and tags. The attribute's name decides which field is written, so attr
// must not be null here.
t_zov_err set_description(t_jpatcher *x, t_object *attr, long ac, t_atom *av)
{
    t_symbol *s = ac > 0 ? atom_getsym(av) : sym("");
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    if (name == sym("tags"))
        x->p_tags = s;
    else
        x->p_description = s;
    // A patcher with snippet information keeps the same text there under the attribute's name. The
    // old entry is taken out first, so the key ends up with the new text alone.
    if (x->p_snippetinfo) {
        dictionary_chuckentry(x->p_snippetinfo, name);
        dictionary_appendstring(x->p_snippetinfo, name, s->s_name);
    }
    return ERR_NONE;
}

// Keeps p_globalpatchername and the shared name table in step: a patcher has at most one entry,
// stored under the name in its field.
t_zov_err set_globalpatchername(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    hashtab *table = jpatcher_globalnametable();
    if (!table)
        return ERR_FAILED;
    t_symbol *empty = sym("");
    // The old name is given up before a new one is sought. Otherwise setting the same name again
    // would meet the patcher's own entry as if another patcher held it.
    if (x->p_globalpatchername && x->p_globalpatchername != empty) {
        void *held = nullptr;
        // The entry is removed only if it still points to this patcher, so a name that now belongs
        // to another one is left in place.
        if (hashtab_lookup(table, x->p_globalpatchername, &held) == ERR_NONE && held == x)
            hashtab_chuckkey(table, x->p_globalpatchername);
        x->p_globalpatchername = empty;
    }
    t_symbol *s = ac > 0 ? atom_getsym(av) : empty;
    if (s && s != empty) {
        // The name stored may differ from the one asked for, so read the attribute back to learn
        // it. A null result leaves the patcher without a global name.
        t_symbol *unique = jpatcher_uniqueglobalpatchername(&x->p_ob, s);
        if (unique) {
            hashtab_store(table, unique, x);
            x->p_globalpatchername = unique;
        }
    }
    return ERR_NONE;
}

t_zov_err set_devicewidth(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    x->p_devicewidth = atom_getfloat(av);
    redraw(x);
    return ERR_NONE;
}

// Setter for the default cord colours, one function for each field offset. Offset must name a
// t_jrgba member, because the whole colour is overwritten in place.
template <size_t Offset>
t_zov_err set_cordcolor(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    *reinterpret_cast<t_jrgba *>(reinterpret_cast<char *>(x) + Offset) = rgba_from_atoms(ac, av);
    // Cords take these colours as their defaults, so the patcher's cords are updated after the new
    // value is in the field.
    jpatcher_updatelines(&x->p_ob);
    return ERR_NONE;
}

// The same scheme for inlet and outlet colours, which need a redraw of the patcher but no work on
// its cords.
template <size_t Offset>
t_zov_err set_iocolor(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    *reinterpret_cast<t_jrgba *>(reinterpret_cast<char *>(x) + Offset) = rgba_from_atoms(ac, av);
    redraw(x);
    return ERR_NONE;
}

// Reads the shared colour, so the patcher plays no part in the answer. The address of red stands
// for four doubles in a row.
t_zov_err get_boguscolor(t_jpatcher *, t_object *, long *ac, t_atom **av)
{
    return answer_doubles(ac, av, &s_boguscolor.red, 4);
}

t_zov_err set_boguscolor(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    s_boguscolor = rgba_from_atoms(ac, av);
    // The redraw goes to the patcher whose attribute was set, although the colour itself is
    // shared.
    redraw(x);
    return ERR_NONE;
}

t_zov_err set_locked_bgcolor(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    x->p_locked_bgcolor = rgba_from_atoms(ac, av);
    // The views are told first, then the objects attached to the patcher, which also get a pointer
    // to the new colour. The field is already written, so both see the new value.
    each_view_notify(x, "locked_bgcolor");
    object_notify(x, sym("locked_bgcolor"), &x->p_locked_bgcolor);
    return ERR_NONE;
}

t_zov_err set_editing_bgcolor(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    x->p_editing_bgcolor = rgba_from_atoms(ac, av);
    // The word sent is bgcolor, not the attribute's name, so a listener has to watch for that word
    // to follow the editing colour.
    each_view_notify(x, "bgcolor");
    return ERR_NONE;
}

t_zov_err set_collective(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    auto *coll = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    // A collective can be put in place this way but not removed: a null or missing object fails
    // and the present one stays.
    if (!coll)
        return ERR_FAILED;
    jpatcher_setcoll(&x->p_ob, coll);
    return ERR_NONE;
}

// No atoms counts as unlocked. The stored value is always 0 or 1, and the views are told even when
// it is unchanged.
t_zov_err set_bglocked(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    x->p_bglocked = ac > 0 && atom_getlong(av) ? 1 : 0;
    each_view_notify(x, "bglocked");
    return ERR_NONE;
}

t_zov_err set_project(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    // The old project must be detached while its pointer is still in the field; after the
    // overwrite there would be nothing left to detach from. Setting null therefore just ends the
    // attachment.
    if (x->p_project)
        object_detach_byptr(x, x->p_project);
    x->p_project = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    if (x->p_project)
        object_attach_byptr_register(x, x->p_project, _sym_nobox);
    return ERR_NONE;
}

// Presents a char field as a long attribute of 0 or 1. Declaring such a field as a stored long
// would read and write past its single byte.
template <size_t Offset>
t_zov_err get_flag_long(t_jpatcher *x, t_object *, long *ac, t_atom **av)
{
    return jbox_answer_long(ac, av, reinterpret_cast<char *>(x)[Offset] ? 1 : 0);
}

// Counterpart of get_flag_long. Having no atoms clears the flag, where set_flag_notify would fail
// and leave it alone.
template <size_t Offset>
t_zov_err set_flag_long(t_jpatcher *x, t_object *, long ac, t_atom *av)
{
    reinterpret_cast<char *>(x)[Offset] = ac > 0 && atom_getlong(av) ? 1 : 0;
    return ERR_NONE;
}

/* Device attributes. */

struct zfd_attrs {
    t_atom_long latency;
    // zfd_set stores only 0 or 1 in the two chars; the other fields keep the value as given.
    char is_mpe;
    char external_mpe_tuning_enabled;
    t_symbol *minimum_dova_version;
    t_symbol *minimum_zov_version;
    t_atom_long platform_compatibility;
};

// The record hangs on the patcher under a private key and is not a real object, hence the cast;
// never send it a message. The result is null until jpatcher_defineattributes has run for this
// patcher.
zfd_attrs *zfd_of(t_jpatcher *x)
{
    t_object *rec = nullptr;
    object_obex_lookup(x, sym("##zfdattrs##"), &rec);
    return reinterpret_cast<zfd_attrs *>(rec);
}

// One getter serves all the device attributes and picks the field by the attribute's name. Without
// a record it fails, so the attributes have no value before the record is stored.
t_zov_err zfd_get(t_jpatcher *x, t_object *attr, long *ac, t_atom **av)
{
    zfd_attrs *r = zfd_of(x);
    if (!r)
        return ERR_FAILED;
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    if (name == sym("latency"))
        return jbox_answer_long(ac, av, r->latency);
    if (name == sym("is_mpe"))
        return jbox_answer_long(ac, av, r->is_mpe);
    if (name == sym("external_mpe_tuning_enabled"))
        return jbox_answer_long(ac, av, r->external_mpe_tuning_enabled);
    if (name == sym("minimum_dova_version"))
        return jbox_answer_sym(ac, av, r->minimum_dova_version);
    if (name == sym("minimum_zov_version"))
        return jbox_answer_sym(ac, av, r->minimum_zov_version);
    // platform_compatibility is the case left when no name matched. A new device attribute needs
    // its own test above this line, and one in zfd_set, or it would share this field.
    return jbox_answer_long(ac, av, r->platform_compatibility);
}

t_zov_err zfd_set(t_jpatcher *x, t_object *attr, long ac, t_atom *av)
{
    zfd_attrs *r = zfd_of(x);
    if (!r)
        return ERR_FAILED;
    t_symbol *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    // The value is read both as a number and as a symbol before the name is known; the branch
    // taken then uses the form that suits its field.
    t_atom_long v = ac > 0 ? atom_getlong(av) : 0;
    t_symbol *s = ac > 0 ? atom_getsym(av) : sym("");
    if (name == sym("latency"))
        r->latency = v;
    else if (name == sym("is_mpe"))
        r->is_mpe = v ? 1 : 0;
    else if (name == sym("external_mpe_tuning_enabled"))
        r->external_mpe_tuning_enabled = v ? 1 : 0;
    else if (name == sym("minimum_dova_version"))
        r->minimum_dova_version = s;
    else if (name == sym("minimum_zov_version"))
        r->minimum_zov_version = s;
    else
        r->platform_compatibility = v;
    return ERR_NONE;
}

const struct {
    const char *name;
    // The type is a function, not a symbol, so the symbols are fetched when
    // jpatcher_defineattributes runs and not while this table is being initialised.
    t_symbol *(*type)();
    const char *meta;
} kDeviceAttributes[] = {
    {"latency", [] { return gensym("atom_long"); }, "label:Defined Latency"},
    {"is_mpe", [] { return _sym_char; }, "label:Patch supports MPE|style:onoff"},
    {"external_mpe_tuning_enabled", [] { return _sym_char; }, "label:Tuning via MPE|style:onoff"},
    {"minimum_dova_version", [] { return _sym_symbol; }, "label:Minimum required Dova version|style:text_onesymbol"},
    {"minimum_zov_version", [] { return _sym_symbol; }, "label:Minimum required Zov version|style:text_onesymbol"},
    {"platform_compatibility", [] { return gensym("atom_long"); }, "label:Platform Compatibility|style:enumindex"},
};

// Gives one patcher its device attributes in three steps: add the attributes, store a cleared
// record, then load values from the dictionary. The record must be in place before the last step,
// because zfd_set fails without it.
void jpatcher_defineattributes(t_jpatcher *x, t_dictionary *d)
{
    for (const auto &a : kDeviceAttributes) {
        t_object *attr = attribute_new(a.name, a.type(), 0, fn_cast<method>(zfd_get), fn_cast<method>(zfd_set));
        // An attribute that cannot be made or added is skipped, and the remaining ones are still
        // tried.
        if (!attr || object_addattr(x, attr) != ERR_NONE)
            continue;
        // The inner quotes keep the three words together as one symbol when the text is parsed.
        object_attr_addattr_parse(x, sym(a.name), "category", _sym_symbol, 0, "\"Zov for Dova\"");
        object_attr_addattr_parse(x, sym(a.name), "save", _sym_long, 0, "1");
        std::string meta = a.meta;
        size_t label = meta.find("label:");
        size_t bar = meta.find('|');
        // Cuts out the text between "label:" and the first bar, or up to the end if there is no
        // bar. In "label:Patch supports MPE|style:onoff" the bar is at 24, so 24 - 0 - 6 = 18
        // characters are taken.
        std::string text = meta.substr(label + 6, bar == std::string::npos ? std::string::npos : bar - label - 6);
        t_atom s;
        // The label is passed as a ready atom and not as text to parse, so its spaces need no
        // quoting.
        atom_setsym(&s, sym(text.c_str()));
        object_attr_addattr_atoms(x, sym(a.name), "label", _sym_symbol, 0, 1, &s);
    }
    auto *r = static_cast<zfd_attrs *>(sysmem_newptrclear(sizeof(zfd_attrs)));
    if (!r)
        return;
    // The memory starts as zeros, which would leave null symbols; the two version fields get a
    // real symbol so that readers of the attributes never receive null.
    r->minimum_dova_version = r->minimum_zov_version = sym("");
    // The flag marks the entry as plain memory, so it must not be treated as an object when the
    // patcher's storage is cleared.
    object_obex_storeflags(x, sym("##zfdattrs##"), reinterpret_cast<t_object *>(r), CONTAINER_FLAG_MEMORY);
    if (!d)
        return;
    // Values pass through the attributes' own setter. A key that is missing or empty in the
    // dictionary leaves the cleared default.
    for (const auto &a : kDeviceAttributes) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, sym(a.name), &ac, &av) == ERR_NONE && ac > 0)
            object_attr_setvalueof(x, sym(a.name), ac, av);
    }
}

void jpatcher_saveattributes(t_jpatcher *x, t_dictionary *d)
{
    // A patcher without the record has no device values, so nothing is added to the dictionary.
    if (!d || !zfd_of(x))
        return;
    for (const auto &a : kDeviceAttributes)
        dictionary_appendattribute(d, sym(a.name), sym(a.name), &x->p_ob);
}

/* Declaration. */

void add_stored(t_class *c, const char *name, t_symbol *type, size_t offset, long flags = 0, setter set = nullptr,
                const char *meta = nullptr)
{
    // The null in the getter's place leaves reading to the attribute itself, from the given
    // offset. A null setter does the same for writing, so type has to match the field's real type
    // and size.
    class_addattr(c, attr_offset_new(name, type, flags, nullptr, set ? fn_cast<method>(set) : nullptr,
                                     static_cast<long>(offset)));
    // The description is added by name, so the attribute must already be in the class.
    if (meta)
        jbox_attr_describe(c, name, meta);
}

// Like add_stored for a run of doubles. Offset is that of the first one, and size counts doubles:
// 4 for a colour or rectangle, 2 for the grid.
void add_array(t_class *c, const char *name, size_t offset, long size, setter set = nullptr,
               const char *meta = nullptr)
{
    class_addattr(c, attr_offset_array_new(name, _sym_float64, size, 0, nullptr, set ? fn_cast<method>(set) : nullptr,
                                           0, static_cast<long>(offset)));
    if (meta)
        jbox_attr_describe(c, name, meta);
}

void add_computed(t_class *c, const char *name, t_symbol *type, long flags, getter get, setter set = nullptr,
                  const char *meta = nullptr)
{
    class_addattr(c, attribute_new(name, type, flags, get ? fn_cast<method>(get) : nullptr,
                                   set ? fn_cast<method>(set) : nullptr));
    // A computed attribute declared without a description is made invisible, which is how the
    // plain counts and links below stay out of sight.
    jbox_attr_describe(c, name, meta ? meta : "invisible");
}

#define AT(field) offsetof(t_jpatcher, field)

}

extern "C" {

// The messages are added as ATOM_PRIVATE, so they are called with exact C arguments. Each
// function's signature must stay in step with what its callers pass.
void jpatcher_attributemethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatcher_noedit), "noedit", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_allowedit), "allowedit", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_defineattributes), "defineattributes", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatcher_saveattributes), "saveattributes", ATOM_PRIVATE, 0);
}

// Declares the attributes on the class once at set-up; the patchers share them and differ only in
// the fields the offsets point to. The setters named here run on every write, including those made
// through the flat accessors.
t_zov_err jpatcher_classattrs_init(t_class *c)
{
    t_symbol *ch = _sym_char, *lo = _sym_long, *f64 = _sym_float64, *sy = _sym_symbol, *ob = _sym_object;

    add_stored(c, "openinpresentation", ch, AT(p_openinpresentation), 0, set_openinpresentation,
               "category:View|label:Open in Presentation|style:onoff|default:0|basic|selfsave");
    add_stored(c, "title", sy, AT(p_title), 0, set_title, "category:Description|label:Title|selfsave");
    add_computed(c, "filepath", sy, kReadOnly, get_filepath, nullptr, "category:Description|label:File Path|selfsave");
    add_array(c, "openrect", AT(p_openrect), 4, set_openrect,
              "category:View|label:Fixed Initial Window Location|style:rect|selfsave");
    add_array(c, "gridsize", AT(p_gridsize), 2, set_gridsize, "category:Editing|label:Grid Size|selfsave");
    add_stored(c, "gridonopen", ch, AT(p_gridonopen), 0, nullptr,
               "category:View|label:Show Grid on Open|style:onoff|default:0|selfsave");
    add_stored(c, "gridsnaponopen", ch, AT(p_gridsnaponopen), 0, nullptr,
               "category:View|label:Snap to Grid on Open|style:onoff|default:0|selfsave");
    add_stored(c, "objectsnaponopen", ch, AT(p_objectsnaponopen), 0, nullptr,
               "category:View|label:Snap to Objects on Open|style:onoff|default:1|selfsave");
    add_stored(c, "defaultfocusbox", sy, AT(p_defaultfocusbox), 0, nullptr,
               "category:View|label:Default Focus Box|style:text_onesymbol|selfsave");
    // The offset appears twice, as the place the value is read from and as the one the setter
    // writes to. The two must name the same field.
    add_stored(c, "enablehscroll", ch, AT(p_enablehscroll), 0, set_flag_notify<AT(p_enablehscroll)>,
               "category:View|label:Show Horizontal Scrollbar|style:onoff|default:1|basic|selfsave");
    add_stored(c, "enablevscroll", ch, AT(p_enablevscroll), 0, set_flag_notify<AT(p_enablevscroll)>,
               "category:View|label:Show Vertical Scrollbar|style:onoff|default:1|basic|selfsave");
    add_stored(c, "boxanimatetime", _sym_int32, AT(p_boxanimatetime), 0, nullptr,
               "category:Editing|label:Box Animate Time|default:200|selfsave");
    attr_addfilter_clip(class_attr_get(c, gensym("boxanimatetime")), 1, 1, 0, 10000);
    add_stored(c, "integercoordinates", ch, AT(p_integercoordinates), 0, nullptr,
               "category:Editing|label:Snap to Pixel|style:onoff|selfsave");
    attr_addfilter_clip(class_attr_get(c, gensym("integercoordinates")), 1, 1, 0, 1);
    add_stored(c, "fontname", sy, AT(p_fontname), 0, nullptr,
               "category:Font|label:Default Font Name|style:font|basic|selfsave|paint");
    add_stored(c, "fontface", _sym_int32, AT(p_fontface), 0, nullptr,
               "category:Font|label:Default Font Style|style:enumindex|basic|selfsave|paint");
    // The stored number is the position in this list, so 0 is regular and 3 is bold italic. The
    // inner quotes make the last entry one choice instead of two.
    class_attr_addattr_parse(c, gensym("fontface"), "enumvals", _sym_atom, 0, "regular bold italic \"bold italic\"");
    add_stored(c, "fontsize", f64, AT(p_fontsize), 0, nullptr,
               "category:Font|label:Default Font Size|style:enum|basic|selfsave|paint");
    class_attr_addattr_parse(c, gensym("fontsize"), "enumvals", _sym_atom, 0,
                             "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
    add_stored(c, "toolbarvisible", ch, AT(p_toolbarvisible), 0, set_toolbarvisible,
               "category:View|label:Show Toolbar on Open|style:onoff|default:1|basic|selfsave");
    const char *pins[][2] = {{"lefttoolbarpinned", "Pin Left Toolbar on Open"},
                             {"toptoolbarpinned", "Pin Top Toolbar on Open"},
                             {"righttoolbarpinned", "Pin Right Toolbar on Open"},
                             {"bottomtoolbarpinned", "Pin Bottom Toolbar on Open"}};
    // Runs in step with pins: entry i of one belongs to entry i of the other, so a reorder must be
    // made in both.
    size_t pinoffsets[] = {AT(p_lefttoolbarpinned), AT(p_toptoolbarpinned), AT(p_righttoolbarpinned),
                           AT(p_bottomtoolbarpinned)};
    for (int i = 0; i < 4; ++i) {
        std::string meta = std::string("category:View|label:") + pins[i][1] + "|style:enumindex|default:0|selfsave";
        add_stored(c, pins[i][0], ch, pinoffsets[i], 0, nullptr, meta.c_str());
        // The stored number counts into this list: 0 is "last saved", the default, 1 is pin and 2
        // is unpin.
        class_attr_addattr_parse(c, gensym(pins[i][0]), "enumvals", _sym_atom, 0, "\"last saved\" pin unpin");
    }
    add_stored(c, "tallnewobj", ch, AT(p_tallnewobj), 0, set_tallnewobj,
               "category:Editing|label:Tall Object Box|style:onoff|default:0|basic|selfsave");
    add_stored(c, "subpatcher_template", sy, AT(p_subpatcher_template), 0, nullptr,
               "category:Editing|label:Subpatcher Template|style:enum|selfsave");
    add_stored(c, "helpsidebarclosed", ch, AT(p_helpsidebarclosed), 0, nullptr,
               "category:Editing|label:Help File Sidebar Closed|style:onoff|selfsave");
    add_stored(c, "description", sy, AT(p_description), 0, set_description,
               "category:Description|label:Description|style:text_onesymbol|save");
    add_stored(c, "digest", sy, AT(p_digest), 0, nullptr, "category:Description|label:Digest|style:text_onesymbol|save");
    // Uses the setter of description, which tells the two apart by the attribute's name; renaming
    // this attribute would send its text to the wrong field.
    add_stored(c, "tags", sy, AT(p_tags), 0, set_description,
               "category:Description|label:Tags|style:text_onesymbol|save");
    add_stored(c, "workspacedisabled", ch, AT(p_workspacedisabled), 0, nullptr,
               "category:Editing|label:Disable Workspace|style:onoff|selfsave");
    add_stored(c, "globalpatchername", sy, AT(p_globalpatchername), 0, set_globalpatchername,
               "category:Description|label:Global Patcher Name|save|selfsave");
    class_attr_addattr_parse(c, gensym("globalpatchername"), "default", _sym_symbol, 0, "\"\"");
    add_stored(c, "isolateaudio", ch, AT(p_isolateaudio), 0, nullptr,
               "category:Editing|label:Isolate Start and Stop of Patcher Audio|style:onoff|selfsave");
    add_stored(c, "assistshowspatchername", ch, AT(p_assistshowspatchername), 0, nullptr,
               "category:Description|label:Assistance Shows Patcher Name|style:onoff|default:0|selfsave");
    add_stored(c, "cluebar", ch, AT(p_cluebar), 0, nullptr,
               "category:View|label:Show Clue Bar on Open|style:enumindex|default:0|selfsave");

    add_stored(c, "devicewidth", f64, AT(p_devicewidth), 0, set_devicewidth,
               "category:View|label:Device Width|default:0|invisible");
    add_array(c, "default_plcolor", AT(p_default_plcolor), 4, set_cordcolor<AT(p_default_plcolor)>,
              "category:Color|label:Default Patchline Color|invisible");
    add_array(c, "default_sigplcolor", AT(p_default_sigplcolor), 4, set_cordcolor<AT(p_default_sigplcolor)>,
              "category:Color|label:Default Signal Patchline Color|invisible");
    add_array(c, "default_matrixplcolor", AT(p_default_matrixplcolor), 4, set_cordcolor<AT(p_default_matrixplcolor)>,
              "category:Color|label:Default Matrix Patchline Color|invisible");
    add_array(c, "default_multichannelplcolor", AT(p_default_multichannelplcolor), 4,
              set_cordcolor<AT(p_default_multichannelplcolor)>,
              "category:Color|label:Default Multichannel Patchline Color|invisible");
    add_array(c, "locked_iocolor", AT(p_locked_iocolor), 4, set_iocolor<AT(p_locked_iocolor)>,
              "category:Color|label:Locked Inlet Outlet Color|invisible");
    add_array(c, "unlocked_iocolor", AT(p_unlocked_iocolor), 4, set_iocolor<AT(p_unlocked_iocolor)>,
              "category:Color|label:Unlocked Inlet Outlet Color|invisible");
    // The value lives in a file-wide variable and not in the record, so it needs its own getter
    // and setter in place of an offset.
    add_computed(c, "boguscolor", f64, 0, get_boguscolor, set_boguscolor,
                 "category:Color|label:Bogus Object Color|invisible");
    // Named defaults: the object defaults list them, and a change there
    // reaches every patcher still showing the old colour.
    for (const auto &[name, colour] : {std::pair{"default_sigplcolor", "0.854 1. 0.514 1."},
                                       std::pair{"default_matrixplcolor", "0.5 0.9 .5 1."},
                                       std::pair{"default_multichannelplcolor", "0.43 0.85 1. 1."},
                                       std::pair{"locked_iocolor", ".45 .45 .45 1."},
                                       std::pair{"unlocked_iocolor", ".33 .33 .33 1."},
                                       std::pair{"boguscolor", "0.73 0.62 0.52 0.35"}})
        class_attr_addattr_parse(c, gensym(name), "defaultname", f64, 0, colour);
    add_stored(c, "inlettargetwidth", f64, AT(p_inlettargetwidth), 0, nullptr, "label:Inlet/Outlet Width|paint|invisible");
    add_stored(c, "inletscaleratio", f64, AT(p_inletscaleratio), 0, nullptr,
               "label:Inlet/Outlet Scale Ratio|paint|invisible");
    add_stored(c, "inletinset", f64, AT(p_inletinset), 0, nullptr, "label:Inlet/Outlet Inset|paint|invisible");
    add_stored(c, "boxidprefix", sy, AT(p_boxidprefix), 0, nullptr, "category:Description|label:Box ID Prefix|invisible");

    add_computed(c, "count", lo, kReadOnly, get_count);
    add_computed(c, "fgcount", lo, kReadOnly, get_fgcount);
    add_computed(c, "bgcount", lo, kReadOnly, get_bgcount);
    add_computed(c, "numviews", lo, kReadOnly, get_numviews);
    add_computed(c, "numwindowviews", lo, kReadOnly, get_numwindowviews);
    add_computed(c, "firstobject", ob, kReadOnly, get_firstobject);
    add_computed(c, "lastobject", ob, kReadOnly, get_lastobject);
    add_computed(c, "firstline", ob, kReadOnly, get_firstline);
    add_computed(c, "firstview", ob, kReadOnly, get_firstview);
    add_computed(c, "fulltitle", sy, kReadOnly, get_fulltitle);
    // Writable although computed: a write sets p_filename, while a read may answer the title
    // instead.
    add_computed(c, "filename", sy, 0, get_filename, set_filename);
    add_computed(c, "vol", lo, kReadOnly, get_vol);
    add_computed(c, "savefilepath", sy, kReadOnly, get_savefilepath);
    add_computed(c, "pathname", sy, kHiddenReadOnly, get_pathname);
    add_computed(c, "parentpatcher", ob, kReadOnly, get_parentpatcher);
    add_computed(c, "toppatcher", ob, kReadOnly, get_toppatcher);
    add_computed(c, "zovclass", ob, kReadOnly, get_zovclass);
    add_computed(c, "parentclass", ob, kReadOnly, get_parentclass);
    add_computed(c, "filetype", ob, kReadOnly, get_filetype);
    // The live window rectangle, taken from a view where there is one; defrect below is the stored
    // field behind it.
    add_computed(c, "rect", f64, 0, get_rect, set_rect);
    add_computed(c, "presentation", ch, 0, get_presentation, set_presentation);
    add_computed(c, "zoomfactor", f64, 0, get_zoomfactor, set_zoomfactor);
    add_computed(c, "noedit", ch, 0, get_noedit, set_noedit);

    add_stored(c, "box", ob, AT(p_box), kReadOnly, nullptr, "invisible");
    // Declared directly because add_computed would describe it as invisible. The read-only choice
    // is made once, at class set-up, while set_locked tests for runtime mode again on each call.
    class_addattr(c, attribute_new("locked", ch, runtime_mode() ? kReadOnly : 0, fn_cast<method>(get_locked),
                                   fn_cast<method>(set_locked)));
    add_stored(c, "name", sy, AT(p_name), kReadOnly, nullptr, "invisible");
    // The field is a char but the attribute is a long, so the pair of flag functions converts
    // between them. Together with editedabstraction it decides whether set_locked accepts an
    // unlock.
    add_computed(c, "abstraction", lo, 0, get_flag_long<AT(p_abstraction)>, set_flag_long<AT(p_abstraction)>);
    add_computed(c, "editedabstraction", lo, 0, get_flag_long<AT(p_editedabstraction)>,
                 set_flag_long<AT(p_editedabstraction)>);
    add_stored(c, "fileversion", lo, AT(p_fileversion), 0, nullptr, "invisible");
    add_stored(c, "collective", ob, AT(p_collective), 0, set_collective, "invisible");
    add_stored(c, "cansave", ch, AT(p_cansave), kReadOnly, nullptr, "invisible");
    add_stored(c, "bglocked", ch, AT(p_bglocked), 0, set_bglocked, "default:0|invisible");
    // Without a setter a write changes only the field, so open views stay where they are; use rect
    // to move one.
    add_array(c, "defrect", AT(p_defrect), 4, nullptr, "invisible");
    add_stored(c, "deviceheight", f64, AT(p_deviceheight), 0, nullptr, "invisible");
    add_stored(c, "controller", ob, AT(p_controller), kReadOnly, nullptr, "invisible");
    add_stored(c, "classnamespace", sy, AT(p_classnamespace), kHidden, nullptr, "invisible");
    // The setter is needed here because the patcher attaches itself to the project; a bare store
    // would leave the old attachment in place.
    add_stored(c, "project", ob, AT(p_project), 0, set_project, "invisible");
    add_stored(c, "paramconnector", ob, AT(p_paramconnector), 0, nullptr, "invisible");
    add_stored(c, "statusbarvisible", ch, AT(p_statusbarvisible), 0, nullptr, "default:2|invisible");
    add_stored(c, "toolbars_unpinned_last_save", ch, AT(p_toolbars_unpinned_last_save), 0, nullptr,
               "default:0|invisible");
    const std::pair<const char *, size_t> flags[] = {
        {"tracing", AT(p_tracing)},         {"importing", AT(p_importing)},   {"save_frozen_text", AT(p_save_frozen_text)},
        {"showcpuusage", AT(p_showcpuusage)}, {"ishelpfile", AT(p_ishelpfile)}, {"lockededit", AT(p_lockededit)},
        {"newviewdisabled", AT(p_newviewdisabled)}};
    // Each of these is a char field with no rule of its own, so the name and the offset are all
    // that differ.
    for (const auto &[name, offset] : flags)
        add_stored(c, name, ch, offset, 0, nullptr, "invisible");
    add_stored(c, "saver", ob, AT(p_saver), kHidden, nullptr, "invisible");
    add_stored(c, "imprint", ch, AT(p_imprint), 0, nullptr, "default:0|invisible");

    // The style attributes this layer owns; the styles layer adds the rest.
    add_array(c, "locked_bgcolor", AT(p_locked_bgcolor), 4, set_locked_bgcolor, "style:rgba|selfsave");
    add_array(c, "editing_bgcolor", AT(p_editing_bgcolor), 4, set_editing_bgcolor, "style:rgba|selfsave");
    // A second name for the field behind default_plcolor, with the same setter, so a write to
    // either one changes both.
    add_array(c, "patchlinecolor", AT(p_default_plcolor), 4, set_cordcolor<AT(p_default_plcolor)>, "style:rgba");
    add_stored(c, "textjustification", ch, AT(p_textjustification), 0, nullptr, "invisible");
    jpatcher_class_style_init(c);
    return ERR_NONE;
}

}
