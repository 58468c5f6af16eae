// "scriptrepl": the console's "js" command-line target. Each command is
// evaluated by a script engine object of the class "v8" (one for the global
// console, one per patcher); without that class a command does nothing.
#pragma once

struct object;

// Makes the one instance and registers it under "js" in the console's
// table of targets, when that table is bound; a second call does nothing.
void scriptrepl_initclass();
// The instance, or null before scriptrepl_initclass.
struct object *scriptrepl_instance();
