// The busy indicator as the program uses it (offscreen): its parts by the options, its
// placement, the minimum duration, cancel, progress, the setters on an open dialog, its
// events and its animation sources.
#include "components/ApplicationState.h"
#include "components/TAnimate.h"
#include "components/TQlxBusy.h"
#include "components/TQlxsfBusy.h"
#include "util/DialogTypes.h"
#include "util/Errors.h"
#include "util/UtilTestSupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// TESSALY_SOURCE_DIR is joined to the path as a string literal at compile time. The file named
// .avi holds a GIF.
const QString kAnimation = QStringLiteral(TESSALY_SOURCE_DIR "/resources/Internet.avi");
const QString kStartupText = QString::fromUtf8("در حال برقراري ارتباط با وب سرويس ...");

// The start-up's settings of the main window's busy indicator.
void startupSettings(TQlxBusy& busy)
{
    // A fixed 250 x 120 white dialog at a custom place, with a 50 ms minimum so Hide does not wait
    // long.
    busy.SetAutoSize(false);
    busy.SetDlgColor(Qt::white);
    busy.SetDlgWidth(250);
    busy.SetDlgHeight(120);
    busy.SetDlgPosition(TQlxBusy::appCustom);
    busy.SetMinDuration(50);
    busy.AVISource().SetFileName(kAnimation);
    busy.SetMessage1(kStartupText);
    // Left and top come after the position; setting either also switches DlgPosition to appCustom.
    busy.SetDlgLeft(700);
    busy.SetDlgTop(500);
}

// Lets a closing dialog finish.
void settle(QPointer<TQlxsfBusy> dlg)
{
    // After Hide the dialog object is destroyed later. Waiting for the QPointer to clear keeps one
    // test's dialog from reaching the next.
    utiltest::waitUntil([&dlg] { return dlg.isNull(); });
}

TEST(TQlxBusy, ShowsTheStartupDialog)
{
    TQlxBusy busy;
    startupSettings(busy);
    // Options are never set directly here, so these flags come from the defaults together with the
    // setters in startupSettings.
    EXPECT_EQ(busy.Options(), TQlxBusy::abdShowAVI | TQlxBusy::abdShowCaption | TQlxBusy::abdShowMessage1);
    busy.Show();
    QPointer<TQlxsfBusy> dlg = busy.dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->size(), QSize(250, 120));
    EXPECT_EQ(dlg->pos(), QPoint(700, 500));
    EXPECT_EQ(dlg->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dlg->layoutDirection(), Qt::RightToLeft);
    ASSERT_TRUE(dlg->Animate->isVisible());
    EXPECT_TRUE(dlg->Animate->Playing()) << "the GIF in Internet.avi plays";
    EXPECT_EQ(dlg->Animate->size(), QSize(64, 64));
    // The animation is centred in the 250-wide client, at x = (250-64)/2 = 93, and sits at the 6
    // px top margin.
    EXPECT_EQ(dlg->Animate->pos(), QPoint((250 - 64) / 2, 6));
    ASSERT_TRUE(dlg->lblMessage1->isVisible());
    EXPECT_EQ(dlg->lblMessage1->text(), kStartupText);
    EXPECT_EQ(dlg->lblMessage1->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(dlg->lblMessage1->font().pointSize(), 8);
    // The text starts below the animation: margin 6, animation 64 and gap 6 give 76.
    EXPECT_EQ(dlg->lblMessage1->geometry().top(), 6 + 64 + 6);
    EXPECT_FALSE(dlg->lblMessage2->isVisible());

    busy.Show();  // a second Show keeps the same dialog
    EXPECT_EQ(busy.dialog(), dlg);
    busy.Hide();
    settle(dlg);
}

TEST(TQlxBusy, AnAnimationThatCannotBePlayedLeavesTheAnimationStill)
{
    QTemporaryDir dir;
    const QString riff = dir.filePath(QStringLiteral("Internet.avi"));
    QFile file(riff);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length 16 keeps the embedded zero bytes, which would otherwise end the literal
    // early.
    file.write(QByteArray("RIFF\x24\x00\x00\x00"
                          "AVI LIST",
        16));  // a real AVI is not our format
    file.close();
    // A missing file and a file of the wrong format must both still show the dialog, with the
    // animation visible but still.
    for (const QString& path : {QStringLiteral("/nonexistent/Internet.avi"), riff}) {
        SCOPED_TRACE(path.toStdString());
        TQlxBusy busy;
        startupSettings(busy);
        busy.AVISource().SetFileName(path);
        busy.Show();
        QPointer<TQlxsfBusy> dlg = busy.dialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->Animate->isVisible());
        EXPECT_FALSE(dlg->Animate->Playing());
        busy.Hide();
        settle(dlg);
    }
}

TEST(TQlxBusy, ActivatingTheDialogFiresItsEvent)
{
    TQlxBusy busy;
    busy.SetMinDuration(0);
    QObject* activated = nullptr;
    busy.OnFormActivate = [&activated](QObject* sender) { activated = sender; };
    busy.Show();
    QPointer<TQlxsfBusy> dlg = busy.dialog();
    // Activation arrives through the event loop, hence the wait. The sender must be the dialog,
    // not the TQlxBusy.
    dlg->activateWindow();
    EXPECT_TRUE(utiltest::waitUntil([&activated] { return activated != nullptr; }));
    EXPECT_EQ(activated, dlg.data());
    busy.Hide();
    settle(dlg);
}

struct PartsCase {
    const char* name;
    TQlxBusy::TabcBusyOptions options;
    // Whether the dialog keeps its window frame. Without the frame, the bevel outlines the dialog
    // instead.
    bool bordered;
};

TEST(TQlxBusy, OptionsDecideWhichPartsAppear)
{
    using B = TQlxBusy;
    // The three borderless cases all leave out abdShowCaption, while the texts-and-progress case,
    // which keeps it, stays bordered.
    const PartsCase cases[] = {
        {"defaults", B::kDefaultOptions, true},
        {"nothing: a borderless dialog framed by its bevel", {}, false},
        {"texts and progress", B::abdShowCaption | B::abdShowMessage1 | B::abdShowMessage2 | B::abdShowProgress, true},
        {"everything without a border",
            B::abdShowAVI | B::abdShowMessage1 | B::abdShowMessage2 | B::abdShowProgress | B::abdShowCancel, false},
        {"cancel alone", B::abdShowCancel, false},
    };
    for (const PartsCase& c : cases) {
        for (const bool autoSize : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (autoSize ? ", automatic" : ", fixed"));
            TQlxBusy busy;
            // A built-in animation is chosen for every case, so abdShowAVI alone decides whether
            // it appears.
            busy.AVISource().SetCommonAVI(TabcAVISource::aviFindFile);
            busy.SetMessage1(QStringLiteral("one"));
            busy.SetMessage2(QStringLiteral("two"));
            busy.SetOptions(c.options);
            // Width 300 applies in both modes. Only the fixed mode also sets a height, and setting
            // a height turns AutoSize off.
            busy.SetDlgWidth(300);
            if (!autoSize)
                busy.SetDlgHeight(200);
            busy.SetMinDuration(0);
            busy.Show();
            QPointer<TQlxsfBusy> dlg = busy.dialog();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->Animate->isVisible(), c.options.testFlag(B::abdShowAVI));
            EXPECT_EQ(dlg->lblMessage1->isVisible(), c.options.testFlag(B::abdShowMessage1));
            EXPECT_EQ(dlg->lblMessage2->isVisible(), c.options.testFlag(B::abdShowMessage2));
            EXPECT_EQ(dlg->ProgressBar->isVisible(), c.options.testFlag(B::abdShowProgress));
            EXPECT_EQ(dlg->btnCancel->isVisible(), c.options.testFlag(B::abdShowCancel));
            // The caption-measuring label is never shown, whatever the options are.
            EXPECT_FALSE(dlg->lblCheckCaptionSize->isVisible());
            EXPECT_EQ(dlg->windowFlags().testFlag(Qt::FramelessWindowHint), !c.bordered);
            EXPECT_EQ(dlg->bvlBorder->isVisible(), !c.bordered);
            // A borderless dialog's bevel must cover the whole client rectangle.
            if (!c.bordered) {
                EXPECT_EQ(dlg->bvlBorder->geometry(), dlg->rect());
            }
            if (!autoSize) {
                EXPECT_EQ(dlg->size(), QSize(300, 200));
            }
            // Every shown part lies inside the margins and no two overlap.
            const QRect inner = dlg->rect().adjusted(6, 6, -6, -6);
            QList<QRect> parts;
            for (QWidget* w : {static_cast<QWidget*>(dlg->Animate), static_cast<QWidget*>(dlg->lblMessage1),
                     static_cast<QWidget*>(dlg->lblMessage2), static_cast<QWidget*>(dlg->ProgressBar),
                     static_cast<QWidget*>(dlg->btnCancel)}) {
                if (!w->isVisible())
                    continue;
                EXPECT_TRUE(inner.contains(w->geometry())) << w->objectName().toStdString();
                for (const QRect& other : parts)
                    EXPECT_FALSE(other.intersects(w->geometry())) << w->objectName().toStdString();
                parts << w->geometry();
            }
            busy.Hide();
            settle(dlg);
        }
    }
}

TEST(TQlxBusy, PropertiesKeepEachOtherConsistent)
{
    TQlxBusy busy;
    // Defaults: automatic size, a two-second minimum, options 3, centred on the screen and Tahoma
    // text.
    EXPECT_TRUE(busy.AutoSize());
    EXPECT_EQ(busy.MinDuration(), 2000);
    EXPECT_EQ(int(busy.Options()), 3);
    EXPECT_EQ(busy.DlgPosition(), TQlxBusy::appScreenCenter);
    EXPECT_EQ(busy.Message1Font().family(), QStringLiteral("Tahoma"));

    // Setting top or left switches to appCustom. Choosing another position afterwards resets both
    // to 0, while choosing appCustom again keeps them.
    busy.SetDlgTop(10);
    EXPECT_EQ(busy.DlgPosition(), TQlxBusy::appCustom);
    busy.SetDlgLeft(20);
    busy.SetDlgPosition(TQlxBusy::appMainFormCenter);
    EXPECT_EQ(busy.DlgLeft(), 0);
    EXPECT_EQ(busy.DlgTop(), 0);
    busy.SetDlgLeft(5);
    busy.SetDlgPosition(TQlxBusy::appCustom);
    EXPECT_EQ(busy.DlgLeft(), 5) << "appCustom keeps the place";

    // A fixed height turns automatic sizing off.
    busy.SetDlgHeight(90);
    EXPECT_FALSE(busy.AutoSize());

    // A new Message2 turns its option on. After SetOptions drops that flag, the same text again
    // counts as no change and leaves it off.
    busy.SetMessage2(QStringLiteral("later"));
    EXPECT_TRUE(busy.Options().testFlag(TQlxBusy::abdShowMessage2));
    busy.SetOptions(TQlxBusy::kDefaultOptions);
    busy.SetMessage2(QStringLiteral("later"));
    EXPECT_FALSE(busy.Options().testFlag(TQlxBusy::abdShowMessage2)) << "the same text again does nothing";
    // An empty Message1 turns its option off.
    busy.SetMessage1(QString());
    EXPECT_FALSE(busy.Options().testFlag(TQlxBusy::abdShowMessage1));
    // A position equal to the current 0 leaves the progress option off, while a step turns it on.
    busy.SetProgressPos(0);
    EXPECT_FALSE(busy.Options().testFlag(TQlxBusy::abdShowProgress)) << "zero, as it was";
    busy.SetProgressStep(5);
    EXPECT_TRUE(busy.Options().testFlag(TQlxBusy::abdShowProgress));
}

TEST(TQlxBusy, ProgressStepsAndStaysInItsRange)
{
    TQlxBusy busy;
    busy.SetMinDuration(0);
    // In the default range 0..100, 150 is clamped to 100. After the minimum becomes 20, a position
    // of 5 is raised to 20.
    busy.SetProgressPos(150);
    EXPECT_EQ(busy.ProgressPos(), 100) << "clamped to ProgressMax";
    busy.SetProgressMin(20);
    busy.SetProgressPos(5);
    EXPECT_EQ(busy.ProgressPos(), 20) << "clamped to ProgressMin";
    busy.Show();
    QPointer<TQlxsfBusy> dlg = busy.dialog();
    ASSERT_TRUE(dlg->ProgressBar->isVisible());
    EXPECT_EQ(dlg->ProgressBar->minimum(), 20);
    EXPECT_EQ(dlg->ProgressBar->value(), 20);
    // Trace from 20 with step 30: 50, then 80, then 110, which is past 100 and becomes 20, then
    // 50.
    busy.SetProgressStep(30);
    const int expected[] = {50, 80, 20, 50};  // past ProgressMax it starts over at ProgressMin
    for (const int pos : expected) {
        busy.StepIt();
        EXPECT_EQ(busy.ProgressPos(), pos);
        EXPECT_EQ(dlg->ProgressBar->value(), pos) << "applied to the open dialog";
    }
    // Lowering the maximum to 40, below the position 50, pulls the position down to 40 on the open
    // bar too.
    busy.SetProgressMax(40);
    EXPECT_EQ(busy.ProgressPos(), 40);
    EXPECT_EQ(dlg->ProgressBar->maximum(), 40);
    EXPECT_EQ(dlg->ProgressBar->value(), 40);
    busy.Hide();
    settle(dlg);
}

TEST(TQlxBusy, SettersReachAnOpenDialog)
{
    TQlxBusy busy;
    busy.SetMinDuration(0);
    busy.SetMessage1(QStringLiteral("first"));
    busy.Show();
    QPointer<TQlxsfBusy> dlg = busy.dialog();
    ASSERT_NE(dlg, nullptr);
    // Each setter below is checked on the dialog that is already shown.
    busy.SetCaption(QString::fromUtf8("لطفا صبر کنید"));
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("لطفا صبر کنید"));
    busy.SetDlgColor(Qt::yellow);
    EXPECT_EQ(dlg->palette().color(QPalette::Window), QColor(Qt::yellow));
    busy.SetMessage1(QStringLiteral("a longer first line than before"));
    EXPECT_EQ(dlg->lblMessage1->text(), QStringLiteral("a longer first line than before"));
    // The label must be at least as wide as the new text in its font, which shows the dialog was
    // laid out again.
    EXPECT_GE(dlg->lblMessage1->width(), dlg->lblMessage1->fontMetrics().horizontalAdvance(busy.Message1()))
        << "laid out again";
    QFont big(QStringLiteral("Tahoma"));
    big.setPointSize(14);
    busy.SetMessage1Font(big);
    EXPECT_EQ(dlg->lblMessage1->font().pointSize(), 14);
    QObject* closedSender = nullptr;
    // A close handler set after Show still reaches the open dialog. The sender is compared with a
    // raw pointer because the QPointer is cleared once the dialog is destroyed.
    busy.SetOnFormClose([&closedSender](QObject* sender) { closedSender = sender; });
    TQlxsfBusy* raw = dlg;
    busy.Hide();
    settle(dlg);
    EXPECT_EQ(closedSender, raw);
}

TEST(TQlxBusy, EventsFireInTheirOrder)
{
    TQlxBusy busy;
    busy.SetMinDuration(0);
    // A built-in animation gives the start-animation event something to play.
    busy.AVISource().SetCommonAVI(TabcAVISource::aviCopyFiles);
    QStringList events;
    busy.OnFormCreate = [&](QObject* s) {
        events << QStringLiteral("create");
        EXPECT_NE(qobject_cast<TQlxsfBusy*>(s), nullptr);
    };
    busy.OnFormShow = [&](QObject*) { events << QStringLiteral("show"); };
    busy.OnStartAVI = [&](QObject* s) {
        events << QStringLiteral("avi");
        EXPECT_NE(qobject_cast<TAnimate*>(s), nullptr);
    };
    busy.SetOnFormClose([&](QObject*) { events << QStringLiteral("close"); });
    busy.Show();
    QPointer<TQlxsfBusy> dlg = busy.dialog();
    busy.Hide();
    settle(dlg);
    // The dialog is created, shown, has its animation started, and is closed after Hide.
    EXPECT_EQ(events,
        (QStringList {
            QStringLiteral("create"), QStringLiteral("show"), QStringLiteral("avi"), QStringLiteral("close")}));
}

TEST(TQlxBusy, HideBeforeTheMinimumDurationKeepsTheDialogWhileEventsRun)
{
    TQlxBusy busy;
    startupSettings(busy);
    // Hide follows Show at once, with 400 ms still to go. TQlxBusy forgets the dialog immediately,
    // but the dialog stays open until the minimum has passed, and the event loop keeps running
    // meanwhile.
    busy.SetMinDuration(400);
    QElapsedTimer sinceShow;
    sinceShow.start();
    busy.Show();
    QPointer<TQlxsfBusy> dlg = busy.dialog();
    busy.Hide();
    EXPECT_EQ(busy.dialog(), nullptr);  // forgotten at once
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());  // but still open
    bool timerRan = false;
    QTimer::singleShot(50, [&timerRan] { timerRan = true; });
    EXPECT_TRUE(utiltest::waitUntil([&] { return dlg.isNull(); }, 5000));
    // 390 rather than 400 leaves 10 ms for timer granularity.
    EXPECT_GE(sinceShow.elapsed(), 390);
    EXPECT_TRUE(timerRan) << "events ran while the dialog waited";
}

TEST(TQlxBusy, HideWithoutDialogDoesNothing)
{
    TQlxBusy busy;
    // Hide with no dialog shown must neither fail nor create one.
    busy.Hide();
    EXPECT_EQ(busy.dialog(), nullptr);
}

TEST(TQlxBusy, CancelSetsTheFlagFiresTheEventAndCloses)
{
    TQlxBusy busy;
    busy.SetMinDuration(0);
    // Only the cancel button is shown.
    busy.SetOptions(TQlxBusy::abdShowCancel);
    int cancels = 0;
    busy.OnCancel = [&](QObject* sender) {
        ++cancels;
        // The sender is the TQlxBusy, not the dialog or its button.
        EXPECT_EQ(sender, &busy);
    };
    busy.Show();
    EXPECT_FALSE(busy.Cancelled());
    QPointer<TQlxsfBusy> dlg = busy.dialog();
    EXPECT_EQ(dlg->btnCancel->text(), QString::fromUtf8("انصراف"));
    // One click sets Cancelled, fires OnCancel once and drops the dialog at once.
    dlg->btnCancel->click();
    EXPECT_TRUE(busy.Cancelled());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(busy.dialog(), nullptr);
    settle(dlg);
    EXPECT_TRUE(dlg.isNull());

    // Modal: the cancel button ends it with the cancel result.
    QTimer::singleShot(50, &busy, [&busy] {
        if (busy.dialog())
            busy.dialog()->btnCancel->click();
    });
    // The modal result is mrCancel, and this second cancel raises the count to 2.
    EXPECT_EQ(busy.ShowModal(), int(mrCancel));
    EXPECT_TRUE(busy.Cancelled());
    EXPECT_EQ(cancels, 2);
    busy.Show();
    EXPECT_FALSE(busy.Cancelled()) << "cleared by the next Show";
    QPointer<TQlxsfBusy> again = busy.dialog();
    busy.Hide();
    settle(again);
}

// ---- placement

struct Forms {
    // Hides every top-level window left by earlier tests, so the active window is only what a case
    // shows. It then registers a 400 x 300 main form at (100, 100).
    Forms()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        mainForm.setGeometry(100, 100, 400, 300);
        SetMainForm(&mainForm);
    }
    // The main form is unregistered before it is destroyed.
    ~Forms() { SetMainForm(nullptr); }
    QWidget mainForm;
};

QPoint centredOver(const QRect& over, const QSize& size)
{
    // Returns the top-left that centres size over the rectangle, with halves rounding toward zero.
    // For example, 200 x 100 over (100, 100, 400, 300) gives (100+100, 100+100) = (200, 200).
    return QPoint(over.left() + (over.width() - size.width()) / 2, over.top() + (over.height() - size.height()) / 2);
}

TEST(TQlxBusy, PlacesTheDialogByItsPosition)
{
    Forms forms;
    QWidget active;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        TQlxBusy::TabcPopupPosition position;
        bool activeWindow;
        QRect over;  // empty: custom
    } cases[] = {
        {"screen centre", TQlxBusy::appScreenCenter, false, screen},
        {"main form centre", TQlxBusy::appMainFormCenter, true, forms.mainForm.frameGeometry()},
        {"active form centre", TQlxBusy::appActiveFormCenter, true, QRect(1, 1, 1, 1)},  // the active form's frame
        {"active form centre without one: the main form", TQlxBusy::appActiveFormCenter, false,
            forms.mainForm.frameGeometry()},
        {"custom", TQlxBusy::appCustom, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with an active window show a 600 x 500 form and wait until Qt reports it active.
        // The others hide it and wait until no window is active.
        if (c.activeWindow) {
            active.setGeometry(30, 40, 600, 500);
            active.show();
            active.activateWindow();
            ASSERT_TRUE(utiltest::waitUntil([&active] { return QApplication::activeWindow() == &active; }));
        } else {
            active.hide();
            ASSERT_TRUE(utiltest::waitUntil([] { return QApplication::activeWindow() == nullptr; }));
        }
        TQlxBusy busy;
        busy.SetMinDuration(0);
        busy.SetMessage1(QStringLiteral("placed"));
        busy.SetDlgPosition(c.position);
        if (c.position == TQlxBusy::appCustom) {
            busy.SetDlgLeft(17);
            busy.SetDlgTop(23);
        }
        busy.Show();
        QPointer<TQlxsfBusy> dlg = busy.dialog();
        ASSERT_NE(dlg, nullptr);
        // The marker rectangle is replaced by the active form's frame, which is only known once
        // that form is shown.
        const QRect over = c.over == QRect(1, 1, 1, 1) ? active.frameGeometry() : c.over;
        // An empty target means custom, so the dialog must sit at (17, 23). Otherwise its frame is
        // centred over the target's frame.
        const QPoint expected = over.isEmpty() ? QPoint(17, 23) : centredOver(over, dlg->frameGeometry().size());
        EXPECT_EQ(dlg->pos(), expected);
        busy.Hide();
        settle(dlg);
    }
}

// ---- animation sources

TEST(TQlxBusy, PlaysEachKindOfAnimationSource)
{
    // The real animation's bytes, used by the embedded-data case.
    QFile gif(kAnimation);
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly));
    const QByteArray bytes = gif.readAll();
    struct Case {
        const char* name;
        std::function<void(TabcAVISource&)> set;
    } cases[] = {
        {"built-in", [](TabcAVISource& s) { s.SetCommonAVI(TabcAVISource::aviDeleteFile); }},
        {"file named .avi holding a GIF", [](TabcAVISource& s) { s.SetFileName(kAnimation); }},
        {"embedded data", [&bytes](TabcAVISource& s) { s.SetData(bytes); }},
        {"resource by name",
            [](TabcAVISource& s) {
                s.ResourceType = QStringLiteral("animations");
                s.SetResourceName(QStringLiteral("CopyFile.gif"));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQlxBusy busy;
        busy.SetMinDuration(0);
        c.set(busy.AVISource());
        busy.Show();
        QPointer<TQlxsfBusy> dlg = busy.dialog();
        ASSERT_NE(dlg, nullptr);
        // Every kind of source must end in a playing animation.
        EXPECT_TRUE(dlg->Animate->Playing());
        busy.Hide();
        settle(dlg);
    }
}

TEST(TQlxBusy, AResourceModuleThatCannotBeLoadedFailsTheShow)
{
    TQlxBusy busy;
    // A module path that does not exist, with the resource chosen by number.
    busy.AVISource().ResourceModule = QStringLiteral("/nonexistent/animations.rcc");
    busy.AVISource().SetResourceID(7);
    // The failure surfaces from Show as SettingsError, and no dialog is left behind.
    EXPECT_THROW(busy.Show(), SettingsError);
    EXPECT_EQ(busy.dialog(), nullptr);
}

TEST(TabcAVISource, OneSourceAtATime)
{
    TabcAVISource source;
    int changing = 0, changed = 0;
    source.OnChanging = [&changing] { ++changing; };
    source.OnChanged = [&changed] { ++changed; };
    EXPECT_TRUE(source.IsEmpty());
    source.SetFileName(QStringLiteral("a.avi"));
    source.ResourceModule = QStringLiteral("m.rcc");
    source.ResourceType = QStringLiteral("GIF");
    source.SetResourceName(QStringLiteral("spin"));
    EXPECT_TRUE(source.FileName().isEmpty()) << "a new source clears the others";
    EXPECT_EQ(source.ResourceModule, QStringLiteral("m.rcc")) << "the module stays";
    EXPECT_EQ(source.ResourceType, QStringLiteral("GIF")) << "the type stays";
    source.SetCommonAVI(TabcAVISource::aviFindFolder);
    EXPECT_TRUE(source.ResourceName().isEmpty());
    EXPECT_FALSE(source.IsEmpty());
    // There are three changes, each firing OnChanging and OnChanged once: the file name, the
    // resource name and the common animation. Assigning the two plain fields fires neither.
    EXPECT_EQ(changing, 3);
    EXPECT_EQ(changed, 3);
    source.SetCommonAVI(TabcAVISource::aviFindFolder);
    EXPECT_EQ(changed, 3) << "the same value again does nothing";

    TabcAVISource copy;
    // Assign copies the chosen animation and the module, while the copy keeps a fresh source's
    // type.
    copy.Assign(source);
    EXPECT_EQ(copy.CommonAVI(), TabcAVISource::aviFindFolder);
    EXPECT_EQ(copy.ResourceModule, QStringLiteral("m.rcc"));
    EXPECT_EQ(copy.ResourceType, QStringLiteral("AVI")) << "the type is not copied";
    // Clear empties the source and resets the common animation to aviNone.
    source.Clear();
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_EQ(source.CommonAVI(), TabcAVISource::aviNone);
}

TEST(TabcAVISource, EmbeddedDataIsPlayedFromATemporaryFileThatGoesWithIt)
{
    TabcAVISource source;
    // The data is not a complete GIF; only the temporary file's contents are checked.
    source.SetData(QByteArray("GIF89a..."));
    const QString file = source.DataFile();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(source.DataFile(), file) << "the file written before is used again";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("GIF89a..."));
    f.close();
    // Choosing a file source clears the data, and the temporary file goes with it.
    source.SetFileName(QStringLiteral("other.avi"));
    EXPECT_FALSE(QFile::exists(file)) << "removed when the data is cleared";
}

TEST(TabcPersistentMemory, StoredAsLengthAndBytes)
{
    TabcPersistentMemory memory;
    int changes = 0;
    memory.OnChanged = [&changes] { ++changes; };
    EXPECT_TRUE(memory.WriteData().isEmpty()) << "nothing stored when empty";
    memory.LoadFromBuffer(QByteArray("abc"));
    // The four length bytes 3, 0, 0, 0 come first, low byte first, then the three bytes, for 7 in
    // all.
    EXPECT_EQ(memory.WriteData(),
        QByteArray("\x03\x00\x00\x00"
                   "abc",
            7));
    TabcPersistentMemory back;
    back.ReadData(memory.WriteData());
    EXPECT_EQ(back.Bytes(), QByteArray("abc"));
    // A stated length of 9 with only 3 bytes following is rejected with SettingsError.
    EXPECT_THROW(back.ReadData(QByteArray("\x09\x00\x00\x00"
                                          "abc",
                     7)),
        SettingsError);
    memory.Clear();
    // Two changes are counted: the load and the clear. WriteData and reading into another object
    // fire none on this one.
    EXPECT_EQ(changes, 2);
}
}
