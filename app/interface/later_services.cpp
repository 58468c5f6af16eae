#include "app/interface/later_services.h"

// Weak, so that a program linking the module itself takes its definition.
extern "C" {

__attribute__((weak)) void project_newfrommenu(void) {}
}
