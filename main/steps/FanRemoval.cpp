#include "main/steps/FanRemoval.h"

#include "main/FormMain.h"

FanRemovalStep::FanRemovalStep(TFormMain& form) : f(form) {}

void FanRemovalStep::Show(bool /*reset*/) {}
