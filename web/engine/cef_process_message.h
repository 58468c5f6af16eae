// Process messages between the application and its web processes, and the
// browsers and frames they travel through. Plain C++: each side gives its
// frames their own way of sending.
#pragma once

#include "web/engine/cef_values.h"

#include <utility>

enum cef_process_id_t {
    PID_BROWSER = 0,
    PID_RENDERER = 1,
};

// A name and a list of values.
class CefProcessMessage : public CefBaseRefCounted {
public:
    static CefRefPtr<CefProcessMessage> Create(const CefString &name) { return new CefProcessMessage(name); }
    CefString GetName() const { return m_name; }
    CefRefPtr<CefListValue> GetArgumentList() const { return m_args; }

private:
    explicit CefProcessMessage(CefString name) : m_name(std::move(name)), m_args(CefListValue::Create()) {}
    CefString m_name;
    CefRefPtr<CefListValue> m_args;
};

// One frame of a page; messages leave a process through a frame.
class CefFrame : public CefBaseRefCounted {
public:
    virtual CefString GetIdentifier() const = 0;
    virtual bool IsMain() const = 0;
    virtual void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) = 0;
};

// One browser, known by its identifier; its main frame may be absent.
class CefBrowser : public CefBaseRefCounted {
public:
    explicit CefBrowser(int id, CefRefPtr<CefFrame> mainFrame = nullptr) : m_id(id), m_mainFrame(std::move(mainFrame)) {}
    int GetIdentifier() const noexcept { return m_id; }
    bool IsSame(const CefRefPtr<CefBrowser> &other) const noexcept { return other && other->m_id == m_id; }
    CefRefPtr<CefFrame> GetMainFrame() const { return m_mainFrame; }

private:
    int m_id;
    CefRefPtr<CefFrame> m_mainFrame;
};

// Sends through the browser's main frame; dropped when it has none.
void DoSendProcessMessage(CefRefPtr<CefBrowser> browser, cef_process_id_t target, CefRefPtr<CefProcessMessage> message);
