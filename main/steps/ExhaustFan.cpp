#include "main/steps/ExhaustFan.h"

#include "main/FormMain.h"

ExhaustFanStep::ExhaustFanStep(TFormMain& form) : f(form) {}

void ExhaustFanStep::Show(bool /*reset*/) {}
