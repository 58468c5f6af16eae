// Every console row, from any thread, as one line on standard output in
// posting order: "name: text", or the text alone for a row without a name.
#pragma once

// Installs the console hook; call before the kernel starts.
void stdout_rows_install();
