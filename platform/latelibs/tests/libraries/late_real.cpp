// A library a test opens late: each function answers one more than it was
// given.
extern "C" int vek_late_test_answer(int x) { return x + 1; }
extern "C" int vek_late_test_program(int x) { return x + 1; }
extern "C" int vek_late_test_exported(int x) { return x + 1; }
extern "C" int vek_late_test_hidden(int x) { return x + 1; }
