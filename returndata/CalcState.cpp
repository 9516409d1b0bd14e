/*
 * Returns a reference, so changes made through it stay in the module.
 */
#include "returndata/CalcState.h"

#include "returndata/ZVRDataModule.h"

TCalcState& CalcState(TdmZVRMain& dm) { return dm.calcState; }
