// The frame loop every reply parser shares (the rheology and simple tests',
// the PVT window's and the swell window's): frames taken, frames that do not
// fit, the status caption and the receive buffer's limit, alike in the three.

#include "data/Globals.h"
#include "support/QtPrint.h"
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
