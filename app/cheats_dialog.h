// Files -> Cheats…: the running cartridge's cheat codes, each with a check box
// and a description; Add (the code is checked first), Remove. Every change is
// written to the cartridge's .cht file and acts at once (RequestCheats).
#pragma once

#include <QString>

class QDialog;
class QWidget;

// Makes the dialog for the cheat list file `listPath`, filled from it. The
// widgets tests reach have object names: "codes" (the list), "code" and
// "description" (the fields), "add", "remove", "problem" (what is wrong).
QDialog* CreateCheatsDialog(QWidget* owner, const QString& listPath);

// The menu item: the dialog for the cartridge last asked for, shown modally;
// without a cartridge, a message says there is nothing to cheat in.
void ShowCheatsDialog(QWidget* owner);
