// The diagnostic dumps "dumpstyle" and "dumpcolors".
#include "patcher/styles/style_define.h"

#include "core/object/classes/object_attr.h"
#include "patcher/boxes/attr_values.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace {

// Prints what a style or a styled object holds, and lists the colour attributes of the boxes in a
// patcher. The style dump takes one of two ways: a style object shows its own dictionaries, any
// other object shows the attributes set on it locally and marks the rest as inherited. The colour
// dump first gathers its lines in memory and then sends them to the console or to a text file, so
// both outputs have the same content.
constexpr uint32_t k_text_type = 0x54455854; // "TEXT"

// Reads the stored style name directly from the object; a failed lookup and the empty symbol both
// count as having no style.
t_symbol *named_style(t_object *x)
{
    t_symbol *s = nullptr;
    return object_obex_lookupsym(x, _sym_style, &s) == 0 && s && s != _sym_nothing ? s : nullptr;
}

std::string value_text(t_object *x, t_symbol *attr, bool *found)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::string out;
    *found = object_attr_getvalueof(x, attr, &ac, &av) == 0 && ac > 0;
    if (*found) {
        long size = 0;
        char *text = nullptr;
        if (atom_gettext(ac, av, &size, &text, 0) == 0 && text) {
            out = text;
            sysmem_freeptr(text);
        }
    }
    // The getter allocates the atoms because it is given none, so they are freed here even when
    // the value was not usable.
    if (av)
        sysmem_freeptr(av);
    return out;
}

void dump_style_object(t_object *style)
{
    cpost("style object %s:\n", style_getname(style)->s_name);
    t_symbol *parent = style_getparentname(style);
    if (parent && parent != _sym_nothing)
        cpost(" parent style %s\n", parent->s_name);
    t_dictionary *values = style_getvalues(style);
    for (t_symbol *a : style_class_stylenames(style)) {
        t_object *inner = nullptr;
        // Both tests must hold: the style has to define the attribute and also keep a dictionary
        // for it. Otherwise the line says inherited.
        if (style_defines(style, a) && dictionary_getdictionary(values, a, &inner) == 0 && inner) {
            cpost("%s: style value:\n", a->s_name);
            dictionary_dump(reinterpret_cast<t_dictionary *>(inner), 1, 1);
        } else {
            cpost(" %s: <inherited>\n", a->s_name);
        }
    }
}

// The names of the box's colour attributes, sorted.
std::vector<t_symbol *> colour_attrs(t_object *b)
{
    std::vector<t_symbol *> out;
    for (t_symbol *name : attr_names_of(b, true))
        if (object_attr_attr_getsym(b, name, _sym_style) == gensym("rgba"))
            out.push_back(name);
    return out;
}

}

extern "C" {

void style_dump(t_object *x)
{
    if (!x)
        return;
    if (style_isstyle(x)) {
        dump_style_object(x);
        return;
    }
    t_symbol *name = named_style(x);
    if (name) {
        cpost("%s (style %s):\n", object_classname(x)->s_name, name->s_name);
        // The name may belong to no known style; the object's own attributes are still listed,
        // only the parent line is left out.
        t_object *style = style_lookup(x, name);
        t_symbol *parent = style ? style_getparentname(style) : nullptr;
        if (parent && parent != _sym_nothing)
            cpost(" parent style %s\n", parent->s_name);
    } else {
        cpost("%s (no style in use):\n", object_classname(x)->s_name);
    }
    for (t_symbol *a : style_class_stylenames(x)) {
        if (!object_attr_getinherited(x, a)) {
            bool found = false;
            std::string text = value_text(x, a, &found);
            if (found)
                cpost(" %s: %s\n", a->s_name, text.c_str());
            else
                cpost(" %s: <undefined>\n", a->s_name);
        } else {
            cpost(" %s: <inherited>\n", a->s_name);
        }
    }
}

// Each box adds two comma-separated lines, first attribute names and then labels, both starting
// with the class name. For a class c with colour attributes a and b, where only a has the label
// "A", they are "c,a,b" and "c,A,".
void style_dumpcolors(t_object *x, t_symbol *filename)
{
    t_object *patcher = style_boxpatcher(x);
    if (!patcher)
        return;
    std::string out;
    std::vector<std::string> lines;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = zovcore_jbox_get_object(b);
        // The object inside the box is preferred for its class name and attributes; a box without
        // one stands for itself.
        t_object *target = o ? o : b;
        std::string names = object_classname(target)->s_name;
        std::string labels = names;
        for (t_symbol *a : colour_attrs(target)) {
            names += std::string(",") + a->s_name;
            t_symbol *label = object_attr_attr_getsym(target, a, gensym("label"));
            // A missing label still adds its comma, which keeps the labels in the same columns as
            // the names above them.
            labels += std::string(",") + (label ? label->s_name : "");
        }
        lines.push_back(names);
        lines.push_back(labels);
    }
    if (!filename || filename == _sym_nothing) {
        // The line is passed as an argument, not as the format, so a percent sign in a label is
        // printed as it is.
        for (const std::string &l : lines)
            post("%s", l.c_str());
        return;
    }
    t_filehandle f = nullptr;
    // The file goes into the default folder. If it can't be made, the error is reported on x and
    // nothing is posted instead.
    if (path_createsysfile(filename->s_name, path_getdefault(), k_text_type, &f) != 0 || !f) {
        object_error(x, "dumpcolors: can't create %s", filename->s_name);
        return;
    }
    for (const std::string &l : lines) {
        std::string line = l + "\n";
        // The count is the string's length without its terminating zero, so the file holds plain
        // text lines.
        t_ptr_uint count = line.size();
        sysfile_write(f, &count, line.data());
    }
    sysfile_close(f);
}

}
