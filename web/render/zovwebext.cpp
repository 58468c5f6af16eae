// The web-process extension WebKit loads into each web process of the
// application's contexts.
#include "web/render/zov_page_objects.h"
#include "web/render/zovwebext_glue.h"

extern "C" __attribute__((visibility("default"))) void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension *extension, const GVariant *user_data)
{
    zov_render_installpageobjects();
    zovwebext_attach(extension, const_cast<GVariant *>(user_data));
}
