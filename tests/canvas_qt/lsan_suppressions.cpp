// Qt's font and bus libraries keep caches for the life of the process that LeakSanitizer
// reports at exit; they are not ours and not growing.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libQt6DBus.so\n";
}
