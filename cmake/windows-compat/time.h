/* <time.h> with POSIX's timegm, which MinGW-w64's C library has as _mkgmtime. Its gmtime_r and
   localtime_r come with _POSIX_THREAD_SAFE_FUNCTIONS (cmake/Windows.cmake). */
#include_next <time.h>

#ifndef GD_WINDOWS_COMPAT_TIME_H
#define GD_WINDOWS_COMPAT_TIME_H
static inline time_t timegm(struct tm* t) { return _mkgmtime(t); }
#endif
