// Path fields and loadFile over plain files and zip archive members.
#include "io/files.h"
