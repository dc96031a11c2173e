/*
 * Defines the do-nothing load-progress callback declared with the shared constants.
 */
#include "foundation/HeaderTables.h"

void NullLoadCallback() {}
