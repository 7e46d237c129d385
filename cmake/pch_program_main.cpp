// The program that makes the programs' precompiled header; it does nothing
// itself.
int main() { return 0; }
