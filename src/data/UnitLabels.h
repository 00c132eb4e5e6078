#pragma once
// The unit labels the program writes where a grid's, a chart's, a box's, a
// message's or a report's caption names a quantity's unit: each label once,
// in the spelling its captions show, and the titles several windows share
// built from them. A caption names its unit through these, never by a label
// written out: "Time " + Minutes() is the time axis's "Time (min)".
//
// The labels that follow the unit system are chosen by SetUnitLabels
// (data/Settings.cpp) into gTempLabel and its kin (Globals.h); a window
// that labels a box by the unit system without those globals picks from the
// same labels here (Celsius() or Fahrenheit(), ...).

#include <QString>

namespace unitlabel {

// Time.
inline QString Minutes() { return QStringLiteral("(min)"); }
inline QString Seconds() { return QStringLiteral("(sec)"); }

// Pressure: "(psi)" in the grids, boxes, charts and reports; "(Psi)" where
// the caption has always capitalised it (gPressLabel, and some chart titles).
inline QString Psi() { return QStringLiteral("(psi)"); }
inline QString PsiCapital() { return QStringLiteral("(Psi)"); }

// Speed: "(rpm)"; "(RPM)" in the sequence editor's captions, and the bare
// word where a report's unit row gives it without brackets.
inline QString Rpm() { return QStringLiteral("(rpm)"); }
inline QString RpmCapital() { return QStringLiteral("(RPM)"); }
inline QString RpmTitleCase() { return QStringLiteral("(Rpm)"); }  // the PVT grid's, the sequence file's
inline QString RpmWord() { return QStringLiteral("RPM"); }
// An oscillation's frequency.
inline QString Hertz() { return QStringLiteral("(Hz)"); }

// Shear rate: "(1/s)"; "(1/S)" in the result and sequence grids' headings and
// the live shear rate boxes.
inline QString PerSecond() { return QStringLiteral("(1/s)"); }
inline QString PerSecondCapital() { return QStringLiteral("(1/S)"); }

// Temperature, by unit system; the calibration's temperatures, always
// Celsius, in its own words.
inline QString Fahrenheit() { return QStringLiteral("(°F)"); }
inline QString Celsius() { return QStringLiteral("(°C)"); }
inline QString CelsiusWords() { return QStringLiteral("(Deg C)"); }

// Ramp rates.
inline QString FahrenheitPerMinute() { return QStringLiteral("(°F/min)"); }
inline QString CelsiusPerMinute() { return QStringLiteral("(°C/min)"); }
inline QString PsiPerMinute() { return QStringLiteral("(psi/min)"); }

// Angles: a dial reading's ("(deg)" in the live boxes, "(Deg)" in the
// calibration, "(Fann Deg)" and "(FannDeg)" in the reports' gel headings).
inline QString Degrees() { return QStringLiteral("(deg)"); }
inline QString DegreesCapital() { return QStringLiteral("(Deg)"); }
inline QString FannDegrees() { return QStringLiteral("(Fann Deg)"); }
inline QString FannDegreesJoined() { return QStringLiteral("(FannDeg)"); }

// A voltage: the swell calibration's axis, the swell window's box.
inline QString Volt() { return QStringLiteral("(Volt)"); }
inline QString Volts() { return QStringLiteral("(V)"); }

// Length: inches (a PVT piston's position; a swell length in CGS), millimetres
// (a swell length in SI), centimetres (a bob's and a piston's radius).
inline QString Inches() { return QStringLiteral("(in.)"); }
inline QString Millimetres() { return QStringLiteral("(mm)"); }
inline QString Centimetres() { return QStringLiteral("(cm)"); }

// Volume, weight, per cent (a swell, a strain) and density ("(g/cm3)" of
// a PVT sample's density; "(g/ml)" of a sample's or an additive's).
inline QString Millilitres() { return QStringLiteral("(ml)"); }
inline QString CubicCentimetres() { return QStringLiteral("(cm3)"); }
inline QString Grams() { return QStringLiteral("(g)"); }
inline QString Percent() { return QStringLiteral("(%)"); }
inline QString Density() { return QStringLiteral("(g/cm3)"); }
inline QString GramsPerMillilitre() { return QStringLiteral("(g/ml)"); }

// Viscosity: the unit system's labels ("( cP )" spaced in gViscLabel, "(cP)"
// in the live boxes and charts, "(mPa.s)" in SI).
inline QString CentipoiseSpaced() { return QStringLiteral("( cP )"); }
inline QString Centipoise() { return QStringLiteral("(cP)"); }
inline QString CentipoiseLower() { return QStringLiteral("(cp)"); }  // the CSV report's heading
inline QString MilliPascalSecond() { return QStringLiteral("(mPa.s)"); }

// Shear stress: "(dyn/cm2)" in CGS; "( Pa )" in gStressLabel's SI and
// "(N/m2)" in the simple test window's SI box.
inline QString DynePerSquareCentimetre() { return QStringLiteral("(dyn/cm2)"); }
inline QString PascalSpaced() { return QStringLiteral("( Pa )"); }
inline QString NewtonPerSquareMetre() { return QStringLiteral("(N/m2)"); }

// The power-law consistency K, by gKUnit (gKLabel).
inline QString KPer100SquareFeet() { return QStringLiteral("(lbf - s^n / 100 ft2)"); }
inline QString KPerSquareFoot() { return QStringLiteral("(lbf - s^n / ft2)"); }

// The titles several charts, grids and reports share.
inline QString TimeTitle() { return QStringLiteral("Time ") + Minutes(); }              // "Time (min)"
inline QString PressureTitle() { return QStringLiteral("Pressure ") + Psi(); }          // "Pressure (psi)"
inline QString SpeedTitle() { return QStringLiteral("Speed ") + Rpm(); }                // "Speed (rpm)"
inline QString ShearRateTitle() { return QStringLiteral("Shear Rate ") + PerSecond(); } // "Shear Rate (1/s)"
inline QString DensityTitle() { return QStringLiteral("Density ") + Density(); }        // "Density (g/cm3)"

}  // namespace unitlabel
