// Where a patcher file's boxes and cords lie in its text, so that the
// loader can read them one at a time as it makes them rather than hold the
// whole parsed document beside the patcher.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct document_span {
    size_t begin; // the element's '{'
    size_t end;   // past its '}'
};

struct document_spans {
    std::vector<document_span> boxes;
    std::vector<document_span> lines;
    // The text with the two arrays emptied: the rest of the document.
    std::string rest;
};

// Finds the elements of the "boxes" and "lines" arrays of the top-level
// "patcher" dictionary. False (and nothing is read apart) when the text is
// not plainly of that shape: a NUL byte, a repeated key, an element that is
// not a dictionary, anything but spaces, tabs and line ends around the
// commas, no element at all, or a text that the reader sizes (250,000 bytes
// or more) with a dictionary of 500 keys or more, which read apart would
// get other slots.
bool document_spans_find(const char *text, size_t length, document_spans *spans);
