// Gives the editor the application's command and menu labels and the
// workspace's restoring state.
#pragma once

void zovapp_editing_services_init();
