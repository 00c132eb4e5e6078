// The frame loop every reply parser shares (the rheology and simple tests',
// the PVT window's and the swell window's): frames taken, frames that do not
// fit, the status caption and the receive buffer's limit, alike in the three.

#include "data/Globals.h"
#include "support/QtPrint.h"
#include "support/GarbledReadings.h"
#include "support/SavedGlobals.h"
#include "unitlink/PvtReply.h"
#include "unitlink/SwellReply.h"
#include "unitlink/UnitProtocol.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <gtest/gtest.h>

namespace {

const QChar kEnd(26);

// A frame of 9 commas, which each of the three parsers takes.
QString good(const QString& status) { return QStringLiteral("#%1,100,100,300,50,1000,0,0,0,0").arg(status) + kEnd; }
// No comma at the 4th character: no parser takes it.
const QString kBad = QStringLiteral("#0101") + kEnd;

// What a parse left, whichever parser made it.
struct Pass {
    int parsed = 0;
    int before = 0;  // of them, frames received before the set-point mark
    bool dropped = false;
    bool cut = false;
    std::optional<QString> caption;
    bool exit = false;
    QString buffer;
};

struct Parser {
    const char* name;
    std::function<Pass(const QString&)> parse;
    std::function<void(const QString&)> mark;  // a set-point frame goes out
};

std::vector<Parser> parsers() {
    auto rheology = std::make_shared<unit::UnitReplyParser>();
    auto pvt = std::make_shared<unit::PvtReplyParser>();
    auto swell = std::make_shared<swell::SwellReplyParser>();
    return {
        {"rheology",
         [rheology](const QString& in) {
             const unit::ReplyResult r = rheology->Parse(in, false);
             return Pass{r.framesParsed, r.framesBefore, r.frameDropped, r.bufferCut, r.caption, r.enableExit,
                         rheology->buffer.text};
         },
         [rheology](const QString& in) { rheology->MarkSetPoint(in); }},
        {"PVT",
         [pvt](const QString& in) {
             const unit::PvtReplyResult r = pvt->Parse(in, false);
             return Pass{r.framesParsed, r.framesBefore, r.frameDropped, r.bufferCut, r.caption, r.enableExit,
                         pvt->buffer.text};
         },
         [pvt](const QString& in) { pvt->MarkSetPoint(in); }},
        {"swell",
         [swell](const QString& in) {
             const swell::SwellReplyResult r = swell->Parse(in);
             return Pass{r.framesParsed, r.framesBefore, r.framesDropped > 0, r.bufferCut, r.texts.lblActiveFlag,
                         r.enableExit, swell->buffer.text};
         },
         [swell](const QString& in) { swell->MarkSetPoint(in); }},
    };
}

}  // namespace

TEST(ReplyFrames, EveryParserTakesItsFramesThroughTheOneLoop) {
    testing_support::SavedGlobals saved;
    gUnitSystem = 1;
    const QString partial = QStringLiteral("#01,12");
    for (const Parser& p : parsers()) {
        SCOPED_TRACE(p.name);

        // The caption of the last known status; "Cooling" enables Exit.
        Pass r = p.parse(good("04") + good("42") + partial);
        EXPECT_EQ(r.parsed, 2);
        EXPECT_FALSE(r.dropped);
        EXPECT_EQ(r.caption, std::optional<QString>("Cooling"));
        EXPECT_TRUE(r.exit);
        EXPECT_EQ(r.buffer, partial);  // a frame still arriving waits

        // A frame that does not fit is skipped: every parser reads the
        // frames behind it in the same call, so none waits to be taken as
        // new on a later tick.
        r = p.parse(QStringLiteral("3") + kEnd + kBad + good("01") + kBad + kBad + good("06"));
        EXPECT_TRUE(r.dropped);
        EXPECT_EQ(r.parsed, 2);
        EXPECT_EQ(r.before, 0);
        EXPECT_EQ(r.caption, std::optional<QString>("Ramping"));
        EXPECT_EQ(r.buffer, QString());

        // A set-point frame goes out: what came is read and marked, and
        // parsed at the next call as of before it, with the frame it cut
        // into; what came after the mark is of after it.
        p.mark(good("01") + kBad + partial);
        r = p.parse(QStringLiteral("3,100,300,50,1000,0,0,0,0") + kEnd + good("07"));
        EXPECT_EQ(r.parsed, 3);
        EXPECT_EQ(r.before, 2);
        EXPECT_EQ(r.caption, std::optional<QString>("Preheating"));
        r = p.parse(good("01"));
        EXPECT_EQ(r.parsed, 1);
        EXPECT_EQ(r.before, 0);

        // Frames that do not fit, however many, leave no backlog; noise
        // without any code 26 beyond the limit is emptied.
        r = p.parse(kBad.repeated(1000) + partial);
        EXPECT_FALSE(r.cut);
        EXPECT_EQ(r.buffer, partial);
        r = p.parse(QString(int(unit::kMaxReplyBuffer), QLatin1Char('x')));
        EXPECT_TRUE(r.cut);
        EXPECT_EQ(r.buffer, QString());
    }
}

// ---- a reading is a number the unit sent ---------------------------------------------

namespace {

// A frame of 9 commas, which each parser takes, with its temperature,
// speed and pressure fields as given.
QString frame(const QString& temp, const QString& press, const QString& speed = QStringLiteral("300"),
              const QString& status = QStringLiteral("01")) {
    return QStringLiteral("#%1,%2,100,%3,50,%4,0,0,0,").arg(status, temp, speed, press) + kEnd;
}

// A parser of one window's watch, with the readings its window would show
// and the trips it lists.
struct Reader {
    const char* name;
    std::function<unit::StatusReplyResult(const QString&)> parse;
    std::function<std::pair<double, double>()> tempAndPress;
};

std::vector<Reader> readers() {
    auto rheology = std::make_shared<unit::UnitReplyParser>();
    auto simple = std::make_shared<unit::UnitReplyParser>(unit::WatchedTest::Simple);
    auto pvt = std::make_shared<unit::PvtReplyParser>();
    auto swell = std::make_shared<swell::SwellReplyParser>();
    auto fromSwell = [swell](const QString& in) {
        const swell::SwellReplyResult s = swell->Parse(in);
        unit::StatusReplyResult r;
        r.framesParsed = s.framesParsed;
        r.framesDropped = s.framesDropped;
        r.trips = s.trips;
        return r;
    };
    return {
        {"rheology", [rheology](const QString& in) -> unit::StatusReplyResult { return rheology->Parse(in, true); },
         [rheology] { return std::pair(rheology->readings.mSampleTemp, rheology->readings.mPressure); }},
        {"simple test", [simple](const QString& in) -> unit::StatusReplyResult { return simple->Parse(in, true); },
         [simple] { return std::pair(simple->readings.mSampleTemp, simple->readings.mPressure); }},
        {"PVT", [pvt](const QString& in) -> unit::StatusReplyResult { return pvt->Parse(in, true); },
         [pvt] { return std::pair(pvt->SampleTemp, pvt->SamplePress); }},
        {"swell", fromSwell, [swell] { return std::pair(swell->state.SampleTemp, swell->state.SamplePress); }},
    };
}

struct Garbled {
    const char* what;
    QString frame;
};

// Line noise on a digit of a reading: each frame reads as a number by its
// leading digits (1.0 °F, 15 psi, 0), none of them whole.
std::vector<Garbled> garbledFrames() {
    return {
        {"a letter in the temperature", frame("1Z0.0", "1000")},
        {"a letter in the pressure", frame("100", "15O0")},
        {"a blank temperature", frame("", "1000")},
        {"a blank pressure", frame("100", " ")},
        {"a letter in the speed", frame("100", "1000", "1S00")},
        {"a letter in the status", frame("100", "1000", "300", "0Z")},
    };
}

}  // namespace

TEST(ReplyFrames, AFrameWithAReadingThatIsNoNumberIsSpoiltInEveryReader) {
    testing_support::SavedGlobals saved;
    gUnitSystem = 1;
    for (const Garbled& g : garbledFrames()) {
        for (const Reader& r : readers()) {
            SCOPED_TRACE(std::string(r.name) + ", " + g.what);
            // A good frame, the garbled one after it: counted and skipped,
            // the readings stay the good frame's.
            unit::StatusReplyResult result = r.parse(frame("212", "2000") + g.frame);
            EXPECT_EQ(result.framesParsed, 1);
            EXPECT_EQ(result.framesDropped, 1);
            EXPECT_EQ(r.tempAndPress(), std::pair(212.0, 2000.0));
            // Alone in a tick it gives nothing.
            result = r.parse(g.frame);
            EXPECT_EQ(result.framesParsed, 0);
            EXPECT_EQ(result.framesDropped, 1);
            EXPECT_EQ(r.tempAndPress(), std::pair(212.0, 2000.0));
        }
    }
}

TEST(ReplyFrames, AGarbledFrameNeitherFeedsNorResetsATripCount) {
    testing_support::SavedGlobals saved;
    gUnitSystem = 1;
    using namespace testing_support;
    for (const GarbledReadingSeries& s : kGarbledReadingSeries) {
        const unit::SafetyTrip trip =
            s.overTemperature ? unit::SafetyTrip::OverTemperature : unit::SafetyTrip::OverPressure;
        for (const Reader& r : readers()) {
            SCOPED_TRACE(std::string(r.name) + ", " + s.what);
            int tripAt = 0;
            for (int i = 1; i <= kGarbledSeriesFrames && tripAt == 0; ++i) {
                const unit::StatusReplyResult result =
                    r.parse(garbledFrameAt(i) ? frame(s.garbledTemp, s.garbledPress) : frame(s.overTemp, s.overPress));
                if (!result.trips.empty()) {
                    EXPECT_EQ(result.trips, std::vector<unit::SafetyTrip>{trip});
                    tripAt = i;
                }
            }
            EXPECT_EQ(tripAt, kGarbledSeriesTripAt);
        }
    }
}
