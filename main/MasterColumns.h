#pragma once

// Columns of the ten master tables, as the master sheets lay them out (a table's column c is the sheet's
// column c). Each name sits beside the sheet's own header text.
// Rows: 0 is the sheet's header row, data from 1.
namespace MasterRow {
enum : int { Header = 0, FirstData = 1 };
}

// "ファンマスタ": fans, supply vents and filters.
namespace FanCol {
enum : int {
  Code = 0,              // ファンCD
  PartNumber = 1,        // 品番 ("A+B": fan A with filter B)
  Name = 2,              // 品名
  TypeCode = 3,          // ファン種別CD
  Power50 = 5,           // 消費電力50Hz(W)
  Power60 = 7,           // 消費電力60Hz(W)
  Price = 8,             // 単価
  ExhaustModel = 9,      // 排気ファン機種 ("○")
  Offered = 11,          // 販売中 ("○")
  Colour = 12,           // 色 (empty: standard colour)
  BodySwitch = 13,       // 本体スイッチ ("0" without, "1" with, "2" either)
  NoHoodVent = 16,       // フード不要 ("○")
  SensorFan = 17,        // センサー付 ("○")
  LocalPart100 = 18,     // 局所部材100φ ("○")
  LocalPart150 = 19,     // 局所部材150φ ("○")
  Delivery = 20,         // 納期区分
  LargeFlow = 21,        // 大風量 ("○")
  MediumFlow = 22,       // 中風量 ("○")
  VentDelivery = 22,     // 中風量: read as the delivery class of supply vents and filters
  SmallFlow = 23,        // 小風量 ("○")
  PriceExcluded = 24,    // 価格対象外 ("○")
  Efficiency50 = 26,     // 熱交換効率50Hz(%)
  Efficiency60 = 27,     // 熱交換効率60Hz(%)
  DkPowerRatio50 = 28,   // 比消費電力50Hz
  DkPowerRatio60 = 29,   // 比消費電力60Hz
};
}

// "ファン種別マスタ": fan types; its marks are the large circle "◯".
namespace FanTypeCol {
enum : int {
  Code = 0,        // ファン種別CD
  Name = 1,        // ファン種別名
  DkType = 2,      // DKタイプ
  InColours = 3,   // カラー対応
  SupplyType = 4,  // 給気種別
  ExhaustType = 5, // 排気種別
  Energy = 6,      // 省エネ計算対象
};
}

// "フードシリーズマスタ": hood series.
namespace HoodSeriesCol {
enum : int {
  Code = 0,        // シリーズCD
  Name = 1,        // シリーズ名
  Supply = 2,      // 給気用 ("○")
  Dk = 4,          // DK用 ("○")
  Outdoor100 = 5,  // 屋外フード100φ ("○")
  Outdoor150 = 6,  // 屋外フード150φ ("○")
  InUse = 7,       // 使用中 ("○")
};
}

// "フードマスタ": hoods.
namespace HoodCol {
enum : int {
  Code = 0,           // フードCD
  SeriesCode = 1,     // シリーズCD
  PartNumber = 2,     // 品番 ("A+B": a set of two hoods)
  Name = 3,           // 品名
  Use = 4,            // 用途 ("1" supply, "2" exhaust, "3" both, "4" DK)
  Price = 5,          // 単価
  Delivery = 6,       // 納期区分
  ColourKind = 7,     // カラー区分 ("3" chosen colour, "2" automatic colour)
  LossFactor100 = 8,  // 圧損係数100φ
  LossConst100 = 9,   // 圧損定数100φ(Pa)
  LossFactor150 = 10, // 圧損係数150φ
  LossConst150 = 11,  // 圧損定数150φ(Pa)
  PriceExcluded = 12, // 価格対象外 ("○")
};
}

// "風量マスタ": one row per fan and hood pair.
namespace AirflowCol {
enum : int {
  FanCode = 0,      // ファンCD
  HoodCode = 3,     // フードCD
  Airflow50 = 6,    // 風量50Hz
  Airflow60 = 7,    // 風量60Hz
  Weak50 = 8,       // 弱風量50Hz
  Weak60 = 9,       // 弱風量60Hz
  Effective50 = 11, // 有効換気量50Hz
  Effective60 = 12, // 有効換気量60Hz
};
}

// "居室マスタ": rooms.
namespace RoomMasterCol {
enum : int {
  Name = 0,        // 室名
  Habitable = 1,   // 居室区分 ("○")
  Ventilated = 2,  // 換気対象 ("○")
  Private = 3,     // 個室 (set when not empty)
  Offered = 4,     // 使用区分 (set when not empty)
  Count = 5,
};
}

// "ダクトマスタ": duct inner walls.
namespace DuctCol {
enum : int {
  WallName = 1,   // 内壁名
  WallValue = 2,  // 内壁値
  Offered = 3,    // 使用可 ("○")
};
}

// "色マスタ": colours.
namespace ColourCol {
enum : int {
  Code = 0,         // 色CD
  Name = 1,         // 色名
  Suffix = 2,       // 品番サフィックス
  HoodColour = 6,   // カラーフード ("○")
  Delivery = 7,     // 納期対象 ("○")
  Standard = 8,     // 標準色 ("○")
};
}

// "ダクト用風量別ファン排気量50Hz" / "…60Hz": duct fan curves.
namespace DuctCurveCol {
enum : int {
  FanCode = 1,     // ファンCD
  FirstPoint = 2,  // 0m3/h
  LastPoint = 23,  // 210m3/h
};
}
