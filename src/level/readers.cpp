// Record readers for the five generations of level files (layouts by generation) and the
// derived fields they compute.
#include "level/readers.h"
