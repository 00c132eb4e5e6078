#pragma once
// The viscosity at a vanishing shear rate: every output that computes a
// viscosity from the shear stress and the shear rate shows 0 below a shear
// rate of its own (1/s), where the quotient would run away. Each output keeps
// its own cut-off; a change to one changes that output alone.

namespace visccutoff {

// The CSV report (reports/CsvReport).
inline constexpr double kCsv = 1e-05;
// The main window's rheology grid and the printed report (analysis/ResultGridLines):
// a sample line, and the extra line of an analysis that is not accepted.
inline constexpr double kResultGrid = 2e-5;
inline constexpr double kResultGridExtraLine = 0.002;
// The detailed Excel workbook (reports/ExcelRheology).
inline constexpr double kDetailedExcel = 2e-5;
// The rheology window's result grid (rheology/RheologyResultGrid).
inline constexpr double kLiveGrid = 2e-5;
// The viscosity box of a rheology or simple test window (unitlink/UnitProtocol).
inline constexpr double kLiveReading = 2e-5;
// The rheology window's live chart (rheology/RheologyChart).
inline constexpr double kLiveChart = 2e-5;
// The main window's single-curve charts and its three-subset time chart
// (charts/MainChartsParts.h, charts/MainChartsRheology).
inline constexpr double kCurveChart = 2e-5;
inline constexpr double kTimeChart = 1e-5;

}  // namespace visccutoff
