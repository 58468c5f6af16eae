// Opening files by type: the Open dialog, files dropped on the application
// or named on its command line, and files the documentation asks to open.
#pragma once

#include "zov/types.h"

#include <cstdint>

extern "C" {

ZOV_API void menuload(void);
ZOV_API void dropload(const char *name, short path);
// 1 when the file was handled, else 0.
ZOV_API long dropload_do(const char *name, short path);
// As dropload; 1 when the file opened: a document or project loaded or
// brought to the front (given in opened, when not null), or the file shown
// in a text window (opened then null). 0 when it did not.
ZOV_API long dropload_document(const char *name, short path, t_object **opened);
ZOV_API long loader_in_dropload(void);
ZOV_API void dropload_markready(void);
ZOV_API void *menuload_doload(const char *name, short path, uint32_t type, long loadtype);

// Lessons open through lesson_open (projects/lessons/lesson.h), projects
// through project_load (projects/project/project.h).

}
