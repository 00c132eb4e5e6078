/*
 * Saves an edited test's information: RewriteTestInfo refuses texts too long for their columns,
 * reads the stored additives that lie beyond the grid's rows, then in one transaction updates the
 * TEST_INFO row and replaces the test's additives by the grid's rows followed by those kept ones.
 * NumberBox::ToStore decides, box by box, whether the stored value or the typed text is written.
 */
#include "dialogs/TestInfoRewrite.h"

#include "data/Numbers.h"
#include "data/Units.h"
#include "data/clsConnection.h"
#include "data/clsTEST_ADDITIVE.h"
#include "data/clsTEST_INFO.h"
#include "platform/Database.h"

namespace testinfo {

namespace {

// A stored additive the edit dialog did not show, as stored.
struct KeptAdditive {
    QString name;
    double concentration = 0;
    QString unit;
    QString lotNo;
};

// The test's stored additives beyond those the dialog shows (its grid holds
// the first kAdditiveRows of them).
QVector<KeptAdditive> additivesNotShown(clsConnection* connection, clsTEST_ADDITIVE& additives, qint32 testId) {
    QVector<KeptAdditive> kept;
    additives.TESTId(testId);
    additives.ConnectX(connection);
    if (additives.Eof()) return kept;
    additives.MoveFirst();
    // Rows are counted from 1 in stored order and only those past kAdditiveRows are kept: with a
    // 20-row grid, a test with 23 stored additives yields its 21st to 23rd rows, and one with 20
    // or fewer yields an empty vector.
    for (int row = 1; !additives.Eof(); ++row, additives.MoveNext()) {
        if (row <= kAdditiveRows) continue;
        const RowArray a = additives.All();
        kept.append({a[clsTEST_ADDITIVE::colADDITIVE_NM].toString(), a[clsTEST_ADDITIVE::colADD_CONCEN].toDouble(),
                     a[clsTEST_ADDITIVE::colADD_UNIT].toString(), a[clsTEST_ADDITIVE::colADD_LOTNO].toString()});
    }
    return kept;
}

}  // namespace

double NumberBox::ToStore(double (*fromText)(double)) const {
    // An unedited box with a stored value gives that value back unrounded; an edited text, or a
    // box filled from a null, goes through Val and then fromText when given, e.g. text "4" with
    // LengthFromDisplay stores 4 display units converted.
    if (text == shown && stored.isValid() && !stored.isNull()) return stored.toDouble();
    const double typed = Val(text);
    return fromText ? fromText(typed) : typed;
}

void RewriteTestInfo(clsConnection* connection, clsTEST_INFO& info, clsTEST_ADDITIVE& additives, qint32 testId,
                     const TestInfoEdit& edit, bool keepPh) {
    // Every value is checked before anything is written.
    if (edit.description.size() > 250)
        throw db::DbError(db::ErrValueTooLong, kDescriptionTooLong);
    if (const auto tooLong = StoredLengthCheck(
            {edit.fluidId, edit.researcherName, edit.rotorNo, edit.bobNo, edit.additives}))
        throw db::DbError(db::ErrValueTooLong, tooLong->message);

    // Read before the transaction because the Delete below removes these rows before they are
    // written back.
    const QVector<KeptAdditive> kept = additivesNotShown(connection, additives, testId);

    RunInTransaction(connection, [&] {
        // Binding again re-reads the list; the current-row fields stay as loaded.
        info.ConnectX(connection);
        info.Fluid_ID(edit.fluidId);
        info.RESEARCHER_NAME(edit.researcherName);
        if (!keepPh) {
            info.PreTest_PH(edit.preTestPh.ToStore());
            info.PostTest_PH(edit.postTestPh.ToStore());
        }
        info.ROTOR_NO(edit.rotorNo);
        info.BOB_NO(edit.bobNo);
        // A swell test's sample length (swell::info::SampleLength) is stored in inches.
        info.BOB_EFF_LENGTH(edit.bobLength.ToStore(edit.sampleLengthInDisplayUnit ? LengthFromDisplay : nullptr));
        info.BOB_RADIUS(edit.bobRadius.ToStore());
        info.SAFETY(edit.description);
        info.Update();

        additives.ConnectX(connection);
        additives.TESTId(testId);
        // All the test's additives are removed first, then the grid's rows are added and the kept
        // rows after them, so the unshown ones end up last.
        additives.Delete();
        AddAdditives(additives, testId, edit.additives);
        for (const KeptAdditive& k : kept) {
            additives.TESTId(testId);
            additives.TESTADD_ID(0);
            additives.ADDITIVE_NM(k.name);
            additives.ADD_CONCEN(k.concentration);
            additives.ADD_UNIT(k.unit);
            additives.ADD_LOTNO(k.lotNo);
            additives.AddNew();
        }
    });
}

}  // namespace testinfo
