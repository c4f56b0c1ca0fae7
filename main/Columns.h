#pragma once

// Columns (and fixed rows) of the main window's design tables, summary tables and fan lists, and of the
// energy window's tables. Each name sits beside the table's own header text. The master tables' columns
// are in main/MasterColumns.h.

// ---- customer page ----

// withoutSwitchModelsTable / withSwitchModelsTable: exhaust fan models without / with body switch; no header row.
namespace ModelCol {
enum : int {
  PartNumber = 0,  // 品番
  Name = 1,        // 品名
};
}

// ---- house page ----

// ceilingTable: ceiling height per floor; column 0 and row 0 are headers.
namespace CeilingCol {
enum : int {
  Title = 0,   // 各階天井高(m)
  Floor1 = 1,  // 1階
  Floor2 = 2,  // 2階
  Floor3 = 3,  // 3階
};
}
namespace CeilingRow {
enum : int { Header = 0, Heights = 1 };
}

// roomsTable: rooms table (and its staging copy roomsFileTable for the rooms file).
namespace RoomCol {
enum : int {
  Floor = 0,       // 階
  Name = 1,        // 居室名
  Height = 2,      // 天井高(m)
  Area = 3,        // 床面積(m2)
  Volume = 4,      // 容積(m3)
  Ventilated = 5,  // 換気対象範囲(○)
  Habitable = 6,   // 居室(○)
  Dk = 7,          // 同時給排【DK】熱交換【DKNK】(○)
  Count = 8,
};
}
namespace RoomRow {
enum : int { Header = 0, FirstData = 1 };
}

// ---- volume displays ----

// supplyFanVolumeTable (supply fans), supplyVentVolumeTable (supply vents), exhaustVolumeTable (exhaust fans): a title
// column and a value column; row 0 the required volume (the exhaust page: the target window), row 1 the
// designed volume.
namespace VolumeCol {
enum : int {
  Title = 0,  // 必要換気量 / 設計換気量
  Value = 1,
};
}
namespace VolumeRow {
enum : int { Required = 0, Designed = 1 };
}

// ---- supply fan page ----

// supplyFanTable: supply fan table, two header rows.
namespace SupplyCol {
enum : int {
  Floor = 0,        // 階
  Room = 1,         // 居室名
  Volume = 2,       // 容積(m3)
  Fan = 3,          // 使用する給気ファン
  Hood = 4,         // 使用するフード
  Extra = 5,        // 追加
  Continuous = 6,   // 運転設定 / 常時換気 ("○")
  Weak = 7,         // 運転設定 / 弱 ("○")
  UnitAirflow = 8,  // 組合給気量
  Designed = 9,     // 設計給気量
  Area = 10,        // (no header) floor area
  Count = 11,
};
}
namespace SupplyRow {
enum : int { Header = 0, SubHeader = 1, FirstData = 2 };
}

// ---- supply vent page ----

// supplyVentTable: supply vent table.
namespace VentCol {
enum : int {
  Floor = 0,   // 階
  Room = 1,    // 居室名
  Volume = 2,  // 容積(m3)
  Hood = 3,    // 使用するフード (" - ": vent without hood)
  Vent = 4,    // 使用する給気口
  Units = 5,   // 設置台数
  Area = 6,    // 床面積
  Count = 7,
};
}
namespace VentRow {
enum : int { Header = 0, FirstData = 1 };
}

// ---- duct page ----

// ductTable: duct table.
namespace DuctRowCol {
enum : int {
  Designed = 0,  // 設計 (tick box)
  Floor = 1,     // 階
  Room = 2,      // 居室名
  Length = 3,    // ダクト長(m)
  Elbows = 4,    // エルボ数
  Fan = 5,       // 排気ファン機種
  Bend = 6,      // 円管の曲管(r/D)
  Wall = 7,      // ダクト内壁
  Airflow = 8,   // 換気量
  Count = 9,
};
}
namespace DuctRow {
enum : int { Header = 0, FirstData = 1 };
}

// ---- exhaust fan page ----

// exhaustFanTable: exhaust fan table, four column groups (a room column, then the unit), three header
// rows, data rows 3 to 14.
namespace ExhaustCol {
enum : int {
  SensorRoom = 0,   // 室名
  SensorFan = 1,    // センサー付きファン機種
  LargeRoom = 2,    // 室名
  LargeMark = 3,    // 選択 ("○")
  LargeModel = 4,   // 大風量タイプファン機種
  MediumRoom = 5,   // 室名
  MediumMark = 6,   // 選択 ("○")
  MediumModel = 7,  // 中風量タイプファン
  SmallRoom = 8,    // 室名
  SmallMark = 9,    // 選択 ("○")
  SmallModel = 10,  // 小風量タイプファン機種
  Count = 11,
};
}
namespace ExhaustRow {
enum : int { Group = 0, Kind = 1, Header = 2, FirstData = 3, LastData = 14, Count = 15 };
}

// ductRoomsTable: rooms of the ticked duct rows.
namespace DuctRoomCol {
enum : int {
  Floor = 0,    // 階
  Room = 1,     // 居室名
  Airflow = 2,  // 風量
  Fan = 3,      // 排気ファン
  Hood = 4,     // フード
  Count = 5,
};
}
namespace DuctRoomRow {
enum : int { Header = 0, FirstData = 1 };
}

// ---- supply-fan removal page ----

// removalTable: removal table.
namespace RemovalCol {
enum : int {
  Floor = 0,    // 階
  Room = 1,     // 居室名
  Volume = 2,   // 容積(m3)
  Fan = 3,      // 使用する給気ファン
  Hood = 4,     // 使用するフード
  Airflow = 5,  // 風量
  Chosen = 6,   // 選択 ("○")
  Count = 7,
};
}
namespace RemovalRow {
enum : int { Header = 0, FirstData = 1 };
}

// ---- DK fan page ----

// dkTable: DK table.
namespace DkCol {
enum : int {
  Floor = 0,          // 階
  Room = 1,           // 居室名
  FanType = 2,        // 使用するファン
  Hood = 3,           // 使用するDKファン専用フード
  Colour = 4,         // 色(使用するファン)
  BestAirflow = 5,    // best構成の総風量
  Required = 6,       // その部屋の必要換気風量
  Units = 7,          // 台数
  Height = 8,         // 天井高
  Area = 9,           // 床面積
  Volume = 10,        // 容積
  FanCode = 11,       // 使用するファンCD (never filled)
  DkBreakdown = 12,   // DKファン台数内訳
  NkBreakdown = 13,   // NKファン台数内訳 (never filled)
  Count = 14,
};
}
namespace DkRow {
enum : int { Header = 0, FirstData = 1 };
}

// ---- local parts page ----

// localParts150Table (150φ) / localParts100Table (100φ): five places of two rows each, the outdoor hood on
// the odd row, the indoor part on the even row below it.
namespace LocalCol {
enum : int {
  Title = 0,    // 150Φ / 100Φ (局所① ..)
  Place = 1,    // 設置場所
  Side = 2,     // 品名 (屋外側 / 屋内側)
  Product = 3,  // (merged with 品名)
  Colour = 4,   // カラー
  Part = 5,     // 品番
  Price = 6,    // 金額
  Count = 7,
};
}
namespace LocalRow {
enum : int { Header = 0, FirstData = 1, LastHood = 9, Count = 11 };
}

// ---- summaries (hidden) ----

// The summaries (exhaustFanSummary, supplyFanSummary, hoodSummary, dkFanSummary, dkHoodSummary,
// supplyVentSummary, fanHoodPairSummary, filterSummary): header row 0, data from row 1; column 0 unused.
namespace SummaryCol {
enum : int {
  Code = 1,  // CD of the product (every summary)
  // supplyFanSummary (給気ファン集計)
  Power = 2,  // 消費電力
  // hoodSummary (フード集計)
  ColourCode = 2,  // 色CD
  // dkFanSummary (DKファン集計)
  FloorRoom = 2,  // 階+室名
};
}
// fanHoodPairSummary: fan-and-hood pairs.
namespace PairCol {
enum : int {
  Codes = 1,    // ファン+フードCD ("fan,hood")
  Airflow = 2,  // 風量
  Room = 3,     // 居室名
};
}
namespace SummaryRow {
enum : int { Header = 0, FirstData = 1 };
}

// ---- fan lists and energy tables ----

// supplyFanList / exhaustFanList (supply / exhaust fan lists), their hand-over copies supplyHandOver
// / exhaustHandOver, and the energy window's design tables supplyTable / exhaustTable.
namespace FanListCol {
enum : int {
  No = 0,            // No
  FanCode = 1,       // ファンCD
  FanPart = 2,       // ファン品番
  FanName = 3,       // ファン名
  HoodCode = 4,      // フードCD
  HoodPart = 5,      // フード品番
  HoodName = 6,      // フード名
  Units = 7,         // 台数
  Operation = 8,     // 運転設定
  FanTypeCode = 9,   // ファン種別CD
  DkType = 10,       // DKタイプ
  Count = 11,
};
}
namespace FanListRow {
enum : int { Header = 0, FirstData = 1 };
}

// The energy window's fanMaster is a copy of "ファンマスタ": FanCol.

// ---- settings dialog ----

// AdminSetUpDialog.ratesTable: the four ventilation rates, rows 1 to 4.
namespace RateCol {
enum : int {
  No = 0,    // No
  Rate = 1,  // 必要換気回数
};
}
namespace RateRow {
enum : int { Header = 0, First = 1, Last = 4 };
}

// RoomMasterDialog.roomMasterTable: the room master's columns (RoomMasterCol), header row 0.
