/*
 * Installs window.ZovAPI in a script context and carries its traffic in both directions. The
 * constructor builds the object, its constants and its native functions, then runs a page script
 * that wraps the native sendQuery in promises. A page call reaches Execute, which dispatches by
 * name through a table of methods. SendQuery files the page's query object under a number and
 * sends a message to the browser process; the answer bearing that number leads HandleAnswer to the
 * object's callbacks. Named handlers take a separate path: the page registers functions, and
 * HandleAnything calls those whose name matches an incoming message.
 */
#include "web/render/zov_api_v8_handler.h"

#include <atomic>

namespace {

// Shared by every context of the process, so an answer finds its one query.
std::atomic<int32_t> m_nextQueryID{0};

// Property name and value pairs: the page reads MESSAGE_TYPES.BANG and gets "bang", which
// outletBang sends as its only argument.
const std::pair<const char *, const char *> MESSAGE_TYPES[] = {
    {"ALL", "all"}, {"BANG", "bang"}, {"DICT", "dict"}, {"NUMBER", "number"}, {"LIST", "list"},
};
const std::pair<const char *, const char *> POST_LEVELS[] = {
    {"ERROR", "error"}, {"INFO", "info"}, {"WARN", "warn"},
};

// The page's side of window.ZovAPI. The functions look sendQuery up when
// called, as the page sees it.
const char *const kPageScript = R"js((function (global) {
  global.sendQuery = function (request, persistent, args) {
    if (!Array.isArray(args))
      args = [args];
    return new Promise(function (resolve, reject) {
      global.ZovAPI.sendQuery({
        request: request,
        persistent: persistent,
        args: args,
        onSuccess: function (result) { resolve(result); },
        onFailure: function (result) { reject(result); }
      });
    });
  };
  var api = global.ZovAPI;
  var all = function (request) {
    return function () { return sendQuery(request, false, Array.prototype.slice.call(arguments)); };
  };
  api.outlet = all("outlet");
  api.outletBang = function () { return sendQuery("outlet", false, [api.MESSAGE_TYPES.BANG]); };
  api.post = all("post");
  api.error = all("error");
  api.warn = all("warn");
  api.getDict = function (name) { return sendQuery("getDict", false, [name]); };
  api.setDict = function (name, content) { return sendQuery("setDict", false, [name, content]); };
  api.updateDict = function (name, path, value) { return Promise.reject("updateDict not supported yet!"); };
})(this);
)js";

CefRefPtr<CefV8Value> constants(const std::pair<const char *, const char *> *pairs, size_t count)
{
    CefRefPtr<CefV8Value> object = CefV8Value::CreateObject();
    for (size_t i = 0; i < count; ++i)
        object->SetValue(pairs[i].first, CefV8Value::CreateString(pairs[i].second), V8_PROPERTY_ATTRIBUTE_READONLY);
    return object;
}

// Calls the query object's "onSuccess" or "onFailure" with the result.
void settle(const CefRefPtr<CefV8Value> &object, const char *property, const CefRefPtr<CefValue> &result)
{
    // The callback is looked up when the answer comes, not when the query is sent, so the page may
    // still replace it meanwhile. A property that is absent or no function drops the result
    // silently.
    CefRefPtr<CefV8Value> f = object->GetValue(property);
    if (f && f->IsFunction())
        f->ExecuteFunction(nullptr, {CefValueToCefV8Value(result)});
}

}

ZovAPIV8Handler::ZovAPIV8Handler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context)
    : m_browser(std::move(browser))
{
    // One table serves both the loop below, which installs a function per entry, and Execute,
    // which finds the method by the same name. It must be filled before that loop runs.
    zovAPIFunctionDefs = {
        {"addHandler", &ZovAPIV8Handler::AddHandler},
        {"addHandlers", &ZovAPIV8Handler::AddHandlers},
        {"removeHandler", &ZovAPIV8Handler::RemoveHandler},
        {"removeHandlers", &ZovAPIV8Handler::RemoveHandlers},
        {"sendQuery", &ZovAPIV8Handler::SendQuery},
    };
    if (!context)
        return;
    // Values are made in the context entered last, so this must come before the first
    // CreateObject, and Exit only after the script has run.
    context->Enter();
    CefRefPtr<CefV8Value> api = CefV8Value::CreateObject();
    // The object has to be on the global before the page script runs, which reads it from there.
    // Read-only guards the ZovAPI property, not the object behind it, so the script can still add
    // outlet, post and the rest.
    context->GetGlobal()->SetValue("ZovAPI", api, V8_PROPERTY_ATTRIBUTE_READONLY);
    api->SetValue("MESSAGE_TYPES", constants(MESSAGE_TYPES, std::size(MESSAGE_TYPES)), V8_PROPERTY_ATTRIBUTE_READONLY);
    api->SetValue("POST_LEVELS", constants(POST_LEVELS, std::size(POST_LEVELS)), V8_PROPERTY_ATTRIBUTE_READONLY);
    // The map walks its names in byte order.
    for (const auto &def : zovAPIFunctionDefs)
        api->SetValue(def.first, CefV8Value::CreateFunction(def.first, this), V8_PROPERTY_ATTRIBUTE_NONE);
    CefRefPtr<CefV8Value> ignored;
    CefString exception;
    context->Eval(kPageScript, "ZovAPI/javascript", 0, ignored, exception);
    context->Exit();
}

CefRefPtr<ZovCefRenderHandler> ZovAPIV8Handler::Make(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                     CefRefPtr<CefV8Context> context)
{
    return new ZovAPIV8Handler(std::move(browser), std::move(frame), std::move(context));
}

bool ZovAPIV8Handler::Execute(const CefString &name, CefRefPtr<CefV8Value>, const CefV8ValueList &arguments,
                              CefRefPtr<CefV8Value> &, CefString &exception)
{
    // The operation reports bad arguments through exception, and true is returned even then, as
    // the name was known. The result value is left unset: a query's outcome comes later through
    // its callbacks.
    const auto it = zovAPIFunctionDefs.find(name);
    if (it == zovAPIFunctionDefs.end())
        return false;
    (this->*it->second)(arguments, exception);
    return true;
}

void ZovAPIV8Handler::SendQuery(const CefV8ValueList &arguments, CefString &exception)
{
    if (arguments.empty() || !arguments[0]->IsObject()) {
        exception = "sendQuery: unexpected argument";
        return;
    }
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    if (!context)
        return;
    // fetch_add gives the value before the increment, so the first query in the process is 0 and
    // the next 1, whichever context sends them.
    const int32_t id = m_nextQueryID.fetch_add(1);
    const CefRefPtr<CefV8Value> &object = arguments[0];
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("sendQueryToBrowser");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    // Slots are the id, the request name and the arguments. ZovAPI.outlet(1, 2) arrives here with
    // args [1, 2] and leaves as id, "outlet", [1, 2]; slot 2 is null when there is nothing
    // convertible.
    args->SetInt(0, id);
    CefRefPtr<CefV8Value> request = object->GetValue("request");
    args->SetString(1, request && request->IsString() ? request->GetStringValue() : CefString());
    CefRefPtr<CefV8Value> values = object->GetValue("args");
    CefRefPtr<CefValue> converted = values ? CefV8ValueToCefValue(values) : nullptr;
    if (converted && converted->GetType() != VTYPE_INVALID)
        args->SetValue(2, converted);
    else
        args->SetNull(2);
    // A held id (only after the counter wrapped round) keeps its query.
    queries.emplace(id, std::make_unique<Query>(Query{id, context, object}));
    // The query is filed before its message leaves, so an answer finds it however soon it comes.
    DoSendProcessMessage(m_browser, PID_BROWSER, message);
}

void ZovAPIV8Handler::AddHandler(const CefV8ValueList &arguments, CefString &exception)
{
    if (arguments.size() < 2 || !arguments[0]->IsString() || !arguments[1]->IsFunction()) {
        exception = "bad arguments for addHandler call";
        return;
    }
    // The current context is kept with the function because HandleAnything must enter it again
    // later. Duplicates are not merged: a function added twice under one name runs twice per
    // message.
    handlers.push_back({arguments[0]->GetStringValue(), arguments[1], CefV8Context::GetCurrentContext()});
}

void ZovAPIV8Handler::AddHandlers(const CefV8ValueList &arguments, CefString &exception)
{
    if (arguments.empty() || !arguments[0]->IsObject()) {
        exception = "bad argument for addHandlers call";
        return;
    }
    std::vector<CefString> keys;
    arguments[0]->GetKeys(keys);
    // Each key becomes a handler name. Entries that are not functions are skipped without an
    // exception, so {a: f, b: 3} registers only "a".
    for (const CefString &key : keys) {
        CefRefPtr<CefV8Value> f = arguments[0]->GetValue(key);
        if (f && f->IsFunction())
            handlers.push_back({key, f, CefV8Context::GetCurrentContext()});
    }
}

void ZovAPIV8Handler::RemoveHandler(const CefV8ValueList &arguments, CefString &exception)
{
    if (arguments.size() < 2 || !arguments[0]->IsString() || !arguments[1]->IsFunction()) {
        exception = "bad arguments for removeHandler call";
        return;
    }
    const CefString name = arguments[0]->GetStringValue();
    // Functions match by script identity, so the page must pass the very function it registered,
    // not another with the same text. All duplicates of the pair go at once.
    std::erase_if(handlers,
                  [&](const HandlerFunction &h) { return h.name == name && h.function->IsSame(arguments[1]); });
}

void ZovAPIV8Handler::RemoveHandlers(const CefV8ValueList &arguments, CefString &exception)
{
    // No argument at all clears every name, while a string clears just that name's handlers. An
    // explicit undefined counts as an argument and ends in the exception below.
    if (arguments.empty()) {
        handlers.clear();
        return;
    }
    if (!arguments[0]->IsString()) {
        exception = "bad argument for removeHandlers call";
        return;
    }
    const CefString name = arguments[0]->GetStringValue();
    std::erase_if(handlers, [&](const HandlerFunction &h) { return h.name == name; });
}

bool ZovAPIV8Handler::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_process_id_t,
                                               CefRefPtr<CefProcessMessage> message)
{
    if (!message)
        return false;
    const CefString name = message->GetName();
    if (name == "sendQueryToRenderer") {
        HandleAnswer(message->GetArgumentList());
        return true;
    }
    // The message is not claimed even when handlers ran, so the caller sees false.
    if (name == "OnAnything")
        HandleAnything(message->GetArgumentList());
    return false;
}

void ZovAPIV8Handler::HandleAnswer(CefRefPtr<CefListValue> args)
{
    // An id of another type names no query.
    if (args->GetType(0) != VTYPE_INT)
        return;
    const auto it = queries.find(args->GetInt(0));
    if (it == queries.end())
        return;
    // The page's callbacks may make queries of their own, or answer this one
    // again: keep this one's parts while they run.
    const int32_t id = it->first;
    const CefRefPtr<CefV8Context> context = it->second->context;
    const CefRefPtr<CefV8Value> object = it->second->object;
    context->Enter();
    // Read before the callback runs, so a change the callback makes to persistent has no effect on
    // this answer. Anything but a true boolean means a single answer.
    CefRefPtr<CefV8Value> persistent = object->GetValue("persistent");
    const bool keep = persistent && persistent->IsBool() && persistent->GetBoolValue();
    // Slot 1 picks the callback and slot 2 is its argument: 7, true, "x" calls onSuccess("x") on
    // query 7.
    settle(object, args->GetBool(1) ? "onSuccess" : "onFailure", args->GetValue(2));
    context->Exit();
    // Erased by id, not through the iterator, which a nested answer may have invalidated; erasing
    // an id already gone does nothing.
    if (!keep)
        queries.erase(id);
}

void ZovAPIV8Handler::HandleAnything(CefRefPtr<CefListValue> args)
{
    if (args->GetType(0) != VTYPE_STRING)
        return;
    const CefString name = args->GetString(0);
    // Handlers may add or remove handlers while they run: walk a copy.
    const std::vector<HandlerFunction> matching = [&] {
        std::vector<HandlerFunction> m;
        for (const HandlerFunction &h : handlers)
            if (h.name == name)
                m.push_back(h);
        return m;
    }();
    // Because of the copy, a handler removed by an earlier one in this round still runs, and one
    // added now waits for the next message.
    for (const HandlerFunction &h : matching) {
        if (!h.context)
            continue;
        h.context->Enter();
        // Arguments are converted anew for each handler, since script values are made in the
        // context just entered. Slot 0 is the name, so "tick", 1, 2 calls the handler with (1, 2).
        CefV8ValueList values;
        for (size_t i = 1; i < args->GetSize(); ++i)
            values.push_back(CefValueToCefV8Value(args->GetValue(i)));
        h.function->ExecuteFunction(nullptr, values);
        h.context->Exit();
    }
}
