// The end of the program, each way it can come: Escape, Exit, the close box
// and the window manager. Each runs the event loop to its end and then the
// program end, with a cartridge running.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/app_window.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "app/presenter.h"
#include "app/rom_dialog.h"
#include "app_test_support.h"
#include "core/machine_state.h"

namespace {

enum Way { ESCAPE, EXIT_ITEM, CLOSE_BOX, WINDOW_MANAGER };

void CloseBy(int way) {
    switch (way) {
    case ESCAPE:
        SendKey(PictureWidget, true, Qt::Key_Escape);
        break;
    case EXIT_ITEM:
        FindCommand(CMD_EXIT)->trigger();
        break;
    case CLOSE_BOX:  // the platform window is asked to close
        AppWindow->windowHandle()->close();
        break;
    case WINDOW_MANAGER: {  // a close request delivered as the window system does
        QCloseEvent event;
        QApplication::sendEvent(AppWindow->windowHandle(), &event);
        break;
    }
    }
}

}  // namespace

class ShutdownTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { CloseTestWindow(); }

    void endsCleanly_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("whileLoading");
        QTest::newRow("Escape") << int(ESCAPE) << false;
        QTest::newRow("Exit") << int(EXIT_ITEM) << false;
        QTest::newRow("close box") << int(CLOSE_BOX) << false;
        QTest::newRow("window manager") << int(WINDOW_MANAGER) << false;
        // The load posts a caption while the window thread heads for the join.
        QTest::newRow("Escape during a load") << int(ESCAPE) << true;
        QTest::newRow("close box during a load") << int(CLOSE_BOX) << true;
    }

    void endsCleanly() {
        QFETCH(int, way);
        QFETCH(bool, whileLoading);
        OpenTestWindow();
        QVERIFY(SubmitRomFile(TestRom("app_picture")));
        if (!whileLoading) {
            QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
            QTRY_VERIFY(HasPresentedFrame());  // running and presenting
        }
        QTimer::singleShot(0, [way] { CloseBy(way); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!AppWindow->isVisible());
        EndProgram();
        QVERIFY(!EmulationThreadHandle.joinable());  // joined
        QCOMPARE(Machine.Running.load(), 0);
        // A load the thread was still serving clears Paused once more on its way out.
        if (!whileLoading) QCOMPARE(int(Machine.Paused.load()), 1);
        QCOMPARE(Machine.RomImage, nullptr);
        QCOMPARE(Machine.MainWindow.load(), nullptr);
        QCOMPARE(AppWindow, nullptr);
        QVERIFY(!HasPresentedFrame());
    }
};

QTEST_MAIN(ShutdownTest)
#include "shutdown_test.moc"
