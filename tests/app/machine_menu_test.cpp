// Machine -> Zolvo Model / Console Model: the choice is remembered across
// starts, `--model` chooses for one run without being remembered, and a
// switch while a game runs writes its battery save, then restarts it in the
// new model with the caption as it was.
#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include "app/app_window.h"
#include "app/machine_choice.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/rom_dialog.h"
#include "app_test_support.h"
#include "door/machine_door.h"

namespace {

QString RememberedModel() {
    return QSettings(TestSettingsFile(), QSettings::IniFormat).value(QStringLiteral("machine/model")).toString();
}

// The command line as RunProgram hands it over; returns what stays for the
// cartridge.
QStringList TakeModel(QStringList arguments, bool* taken, std::string* error) {
    std::vector<QByteArray> bytes;
    for (const QString& argument : arguments) bytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    int argc = int(bytes.size());
    *taken = TakeModelArgument(argc, argv.data(), *error);
    QStringList kept;
    for (int i = 0; i < argc; ++i) kept << QString::fromUtf8(argv[size_t(i)]);
    return kept;
}

// The boot counter's count as its save file holds it, or -1 without a file.
int SavedCount(const QString& savePath) {
    QFile file(savePath);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QByteArray bytes = file.read(1);
    return bytes.isEmpty() ? -1 : uint8_t(bytes[0]);
}

}  // namespace

class MachineMenuTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        CloseTestWindow();
        bool taken = false;
        std::string error;
        TakeModel({QStringLiteral("zolvo")}, &taken, &error);  // no --model: the remembered one rules again
    }

    // The Zolvo model at first; the console model picked from the menu is in
    // the settings file and comes back at the next start.
    void theChoiceIsRememberedAcrossStarts() {
        OpenTestWindow();
        QVERIFY(FindCommand(CMD_MODEL_ZOLVO)->isChecked());
        QVERIFY(!FindCommand(CMD_MODEL_CONSOLE)->isChecked());
        FindCommand(CMD_MODEL_CONSOLE)->trigger();
        QVERIFY(FindCommand(CMD_MODEL_CONSOLE)->isChecked());
        QVERIFY(!FindCommand(CMD_MODEL_ZOLVO)->isChecked());
        CloseTestWindow();
        QCOMPARE(CurrentMachineModel(), uint8_t(MODEL_CONSOLE));
        QCOMPARE(RememberedModel(), QStringLiteral("console"));

        OpenTestWindow(true);
        QVERIFY(FindCommand(CMD_MODEL_CONSOLE)->isChecked());
        QCOMPARE(ChosenMachineModel(), uint8_t(MODEL_CONSOLE));
        CloseTestWindow();
        QCOMPARE(CurrentMachineModel(), uint8_t(MODEL_CONSOLE));

        // Back to the Zolvo model, remembered the same way.
        OpenTestWindow(true);
        FindCommand(CMD_MODEL_ZOLVO)->trigger();
        CloseTestWindow();
        QCOMPARE(CurrentMachineModel(), uint8_t(MODEL_ZOLVO));
        QCOMPARE(RememberedModel(), QStringLiteral("zolvo"));
    }

    // `--model` is taken out of the arguments, chooses this run's model over
    // the remembered one, and is not written back.
    void theCommandLineChoosesForOneRun() {
        OpenTestWindow();
        FindCommand(CMD_MODEL_CONSOLE)->trigger();
        CloseTestWindow();
        struct Case {
            QStringList Arguments;
            QStringList Kept;
            uint8_t Model;
        };
        const Case cases[] = {
            {{"zolvo", "--model", "zolvo", "game.gb"}, {"zolvo", "game.gb"}, MODEL_ZOLVO},
            {{"zolvo", "game.gb", "--model=zolvo"}, {"zolvo", "game.gb"}, MODEL_ZOLVO},
            {{"zolvo", "--model=console"}, {"zolvo"}, MODEL_CONSOLE},
        };
        for (const Case& c : cases) {
            bool taken = false;
            std::string error;
            QCOMPARE(TakeModel(c.Arguments, &taken, &error), c.Kept);
            QVERIFY(taken);
            OpenTestWindow(true);
            QCOMPARE(ChosenMachineModel(), c.Model);
            QCOMPARE(FindCommand(c.Model == MODEL_ZOLVO ? CMD_MODEL_ZOLVO : CMD_MODEL_CONSOLE)->isChecked(), true);
            CloseTestWindow();
            QCOMPARE(CurrentMachineModel(), c.Model);
            QCOMPARE(RememberedModel(), QStringLiteral("console"));
        }
        for (const QStringList& bad : {QStringList{"zolvo", "--model", "gameboy"}, QStringList{"zolvo", "--model"}}) {
            bool taken = true;
            std::string error;
            TakeModel(bad, &taken, &error);
            QVERIFY(!taken);
            QVERIFY2(error.find("--model") != std::string::npos, error.c_str());
        }
    }

    // The game counted its first start in battery RAM. The switch writes that
    // to the save first; the game restarts from it and counts its second.
    void aSwitchRestartsTheRunningGame() {
        QTemporaryDir folder;
        QString rom = folder.filePath(QStringLiteral("boots.gb"));
        QString save = folder.filePath(QStringLiteral("boots.sav"));
        QVERIFY(QFile::copy(TestRom("battery_boots"), rom));
        OpenTestWindow();
        QVERIFY(SubmitRomFile(rom));
        QTRY_VERIFY(HasPresentedFrame());
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - BOOTS"));
        FindCommand(CMD_MODEL_CONSOLE)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(SavedCount(save), 2, 20000);
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - BOOTS"));
        CloseTestWindow();
        QCOMPARE(CurrentMachineModel(), uint8_t(MODEL_CONSOLE));
        QCOMPARE(SavedCount(save), 2);
        QVERIFY(ShownMessages.empty());
    }
};

QTEST_MAIN(MachineMenuTest)
#include "machine_menu_test.moc"
