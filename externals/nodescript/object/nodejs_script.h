// The nodejs.script box: runs one JavaScript file in a child of the
// outside Node.js runtime, forwards its input there and brings the
// script's output back through its outlets.
#pragma once

// Registers the box class (and the process manager and the output-line
// listener class it needs); later calls do nothing.
void nodejs_script_initclass();
