/* The shared library's own translation unit: the C interface itself comes in whole from the
 * module's libraries (see cmake/OrvexSdk.cmake); this file only gives the library a source. */
#include "orvex.h"
