/*
 * Puts window.zov into a script context and carries its traffic to and from the application as
 * process messages. A page call enters Execute, which finds the name in the function table and
 * leaves the argument check and the message to Send. Requests with a callback park it, with its
 * context and extra arguments, under an id, and OnProcessMessageReceived later runs or drops it by
 * that id. The application can also call a global page function by name, whose result goes back as
 * a message of its own.
 */
#include "web/render/zov_extension_v8_handler.h"

#include <algorithm>
#include <atomic>

namespace {

// Shared by every context of the process: the application answers through
// the main frame, and every handler sees every answer.
std::atomic<int32_t> next_callback_id_{0};

bool non_empty_string(const CefRefPtr<CefV8Value> &v)
{
    return v->IsString() && !v->GetStringValue().empty();
}

// A value whose conversion comes back invalid goes as null, so the receiver finds a null in that
// slot.
void set_converted(const CefRefPtr<CefListValue> &list, size_t index, const CefRefPtr<CefV8Value> &value)
{
    CefRefPtr<CefValue> converted = CefV8ValueToCefValue(value);
    if (converted->GetType() == VTYPE_INVALID)
        converted->SetNull();
    list->SetValue(index, converted);
}

}

ZovExtensionV8Handler::ZovExtensionV8Handler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                             CefRefPtr<CefV8Context> context, bool internal)
    : m_browser(std::move(browser))
{
    // Page name to message name and kind. The kind alone fixes which arguments Send accepts and
    // how it lays them out, so a request of a known shape needs only a row here.
    zovFunctionDefs = {
        {"bindInlet", {"zov_bindInlet_call", FunctionDef::NAMED_CALLBACK}},
        {"getDict", {"zov_getDict_call", FunctionDef::NAMED_CALLBACK}},
        {"getDraggedFiles", {"zov_getDraggedFiles_call", FunctionDef::CALLBACK}},
        {"getDroppedFiles", {"zov_getDroppedFiles_call", FunctionDef::CALLBACK}},
        {"getTheme", {"zov_getTheme_call", FunctionDef::CALLBACK}},
        {"getZovVersion", {"zov_getZovVersion_call", FunctionDef::CALLBACK}},
        {"onCodeChange", {"zov_onCodeChange_call", FunctionDef::STRING_FIRST}},
        {"onThemeChange", {"zov_onThemeChange_call", FunctionDef::CALLBACK}},
        {"openFileDialog", {"zov_openFileDialog_call", FunctionDef::CALLBACK}},
        {"openFolderDialog", {"zov_openFolderDialog_call", FunctionDef::CALLBACK}},
        {"outlet", {"zov_outlet_call", FunctionDef::VALUES}},
        {"send", {"zov_send_call", FunctionDef::STRING_FIRST}},
        {"setDict", {"zov_setDict_call", FunctionDef::SET_DICT}},
    };
    internalOnlyFunctions = {"onCodeChange"};
    if (!context)
        return;
    // Objects and functions can be made only inside an entered context. The loop below skips names
    // but never returns, so Exit is reached.
    context->Enter();
    CefRefPtr<CefV8Value> zov = CefV8Value::CreateObject();
    context->GetGlobal()->SetValue("zov", zov, V8_PROPERTY_ATTRIBUTE_NONE);
    // The map walks its names in byte order, which enumeration then shows.
    for (const auto &def : zovFunctionDefs) {
        const bool internalOnly = std::find(internalOnlyFunctions.begin(), internalOnlyFunctions.end(), def.first)
                                  != internalOnlyFunctions.end();
        if (internalOnly && !internal)
            continue;
        // One handler serves all the functions; the name given here is the one Execute looks up.
        zov->SetValue(def.first, CefV8Value::CreateFunction(def.first, this), V8_PROPERTY_ATTRIBUTE_NONE);
    }
    context->Exit();
}

CefRefPtr<ZovCefRenderHandler> ZovExtensionV8Handler::Make(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                           CefRefPtr<CefV8Context> context, bool internal)
{
    return new ZovExtensionV8Handler(std::move(browser), std::move(frame), std::move(context), internal);
}

// Returns true even for an unknown name, where the exception text carries the failure. retval is
// never set: answers reach the page later, through its callback.
bool ZovExtensionV8Handler::Execute(const CefString &name, CefRefPtr<CefV8Value>, const CefV8ValueList &arguments,
                                    CefRefPtr<CefV8Value> &, CefString &exception)
{
    const auto it = zovFunctionDefs.find(name);
    if (it == zovFunctionDefs.end())
        exception = "Invalid method arguments";
    else
        Send(it->second, arguments);
    return true;
}

void ZovExtensionV8Handler::Send(const FunctionDef &def, const CefV8ValueList &arguments)
{
    const size_t n = arguments.size();
    // Stays false for a call of the wrong shape, which then ends without a message: getTheme()
    // with no function sends nothing. The count is tested before an argument is indexed.
    bool valid = false;
    switch (def.kind) {
    case FunctionDef::NAMED_CALLBACK:
        valid = n >= 2 && non_empty_string(arguments[0]) && arguments[1]->IsFunction();
        break;
    case FunctionDef::CALLBACK:
        valid = n >= 1 && arguments[0]->IsFunction();
        break;
    case FunctionDef::SET_DICT:
        valid = n >= 2 && non_empty_string(arguments[0]) && arguments[1]->IsObject();
        break;
    case FunctionDef::VALUES:
        valid = n >= 1;
        break;
    case FunctionDef::STRING_FIRST:
        valid = n >= 1 && arguments[0]->IsString();
        break;
    }
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    if (!valid || !context)
        return;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(def.message);
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    switch (def.kind) {
    case FunctionDef::NAMED_CALLBACK:
    case FunctionDef::CALLBACK: {
        const int32_t id = next_callback_id_.fetch_add(1);
        // The callback first, then the extras handed back behind the answer.
        const size_t first = def.kind == FunctionDef::NAMED_CALLBACK ? 1 : 0;
        // getDict("d", f, 7) parks f and 7 under the id and sends the id and "d". Parking comes
        // before the send, so an answer finds its entry.
        callbacks.emplace(id, std::make_pair(context, CefV8ValueList(arguments.begin() + first, arguments.end())));
        args->SetInt(0, id);
        if (def.kind == FunctionDef::NAMED_CALLBACK)
            args->SetString(1, arguments[0]->GetStringValue());
        break;
    }
    case FunctionDef::SET_DICT:
        args->SetString(0, arguments[0]->GetStringValue());
        set_converted(args, 1, arguments[1]);
        break;
    case FunctionDef::VALUES:
    case FunctionDef::STRING_FIRST:
        // Every argument goes, not just the checked first one: send("a", 1) fills slots 0 and 1.
        for (size_t i = 0; i < n; ++i)
            set_converted(args, i, arguments[i]);
        break;
    }
    DoSendProcessMessage(m_browser, PID_BROWSER, message);
}

bool ZovExtensionV8Handler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>,
                                                     cef_process_id_t, CefRefPtr<CefProcessMessage> message)
{
    if (!message)
        return false;
    const CefString name = message->GetName();
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (name == "zov_v8_callback")
        return CallBack(args);
    if (name == "zov_remove_v8_callback") {
        // Ids are counted across the process, so the erase does nothing in handlers that did not
        // hand this one out.
        if (args->GetType(0) == VTYPE_INT)
            callbacks.erase(args->GetInt(0));
        return false;
    }
    if (name == "zov_v8_message")
        return CallPageFunction(browser, args);
    return false;
}

// Slot 0 holds the id, slot 1 the remove flag and the rest the answer's values. True only when the
// page function itself returns true.
bool ZovExtensionV8Handler::CallBack(CefRefPtr<CefListValue> args)
{
    // An id of another type names no callback.
    if (args->GetType(0) != VTYPE_INT)
        return false;
    const int32_t id = args->GetInt(0);
    const auto it = callbacks.find(id);
    if (it == callbacks.end() || it->second.second.empty())
        return false;
    // Copied: the callback may make requests, or be answered again, while it runs.
    const auto entry = it->second;
    // A missing or non-boolean flag keeps the callback for further answers.
    const bool remove = args->GetType(1) == VTYPE_BOOL && args->GetBool(1);
    entry.first->Enter();
    CefV8ValueList values;
    for (size_t i = 2; i < args->GetSize(); ++i)
        values.push_back(CefValueToCefV8Value(args->GetValue(i)));
    // A function f parked with 7 and answered with "x" runs as f("x", 7).
    values.insert(values.end(), entry.second.begin() + 1, entry.second.end());
    CefRefPtr<CefV8Value> result = entry.second[0]->ExecuteFunction(nullptr, values);
    const bool handled = result && result->IsBool() && result->GetBoolValue();
    entry.first->Exit();
    // Erased by id, not through the iterator, which a nested answer may have invalidated while the
    // function ran.
    if (remove)
        callbacks.erase(id);
    return handled;
}

// Slot 0 holds a number, slot 1 the function's name and the rest its arguments. True means that a
// function of that name was found and called, whatever it returned.
bool ZovExtensionV8Handler::CallPageFunction(CefRefPtr<CefBrowser> browser, CefRefPtr<CefListValue> args)
{
    // The application calls the page's own globals: those of the main frame,
    // whichever frame this handler serves.
    CefRefPtr<CefV8Context> context = zov_render_framecontext(browser ? browser->GetMainFrame() : nullptr);
    if (!context)
        return false;
    context->Enter();
    bool called = false;
    if (args->GetType(0) == VTYPE_INT && args->GetType(1) == VTYPE_STRING) {
        CefRefPtr<CefV8Value> global = context->GetGlobal();
        CefRefPtr<CefV8Value> function = global->GetValue(args->GetString(1));
        if (function && function->IsFunction()) {
            called = true;
            CefV8ValueList values;
            for (size_t i = 2; i < args->GetSize(); ++i)
                values.push_back(CefValueToCefV8Value(args->GetValue(i)));
            CefRefPtr<CefV8Value> result = function->ExecuteFunction(global, values);
            if (result && !result->IsUndefined()) {
                CefRefPtr<CefProcessMessage> answer = CefProcessMessage::Create("zov_v8_message_return_value");
                // The number goes back unchanged, so the result can be paired with its call; a
                // null or undefined result sends no answer.
                answer->GetArgumentList()->SetInt(0, args->GetInt(0));
                set_converted(answer->GetArgumentList(), 1, result);
                DoSendProcessMessage(browser, PID_BROWSER, answer);
            }
        }
    }
    context->Exit();
    return called;
}
