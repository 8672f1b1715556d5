// Edit mode picking and dragging (does nothing yet).
#include "sim/edit_mode.h"

void pickObject(Level &, float, float) {}
void dragObject(Level &, float, float) {}
