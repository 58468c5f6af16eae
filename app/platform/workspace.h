// The desktop's file browser as a nobox class "workspace": "revealinfinder"
// (folder, file name) opens the folder that holds the file.
#pragma once

// Registers the class once; later calls do nothing.
void workspace_initclass();
// Reveals the file of the folder through a "workspace" object made for it.
void workspace_reveal(short folder, const char *name);
