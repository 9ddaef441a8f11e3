// The menu "menu1": popups, items, labels with their mnemonics, identifiers,
// grayed and checked states (the Sound and Machine menus' radio groups),
// separators, and no shortcuts anywhere.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/main_menu.h"

namespace {

// One line per item: "popup > item [id] grayed checked", "popup > ---" for a
// separator, "popup > sub >" for a nested popup.
void Describe(const QString& path, QMenu* menu, QStringList& lines) {
    // Walks one popup's actions in order and recurses into each submenu right after writing its
    // header line, so nested items follow their popup; the path grows by titles, e.g. "&Files >
    // Rec&ent" for the Recent submenu's items.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines << path + QStringLiteral(" > ---");
        } else if (action->menu()) {
            lines << path + QStringLiteral(" > ") + action->text() + QStringLiteral(" >");
            Describe(path + QStringLiteral(" > ") + action->text(), action->menu(), lines);
        } else {
            // The id comes from the action's data as an int, so an item that carries no data
            // prints as [0], as the Recent menu's "(empty)" placeholder does.
            QString line = path + QStringLiteral(" > %1 [%2]").arg(action->text()).arg(action->data().toInt());
            if (!action->isEnabled()) line += QStringLiteral(" grayed");
            // An unchecked tick box and a plain item give the same line here;
            // noShortcutsAndNoEmptyTickBoxes tells them apart.
            if (action->isCheckable() && action->isChecked()) line += QStringLiteral(" checked");
            lines << line;
        }
    }
}

// Breadth-first over the bar: each popup's own action is listed, then its items are queued, so
// items at every depth are reached and popup actions are checked too.
QList<QAction*> AllActions(QMenuBar& bar) {
    QList<QAction*> all;
    QList<QAction*> pending = bar.actions();
    while (!pending.isEmpty()) {
        QAction* action = pending.takeFirst();
        all << action;
        if (action->menu()) pending << action->menu()->actions();
    }
    return all;
}

}  // namespace

class MenuTest : public QObject {
    Q_OBJECT

private slots:
    // Every top-level action must open a popup, and the titles must come in exactly this order.
    void popupsInOrder() {
        QMenuBar bar;
        BuildMainMenu(&bar);
        QStringList titles;
        for (QAction* action : bar.actions()) {
            QVERIFY(action->menu());
            titles << action->text();
        }
        // The extra parentheses keep the braced list's commas from splitting the macro's
        // arguments.
        QCOMPARE(titles, (QStringList{"&Files", "&Sound", "&Resolution", "&Machine", "&About"}));
    }

    void itemsLabelsIdsAndStates() {
        QMenuBar bar;
        BuildMainMenu(&bar);
        QStringList lines;
        // Each popup's title starts its path, so the lines read "&Sound > &Settings > &Rate >
        // &8000hz [40039]".
        for (QAction* popup : bar.actions()) Describe(popup->text(), popup->menu(), lines);
        const QStringList expected = {
            "&Files > Load &Rom [40001]",
            "&Files > Rec&ent >",
            "&Files > Rec&ent > (empty) [0] grayed",
            "&Files > &Save State >",
            "&Files > &Save State > Slot &1 [40111]",
            "&Files > &Save State > Slot &2 [40112]",
            "&Files > &Save State > Slot &3 [40113]",
            "&Files > &Save State > Slot &4 [40114]",
            "&Files > &Load State >",
            "&Files > &Load State > Slot &1 [40121]",
            "&Files > &Load State > Slot &2 [40122]",
            "&Files > &Load State > Slot &3 [40123]",
            "&Files > &Load State > Slot &4 [40124]",
            "&Files > Record &Input [40131] grayed",
            "&Files > S&top Recording [40132] grayed",
            "&Files > C&heats… [40141]",
            "&Files > Link &Cable >",
            "&Files > Link &Cable > &Wait for a Partner… [40161]",
            "&Files > Link &Cable > &Connect to a Partner… [40162]",
            "&Files > Link &Cable > &Disconnect [40163]",
            "&Files > ---",
            "&Files > E&xit [40006]",
            "&Sound > &On [40033] checked",
            "&Sound > &Off [40034]",
            "&Sound > ---",
            "&Sound > &Settings >",
            "&Sound > &Settings > &Mono [40036]",
            "&Sound > &Settings > &Stereo [40037] checked",
            "&Sound > &Settings > ---",
            "&Sound > &Settings > &Rate >",
            "&Sound > &Settings > &Rate > &8000hz [40039]",
            "&Sound > &Settings > &Rate > &11025hz [40040]",
            "&Sound > &Settings > &Rate > &22050hz [40041] checked",
            "&Sound > &Settings > &Rate > &44100hz [40042]",
            "&Resolution > &1x1 (160x120) [40022]",
            "&Resolution > &2x2 (320x240) [40023]",
            "&Resolution > &3x3 (640x480) [40024]",
            "&Resolution > &4x4 (800x600) [40025]",
            "&Resolution > ---",
            "&Resolution > &Toggle Fullscreen CTRL+5 [40043]",
            "&Resolution > ---",
            "&Resolution > &Colour Correction [40151]",
            "&Resolution > &Frame Blending [40152]",
            "&Resolution > &Integer Scaling [40153] checked",
            "&Machine > &Zolvo Model [40171] checked",
            "&Machine > &Console Model [40172]",
            "&About > Zolvo by the Zolvo developers, 2026 [40038]",
        };
        // Comparing whole lists checks order as well as content: an added, moved, renamed or
        // regrouped item, or a changed id or state, fails here.
        QCOMPARE(lines, expected);
    }

    // The original menu shows no tick boxes on unchecked items, besides the
    // Sound menu's radio groups (one item of each checked), and no item has a
    // keyboard shortcut (no accelerator table: Ctrl+5 is the window's key).
    // The picture options added under Resolution are tick boxes of their own.
    void noShortcutsAndNoEmptyTickBoxes() {
        QMenuBar bar;
        BuildMainMenu(&bar);
        for (QAction* action : AllActions(bar)) {
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
            QVERIFY2(action->shortcuts().isEmpty(), qPrintable(action->text()));
            // A tab in the text would show a shortcut label beside the item even without a real
            // shortcut.
            QVERIFY2(!action->text().contains(QLatin1Char('\t')), qPrintable(action->text()));
            int id = action->data().toInt();
            // These three ids are checkable and may start unchecked, as Colour Correction and
            // Frame Blending do by default.
            bool pictureOption = id == CMD_COLOUR_CORRECTION || id == CMD_FRAME_BLENDING || id == CMD_INTEGER_SCALING;
            // Any other checkable item outside a group must be checked, so that no empty tick box
            // is shown.
            if (action->isCheckable() && !action->actionGroup() && !pictureOption)
                QVERIFY2(action->isChecked(), qPrintable(action->text()));
            // Grouped items must belong to an exclusive group that already has a checked member,
            // such as Sound On/Off or the Zolvo and Console models.
            if (QActionGroup* group = action->actionGroup()) {
                QVERIFY(group->isExclusive());
                QVERIFY2(group->checkedAction(), qPrintable(action->text()));
            }
        }
    }
};

// Creates the application the menus need and runs each private slot as a test.
QTEST_MAIN(MenuTest)
#include "menu_test.moc"
