// The scale of a fast-path test program. Each tests/test_<area>_fastpath.cpp is built twice:
// as test_<area>_fastpath, the everyday run, and with TIMEPKG_FASTPATH_LONG defined as
// long_<area>_fastpath, labelled "long" and left out of the default test presets, which
// runs the same differential checks on far more inputs.
#ifndef TIMEPKG_FASTPATH_SCALE_H
#define TIMEPKG_FASTPATH_SCALE_H

#ifdef TIMEPKG_FASTPATH_LONG
inline constexpr bool kLongRun = true;
#else
inline constexpr bool kLongRun = false;
#endif

// The input count of a sweep: `everyday` in the everyday run, `long_run` in the long one.
constexpr long long at_scale(long long everyday, long long long_run) {
  return kLongRun ? long_run : everyday;
}

#endif  // TIMEPKG_FASTPATH_SCALE_H
