// The main window's PVT charts: density, pressure and temperature against
// time, and density against temperature or pressure.

#include "charts/MainCharts.h"

#include "charts/MainChartsParts.h"
#include "data/Globals.h"
#include "data/UnitLabels.h"
#include "platform/PeChart.h"

#include <vector>

using namespace maincharts::parts;

// Three subsets sit on overlapping axes; WorkingAxis 0, 1 and 2 take the density, pressure and
// temperature colours and labels, in the same order as p[1], p[2] and p[3] of the point lambda
// below.
void MainCharts::DrawPvtChart() {
    using namespace pesgo;
    PeChart& g = pesgo1_;
    g.setProp(Subsets, i16(3));
    for (int s = 0; s < 3; ++s) g.setProp(MultiAxesSubsets, s, i16(1));
    g.setProp(OverlapMultiAxes, 0, i16(3));
    const QString tempLabel = QStringLiteral("Temperature ") + gTempLabel;
    g.setProp(SubsetLabel, 0, unitlabel::DensityTitle());
    g.setProp(SubsetLabel, 1, unitlabel::PressureTitle());
    g.setProp(SubsetLabel, 2, tempLabel);
    g.setProp(WorkingAxis, i16(0));
    g.setProp(YAxisColor, pepalette::Green);
    g.setProp(YAxisLabel, unitlabel::DensityTitle());
    g.setProp(WorkingAxis, i16(1));
    g.setProp(YAxisColor, pepalette::Blue);
    g.setProp(YAxisLabel, unitlabel::PressureTitle());
    g.setProp(WorkingAxis, i16(2));
    g.setProp(YAxisColor, pepalette::LightRed);
    g.setProp(YAxisLabel, tempLabel);
    g.setProp(XAxisLabel, unitlabel::TimeTitle());
    g.setProp(MainTitle, "Density,Temperature,Pressure Vs.Time");
    g.setProp(SubTitle, opened_.OpenedTestName);

    const qint32 n = loadOpenedTestRows();
    // With no rows it returns before any point is written and without the redraw action.
    if (n < 1) return;
    const Sample sample = openedSample();
    // The keep lambda accepts every row, so unlike the rheology time charts the row filter is not
    // applied; plotThreeSubsets gives all three subsets the same time value as X.
    plotThreeSubsets(
        n, [](const ResultRow&) { return true; },
        [this, &sample](const ResultRow& row) {
            return std::array<float, 4>{float(quantity(Quantity::Time, row, sample)),
                                        float(quantity(Quantity::Density, row, sample)),
                                        float(quantity(Quantity::PressureWhole, row, sample)),
                                        float(quantity(Quantity::Temperature, row, sample))};
        });
    g.setProp(Action, i16(ActionRedraw));
}

// Shared body of the density charts: Initial_Chart_2d first, then one subset where row i becomes
// point i, X from the caller's quantity and Y always density, then SortChartSubset over all n
// points.
void MainCharts::densityChart(const QString& xLabel, const QString& title, Quantity x) {
    using namespace pesgo;
    Initial_Chart_2d();
    PeChart& g = pesgo1_;
    g.setProp(XAxisLabel, xLabel);
    g.setProp(YAxisLabel, unitlabel::DensityTitle());
    g.setProp(MainTitle, title);
    g.setProp(SubTitle, opened_.OpenedTestName);
    const qint32 n = loadOpenedTestRows();
    g.setProp(Points, int(n));
    SubsetCount = 1;
    ChartPointCount = n;
    // s is 0, since SubsetCount was set to 1 just above.
    const int s = SubsetCount - 1;
    const Sample sample = openedSample();
    forEachRow(n, [&](qint32 i, const ResultRow& row) {
        g.setProp(XData, s, i, float(quantity(x, row, sample)));
        g.setProp(YData, s, i, float(quantity(Quantity::Density, row, sample)));
    });
    // Called even when n is 0.
    SortChartSubset(s, n);
    g.setProp(Action, i16(ActionRedraw));
}

// Temperature goes through Quantity::Temperature, not the TemperatureExact used by the swell
// charts.
void MainCharts::Chart_DensityTemp() {
    densityChart(QStringLiteral("Sample Temperature ") + gTempLabel, QStringLiteral("Density Vs. Temperature"),
                 Quantity::Temperature);
}

// The X quantity is PressureWhole; the swell pressure chart uses Quantity::Pressure instead.
void MainCharts::Chart_DensityPress() {
    densityChart(QStringLiteral("Sample ") + unitlabel::PressureTitle(), QStringLiteral("Density Vs. Pressure"),
                 Quantity::PressureWhole);
}
