// "universal": one message to every object of a class in its patcher, and
// with descend on in the subpatchers too.
#pragma once

void universal_initclass();
