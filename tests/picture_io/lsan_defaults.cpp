// x265 keeps a few blocks of its own for the life of the process after the first encode.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}
