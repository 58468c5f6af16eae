// Dependency graphs: the class "graph".
#pragma once

#include "zov/multigraph.h"

// Makes and registers the class "graph" in "nobox"; later calls do nothing.
void multigraph_initclass();
