/*
 * Drives the real About box through its modal showing: layout, texts and colours are compared with
 * fixed values, and the scrolling title and frame animation must restart on each opening. Other
 * tests close the box by its close box, by OK, and by destroying it while timer ticks are still
 * queued, and check that the web-site callback leaves it open. Each test runs under a 30-second
 * backstop, with tighter ones around the steps that could hang.
 */
#include "AboutTestSupport.h"
#include "Backstop.h"
#include "about/About.h"
#include "about/FrameAnimation.h"
#include "about/ScrollText.h"
#include "platform/TimerThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

const QColor skyBlue(0xA6, 0xCA, 0xF0);

// Runs `inside` on the modal About box as soon as its event loop is running.
template <typename Inside>
void WhileShown(Inside inside)
{
    // A zero-delay single shot fires only from a running event loop, so when queued before exec or
    // ShowAboutBox it runs inside the box's modal loop, where activeModalWidget finds the box. A
    // failed ASSERT leaves only this lambda, not the test.
    QTimer::singleShot(0, [inside] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inside(*box);
    });
}

void Scroll(TAboutBox& box)
{
    // With 1 ms intervals both the title and the animation move within a few event-loop passes.
    box.ScrollText1->SetInterval(1ms);
    box.FrameAnimation1->SetInterval(1ms);
}

// A modal box that does not close, or a timer that does not stop, would hang
// the test program: the backstop fails it instead.
class AboutBox : public testing::Test {
    // Gtest builds a fresh fixture for each test, so each test gets its own 30-second limit,
    // lifted when the fixture is destroyed.
    TBackstop wholeTest{30s, "the test"};
};

} // namespace

TEST_F(AboutBox, LayoutTextsAndColours)
{
    TAboutBox box(nullptr, {});
    EXPECT_EQ(box.windowTitle(), "About Me");
    // Equal minimum and maximum sizes keep the box from being resized.
    EXPECT_EQ(box.minimumSize(), QSize(251, 379));
    EXPECT_EQ(box.maximumSize(), QSize(251, 379));
    EXPECT_EQ(box.palette().color(QPalette::Window), skyBlue);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowContextHelpButtonHint);

    struct TPlace {
        QWidget* control;
        QWidget* parent;
        QRect geometry;
    };
    const std::vector<TPlace> places = {
        {box.ScrollText1, &box, {9, 8, 233, 41}},     {box.lbVersion, &box, {1, 64, 249, 21}},
        {box.Label2, &box, {1, 88, 249, 17}},         {box.SpeedButton1, &box, {25, 112, 201, 22}},
        {box.FrameAnimation1, &box, {25, 144, 200, 133}}, {box.Panel1, &box, {9, 288, 233, 41}},
        {box.Label1, box.Panel1, {8, 8, 212, 26}},   {box.btOK, &box, {88, 336, 75, 25}},
    };
    // Geometry is in parent coordinates, so Label1's rectangle is relative to Panel1.
    for (const TPlace& place : places) {
        ASSERT_NE(place.control, nullptr);
        EXPECT_EQ(place.control->parentWidget(), place.parent) << place.control->metaObject()->className();
        EXPECT_EQ(place.control->geometry(), place.geometry) << place.control->metaObject()->className();
    }

    EXPECT_EQ(box.ScrollText1->Text(), "Morvask");
    EXPECT_EQ(box.ScrollText1->Color(), skyBlue);
    EXPECT_EQ(box.ScrollText1->FontColor(), QColor(Qt::white));
    EXPECT_EQ(box.ScrollText1->font().pixelSize(), 37);
    EXPECT_TRUE(box.ScrollText1->font().italic());
    EXPECT_GE(box.ScrollText1->font().weight(), QFont::Bold);

    EXPECT_EQ(box.lbVersion->text(), "Version 1.0");
    EXPECT_EQ(box.Label2->text(), "developed by Kestrin");
    EXPECT_TRUE(box.Label2->font().bold());
    EXPECT_EQ(box.Label2->font().pointSize(), 10);
    EXPECT_EQ(box.SpeedButton1->text(), "Visit our web site");
    EXPECT_TRUE(box.SpeedButton1->autoRaise());
    EXPECT_EQ(box.Label1->text(), "Rule of the Game: Put the 2x2 block into the shaded area to win.");
    EXPECT_TRUE(box.Label1->wordWrap());
    EXPECT_TRUE(box.Label1->font().bold());
    EXPECT_EQ(box.Panel1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(box.Panel1->palette().color(QPalette::Window), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(box.btOK->text(), "OK");

    box.show();
    EXPECT_EQ(box.focusWidget(), box.btOK);
}

TEST_F(AboutBox, EachOpeningStartsTheTitleAndTheAnimationAfresh)
{
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QPointer<TAboutBox> seen;
        bool moved = false;
        // Each opening first expects the title's offset and the frame index to be 0, which fails
        // on the second opening if state carried over from the first; clicking OK then ends the
        // modal loop so ShowAboutBox returns.
        WhileShown([&](TAboutBox& box) {
            seen = &box;
            EXPECT_EQ(box.ScrollText1->X(), 0);
            EXPECT_EQ(box.FrameAnimation1->FrameIndex(), 0);
            Scroll(box);
            moved = ProcessEventsUntil(
                [&] { return box.ScrollText1->X() < 0 && box.FrameAnimation1->FrameIndex() > 0; });
            QTest::mouseClick(box.btOK, Qt::LeftButton);
        });
        ShowAboutBox(nullptr, {});
        EXPECT_TRUE(moved);
        // QPointer turns null when its object is destroyed, so this shows ShowAboutBox deleted the
        // box before returning.
        EXPECT_TRUE(seen.isNull()) << "the box outlives its showing";
    }
}

TEST_F(AboutBox, TheCloseBoxClosesIt)
{
    TAboutBox box(nullptr, {});
    WhileShown([](TAboutBox& shown) {
        QCloseEvent close;
        // sendEvent delivers the close event at once, inside the modal loop; the box must then end
        // its exec.
        QApplication::sendEvent(&shown, &close);
    });
    {
        // A box that ignored the close event would keep exec running; after 3 seconds the backstop
        // ends the program with a failure.
        const TBackstop backstop(3s, "closing the box with its close box");
        box.exec();
    }
    EXPECT_FALSE(box.isVisible());
}

TEST_F(AboutBox, VisitingTheWebSiteLeavesTheBoxOpen)
{
    int visits = 0;
    bool stillOpen = false;
    // The second constructor argument is called when the web-site button is clicked; here it only
    // counts calls.
    TAboutBox box(nullptr, [&] { ++visits; });
    WhileShown([&](TAboutBox& shown) {
        QTest::mouseClick(shown.SpeedButton1, Qt::LeftButton);
        // Handles whatever the click queued before checking that the box is still the active modal
        // widget.
        QCoreApplication::processEvents();
        stillOpen = shown.isVisible() && QApplication::activeModalWidget() == &shown;
        shown.btOKClick();
    });
    box.exec();
    EXPECT_EQ(visits, 1);
    EXPECT_TRUE(stillOpen);
}

TEST_F(AboutBox, OpeningAndClosingWhileTicksAreInFlight)
{
    // The waits below end as soon as what they wait for has happened; their
    // limits only matter on a machine so busy that the timer threads are not
    // scheduled for a while, and then they must not make the test fail.
    QElapsedTimer clock;
    clock.start();
    qint64 slowestClose = 0;
    int closedWithTickQueued = 0;
    for (int opening = 0; opening < 150; ++opening) {
        auto box = std::make_unique<TAboutBox>(nullptr, [] {});
        Scroll(*box);
        box->show();
        ProcessEventsUntil([&] { return box->ScrollText1->X() != 0; }, 2s);
        // Leave a tick queued on the GUI thread when the box goes.
        WaitWithoutEvents(
            [&] {
                // Events are not processed during this wait, so a posted tick stays unrun; the
                // wait ends once both timers have a tick posted but not run, or after 2 seconds on
                // a busy machine.
                return box->ScrollText1->Timer().TicksPosted() > box->ScrollText1->Timer().TicksRun()
                    && box->FrameAnimation1->Timer().TicksPosted() > box->FrameAnimation1->Timer().TicksRun();
            },
            2s);
        const bool queued = box->ScrollText1->Timer().TicksPosted() > box->ScrollText1->Timer().TicksRun();
        closedWithTickQueued += queued ? 1 : 0;
        // Even openings close with OK before destruction and odd ones are destroyed while still
        // shown, so both paths run with a tick queued.
        if (opening % 2 == 0) {
            box->btOKClick();
        }
        QElapsedTimer closing;
        closing.start();
        {
            const TBackstop backstop(3s, "destroying the box with ticks queued");
            box.reset();
        }
        slowestClose = std::max(slowestClose, closing.elapsed());
        QCoreApplication::processEvents();
    }
    // More than 75 of the 150 closings must have found a title tick queued, so destruction with a
    // tick pending is really exercised.
    EXPECT_GT(closedWithTickQueued, 150 / 2);
    // Closing wakes the timer threads and joins them; it never waits out an
    // interval or a queued tick.
    EXPECT_LT(slowestClose, 1000);
    RecordProperty("run_time_ms", std::to_string(clock.elapsed()));
    RecordProperty("slowest_close_ms", std::to_string(slowestClose));
}
