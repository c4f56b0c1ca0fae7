#include "main/steps/SupplyFan.h"

#include "main/FormMain.h"

SupplyFanStep::SupplyFanStep(TFormMain& form) : f(form) {}

void SupplyFanStep::Show(bool /*reset*/) {}
