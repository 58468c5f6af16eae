// The thumbnail grid's box: attributes, the one-result-per-pass load and the
// messages its tiles send to reach the controller.
#include "browsers/window/photogrid.h"
#include "browsers/window/photogrid_component.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jdrag.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/qelem.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using namespace zov_browsers;

namespace {

constexpr long k_box_flags = 67; // first inlet drawn, no border, grows both ways
// Marks a tile that has no file behind it. Photo2Component's constructor compares its path id with
// the same number, so the two constants must change together.
constexpr short k_placeholder = 0x7fff;

// Null until photogrid2_initclass has finished. It also serves as the guard against a second
// registration.
t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// False without a controller and for a message the controller doesn't implement, so each request
// is optional and callers keep their defaults.
bool controller_answers(t_photogrid2 *x, const char *m)
{
    return x->controller && zgetfn(x->controller, S(m));
}

void tell(t_photogrid2 *x, const char *m, long a)
{
    if (controller_answers(x, m))
        object_method(x->controller, S(m), reinterpret_cast<void *>(a));
}

// Null until a view has been made, and again once its component is gone, so callers must test the
// result.
PhotoGrid2ContentComponent *content(t_photogrid2 *x)
{
    return x->component ? &x->component->content : nullptr;
}

void layout(t_photogrid2 *x)
{
    if (x->component)
        x->component->resized();
}

// Handles one result per run of the qelem, then arms it again so the main thread can do other work
// in between. With resultcount 3, three runs take results 0, 1 and 2, and the fourth only sends
// "results_refreshed".
void photogrid2_load(t_photogrid2 *x)
{
    PhotoGrid2ContentComponent *c = content(x);
    if (x->nextresult >= x->resultcount) {
        object_notify(x, S("results_refreshed"), nullptr);
        return;
    }
    t_dictionary *result = nullptr;
    if (c && controller_answers(x, "getnthresult"))
        result = static_cast<t_dictionary *>(
            object_method(x->controller, S("getnthresult"), reinterpret_cast<void *>(x->nextresult)));
    if (c && result) {
        t_symbol *filename = nullptr, *folder = nullptr;
        dictionary_getsym(result, S("filename"), &filename);
        t_object *meta = nullptr;
        if (dictionary_getdictionary(result, S("metadata"), &meta) == ERR_NONE && meta)
            dictionary_getsym(reinterpret_cast<t_dictionary *>(meta), S("path"), &folder);
        const std::string name = filename ? filename->s_name : "";
        // Folder "/a" and filename "b.png" give "/a/b.png". This full path is also the key of the
        // tile cache.
        const std::string full = (folder ? folder->s_name : "") + std::string("/") + name;
        short pathid = 0;
        char file[MAX_FILENAME_CHARS] = "";
        // A result without a usable path still gets a tile. Tiles send their index back to the
        // controller as the result index, so leaving one out would shift all the tiles after it.
        if (!filename || !folder || path_frompathname(full.c_str(), &pathid, file) != 0) {
            c->addItem(name, k_placeholder);
        } else if (Photo2Component *tile = photogrid_cached(S(full.c_str()))) {
            // A cached tile keeps the picture it has already loaded, and only its play state is
            // reset. appendTile does no layout, unlike addItem, so layout has to follow.
            tile->playing = false;
            c->appendTile(tile);
            layout(x);
        } else {
            // The content owns a new tile at first. photogrid_cache then takes it over, so that
            // removeAllTiles will detach it instead of deleting it.
            Photo2Component *made = c->addItem(file, pathid);
            photogrid_cache(S(full.c_str()), made);
        }
    }
    // Moves on even when no result came back, since the load would otherwise ask for the same
    // index forever.
    ++x->nextresult;
    qelem_set(x->loadqelem);
}

void *photogrid2_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_photogrid2 *>(zov_uiboxes::box_alloc(s_class, k_box_flags, argc, argv));
    if (!x)
        return nullptr;
    // The defaults must be in place before box_finish, which is given the creation arguments. Set
    // later, they would overwrite whatever it stored.
    x->component = nullptr;
    x->view = nullptr;
    x->controller = nullptr;
    x->controllername = nullptr;
    x->imagesupplier = nullptr;
    x->imagebgcolor = {0, 0, 0, 0};
    x->resultcount = x->nextresult = 0;
    x->kind = S("");
    x->itemsize = 80;
    x->centeringmode = 1;
    x->scalingmode = 0;
    x->multiselect = 1;
    x->loadqelem = nullptr;
    zov_uiboxes::box_finish(x, argc, argv);
    // The name is turned into an object just here, after box_finish, because it is null before
    // that. The controller must already be bound to the symbol when the box is created.
    if (x->controllername && x->controllername->s_thing) {
        x->controller = static_cast<t_object *>(x->controllername->s_thing);
        // Registering makes the controller's _sym_free notice reach photogrid2_notify, which drops
        // the pointer.
        object_attach_byptr_register(x, x->controller, _sym_nobox);
    }
    x->loadqelem = qelem_new(x, fn_cast<method>(photogrid2_load));
    return x;
}

void photogrid2_free(t_photogrid2 *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    if (x->controller)
        object_detach_byptr(x, x->controller);
    // The component can outlive the box. Its code tests owner before using it, so both back
    // pointers are cleared while the box still exists.
    if (x->component)
        x->component->owner = nullptr, x->component->content.owner = nullptr;
    if (x->loadqelem)
        qelem_free(x->loadqelem);
    jbox_free(&x->box);
}

// Starts over: empties the grid, asks for the new count and lets the qelem load the results.
// Without a view or a controller it does nothing.
void photogrid2_refresh(t_photogrid2 *x)
{
    PhotoGrid2ContentComponent *c = content(x);
    if (!c || !x->controller)
        return;
    c->removeAllTiles();
    // The selection and the preview are kept as tile indices, which mean nothing once the tiles
    // are gone.
    c->selection.clear();
    c->previewindex = -1;
    c->repaint();
    x->component->setViewPosition(0, 0);
    layout(x);
    // Stays 0 if the controller can't count, and the next load pass then reports an empty grid as
    // refreshed.
    long count = 0;
    if (controller_answers(x, "results_count"))
        object_method(x->controller, S("results_count"), &count);
    x->resultcount = count;
    x->nextresult = 0;
    qelem_set(x->loadqelem);
    // The index -1 stands for no item. It goes out before the first new tile, because the load
    // only runs in a later qelem pass.
    tell(x, "results_itemselected", -1);
}

void photogrid2_additem(t_photogrid2 *x, t_symbol *name)
{
    PhotoGrid2ContentComponent *c = content(x);
    if (!c || !name)
        return;
    // The lookup takes a writable buffer, and a symbol's own string is shared and must not change.
    // A name too long for the buffer is cut off.
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s", name->s_name);
    short pathid = 0;
    uint32_t type = 0;
    // A name that can't be located adds nothing, not even a placeholder.
    if (locatefile_extended(file, &pathid, &type, nullptr, 0) != 0)
        return;
    c->addItem(file, pathid);
}

// A grid with a controller shows only what the controller gives. Without
// an action the drop would never reach "dragdrop".
long photogrid2_acceptsdrag(t_photogrid2 *x, t_object *drag, t_object *)
{
    if (x->controller || !drag)
        return 0;
    jdrag_add(drag, reinterpret_cast<t_object *>(x), S("additem"), nullptr, nullptr);
    return 1;
}

void photogrid2_dragdrop(t_photogrid2 *x, t_object *drag)
{
    // Only the string of item 0 is read, so one drop adds at most one tile.
    if (drag)
        photogrid2_additem(x, gensym(jdrag_getitemstring(drag, 0, 0, 0)));
}

void photogrid2_mouse(t_photogrid2 *x, long tile, long clicks, long down)
{
    // Tiles report both press and release, but only the press is passed on. A double click sends
    // "results_itemselected" for its first press and "results_itemdblclick" for its second.
    if (down)
        tell(x, clicks > 1 ? "results_itemdblclick" : "results_itemselected", tile);
}

void photogrid2_mousetrack(t_photogrid2 *x, long tile)
{
    tell(x, "results_displayinfo", tile);
}

void photogrid2_getdrag(t_photogrid2 *x, long tile, t_object **out)
{
    *out = nullptr;
    if (controller_answers(x, "results_getdrag"))
        object_method(x->controller, S("results_getdrag"), reinterpret_cast<void *>(tile), out);
}

void photogrid2_gettext(t_photogrid2 *x, long tile, char **title, char **info)
{
    *title = *info = nullptr;
    char mustfree = 0;
    if (controller_answers(x, "results_getitem"))
        object_method(x->controller, S("results_getitem"), reinterpret_cast<void *>(tile), nullptr, title, nullptr,
                      info, &mustfree);
}

// Count and labels are cleared first, so a controller that doesn't answer leaves the tile with an
// empty menu and nothing to free.
void photogrid2_getcontextmenu(t_photogrid2 *x, long tile, long *count, t_symbol ***labels)
{
    *count = 0;
    *labels = nullptr;
    if (controller_answers(x, "results_getcontextmenu"))
        object_method(x->controller, S("results_getcontextmenu"), reinterpret_cast<void *>(tile), count, labels);
}

// The choice counts from 0. The tile has already subtracted 1 from the menu's result, so the first
// entry arrives as 0.
void photogrid2_contextmenu(t_photogrid2 *x, long tile, long choice)
{
    if (controller_answers(x, "results_contextmenu"))
        object_method(x->controller, S("results_contextmenu"), reinterpret_cast<void *>(tile),
                      reinterpret_cast<void *>(choice));
}

void photogrid2_refreshpreview(t_photogrid2 *x)
{
    // previewindex is -1 while nothing has been previewed, and repaintTile ignores an index out of
    // range.
    if (PhotoGrid2ContentComponent *c = content(x))
        c->repaintTile(c->previewindex);
}

void photogrid2_dragstart(t_photogrid2 *x)
{
    tell(x, "enableclickscreen", 0);
}

// Sent at each mouse release, so the controller also gets this without an earlier "dragstart".
void photogrid2_dragend(t_photogrid2 *x)
{
    tell(x, "enableclickscreen", 1);
}

void photogrid2_notify(t_photogrid2 *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (sender == x->controller && x->controller && msg == _sym_free) {
        // A load pass may still be pending, and it is cancelled before the controller it would ask
        // is forgotten.
        qelem_unset(x->loadqelem);
        x->controller = nullptr;
    }
    if (sender == x->view && x->view && msg == _sym_free) {
        x->view = nullptr;
        // The component was handed to this view, so its pointer is dropped along with the view's.
        x->component = nullptr;
    }
    jbox_notify(&x->box, s, msg, sender, data);
}

void photogrid2_vis(t_photogrid2 *x, t_object *view)
{
    // Repeated calls for the same view are ignored, which keeps the attachment single.
    if (!view || view == x->view)
        return;
    if (x->view)
        object_detach_byptr(x, x->view);
    object_attach_byptr_register(x, view, _sym_nobox);
    x->view = view;
}

void photogrid2_invis(t_photogrid2 *x, t_object *view)
{
    if (!view || view != x->view)
        return;
    object_detach_byptr(x, view);
    x->view = nullptr;
}

// Makes one component per view. The box remembers the newest, so with two views its messages act
// on the later one.
void photogrid2_newpatcherview(t_photogrid2 *x, t_object *view)
{
    if (!view)
        return;
    auto *c = new PhotoGrid2Component(x, view);
    c->setVisible(true);
    c->content.multiselect = x->multiselect != 0;
    x->component = c;
    // The cast to juce::Component comes first because the untyped call can't adjust the pointer,
    // and a base class may lie at another address in the object.
    object_method(view, _sym_setcontainedcomponent, x, static_cast<juce::Component *>(c));
}

// Nothing to do here, since the component's destructor clears the box's pointer to it.
void photogrid2_freepatcherview(t_photogrid2 *, t_object *)
{
}

t_zov_err itemsize_set(t_photogrid2 *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // A custom setter replaces the plain store, so it must write the field itself. The raw value
    // is kept, and the component derives the cell size from it during layout.
    x->itemsize = atom_getlong(av);
    layout(x);
    if (x->component)
        x->component->repaint();
    return ERR_NONE;
}

t_zov_err colour_set(t_photogrid2 *x, t_object *attr, long ac, t_atom *av)
{
    // One setter serves both colours and asks the attribute for its name to choose the field.
    // Symbols are unique per string, so comparing pointers is enough.
    t_jrgba *target = static_cast<t_symbol *>(object_method(attr, _sym_getname)) == S("bgcolor") ? &x->bgcolor : &x->imagebgcolor;
    double *c = &target->red;
    // The colour is written as four doubles in a row from red. Passing two values changes the
    // first two and leaves the others as they were.
    for (long i = 0; i < ac && i < 4; ++i)
        c[i] = atom_getfloat(av + i);
    if (x->component)
        x->component->content.repaint();
    return ERR_NONE;
}

t_zov_err selected_get(t_photogrid2 *x, t_object *, long *ac, t_atom **av)
{
    PhotoGrid2ContentComponent *c = content(x);
    if (!c || c->selection.selected.empty()) {
        *ac = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    // The array is allocated only for a selection that isn't empty. A failure returns -1 before
    // any atom is written.
    if (atom_alloc_array(static_cast<long>(c->selection.selected.size()), ac, av, &alloc))
        return -1;
    long i = 0;
    for (int index : c->selection.selected)
        atom_setlong(*av + i++, index);
    *ac = i;
    return ERR_NONE;
}

t_zov_err selected_set(t_photogrid2 *x, t_object *, long ac, t_atom *av)
{
    PhotoGrid2ContentComponent *c = content(x);
    if (!c)
        return ERR_NONE;
    std::vector<long> indices;
    for (long i = 0; i < ac; ++i)
        indices.push_back(static_cast<long>(atom_getlong(av + i)));
    c->selection.set(indices, static_cast<int>(c->tiles.size()));
    c->repaint();
    // The selection outline is drawn by the tiles, so each of them has to be repainted. The
    // controller isn't told of this change.
    for (Photo2Component *t : c->tiles)
        t->repaint();
    return ERR_NONE;
}

}

void photogrid2_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("photogrid", fn_cast<method>(photogrid2_new), fn_cast<method>(photogrid2_free),
                           sizeof(t_photogrid2), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    // The tiles look these methods up by name and pass raw arguments. A changed name or signature
    // here gives no compile error, so the calls in the component code must change with it.
    const struct {
        const char *name;
        method fn;
    } privates[] = {{"additem", fn_cast<method>(photogrid2_additem)},
                    {"acceptsdrag", fn_cast<method>(photogrid2_acceptsdrag)},
                    {"dragdrop", fn_cast<method>(photogrid2_dragdrop)},
                    {"mouse", fn_cast<method>(photogrid2_mouse)},
                    {"mousetrack", fn_cast<method>(photogrid2_mousetrack)},
                    {"getdrag", fn_cast<method>(photogrid2_getdrag)},
                    {"gettext", fn_cast<method>(photogrid2_gettext)},
                    {"getcontextmenu", fn_cast<method>(photogrid2_getcontextmenu)},
                    {"contextmenu", fn_cast<method>(photogrid2_contextmenu)},
                    {"refreshpreview", fn_cast<method>(photogrid2_refreshpreview)},
                    {"dragstart", fn_cast<method>(photogrid2_dragstart)},
                    {"dragend", fn_cast<method>(photogrid2_dragend)},
                    {"patcherview_vis", fn_cast<method>(photogrid2_vis)},
                    {"patcherview_invis", fn_cast<method>(photogrid2_invis)},
                    {"newpatcherview", fn_cast<method>(photogrid2_newpatcherview)},
                    {"freepatcherview", fn_cast<method>(photogrid2_freepatcherview)}};
    for (const auto &m : privates)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(photogrid2_refresh), "refresh", 0);
    class_addmethod(c, fn_cast<method>(photogrid2_notify), "notify", ATOM_VARARGS, 0);
    class_addattr(c, attr_offset_new("controllername", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_photogrid2, controllername))));
    class_addattr(c, attr_offset_new("kind", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_photogrid2, kind))));
    class_addattr(c, attr_offset_new("imagesupplier", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_photogrid2, imagesupplier))));
    class_addattr(c, attr_offset_new("itemsize", _sym_long, 0, nullptr, fn_cast<method>(itemsize_set),
                                     static_cast<long>(offsetof(t_photogrid2, itemsize))));
    for (const auto &[name, offset] :
         {std::pair<const char *, size_t>{"bgcolor", offsetof(t_photogrid2, bgcolor)},
          {"imagebgcolor", offsetof(t_photogrid2, imagebgcolor)}})
        class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, fn_cast<method>(colour_set), 0,
                                               static_cast<long>(offset)));
    // Stored without a setter, so a change triggers no repaint. A tile copies canpreview when it
    // is made, and a content takes multiselect when its view is made.
    for (const auto &[name, offset] :
         {std::pair<const char *, size_t>{"centeringmode", offsetof(t_photogrid2, centeringmode)},
          {"scalingmode", offsetof(t_photogrid2, scalingmode)},
          {"canpreview", offsetof(t_photogrid2, canpreview)},
          {"readpending", offsetof(t_photogrid2, readpending)},
          {"multiselect", offsetof(t_photogrid2, multiselect)}})
        class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
    // Has no offset because the box holds no such field: the value lives in the selection of the
    // current view's content.
    class_addattr(c, attribute_new("selected", _sym_long, 0, fn_cast<method>(selected_get),
                                   fn_cast<method>(selected_set)));
    class_attr_addattr_parse(c, gensym("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    // Set last, so the guard above only sees a class that is fully registered.
    s_class = c;
}
