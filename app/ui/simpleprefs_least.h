// The simple preferences: free-form values modules keep across runs.
#pragma once

struct dictionary;

extern "C" {

struct dictionary *simpleprefs_dictionary(void);

}
