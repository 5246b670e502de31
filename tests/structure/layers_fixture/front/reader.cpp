// A module of a low layer that includes one of a higher layer: the layer check must refuse it.
#include "exec/walker.h"
