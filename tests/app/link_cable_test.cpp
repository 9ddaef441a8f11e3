// Files > Link Cable in the desktop program: its three items, and a
// connection made through the menu to a partner of the test's own that
// speaks the link protocol: every byte crosses, paused or not, Disconnect
// ends the link, and a partner that goes away is shown in a message box.
#include <QAction>
#include <QMenu>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/link_dialogs.h"
#include "app/main_menu.h"
#include "app/rom_dialog.h"
#include "app/window_signal.h"
#include "app_test_support.h"
#include "door/machine_door.h"
#include "link/link_cable.h"
#include "link/link_wire.h"

namespace {

uint8_t WaiterAnswers(int n) { return uint8_t((n ^ 0x33) & 0xFE); }  // tests/roms/link_waiter.s

// The test's partner: listens on a free loopback port; the program connects.
struct Partner {
    int Listener = -1;
    int Socket = -1;
    int Port = 0;
    uint32_t Sequence = 0;
    WireReader Reader;
    WireSent Sent;
};

void Listen(Partner& p) {
    p.Listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(p.Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(p.Listener, reinterpret_cast<sockaddr*>(&address), &size);
    p.Port = ntohs(address.sin_port);
    listen(p.Listener, 1);
}

bool Accept(Partner& p) {
    p.Socket = accept(p.Listener, nullptr, nullptr);
    timeval most{20, 0};  // a broken program fails the test instead of hanging it
    setsockopt(p.Socket, SOL_SOCKET, SO_RCVTIMEO, &most, sizeof most);
    uint8_t greeting[LINK_GREETING_SIZE];
    EncodeGreeting(greeting);
    return send(p.Socket, greeting, sizeof greeting, MSG_NOSIGNAL) == ssize_t(sizeof greeting);
}

// Reads until one message (or the greeting) is whole; false at the end.
bool Receive(Partner& p, LinkMessage& message, bool* greeted = nullptr) {
    for (;;) {
        uint8_t byte;
        if (recv(p.Socket, &byte, 1, 0) != 1) return false;
        const uint8_t* data = &byte;
        size_t size = 1;
        WireStep step = TakeWire(p.Reader, data, size, p.Sent, message);
        if (step == WIRE_GREETED && greeted) {
            *greeted = true;
            return true;
        }
        if (step == WIRE_MESSAGE) return true;
        if (step == WIRE_FAILED) return false;
    }
}

// Drives one transfer; returns the program's answer, or -1 when none came.
int Transfer(Partner& p, uint8_t value) {
    uint8_t bytes[LINK_MESSAGE_SIZE];
    EncodeMessage(LinkMessage{LINK_TRANSFER, value, p.Sequence}, bytes);
    ++p.Sent.Transfers;
    if (send(p.Socket, bytes, sizeof bytes, MSG_NOSIGNAL) != ssize_t(sizeof bytes)) return -1;
    LinkMessage reply;
    if (!Receive(p, reply) || reply.Kind != LINK_REPLY || reply.Sequence != p.Sequence) return -1;
    ++p.Sequence;
    return reply.Value;
}

void ConnectThroughTheMenu(Partner& partner) {
    static int port;
    port = partner.Port;
    AskLinkAddress = [](QWidget*, const QString&, QString& host, int& p) {
        host = QStringLiteral("127.0.0.1");
        p = port;
        return true;
    };
    FindCommand(CMD_LINK_CONNECT)->trigger();
    QVERIFY(Accept(partner));
    LinkMessage greeting;
    bool greeted = false;
    QVERIFY(Receive(partner, greeting, &greeted) && greeted);
}

bool AnyMessageSays(const QString& text) {
    for (const ShownMessage& message : ShownMessages)
        if (message.Text.contains(text)) return true;
    return false;
}

}  // namespace

class LinkCableTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void threeItemsInFilesLinkCable() {
        const struct {
            int Id;
            const char* Label;
        } items[] = {{CMD_LINK_LISTEN, "&Wait for a Partner\u2026"},
                     {CMD_LINK_CONNECT, "&Connect to a Partner\u2026"},
                     {CMD_LINK_DISCONNECT, "&Disconnect"}};
        for (const auto& item : items) {
            QAction* action = FindCommand(item.Id);
            QVERIFY(action);
            QCOMPARE(action->text(), QString::fromUtf8(item.Label));
            auto* popup = qobject_cast<QMenu*>(action->parent());
            QVERIFY(popup);
            QCOMPARE(popup->title(), QStringLiteral("Link &Cable"));
        }
    }

    // The waiting side asks for an address: a port that is taken is refused in
    // a message box, and a free one is waited on until Disconnect.
    void waitingOnATakenPortIsRefused() {
        Partner taken;
        Listen(taken);
        static int port, offeredPort;
        static QString offeredHost;
        port = taken.Port;
        AskLinkAddress = [](QWidget*, const QString&, QString& host, int& p) {
            offeredHost = host;
            offeredPort = p;
            p = port;
            return true;
        };
        FindCommand(CMD_LINK_LISTEN)->trigger();
        QCOMPARE(offeredHost, QStringLiteral("127.0.0.1"));  // the defaults come first
        QCOMPARE(offeredPort, int(LINK_DEFAULT_PORT));
        QVERIFY(AnyMessageSays(QStringLiteral("Cannot listen")));
        close(taken.Listener);
        FindCommand(CMD_LINK_LISTEN)->trigger();
        QCOMPARE(CurrentLinkStatus(), LINK_WAITING);
        FindCommand(CMD_LINK_DISCONNECT)->trigger();
        QCOMPARE(CurrentLinkStatus(), LINK_OFF);
    }

    void bytesCrossPausedOrNotAndALostPartnerIsShown() {
        QVERIFY(SubmitRomFile(TestRom("link_waiter")));
        Partner partner;
        Listen(partner);
        ConnectThroughTheMenu(partner);
        QTRY_COMPARE(CurrentLinkStatus(), LINK_CONNECTED);
        // Not ready (0xFF) until the cartridge waits on the clock: sent again.
        for (int n = 0; n < 8; ++n) {
            int answer;
            while ((answer = Transfer(partner, uint8_t(n ^ 0xA5))) == 0xFF) {
            }
            QCOMPARE(answer, int(WaiterAnswers(n)));
        }
        // Paused, the program still answers at once from SB and SC: the next
        // byte, or 0xFF if the cartridge had not waited on the clock again.
        SetPaused(true);
        int paused = Transfer(partner, uint8_t(8 ^ 0xA5));
        QVERIFY(paused == 0xFF || paused == int(WaiterAnswers(8)));
        SetPaused(false);
        // The partner goes away: a message box, and the game runs on.
        close(partner.Socket);
        QTRY_VERIFY_WITH_TIMEOUT((DoSignalledWork(), AnyMessageSays(QStringLiteral("disconnected"))), 10000);
        QCOMPARE(CurrentLinkStatus(), LINK_LOST);
        QVERIFY(!IsPaused());
        close(partner.Listener);
    }

    void disconnectEndsTheLink() {
        Partner partner;
        Listen(partner);
        ConnectThroughTheMenu(partner);
        FindCommand(CMD_LINK_DISCONNECT)->trigger();
        QCOMPARE(CurrentLinkStatus(), LINK_OFF);
        LinkMessage message;
        QVERIFY(!Receive(partner, message));  // the program closed its side
        QVERIFY(ShownMessages.empty());        // quietly
        close(partner.Socket);
        close(partner.Listener);
    }
};

QTEST_MAIN(LinkCableTest)
#include "link_cable_test.moc"
