// The program's operator new and delete: the counting ones.
#define GC_COUNTING_NEW_OPERATORS
#include "bench/counting_new.h"
