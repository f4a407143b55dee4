// A library with nothing in it but an entry: the baseline of the start-up benchmark.
extern "C" int FernholdEmptyLibrary() { return 0; }
