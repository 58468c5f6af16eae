/*
 * Answers a page's queries by finding the request name in a table of functions and sending back
 * the query's id, a success flag and a value. Outlet values go to the client's delegate, console
 * requests are posted as text, and both dictionary requests end in dictionary_result, which also
 * gives up the dictionary reference they took. An operation that sets no result is answered with
 * null, and an unknown request with failure and null.
 */
#include "web/zov_api_browser_handler.h"

#include "web/cef_conversions.h"
#include "web/zov_cef_client.h"
#include "zov/dataobj.h"
#include "zov/dispatch.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace {

void *as_arg(long v)
{
    // Goes through a pointer-sized integer so that a number can travel in a pointer argument of
    // object_method_imp.
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

bool outlet(ZovCefClient *client, const CefRefPtr<CefListValue> &list, const CefRefPtr<CefValue> &,
            CefRefPtr<CefValue> &)
{
    if (!list || list->GetSize() == 0)
        return false;
    long count = 0;
    t_atom *atoms = nullptr;
    SetAtomsFromListOffset(list, 0, &count, &atoms);
    // Dictionaries leave the box by name, as every message carries them.
    ReplaceObjectsWithNamedReferences(&count, &atoms);
    t_object *delegate = client ? client->GetClientDelegate() : nullptr;
    // Without a delegate the values go nowhere, yet the atoms are still freed and the query still
    // succeeds.
    if (delegate && atoms)
        object_method_imp(delegate, gensym("v8_outlet"), as_arg(count), atoms, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr);
    // Freed as soon as the dispatch returns, so the delegate has the atoms only for the length of
    // the call.
    if (atoms)
        FreeAtomsAndObjectsInAtoms(count, atoms);
    return true;
}

// One element stands alone; several are shown as the list they are.
std::string console_text(const CefRefPtr<CefListValue> &list, const CefRefPtr<CefValue> &sent)
{
    if (!list)
        return CefValueToString(sent);
    // Only a size of exactly one is unwrapped; an empty list is shown as a list too.
    if (list->GetSize() == 1)
        return CefValueToString(list->GetValue(0));
    return CefListValueToString(list);
}

// The page's text is posted as it stands, never read as a format.
bool post(ZovCefClient *, const CefRefPtr<CefListValue> &list, const CefRefPtr<CefValue> &sent, CefRefPtr<CefValue> &)
{
    object_post(nullptr, "%s", console_text(list, sent).c_str());
    return true;
}

bool error(ZovCefClient *, const CefRefPtr<CefListValue> &list, const CefRefPtr<CefValue> &sent, CefRefPtr<CefValue> &)
{
    object_error(nullptr, "%s", console_text(list, sent).c_str());
    return true;
}

bool warning(ZovCefClient *, const CefRefPtr<CefListValue> &list, const CefRefPtr<CefValue> &sent,
             CefRefPtr<CefValue> &)
{
    warn("%s", console_text(list, sent).c_str());
    return true;
}

// The named dictionary's content, or the text that says it is not there.
bool dictionary_result(const CefString &name, t_dictionary *d, CefRefPtr<CefValue> &result)
{
    // Takes over the caller's reference to d. Null means that no dictionary is registered under
    // the name, and then there is nothing to release.
    if (!d) {
        result->SetString("unknown dictionary " + name);
        return false;
    }
    CefRefPtr<CefDictionaryValue> content = CefDictionaryValue::Create();
    // Must come before the release, while the reference still holds the dictionary.
    SetDictionaryFromZovDictionary(d, content);
    dictobj_release(d);
    result->SetDictionary(content);
    return true;
}

bool getDict(ZovCefClient *, const CefRefPtr<CefListValue> &list, const CefRefPtr<CefValue> &, CefRefPtr<CefValue> &result)
{
    // Created first because both the error text and the content are written into it.
    result = CefValue::Create();
    if (!list || list->GetSize() == 0 || list->GetType(0) != VTYPE_STRING) {
        result->SetString("getDict: bad argument");
        return false;
    }
    const CefString name = list->GetString(0);
    return dictionary_result(name, dictobj_findregistered_retain(gensym(name.c_str())), result);
}

bool setDict(ZovCefClient *, const CefRefPtr<CefListValue> &list, const CefRefPtr<CefValue> &, CefRefPtr<CefValue> &result)
{
    result = CefValue::Create();
    // The size is tested first, so the type of argument 1 is asked for only when there is one.
    if (!list || list->GetSize() < 2 || list->GetType(0) != VTYPE_STRING || list->GetType(1) != VTYPE_DICTIONARY) {
        result->SetString("setDict: bad arguments, needs name and dictionary value");
        return false;
    }
    const CefString name = list->GetString(0);
    t_dictionary *d = dictobj_findregistered_retain(gensym(name.c_str()));
    // The new content is written first and then read back, so the page receives the dictionary as
    // it stands after the change, not the value it sent. An unknown name skips the write and gets
    // the error text.
    if (d)
        SetZovDictionaryFromDictionary(list->GetDictionary(1), d);
    return dictionary_result(name, d, result);
}

}

ZovAPIBrowserProcessMessageHandler::ZovAPIBrowserProcessMessageHandler(ZovCefClient *client)
    : m_client(client),
      processMessageImplMap{{"error", error}, {"getDict", getDict}, {"outlet", outlet},
                            {"post", post},   {"setDict", setDict}, {"warn", warning}}
{
}

bool ZovAPIBrowserProcessMessageHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                                                  cef_process_id_t, CefRefPtr<CefProcessMessage> message)
{
    // False leaves the message for the caller to try elsewhere.
    if (!message || message->GetName() != "sendQueryToBrowser")
        return false;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // Argument 0 is the query's id, 1 the request name and 2 its value. The id returns unchanged
    // in the answer, which ties the two together.
    const int id = args->GetInt(0);
    const CefString request = args->GetString(1);
    CefRefPtr<CefValue> sent = args->GetValue(2);
    // A value that is no list gives a null list; the console requests then fall back on sent,
    // while the others fail.
    CefRefPtr<CefListValue> list = sent && sent->GetType() == VTYPE_LIST ? sent->GetList() : nullptr;

    CefRefPtr<CefValue> result;
    bool success = false;
    if (auto it = processMessageImplMap.find(request); it != processMessageImplMap.end())
        success = it->second(m_client, list, sent, result);
    if (!result) {
        result = CefValue::Create();
        result->SetNull();
    }
    CefRefPtr<CefProcessMessage> answer = CefProcessMessage::Create("sendQueryToRenderer");
    CefRefPtr<CefListValue> out = answer->GetArgumentList();
    out->SetSize(3);
    out->SetInt(0, id);
    out->SetBool(1, success);
    out->SetValue(2, result);
    DoSendProcessMessage(browser, PID_RENDERER, answer);
    return true;
}
