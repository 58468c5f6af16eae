/*
 * Gives callers a linkable hook that ignores its flag.
 */
#include "app/interface/edit_menu_override.h"

extern "C" {

void interface_editmenuoverride_enable(long)
{
}

}
