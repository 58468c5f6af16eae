// A page without WebKit for the page objects' tests: standalone
// JavaScriptCore contexts, one per frame, and frames that record every
// message sent to the application so that the test can answer it.
#pragma once

#include "web/render/cef_v8_value.h"
#include "web/render/zov_cef_render_bindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace page_fixture {

// What left the web process, in order: name and arguments' text.
struct sent_message {
    std::string name;
    CefRefPtr<CefListValue> args;
    std::string text() const { return name + " " + CefListValueToString(args); }
};

class RecordingFrame : public ZovCefRenderFrame {
public:
    RecordingFrame(std::string id, bool main, CefRefPtr<CefV8Context> context, std::vector<sent_message> *sent)
        : m_id(std::move(id)), m_main(main), m_context(std::move(context)), m_sent(sent)
    {
    }
    CefString GetIdentifier() const override { return m_id; }
    bool IsMain() const override { return m_main; }
    void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) override
    {
        EXPECT_EQ(target, PID_BROWSER);
        m_sent->push_back({message->GetName(), message->GetArgumentList()});
    }
    CefRefPtr<CefV8Context> GetV8Context() override { return m_context; }

private:
    std::string m_id;
    bool m_main;
    CefRefPtr<CefV8Context> m_context;
    std::vector<sent_message> *m_sent;
};

inline CefRefPtr<CefV8Context> new_context()
{
    JSCContext *js = jsc_context_new();
    CefRefPtr<CefV8Context> context = new CefV8Context(js);
    g_object_unref(js);
    return context;
}

// The script's result as text (JSON where it has one), or "threw: MESSAGE".
inline std::string eval(const CefRefPtr<CefV8Context> &context, const std::string &code)
{
    JSCContext *js = context->context();
    jsc_context_clear_exception(js);
    JSCValue *v = jsc_context_evaluate(js, code.c_str(), -1);
    std::string text;
    if (JSCException *e = jsc_context_get_exception(js)) {
        text = std::string("threw: ") + jsc_exception_get_message(e);
        jsc_context_clear_exception(js);
    } else if (jsc_value_is_undefined(v)) {
        text = "undefined";
    } else {
        char *json = jsc_value_to_json(v, 0);
        text = json ? json : "(none)";
        g_free(json);
    }
    g_object_unref(v);
    return text;
}

// A page of a main frame and one inner frame, each with its own context.
class Page : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = new_context();
        innerContext = new_context();
        main = new RecordingFrame("1", true, context, &sent);
        inner = new RecordingFrame("2", false, innerContext, &sent);
        browser = new CefBrowser(4, main);
    }

    std::string run(const std::string &code) { return eval(context, code); }

    // An answer from the application, with the arguments given.
    static CefRefPtr<CefProcessMessage> message(const char *name, CefRefPtr<CefListValue> args = nullptr)
    {
        CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
        for (size_t i = 0; args && i < args->GetSize(); ++i)
            m->GetArgumentList()->SetValue(i, args->GetValue(i));
        return m;
    }

    std::vector<sent_message> sent;
    CefRefPtr<CefV8Context> context;
    CefRefPtr<CefV8Context> innerContext;
    CefRefPtr<CefFrame> main;
    CefRefPtr<CefFrame> inner;
    CefRefPtr<CefBrowser> browser;
};

}
