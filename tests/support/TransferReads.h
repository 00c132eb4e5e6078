#pragma once
// The reads of a download (unit::StoredTransferRead) fired by hand: its
// timer's source is a ManualTickSource (a ManualTicks lived when it was
// made). Each read is fired after a tenth of its time has passed for real, so
// that what the simulated unit sends meanwhile has arrived, as the window's
// tests did with the download's waits shortened tenfold.

#include "support/ManualClock.h"
#include "support/ManualTicks.h"
#include "support/UnitSimulator.h"
#include "unitlink/StoredTransferRead.h"

#include <QThread>
#include <vector>

namespace testing_support {

// The manual source of the reads' timer.
inline ManualTickSource& TransferSource(unit::StoredTransferRead& read) {
    return static_cast<ManualTickSource&>(read.Timer().source());
}

// Fires the reads until the transfer has ended (false when it has not after
// `limit` reads). Each read's time after the one before (or after the
// request) is added to `times` when given. With a manual clock, the clock
// moves on by each read's time before it fires, so that the timer's schedule
// is the one asked for, however long the machine took meanwhile. With the
// simulated unit given, each read waits until what the unit had to send by
// then is on the line, however late its thread ran.
inline bool FinishTransfer(unit::StoredTransferRead& read, std::vector<int>* times = nullptr, int limit = 1000,
                           ManualClock* clock = nullptr, UnitSimulator* unit = nullptr) {
    ManualTickSource& source = TransferSource(read);
    for (int i = 0; i < limit && read.Running(); ++i) {
        if (times) times->push_back(source.next);
        QThread::msleep(static_cast<unsigned long>(source.next / 10));
        if (unit && !unit->waitUntilAnswered()) return false;
        if (clock) clock->advance(source.next);
        if (!source.fire()) return false;
    }
    return !read.Running();
}

}  // namespace testing_support
