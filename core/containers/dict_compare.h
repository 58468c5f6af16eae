// The box class "dict.compare": compares the dictionaries named at its two
// inlets.
#pragma once

extern "C" {

// Registers the class in "box"; later calls do nothing.
void dict_compare_initclass(void);

}
