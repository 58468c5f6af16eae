// The application's class-registration hooks, registered before main.
#pragma once

// Does nothing: referencing it pulls the registrations into programs that
// link the application library as a plain archive.
void class_hooks_link(void);
