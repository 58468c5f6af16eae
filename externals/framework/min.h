// The external-object framework: include this in a class's source file,
// derive the class from orv::min::object<T> and end with MIN_EXTERNAL(T).
#pragma once

#include "min/argument.h"
#include "min/attribute.h"
#include "min/class_wrap.h"
#include "min/message.h"
#include "min/object.h"
#include "min/port.h"
#include "min/ui.h"

// A handler's signature, capturing the object.
#define MIN_FUNCTION [this](const orv::min::atoms &args, const int inlet) -> orv::min::atoms
