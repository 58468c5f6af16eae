// The project table of the core-to-application interface. Until the
// application registers a table there are no projects: files are not
// found in one and none is made.
#pragma once

#include "zov/types.h"

#include <cstdint>

struct dictionary;

// Operations only; the slot order is shared with the application and fixed.
class interface_project {
public:
    // The folder for new projects (the device folder when asked for and set).
    virtual short project_getdefaultpotentialvol(bool device) = 0;
    // 0 when the object's project holds the file.
    virtual long project_object_locatefile(t_object *x, char *name, short *path, uint32_t *type,
                                           const uint32_t *types, short count, long flags) = 0;
    virtual t_object *project_newfrompatcherdictionary(t_object *patcher, dictionary *d) = 0;
    virtual t_object *project_newfromdevicepatcher(t_symbol *device, t_object *patcher) = 0;
    // The package's folder inside the current project, or 0.
    virtual short project_getpackagepath(const char *name) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~interface_project() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_project_interface(interface_project *table);
// The registered table, or the built-in one; never null.
ZOV_API interface_project *get_project_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API interface_project *project_builtin_interface(void);

ZOV_API short interface_project_getdefaultpotentialvol(bool device);
ZOV_API long interface_project_object_locatefile(t_object *x, char *name, short *path, uint32_t *type,
                                                 const uint32_t *types, short count, long flags);
ZOV_API t_object *interface_project_newfrompatcherdictionary(t_object *patcher, dictionary *d);
ZOV_API t_object *interface_project_newfromdevicepatcher(t_symbol *device, t_object *patcher);
ZOV_API short interface_project_getpackagepath(const char *name);

}
