// Building an inspector patcher: the locked patcher, the inspector box, the
// tab bar with its separator line, and their layout.
#include "ui/inspector/gui/inspector_controller.h"
#include "ui/inspector/gui/inspector_model.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds the parts of an inspector patcher and positions them. Each part is described as attribute
// text or a dictionary, from which the patcher or box is then made. The patcher has to exist
// first, since the inspector and the tab bar are created in it and take their first sizes from its
// view. The inspector must precede the tab bar, whose drag callback receives it. Later size
// changes go through inspector_resized, which places the same boxes again.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Splits the text into atoms and sends them as the arguments of the message; the atoms are freed
// once the call returns.
void send_text(t_object *o, const char *selector, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    object_method_typed(o, S(selector), ac, av, nullptr);
    sysmem_freeptr(av);
}

// The patcher's first view's size, else its own rectangle's.
bool view_size(t_object *patcher, double *w, double *h)
{
    t_rect r{};
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (view && patcherview_get_rect(view, &r) == ERR_NONE) {
        *w = r.width, *h = r.height;
        return true;
    }
    if (patcher && jpatcher_get_rect(patcher, &r) == ERR_NONE) {
        *w = r.width, *h = r.height;
        return true;
    }
    // The width and height are left as the caller set them, which is why callers that ignore the
    // result start both at 0.
    return false;
}

void place(t_object *box, double x, double y, double w, double h)
{
    // Optional parts such as a missing line or chooser arrive here as null and are skipped, so the
    // layout code needs no tests of its own.
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

}

t_object *inspector_makepatcher(t_object *owner, const double *rect, const char *toolbarid)
{
    char text[1024];
    // The title is quoted where needed so that a translation containing blanks stays one value
    // when the text is parsed into attributes.
    std::snprintf(text, sizeof text,
                  "@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @noedit 1 @toolbarid %s inspector "
                  "@defaultfocusbox insp",
                  rect[0], rect[1], rect[2], rect[3], mayquote(str_tr("inspector")), toolbarid);
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    t_dictionary *d = dictionary_new();
    attr_args_dictionary(d, ac, av);
    sysmem_freeptr(av);
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The dictionary is released before the result is tested, so a failed creation does not leave
    // it behind.
    object_free(d);
    if (!p)
        return nullptr;
    jcolor_linkcolor(p, S("inspector_background"), S("locked_bgcolor"));
    jpatcher_set_locked(p, 1);
    object_attr_setlong(p, S("enablehscroll"), 0);
    object_attr_setlong(p, S("enablevscroll"), 0);
    send_text(p, "window", "nomenu");
    send_text(p, "window", "exec");
    object_attach_byptr_register(owner, p, _sym_nobox);
    return p;
}

t_jinspector *inspector_makeinspector(t_object *owner, t_object *patcher, long count, t_atom *atoms,
                                      const t_jrgba *c1, const t_jrgba *c2, double barheight, long boxtarget,
                                      long secondbar, long attrvisible, long barabove, long sectionheaders,
                                      long justify)
{
    double w = 0, h = 0;
    view_size(patcher, &w, &h);
    // The inspector starts below the bars that are present: with a bar height of 24 and both bars,
    // top is 48, and a view 400 high leaves 352 for the box.
    const double top = (barabove ? barheight : 0) + (secondbar ? barheight : 0);
    char text[2048];
    std::snprintf(text, sizeof text,
                  "@zovclass inspector @patching_rect %.6f %.6f %.6f %.6f @autosize 1 @fontname %s \t\t@fontsize 14. "
                  "@rowheight 24. @frgba %.3f %.3f %.3f %.3f @brgba %.3f %.3f %.3f %.3f @boxtarget %ld "
                  "@attrvisible %ld @sectionheaders %ld @justify %ld",
                  0.0, top, w, h - top, mayquote(systemfontname()), c1->red, c1->green, c1->blue, c1->alpha,
                  c2->red, c2->green, c2->blue, c2->alpha, boxtarget, attrvisible, sectionheaders, justify);
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    t_dictionary *box = dictionary_new();
    attr_args_dictionary(box, ac, av);
    sysmem_freeptr(av);
    // Addresses in longs: this dictionary is never saved or copied.
    std::vector<t_atom> refs(static_cast<size_t>(count > 0 ? count : 0));
    for (long i = 0; i < count; ++i)
        atom_setlong(&refs[static_cast<size_t>(i)], reinterpret_cast<t_atom_long>(atom_getobj(atoms + i)));
    dictionary_appendatoms(box, S("inspectees"), count, refs.data());
    t_dictionary *d = dictionary_new();
    // The box description has to sit under the "box" key of an outer dictionary, which is the form
    // newobject_fromdictionary is given; freeing the outer one afterwards is the only release made
    // here.
    dictionary_appenddictionary(d, _sym_box, reinterpret_cast<t_object *>(box));
    t_object *made = newobject_fromdictionary(patcher, d);
    object_free(d);
    if (!made) {
        error("could not make inspector");
        return nullptr;
    }
    auto *x = reinterpret_cast<t_jinspector *>(made);
    object_attach_byptr_register(owner, made, _sym_box);
    // The owner is stored only after the box has been made, so code running during creation cannot
    // rely on this assignment.
    x->controller = owner;
    // This name must match the "@defaultfocusbox insp" given in inspector_makepatcher, or the
    // patcher's default focus would name no box.
    object_attr_setsym(made, S("varname"), S("insp"));
    return x;
}

t_object *inspector_maketab(t_object *controller, t_object *patcher, t_jinspector *inspector, t_object **line,
                            const char *extra, double barheight)
{
    double w = 0, h = 0;
    view_size(patcher, &w, &h);
    if (line) {
        *line = newobject_sprintf(patcher, "@zovclass dova.line @patching_rect 0. %.2f %.2f 2.", barheight - 1, w);
        if (*line)
            jcolor_linkcolor(*line, S("toolbar_disabled_active"), S("linecolor"));
    }
    // The controller supplies the name of the second tab; "Layout" stands in when it answers null.
    auto *common = static_cast<t_symbol *>(object_method(controller, S("getcommontabname")));
    std::string tabs;
    for (t_symbol *name : {S("Basic"), common ? common : S("Layout"), S("Recent"), jinspector_alltablabel()}) {
        if (!tabs.empty())
            tabs += ' ';
        // The names are separated by blanks, so a label that contains one, as the all-tab's does,
        // has to be quoted to remain a single tab.
        tabs += mayquote(name->s_name);
    }
    std::string text = "@zovclass tab @patching_rect 0. 0. " + std::to_string(w) + " " + std::to_string(barheight) +
                       " @fontsize 11.6 @fontname " + mayquote(systemfontname()) + " @fontface 1 @tabs " + tabs +
                       " @mode 1 @valign 1 @segmented 1 @colorselectedtext 1 @annotation_name " +
                       mayquote(str_tr("View Selector")) + " @annotation " +
                       mayquote(str_tr("Use this tab to filter the attributes you are viewing"));
    // Extra attributes come last, after the standard ones, and are added as written, without
    // quoting.
    if (extra && *extra)
        text += std::string(" ") + extra;
    // The finished text is passed as an argument to "%s", so a percent sign in a label or
    // translation is not taken for a format code.
    t_object *tab = newobject_sprintf(patcher, "%s", text.c_str());
    if (!tab)
        return nullptr;
    jcolor_linkcolor(tab, S("toolbar_enabled_off"), S("tabcolor"));
    jcolor_linkcolor(tab, S("inspector_tab"), S("htabcolor"));
    // The inspector pointer comes back as the first argument of jinspector_tabdrag, which accepts
    // null.
    object_method(tab, S("setdragcallback"), reinterpret_cast<void *>(jinspector_tabdrag), inspector);
    return tab;
}

void inspector_resized(t_object *patcher, t_jinspector *inspector, t_object *header, t_object *chooser,
                       t_object *line, double a, double b, long side)
{
    double w = 0, h = 0;
    // Without a readable size the boxes keep their present places instead of collapsing to zero.
    if (!view_size(patcher, &w, &h))
        return;
    double top = 0;
    if (header) {
        place(header, 0, 0, w, a);
        top = a;
    }
    t_object *insp = inspector ? &inspector->box.b_ob : nullptr;
    if (side == 0) {
        place(chooser, 0, top, w, a);
        place(line, 0, a - 1, w, 2);
        place(insp, 0, top + a, w, h - top - a);
    } else {
        // With the chooser at the side everything below the header is split by width: for w 300
        // and b 120 the chooser is 120 wide, and the inspector starts at 120 with 180. The line
        // covers the first 2 units at that boundary.
        place(chooser, 0, top, b, h - top);
        place(line, b, top, 2, h - top);
        place(insp, b, top, w - b, h - top);
    }
}
