// The interface set-up: so far only the colour themes and the browsers'
// categories; menus and toolbars come with the interface definition.
#include "app/themes/themes.h"

#include "zov/path.h"

extern "C" {

// The file browser's categories are not built yet.
void browsercategories_startup(void)
{
}

void interface_init(void)
{
    short interfaces = 0;
    if (path_sysnameinpath("interfaces", &interfaces))
        interfaces = 0;
    jcolor_initthemes(interfaces);
    browsercategories_startup();
}

}
