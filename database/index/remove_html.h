// The plain text of an HTML page for the search index.
#pragma once

extern "C" {

// Writes the text of the HTML into out, which holds at least the input's
// length plus one byte: white-space runs as one space (none at the start),
// tags dropped, and whole elements dropped where they hold no prose
// (tables, spans other than argument and message names, open-help links,
// headings without a class).
void remove_html(const char *html, char *out);

}
