// The port menus of the MIDI boxes in the editor: a double click pops up
// the ports of the box's direction, the context menu lists them, and the
// choice becomes the box's port, none, or all devices.
#include "audio/midi/midicommon_ui.h"

#include "audio/midi/midicommon.h"
#include "core/object/classes/class_stubs.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/jinput.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

// The popup and the mouse come with the toolkit, which some programs leave out.
#pragma weak jpopupmenu_create
#pragma weak jpopupmenu_destroy
#pragma weak jpopupmenu_additem
#pragma weak jpopupmenu_addseparator
#pragma weak jpopupmenu_popup
#pragma weak jmouse_getposition_global

namespace {

// Item ids of the popup; port items follow from kFirstPort by position.
enum : int { kNoneItem = 1, kAllItem = 2, kFirstPort = 3 };
constexpr double kItemHeight = 12;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The visible ports of one direction, in list order.
std::vector<t_midiportinfo *> listed_ports(long input)
{
    t_midiportinfo **ports = nullptr;
    const long n = sysmidi_getindexedports(input, &ports);
    std::vector<t_midiportinfo *> out(ports, ports + (ports && n > 0 ? n : 0));
    sysmem_freeptr(ports);
    return out;
}

std::string port_text(const t_midiportinfo *p)
{
    std::string text = p->name ? p->name->s_name : "";
    if (!p->enabled)
        text += " (disabled)";
    return text;
}

const char *all_devices_text(t_symbol *classname)
{
    return str_tr(classname == S("sysexin") || classname == S("xmidiin") ? "All Devices" : "All Devices by Channel");
}

long portdialog(t_symbol *classname, long flags, t_midiportinfo **port, long input)
{
    if (!port || !sysmidi_getinstance() || !jpopupmenu_create)
        return 0;
    const std::vector<t_midiportinfo *> ports = listed_ports(input);
    if (ports.empty())
        return 0;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return 0;
    const bool all = input && !(flags & SYSMIDI_PORTMENU_SINGLEPORT);
    long index = -1;
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i] == *port)
            index = static_cast<long>(i);
    int checked = 0;
    if (index >= 0)
        checked = kFirstPort + static_cast<int>(index);
    else if (all && (flags & (SYSMIDI_PORTMENU_NONE | SYSMIDI_PORTMENU_NONECURRENT)) !=
                        (SYSMIDI_PORTMENU_NONE | SYSMIDI_PORTMENU_NONECURRENT))
        checked = kAllItem;
    else
        checked = (flags & SYSMIDI_PORTMENU_NONE) ? kNoneItem : kFirstPort;
    if (flags & SYSMIDI_PORTMENU_NONE) {
        jpopupmenu_additem(menu, kNoneItem, "None", nullptr, checked == kNoneItem, 0, nullptr);
        jpopupmenu_addseparator(menu);
    }
    if (all) {
        jpopupmenu_additem(menu, kAllItem, all_devices_text(classname), nullptr, checked == kAllItem, 0, nullptr);
        jpopupmenu_addseparator(menu);
    }
    // Ids, not records: a device may go while the menu is up.
    std::vector<t_atom_long> ids;
    for (size_t i = 0; i < ports.size(); ++i) {
        const int id = kFirstPort + static_cast<int>(i);
        jpopupmenu_additem(menu, id, port_text(ports[i]).c_str(), nullptr, checked == id, 0, nullptr);
        ids.push_back(ports[i]->id);
    }
    int mx = 0, my = 0;
    if (jmouse_getposition_global)
        jmouse_getposition_global(&mx, &my);
    double shift = 0;
    if (flags & SYSMIDI_PORTMENU_SINGLEPORT)
        shift = index >= 0 ? kItemHeight * static_cast<double>(index) : -kItemHeight;
    else if (index >= 0)
        shift = kItemHeight * static_cast<double>(index + 1);
    const int chosen = jpopupmenu_popup(menu, t_pt{mx - 50.0, my - shift}, checked);
    jpopupmenu_destroy(menu);
    if (chosen == kNoneItem) {
        *port = nullptr;
        return -1;
    }
    if (chosen == kAllItem) {
        *port = nullptr;
        return 1;
    }
    const long position = chosen - kFirstPort;
    if (chosen <= 0 || position >= static_cast<long>(ids.size()))
        return 0;
    t_midiportinfo *p = sysmidi_idtoport(ids[static_cast<size_t>(position)], input);
    if (!p)
        return 0;
    *port = p;
    return 1;
}

// Without a port the box listens to all devices (inputs) or picks the port
// by channel (outputs); cleared, it has none.
bool all_devices(const t_midicommon *x)
{
    return x->m_mode != 0;
}

void set_all_devices(t_midicommon *x, bool on)
{
    x->m_mode = static_cast<signed char>(on ? (x->m_input ? 1 : -1) : 0);
}

void clear_port(t_midicommon *x)
{
    x->m_port = nullptr;
    x->m_chosenport = 0;
    x->m_abbrev = 0;
}

long menu_flags(const t_midicommon *x)
{
    long flags = SYSMIDI_PORTMENU_NONE;
    if (x->m_raw)
        flags |= SYSMIDI_PORTMENU_SINGLEPORT;
    if (!x->m_port && !all_devices(x))
        flags |= SYSMIDI_PORTMENU_NONECURRENT;
    return flags;
}

void midicommon_dblclick(t_midicommon *x)
{
    if (x->m_pluginterface)
        return;
    t_midiportinfo *port = x->m_port;
    t_symbol *classname = object_classname(x);
    const long result = x->m_input ? sysmidi_inputdialog(classname, menu_flags(x), &port)
                                   : sysmidi_outputdialog(classname, menu_flags(x), &port);
    if (result == 0)
        return;
    if (port) {
        x->m_port = port;
        x->m_chosenport = port->id + 1;
        x->m_abbrev = port->abbrev;
        set_all_devices(x, false);
    } else {
        clear_port(x);
        set_all_devices(x, !x->m_raw && result == 1);
    }
    object_attr_touch(x, S("name"));
}

void midicommon_enumerate(t_midicommon *x, long *count, t_atom **items)
{
    if (!count || !items)
        return;
    *count = 0;
    *items = nullptr;
    if (!x->m_pluginterface)
        sysmidi_listportitems(menu_flags(x), x->m_port, x->m_input, count, items);
}

// i counts the items of the enumerated list, its leading separator first.
t_atom_long midicommon_itemchosen(t_midicommon *x, t_atom_long i)
{
    if (x->m_pluginterface)
        return 0;
    if (i == 1 || (!x->m_raw && i == 3)) {
        clear_port(x);
        set_all_devices(x, i != 1);
    }
    const t_atom_long position = i - (x->m_raw ? 3 : 5);
    t_midiportinfo *p = position >= 0 ? sysmidi_indextoport(static_cast<long>(position), x->m_input) : nullptr;
    x->m_port = p;
    x->m_chosenport = p ? p->id + 1 : 0;
    // The letter of the port chosen before would bring it back on the next port change.
    if (p)
        x->m_abbrev = 0;
    // As after a double click: views, the inspector and the patcher follow.
    object_attr_touch(x, S("name"));
    return x->m_chosenport;
}

std::string marked(const char *text, bool current)
{
    return std::string(current ? "!" : "") + text;
}

void add_ui_methods(t_class *c)
{
    class_addmethod(c, fn_cast<method>(midicommon_dblclick), "dblclick", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(midicommon_enumerate), "objectspecific_enumerate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(midicommon_itemchosen), "objectspecific_itemchosen", ATOM_PRIVATE, 0);
}

}

extern "C" {

long sysmidi_inputdialog(t_symbol *classname, long flags, t_midiportinfo **port)
{
    return portdialog(classname, flags, port, 1);
}

long sysmidi_outputdialog(t_symbol *classname, long flags, t_midiportinfo **port)
{
    return portdialog(classname, flags, port, 0);
}

void sysmidi_listportitems(long flags, t_midiportinfo *current, long input, long *count, t_atom **names)
{
    if (!count || !names)
        return;
    *count = 0;
    *names = nullptr;
    std::vector<std::string> items{"-"};
    if (flags & SYSMIDI_PORTMENU_NONE) {
        items.push_back(marked(str_tr("None"), flags & SYSMIDI_PORTMENU_NONECURRENT));
        items.emplace_back("-");
    }
    if (!(flags & SYSMIDI_PORTMENU_SINGLEPORT)) {
        items.push_back(marked(str_tr("All Devices by Channel"), !current && !(flags & SYSMIDI_PORTMENU_NONECURRENT)));
        items.emplace_back("-");
    }
    for (t_midiportinfo *p : listed_ports(input))
        items.push_back(marked(port_text(p).c_str(), p == current));
    *names = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(items.size() * sizeof(t_atom))));
    if (!*names)
        return;
    for (size_t i = 0; i < items.size(); ++i)
        atom_setsym(*names + i, S(items[i].c_str()));
    *count = static_cast<long>(items.size());
}

void midicommon_ui_initclass(const char *classname)
{
    if (!classname)
        return;
    // A class whose set-up waits gets them when it is set up.
    if (class_setup_waiting(S("box"), S(classname))) {
        static std::mutex lock;
        static std::set<std::string> hooked;
        std::lock_guard<std::mutex> hold(lock);
        if (hooked.insert(classname).second)
            register_class_registration_hook(classname, add_ui_methods);
        // Set up meanwhile on another thread: adding them again replaces them.
        if (class_setup_waiting(S("box"), S(classname)))
            return;
    }
    if (t_class *c = class_findbyname(S("box"), S(classname)))
        add_ui_methods(c);
}

}
