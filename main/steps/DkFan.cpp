#include "main/steps/DkFan.h"

#include "main/FormMain.h"

DkFanStep::DkFanStep(TFormMain& form) : f(form) {}

void DkFanStep::Show(bool /*reset*/) {}
