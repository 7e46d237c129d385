// The extension of a document path: from its last dot in the file name part.
#pragma once

// Points into `path` at the dot, or at "" when the name has none.
const char* Qdml_Extension(const char* path);
