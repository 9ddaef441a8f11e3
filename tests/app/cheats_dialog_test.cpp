// Files -> Cheats…, offscreen: a code is added (a bad one refused with the
// reason), switched off and on, removed, and the cartridge's .cht file holds
// the list after each change and fills the dialog again.
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/app_window.h"
#include "app/cheats_dialog.h"
#include "app/main_menu.h"
#include "app_test_support.h"

namespace {

// Returns "(none)" when the file cannot be opened, so a .cht that was never written compares
// differently from an empty one.
QString FileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(none)");
    return QString::fromUtf8(file.readAll());
}

// The cheats dialog's widgets, each looked up by its object name; a name the dialog lacks leaves a
// null pointer, which the test checks before using any of them.
struct DialogParts {
    QTreeWidget* Codes;
    QLineEdit* Code;
    QLineEdit* Description;
    QPushButton* Add;
    QPushButton* Remove;
    QLabel* Problem;
};

DialogParts Parts(QDialog* dialog) {
    return {dialog->findChild<QTreeWidget*>("codes"), dialog->findChild<QLineEdit*>("code"),
            dialog->findChild<QLineEdit*>("description"), dialog->findChild<QPushButton*>("add"),
            dialog->findChild<QPushButton*>("remove"), dialog->findChild<QLabel*>("problem")};
}

// Fills in both fields and clicks Add, as a user would; the fields are not cleared here, so a
// refused code stays visible.
void AddCode(const DialogParts& parts, const QString& code, const QString& description) {
    parts.Code->setText(code);
    parts.Description->setText(description);
    parts.Add->click();
}

}  // namespace

class CheatsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    // With no cartridge loaded, the command shows exactly one message instead of a dialog.
    void withoutACartridgeThereIsNothingToCheatIn() {
        FindCommand(CMD_CHEATS)->trigger();
        QCOMPARE(int(ShownMessages.size()), 1);
        QVERIFY(ShownMessages[0].Text.contains(QStringLiteral("No cartridge")));
    }

    void addRefuseToggleRemoveAndReadBack() {
        QTemporaryDir folder;
        QString rom = CopyRomWithTitle("cheat_probe", "CHEATPROBE", folder.path());
        QVERIFY(!rom.isEmpty());
        // Queued as the answer the Load Rom file dialog returns when the command is triggered.
        Dialogs.Answers << rom;
        FindCommand(CMD_LOAD_ROM)->trigger();
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - CHEATPROBE"));
        // The list sits beside the cartridge under the same stem: for F/X.gb it is F/X.cht, since
        // completeBaseName drops only the last suffix.
        QString list = QFileInfo(rom).path() + "/" + QFileInfo(rom).completeBaseName() + ".cht";

        QDialog* dialog = CreateCheatsDialog(AppWindow, list);
        DialogParts parts = Parts(dialog);
        QVERIFY(parts.Codes && parts.Code && parts.Description && parts.Add && parts.Remove && parts.Problem);
        QCOMPARE(parts.Codes->topLevelItemCount(), 0);

        // A bad code: the reason shows, nothing is added or written.
        AddCode(parts, QStringLiteral("990-007"), QStringLiteral("past ROM"));
        QVERIFY(parts.Problem->text().contains(QStringLiteral("0x8000")));
        QCOMPARE(parts.Codes->topLevelItemCount(), 0);
        QCOMPARE(FileText(list), QStringLiteral("(none)"));
        QCOMPARE(parts.Code->text(), QStringLiteral("990-007"));  // left to be corrected

        AddCode(parts, QStringLiteral("991-23b"), QStringLiteral("  all   banks "));
        QCOMPARE(parts.Problem->text(), QString());
        QCOMPARE(parts.Codes->topLevelItemCount(), 1);
        QCOMPARE(parts.Codes->topLevelItem(0)->text(0), QStringLiteral("991-23B"));
        QCOMPARE(parts.Codes->topLevelItem(0)->checkState(0), Qt::Checked);
        QCOMPARE(FileText(list), QStringLiteral("on 991-23B all banks\n"));

        // With an empty description the line ends right after the code, with no trailing space.
        AddCode(parts, QStringLiteral("015500C1"), QString());
        QCOMPARE(FileText(list), QStringLiteral("on 991-23B all banks\non 015500C1\n"));

        // Changing a check state rewrites the file at once, flipping only that line's "on" or
        // "off".
        parts.Codes->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(FileText(list), QStringLiteral("off 991-23B all banks\non 015500C1\n"));
        parts.Codes->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QCOMPARE(FileText(list), QStringLiteral("on 991-23B all banks\non 015500C1\n"));
        // The second code is left off, so the list that survives the removal below reads "off".
        parts.Codes->topLevelItem(1)->setCheckState(0, Qt::Unchecked);

        // Remove acts on the current item, so the first code is selected before the click.
        parts.Codes->setCurrentItem(parts.Codes->topLevelItem(0));
        parts.Remove->click();
        QCOMPARE(parts.Codes->topLevelItemCount(), 1);
        QCOMPARE(FileText(list), QStringLiteral("off 015500C1\n"));
        // The first dialog is deleted, so the next one can only fill itself from the file.
        delete dialog;

        // The file fills the next dialog as it was left.
        dialog = CreateCheatsDialog(AppWindow, list);
        parts = Parts(dialog);
        QCOMPARE(parts.Codes->topLevelItemCount(), 1);
        QCOMPARE(parts.Codes->topLevelItem(0)->text(0), QStringLiteral("015500C1"));
        QCOMPARE(parts.Codes->topLevelItem(0)->checkState(0), Qt::Unchecked);
        delete dialog;
    }
};

QTEST_MAIN(CheatsDialogTest)
#include "cheats_dialog_test.moc"
