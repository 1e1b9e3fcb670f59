#include "gui/unpack.h"

#include "container/start_action.h"
#include "gui/anchors.h"
#include "gui/chFolder.h"
#include "gui/fd_tool.h"
#include "gui/file_dialogs.h"
#include "gui/handler_guard.h"
#include "gui/hotkey.h"
#include "gui/message_box.h"
#include "gui/settings_file.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QUrl>

namespace dromlet::gui {

TForm1* Form1 = nullptr;

namespace {

const QString kStartPack = QStringLiteral("Start Pack");
const QString kStartUnpack = QStringLiteral("Start UnPack");

std::string bytes(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

template <class Control>
Control* make(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* control = new Control(caption, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// Clears the flag on every way out, the error path included.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

TForm1::TForm1(const QString& configFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      configPath_(QDir(configFolder).absoluteFilePath(QLatin1String(kSettingsFileName))),
      files_(nullptr)
{
    createControls();
    files_ = ListBoxFileList(lb1);
    setAcceptDrops(true);

    hotkey_ = makeGlobalHotkey();
    // A press does exactly what the start button does, refusal of a nested
    // start included.
    connect(hotkey_.get(), &GlobalHotkey::pressed, this, [this] { Button3Click(); });

    // The global reference names this window from before its settings load
    // on, so everything the load sets off finds it.
    Form1 = this;
    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dromlet"));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    resize(406, 384);  // the client area of the 414 x 411 window
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(207, 205));

    auto* windowAnchors = new Anchors(this);
    const Qt::Edges leftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
    const Qt::Edges topRight = Qt::TopEdge | Qt::RightEdge;

    GroupBox1 = make<QGroupBox>(this, "GroupBox1", QStringLiteral("Action"), {8, 120, 393, 57});
    rb1 = make<QRadioButton>(GroupBox1, "rb1", QStringLiteral("Pack"), {8, 16, 113, 17});
    rb1->setChecked(true);
    rb2 = make<QRadioButton>(GroupBox1, "rb2", QStringLiteral("UnPack"), {8, 32, 113, 17});
    Button3 = make<QPushButton>(GroupBox1, "Button3", kStartPack, {310, 16, 75, 25});
    cb1 = make<QCheckBox>(GroupBox1, "cb1", QStringLiteral("Use Win+F9"), {80, 32, 97, 17});
    cb2 = make<QCheckBox>(GroupBox1, "cb2", QStringLiteral("Use FD.exe"), {80, 16, 97, 17});
    cb2->setChecked(true);

    gb2 = make<QGroupBox>(this, "gb2", QStringLiteral("Fir-File"), {8, 8, 392, 49});
    Edit1 = new QLineEdit(gb2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(11, 17, 342, 21);
    Button1 = make<QPushButton>(gb2, "Button1", QStringLiteral("..."), {357, 16, 27, 25});

    gb3 = make<QGroupBox>(this, "gb3", QStringLiteral("Folder For Pack"), {8, 64, 392, 49});
    Edit2 = new QLineEdit(gb3);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(13, 17, 340, 21);
    Button5 = make<QPushButton>(gb3, "Button5", QStringLiteral("..."), {357, 16, 27, 25});

    gb4 = make<QGroupBox>(this, "gb4", QStringLiteral("Files"), {8, 184, 393, 193});
    lb1 = new QListWidget(gb4);
    lb1->setObjectName(QStringLiteral("lb1"));
    lb1->setGeometry(8, 16, 297, 169);
    lb1->setSortingEnabled(false);
    // Every row has the same height: the list lays out in constant time per
    // row however long the scan makes it.
    lb1->setUniformItemSizes(true);
    Button4 = make<QPushButton>(gb4, "Button4", QStringLiteral("Clear"), {312, 16, 75, 25});

    for (QPushButton* button : {Button3, Button1, Button5, Button4}) button->setAutoDefault(false);

    windowAnchors->add(GroupBox1, leftTopRight);
    windowAnchors->add(gb2, leftTopRight);
    windowAnchors->add(gb3, leftTopRight);
    windowAnchors->add(gb4, leftTopRight | Qt::BottomEdge);
    auto* actionAnchors = new Anchors(GroupBox1);
    actionAnchors->add(Button3, topRight);
    auto* fileAnchors = new Anchors(gb2);
    fileAnchors->add(Edit1, leftTopRight);
    fileAnchors->add(Button1, topRight);
    auto* folderAnchors = new Anchors(gb3);
    folderAnchors->add(Edit2, leftTopRight);
    folderAnchors->add(Button5, topRight);
    auto* listAnchors = new Anchors(gb4);
    listAnchors->add(lb1, leftTopRight | Qt::BottomEdge);
    listAnchors->add(Button4, topRight);

    QWidget* order[] = {rb1, rb2, Button3, cb1, cb2, Edit1, Button1, Edit2, Button5, lb1, Button4};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // A radio button reports only becoming checked; a check box every
    // change of state, also when the settings load sets it.
    connect(rb1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) rb1Click();
    });
    connect(rb2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) rb1Click();
    });
    connect(cb1, &QCheckBox::toggled, this, [this] { cb1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
}

// ---- handlers

void TForm1::rb1Click()
{
    runHandler([this] {
        if (rb1->isChecked()) {
            gb3->setTitle(QStringLiteral("Folder For Pack"));
            Button3->setText(kStartPack);
        } else if (rb2->isChecked()) {
            gb3->setTitle(QStringLiteral("Folder For UnPack"));
            Button3->setText(kStartUnpack);
        }
    });
}

void TForm1::Button1Click()
{
    runHandler([this] {
        if (const auto chosen = askOpenFile(this, lastOpenedFile_)) {
            lastOpenedFile_ = *chosen;
            Edit1->setText(*chosen);
        }
    });
}

void TForm1::Button3Click()
{
    runHandler([this] { startAction(); });
}

void TForm1::Button4Click()
{
    runHandler([this] { files_.clear(); });
}

void TForm1::Button5Click()
{
    runHandler([this] {
        // The chooser frees itself when closed; exec() returns after that.
        Form2 = new TForm2(Edit2->text());
        connect(Form2, &TForm2::folderChosen, Edit2, &QLineEdit::setText);
        Form2->exec();
    });
}

void TForm1::cb1Click()
{
    runHandler([this] {
        // A refused claim leaves the box checked: it shows the wish, and the
        // next change of it tries again.
        if (cb1->isChecked() && !hotkey_->claim(this))
            showMessage(QStringLiteral("Unable to Register WIN+F9 hotkey!"));
        if (!cb1->isChecked()) hotkey_->release();
    });
}

void TForm1::FormCreate()
{
    runHandler([this] { loadSettings(); });
}

bool TForm1::FormClose()
{
    // The hotkey is released before the save, so a failed save leaves it
    // released too.
    hotkey_->release();
    return runHandler([this] { saveSettings(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A failed save keeps the window open once, so the user can still see
    // and keep the settings; a second close ends the program all the same.
    if (FormClose() || closeRefusedOnce_) {
        event->accept();
        return;
    }
    closeRefusedOnce_ = true;
    event->ignore();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return;
    const QString path = QDir::toNativeSeparators(urls.constFirst().toLocalFile());
    if (QFileInfo(path).isDir())
        Edit2->setText(path);
    else
        Edit1->setText(path);
    event->acceptProposedAction();
}

// ---- the start action

void TForm1::startAction()
{
    // The scan and every message box let events through, the hotkey's
    // included; a nested pack would write over files this one holds open.
    if (busy_) return;
    const BusyFlag busy(busy_);

    // Two separate checks: the mode may change while packing.
    if (Button3->text() == kStartPack) pack();
    if (Button3->text() == kStartUnpack) unpack();
}

void TForm1::pack()
{
    const std::string container = bytes(Edit1->text());
    std::optional<Outcome> outcome;
    {
        const BusyCursor cursor(*this);
        outcome = packFolder(container, bytes(Edit2->text()), files_, feedback());
        files_.flush();
    }
    if (outcome && cb2->isChecked()) launchFdTool(fdToolParameters(container));
}

void TForm1::unpack()
{
    const BusyCursor cursor(*this);
    unpackFolder(bytes(Edit1->text()), bytes(Edit2->text()), feedback());
}

TForm1::BusyCursor::BusyCursor(TForm1& form) : form_(form)
{
    form_.setBusyCursor(true);
}

TForm1::BusyCursor::~BusyCursor()
{
    form_.setBusyCursor(false);
}

void TForm1::setBusyCursor(bool busy)
{
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

Feedback TForm1::feedback()
{
    Feedback feedback;
    feedback.message = [this](const std::string& text) {
        // Every message ends the operation: the box gets the normal cursor.
        setBusyCursor(false);
        showMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    feedback.processMessages = [] { QCoreApplication::processEvents(); };
    feedback.scanning = [this](const std::string& folder) { Edit2->setText(QString::fromLocal8Bit(folder)); };
    return feedback;
}

// ---- settings

void TForm1::loadSettings()
{
    const auto lines = readSettingsLines(configPath_);
    if (!lines) return;
    const auto line = [&lines](int index) -> const QByteArray& {
        if (index >= lines->size()) throw missingLine(index);
        return (*lines)[index];
    };
    Edit1->setText(QString::fromLocal8Bit(line(0)));
    Edit2->setText(QString::fromLocal8Bit(line(1)));
    if (line(2) == "1")
        rb2->setChecked(true);
    else
        rb1->setChecked(true);
    cb2->setChecked(line(3) == "1");
    cb1->setChecked(line(4) == "1");
}

void TForm1::saveSettings()
{
    QByteArray content;
    const auto addLine = [&content](const QByteArray& line) { content += line + "\r\n"; };
    addLine(Edit1->text().toLocal8Bit());
    addLine(Edit2->text().toLocal8Bit());
    addLine(rb2->isChecked() ? "1" : "0");
    addLine(cb2->isChecked() ? "1" : "0");
    addLine(cb1->isChecked() ? "1" : "0");
    writeSettingsFile(configPath_, content);
}

// ---- work routines

void TForm1::ScanDir(const QString& folder)
{
    dromlet::ScanDir(bytes(folder), files_, feedback());
    files_.flush();
}

Outcome TForm1::PackFiles(const QString& folder, const QString& container)
{
    return dromlet::PackFiles(bytes(folder), bytes(container), files_, feedback());
}

Outcome TForm1::UnpackFile(const QString& container, const QString& folder)
{
    return dromlet::UnpackFile(bytes(container), bytes(folder), feedback());
}

} // namespace dromlet::gui
