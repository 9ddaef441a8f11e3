// The link cable's menu items and command-line options in the desktop program.
#include "app/link_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>

#include <cstring>

#include "app/app_window.h"
#include "app/message_box.h"
#include "app/window_signal.h"

namespace {

// The reply timeout of every cable this program starts: --link-timeout, or
// the default.
int TimeoutMs = LINK_DEFAULT_TIMEOUT_MS;
// Remembered between dialogs. Connecting starts from the last host, while listening always starts
// from the default address.
QString LastHost = QString::fromLatin1(LINK_DEFAULT_ADDRESS);
int LastPort = LINK_DEFAULT_PORT;

// Runs a modal dialog whose widgets are owned by the dialog, with object names so they can be
// found by name. It returns false on Cancel or on an empty address. On OK, host and port are
// written even when the address is empty.
bool AskInDialog(QWidget* owner, const QString& title, QString& host, int& port) {
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    auto* hostEdit = new QLineEdit(host, &dialog);
    hostEdit->setObjectName(QStringLiteral("host"));
    auto* portBox = new QSpinBox(&dialog);
    portBox->setObjectName(QStringLiteral("port"));
    // This range keeps the later cast to uint16_t exact.
    portBox->setRange(1, 65535);
    portBox->setValue(port);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Address:"), hostEdit);
    form->addRow(QStringLiteral("Port:"), portBox);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    host = hostEdit->text().trimmed();
    port = portBox->value();
    return !host.isEmpty();
}

void Start(bool listen, const QString& title) {
    QString host = listen ? QString::fromLatin1(LINK_DEFAULT_ADDRESS) : LastHost;
    int port = LastPort;
    // The call goes through the replaceable AskLinkAddress pointer, not the dialog directly.
    if (!AskLinkAddress(AppWindow, title, host, port)) return;
    LinkSettings settings;
    settings.Listen = listen;
    settings.Address = host.toStdString();
    settings.Port = uint16_t(port);
    settings.TimeoutMs = TimeoutMs;
    // A listen address is not kept as the next host to connect to; the port is kept for both.
    if (!listen) LastHost = host;
    LastPort = port;
    std::string why;
    if (!StartLink(settings, &why))
        ShowMessageBox(AppWindow, QStringLiteral("Zolvo"), QString::fromLocal8Bit(why.c_str()));
}

}  // namespace

bool (*AskLinkAddress)(QWidget*, const QString&, QString&, int&) = AskInDialog;

void ChooseLinkListen() { Start(true, QStringLiteral("Wait for a Partner")); }

void ChooseLinkConnect() { Start(false, QStringLiteral("Connect to a Partner")); }

void DisconnectLink() { StopLink(); }

// An argument of the form name=value splits at its first '='; otherwise the value is the next
// argument. Arguments that are not link options are packed to the front in order, and argv is
// ended with nullptr. For example, {prog, a, opt, v, b}, where opt is a link option, becomes
// {prog, a, b} with argc 3.
bool TakeLinkArguments(int& argc, char** argv, LinkOptions& options, std::string& error) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        const char* value = nullptr;
        size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = argv[i] + equals + 1;
            name.resize(equals);
        }
        if (!IsLinkOption(name)) {
            argv[kept++] = argv[i];
            continue;
        }
        if (!value && i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        if (!value) value = argv[++i];
        if (!ApplyLinkOption(options, name, value, error)) return false;
    }
    argc = kept;
    argv[argc] = nullptr;
    // The timeout is taken before the options are checked, and it applies to every cable the menu
    // starts later.
    TimeoutMs = options.Settings.TimeoutMs;
    return CheckLinkOptions(options, error);
}

void StartLinkFromOptions(const LinkOptions& options) {
    if (!WantsLink(options)) return;
    std::string why;
    if (!StartLink(options.Settings, &why))
        ShowMessageBox(AppWindow, QStringLiteral("Zolvo"), QString::fromLocal8Bit(why.c_str()));
}

void InstallLinkServices() {
    InstallLinkHooks();
    // A lost link is reported through the same window-thread message as other problems.
    ReportLinkLoss = SignalMessage;
}
