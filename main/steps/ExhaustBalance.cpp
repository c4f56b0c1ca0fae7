#include "main/steps/ExhaustBalance.h"

#include <algorithm>
#include <limits>

#include "main/Columns.h"
#include "main/MainWindow.h"
#include "main/MasterColumns.h"
#include "main/steps/ExhaustFan.h"
#include "main/steps/FanRemoval.h"
#include "platform/Messages.h"
#include "platform/NumText.h"
#include "main/Marks.h"

namespace {
constexpr double kTolerance = 30.0;
constexpr int kFirstRow = ExhaustRow::FirstData;

// The code (column 0 of the hood and fan masters) of the first data row whose nameCol holds the name; ""
// for an empty name or none.
QString CodeByName(const TextGrid* g, int nameCol, const QString& name) {
  static_assert(FanCol::Code == 0 && HoodCol::Code == 0);
  if (name.isEmpty()) return {};
  for (int r = MasterRow::FirstData; r < g->rowCount(); ++r)
    if (g->cell(nameCol, r) == name) return g->cell(FanCol::Code, r);
  return {};
}

const QString& MessageTooLarge() {
  static const QString s = QStringLiteral(
      "既定の風量を超えてしまうため排気ファンを自動設計することができません。\n"
      "手動で設定を行うか、顧客情報の「排気ファン風量アップタイプの種類」を\n変更して再設計を行ってください。");
  return s;
}
}  // namespace

ExhaustBalance::ExhaustBalance(MainWindow& form) : f(form) {
  QObject::connect(f.exhaustNextButton, &QPushButton::clicked, &f, [this] { onExhaustNext(); });
}

double ExhaustBalance::LowerBound() const {
  const double v = f.DesignedSupplyVolume;
  const double d = f.RequiredVolume - f.DuctExhaustVolume;
  switch (f.PlanTypeFlag) {
    case 2: return std::max(v - kTolerance, d);
    case 4: return d;
    default: return v - kTolerance;
  }
}

double ExhaustBalance::UpperBound() const {
  const double v = f.DesignedSupplyVolume;
  switch (f.PlanTypeFlag) {
    case 1: return v;
    case 4: return std::numeric_limits<double>::infinity();
    default: return v + kTolerance;
  }
}

int ExhaustBalance::BaseColumn() const { return f.FanUpType == 0 ? ExhaustCol::MediumMark : ExhaustCol::LargeMark; }
double ExhaustBalance::BaseVolume() const { return f.FanUpType == 0 ? f.MediumFanVolume : f.LargeFanVolume; }
QString ExhaustBalance::BaseModel() const { return f.FanUpType == 0 ? f.mediumModelChoice->text() : f.largeModelChoice->text(); }

int ExhaustBalance::LastBaseRow() const {
  const TextGrid* g = f.exhaustFanTable;
  for (int r = g->rowCount() - 1; r >= kFirstRow; --r)
    if (g->cell(BaseColumn(), r) == kCircle) return r;
  return kFirstRow - 1;
}

int ExhaustBalance::FirstFreeRow(int unitColumn) const {
  const TextGrid* g = f.exhaustFanTable;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    if (g->cell(unitColumn, r).isEmpty()) return r;
  return -1;
}

void ExhaustBalance::ShowTotal(const QString& text) {
  f.exhaustVolumeTable->setCell(VolumeCol::Value, VolumeRow::Designed, text);
}

ExhaustBalance::Total ExhaustBalance::SumTable() {
  const TextGrid* g = f.exhaustFanTable;
  const TextGrid* air = f.airflowMaster;
  const int airCol = f.FrequencyFlag == 0 ? AirflowCol::Airflow50 : AirflowCol::Airflow60;
  const QString hood = CodeByName(f.hoodMaster, HoodCol::Name, f.exhaustHoodChoice->text());
  const double unit[3] = {f.LargeFanVolume, f.MediumFanVolume, f.SmallFanVolume};
  Total t;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    const QString sensor = g->cell(ExhaustCol::SensorFan, r);
    const QString fan = CodeByName(f.fanMaster, FanCol::Name, sensor);
    if (!sensor.isEmpty() && !fan.isEmpty() && !hood.isEmpty()) {
      for (int a = MasterRow::FirstData; a < air->rowCount(); ++a) {
        if (air->cell(AirflowCol::FanCode, a) != fan || air->cell(AirflowCol::HoodCode, a) != hood) continue;
        const double v = numtext::parse(air->cell(airCol, a));
        t.sum += v;
        f.TouchUpFanVolume = v;
        if (g->cell(ExhaustCol::SensorRoom, r).isEmpty()) t.everyUnitHasRoom = false;
      }
    }
    const int marks[3] = {ExhaustCol::LargeMark, ExhaustCol::MediumMark, ExhaustCol::SmallMark};
    for (int i = 0; i < 3; ++i) {
      const int c = marks[i];
      if (g->cell(c, r) != kCircle) continue;
      t.sum += unit[i];
      if (g->cell(c - 1, r).isEmpty()) t.everyUnitHasRoom = false;
    }
  }
  return t;
}

void ExhaustBalance::LookupBaseFanVolumes(int source) {
  const QString hood = CodeByName(f.hoodMaster, HoodCol::Name, f.exhaustHoodChoice->text());
  const TextGrid* air = f.airflowMaster;
  const int airCol = f.FrequencyFlag == 0 ? AirflowCol::Airflow50 : AirflowCol::Airflow60;
  struct Size { ChoiceBox* box; double* volume; const char* missing; };
  const Size sizes[3] = {
      {f.largeModelChoice, &f.LargeFanVolume,
       "風量マスタにフードと大風量ファンの組み合わせが登録されていません。\n他の組み合わせを設定してください。"},
      {f.mediumModelChoice, &f.MediumFanVolume,
       "風量マスタにフードと中風量ファンの組み合わせが登録されていません。\n他の組み合わせを設定してください。"},
      {f.smallModelChoice, &f.SmallFanVolume, nullptr}};
  enum class Pair { NotAsked, Missing, Found };
  Pair pair[3] = {Pair::NotAsked, Pair::NotAsked, Pair::NotAsked};
  for (int i = 0; i < 3; ++i) {
    const Size& s = sizes[i];
    const QString fan = CodeByName(f.fanMaster, FanCol::Name, s.box->text());
    // Without a pair the airflow stays 0: a value kept from another hood would count units wrongly.
    *s.volume = 0;
    if (hood.isEmpty() || fan.isEmpty()) continue;
    pair[i] = Pair::Missing;
    for (int r = MasterRow::FirstData; r < air->rowCount(); ++r) {
      if (air->cell(AirflowCol::FanCode, r) != fan || air->cell(AirflowCol::HoodCode, r) != hood) continue;
      *s.volume = numtext::parse(air->cell(airCol, r));
      pair[i] = Pair::Found;
    }
  }
  // Messages and counts only once all three airflows are known: the count totals every size in the table.
  for (int i = 0; i < 3; ++i) {
    if (pair[i] == Pair::Missing && sizes[i].missing) msg::plain(QString::fromUtf8(sizes[i].missing));
    // A base pair without an airflow row counts as airflow 0: the count then takes the earlier
    // units away instead of leaving them with the old hood's total.
    if (pair[i] == Pair::NotAsked) continue;
    if (i == 0 && f.FanUpType == 1 && (source == 9 || source == 7)) AutoCountBaseFan(1);
    if (i == 1 && f.FanUpType == 0 && (source == 10 || source == 7)) AutoCountBaseFan(2);
  }
}

void ExhaustBalance::AutoCountBaseFan(int kind) {
  const int plan = f.PlanTypeFlag;
  if (plan != 0 && plan != 1 && plan != 2 && plan != 4) return;
  TextGrid* g = f.exhaustFanTable;
  const int col = kind == 1 ? ExhaustCol::LargeMark : ExhaustCol::MediumMark;
  const double u = kind == 1 ? f.LargeFanVolume : f.MediumFanVolume;
  const QString model = kind == 1 ? f.largeModelChoice->text() : f.mediumModelChoice->text();
  const int maxUnits = g->rowCount() - kFirstRow;
  if (maxUnits < 1) return;

  // A recount replaces the units of the earlier count: they carry the airflow of another hood or model.
  bool hadUnits = false;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    if (!g->cell(col, r).isEmpty() || !g->cell(col + 1, r).isEmpty()) hadUnits = true;
    g->setCell(col, r, QString());
    g->setCell(col + 1, r, QString());
  }
  // Unit n (from 1) sits on row kFirstRow + n - 1; the room column is left of the mark, the model right.
  auto place = [&](int n) {
    g->setCell(col, kFirstRow + n - 1, kCircle);
    g->setCell(col + 1, kFirstRow + n - 1, model);
  };
  auto unplace = [&](int n) {
    g->setCell(col, kFirstRow + n - 1, QString());
    g->setCell(col + 1, kFirstRow + n - 1, QString());
  };
  auto dropRoomsBelow = [&](int n) {
    for (int r = kFirstRow + n; r < g->rowCount(); ++r) g->setCell(col - 1, r, QString());
  };
  auto keepTableTotal = [&] {
    f.DesignedExhaustVolume = SumTable().sum;
    ShowTotal(numtext::general(f.DesignedExhaustVolume) + QStringLiteral(" m3/h"));
  };

  if (u <= 0) {  // no multiple of it ever reaches the window
    dropRoomsBelow(0);
    f.noAutoCountNotice->show();
    keepTableTotal();
    f.exhaustNextButton->setEnabled(false);
    return;
  }
  const double upper = UpperBound(), lower = LowerBound();
  int n = 1;
  if (plan == 4) {
    place(1);
    while (n * u < lower && n < maxUnits) place(++n);
    if (n * u < lower) ReportShortCount(plan);
  } else {
    if (u > upper) {
      msg::box(MessageTooLarge(), QStringLiteral("警告"), msg::Buttons::Ok, msg::Icon::Information);
      f.exhaustNextButton->setEnabled(true);
      f.exhaustShortNotice->hide();
      f.ExhaustAutoBlocked = true;
      dropRoomsBelow(0);
      if (hadUnits) keepTableTotal();
      return;
    }
    // Plan 2 goes on until above V-30 and at least the required volume the ducts leave over; reaching that
    // volume exactly is enough, as the page's own check accepts it.
    const auto belowWindow = [&](double e) {
      if (plan != 2) return e <= lower;
      return e <= f.DesignedSupplyVolume - kTolerance || e < f.RequiredVolume - f.DuctExhaustVolume;
    };
    place(1);
    while (n * u <= upper && belowWindow(n * u) && n < maxUnits) {
      place(++n);
      if (n * u > upper) {
        unplace(n--);
        ReportShortCount(plan);
        break;
      }
    }
    // The table is full before the window is reached: as short as a unit too many.
    if (n == maxUnits && n * u <= upper && belowWindow(n * u))
      ReportShortCount(plan);
  }
  dropRoomsBelow(n);
  f.noAutoCountNotice->hide();  // the count was made: a note that it could not be is stale
  f.DesignedExhaustVolume = SumTable().sum;
  f.TouchUpFanVolume = plan == 4 ? 9999.0 : f.DesignedSupplyVolume + kTolerance - f.DesignedExhaustVolume;
  ShowTotal(numtext::general(f.DesignedExhaustVolume) + QStringLiteral(" m3/h"));
}

void ExhaustBalance::ReportShortCount(int plan) {
  msg::box(QStringLiteral("タッチアップファンだけでは規定風量を満たす事ができません。\n"
                          "タッチアップファン以外を追加設計してください。"),
           QStringLiteral("警告"), msg::Buttons::Ok, msg::Icon::Information);
  f.TouchUpShort = true;
  if (plan == 0) {
    f.exhaustShortNotice->show();
    f.exhaustNextButton->setEnabled(false);
  }
}

bool ExhaustBalance::BaseWithoutAirflow() const {
  return BaseVolume() <= 0 && !CodeByName(f.hoodMaster, HoodCol::Name, f.exhaustHoodChoice->text()).isEmpty() &&
         !CodeByName(f.fanMaster, FanCol::Name, BaseModel()).isEmpty();
}

void ExhaustBalance::CheckExhaustDesign() {
  const Total t = SumTable();
  const double e = f.DesignedExhaustVolume;
  bool inWindow = false;
  switch (f.PlanTypeFlag) {
    case 0: case 1: case 2: inWindow = LowerBound() <= e && e <= UpperBound(); break;
    case 4: inWindow = t.sum > LowerBound(); break;
    default: break;
  }
  f.exhaustShortNotice->setVisible(!inWindow);
  f.roomlessExhaustNotice->setVisible(!t.everyUnitHasRoom);
  // A base model without airflow with this hood cannot be counted: the design is not finished.
  const bool uncounted = BaseWithoutAirflow();
  if (uncounted) f.noAutoCountNotice->show();
  f.exhaustNextButton->setEnabled(inWindow && t.everyUnitHasRoom && !uncounted);
  f.exhaustFanTable->viewport()->update();
}

bool ExhaustBalance::TrimOtherUnit(double& total) {
  TextGrid* g = f.exhaustFanTable;
  const int base = BaseColumn();
  struct Kind { int col; double volume; };
  const Kind kinds[3] = {{ExhaustCol::SmallMark, f.SmallFanVolume},
                         {ExhaustCol::MediumMark, f.MediumFanVolume},
                         {ExhaustCol::LargeMark, f.LargeFanVolume}};
  for (const Kind& k : kinds) {
    if (k.col == base) continue;
    for (int r = kFirstRow; r < g->rowCount(); ++r) {
      if (g->cell(k.col, r) != kCircle) continue;
      g->clearCells(k.col - 1, r, k.col + 1, r);
      total -= k.volume;
      return true;
    }
  }
  for (int r = g->rowCount() - 1; r >= kFirstRow; --r) {
    if (g->cell(ExhaustCol::SensorFan, r).isEmpty()) continue;
    g->clearCells(ExhaustCol::SensorRoom, r, ExhaustCol::SensorFan, r);
    total -= f.TouchUpFanVolume;
    return true;
  }
  msg::box(QStringLiteral("風量自動計算エラー。\n手動で排気ファンを設計して下さい。"), QStringLiteral("警告"),
           msg::Buttons::Ok, msg::Icon::Stop);
  return false;
}

void ExhaustBalance::RebalanceExhaustFans(int c, int r) {
  const int plan = f.PlanTypeFlag;
  if (plan != 0 && plan != 1 && plan != 2 && plan != 4) return;
  const bool sensorEdit = c == ExhaustCol::SensorFan;
  if (!sensorEdit && c != ExhaustCol::LargeMark && c != ExhaustCol::MediumMark && c != ExhaustCol::SmallMark) return;
  TextGrid* g = f.exhaustFanTable;
  double total = SumTable().sum;
  const double sensor = f.TouchUpFanVolume;
  const int base = BaseColumn();
  const double b = BaseVolume();
  const QString y = BaseModel();
  double a = sensor;
  QString x = g->cell(ExhaustCol::SensorFan, r);
  if (c == ExhaustCol::LargeMark) { a = f.LargeFanVolume; x = f.largeModelChoice->text(); }
  if (c == ExhaustCol::MediumMark) { a = f.MediumFanVolume; x = f.mediumModelChoice->text(); }
  if (c == ExhaustCol::SmallMark) { a = f.SmallFanVolume; x = f.smallModelChoice->text(); }

  int k = LastBaseRow();
  int added = r;  // the last unit added by this run, or the edited one
  // Every add takes a free row of its group and stops when the group is full, so no loop outlives the table.
  auto addEdited = [&] {
    if (sensorEdit && x.isEmpty()) return false;  // the edit took a sensor fan out: there is none to add
    const int row = FirstFreeRow(c);
    if (row < 0) return false;
    if (sensorEdit) g->setCell(ExhaustCol::SensorFan, row, x);
    else { g->setCell(c, row, kCircle); g->setCell(c + 1, row, x); }
    added = row;
    total += a;
    return true;
  };
  auto removeLastBase = [&] {
    if (k < kFirstRow) return;
    g->clearCells(base - 1, k, base + 1, k);
    total -= b;
    k = LastBaseRow();
  };
  auto addBase = [&] {
    if (b <= 0) return false;  // a unit without airflow brings nothing nearer, but would be priced
    const int row = FirstFreeRow(base);
    if (row < 0) return false;
    g->setCell(base, row, kCircle);
    g->setCell(base + 1, row, y);
    total += b;
    k = LastBaseRow();
    return true;
  };
  // The total with its unit, as the automatic count shows it.
  auto finish = [&](const QString& number) {
    f.DesignedExhaustVolume = total;
    ShowTotal(number + QStringLiteral(" m3/h"));
  };

  if (plan == 4) {
    const double d = LowerBound();
    int n = 0;
    for (int row = kFirstRow; row < g->rowCount(); ++row)
      if (!g->cell(base, row).isEmpty()) ++n;
    if (total > d)
      for (int i = 0; i < n; ++i)
        if (total - b > d) removeLastBase();
    while (total < d)
      if (!addBase()) break;
    f.noAutoCountNotice->hide();
    finish(numtext::general(total));
    return;
  }

  const double upper = UpperBound(), lower = LowerBound();
  while (total > upper && k >= kFirstRow) {
    removeLastBase();
    while (total < lower && (plan != 1 || !f.TouchUpShort))
      if (!addEdited()) break;
  }
  if (total > upper) {  // no base unit left to give way
    const bool held = sensorEdit ? !g->cell(ExhaustCol::SensorFan, added).isEmpty() : g->cell(c, added) == kCircle;
    if (held) {
      if (sensorEdit) g->setCell(ExhaustCol::SensorFan, added, QString());
      else g->clearCells(c, added, c + 1, added);
      total -= a;
    }
    f.noAutoCountNotice->show();
    finish(plan == 0 ? MainWindow::RoundToText(0, 2, total) : numtext::general(total));
    return;
  }
  while (total < lower) {
    if (!addBase()) break;
    if (f.TouchUpShort && total > upper) {
      removeLastBase();
      f.noAutoCountNotice->show();
      finish(numtext::general(total));
      return;
    }
    while (total > upper)
      if (!TrimOtherUnit(total)) {
        // The table keeps the units placed so far: the designed volume is theirs, not the one before the edit.
        finish(numtext::general(total));
        return;
      }
  }
  f.noAutoCountNotice->hide();
  finish(numtext::general(total));
}

bool ExhaustBalance::RefuseOutOfWindow() {
  // A page that could not be counted is designed by hand; its "次へ" was enabled for that.
  if (!f.ExhaustPageReady || f.ExhaustAutoBlocked) return false;
  f.ExhaustFans->ShowWindow();
  CheckExhaustDesign();
  if (f.exhaustNextButton->isEnabled()) return false;
  for (QLabel* why : {f.exhaustShortNotice, f.roomlessExhaustNotice, f.noAutoCountNotice}) {
    if (why->isHidden()) continue;
    msg::box(why->text().remove(QStringLiteral("※")), QStringLiteral("エラー"), msg::Buttons::Ok, msg::Icon::Stop);
    break;
  }
  return true;
}

void ExhaustBalance::onExhaustNext() {
  // Before the room question below, which writes into the house page's table.
  if (f.RefuseOutdatedStep(StageExhaustFan)) return;
  // The window follows the supply as it is now: a supply edit since the count may have moved it.
  if (RefuseOutOfWindow()) return;
  if (!f.ConfirmClearingLaterPages(StageExhaustFan)) return;
  f.ResetStepsAfter(StageExhaustFan);  // gives back a pending supply-fan removal first

  // The designed volumes stay as they are: V is the supply target without the ducted exhaust and E
  // the exhaust units without ducts, however often the page is passed.
  f.ExhaustRoomList.clear();
  const TextGrid* rooms = f.roomsTable;
  for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
    // DK rooms never counted in the required volume, so they are not asked about.
    if (rooms->cell(RoomCol::Name, r).isEmpty() || rooms->cell(RoomCol::Dk, r) == kCircle) continue;
    if (rooms->cell(RoomCol::Ventilated, r) == kCircle && rooms->cell(RoomCol::Habitable, r) != kCircle)
      f.ExhaustRoomList << rooms->cell(RoomCol::Floor, r) + rooms->cell(RoomCol::Name, r);
  }
  // Rooms taken out of the target are the house page's cells, changed on its behalf.
  bool confirmed = false;
  f.WriteForPage(StageHouse, [&] { confirmed = ConfirmRoomsWithoutExhaust(); });
  if (!confirmed) return;
  f.TakePageInputs(StageExhaustFan);

  f.SavedExhaustHoodIndex = f.exhaustHoodChoice->itemIndex();
  f.SavedHoodColourIndex = f.exhaustColourChoice->itemIndex();
  f.SavedLargeFanIndex = f.largeModelChoice->itemIndex();
  f.SavedMediumFanIndex = f.mediumModelChoice->itemIndex();
  f.SavedSmallFanIndex = f.smallModelChoice->itemIndex();

  // The items this page added on its last pass go first: a hood or fan no longer chosen must not stay.
  const qsizetype before = f.TakeBackPriceExcludedItems(addedExcludedItems_);
  const TextGrid* g = f.exhaustFanTable;
  for (int r = kFirstRow; r < g->rowCount(); ++r) {
    for (int c : {ExhaustCol::SensorFan, ExhaustCol::LargeModel, ExhaustCol::MediumModel, ExhaustCol::SmallModel})
      if (!g->cell(c, r).isEmpty()) f.AddPriceExcludedItem(1, g->cell(c, r));
    f.AddPriceExcludedItem(2, f.exhaustHoodChoice->text());
  }
  f.KeepPriceExcludedItems(addedExcludedItems_, before);

  f.TruncateStepHistory(QStringLiteral("排気ファン設計"));
  f.SupplyFanRemovable = f.FanRemoval->CanRemoveSupplyFan();
  if (f.SupplyFanRemovable &&
      msg::box(QStringLiteral("給気ファンを削除する事ができます。\n給気ファンを削除しますか?"), QStringLiteral("確認"),
               msg::Buttons::YesNo, msg::Icon::Question) == msg::Answer::Yes) {
    f.stepPages->setTabVisible(StageExhaustFan, false);
    f.StepHistory << QStringLiteral("給気ファン削除");
    f.ShowFanRemovalStep(true);
  } else if (f.HasDkRoom) {
    f.stepPages->setTabVisible(StageExhaustFan, false);
    f.StepHistory << QStringLiteral("DKファン設計");
    f.ShowDkFanStep(true);
  } else {
    f.FinishDesign();
  }
  f.UpdateStepButtons();
}

bool ExhaustBalance::ConfirmRoomsWithoutExhaust() {
  QStringList& list = f.ExhaustRoomList;
  const TextGrid* ducts = f.ductTable;
  // Only a designed duct exhausts its room: a ticked run without airflow is not in the design.
  for (int r = DuctRow::FirstData; r < ducts->rowCount(); ++r)
    if (ducts->isChecked(DuctRowCol::Designed, r) && !ducts->cell(DuctRowCol::Airflow, r).isEmpty())
      list.removeOne(ducts->cell(DuctRowCol::Floor, r) + ducts->cell(DuctRowCol::Room, r));
  const TextGrid* g = f.exhaustFanTable;
  for (int r = kFirstRow; r < g->rowCount(); ++r)
    for (int c : {ExhaustCol::SensorRoom, ExhaustCol::LargeRoom, ExhaustCol::MediumRoom, ExhaustCol::SmallRoom})
      if (!g->cell(c, r).isEmpty()) list.removeOne(g->cell(c, r));
  // Only rooms the room master marks as needing an exhaust fan are asked about.
  const TextGrid* master = f.roomMaster;
  list.removeIf([master](const QString& entry) {
    const QString room = entry.mid(2);
    for (int r = MasterRow::FirstData; r < master->rowCount(); ++r)
      if (master->cell(RoomMasterCol::Name, r) == room) return master->cell(RoomMasterCol::Private, r).isEmpty();
    return false;
  });
  if (list.isEmpty()) return true;

  const QString names = list.join(QStringLiteral(","));
  const QString question = names + QStringLiteral("に排気ファンが設計されていません。\n") + names +
                           QStringLiteral("を換気対象から除外しますか?");
  if (msg::box(question, QStringLiteral("確認"), msg::Buttons::YesNo, msg::Icon::Question) == msg::Answer::Yes) {
    const double rate = numtext::parse(f.rateChoice->text());
    TextGrid* rooms = f.roomsTable;
    for (const QString& entry : list) {
      const QString floor = entry.left(2), room = entry.mid(2);
      for (int r = RoomRow::FirstData; r < rooms->rowCount(); ++r) {
        if (rooms->cell(RoomCol::Floor, r) != floor || rooms->cell(RoomCol::Name, r) != room) continue;
        // A row already taken out (or a DK row) is not in the volumes any more.
        if (rooms->cell(RoomCol::Ventilated, r) != kCircle || rooms->cell(RoomCol::Dk, r) == kCircle) continue;
        rooms->setCell(RoomCol::Ventilated, r, QString());
        const double w = numtext::parse(rooms->cell(RoomCol::Volume, r));
        f.VentilatedVolume -= w;
        f.NonVentilatedVolume += w;
        f.RequiredVolume -= w * rate;
      }
    }
    return true;
  }
  return msg::box(QStringLiteral("もう一度排気ファンの設計をおこないますか?"), QStringLiteral("確認"),
                  msg::Buttons::YesNo, msg::Icon::Question) != msg::Answer::Yes;
}
