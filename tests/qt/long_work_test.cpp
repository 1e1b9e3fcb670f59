// Long work in the window: while a member is copied (a host test hook runs
// the window's event between two pieces of the copy) the window handles its
// events, holds the inputs still, fills the progress bar, and Esc asks
// whether to stop. The work spaces what it posts by a clock each piece of the
// copy moves on.

#include "container/messages.h"
#include "form/main_form.h"
#include "form/test_hooks.h"
#include "host/file_system.h"
#include "host/test_hooks.h"
#include "qt/boxes.h"
#include "qt/main_window.h"
#include "qt/test_hooks.h"
#include "qt_test_main.h"
#include "qt_test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

using dromlet::qt::TForm1;
namespace gt = dromlet::qt::test;

namespace {
const QString kPacked = QString::fromUtf8(dromlet::messages::kPacked);
const QString kUnpacked = QString::fromUtf8(dromlet::messages::kUnpacked);
const QString kStopped = QString::fromLatin1(dromlet::form::kStopped);
constexpr int kPieces = 12;  // the big member, in pieces of the copy buffer
} // namespace

class LongWorkTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    gt::Shown shown_;
    std::atomic<int> pieces_ = 0;  // counted on the work's thread
    std::atomic<std::int64_t> ticks_ = 0;
    // Run from the window's event loop between the copy's second piece and
    // the rest.
    std::function<void()> event_;
    // The copy goes on past its second piece only once the question has
    // been answered.
    bool waitForTheAnswer_ = false;
    std::mutex answerMutex_;
    std::condition_variable answered_;
    bool answer_ = false;  // the question was answered

    QString path(const QString& name) const { return dir_->filePath(name); }

    // Every piece of a copy moves the work's clock on by the period it posts
    // what it has to show at, so that each piece is shown.
    void countCopies()
    {
        dromlet::form::setNewsClock([this] {
            return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ticks_.load()));
        });
        dromlet::host::setCopyPieceHook([this] {
            ticks_ += std::chrono::nanoseconds(dromlet::form::MainForm::kNewsPeriod).count();
            const int piece = ++pieces_;
            if (piece == 2 && event_) {
                // Posted behind what the first piece had to show.
                std::promise<void> ran;
                form_->post([&] {
                    event_();
                    ran.set_value();
                });
                ran.get_future().wait();
            }
            if (piece > 2 && waitForTheAnswer_) {
                std::unique_lock lock(answerMutex_);
                answered_.wait(lock, [this] { return answer_; });
            }
        });
    }

    // Answers the next question with `yes`, after running `whileAsked`;
    // `asked` records its text.
    void answerNextQuestion(QStringList& asked, bool yes, std::function<void()> whileAsked = {})
    {
        dromlet::qt::setNextQuestionHook([this, &asked, yes, whileAsked = std::move(whileAsked)](const QString& text) {
            asked.append(text);
            if (whileAsked) whileAsked();
            {
                const std::lock_guard lock(answerMutex_);
                answer_ = true;
            }
            answered_.notify_all();
            return yes;
        });
    }

    void start()
    {
        shown_.arm();
        QTest::mouseClick(form_->Button3, Qt::LeftButton);
        QVERIFY(gt::waitForWork(*form_));
    }

    // Runs `event` from the window's event loop once the copy has begun.
    void duringTheCopy(std::function<void()> event) { event_ = std::move(event); }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        shown_ = {};
        pieces_ = 0;
        ticks_ = std::chrono::nanoseconds(std::chrono::hours(1)).count();
        event_ = nullptr;
        waitForTheAnswer_ = false;
        answer_ = false;
        QVERIFY(QDir().mkpath(path("src")));
        QVERIFY(QDir().mkpath(path("config")));
        gt::writeBytes(path("src/a.txt"), "alpha");
        gt::writeBytes(path("src/big.bin"), QByteArray(kPieces << 20, '\x5a'));
        form_ = std::make_unique<TForm1>(path("config"));
        form_->cb2->setChecked(false);
        form_->Edit1->setText(path("out.fir"));
        form_->Edit2->setText(path("src"));
        countCopies();
    }

    void cleanup()
    {
        dromlet::host::setCopyPieceHook(nullptr);
        dromlet::form::setNewsClock(nullptr);
        dromlet::form::setHeldHook(nullptr);
        form_.reset();
        dir_.reset();
        dromlet::qt::resetTestHooks();
    }

    void packAnswersHoldsInputsAndFillsTheBar()
    {
        int pieceSeen = -1;
        QList<bool> enabled;
        int progress = -1;
        int selected = -1;
        QString title;
        QString barText;
        duringTheCopy([&] {
            title = form_->windowTitle();
            barText = form_->progressBar->text();
            pieceSeen = pieces_;
            for (QWidget* input : QList<QWidget*>{form_->Edit1, form_->Button1, form_->Edit2, form_->Button5,
                                                  form_->rb1, form_->rb2, form_->Button4, form_->Button3})
                enabled.append(input->isEnabled());
            progress = form_->progressBar->value();
            selected = form_->lb1->currentRow();
        });
        start();
        QCOMPARE(shown_.messages, QStringList{kPacked});
        // Handled while the one big member was being copied.
        QVERIFY2(pieceSeen >= 2 && pieceSeen < kPieces, qPrintable(QString::number(pieceSeen)));
        QCOMPARE(enabled, QList<bool>(8, false));
        QVERIFY(progress > 0 && progress < 1000);
        // The title shows the bar's share while the work runs, and then no more.
        QCOMPARE(title, QStringLiteral("%1% — Dromlet").arg(progress / 10));
        QCOMPARE(title, barText + QStringLiteral(" — Dromlet"));
        QCOMPARE(form_->windowTitle(), QStringLiteral("Dromlet"));
        QCOMPARE(form_->lb1->item(selected)->text(), QStringLiteral("big.bin"));
        QVERIFY(form_->Edit1->isEnabled() && form_->Button3->isEnabled() && form_->Button4->isEnabled());
        QCOMPARE(form_->progressBar->value(), 1000);

        // Unpacking lists each member as it is written.
        QVERIFY(QDir().mkpath(path("dest")));
        form_->rb2->click();
        form_->Edit2->setText(path("dest"));
        start();
        QCOMPARE(shown_.messages, QStringList({kPacked, kUnpacked}));
        QTRY_COMPARE(form_->lb1->count(), 2);
        QCOMPARE(form_->lb1->item(1)->text(), QStringLiteral("big.bin"));
        QCOMPARE(form_->progressBar->value(), 1000);
        QCOMPARE(gt::readBytes(path("dest/big.bin")).size(), kPieces << 20);

        QTest::mouseClick(form_->Button4, Qt::LeftButton);
        QCOMPARE(form_->progressBar->value(), 0);
    }

    void escAsksWhetherToStop_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes stops") << true;
        QTest::newRow("No goes on") << false;
    }

    void escAsksWhetherToStop()
    {
        QFETCH(bool, yes);
        form_->cb2->setChecked(true);
        QStringList asked;
        waitForTheAnswer_ = true;
        duringTheCopy([&] {
            answerNextQuestion(asked, yes);
            QTest::keyClick(form_.get(), Qt::Key_Escape);
        });
        start();
        QCOMPARE(asked, QStringList{QString::fromLatin1(dromlet::form::kStopQuestion)});
        QCOMPARE(shown_.messages, QStringList{yes ? kStopped : kPacked});
        QCOMPARE(shown_.launches.size(), yes ? 0 : 1);
        // A stopped pack leaves no container and nothing beside it.
        QCOMPARE(QFile::exists(path("out.fir")), !yes);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), yes ? 0 : 1);
        QVERIFY(pieces_ < kPieces || !yes);
        QVERIFY(form_->Button3->isEnabled());
        QVERIFY(!form_->busy());
    }

    // Closing while work runs asks too; a close that stopped the work then
    // closes the window and saves the settings.
    void closeStopsThenCloses()
    {
        form_->show();
        QStringList asked;
        waitForTheAnswer_ = true;
        duringTheCopy([&] {
            answerNextQuestion(asked, true);
            form_->close();
        });
        start();
        QCOMPARE(shown_.messages, QStringList{kStopped});
        QTRY_VERIFY(!form_->isVisible());
        QVERIFY(shown_.errors.isEmpty());
        QVERIFY(QFile::exists(path("config/config.txt")));
    }

    void lateAnswer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes stops") << true;
        QTest::newRow("No goes on") << false;
    }

    // The question left open while the copy ends: the work goes on with what
    // nobody sees and waits before the container takes its name. Nothing
    // shows meanwhile; "Yes" then stops it as any stop, "No" lets it end.
    void lateAnswer()
    {
        QFETCH(bool, yes);
        form_->cb2->setChecked(true);
        gt::writeBytes(path("out.fir"), "earlier");
        std::atomic<bool> held = false;
        dromlet::form::setHeldHook([&] { held = true; });
        QStringList asked;
        bool seenHeld = false;
        QByteArray containerWhileAsked;
        int barWhileAsked = -1;
        int barAsked = -1;
        int rowWhileAsked = -1;
        int rowAsked = -1;
        duringTheCopy([&] {
            answerNextQuestion(asked, yes, [&] {
                barAsked = form_->progressBar->value();
                rowAsked = form_->lb1->currentRow();
                // As the box's own event loop does.
                seenHeld = QTest::qWaitFor([&] { return held.load(); }, 60000);
                containerWhileAsked = gt::readBytes(path("out.fir"));
                barWhileAsked = form_->progressBar->value();
                rowWhileAsked = form_->lb1->currentRow();
            });
            QTest::keyClick(form_.get(), Qt::Key_Escape);
        });
        start();
        QCOMPARE(asked, QStringList{QString::fromLatin1(dromlet::form::kStopQuestion)});
        QVERIFY(seenHeld);
        QCOMPARE(pieces_.load(), kPieces);
        QCOMPARE(containerWhileAsked, QByteArray("earlier"));
        QCOMPARE(barWhileAsked, barAsked);
        QCOMPARE(rowWhileAsked, rowAsked);
        QCOMPARE(shown_.messages, QStringList{yes ? kStopped : kPacked});
        QCOMPARE(shown_.launches.size(), yes ? 0 : 1);
        QCOMPARE(gt::readBytes(path("out.fir")) == "earlier", yes);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QVERIFY(!form_->busy());
    }
};

DROMLET_QT_TEST_MAIN(LongWorkTest)
#include "long_work_test.moc"
