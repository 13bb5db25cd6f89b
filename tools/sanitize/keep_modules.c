/* Preloaded in the sanitizer run only: shared objects stay loaded until exit.
 * Mesa unloads its GL driver when the last context goes; the driver's own
 * globals then vanish before the leak check runs at exit, and what they still
 * pointed at would be reported as leaked from "<unknown module>". */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
