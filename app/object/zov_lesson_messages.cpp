// "openlesson": opens and shows a lesson file found in the search path.
#include "app/object/zov_handlers.h"

#include "projects/lessons/lesson.h"
#include "zov/atom.h"
#include "zov/path.h"

#include <cstring>

// Lessons are the toolkit library's: absent in headless programs.
#pragma weak lesson_open

void zov_openlesson(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_SYMBOL || !lesson_open)
        return;
    const char *given = atom_getsym(argv)->s_name;
    char name[MAX_PATH_CHARS] = "";
    if (std::strlen(given) >= sizeof name)
        return;
    std::strcpy(name, given);
    short path = 0;
    uint32_t type = 0;
    // A name not found does nothing, silently.
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    lesson_open(name, path, 1);
}
