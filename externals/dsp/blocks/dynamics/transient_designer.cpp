/*
 * Instantiates the transient designer for double, compiling every member here.
 */
#include "externals/dsp/blocks/dynamics/transient_designer.h"

namespace kelmara::blocks {

template struct TransientDesigner<double>;

} // namespace kelmara::blocks
