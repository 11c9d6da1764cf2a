/*
 * Constant answers that keep no state, for use as placeholder operations.
 */
#include "Slots.h"

#include "ResultCodes.h"

void SlotDoNothing() {}

int SlotReturnZero() { return 0; }

int SlotReturnMinusOne() { return -1; }

HRESULT SlotReturnFail() { return K_FAIL; }
