// The tool `vekqdml`: a document's page drawings rendered to PNG files, and
// sample documents to try it on.
#pragma once

// Writes three.tif (three pages: 1-bit, 8-bit grey, 24-bit without a
// resolution), two.pdf (A4 portrait, A5 landscape) and text.qdf (130
// numbered lines) into the folder (it exists), each page with a dark mark.
// 1, or 0 when a file cannot be written (its name then in *failed).
int QdmlTool_WriteSamples(const char* folder_native, const char** failed);

// Opens the document for the machine and renders page drawings 1, 2, ...
// into <folder>/page-NNN.png (50 dpi), printing a line per page. 0 with
// pages, 1 when the document did not open (or the renderer cannot start),
// 2 with no page.
int QdmlTool_RenderPages(int machine_id, const char* document, const char* folder);
