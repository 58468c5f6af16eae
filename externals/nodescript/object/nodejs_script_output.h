// How the nodejs.script box's output leaves it: script values turned into
// atoms, then handed from the read threads to the scheduler or the main
// thread (or to a callback object), dictionaries copied on the way and
// released after the output.
#pragma once

#include "object/nodejs_script_record.h"

// Any thread. outlet: 0 left, 1 right. No atoms warns and outputs nothing.
void nodejs_script_schedule_output(t_nodejs_script *x, int outlet, long argc, t_atom *argv);
// An `outlet` value of the script, from the left outlet.
void nodejs_script_output_value(t_nodejs_script *x, t_atom *value);
// The private methods the scheduled steps are called through.
void nodejs_script_output_addmethods(t_class *c);
// Releases the dictionaries of one output (main thread).
void nodejs_script_release_step(t_nodejs_script *x, t_symbol *s, long argc, t_atom *argv);
