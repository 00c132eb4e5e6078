// The two Excel buttons: the opened test looked up afresh, then its kind's
// layout (ExcelRheology.cpp, ExcelPvt.cpp, ExcelSwell.cpp).

#include "reports/ExcelReports.h"

#include "data/clsTEST_INFO.h"
#include "platform/Dialogs.h"
#include "reports/CsvReport.h"

namespace {

// Looks the opened test up again by its key (names are not unique) and keeps
// its fresh row. False when no test is open (the report does nothing) or the
// test is no longer stored (the report says so).
bool RefreshOpenedTest(const StoredTestSource& in) {
    if (in.opened->OpenedTestName.isEmpty())
        return false;
    in.testInfos->Test_Id(in.opened->OpenedTestId);
    in.testInfos->GetTestDetailByKey();
    if (in.testInfos->Eof()) {
        ui::MsgBox(TestNoLongerStoredText(in.opened->OpenedTestName), ui::vbOKOnly);
        return false;
    }
    in.opened->OpenedTestInfo = in.testInfos->All();
    return true;
}

}  // namespace

QString ExcelReport::cmdExportExcel_Click() {
    if (!RefreshOpenedTest(s_))
        return QString();
    switch (s_.opened->Kind()) {
    case TestKind::Pvt: return ExportPvtExcel();
    case TestKind::Lsm: return ExportLsmExcel();
    default: return ExportRheologyExcel();
    }
}

QString ExcelReport::Export_Excel_Detail() {
    if (!RefreshOpenedTest(s_))
        return QString();
    switch (s_.opened->Kind()) {
    case TestKind::Pvt: return ExportPvtExcelDetail();
    case TestKind::Lsm: return ExportLsmExcelDetail();
    default: return ExportRheologyExcelDetail();
    }
}
