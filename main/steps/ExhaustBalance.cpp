#include "main/steps/ExhaustBalance.h"

#include "main/FormMain.h"

ExhaustBalance::ExhaustBalance(TFormMain& form) : f(form) {}
