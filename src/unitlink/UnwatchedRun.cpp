/*
 * Decides, reading by reading, what a unit that reports a running state while its window runs
 * nothing of its own calls for, and builds the notices for it. Reading counts running readings in
 * a row. At kReadingsInARow it answers once: StopNotObeyed when a stop of the window's own is
 * outstanding, LeftRunning otherwise. After that it answers StopAgain until the resends run out.
 * The caller must report each send through StopSent or StopSentAgain, since these reset the count
 * or move the resend clock.
 */
#include "unitlink/UnwatchedRun.h"

#include "platform/RunClock.h"
#include "unitlink/SafetyWatch.h"
#include "unitlink/UnitProtocol.h"

namespace unit {

bool UnwatchedRun::RunningCaption(const QString& caption) {
    // Compares against the captions that StatusCaption gives for statuses 1, 6 and 7.
    for (int status : {1, 6, 7})
        if (caption == StatusCaption(status)) return true;
    return false;
}

UnwatchedRun::Heard UnwatchedRun::Reading(const QString& caption, bool ownRun, quint32 nowMs) {
    // The window's own run, or a unit heard in any other state (it obeyed):
    // a new count, and a unit left running later is said again.
    if (ownRun || !RunningCaption(caption)) {
        inARow_ = 0;
        said_ = false;
        stop_.reset();
        return Heard::Nothing;
    }
    ++inARow_;
    if (said_) {
        // Counts resends after StopNotObeyed. If the last resend was at 10000 ms, a reading at
        // 14999 ms gives Nothing and one at 15000 ms gives StopAgain. This stops once `again`
        // reaches kStopsAgain.
        if (stop_ && stop_->again < kStopsAgain && tick::MsBetween(stop_->lastMs, nowMs) >= kStopAgainMs) return Heard::StopAgain;
        return Heard::Nothing;
    }
    // The fifth running reading in a row passes this check and is said, once.
    if (inARow_ < kReadingsInARow) return Heard::Nothing;
    said_ = true;
    return stop_ ? Heard::StopNotObeyed : Heard::LeftRunning;
}

void UnwatchedRun::StopSent(const QDateTime& at, quint32 nowMs) {
    inARow_ = 0;
    said_ = false;
    // Readings after the stop start a fresh count, so five new ones are needed.
    stop_ = OwnStop{at, nowMs, 0};
}

void UnwatchedRun::StopSentAgain(quint32 nowMs) {
    if (!stop_) return;
    stop_->lastMs = nowMs;
    ++stop_->again;
}

std::optional<QDateTime> UnwatchedRun::StopNotHeeded() const {
    return stop_ ? std::optional(stop_->at) : std::nullopt;
}

QString UnwatchedRunMessage(const QString& unitLabel, const QString& caption) {
    return unitLabel + QStringLiteral(" reports \"") + caption +
           QStringLiteral("\" but this window runs nothing on it: the unit holds set points it was not sent from "
                          "here (left by a program that ended, or sent by another). Nothing watches it. Press "
                          "Stop to send it the stop frame.");
}

namespace {

// A reading as the unit sent it, in its own unit, and the limit it is over.
QString readingText(double value, double limit, int decimals, const QString& unitName) {
    const auto text = [&](double v) { return QString::number(v, 'f', decimals) + unitName; };
    // A value equal to its limit is not marked as over.
    return text(value) + (value > limit ? QStringLiteral(" (over the limit of ") + text(limit) + QLatin1Char(')')
                                        : QString());
}

}  // namespace

QString StopNotObeyedMessage(const QString& unitLabel, const QDateTime& stopAt, const QString& caption,
                             const LastReadings& last) {
    // kStopAgainMs / 1000 is integer division, so 5000 reads as 5 s.
    return unitLabel + QStringLiteral(" did not obey the stop sent at ") +
           stopAt.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(": it still reports \"") + caption +
           QStringLiteral("\", at ") +
           readingText(last.sampleTempF, kMaxSampleTempF, 1, QStringLiteral(" °F")) + QStringLiteral(" and ") +
           readingText(last.pressurePsi, last.pressureLimitPsi, 0, QStringLiteral(" psi")) +
           QStringLiteral(". The stop frame is sent again, ") + QString::number(UnwatchedRun::kStopsAgain) +
           QStringLiteral(" times ") + QString::number(UnwatchedRun::kStopAgainMs / 1000) +
           QStringLiteral(" s apart. If it runs on, stop it at the unit.");
}

}  // namespace unit
