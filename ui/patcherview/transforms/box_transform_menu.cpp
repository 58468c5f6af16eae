// Listing a box's transforms in a menu and running the chosen one.
#include "ui/patcherview/transforms/box_transform_menu.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "ui/editing/transforms/box_transforms.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/kernel.h"

#include <cstring>
#include <vector>

namespace {

using namespace patcherview_detail;

// Listing and running share this table: a listing rebuilds it, and transform_selected looks up the
// chosen label in it.
hashtab *s_table = nullptr;

bool editing_target()
{
    // Either bit of the mask is enough: flags of 0x20 pass, flags of 0x02 do not.
    return (zov_target_flags_get() & 0x21) != 0;
}

void listboxtransform(view *, t_object *box, t_object *menu, t_symbol *command)
{
    // With no editing target, neither the menu nor the table of an earlier listing is touched.
    if (editing_target())
        jbox_transform_enumerate(box, reinterpret_cast<t_jmenu *>(menu), command, &s_table);
}

}

extern "C" {

long jbox_transform_copylabel(long index, void *labels, char *text, void **)
{
    auto *l = static_cast<const transform_labels *>(labels);
    if (!l || index < 0 || index >= l->count || !l->labels[index])
        return 0;
    // The buffer must hold 512 bytes, since strncpy pads a short name with zeros up to that size.
    // It adds no terminator to a name of 512 bytes or more, so the last byte is set by hand: a
    // name of 600 bytes is cut to 511.
    std::strncpy(text, l->labels[index]->s_name, 512);
    text[511] = 0;
    return 1;
}

long jbox_transform_enumerate(t_object *box, t_jmenu *menu, t_symbol *command, hashtab **table)
{
    if (!table)
        return -1;
    if (*table) {
        // The entries are symbols the table never owned.
        hashtab_chuck(*table);
        *table = nullptr;
    }
    long count = 0;
    t_symbol **names = nullptr;
    t_symbol **labels = nullptr;
    jbox_get_transforms(box, &count, &names, &labels);
    if (count <= 0)
        return -1;
    // The label producer reads the labels through this struct, so the arrays are freed only after
    // the menu is filled.
    transform_labels l{count, labels};
    jmenu_enumerate_data(menu, command ? jcommand_lookup(command) : nullptr, nullptr, jbox_transform_copylabel, &l,
                         nullptr);
    *table = hashtab_new(9);
    // The table takes the symbols, not the arrays that list them, so its entries stay good once
    // both arrays are freed.
    for (long i = 0; i < count; ++i)
        hashtab_storeflags(*table, labels[i], names[i], CONTAINER_FLAG_DATA);
    sysmem_freeptr(names);
    sysmem_freeptr(labels);
    return 0;
}
}

namespace zov_view {

hashtab *transform_table()
{
    return s_table;
}

void add_transform_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(listboxtransform), "listboxtransform", ATOM_PRIVATE, 0);
}

long transform_selected(t_object *pv, t_symbol *command, long ac, t_atom *av)
{
    auto *x = reinterpret_cast<view *>(pv);
    PatcherComponent *c = component(x);
    t_symbol *label = ac > 0 ? atom_getsym(av) : nullptr;
    void *found = nullptr;
    // Without a table entry for the label nothing is run, and the same holds while the view's
    // mappingstate is set.
    if (!c || !s_table || !label || hashtab_lookup(s_table, label, &found) != ERR_NONE || !found ||
        x->mappingstate)
        return 0;
    auto *name = static_cast<t_symbol *>(found);
    // The loop below works on this list, taken before any box is replaced.
    const std::vector<t_object *> boxes = c->getSelectedBoxObjects();
    if (boxes.empty())
        return 0;
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    if (!controller)
        return 0;
    const bool several = boxes.size() > 1;
    if (several)
        jpatchercontroller_begintransaction_command(controller, command);
    // The boxes are replaced: they are found again by their monikers.
    std::vector<t_dictionary *> monikers;
    for (t_object *box : boxes) {
        jpatchercontroller_setpatcherview(controller, pv);
        // The moniker has to be taken before the transform, while the box pointer still stands for
        // a box in the patcher.
        monikers.push_back(jpatcher_monikerforobject(x->patcher, box));
        jpatchercontroller_transformobject(controller, box, name);
    }
    jpatchercontroller_setpatcherview(controller, nullptr);
    if (several) {
        jpatchercontroller_endtransaction(controller);
        c->deselectAll(PatcherComponent::selectionBoxes);
    }
    std::vector<t_atom> now;
    for (t_dictionary *m : monikers) {
        // A moniker that no longer leads to a box is skipped: three boxes with one not found again
        // give two atoms to select.
        t_object *box = m ? jpatcher_objectformoniker(x->patcher, &m->d_obj) : nullptr;
        if (box) {
            now.emplace_back();
            atom_setobj(&now.back(), box);
        }
        if (m)
            object_free(m);
    }
    if (several)
        c->addBoxesToSelection(static_cast<long>(now.size()), now.data());
    return 0;
}

}
