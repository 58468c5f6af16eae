/*
 * Installs both makers in field order, api and then extension, ahead of any context.
 */
#include "web/render/zov_page_objects.h"

#include "web/render/zov_api_v8_handler.h"
#include "web/render/zov_extension_v8_handler.h"

void zov_render_installpageobjects()
{
    const zov_render_handler_makers makers{ZovAPIV8Handler::Make, ZovExtensionV8Handler::Make};
    zov_render_sethandlermakers(&makers);
}
