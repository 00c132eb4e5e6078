#pragma once
// The unit labels of the quantities whose unit never changes with the unit
// system, written where a grid's, a chart's, a box's or a report's caption
// names the unit. (The labels that follow the unit system are gTempLabel and
// its kin in Globals.h.)

#include <QLatin1String>
#include <QString>

// A density: a PVT sample's, live and stored.
inline constexpr char kDensityUnitLabel[] = "(g/cm3)";

// The label as a text, for captions built from texts.
inline QLatin1String DensityUnitLabel() { return QLatin1String(kDensityUnitLabel); }

// "Density (g/cm3)": the title of a density axis or subset.
inline QString DensityTitle() { return QStringLiteral("Density ") + DensityUnitLabel(); }
