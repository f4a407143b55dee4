// The application's loop: the virtual clock, timers, posted work and idle steps.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"

using namespace vcl;

namespace {

// Records each tick as "<name>@<clock>".
struct TickLog {
    std::vector<std::string> Ticks;
    // The cast holds only while this is bound to a TTimer's OnTimer. The time is read from the
    // global clock during the tick, so the log shows the moment the handler saw and not the end of
    // the advance.
    void Tick(rtl::TObject* sender) {
        auto* t = static_cast<TTimer*>(sender);
        Ticks.push_back(t->Name() + "@" + std::to_string(Application->TickCount()));
    }
};

class LoopTest : public testing::Test {
protected:
    void SetUp() override { SetUIDriver(&ui); }
    // The driver is a member of the fixture, so it is uninstalled before the fixture is destroyed
    // and no pointer to it stays behind.
    void TearDown() override { SetUIDriver(nullptr); }

    // The application owns the timer, so tests need not free it. Setting the interval arms it from
    // the current clock time, which makes the order of MakeTimer calls the arming order. The log
    // is bound by address and must live as long as the clock is being advanced.
    TTimer* MakeTimer(const std::string& name, unsigned interval, TickLog& log) {
        auto* t = new TTimer(&app);
        t->SetName(name);
        t->SetInterval(interval);
        t->OnTimer = rtl::TNotifyEvent::Bind<&TickLog::Tick>(&log);
        return t;
    }

    TApplication app;
    TRecordingUIDriver ui;
};

TEST_F(LoopTest, TimerFiresOncePerIntervalOfAdvancedTime) {
    struct Case {
        unsigned interval;
        uint64_t advance;
        size_t ticks;
    };
    // Only whole intervals count: 29999 ms at an interval of 10000 gives 2 ticks, as the third is
    // due at 30000.
    for (Case c : {Case{10000, 9999, 0}, Case{10000, 10000, 1}, Case{10000, 20000, 2}, Case{10000, 29999, 2},
                   Case{100, 1000, 10}, Case{1, 5, 5}}) {
        TickLog log;
        TTimer* t = MakeTimer("T", c.interval, log);
        // The clock keeps running from case to case, so the check is relative to its value here.
        // The timer is deleted at the end of each round, or it would go on ticking into the log of
        // a finished case.
        uint64_t start = app.TickCount();
        app.AdvanceClock(c.advance);
        EXPECT_EQ(log.Ticks.size(), c.ticks) << c.interval << " ms over " << c.advance << " ms";
        EXPECT_EQ(app.TickCount(), start + c.advance);
        delete t;
    }
}

TEST_F(LoopTest, SmallStepsAddUpAndEachTickSeesItsOwnTime) {
    TickLog log;
    MakeTimer("T", 10000, log);
    // The third step goes from 8000 to 12000 and passes the due time in the middle. The tick must
    // read 10000, so the clock has to stop at each due time on its way.
    for (int i = 0; i < 5; ++i) app.AdvanceClock(4000);  // 20000 ms in all
    EXPECT_EQ(log.Ticks, (std::vector<std::string>{"T@10000", "T@20000"}));
}

TEST_F(LoopTest, TimersFireInDueOrderAndTiesInArmingOrder) {
    TickLog log;
    MakeTimer("A", 300, log);
    MakeTimer("B", 200, log);
    MakeTimer("C", 500, log);
    app.AdvanceClock(1000);
    // At 600, A (re-armed at 300) is ahead of B (re-armed at 400); at 1000, C (500) of B (800).
    EXPECT_EQ(log.Ticks, (std::vector<std::string>{"B@200", "A@300", "B@400", "C@500", "A@600", "B@600", "B@800",
                                                   "A@900", "C@1000", "B@1000"}));
}

TEST_F(LoopTest, OneIdleStepAfterTheMessagesOfEachMoment) {
    TickLog log;
    int idles = 0;
    struct Counter {
        int* n;
        void Idle(rtl::TObject*, bool&) { ++*n; }
    } counter{&idles};
    app.OnIdle = TIdleEvent::Bind<&Counter::Idle>(&counter);

    app.AdvanceClock(5000);  // nothing happens: a waiting loop does not idle
    EXPECT_EQ(idles, 0);

    MakeTimer("A", 300, log);
    MakeTimer("B", 200, log);
    // B ticks at 200, 400 and 600, A at 300 and 600. That makes five ticks but four moments, and
    // the idle step comes once for each moment, not once for each tick.
    app.AdvanceClock(600);  // moments 200, 300, 400, 600 (A and B together)
    EXPECT_EQ(log.Ticks.size(), 5u);
    EXPECT_EQ(idles, 4);

    app.Post([] {});
    app.AdvanceClock(1);  // the posted message, then idle
    EXPECT_EQ(idles, 5);
}

TEST_F(LoopTest, IdleStepRunsTheIdleHandlerThenTheActionUpdates) {
    struct Order {
        std::vector<std::string> log;
        bool more = false;  // the handler asks to be idled again at once
        void Idle(rtl::TObject* sender, bool& done) {
            // The flag arrives as true, so a handler that leaves it alone counts as finished.
            // Clearing it makes Idle return false and skips the action updates of that step.
            EXPECT_TRUE(done);
            log.push_back(sender == Application ? "idle" : "idle from elsewhere");
            if (more) done = false;
        }
        void Update(rtl::TObject*) { log.push_back("update"); }
    } order;
    app.OnIdle = TIdleEvent::Bind<&Order::Idle>(&order);
    TAction action(&app);
    action.OnUpdate = rtl::TNotifyEvent::Bind<&Order::Update>(&order);

    EXPECT_TRUE(app.Idle());
    EXPECT_EQ(order.log, (std::vector<std::string>{"idle", "update"}));

    order.log.clear();
    order.more = true;  // no action update while the handler wants more idle time
    EXPECT_FALSE(app.Idle());
    EXPECT_EQ(order.log, (std::vector<std::string>{"idle"}));

    order.log.clear();
    app.OnIdle = nullptr;
    app.Idle();
    EXPECT_EQ(order.log, (std::vector<std::string>{"update"}));
}

TEST_F(LoopTest, TimerMayFreeItselfInItsHandler) {
    struct SelfFreeing {
        int ticks = 0;
        void Tick(rtl::TObject* sender) {
            ++ticks;
            // The timer is gone when the handler returns, so the loop must not read or re-arm it
            // afterwards. The test's own pointer dangles as well, which is why the checks use the
            // counter and the component count.
            delete sender;
        }
    } handler;
    auto* t = new TTimer(&app);
    t->SetInterval(100);
    t->OnTimer = rtl::TNotifyEvent::Bind<&SelfFreeing::Tick>(&handler);
    app.AdvanceClock(1000);
    EXPECT_EQ(handler.ticks, 1);
    EXPECT_EQ(app.ComponentCount(), 0);
}

TEST_F(LoopTest, TimerFreedByAnotherHandlerDoesNotFireAtTheSameMoment) {
    TickLog log;
    TTimer* victim = nullptr;
    struct Killer {
        // A pointer to the variable, because the victim is created only after this handler is
        // bound. Setting it to null after the delete keeps a later tick from freeing the timer
        // twice.
        TTimer** victim;
        TickLog* log;
        void Tick(rtl::TObject* sender) {
            log->Tick(sender);
            delete *victim;
            *victim = nullptr;
        }
    } killer{&victim, &log};
    auto* first = new TTimer(&app);
    first->SetName("K");
    first->SetInterval(100);
    first->OnTimer = rtl::TNotifyEvent::Bind<&Killer::Tick>(&killer);
    // K must be armed first: at 100 both timers are due, the tie goes to K, and its handler frees
    // V while V is still waiting for its turn. Created the other way round, V would tick before it
    // is freed.
    victim = MakeTimer("V", 100, log);  // due at the same time, armed later
    app.AdvanceClock(100);
    EXPECT_EQ(log.Ticks, (std::vector<std::string>{"K@100"}));
    EXPECT_EQ(victim, nullptr);
}

TEST_F(LoopTest, DisablingStopsAndChangesRestartTheCount) {
    TickLog log;
    TTimer* t = MakeTimer("T", 1000, log);
    app.AdvanceClock(600);
    // The 600 ms already waited are lost. Enabling the timer again starts a full interval, so it
    // ticks at 5600 + 1000 = 6600 and not 400 ms after it is enabled.
    t->SetEnabled(false);
    EXPECT_FALSE(t->Armed());
    app.AdvanceClock(5000);
    EXPECT_TRUE(log.Ticks.empty());

    t->SetEnabled(true);  // counts from 5600
    app.AdvanceClock(999);
    EXPECT_TRUE(log.Ticks.empty());
    app.AdvanceClock(1);
    EXPECT_EQ(log.Ticks, (std::vector<std::string>{"T@6600"}));

    app.AdvanceClock(500);
    t->SetInterval(2000);  // counts from 7100
    app.AdvanceClock(1999);
    EXPECT_EQ(log.Ticks.size(), 1u);
    app.AdvanceClock(1);
    EXPECT_EQ(log.Ticks.back(), "T@9100");

    // An interval of 0 disarms the timer although it is still enabled.
    t->SetInterval(0);
    EXPECT_FALSE(t->Armed());
    app.AdvanceClock(100000);
    EXPECT_EQ(log.Ticks.size(), 2u);
}

TEST_F(LoopTest, TimerWithoutHandlerTicksSilentlyUntilOneIsSet) {
    TickLog log;
    auto* t = new TTimer(&app);
    t->SetName("T");
    t->SetInterval(100);
    app.AdvanceClock(250);
    // The timer has passed 100 and 200 without a handler. Setting one does not restart the count:
    // the next tick comes at 300, not at 350.
    t->OnTimer = rtl::TNotifyEvent::Bind<&TickLog::Tick>(&log);
    app.AdvanceClock(100);
    EXPECT_EQ(log.Ticks, (std::vector<std::string>{"T@300"}));
}

TEST_F(LoopTest, HandlerRunningANestedLoopDoesNotRefireItselfAndTimeNeverGoesBack) {
    // A runs a "modal dialog" on its first tick that lets 300 ms pass; B keeps ticking
    // inside it, A is not fired again inside its own handler.
    TickLog log;
    struct Modal {
        TickLog* log;
        int depth = 0;
        int maxDepth = 0;
        void Tick(rtl::TObject* sender) {
            log->Tick(sender);
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            // The limit on log entries only stops runaway nesting should A be fired inside its own
            // handler. Nine ticks of B and one of A are logged by the first call, so the nested
            // advance does run.
            if (log->Ticks.size() < 20) Application->AdvanceClock(300);
            --depth;
        }
    } modal{&log};
    auto* a = new TTimer(&app);
    a->SetName("A");
    a->SetInterval(1000);
    a->OnTimer = rtl::TNotifyEvent::Bind<&Modal::Tick>(&modal);
    MakeTimer("B", 100, log);

    // At 1000 A goes before B, because A was armed at 0 and B was re-armed at 900. The nested
    // advance then delivers B from 1000 to 1300. The outer call was heading for 1000 and must
    // leave the clock at 1300 instead of setting it back.
    app.AdvanceClock(1000);
    EXPECT_EQ(modal.maxDepth, 1);
    EXPECT_EQ(app.TickCount(), 1300u);
    std::vector<std::string> expected;
    for (int t = 100; t <= 900; t += 100) expected.push_back("B@" + std::to_string(t));
    expected.push_back("A@1000");
    for (int t = 1000; t <= 1300; t += 100) expected.push_back("B@" + std::to_string(t));
    EXPECT_EQ(log.Ticks, expected);
}

TEST_F(LoopTest, ExceptionInAHandlerIsReportedAndTheLoopGoesOn) {
    struct Failing {
        int ticks = 0;
        void Tick(rtl::TObject*) {
            ++ticks;
            throw rtl::Exception("tick failed");
        }
    } failing;
    app.SetTitle("Host");
    auto* t = new TTimer(&app);
    t->SetInterval(100);
    t->OnTimer = rtl::TNotifyEvent::Bind<&Failing::Tick>(&failing);
    // The handler throws at 100 and must still be called at 200, so the timer has to be re-armed
    // even when its handler fails. Each failure gives one message box, with the application's
    // title as the caption.
    app.AdvanceClock(200);
    EXPECT_EQ(failing.ticks, 2);
    ASSERT_EQ(ui.Records().size(), 2u);
    const auto& r = ui.Records()[0];
    EXPECT_EQ(r.Kind, TRecordingUIDriver::TKind::ukMessageBox);
    EXPECT_EQ(r.Text, "tick failed");
    EXPECT_EQ(r.Caption, "Host");
    EXPECT_EQ(r.Flags, win::MB_OK | win::MB_ICONSTOP);

    // OnException replaces the message box.
    struct Catcher {
        std::vector<std::string> seen;
        void Handle(rtl::TObject*, const std::exception& e) { seen.push_back(e.what()); }
    } catcher;
    app.OnException = TExceptionEvent::Bind<&Catcher::Handle>(&catcher);
    app.AdvanceClock(100);
    EXPECT_EQ(catcher.seen, (std::vector<std::string>{"tick failed"}));
    EXPECT_EQ(ui.Records().size(), 2u);
}

TEST_F(LoopTest, ProcessMessagesRunsPostedWorkAndDueTimersWithoutIdlingOrMovingTheClock) {
    std::vector<std::string> order;
    int idles = 0;
    struct Counter {
        int* n;
        void Idle(rtl::TObject*, bool&) { ++*n; }
    } counter{&idles};
    app.OnIdle = TIdleEvent::Bind<&Counter::Idle>(&counter);

    // A call to ProcessMessages runs only the work that was queued when it began. What a message
    // posts meanwhile waits for the next call, so work that keeps posting itself cannot hold the
    // caller for ever.
    app.Post([&] {
        order.push_back("first");
        app.Post([&] { order.push_back("posted meanwhile"); });
    });
    app.Post([&] { order.push_back("second"); });
    app.ProcessMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(app.PendingPosts(), 1);
    app.ProcessMessages();
    EXPECT_EQ(order.back(), "posted meanwhile");
    EXPECT_EQ(idles, 0);
    EXPECT_EQ(app.TickCount(), 0u);

    // A timer is due only once its time has come.
    TickLog log;
    MakeTimer("T", 100, log);
    app.ProcessMessages();
    EXPECT_TRUE(log.Ticks.empty());
}

TEST_F(LoopTest, RunForFollowsTheWallClockUntilTheTimeIsUpOrTerminate) {
    TickLog log;
    MakeTimer("T", 50, log);
    auto start = std::chrono::steady_clock::now();
    app.RunFor(120);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
    EXPECT_EQ(app.TickCount(), 120u);
    EXPECT_EQ(log.Ticks, (std::vector<std::string>{"T@50", "T@100"}));

    struct Stopper {
        void Tick(rtl::TObject*) { Application->Terminate(); }
    } stopper;
    auto* stop = new TTimer(&app);
    // Armed at 120, this timer is due at 140, before T's next tick at 150. Terminate ends the run
    // there, so the clock stands at 140 although 10000 ms were allowed.
    stop->SetInterval(20);
    stop->OnTimer = rtl::TNotifyEvent::Bind<&Stopper::Tick>(&stopper);
    app.RunFor(10000);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.TickCount(), 140u);
}

// This test uses no fixture because it has to begin without an application. The two timers on the
// stack are destroyed after the application has gone, so they must cope with its absence.
TEST(ApplicationTest, OneApplicationAtATimeOwningItsFormsAndTimers) {
    EXPECT_EQ(Application, nullptr);
    TTimer early(nullptr);  // before the application: never armed
    early.SetInterval(10);
    EXPECT_FALSE(early.Armed());

    auto* app = new TApplication();
    EXPECT_EQ(Application, app);
    // The failed constructor must leave the global pointer on the first application, neither
    // replacing it nor clearing it while unwinding.
    EXPECT_THROW(TApplication second, rtl::EComponentError);
    EXPECT_EQ(Application, app);

    auto* form = new TForm(app);
    form->SetName("AppBuilder");
    app->SetMainForm(form);
    EXPECT_EQ(app->FindComponent("appbuilder"), form);

    TTimer orphan(nullptr);  // outlives the application
    orphan.SetInterval(50);
    EXPECT_TRUE(orphan.Armed());

    delete form;
    EXPECT_EQ(app->MainForm(), nullptr);

    new TForm(app);
    // The count is taken with the new form included and compared as a difference, so forms that
    // exist for other reasons do not matter.
    int forms = Screen->FormCount();
    delete app;  // frees its form
    EXPECT_EQ(Screen->FormCount(), forms - 1);
    EXPECT_EQ(Application, nullptr);
    EXPECT_FALSE(orphan.Armed());
    // Switching the timer off and on would arm it if there were an application. Without one it has
    // to stay unarmed and must not reach for the old one.
    orphan.SetEnabled(false);
    orphan.SetEnabled(true);
    EXPECT_FALSE(orphan.Armed());
}

}  // namespace
