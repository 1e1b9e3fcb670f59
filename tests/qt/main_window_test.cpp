// The main window's controls, the handlers that only change the window, the
// error wrapper every handler runs in, and dropping paths on the window.

#include "qt/boxes.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_main.h"
#include "qt_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

using dromlet::qt::TForm1;
namespace gt = dromlet::qt::test;

// Qt Test runs init and cleanup around every test row, so each row gets a new form, while dir_
// lives as long as the object and carries fw.fir and box.fir over to later tests. No test here may
// leave a config.txt in dir_: later forms would load it and no longer open with the defaults that
// controls() and others count on.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;  // an empty start-up folder: no settings file
    std::unique_ptr<TForm1> form_;
    gt::Shown shown_;

    // Looks a child up by object name and type together and gives null when either does not match.
    // Callers use the result unchecked, so a renamed control crashes the test instead of failing a
    // comparison.
    template <class T>
    T* control(const char* name)
    {
        return form_->findChild<T*>(QLatin1String(name));
    }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // Empties the record in place. Hooks set by arm() point at this very object, so it is
        // assigned to and never replaced by another.
        shown_ = {};
        form_ = std::make_unique<TForm1>(dir_.path());
    }

    void cleanup()
    {
        // Closing would write a settings file: the form is dropped instead.
        form_.reset();
        // A hook that no box used up would otherwise answer the first box of the next test.
        dromlet::qt::resetTestHooks();
    }

    // One row per control. Geometry is relative to the parent named in the row, so Button1's x of
    // 357 counts from gb2's left edge and not from the window's.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("checked");

        QTest::newRow("GroupBox1") << "GroupBox1" << "Form1" << QRect(8, 120, 393, 57) << "Action" << false;
        QTest::newRow("rb1") << "rb1" << "GroupBox1" << QRect(8, 16, 113, 17) << "Pack" << true;
        QTest::newRow("rb2") << "rb2" << "GroupBox1" << QRect(8, 32, 113, 17) << "UnPack" << false;
        QTest::newRow("Button3") << "Button3" << "GroupBox1" << QRect(310, 16, 75, 25) << "Start Pack" << false;
        QTest::newRow("cb1") << "cb1" << "GroupBox1" << QRect(80, 32, 97, 17) << "Use Win+F9" << false;
        QTest::newRow("cb2") << "cb2" << "GroupBox1" << QRect(80, 16, 97, 17) << "Use FD.exe" << true;
        QTest::newRow("gb2") << "gb2" << "Form1" << QRect(8, 8, 392, 49) << "Fir-File" << false;
        QTest::newRow("Edit1") << "Edit1" << "gb2" << QRect(11, 17, 342, 21) << "" << false;
        QTest::newRow("Button1") << "Button1" << "gb2" << QRect(357, 16, 27, 25) << "..." << false;
        QTest::newRow("gb3") << "gb3" << "Form1" << QRect(8, 64, 392, 49) << "Folder For Pack" << false;
        QTest::newRow("Edit2") << "Edit2" << "gb3" << QRect(13, 17, 340, 21) << "" << false;
        QTest::newRow("Button5") << "Button5" << "gb3" << QRect(357, 16, 27, 25) << "..." << false;
        QTest::newRow("gb4") << "gb4" << "Form1" << QRect(8, 184, 393, 193) << "Files" << false;
        QTest::newRow("lb1") << "lb1" << "gb4" << QRect(8, 16, 297, 169) << "" << false;
        QTest::newRow("Button4") << "Button4" << "gb4" << QRect(312, 16, 75, 25) << "Clear" << false;
    }

    // Without a settings file the window opens as laid out, in pack mode.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(bool, checked);

        auto* widget = form_->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name));
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
        // The control's type decides which columns count: qobject_cast gives null for the others,
        // so the caption and checked values of lb1's row are never compared. The plain push
        // buttons pass as unchecked because they hold no check state.
        if (auto* box = qobject_cast<QGroupBox*>(widget)) QCOMPARE(box->title(), caption);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->isChecked(), checked);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) QCOMPARE(edit->text(), caption);
        if (auto* list = qobject_cast<QListWidget*>(widget)) QCOMPARE(list->count(), 0);
    }

    // A long name is cut in the middle to the list's width, never widening
    // the rows past it, and shows whole as the row's tooltip.
    void longNamesAreCutInTheMiddleAndShownWholeAsTooltips()
    {
        // The row and viewport sizes read below are settled only once the window is really on
        // screen.
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QListWidget* list = form_->lb1;
        const QString tail = QStringLiteral("adduser.local.conf.examples");
        // 89 characters in all, far more than fit in the list's 297 pixels. The end of the name is
        // what tells such files apart, and cutting in the middle keeps it in sight.
        const QString name = QStringLiteral("doc\\adduser\\examples\\") + QString(40, QLatin1Char('x')) +
                             QStringLiteral("\\") + tail;
        form_->listBox().append(name.toStdString(), name.toStdString());
        form_->listBox().append("a.txt", "a.txt");
        // Read through the adapter: the rows held back go in.
        QCOMPARE(form_->listBox().count(), 2);
        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        const QRect row = list->visualItemRect(list->item(0));
        // A row wider than the viewport would mean that the long name had stretched it. The short
        // second row must have the same width, so no row follows its own text.
        QCOMPARE(row.width(), list->viewport()->width());
        QCOMPARE(list->visualItemRect(list->item(1)).width(), row.width());
        // Proves that the name really is too long in the font in use; without this the width
        // checks above could pass with nothing to cut.
        QVERIFY(list->fontMetrics().horizontalAdvance(name) > row.width());

        // Stands in for a mouse resting on the row. It goes to the viewport because an item view
        // takes its tooltip events there, with the position in viewport coordinates to find the
        // row by.
        QHelpEvent help(QEvent::ToolTip, row.center(), list->viewport()->mapToGlobal(row.center()));
        QCoreApplication::sendEvent(list->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), name);
    }

    void windowTitle()
    {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dromlet"));
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    // rb2 goes first: rb1 is checked at the start, so clicking it would switch nothing. click()
    // also sends the clicked signal, which setChecked() would not.
    void modeSwitch()
    {
        control<QRadioButton>("rb2")->click();
        QCOMPARE(control<QGroupBox>("gb3")->title(), QStringLiteral("Folder For UnPack"));
        QCOMPARE(control<QPushButton>("Button3")->text(), QStringLiteral("Start UnPack"));

        control<QRadioButton>("rb1")->click();
        QCOMPARE(control<QGroupBox>("gb3")->title(), QStringLiteral("Folder For Pack"));
        QCOMPARE(control<QPushButton>("Button3")->text(), QStringLiteral("Start Pack"));
    }

    // In UnPack mode the list shows the container's members: on switching
    // to it, and when the container is named on the command line.
    void unpackModeListsTheMembers()
    {
        const QString container = QDir::toNativeSeparators(dir_.filePath("fw.fir"));
        // Three records of 152 bytes, the opening one and one for each member, plus 4 and 6 bytes
        // of data: 466 bytes in all.
        gt::writeBytes(container, gt::expectedContainer({{"boot.img", "BOOT"}, {"setup.ini", "[main]"}}));
        // Finds the list anew at each call, so the same lambda still works after form_ has been
        // replaced by a second window.
        const auto rows = [this] {
            auto* list = control<QListWidget>("lb1");
            QStringList texts;
            for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
            return texts;
        };
        form_->show();
        form_->FormShow();
        // Edit1 must name the container before the click, because the switch to UnPack mode is
        // what lists it. The rows may come in after the click has returned, hence the polling
        // compare.
        control<QLineEdit>("Edit1")->setText(container);
        control<QRadioButton>("rb2")->click();
        QTRY_COMPARE(rows(), (QStringList{"boot.img", "setup.ini"}));
        control<QRadioButton>("rb1")->click();
        control<QPushButton>("Button4")->click();

        // The window starts in Pack mode here; the argument switches it.
        form_ = std::make_unique<TForm1>(dir_.path());
        form_->show();
        form_->FormShow(dromlet::form::OpenedContainer{container.toStdString()});
        QCOMPARE(control<QLineEdit>("Edit1")->text(), container);
        // Beside it, named after it.
        QCOMPARE(control<QLineEdit>("Edit2")->text(), container.chopped(4) + "\\");
        QVERIFY(control<QRadioButton>("rb2")->isChecked());
        QTRY_COMPARE(rows(), (QStringList{"boot.img", "setup.ini"}));
        QVERIFY(shown_.errors.isEmpty());
    }

    void fileDialog_data()
    {
        // The optional keeps a cancelled dialog, which has no value, apart from any path the user
        // could pick.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("edit1");
        QTest::newRow("confirmed") << std::optional<QString>("/data/new.fir") << "/data/new.fir";
        QTest::newRow("cancelled") << std::optional<QString>() << "/old/kept.fir";
    }

    void fileDialog()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, edit1);
        control<QLineEdit>("Edit1")->setText("/old/kept.fir");
        // Has to be set before the click, whose handler asks for the file right away. With no
        // value the handler must leave Edit1 as it was.
        dromlet::qt::setNextOpenFile(answer);
        control<QPushButton>("Button1")->click();
        QCOMPARE(control<QLineEdit>("Edit1")->text(), edit1);
    }

    void clearEmptiesTheList()
    {
        auto* list = control<QListWidget>("lb1");
        // A ".." row goes in as well, since Clear has to take it away like any file row.
        list->addItems({"..", "a.bin", "b.bin"});
        control<QPushButton>("Button4")->click();
        QCOMPARE(list->count(), 0);
    }

    // The edits, group boxes and list stretch; the buttons on the right
    // edge move with it.
    void resizeKeepsTheRightEdge()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QSize grow(120, 80);
        // Taken after the window is exposed, so that the layout done on showing does not count as
        // a change. Widgets without a name are left out, as the name is the key.
        QHash<QString, QRect> before;
        for (QWidget* widget : form_->findChildren<QWidget*>())
            if (!widget->objectName().isEmpty()) before.insert(widget->objectName(), widget->geometry());
        form_->resize(form_->size() + grow);

        // The result is not a place but four differences packed in a QRect: gb2 growing from 392
        // to 512 pixels wide gives (0, 0, 120, 0). Positions are relative to the parent, so
        // Button1 moving by 120 means that it follows gb2's right edge, from x 357 to 477.
        const auto changed = [&](const char* name) {
            const QRect now = form_->findChild<QWidget*>(QLatin1String(name))->geometry();
            const QRect was = before.value(QLatin1String(name));
            return QRect(now.x() - was.x(), now.y() - was.y(), now.width() - was.width(), now.height() - was.height());
        };
        QCOMPARE(changed("gb2"), QRect(0, 0, grow.width(), 0));
        QCOMPARE(changed("Edit1"), QRect(0, 0, grow.width(), 0));
        QCOMPARE(changed("Button1"), QRect(grow.width(), 0, 0, 0));
        QCOMPARE(changed("Edit2"), QRect(0, 0, grow.width(), 0));
        QCOMPARE(changed("Button5"), QRect(grow.width(), 0, 0, 0));
        QCOMPARE(changed("GroupBox1"), QRect(0, 0, grow.width(), 0));
        QCOMPARE(changed("Button3"), QRect(grow.width(), 0, 0, 0));
        QCOMPARE(changed("rb1"), QRect(0, 0, 0, 0));
        // Only gb4 and the list in it take up the extra height; everything above them keeps its
        // own.
        QCOMPARE(changed("gb4"), QRect(0, 0, grow.width(), grow.height()));
        QCOMPARE(changed("lb1"), QRect(0, 0, grow.width(), grow.height()));
        QCOMPARE(changed("Button4"), QRect(grow.width(), 0, 0, 0));
    }

    // No smaller than laid out: the anchored controls would run into each
    // other.
    void windowKeepsItsLaidOutSize()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QRect list = form_->lb1->geometry();
        // Asks for less than the minimum in both directions, so the size is held at 406 by 384.
        // That still holds gb4, which ends at x 401 (8 + 393) and y 377 (184 + 193).
        form_->resize(250, 200);
        QCOMPARE(form_->size(), QSize(406, 384));
        QCOMPARE(form_->lb1->geometry(), list);
    }

    // Every group box's title sits on its frame's top line, and its controls
    // lie inside the frame.
    void controlsSitInsideTheirFrames()
    {
        for (QGroupBox* box : form_->findChildren<QGroupBox*>()) {
            // Filled in by hand because QGroupBox keeps its own initStyleOption() protected. The
            // style works out both rectangles from these fields, and the title's from the text, so
            // each one has to match what the box paints.
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            const QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            QVERIFY2(title.top() < frame.top() && frame.top() < title.bottom(), qPrintable(box->objectName()));
            // The frame shrunk by its one-pixel line is the room left for controls. Only direct
            // children are checked, since their geometry is in the box's own coordinates, as the
            // frame is.
            for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                QVERIFY2(frame.adjusted(1, 1, -1, -1).contains(child->geometry()), qPrintable(child->objectName()));
        }
    }

    // Qt sizes a box by its text: a short one would cut the title off.
    void boxesAreWideEnoughForTheirTitle()
    {
        // Checks the yardstick first: if widthForTitle() returned 0, every box below would pass.
        const int needed = dromlet::qt::widthForTitle(QStringLiteral("Dromlet"));
        QVERIFY(needed > QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Dromlet")) + 100);
        // A lone "." as text keeps the message from making a box wide enough by itself. No hook is
        // armed in this test, so the real boxes open.
        const std::function<void()> boxes[] = {
            [] { dromlet::qt::showMessage(QStringLiteral(".")); },
            [] { dromlet::qt::showError(QStringLiteral(".")); },
            [] { dromlet::qt::askYesNo(QStringLiteral(".")); },
        };
        for (const auto& open : boxes) {
            QString title;
            int width = 0;
            // Must be queued before open(), which returns only when its modal box is closed: the
            // timer fires inside the box's own event loop, measures it and closes it. The captured
            // locals are still alive then.
            QTimer::singleShot(0, [&] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                title = box->windowTitle();
                width = box->width();
                box->close();
            });
            open();
            QCOMPARE(title, QStringLiteral("Dromlet"));
            QVERIFY2(width >= needed, qPrintable(QString::number(width)));
        }
    }

    void dropSetsThePath()
    {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QString file = dir_.filePath("box.fir");
        gt::writeBytes(file, "x");
        // The event only points at data, which is fine because event() handles the drop before it
        // returns. The cast is needed because event() is public in QObject but protected in
        // QWidget.
        const auto drop = [this](const QString& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Straight to the window: the application delivers drops only
            // while a real drag is under way.
            static_cast<QObject*>(form_.get())->event(&event);
            QVERIFY(event.isAccepted());
        };
        // A folder goes to Edit2 and a file to Edit1. The file comes second, so the check on Edit2
        // also shows that a file dropped in Pack mode leaves the folder alone.
        drop(dir_.path());
        drop(file);
        QTRY_COMPARE(control<QLineEdit>("Edit2")->text(), QDir::toNativeSeparators(dir_.path()));
        QTRY_COMPARE(control<QLineEdit>("Edit1")->text(), QDir::toNativeSeparators(file));
        // In UnPack mode a container dropped proposes its own folder; the
        // edits leave a drop to the window.
        control<QRadioButton>("rb2")->click();
        // The same file again, so Edit1 has nothing new to show and Edit2 tells the modes apart:
        // box.fir turns into the folder box beside it, with a backslash at its end.
        drop(file);
        QTRY_COMPARE(control<QLineEdit>("Edit2")->text(), QDir::toNativeSeparators(dir_.filePath("box")) + "\\");
        // A QLineEdit takes drops by default and would insert the dropped text itself, before the
        // window saw it.
        QVERIFY(!control<QLineEdit>("Edit1")->acceptDrops());
        QVERIFY(!control<QLineEdit>("Edit2")->acceptDrops());
    }

    // A text ending in a letter or digit gets a full stop, and other endings stay. The last row
    // needs the rule to look at characters: in UTF-8 its final letter ends in the byte BB, which
    // is no ASCII letter.
    void errorBox_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter gets a full stop") << "File not found" << "File not found.";
        QTest::newRow("digit gets a full stop") << "I/O error 23" << "I/O error 23.";
        QTest::newRow("closing bracket stays") << "List index out of bounds (3)" << "List index out of bounds (3)";
        QTest::newRow("full stop stays") << "Disk full." << "Disk full.";
        QTest::newRow("exclamation stays") << "Stop!" << "Stop!";
        QTest::newRow("non-ASCII gets a full stop") << QString::fromUtf8("Файл") << QString::fromUtf8("Файл.");
    }

    // The error box's full-stop rule, as the window shows an error that left
    // a handler.
    void errorBox()
    {
        QFETCH(QString, thrown);
        QFETCH(QString, shown);
        // Without the hook a real modal box would open here and wait for an answer.
        shown_.arm();
        form_->showError(thrown.toLocal8Bit().toStdString());
        QCOMPARE(shown_.errors, QStringList{shown});
    }
};

// Supplies main(). The .moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
DROMLET_QT_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
