/*
 * Instantiates the window table generators in full for float and double.
 */
#include "externals/dsp/windows/window_function.h"

namespace kelmara::dsp::detail {

template struct WindowFunctionGenerator<float>;
template struct WindowFunctionGenerator<double>;

} // namespace kelmara::dsp::detail
