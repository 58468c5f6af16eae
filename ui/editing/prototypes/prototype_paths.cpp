#include "ui/editing/prototypes/prototype_paths.h"

extern "C" {

// No prototype folders are kept yet: saving reports that none can be made.
short prototype_getpathforsaving(t_symbol *)
{
    return 0;
}

}
