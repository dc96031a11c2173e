// Linked into the end-to-end program on the X server: the font configuration and desktop-bus
// libraries that the toolkit's platform loads keep caches for the life of the process, which the
// leak checker would report at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
