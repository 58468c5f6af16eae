// The "fpviewer" box: the grid of a file preferences window. Rows are slot
// numbers; every cell is read from the slots when drawn.
#include "ui/inspector/gui/filepreferences/filepreferences.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>

namespace {

t_class *s_class = nullptr;
// The viewer made last, which fpviewer_addrow falls back on when it is given null. It is a
// borrowed pointer, so fpviewer_free has to clear it.
t_fpviewer *s_current = nullptr;

constexpr long box_flags = 71;
constexpr uint32_t folder_type = 0x666f6c64; // 'fold'

t_symbol *S(const char *s)
{
    return gensym(s);
}

long slot_of(t_rowref rr)
{
    return static_cast<long>(reinterpret_cast<t_atom_long>(rr));
}

// A row reference is the slot number itself cast to a pointer: slot 5 is row reference 5. It must
// not be dereferenced, and there is nothing to free; slot_of turns it back.
t_rowref row_ref(long slot)
{
    return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(slot));
}

t_filepreferences *prefs_of(t_fpviewer *x)
{
    return reinterpret_cast<t_filepreferences *>(x->owner);
}

// Null comes back both when the viewer has no preferences object yet and when that object has no
// slot owner. The fp_gui slot functions take either as the global search path.
t_object *slot_owner(t_fpviewer *x)
{
    t_filepreferences *p = prefs_of(x);
    return p ? p->owner : nullptr;
}

void *fpviewer_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_fpviewer *>(zov_uiboxes::box_alloc(s_class, box_flags, argc, argv));
    if (!x)
        return nullptr;
    // The default goes in before the dictionary is processed, so that a rowheight given there
    // replaces it.
    x->rowheight = 14;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    jbox_ready(&x->box);
    s_current = x;
    return x;
}

void fpviewer_free(t_fpviewer *x)
{
    if (s_current == x)
        s_current = nullptr;
    object_free(x->dv);
    x->dv = nullptr;
    jbox_free(&x->box);
}






void fpviewer_getcelltext(t_fpviewer *x, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    const long slot = slot_of(rr);
    const auto size = static_cast<size_t>(maxlen);
    // Columns are told apart by comparing symbol pointers, which works because gensym gives the
    // same pointer for the same name. Text longer than maxlen - 1 characters is cut by snprintf,
    // and for a checkbox column the buffer is left as it came.
    if (col == S("name"))
        std::snprintf(text, size, "%s", fp_gui::slot_name(slot_owner(x), slot)->s_name);
    else if (col == S("path"))
        std::snprintf(text, size, "%s", fp_gui::slot_path(slot_owner(x), slot)->s_name);
    else if (col == S("slot"))
        std::snprintf(text, size, "%ld", slot);
}

void fpviewer_getcellvalue(t_fpviewer *x, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    // On entry argc holds the room in argv, on return the number of atoms written; the name and
    // path columns return 0.
    if (!argc || !argv || *argc < 1)
        return;
    const long slot = slot_of(rr);
    t_object *owner = slot_owner(x);
    *argc = 1;
    // An owner with no pathslot_getflags method shows Subfolders as ticked. Otherwise the cell is
    // one bit of the flags: 257 has both bits, so recursive gives 257 & 1 = 1, while 257 & 256 =
    // 256 is turned into 1 for the checkbox.
    if (col == S("slot"))
        atom_setlong(argv, slot);
    else if (col == S("recursive"))
        atom_setlong(argv, owner && !object_method_direct_getmethod(owner, S("pathslot_getflags"))
                               ? 1
                               : fp_gui::slot_flags(owner, slot) & FP_RECURSIVE);
    else if (col == S("includeincollective"))
        atom_setlong(argv, (fp_gui::slot_flags(owner, slot) & FP_INCLUDEINCOLLECTIVE) ? 1 : 0);
    else
        *argc = 0;
}

void fpviewer_getcelltextcolor(t_fpviewer *x, t_symbol *col, t_rowref rr, t_jrgba *c)
{
    if (c && col == S("path") && !fp_gui::slot_valid(slot_owner(x), slot_of(rr)))
        *c = {0.8, 0, 0, 1};
}

void fpviewer_getcellfiletypes(t_fpviewer *, t_symbol *col, t_rowref, long *count, uint32_t **types, char *alloc)
{
    // Static because the caller is handed a pointer to the array, which has to stay valid after
    // this method has returned.
    static uint32_t folders[1] = {folder_type};
    if (!count)
        return;
    *count = 0;
    if (col != S("path"))
        return;
    *count = 1;
    if (types)
        *types = folders;
    if (alloc)
        *alloc = 1;
}

void fpviewer_columnclue(t_fpviewer *, t_object *col, void *, char **headline, char **text, char *lookup)
{
    static char clue[] = "filepreferenceswindow";
    if (headline)
        *headline = clue;
    if (text && col)
        *text = const_cast<char *>(jcolumn_getname(reinterpret_cast<t_jcolumn *>(col))->s_name);
    if (lookup)
        *lookup = 1;
}

void fpviewer_cellclue(t_fpviewer *, t_symbol *col, t_rowref, char **headline, char **text, char *lookup,
                       char *)
{
    static char clue[] = "filepreferenceswindow";
    if (headline)
        *headline = clue;
    if (text && col)
        *text = const_cast<char *>(col->s_name);
    if (lookup)
        *lookup = 1;
}

void fpviewer_textcolor(t_fpviewer *x, t_jrgba *c)
{
    if (c)
        *c = x->textcolor;
}

void text_component(t_fpviewer *x, t_rowref rr, long *kind, long *options, long textoptions)
{
    // A read-only slot gets no editor and no options. In the global window slot 4 therefore gives
    // JCOLUMN_COMPONENT_NONE and 0, slot 5 a text editor with the options passed in.
    const bool ro = fp_gui::slot_readonly(slot_owner(x), slot_of(rr));
    if (kind)
        *kind = ro ? JCOLUMN_COMPONENT_NONE : JCOLUMN_COMPONENT_TEXTEDITOR;
    if (options)
        *options = ro ? 0 : textoptions;
}

void fpviewer_name_rowcomponent(t_fpviewer *x, t_symbol *, t_rowref rr, long *kind, long *options, t_symbol **)
{
    text_component(x, rr, kind, options, 1);
}

void fpviewer_path_rowcomponent(t_fpviewer *x, t_symbol *, t_rowref rr, long *kind, long *options, t_symbol **)
{
    text_component(x, rr, kind, options, 25); // a file-path editor
}

void check_component(t_fpviewer *, t_symbol *, t_rowref, long *kind, long *options, t_symbol **)
{
    // Read-only rows get a checkbox too; what keeps their flags unchanged is the editable test in
    // set_flag.
    if (kind)
        *kind = JCOLUMN_COMPONENT_CHECKBOX;
    if (options)
        *options = 0;
}

// After an edit with a slot owner the window reads the slots again; the
// path preferences refresh the global window themselves.
void edited(t_fpviewer *x)
{
    t_filepreferences *p = prefs_of(x);
    if (p && p->owner && p->patcher)
        fp_gui::updatepaths(p);
}

bool editable(t_fpviewer *x, t_rowref rr, long argc, t_atom *argv)
{
    // The setvalue methods call this first and read argv afterwards, so the argc and null tests
    // here protect their atom reads. The read-only test is repeated at this point so that a value
    // message is refused even when it does not come from a cell editor.
    return argc > 0 && argv && !fp_gui::slot_readonly(slot_owner(x), slot_of(rr));
}

void fpviewer_path_setvalue(t_fpviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    if (!editable(x, rr, argc, argv) || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    fp_gui::slot_setpath(slot_owner(x), slot_of(rr), atom_getsym(argv));
    edited(x);
}

void fpviewer_name_setvalue(t_fpviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    if (!editable(x, rr, argc, argv) || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    fp_gui::slot_setname(slot_owner(x), slot_of(rr), atom_getsym(argv));
    edited(x);
}

void set_flag(t_fpviewer *x, t_rowref rr, long argc, t_atom *argv, long bit)
{
    if (!editable(x, rr, argc, argv))
        return;
    t_object *owner = slot_owner(x);
    const long slot = slot_of(rr);
    const long old = fp_gui::slot_flags(owner, slot);
    // The other bits must survive: ticking 256 on old flags 1 gives 257, and unticking it gives
    // 257 & ~256 = 1 again.
    const long flags = atom_getlong(argv) ? (old | bit) : (old & ~bit);
    fp_gui::slot_setflags(owner, slot, flags);
    // A slot marked for embedding has its Subfolders cell disabled, and clearing the mark enables
    // it again. The stored recursive bit is not touched. fpviewer_addrow applies the same rule to
    // new rows, so the two have to be changed together.
    if (bit == FP_INCLUDEINCOLLECTIVE)
        jdataview_enablecell(x->dv, S("recursive"), rr, (flags & FP_INCLUDEINCOLLECTIVE) ? 0 : 1);
    edited(x);
}

void fpviewer_recursive_setvalue(t_fpviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    set_flag(x, rr, argc, argv, FP_RECURSIVE);
}

void fpviewer_includeincollective_setvalue(t_fpviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    set_flag(x, rr, argc, argv, FP_INCLUDEINCOLLECTIVE);
}

void fpviewer_doubleclick(t_fpviewer *) {}

void fpviewer_selected(t_fpviewer *x)
{
    if (x->owner)
        object_method(x->owner, S("refreshcommands"));
}

void add_column(t_jdataview *dv, const char *name, const char *label, long width, long minw, long maxw,
                bool numeric, const char *rowcomp, const char *valuemsg)
{
    t_jcolumn *col = jdataview_addcolumn(dv, S(name), nullptr, 1);
    if (!col)
        return;
    jcolumn_setlabel(col, S(label));
    jcolumn_setwidth(col, width);
    jcolumn_setminwidth(col, minw);
    jcolumn_setmaxwidth(col, maxw);
    if (numeric)
        jcolumn_setnumeric(col, 1);
    // Null for rowcomp and valuemsg leaves out both messages, as for the slot number column, which
    // is shown but cannot be set.
    if (rowcomp)
        jcolumn_setrowcomponentmsg(col, S(rowcomp));
    if (valuemsg)
        jcolumn_setvaluemsg(col, S(valuemsg), nullptr, nullptr);
    jcolumn_setcellcluemsg(col, S("cellclue"));
}

}

namespace fp_gui {

void fpviewer_makedataview(t_fpviewer *x)
{
    // The owner attribute has to be set before this call, as it decides whether the Embedded
    // column is made. A later call returns here while the grid exists, so changing
    // showincludeincollective afterwards adds no column.
    if (!x || x->dv)
        return;
    jcolor_getcolor(S("inspector_background"), &x->rowcolor, nullptr);
    jcolor_getcolor(S("refbar_stripe2"), &x->altcolor, nullptr);
    jcolor_getcolor(S("inspector_selectedrow"), &x->selectcolor, nullptr);
    jcolor_getcolor(S("zovwindow_posttext"), &x->textcolor, nullptr);
    t_jdataview *dv = table_window::new_grid(&x->box.b_ob, x->rowheight);
    x->dv = dv;
    if (!dv)
        return;
    // The grid is given the address of the field, not of a local, so the colour lives as long as
    // the viewer.
    jdataview_setselectcolor(dv, &x->selectcolor);
    jdataview_setcanselectmultiple(dv, 1);
    jdataview_setcolumnheadercluemsg(dv, S("columnclue"));
    add_column(dv, "slot", "#", 35, 20, 100, true, nullptr, nullptr);
    add_column(dv, "name", str_tr("Name"), 120, 35, 250, false, "name_rowcomponent", "name_setvalue");
    // The column is looked up by name, so this has to follow the add_column that makes it; the
    // same goes for path below.
    jcolumn_sethideable(jdataview_getnamedcolumn(dv, S("name")), 1);
    add_column(dv, "path", str_tr("Path"), 350, 35, 1000, false, "path_rowcomponent", "path_setvalue");
    jcolumn_setcelltextcolormsg(jdataview_getnamedcolumn(dv, S("path")), S("getcelltextcolor"));
    add_column(dv, "recursive", str_tr("Subfolders"), 60, 20, 100, true, "recursive_rowcomponent",
               "recursive_setvalue");
    auto *p = reinterpret_cast<t_filepreferences *>(x->owner);
    if (p && p->showincludeincollective)
        add_column(dv, "includeincollective", str_tr("Embedded"), 60, 20, 100, true,
                   "includeincollective_rowcomponent", "includeincollective_setvalue");
    jdataview_setautosizerightcolumn(dv, 1);
}

void fpviewer_addrow(t_fpviewer *viewer, long slot)
{
    t_fpviewer *x = viewer ? viewer : s_current;
    if (!x || !x->dv)
        return;
    t_object *owner = slot_owner(x);
    t_rowref rr = row_ref(slot);
    jdataview_addrow(x->dv, rr);
    jdataview_enablerow(x->dv, rr, fp_gui::slot_readonly(owner, slot) ? 0 : 1);
    jdataview_showrow(x->dv, rr);
    // With an owner, flags 256 or 257 disable the Subfolders cell and flags 0 or 1 enable it.
    if (owner)
        jdataview_enablecell(x->dv, S("recursive"), rr,
                             (fp_gui::slot_flags(owner, slot) & FP_INCLUDEINCOLLECTIVE) ? 0 : 1);
}

void fpviewer_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("fpviewer", fn_cast<method>(fpviewer_new), fn_cast<method>(fpviewer_free),
                           sizeof(t_fpviewer), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x42000);
    // The grid calls back by name, so a message name passed to add_column or to a clue or colour
    // setter above has to appear here unchanged. A renamed entry would still compile, but the grid
    // would no longer find its method.
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(fpviewer_getcelltext), "getcelltext"},
        {fn_cast<method>(fpviewer_getcellvalue), "getcellvalue"},
        {fn_cast<method>(fpviewer_getcelltextcolor), "getcelltextcolor"},
        {fn_cast<method>(fpviewer_getcellfiletypes), "getcellfiletypes"},
        {fn_cast<method>(fpviewer_columnclue), "columnclue"},
        {fn_cast<method>(fpviewer_cellclue), "cellclue"},
        {fn_cast<method>(fpviewer_textcolor), "textcolor"},
        {fn_cast<method>(fpviewer_name_rowcomponent), "name_rowcomponent"},
        {fn_cast<method>(fpviewer_path_rowcomponent), "path_rowcomponent"},
        {fn_cast<method>(check_component), "recursive_rowcomponent"},
        {fn_cast<method>(check_component), "includeincollective_rowcomponent"},
        {fn_cast<method>(fpviewer_path_setvalue), "path_setvalue"},
        {fn_cast<method>(fpviewer_name_setvalue), "name_setvalue"},
        {fn_cast<method>(fpviewer_recursive_setvalue), "recursive_setvalue"},
        {fn_cast<method>(fpviewer_includeincollective_setvalue), "includeincollective_setvalue"},
        {fn_cast<method>(fpviewer_doubleclick), "doubleclick"},
        {fn_cast<method>(fpviewer_selected), "selected"},
        {fn_cast<method>(fpviewer_selected), "unselected"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
    table_window::viewer_methods<t_fpviewer>::add(c);
    class_addattr(c, attr_offset_new("dv", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_fpviewer, dv))));
    // The attribute names differ from the fields: brgba is rowcolor, frgba is altcolor and frgba2
    // is selectcolor. Each is exposed as four float64 values from the field's offset, which relies
    // on t_jrgba being four doubles in a row.
    class_addattr(c, attr_offset_array_new("brgba", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_fpviewer, rowcolor))));
    class_addattr(c, attr_offset_array_new("frgba", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_fpviewer, altcolor))));
    class_addattr(c, attr_offset_array_new("frgba2", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(t_fpviewer, selectcolor))));
    class_addattr(c, attr_offset_new("rowheight", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_fpviewer, rowheight))));
    // This is how the preferences object gets into the viewer; prefs_of casts it to
    // t_filepreferences, so no other kind of object belongs here.
    class_addattr(c, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_fpviewer, owner))));
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_class = c;
}

}
