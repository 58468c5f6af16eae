// The page objects every script context of the web process gets:
// window.ZovAPI and window.zov.
#pragma once

/** Makes the frame maps build both page objects' handlers. */
void zov_render_installpageobjects();
