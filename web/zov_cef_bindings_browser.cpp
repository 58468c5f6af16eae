/*
 * Carries out the messages a page sends and delivers the application's messages to the page. The
 * query handler sees each message first; what it declines is matched by name and ends in a reply,
 * a call on the client's delegate or its owner, or a change of state. Two things last between
 * messages: the inlet bindings, which OnAnything looks up, and the theme callback, which is read
 * through the public class. That class only forwards to Impl, where the work is done.
 */
#include "web/zov_cef_bindings_browser.h"

#include "app/platform/file_panels.h"
#include "app/themes/themes.h"
#include "core/object/interfaces/zov_core_init.h"
#include "web/cef_conversions.h"
#include "web/zov_api_browser_handler.h"
#include "web/zov_cef_client.h"
#include "web/zov_cef_file_items.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/jdialog.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifndef ZOV_REVISION
// Used in the version text when the build defines no revision.
#define ZOV_REVISION "unknown"
#endif

// The application's dialog and themes, when the program has them.
#pragma weak jdialog_choosefilesandfolders
#pragma weak jcolor_create_current_theme_dictionary

namespace {

constexpr uint32_t k_folder_type = 0x666f6c64; // 'fold'

void *as_arg(long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

// Slot 0 holds the callback id and slot 1 the remove flag; slot 2 is left for the caller to fill.
// Replies to a request pass true, while bound inlets, whose id is used again for later messages,
// pass false.
CefRefPtr<CefProcessMessage> callback_message(int32_t id, bool remove)
{
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("zov_v8_callback");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    args->SetSize(3);
    args->SetInt(0, id);
    args->SetBool(1, remove);
    return message;
}

std::string version_text()
{
    char text[256];
    // A text longer than 255 characters is cut to fit, with its terminator.
    std::snprintf(text, sizeof text, "Version %s (%s) (x64 linux)", zov_core_version_text(), ZOV_REVISION);
    return text;
}

// "[ item, item ]" of what the user chose; "[  ]" when cancelled.
std::string chosen_items_text()
{
    std::string text = "[ ";
    t_object *chosen = nullptr;
    // The dialog is a weak symbol, null when the program does not link it, so its address is
    // tested before the call.
    if (jdialog_choosefilesandfolders && jdialog_choosefilesandfolders(&chosen, 0) == 0 && chosen) {
        auto *list = reinterpret_cast<t_linklist *>(chosen);
        bool written = false;
        const long n = linklist_getsize(list);
        for (long i = 0; i < n; ++i) {
            const auto *item = static_cast<const t_panel_item *>(linklist_getindex(list, i));
            // Items without a path, and below those whose full name cannot be built, are left out
            // without ending the loop.
            if (!item || item->path == 0)
                continue;
            char full[MAX_PATH_CHARS] = "";
            if (path_topathname(item->path, item->name, full) != 0)
                continue;
            // Depends on what was written, not on i: if the first of three items is skipped, the
            // text still starts with the second and has one comma.
            if (written)
                text += ", ";
            text += zov_cef_file_item_text(item->type == k_folder_type, full);
            written = true;
        }
    }
    // Outside the block above, so that an object handed back along with a failure is freed too.
    if (chosen)
        object_free(chosen);
    return text + " ]";
}

}

struct ZovCefJSBindingsBrowserProcess::Impl {
    explicit Impl(ZovCefClient *c) : client(c), queryHandler(c) {}

    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_process_id_t source,
                                  CefRefPtr<CefProcessMessage> message)
    {
        if (!message)
            return false;
        // A query has been answered in full by now and must not reach the names below.
        if (queryHandler.OnProcessMessageReceived(browser, frame, source, message))
            return true;
        const CefString name = message->GetName();
        const CefRefPtr<CefListValue> args = message->GetArgumentList();
        const size_t n = args->GetSize();
        // This name and the next three return true even when their arguments are malformed and
        // nothing was done.
        if (name == "zov_getDict_call") {
            getDict(browser, args);
            return true;
        }
        if (name == "zov_setDict_call") {
            setDict(args);
            return true;
        }
        if (name == "zov_outlet_call") {
            outlet(args);
            return true;
        }
        if (name == "zov_bindInlet_call") {
            // Argument 1 is the inlet's name and argument 0 the callback id. Binding a name again
            // replaces its id.
            if (n >= 2)
                boundInlets[args->GetString(1)] = args->GetInt(0);
            return true;
        }
        // The branches from here on all run into the final return false, so that result does not
        // tell the caller that the message was ignored.
        if (name == "zov_getZovVersion_call" && n >= 1) {
            replyString(browser, args, version_text());
        } else if (name == "zov_getDraggedFiles_call" && n == 1) {
            replyString(browser, args, client->GetDraggedFiles());
        } else if (name == "zov_getDroppedFiles_call" && n == 1) {
            // The reply has to be built before the clearing, which empties what it reads. The
            // dragged files request above leaves them in place.
            replyString(browser, args, client->GetDraggedFiles());
            client->ClearDraggedFiles();
        } else if ((name == "zov_openFileDialog_call" || name == "zov_openFolderDialog_call") && n >= 1) {
            // Both names open the same chooser, which offers files and folders together.
            replyString(browser, args, chosen_items_text());
        } else if (name == "zov_v8_message_return_value") {
            returnValue(args);
        } else if (name == "zov_send_call" || name == "zov_onCodeChange_call") {
            if (n >= 1)
                toOwner(args);
        } else if (name == "zov_getTheme_call" && n == 1) {
            SendCurrentTheme(browser, args->GetInt(0), true);
        } else if (name == "zov_onThemeChange_call") {
            onThemeChange(browser, args);
        }
        return false;
    }

    // Reply to the request whose callback id is argument 0.
    void reply(const CefRefPtr<CefBrowser> &browser, const CefRefPtr<CefListValue> &request,
               const CefRefPtr<CefValue> &answer)
    {
        // Reads the id from argument 0, so callers must have made sure that the request has one.
        CefRefPtr<CefProcessMessage> message = callback_message(request->GetInt(0), true);
        message->GetArgumentList()->SetValue(2, answer);
        DoSendProcessMessage(browser, PID_RENDERER, message);
    }

    void replyString(const CefRefPtr<CefBrowser> &browser, const CefRefPtr<CefListValue> &request, const CefString &text)
    {
        CefRefPtr<CefValue> answer = CefValue::Create();
        answer->SetString(text);
        reply(browser, request, answer);
    }

    // An unknown name is answered with an empty dictionary.
    void getDict(const CefRefPtr<CefBrowser> &browser, const CefRefPtr<CefListValue> &args)
    {
        // A malformed request gets no reply at all, unlike an unknown name.
        if (args->GetSize() < 2 || args->GetType(0) != VTYPE_INT || args->GetType(1) != VTYPE_STRING)
            return;
        CefRefPtr<CefDictionaryValue> content = CefDictionaryValue::Create();
        if (t_dictionary *d = dictobj_findregistered_retain(gensym(args->GetString(1).c_str()))) {
            SetDictionaryFromZovDictionary(d, content);
            dictobj_release(d);
        }
        CefRefPtr<CefValue> answer = CefValue::Create();
        answer->SetDictionary(content);
        reply(browser, args, answer);
    }

    // Only a registered dictionary changes; a new name makes none.
    void setDict(const CefRefPtr<CefListValue> &args)
    {
        if (args->GetSize() < 2 || args->GetType(1) != VTYPE_DICTIONARY)
            return;
        // Nothing goes back to the page here, whereas the setDict query answers with the resulting
        // content.
        if (t_dictionary *d = dictobj_findregistered_retain(gensym(args->GetString(0).c_str()))) {
            SetZovDictionaryFromDictionary(args->GetDictionary(1), d);
            dictobj_release(d);
        }
    }

    void outlet(const CefRefPtr<CefListValue> &args)
    {
        if (args->GetSize() < 1)
            return;
        long count = 0;
        t_atom *atoms = nullptr;
        // Offset 0 takes the whole list, since this message carries no callback id.
        SetAtomsFromListOffset(args, 0, &count, &atoms);
        t_object *delegate = client->GetClientDelegate();
        if (delegate && atoms)
            object_method_imp(delegate, gensym("v8_outlet"), as_arg(count), atoms, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr);
        if (atoms)
            FreeAtomsAndObjectsInAtoms(count, atoms);
    }

    t_object *owner() const
    {
        // Looked up for each message, so a changed delegate or owner takes effect at once. Null
        // when there is no delegate.
        t_object *delegate = client->GetClientDelegate();
        return delegate ? object_attr_getobj(delegate, gensym("owner")) : nullptr;
    }

    // A page function's result goes to the owner of the view.
    void returnValue(const CefRefPtr<CefListValue> &args)
    {
        if (args->GetSize() < 2 || args->GetType(0) != VTYPE_INT)
            return;
        long count = 0;
        t_atom *atoms = nullptr;
        // Offset 1 leaves out the id, which travels as its own argument: for 7, "a", 2 the owner
        // gets retval with 7, a count of 2 and the atoms "a" and 2.
        SetAtomsFromListOffset(args, 1, &count, &atoms);
        if (atoms)
            if (t_object *o = owner())
                object_method_imp(o, gensym("retval"), as_arg(args->GetInt(0)), as_arg(count), atoms, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
        // Kept apart from the dispatch so that the atoms are freed even when there is no owner.
        if (atoms)
            FreeAtomsAndObjectsInAtoms(count, atoms);
    }

    void toOwner(const CefRefPtr<CefListValue> &args)
    {
        long count = 0;
        t_atom *atoms = nullptr;
        // Converts every argument, the first included, so the owner sees the list just as the page
        // sent it.
        SetAtomsFromList(args, &count, &atoms);
        if (atoms)
            if (t_object *o = owner())
                object_method_imp(o, gensym("send"), as_arg(count), atoms, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr);
        if (atoms)
            FreeAtomsAndObjectsInAtoms(count, atoms);
    }

    // A new registration replaces the old one, which the page then drops.
    void onThemeChange(const CefRefPtr<CefBrowser> &browser, const CefRefPtr<CefListValue> &args)
    {
        // The old id must be sent before it is overwritten below. With 5 registered, a call with 9
        // drops 5 and keeps 9; a call without arguments then drops 9 and registers nothing.
        if (themeChangeRegistered) {
            CefRefPtr<CefProcessMessage> drop = CefProcessMessage::Create("zov_remove_v8_callback");
            drop->GetArgumentList()->SetSize(1);
            drop->GetArgumentList()->SetInt(0, themeChangeCallbackId);
            DoSendProcessMessage(browser, PID_RENDERER, drop);
        }
        themeChangeRegistered = args->GetSize() >= 1;
        if (themeChangeRegistered)
            themeChangeCallbackId = args->GetInt(0);
    }

    void SendCurrentTheme(const CefRefPtr<CefBrowser> &browser, int32_t callbackId, bool remove)
    {
        CefRefPtr<CefProcessMessage> message = callback_message(callbackId, remove);
        CefRefPtr<CefDictionaryValue> theme = CefDictionaryValue::Create();
        // The theme function is weak as well. If it is absent or returns null, the page still gets
        // its callback, with an empty dictionary.
        if (t_dictionary *d = jcolor_create_current_theme_dictionary ? jcolor_create_current_theme_dictionary(2) : nullptr) {
            SetDictionaryFromZovDictionary(d, theme);
            // The dictionary was created for this call, not taken from the registry, so it is
            // freed rather than released.
            object_free(d);
        }
        message->GetArgumentList()->SetDictionary(2, theme);
        DoSendProcessMessage(browser, PID_RENDERER, message);
    }

    void OnAnything(t_symbol *selector, long argc, t_atom *argv)
    {
        CefRefPtr<CefBrowser> browser = client->GetBrowser();
        // Without a browser the message is dropped, not kept for later.
        if (!browser)
            return;
        const std::string name = selector && selector->s_name ? selector->s_name : "";
        // A negative count must become 0 here, because the conversions to size_t below would turn
        // it into a huge size.
        if (argc < 0 || !argv)
            argc = 0;
        // The bound callback gets the atoms as they came.
        if (auto it = boundInlets.find(name); it != boundInlets.end()) {
            CefRefPtr<CefProcessMessage> message = callback_message(it->second, false);
            // Two extra slots for the id and the flag: three atoms make a size of 5 and fill slots
            // 2 to 4.
            message->GetArgumentList()->SetSize(static_cast<size_t>(argc) + 2);
            SetListFromAtoms(argc, argv, message->GetArgumentList(), 2);
            DoSendProcessMessage(browser, PID_RENDERER, message);
        }
        // The page's handlers get registered dictionaries as dictionaries.
        std::vector<t_atom> copy;
        // The references taken in the loop, kept so that exactly these can be released at the end.
        std::vector<t_dictionary *> taken;
        copy.reserve(static_cast<size_t>(argc));
        for (long i = 0; i < argc; ++i) {
            const t_atom *a = argv + i;
            // The bound check comes first because a + 1 is read afterwards; the word "dictionary"
            // as the last atom is passed on as a plain symbol.
            if (i + 1 < argc && atom_gettype(a) == ATOM_SYMBOL && atom_getsym(a) == _sym_dictionary
                && atom_gettype(a + 1) == ATOM_SYMBOL) {
                // A name that is not registered falls through, and the word and the name are then
                // both copied as they came.
                if (t_dictionary *d = dictobj_findregistered_retain(atom_getsym(a + 1))) {
                    t_atom held;
                    atom_setobj(&held, d);
                    copy.push_back(held);
                    taken.push_back(d);
                    // Skips the name as well, since one object replaces two atoms: 1, dictionary,
                    // foo, 4 becomes 1, the object, 4.
                    ++i;
                    continue;
                }
            }
            copy.push_back(*a);
        }
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("OnAnything");
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        args->SetSize(copy.size() + 1);
        args->SetString(0, name);
        // The copied atoms point at the retained dictionaries, so the list has to be filled before
        // those are released.
        SetListFromAtoms(static_cast<long>(copy.size()), copy.data(), args, 1);
        DoSendProcessMessage(browser, PID_RENDERER, message);
        // Only the references taken here go; objects that came with the
        // message stay the sender's.
        for (t_dictionary *d : taken)
            dictobj_release(d);
    }

    // Not owned. Its browser and delegate are asked for at each use and may be null.
    ZovCefClient *client;
    int32_t themeChangeCallbackId = 0;
    // The id above counts only while this is true; it keeps its last value after the registration
    // ends.
    bool themeChangeRegistered = false;
    ZovAPIBrowserProcessMessageHandler queryHandler;
    // Inlet name to callback id. Entries are added or replaced by the page's bind messages and
    // last as long as this object.
    std::map<std::string, int32_t> boundInlets;
};

ZovCefJSBindingsBrowserProcess::ZovCefJSBindingsBrowserProcess(ZovCefClient *client)
    : m_impl(std::make_unique<Impl>(client))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header does
// not have.
ZovCefJSBindingsBrowserProcess::~ZovCefJSBindingsBrowserProcess() = default;

bool ZovCefJSBindingsBrowserProcess::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                              cef_process_id_t source,
                                                              CefRefPtr<CefProcessMessage> message)
{
    return m_impl->OnProcessMessageReceived(browser, frame, source, message);
}

void ZovCefJSBindingsBrowserProcess::OnAnything(t_symbol *selector, long argc, t_atom *argv)
{
    m_impl->OnAnything(selector, argc, argv);
}

// Leaves the stored registration alone: the caller chooses the callback id and whether the page
// should drop it afterwards.
void ZovCefJSBindingsBrowserProcess::SendCurrentTheme(CefRefPtr<CefBrowser> browser, int32_t callbackId, bool remove)
{
    m_impl->SendCurrentTheme(browser, callbackId, remove);
}

bool ZovCefJSBindingsBrowserProcess::ThemeChangeRegistered() const noexcept
{
    return m_impl->themeChangeRegistered;
}

// Meaningful only while ThemeChangeRegistered returns true.
int32_t ZovCefJSBindingsBrowserProcess::ThemeChangeCallbackId() const noexcept
{
    return m_impl->themeChangeCallbackId;
}
