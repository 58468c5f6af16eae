// The format palette's tests: a stand-in for the patcher view whose
// selection the palette formats (and for the palette's own view while the
// real one is missing), test box classes with font attributes, the text
// justification and two to six colours, and a patcher whose editing
// controller records the palette's changes as undoable steps.
#pragma once

#include "graphics/colortools/clickscreen.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/formatpalette/formatpalette.h"
#include "graphics/formatpalette/palette_boxes.h"
#include "graphics/rectbar/rectbar.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "platform/uiboxes/uiboxes.h"
#include "ui/toolbar/svgcolor.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>


namespace zov_test {

// A patcher view as the palette reads it.
struct palette_view {
    // The object header has to come first, because the same pointer is used both as a t_object and
    // as a palette_view.
    t_object ob;
    // The class is told this field's offset, and the object system keeps its per-object data here.
    void *obex;
    t_object *patcher;
    t_object *owner;
    t_object *editbox;
    t_rect rect;
    // The lists are held by pointer because object_alloc runs no C++ constructors.
    // palette_view_new creates them and palette_view_free deletes them.
    std::vector<t_object *> *boxes;
    std::vector<t_object *> *lines;
    // Names of the messages the view was sent, in order of arrival, for tests that check what the
    // palette asks of its view.
    std::vector<std::string> *received;
    t_jgraphics *g;
    t_atom_long visible;
    t_object *wind;             // the window showing the view, as "getwind" tells
    t_object *drawercontroller; // the window's drawer, when the view is a window's
};

// Every stand-in view alive, so that the tests free those nobody else does
// (the popup holder frees the renamer's in the application).
inline std::vector<palette_view *> &palette_views_alive()
{
    // A static inside an inline function is one object for the whole program, so every test file
    // that includes this header shares the list.
    static std::vector<palette_view *> views;
    return views;
}

// Turns a list into atoms as an attribute getter has to. The result goes into the caller's array
// or a new one, which the caller then disposes of.
inline t_zov_err palette_view_list_get(std::vector<t_object *> *list, long *ac, t_atom **av)
{
    // At least one atom is requested, so an empty list still gives a usable array.
    char alloc = 0;
    const long n = static_cast<long>(list->size());
    if (atom_alloc_array(n > 0 ? n : 1, ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    *ac = n;
    for (long i = 0; i < n; ++i)
        atom_setobj(*av + i, (*list)[static_cast<size_t>(i)]);
    return ERR_NONE;
}

inline void palette_view_list_set(std::vector<t_object *> *list, long ac, t_atom *av)
{
    // The new value replaces the old one completely. With ac at 0 the loop reads nothing and the
    // list ends up empty, which is how a test clears the selection.
    list->clear();
    for (long i = 0; i < ac; ++i)
        list->push_back(static_cast<t_object *>(atom_getobj(av + i)));
}

// The list attributes need accessors because their values sit behind a pointer. The attribute
// object passed in second place is not used, as each pair serves one list.
inline t_zov_err palette_view_boxes_get(palette_view *v, t_object *, long *ac, t_atom **av)
{
    return palette_view_list_get(v->boxes, ac, av);
}
inline t_zov_err palette_view_boxes_set(palette_view *v, t_object *, long ac, t_atom *av)
{
    // Only stores the list. Telling the palette about the change is left to the attribute call
    // that led here.
    palette_view_list_set(v->boxes, ac, av);
    return ERR_NONE;
}
inline t_zov_err palette_view_lines_get(palette_view *v, t_object *, long *ac, t_atom **av)
{
    return palette_view_list_get(v->lines, ac, av);
}
inline t_zov_err palette_view_lines_set(palette_view *v, t_object *, long ac, t_atom *av)
{
    palette_view_list_set(v->lines, ac, av);
    return ERR_NONE;
}

// The classes by name: a constructor hears its name only by its class.
inline std::vector<std::pair<t_symbol *, t_class *>> &palette_view_classes()
{
    // Filled by palette_view_class after each registration. Several names share one constructor,
    // so this is where the constructor finds the class it was called for.
    static std::vector<std::pair<t_symbol *, t_class *>> classes;
    return classes;
}

inline void *palette_view_new(t_symbol *s, long ac, t_atom *av)
{
    t_class *c = nullptr;
    // Only an equal name changes c; a different one leaves it as it was, so after the loop c is
    // the matching class or still null.
    for (const auto &[name, k] : palette_view_classes())
        if (name == s || !c)
            c = name == s ? k : c;
    if (!c)
        c = palette_view_classes().front().second;
    auto *v = static_cast<palette_view *>(object_alloc(c));
    v->boxes = new std::vector<t_object *>;
    v->lines = new std::vector<t_object *>;
    v->received = new std::vector<std::string>;
    v->visible = 1;
    // From here on the fixture's TearDown can find the view, even when no test keeps a pointer to
    // it.
    palette_views_alive().push_back(v);
    // Made by the palette from its patcher: the patcher's rectangle.
    if (ac >= 1 && atom_gettype(av) == ATOM_OBJECT) {
        v->patcher = static_cast<t_object *>(atom_getobj(av));
        t_rect r{0, 0, 0, 0};
        object_attr_get_rect(v->patcher, gensym("defrect"), &r);
        // Only width and height are taken; a view's own rectangle starts at 0, 0 wherever the
        // patcher's window lies.
        v->rect = {0, 0, r.width, r.height};
    }
    return v;
}

// Takes the view off the list of living ones before its memory goes, then deletes the three
// vectors the constructor made. The patcher is not freed here, since several views may share it.
inline void palette_view_free(palette_view *v)
{
    auto &alive = palette_views_alive();
    alive.erase(std::remove(alive.begin(), alive.end(), v), alive.end());
    delete v->boxes;
    delete v->lines;
    delete v->received;
}

inline void palette_view_formatpalette(palette_view *v)
{
    // Only records the request. The palette is not closed, so a test can go on using it.
    v->received->push_back("formatpalette");
}

inline void palette_view_vis(palette_view *v)
{
    v->received->push_back("vis");
}

inline void *palette_view_jgraphics(palette_view *v)
{
    return v->g;
}

// The window is returned through the pointer, and a caller may pass null if it has no use for it.
inline void palette_view_getwind(palette_view *v, t_object **out)
{
    if (out)
        *out = v->wind;
}

inline t_class *palette_view_class(const char *name)
{
    if (t_class *c = class_findbyname(_sym_nobox, gensym(name)))
        return c;
    t_class *c = class_new(name, fn_cast<method>(palette_view_new), fn_cast<method>(palette_view_free),
                           sizeof(palette_view), nullptr, ATOM_VARARGS, 0);
    // Set before any attribute is added, so the class knows where its instances keep their object
    // data.
    class_obexoffset_set(c, static_cast<long>(offsetof(palette_view, obex)));
    class_addmethod(c, fn_cast<method>(palette_view_formatpalette), "formatpalette", 0);
    class_addmethod(c, fn_cast<method>(palette_view_vis), "vis", 0);
    class_addmethod(c, fn_cast<method>(palette_view_jgraphics), "jgraphics", ATOM_PRIVATE, 0);
    // The argument is a raw t_object ** and not an atom, so the method is declared without typed
    // arguments.
    class_addmethod(c, fn_cast<method>(palette_view_getwind), "getwind", ATOM_PRIVATE, 0);
    class_addattr(c, attribute_new("selectedboxes", _sym_atom, 0, fn_cast<method>(palette_view_boxes_get),
                                   fn_cast<method>(palette_view_boxes_set)));
    class_addattr(c, attribute_new("selectedlines", _sym_atom, 0, fn_cast<method>(palette_view_lines_get),
                                   fn_cast<method>(palette_view_lines_set)));
    // The remaining attributes read and write the struct directly at an offset. A test may store
    // to the field or go through the attribute, but only the attribute call can notify a listener.
    class_addattr(c, attr_offset_new("editbox", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(palette_view, editbox))));
    class_addattr(c, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(palette_view, patcher))));
    class_addattr(c, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(palette_view, owner))));
    class_addattr(c, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(palette_view, rect))));
    class_addattr(c, attr_offset_new("visible", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(palette_view, visible))));
    class_addattr(c, attr_offset_new("drawercontroller", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(palette_view, drawercontroller))));
    class_register(_sym_nobox, c);
    // Added after registration and before any instance is made; palette_view_new relies on this
    // entry to find its class.
    palette_view_classes().emplace_back(gensym(name), c);
    return c;
}

// Stand-ins for the application object, a window and its drawer: one
// object field each, under the attribute the palette reads.
struct stand_in {
    t_object ob;
    void *obex;
    // Exposed under the attribute name given to stand_in_new: the active window for an
    // application, the active view for a window.
    t_object *field;
    // Readable as the attribute assoc, separate from what the getassoc method answers.
    t_object *owner;
};

// Answers with field and not with owner, so a test can move a window's active view while its assoc
// attribute stays the same.
inline t_object *stand_in_getassoc(stand_in *x)
{
    return x->field;
}

inline t_object *stand_in_new(const char *name, const char *attr)
{
    t_class *c = class_findbyname(_sym_nobox, gensym(name));
    if (!c) {
        c = class_new(name, nullptr, nullptr, sizeof(stand_in), nullptr, 0, 0);
        class_obexoffset_set(c, static_cast<long>(offsetof(stand_in, obex)));
        class_addattr(c, attr_offset_new(attr, _sym_object, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(stand_in, field))));
        // A window: its owner, and its active view as "getassoc" answers.
        class_addattr(c, attr_offset_new("assoc", _sym_object, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(stand_in, owner))));
        class_addmethod(c, fn_cast<method>(stand_in_getassoc), "getassoc", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
    }
    // The class has no constructor, so the object is allocated directly and its fields are cleared
    // by hand.
    auto *x = static_cast<stand_in *>(object_alloc(c));
    x->field = nullptr;
    x->owner = nullptr;
    return &x->ob;
}

// Theme colours told apart, whatever the loaded theme holds.
inline void give_theme_colour(const char *name, double red)
{
    // Green, blue and alpha are the same for every colour, so two theme colours differ exactly
    // when their red values do.
    const t_jrgba c{red, 0.4, 0.4, 1};
    // A colour that already exists is overwritten and a missing one is created. Either way it
    // holds the given value afterwards, with or without a loaded theme.
    if (jcolor_lookup(gensym(name)))
        jcolor_setcolor(gensym(name), &c, &c);
    else
        jcolor_new(gensym(name), &c, &c, 0, name, "Palette Test", nullptr);
}

// Returns red, green, blue and alpha as a vector, the same form attr_floats gives, so a box's
// colour can be compared with a theme colour directly.
inline std::vector<double> colour_of(const char *theme)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(theme), &c, nullptr);
    return {c.red, c.green, c.blue, c.alpha};
}

struct palette_box {
    // First in the struct, so that a pointer to the whole can be used as a t_jbox and as an
    // object.
    t_jbox box;
    // Room for six colours of four doubles. Each class exposes only its first N rows, which limits
    // N to 6.
    double colours[6][4];
};

// "fmtbox<N>": font attributes, the justification and N colours named
// colour0 ... colour5, style attributes with the font size and the text
// colour; colour0 maps to the style's "elementcolor". "fmtplain<N>" has N
// colours other0 ... outside the style machinery.
inline t_class *palette_box_class(int colours, bool styled = true)
{
    // Name and shape belong together: 3 gives fmtbox3, or fmtplain3 when styled is false. A second
    // call with the same arguments finds the class and returns it unchanged.
    std::string name = (styled ? "fmtbox" : "fmtplain") + std::to_string(colours);
    if (t_class *c = class_findbyname(_sym_box, gensym(name.c_str())))
        return c;
    struct local {
        static void *make(t_symbol *s, long argc, t_atom *argv)
        {
            // A static function cannot capture the class being built, so the class is found by the
            // name the constructor was called with. One function thus serves every N.
            auto *x = static_cast<palette_box *>(object_alloc(class_findbyname(_sym_box, s)));
            if (!x)
                return nullptr;
            if (jbox_new(&x->box, JBOX_FONTATTR | JBOX_TEXTJUSTIFICATIONATTR, argc, argv) != ERR_NONE) {
                object_free(x);
                return nullptr;
            }
            // Messages arriving at the box's inlet go to the box itself.
            x->box.b_firstin = &x->box.b_ob;
            // Attributes from the box's text, such as @fontface 3, are applied after jbox_new has
            // set up the box and before jbox_ready ends the construction.
            attr_dictionary_process(x, object_dictionaryarg(argc, argv));
            jbox_ready(&x->box);
            return x;
        }
        static void release(palette_box *x) { jbox_free(&x->box); }
    };
    t_class *c = class_new(name.c_str(), fn_cast<method>(local::make), fn_cast<method>(local::release),
                           sizeof(palette_box), nullptr, ATOM_VARARGS, 0);
    // The constructor reads its arguments from a dictionary, and this flag asks for one to be
    // passed.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    // The same flags as in the call to jbox_new, so the class declares the attributes its
    // instances are set up with.
    jbox_initclass(c, JBOX_FONTATTR | JBOX_TEXTJUSTIFICATIONATTR);
    for (int i = 0; i < colours; ++i) {
        std::string attr = (styled ? "colour" : "other") + std::to_string(i);
        // Each colour is a row of four doubles, so row i starts i * 32 bytes into the array;
        // colour2 lies 64 bytes in.
        class_addattr(c, attr_offset_array_new(attr.c_str(), _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               static_cast<long>(offsetof(palette_box, colours) + i * 4 * sizeof(double))));
        // Marks the attribute as a colour for styled and plain boxes alike. Whether it also takes
        // part in styles is decided separately below.
        class_attr_addattr_parse(c, gensym(attr.c_str()), "style", _sym_symbol, 0, "rgba");
        if (styled)
            class_attr_setstyle(c, gensym(attr.c_str()));
    }
    if (styled) {
        class_attr_setstyle(c, gensym("fontsize"));
        class_attr_setstyle(c, gensym("textcolor"));
        // Gives colour0 a name in the style that differs from its own, so tests can tell which of
        // the two the palette shows. A styled class therefore needs at least one colour.
        class_attr_stylemap(c, gensym("colour0"), gensym("elementcolor"));
    }
    class_attr_addattr_parse(c, gensym("fontsize"), "enumvals", _sym_atom, 0, "9 10 10.5 12 14");
    class_register(_sym_box, c);
    return c;
}

// Runs deferred work without a running application. Work done in one round may queue more, so four
// rounds cover chains up to four deep.
inline void serve_queues()
{
    for (int i = 0; i < 4; ++i) {
        sched_dequeue();
        sysqelem_dequeue();
    }
}

class palette_test : public draw_test {
protected:
    // Registers the classes, then builds the patcher and the view whose selection the palette
    // follows. A derived fixture that wants the real view class has to register it before calling
    // this.
    void SetUp() override
    {
        zov_patcher_init();
        uiboxes_initclasses();
        clickscreen_initclass();
        colorpanel_initclass();
        colorwell_initclass();
        svgcolor_initclass();
        rectbar_initclass();
        closebutton_initclass();
        // The palette's own view, until the real one is registered.
        if (!class_findbyname(_sym_nobox, gensym("patcherview")))
            palette_view_class("patcherview");
        // Comes after the name patcherview has been registered, since the palette makes its own
        // view from that class.
        formatpalette_initclasses();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        palette_view_class("fmttest_view");
        // Made without arguments, so patcher and rectangle are set by hand below. At a width of
        // 606 the tests expect a palette 600 wide.
        view = static_cast<palette_view *>(object_new(_sym_nobox, gensym("fmttest_view")));
        view->patcher = patcher;
        view->rect = {0, 0, 606, 400};
    }
    // Frees from the dependent to the depended on: the palette first, then its leftovers, the
    // boxes, the view and finally the patcher that holds the boxes.
    void TearDown() override
    {
        if (palette_object)
            object_free(palette_object);
        // Work the palette deferred runs now, while the view and boxes it may refer to are still
        // alive.
        serve_queues();
        // Views nobody frees here: a renamer's popup and its patcher.
        for (palette_view *v : std::vector<palette_view *>(palette_views_alive())) {
            // The loop walks a copy of the list, because freeing a view removes it from the
            // original. The shared view is left for later.
            if (v == view)
                continue;
            // Read before the view is freed, as the field is gone afterwards. The patcher is then
            // freed too, unless it is the shared one.
            t_object *p = v->patcher;
            object_free(v);
            if (p && p != patcher)
                object_free(p);
        }
        // Boxes go in the reverse of the order in which they were made. A test that frees a box
        // itself has to take it out of the list first.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            object_free(*it);
        object_free(view);
        object_free(patcher);
    }
    t_object *controller() { return jpatcher_get_controller(patcher); }
    // A box of the class in the target patcher with more attribute text.
    t_object *box(const char *cls, const char *attrs = "")
    {
        // The extra text is appended as further attributes, for example @fontface 3. The class has
        // to be registered already; a failed box is returned as null and not recorded.
        auto *b = newobject_sprintf(patcher, "@zovclass %s @patching_rect 10 10 60 20 %s", cls, attrs);
        if (b)
            made.push_back(b);
        return b;
    }
    // Sets the selection through the attribute, as a store to the list would not reach the
    // palette. An empty vector sends a count of 0 and clears the selection.
    void select(std::vector<t_object *> boxes)
    {
        std::vector<t_atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            atom_setobj(&av[i], boxes[i]);
        object_attr_setvalueof(view, gensym("selectedboxes"), static_cast<long>(av.size()), av.data());
    }
    t_formatpalette *open()
    {
        // The palette is reached through the view made for it. Its object is remembered for
        // TearDown, and a test that frees the palette itself has to reset palette_object to null.
        t_object *v = formatpalette_createview(&view->ob);
        t_formatpalette *x = formatpalette_fromview(v);
        palette_object = x ? &x->ob : nullptr;
        return x;
    }
    static t_rect rect_of(t_object *b)
    {
        // A missing box gives -1 for each value, which no expected position or size in these tests
        // equals.
        t_rect r{-1, -1, -1, -1};
        if (b)
            jbox_get_patching_rect(b, &r);
        return r;
    }

    t_object *patcher = nullptr;
    palette_view *view = nullptr;
    t_object *palette_object = nullptr;
    std::vector<t_object *> made;
};

}
