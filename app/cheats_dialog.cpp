/*
 * Builds and runs the cheat list dialog. It reads the list file into a CheatsView, shows each
 * entry as a checkable row, and on every add, removal or toggle rewrites the whole file and hands
 * the full list to RequestCheats. The button, field and list handlers share one CheatsView through
 * a shared_ptr that each lambda captures. Rows and Entries stay in the same order, so a row's
 * index is its entry's index; Fill rebuilds the rows from Entries after each change to the list.
 */
#include "app/cheats_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include <string>
#include <vector>

#include "app/message_box.h"
#include "door/machine_door.h"

namespace {

// Paths go through QFile's name encoding, so the list path reaches the reader and writer in the
// file system's encoding.
std::string Local(const QString& text) { return QFile::encodeName(text).toStdString(); }
QString FromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

// The dialog's state: the entries as the list shows them, and where they go.
struct CheatsView {
    QString ListPath;
    std::vector<CheatEntry> Entries;
    QTreeWidget* Codes = nullptr;
    QLineEdit* Code = nullptr;
    QLineEdit* Description = nullptr;
    QLabel* Problem = nullptr;
    bool Filling = false;  // the list is being rebuilt: its item changes are not the player's
};

// setCheckState raises itemChanged, which Toggle would take for a click, so Filling stays set for
// the whole rebuild.
void Fill(CheatsView& view) {
    view.Filling = true;
    view.Codes->clear();
    for (const CheatEntry& entry : view.Entries) {
        auto* item = new QTreeWidgetItem(view.Codes, QStringList{QString::fromStdString(entry.Code),
                                                                 QString::fromStdString(entry.Description)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, entry.Enabled ? Qt::Checked : Qt::Unchecked);
    }
    view.Filling = false;
}

// Every change is kept and acts at once.
void Apply(CheatsView& view) {
    std::string why;
    // A failed write only shows its reason under the list; the entries still go to RequestCheats,
    // so the change acts in the running game even when the file was not written.
    if (!WriteCheatList(Local(view.ListPath), view.Entries, why)) view.Problem->setText(FromLocal(why));
    RequestCheats(view.Entries);
}

void Add(CheatsView& view) {
    CheatCode code;
    std::string why;
    // The code is checked by decoding it, and it is stored re-encoded by EncodeCheatCode rather
    // than as typed.
    if (!DecodeCheatCode(view.Code->text().toStdString(), code, why)) {
        view.Problem->setText(QStringLiteral("This code cannot be added: %1.").arg(QString::fromStdString(why)));
        return;
    }
    view.Problem->clear();
    // A description is one line of the list file.
    QString description = view.Description->text().simplified();
    view.Entries.push_back({EncodeCheatCode(code), true, description.toStdString()});
    view.Code->clear();
    view.Description->clear();
    Fill(view);
    Apply(view);
}

void Remove(CheatsView& view) {
    // With nothing selected, currentItem is null and the row is -1, so nothing is removed.
    int row = view.Codes->indexOfTopLevelItem(view.Codes->currentItem());
    if (row < 0 || row >= int(view.Entries.size())) return;
    view.Entries.erase(view.Entries.begin() + row);
    Fill(view);
    Apply(view);
}

void Toggle(CheatsView& view, QTreeWidgetItem* item) {
    if (view.Filling) return;
    int row = view.Codes->indexOfTopLevelItem(item);
    if (row < 0 || row >= int(view.Entries.size())) return;
    // Any change to a row raises itemChanged; only a check state that differs from the entry's
    // rewrites the list.
    bool enabled = item->checkState(0) == Qt::Checked;
    if (view.Entries[row].Enabled == enabled) return;
    view.Entries[row].Enabled = enabled;
    Apply(view);
}

}  // namespace

QDialog* CreateCheatsDialog(QWidget* owner, const QString& listPath) {
    auto* dialog = new QDialog(owner);
    dialog->setWindowTitle(QStringLiteral("Cheats"));
    auto view = std::make_shared<CheatsView>();
    view->ListPath = listPath;
    std::string notes, why;
    // When the read fails, its reason is added to the notes, and the problem label shows both as
    // the dialog opens.
    if (!ReadCheatList(Local(listPath), view->Entries, notes, why)) notes += why;

    view->Codes = new QTreeWidget(dialog);
    view->Codes->setObjectName(QStringLiteral("codes"));
    view->Codes->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description")});
    view->Codes->setRootIsDecorated(false);
    view->Code = new QLineEdit(dialog);
    view->Code->setObjectName(QStringLiteral("code"));
    view->Code->setPlaceholderText(QStringLiteral("ABC-DEF, ABC-DEF-GHI or 01VVLLHH"));
    view->Description = new QLineEdit(dialog);
    view->Description->setObjectName(QStringLiteral("description"));
    view->Description->setPlaceholderText(QStringLiteral("Description"));
    view->Problem = new QLabel(FromLocal(notes).trimmed(), dialog);
    view->Problem->setObjectName(QStringLiteral("problem"));
    view->Problem->setWordWrap(true);
    auto* add = new QPushButton(QStringLiteral("&Add"), dialog);
    add->setObjectName(QStringLiteral("add"));
    auto* remove = new QPushButton(QStringLiteral("&Remove"), dialog);
    remove->setObjectName(QStringLiteral("remove"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);

    auto* fields = new QHBoxLayout;
    fields->addWidget(view->Code);
    fields->addWidget(view->Description, 1);
    fields->addWidget(add);
    fields->addWidget(remove);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(view->Codes);
    layout->addLayout(fields);
    layout->addWidget(view->Problem);
    layout->addWidget(close);

    // Filled before itemChanged is connected, so the first rows write nothing.
    Fill(*view);
    QObject::connect(add, &QPushButton::clicked, dialog, [view] { Add(*view); });
    // Return in the code field adds the entry, as the Add button does.
    QObject::connect(view->Code, &QLineEdit::returnPressed, dialog, [view] { Add(*view); });
    QObject::connect(remove, &QPushButton::clicked, dialog, [view] { Remove(*view); });
    QObject::connect(view->Codes, &QTreeWidget::itemChanged, dialog,
                     [view](QTreeWidgetItem* item, int) { Toggle(*view, item); });
    QObject::connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    dialog->resize(520, 320);
    return dialog;
}

void ShowCheatsDialog(QWidget* owner) {
    // An empty name means no cartridge is running, so there is no list path to open.
    std::string cartridge = RunningCartridgeFile();
    if (cartridge.empty()) {
        ShowMessageBox(owner, QStringLiteral("Zolvo"), QStringLiteral("No cartridge is running: there is nothing to cheat in."));
        return;
    }
    QDialog* dialog = CreateCheatsDialog(owner, FromLocal(CheatListPath(cartridge)));
    // exec blocks until the dialog is closed. Deleting it afterwards ends the connections, and
    // with them the lambdas that hold the shared CheatsView.
    dialog->exec();
    delete dialog;
}
