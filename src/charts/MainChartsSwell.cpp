// The main window's swell charts: swell, temperature, pressure and speed
// against time, and swell against time, temperature, pressure or speed.

#include "charts/MainCharts.h"

#include "charts/MainChartsParts.h"
#include "data/Globals.h"
#include "data/UnitLabels.h"
#include "platform/PeChart.h"

using namespace maincharts::parts;

// Four subsets share time as X. Their Y values are swell, raw pressure, exact temperature and raw
// rate, in that order; the labels and colours arrays below are indexed the same way. Every row is
// used and none is filtered.
void MainCharts::DrawSwellAllChart() {
    using namespace pesgo;
    PeChart& g = pesgo1_;
    g.setProp(Subsets, i16(4));
    g.setProp(MainTitle, "Swell, Temp., Press., Speed Vs. Time");
    g.setProp(SubTitle, opened_.OpenedTestName);
    const qint32 n = loadOpenedTestRows();
    // With no rows, no points are written and Points is not set, but labels, axes and the redraw
    // still follow.
    if (n != 0) {
        g.setProp(Points, int(n));
        const Sample sample = openedSample();
        forEachRow(n, [&](qint32 i, const ResultRow& row) {
            const float time = float(quantity(Quantity::Time, row, sample));
            // Pressure and rate are taken raw from the row; swell and temperature go through
            // quantity().
            const float y[4] = {float(quantity(Quantity::Swell, row, sample)), float(row.press),
                                float(quantity(Quantity::TemperatureExact, row, sample)), float(row.rate)};
            for (int s = 0; s < 4; ++s) {
                g.setProp(XData, s, i, time);
                g.setProp(YData, s, i, y[s]);
            }
        });
    }
    g.setProp(XAxisLabel, unitlabel::TimeTitle());
    const QString labels[4] = {QStringLiteral(" Swell") + unitlabel::Percent() + QStringLiteral(" "),
                               QStringLiteral("Pressure ") + gPressLabel, QStringLiteral("Temperature ") + gTempLabel,
                               unitlabel::SpeedTitle()};
    const qint32 colours[4] = {pepalette::Green, pepalette::Blue, pepalette::LightRed, pepalette::LightCyan};
    for (int s = 0; s < 4; ++s) g.setProp(SubsetLabel, s, labels[s]);
    for (int s = 0; s < 4; ++s) g.setProp(SubsetColor, s, colours[s]);
    for (int s = 0; s < 4; ++s) g.setProp(MultiAxesSubsets, s, i16(1));
    // All four subsets share one overlap group of four axes.
    g.setProp(OverlapMultiAxes, 0, i16(4));
    // Each axis k is selected with WorkingAxis before its colour and label are written, the same
    // pattern as the other multi-axis charts.
    for (int k = 0; k < 4; ++k) {
        g.setProp(WorkingAxis, i16(k));
        g.setProp(YAxisColor, colours[k]);
        g.setProp(YAxisLabel, labels[k]);
    }
    g.setProp(Action, i16(ActionRedraw));
}

// Unlike densityChart, this chart does not call Initial_Chart_2d. It writes one subset with point
// i from row i, then sorts all n points.
void MainCharts::DrawSwellTimeChart() {
    using namespace pesgo;
    PeChart& g = pesgo1_;
    g.setProp(XAxisLabel, unitlabel::TimeTitle());
    g.setProp(YAxisLabel, QStringLiteral("Swell ") + unitlabel::Percent());
    g.setProp(MainTitle, "Swell Vs. Time");
    g.setProp(SubTitle, opened_.OpenedTestName);
    const qint32 n = loadOpenedTestRows();
    g.setProp(Points, int(n));
    ChartPointCount = n;
    SubsetCount = 1;
    const int s = SubsetCount - 1;
    const Sample sample = openedSample();
    forEachRow(n, [&](qint32 i, const ResultRow& row) {
        g.setProp(XData, s, i, float(quantity(Quantity::Time, row, sample)));
        g.setProp(YData, s, i, float(quantity(Quantity::Swell, row, sample)));
    });
    // Called even when n is 0.
    SortChartSubset(s, n);
    g.setProp(Action, i16(ActionRedraw));
}

// Swell against temperature, pressure or speed: the points stay in time order.
void MainCharts::swellCurveChart(const QString& title, const QString& xLabel, const QString& yLabel, Quantity x) {
    using namespace pesgo;
    // Shared body of the swell charts against one other quantity, always written to subset 0.
    PeChart& g = pesgo1_;
    // The pressure chart writes its labels after its points.
    const bool labelsFirst = x != Quantity::Pressure;
    g.setProp(MainTitle, title);
    g.setProp(SubTitle, opened_.OpenedTestName);
    // The temperature and speed charts set their labels before the points, the pressure chart
    // after them.
    if (labelsFirst) {
        g.setProp(XAxisLabel, xLabel);
        g.setProp(YAxisLabel, yLabel);
    }
    // SubsetCount is set before loading. ChartPointCount is updated only when rows exist, so with
    // no rows it keeps its earlier value.
    SubsetCount = 1;
    const qint32 n = loadOpenedTestRows();
    if (n != 0) {
        g.setProp(Points, int(n));
        ChartPointCount = n;
        const Sample sample = openedSample();
        // No SortChartSubset follows, so the points keep row order.
        forEachRow(n, [&](qint32 i, const ResultRow& row) {
            g.setProp(XData, 0, i, float(quantity(x, row, sample)));
            g.setProp(YData, 0, i, float(quantity(Quantity::Swell, row, sample)));
        });
    }
    // This branch runs only for Quantity::Pressure, so the pressure chart gets its labels after
    // its points.
    if (!labelsFirst) {
        g.setProp(XAxisLabel, xLabel);
        g.setProp(YAxisLabel, yLabel);
    }
    // The redraw runs even when no rows load.
    g.setProp(Action, i16(ActionRedraw));
}

void MainCharts::DrawSwellTempChart() {
    // TemperatureExact is the same temperature quantity the four-subset swell chart uses.
    swellCurveChart(QStringLiteral("Swell Vs. Temperature "), QStringLiteral("Temperature ") + gTempLabel,
                    QStringLiteral("Swell%"), Quantity::TemperatureExact);
}

void MainCharts::DrawSwellPressChart() {
    // Quantity::Pressure is the only value that makes swellCurveChart write its labels after its
    // points.
    swellCurveChart(QStringLiteral("Swell Vs.Pressure "), unitlabel::PressureTitle(), QStringLiteral("Swell%"),
                    Quantity::Pressure);
}

void MainCharts::DrawSwellSpeedChart() {
    // The speed axis plots Quantity::ShearRate.
    swellCurveChart(QStringLiteral("Swell Vs.Speed "), unitlabel::SpeedTitle(), QStringLiteral("Swell%"),
                    Quantity::ShearRate);
}
