// The main window's rheology charts in 3-D: viscosity against shear rate and
// time, shear rate and temperature, or pressure and temperature.

#include "charts/MainCharts.h"

#include "charts/MainChartsParts.h"
#include "data/Globals.h"
#include "data/UnitLabels.h"
#include "platform/Pe3dChart.h"

using namespace maincharts::parts;

// Each point takes X from time in minutes (RateTime) or chart temperature otherwise, Z from
// pressure (PressTemp) or shear rate otherwise, and Y from curveViscosity, which is 0 below the
// single-curve cut-off; for example rate 200 and stress 10 give about 5.0.
void MainCharts::chart3D(Axes3D axes) {
    using namespace pe3do;
    Pe3dChart& d = pe3do1_;
    d.setProp(Action, i16(ActionNewChart));
    d.setProp(Q34, i16(0));
    const QString tempLabel = QStringLiteral("Sample Temp ") + gTempLabel;
    d.setProp(XAxisLabel, axes == Axes3D::RateTime ? unitlabel::TimeTitle() : tempLabel);
    d.setProp(YAxisLabel, QStringLiteral("Viscosity ") + gViscLabel);
    d.setProp(ZAxisLabel, axes == Axes3D::PressTemp ? QStringLiteral("Pressure ") + unitlabel::PsiCapital()
                                                    : unitlabel::ShearRateTitle());
    d.setProp(Subsets, i16(1));

    const qint32 n = loadOpenedTestRows();
    ChartPointCount = n;
    SubsetCount = 1;
    d.setProp(Points, i16(0));
    // Points is sized to every loaded row before the walk, so each index k written stays below n;
    // after the walk it is cut back to k.
    d.setProp(Points, int(n));
    int k = 0;
    // k counts only rows that pass the filter, so kept points are packed with no gaps. For
    // example, 100 rows with 30 filtered out leave Points at 70.
    forEachRow(n, [&](qint32, const ResultRow& row) {
        if (!PassesRowFilter(row.type)) return;
        const float depth = float(axes == Axes3D::PressTemp ? row.press : row.rate);
        // Time is divided by 60, so a row time of 90 plots at 1.5.
        const float x = float(axes == Axes3D::RateTime ? row.time / 60.0 : ChartTemperature(row.temp));
        d.setProp(ZData, 0, k, depth);
        d.setProp(XData, 0, k, x);
        d.setProp(YData, 0, k, float(curveViscosity(row.rate, row.stress)));
        ++k;
    });
    d.setProp(Points, k);
    d.setProp(Q160, i16(4));
    d.setProp(Q34, i16(2));
    switch (axes) {
        case Axes3D::RateTime: d.setProp(MainTitle, "Viscosity vs. Shear Rate & Time"); break;
        case Axes3D::RateTemp: d.setProp(MainTitle, "Viscosity vs. Shear Rate & Sample Temperature"); break;
        case Axes3D::PressTemp: d.setProp(MainTitle, "Viscosity vs. Pressure & Sample Temperature"); break;
    }
    d.setProp(SubTitle, opened_.OpenedTestName);
    d.setProp(Q155, i16(16));
    d.setProp(Q148, i16(149));
    d.setProp(Q19, i16(2));
    // The redraw comes last, once every property and point is set.
    d.setProp(Action, i16(ActionRedraw));
}

// The three entries differ only in the axes passed, which pick the X and Z sources and the title.
void MainCharts::Chart3D_ViscRateTime() { chart3D(Axes3D::RateTime); }
void MainCharts::Chart3D_ViscRateTemp() { chart3D(Axes3D::RateTemp); }
void MainCharts::Chart3D_ViscPressTemp() { chart3D(Axes3D::PressTemp); }
