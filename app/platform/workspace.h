// The desktop's file browser as a nobox class "workspace": "revealinfinder"
// (folder, file name) opens the folder that holds the file; "open" (folder,
// file name, editor) opens the file in the editor program, or with the
// desktop's opener when the name is empty.
#pragma once

// Registers the class once; later calls do nothing.
void workspace_initclass();
// Reveals the file of the folder through a "workspace" object made for it.
void workspace_reveal(short folder, const char *name);
