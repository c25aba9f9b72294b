// Qt and fontconfig keep caches for the life of the process that they never
// free; only those libraries' allocations are left out of the leak report,
// and the locale path glibc keeps.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6Core.so\n"
         "leak:libQt6Gui.so\n"
         "leak:libQt6Widgets.so\n"
         "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         // glibc's setlocale keeps the list it splits LOCPATH into (a test's
         // own locale).
         "leak:__argz_add_sep\n";
}
