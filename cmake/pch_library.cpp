// The library that makes the libraries' precompiled header; it holds nothing
// itself.
