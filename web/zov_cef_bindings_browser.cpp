#include "web/zov_cef_bindings_browser.h"

#include "web/cef_conversions.h"
#include "web/zov_cef_client.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

struct ZovCefJSBindingsBrowserProcess::Impl {
    explicit Impl(ZovCefClient *c) : client(c) {}

    bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, cef_process_id_t,
                                  CefRefPtr<CefProcessMessage> message)
    {
        if (!message)
            return false;
        const CefString name = message->GetName();
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        if (name == "zov_v8_message_return_value")
            returnValue(args);
        return false;
    }

    // A page function's result goes to the owner of the view's owner.
    void returnValue(const CefRefPtr<CefListValue> &args)
    {
        if (args->GetSize() < 2 || args->GetType(0) != VTYPE_INT)
            return;
        long count = 0;
        t_atom *atoms = nullptr;
        SetAtomsFromListOffset(args, 1, &count, &atoms);
        t_object *delegate = client->GetClientDelegate();
        if (delegate && atoms)
            if (t_object *owner = object_attr_getobj(delegate, gensym("owner")))
                object_method_imp(owner, gensym("retval"), reinterpret_cast<void *>(static_cast<t_ptr_int>(args->GetInt(0))),
                                  reinterpret_cast<void *>(static_cast<t_ptr_int>(count)), atoms, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
        if (atoms)
            FreeAtomsAndObjectsInAtoms(count, atoms);
    }

    ZovCefClient *client;
};

ZovCefJSBindingsBrowserProcess::ZovCefJSBindingsBrowserProcess(ZovCefClient *client)
    : m_impl(std::make_unique<Impl>(client))
{
}

ZovCefJSBindingsBrowserProcess::~ZovCefJSBindingsBrowserProcess() = default;

bool ZovCefJSBindingsBrowserProcess::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                              cef_process_id_t source,
                                                              CefRefPtr<CefProcessMessage> message)
{
    return m_impl->OnProcessMessageReceived(browser, frame, source, message);
}
