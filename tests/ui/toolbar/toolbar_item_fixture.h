// Toolbar entries for tests: commands, menus and controls defined on the
// spot, the shipped icons and colours, and a control class that makes a
// plain component and answers for its caption.
#pragma once

#include "tests/ui/ui_services_fixture.h"
#include "app/interface/jmenu_records.h"
#include "app/object/zov_handlers.h"
#include "core/object/messages/dispatch.h"
#include "support/interface_colours.h"
#include "support/shipped_icons.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/attr.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/fileformat.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

namespace zov_test {

// The kernel, the toolkit, the shipped colours and the icons' file type.
inline void toolbar_suite_init()
{
    // The static's initialiser runs once per program, so several suites may call this. The icons
    // are copied before the services start, and the colours and the file type are loaded after.
    static bool started = [] {
        copy_icons_beside_program();
        ui_services_init();
        load_shipped_interface_colours();
        zov_test::register_svg_format();
        return true;
    }();
    (void)started;
}

// Only message and label must be given; the other fields default to null or 0, so a test names
// just what it cares about.
struct toolbar_command {
    const char *message;
    const char *label;
    const char *caption = nullptr;
    t_atom_long flags = 0;
    const char *icon = nullptr;
    const char *downicon = nullptr;
    const char *color = nullptr;
};

// Keeps an absent name as a null symbol, which is distinct from the symbol of an empty string.
inline t_symbol *maybe(const char *s) { return s ? gensym(s) : nullptr; }

// Registers the command first and then makes an entry that refers to it by the same message
// symbol. The entry carries only that name, so the two must match.
inline t_jtoolbaritem *command_item(const toolbar_command &c)
{
    jcommand_new(gensym(c.message), gensym(c.label), gensym("owner"), nullptr, nullptr, nullptr, nullptr, nullptr,
                 c.flags, 0, maybe(c.icon), maybe(c.downicon), maybe(c.caption), nullptr, nullptr, maybe(c.color),
                 nullptr, 0, nullptr);
    return jtoolbaritem_new(gensym(c.message));
}

inline t_jtoolbaritem *command_item(const char *message, const char *label, const char *caption)
{
    return command_item(toolbar_command{message, label, caption});
}

// A menu of the given commands, clicked through its default command.
inline t_jtoolbaritem *menu_item(const char *id, const char *defaultcommand, t_atom_long flags,
                                 const std::vector<const char *> &commands, const char *icon = nullptr)
{
    // The command names become symbol atoms in the given order. The menu's id also serves as its
    // label, and a null default command or icon is passed on as null.
    std::vector<t_atom> items(commands.size());
    for (size_t i = 0; i < commands.size(); ++i)
        atom_setsym(&items[i], gensym(commands[i]));
    jmenu_new(gensym(id), gensym(id), gensym(""), maybe(icon), nullptr, nullptr, nullptr, maybe(defaultcommand), 0,
              flags, static_cast<long>(items.size()), items.data());
    return jtoolbaritem_new(gensym(id));
}

// A toolbar definition of the given entries, under an id of its own.
inline t_jtoolbar *toolbar_definition(const char *id, const std::vector<const char *> &entries)
{
    // Entries are given by name only. This creates none of the commands, menus or controls they
    // refer to; the other helpers do that.
    std::vector<t_atom> atoms(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        atom_setsym(&atoms[i], gensym(entries[i]));
    return jtoolbar_new(gensym(id), static_cast<long>(atoms.size()), atoms.data());
}

// Length and minimum length are the caller's, and the remaining numeric settings are the same for
// every control made here. As with commands, the entry finds its control by id.
inline t_jtoolbaritem *control_item(const char *id, const char *label, const char *classname, long length,
                                    long minlength)
{
    jcontrol_new(gensym(id), gensym(label), gensym(classname), gensym("update"), gensym("owner"), length, 0, 0, 1,
                 minlength, gensym(""), nullptr, 0, gensym(""), nullptr);
    return jtoolbaritem_new(gensym(id));
}

// A control class that makes a plain component and, when told, names its
// own caption and offers caption-menu entries.
struct fake_toolbar_item {
    t_object ob;
    // The holder and control are kept as passed in and are not owned, so freeing the item leaves
    // both alone.
    void *holder;
    t_jcontrol *control;
};

// Shared by all fake items, whichever class they belong to. Nothing here resets it, so a test that
// sets a caption or menu entries, or counts frees, has to start from values it has set or noted
// itself.
struct fake_toolbar_item_state {
    const char *own_caption = nullptr;
    std::vector<const char *> menu_entries;
    std::vector<long> chosen;
    int freed = 0;
};

inline fake_toolbar_item_state &fake_item_state()
{
    // A static inside an inline function is a single object across all the source files that
    // include this header.
    static fake_toolbar_item_state state;
    return state;
}

// Holds one class pointer for each value of Menu. Both are null until register_fake_items has run.
template <bool Menu>
t_class *&fake_item_class()
{
    static t_class *c = nullptr;
    return c;
}

// The constructor receives only the holder and the control, nothing that tells which class is
// being made. The template argument carries that, so each class registers its own instantiation.
template <bool Menu>
void *fake_item_new(void *holder, t_jcontrol *control)
{
    auto *x = static_cast<fake_toolbar_item *>(object_alloc(fake_item_class<Menu>()));
    x->holder = holder;
    x->control = control;
    return x;
}
// Counts the frees so that a test can tell whether an entry released its item.
inline void fake_item_free(fake_toolbar_item *) { ++fake_item_state().freed; }
// The new component is handed over through the pointer and no copy of it is kept, so the receiver
// has to delete it.
inline void fake_item_createcomponent(fake_toolbar_item *, juce::Component **out)
{
    *out = new juce::Component("made");
}
inline void fake_item_getcaptioninfo(fake_toolbar_item *, const char **out)
{
    // Without an own caption the output is left untouched, so whatever the caller put there
    // stands.
    if (fake_item_state().own_caption)
        *out = fake_item_state().own_caption;
}
inline void fake_item_enumcaptionmenu(fake_toolbar_item *, t_symbol *, long *count, t_atom **atoms)
{
    // The array comes from sysmem_newptr and passes to the caller, who must free it with the
    // matching sysmem call. With no entries the count is 0, the pointer is null and the loop does
    // not run.
    const auto &entries = fake_item_state().menu_entries;
    *count = static_cast<long>(entries.size());
    *atoms = entries.empty() ? nullptr : static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        atom_setsym(*atoms + i, gensym(entries[i]));
}
// Keeps the chosen indexes in the order they arrive, so a test can check both which entry was
// picked and how often.
inline void fake_item_captionmenu(fake_toolbar_item *, long index) { fake_item_state().chosen.push_back(index); }

// "toolbartestitem" makes its component and may name its caption;
// "toolbartestmenuitem" also offers a caption menu.
inline void register_fake_items()
{
    static bool done = [] {
        // The first pass builds the plain class and the second the one with a menu. They share
        // everything but the constructor and the two caption menu methods.
        for (const bool menu : {false, true}) {
            t_class *k = class_new(menu ? "toolbartestmenuitem" : "toolbartestitem",
                                   menu ? fn_cast<method>(fake_item_new<true>) : fn_cast<method>(fake_item_new<false>),
                                   fn_cast<method>(fake_item_free),
                                   sizeof(fake_toolbar_item), nullptr, ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(fake_item_createcomponent), "createcomponent", ATOM_PRIVATE, 0);
            class_addmethod(k, fn_cast<method>(fake_item_getcaptioninfo), "getcaptioninfo", ATOM_PRIVATE, 0);
            if (menu) {
                class_addmethod(k, fn_cast<method>(fake_item_enumcaptionmenu), "enumcaptionmenu", ATOM_PRIVATE, 0);
                class_addmethod(k, fn_cast<method>(fake_item_captionmenu), "captionmenu", ATOM_PRIVATE, 0);
            }
            // Once registered, the class is also stored in the slot that fake_item_new allocates
            // from. Without that, creating an item would start from a null class.
            class_register(_sym_nobox, k);
            (menu ? fake_item_class<true>() : fake_item_class<false>()) = k;
        }
        return true;
    }();
    (void)done;
}

// A patcher view as toolbar entries see one: its frame's patcher component,
// its window (itself), a caption owner, and the messages entries send it.
struct toolbar_view {
    t_object ob;
    char toolbarvisible;
    t_symbol *toolbarid;
    t_object *captionowner;
    // Points to the header of the fake patcher and is what the patcher attribute returns. The
    // component further down is a separate thing, reached through the patchercomponent message.
    t_object *patcher_object;
    t_object *owner;
    juce::Component *patcher;
    // From here to overpaint_enabled the fields are records: the methods below write them when an
    // entry calls, and tests read them.
    int updates;
    t_symbol *updated;
    int overpaints;
    long overpaint_active, overpaint_enabled;
    double zoomfactor;
};

inline void toolbar_view_patchercomponent(toolbar_view *x, juce::Component **out) { *out = x->patcher; }
inline void *toolbar_view_self(toolbar_view *x) { return x; }
// As a patcher view answers: the window written through the pointer.
inline void toolbar_view_getwind(toolbar_view *x, t_object **out)
{
    // A null pointer is accepted and nothing is written.
    if (out)
        *out = reinterpret_cast<t_object *>(x);
}
// Entries the view keeps out of this kind of patcher (pass 0) and hides now (pass 1).
struct toolbar_view_rules {
    std::vector<t_symbol *> ineligible, hidden;
};
inline toolbar_view_rules &view_rules()
{
    // One set of rules for all views in the program. Names added by a test stay until they are
    // removed, so they can affect later tests.
    static toolbar_view_rules rules;
    return rules;
}
// Answers 1 unless the name is in the list for that pass. A name only in the hidden list gives 1
// on pass 0 and 0 on pass 1; any other nonzero pass also reads the hidden list.
inline void *toolbar_view_visible(toolbar_view *, t_symbol *name, long pass)
{
    const auto &list = pass ? view_rules().hidden : view_rules().ineligible;
    return reinterpret_cast<void *>(std::find(list.begin(), list.end(), name) == list.end() ? 1 : 0);
}
// Keeps a running count but only the latest command, so a test of several updates must look at the
// symbol in between.
inline void toolbar_view_updatecommand(toolbar_view *x, t_symbol *command)
{
    ++x->updates;
    x->updated = command;
}
// Draws nothing. It notes that it was called and with which active and enabled flags, which is all
// a test can check here.
inline void toolbar_view_paintovericon(toolbar_view *x, t_symbol *, long active, long enabled, juce::Graphics *,
                                       long, long)
{
    ++x->overpaints;
    x->overpaint_active = active;
    x->overpaint_enabled = enabled;
}

inline t_class *toolbar_view_class()
{
    static t_class *c = [] {
        // Each attribute reads and writes the struct at a fixed offset, so its type name must fit
        // the field: "char" for a char, "float64" for a double. Changing a field's type means
        // changing both.
        t_class *k = class_new("toolbartestview", nullptr, nullptr, sizeof(toolbar_view), nullptr, 0);
        class_addattr(k, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(toolbar_view, toolbarvisible)));
        class_addattr(k, attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(toolbar_view, toolbarid)));
        class_addattr(k, attr_offset_new("captionowner", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(toolbar_view, captionowner)));
        class_addattr(k, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(toolbar_view, patcher_object)));
        class_addattr(k, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(toolbar_view, owner)));
        class_addattr(k, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                         offsetof(toolbar_view, zoomfactor)));
        class_addmethod(k, fn_cast<method>(toolbar_view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(toolbar_view_getwind), "getwind", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(toolbar_view_visible), "toolbarcommandvisible", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(toolbar_view_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(toolbar_view_paintovericon), "paintovericon", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A patcher as toolbars see one: its saved pins, its name space, and the
// toolbar changes sent to it.
struct toolbar_patcher {
    t_object ob;
    char pins[4]; // bottom, top, left, right
    char unpinned_mask;
    t_symbol *classnamespace;
    // A pointer, because object_alloc hands out raw memory and runs no C++ constructor. The vector
    // is therefore created and deleted by hand.
    std::vector<std::pair<std::string, t_symbol *>> *sent;
};
// Exclusions and inclusions go into one list, tagged by kind, so the order between them is kept as
// well.
inline void toolbar_patcher_exclude(toolbar_patcher *x, t_symbol *s) { x->sent->emplace_back("exclude", s); }
inline void toolbar_patcher_include(toolbar_patcher *x, t_symbol *s) { x->sent->emplace_back("include", s); }

inline toolbar_patcher *toolbar_patcher_new()
{
    static t_class *c = [] {
        t_class *k = class_new("toolbartestpatcher", nullptr, nullptr, sizeof(toolbar_patcher), nullptr, 0);
        // The order must match the pins array, because name i is tied to the byte at pins + i:
        // "lefttoolbarpinned", i = 2, reads pins[2].
        const char *pins[] = {"bottomtoolbarpinned", "toptoolbarpinned", "lefttoolbarpinned", "righttoolbarpinned"};
        for (int i = 0; i < 4; ++i)
            class_addattr(k, attr_offset_new(pins[i], gensym("char"), 0, nullptr, nullptr,
                                             offsetof(toolbar_patcher, pins) + i));
        class_addattr(k, attr_offset_new("toolbars_unpinned_last_save", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(toolbar_patcher, unpinned_mask)));
        class_addattr(k, attr_offset_new("classnamespace", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(toolbar_patcher, classnamespace)));
        class_addmethod(k, fn_cast<method>(toolbar_patcher_exclude), "excludetoolbaritem", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(toolbar_patcher_include), "includetoolbaritem", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<toolbar_patcher *>(object_alloc(c));
    std::fill(std::begin(x->pins), std::end(x->pins), 0);
    x->unpinned_mask = 0;
    x->classnamespace = gensym("box");
    x->sent = new std::vector<std::pair<std::string, t_symbol *>>;
    return x;
}
inline void toolbar_patcher_free(toolbar_patcher *x)
{
    // The vector goes first, while the object holding its pointer still exists. The class has no
    // free method that would do this.
    delete x->sent;
    object_free(x);
}

// A frame around a fake view of a fake patcher, with its four toolbars
// showing the toolbar id (a toolbar or a group).
class toolbar_frame {
public:
    explicit toolbar_frame(const char *toolbarid = "", std::function<void(toolbar_patcher &)> setup = {})
    {
        patcher_record = toolbar_patcher_new();
        // Setup runs before the view and the frame are made, so pins or a name space changed there
        // are already in place when the toolbars are built.
        if (setup)
            setup(*patcher_record);
        view = static_cast<toolbar_view *>(object_alloc(toolbar_view_class()));
        view->toolbarvisible = 1;
        view->patcher_object = &patcher_record->ob;
        view->toolbarid = gensym(toolbarid);
        view->zoomfactor = 1.0;
        // The view keeps the address of this object's own member, which stays valid because the
        // view is freed in the destructor, before the members go.
        view->patcher = &patcher;
        // Created last, since it receives the view and every field assigned above has to be filled
        // in by then.
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 400, 300);
    }
    ~toolbar_frame()
    {
        // Taken down in the reverse order of construction: the frame while its view still exists,
        // then the view, and last the patcher that the view points to.
        frame.reset();
        object_free(view);
        toolbar_patcher_free(patcher_record);
    }
    // Dereferences the result without a check, so the frame must have a toolbar at that position.
    PatcherToolbarComponent &toolbar(PatcherToolbarComponent::Position p) { return *frame->getToolbar(p); }

    juce::Component patcher;
    // This and the view are raw pointers to kernel objects, released by the destructor and not by
    // a smart pointer.
    toolbar_patcher *patcher_record = nullptr;
    toolbar_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

}
