// Undoes Xlib's macros that clash with the toolkit's and the tests' names.
// Included at the end of each header that includes Xlib, so no include guard.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
