/*
 * Builds the report header of each test kind from a stored TEST_INFO row. Each Field carries the
 * stored value and three labels: one for the CSV output, one for the printed output and one for
 * Excel. Rheology, Pvt and Swell each join the four common fields from testFields with fields of
 * their own kind, and hand the description field back separately as the Header's last member. The
 * labels are fixed texts joined with unit captions from unitlabel and the display-label globals,
 * read at each call, so they follow the units in force at that time.
 */
#include "reports/ReportHeader.h"

#include "data/Globals.h"
#include "data/TestKindColumns.h"
#include "data/UnitLabels.h"
#include "data/clsTEST_INFO.h"
#include "reports/ReportText.h"

#include <utility>

namespace reportheader {

namespace {

using I = clsTEST_INFO;

// A field of the row as stored, with its labels: CSV, printed, Excel.
Field at(const RowArray& info, int column, const QString& csv, const QString& printed, const QString& excel) {
    return {info.value(column), csv, printed, excel};
}

// The four fields every kind begins with (name, fluid, time, researcher),
// the CSV labels padded to `csvWidth`, the printed ones after `printedLead`.
QList<Field> testFields(const RowArray& info, int csvWidth, const QString& printedLead) {
    QList<Field> fields;
    // The four columns and their order are the same for every kind; only the padding and lead of
    // their labels differ.
    const std::pair<int, const char*> test[] = {{I::colTEST_NAME, "Test Name:"},
                                                {I::colFLUID_ID, "Fluid ID:"},
                                                {I::colTEST_TIME, "Test Time:"},
                                                {I::colRESEARCHER_NAME, "Researcher Name:"}};
    for (const auto& [column, text] : test) {
        const QString label = QString::fromLatin1(text);
        // leftJustified pads the CSV label with blanks to csvWidth and never cuts it. With 23,
        // "Test Name:" (10 characters) gets 13 blanks and "Researcher Name:" (16) gets 7; with 0
        // it stays as it is. The printed label is the lead followed by the bare label, and the
        // Excel label is the bare label.
        fields << at(info, column, label.leftJustified(csvWidth), printedLead + label, label);
    }
    return fields;
}

}  // namespace

// The Rheology fields are labelled without padding or lead. The bob effective length has only a
// printed label: its CSV and Excel labels are empty. The Excel bob radius label drops the colon.
Header Rheology(const RowArray& info) {
    const QString bobRadius = QStringLiteral("Bob Radius ") + unitlabel::Centimetres();
    return {testFields(info, 0, QString()) + QList<Field>{
                at(info, I::colROTOR_NO, "Rotor Number:", "Rotor Number:", "Rotor Number:"),
                at(info, I::colBOB_NO, "Bob Number:", "Bob Number:", "Bob Number:"),
                at(info, I::colBOB_RADIUS, bobRadius + QLatin1Char(':'), bobRadius + QLatin1Char(':'), bobRadius),
                at(info, I::colBOB_EFF_LENGTH, "", "Bob Effective Length :", ""),
            },
            at(info, I::colSAFETY, "Description:", "Description:", "Description:")};
}

// The PVT-only fields are read from the columns named in pvt::info. The piston radius has no
// printed label, and its CSV label has no blank before the unit. The description is labelled
// "Comments:" for Excel only.
Header Pvt(const RowArray& info) {
    return {testFields(info, 23, QString()) + QList<Field>{
                at(info, pvt::info::KindText, "Test Type:                ", "Test Type:", "Test Type:"),
                at(info, pvt::info::PistonRadius, QStringLiteral("Radius") + unitlabel::Centimetres(), "",
                   QStringLiteral("Radius") + unitlabel::Centimetres() + QLatin1Char(':')),
                // The initial volume is stored in cm3.
                at(info, pvt::info::InitialVolume,
                   QStringLiteral("Initial Volume ") + unitlabel::CubicCentimetres() + QStringLiteral(":     "),
                   QStringLiteral("Initial Volume") + unitlabel::CubicCentimetres() + QStringLiteral("   :"),
                   QStringLiteral("initial Volume ") + unitlabel::CubicCentimetres()),
                at(info, pvt::info::InitialDensity, QStringLiteral("Initial Density") + unitlabel::Density() + QStringLiteral(":   "),
                   QStringLiteral("Initial Density") + unitlabel::Density() + QLatin1Char(':'),
                   QStringLiteral("Initial density ") + unitlabel::Density() + QLatin1Char(':')),
            },
            at(info, I::colSAFETY, "Description:", "Description:", "Comments:")};
}

// Swell indents every printed label by two blanks: the common fields through testFields's lead,
// the others in their own texts. Hardness, compaction time and compaction pressure have no printed
// label.
Header Swell(const RowArray& info) {
    return {testFields(info, 23, QStringLiteral("  ")) + QList<Field>{
                at(info, swell::info::KindText, "Test Type:                ", "  Test Type:", "Test Type:"),
                at(info, swell::info::SampleWeight, "SAMPLE_Weight", "  Sample Weight:",
                   QStringLiteral("SAMPLE WEIGHT ") + unitlabel::Grams()),
                // The sample length is stored in inches and given in the display
                // length unit, as the length-change column of every report.
                {reporttext::sampleLengthShown(info.value(swell::info::SampleLength)), "SAMPLE_Lengh",
                 "  Sample Length " + gLengthLabel + QLatin1Char(':'), "SAMPLE_LENGTH : " + gLengthLabel},
                at(info, swell::info::Hardness, "SAMPLE_Hardness", "", "SAMPLE_HARDNESS"),
                at(info, swell::info::CompactionTime, "SAMPLE_COMPACT_TIME", "",
                   QStringLiteral("SAMPLE_COMPACT_TIME ") + unitlabel::Minutes() + QLatin1Char(':')),
                at(info, swell::info::CompactionPressure, "SAMPLE_COMPACT_Pressure", "",
                   QStringLiteral("SAMPLE_COMPACT_PRESS ") + unitlabel::Psi() + QLatin1Char(':')),
            },
            at(info, I::colSAFETY, "Description:", "  Description:", "Comments:")};
}

}  // namespace reportheader
