#pragma once

class TFormMain;

// The exhaust page's automatic count, rebalance after hand edits, balance check and "次へ".
class ExhaustBalance {
 public:
  explicit ExhaustBalance(TFormMain& form);

 private:
  TFormMain& f;
};
