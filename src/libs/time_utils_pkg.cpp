// Utilities: MJD and compact strings, month/day dates, stamps and VMS times.
#include "time_utils_pkg.h"

#include "time_internal.h"

int imonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
