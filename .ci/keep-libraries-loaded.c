/* Linked into every program of the sanitizer build only. LeakSanitizer names the library
 * of a leak only while that library is loaded, and SDL unloads its video, sound and D-Bus
 * libraries when it quits: their own leaks would then read "<unknown module>", which no
 * suppression in lsan.supp can match. Keeping every library loaded until exit lets them be
 * suppressed by library while leaks in our own code still fail the run. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
