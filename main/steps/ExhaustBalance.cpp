#include "main/steps/ExhaustBalance.h"

#include "main/FormMain.h"

ExhaustBalance::ExhaustBalance(TFormMain& form) : f(form) {}
void ExhaustBalance::LookupBaseFanVolumes(int) {}
void ExhaustBalance::AutoCountBaseFan(int) {}
void ExhaustBalance::CheckExhaustDesign() {}
void ExhaustBalance::RebalanceExhaustFans(int, int) {}
bool ExhaustBalance::ConfirmRoomsWithoutExhaust() { return true; }
void ExhaustBalance::Button7Click() {}
