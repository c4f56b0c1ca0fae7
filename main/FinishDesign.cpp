#include "main/FormMain.h"

void TFormMain::FinishDesign() {}
