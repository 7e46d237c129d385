// The program that makes the test binaries' precompiled header; it does
// nothing itself.
int main() { return 0; }
