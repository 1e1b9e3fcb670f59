/*
 * Builds the main window and passes what the user does on to form_, which decides what happens;
 * the handlers here hold next to no rules of their own. In the other direction, the work routines
 * turn Qt strings into bytes, call the engine with files_ as its list, and give it callbacks that
 * lead back to this window. Construction runs from the controls to the list adapter, the hotkey
 * and finally FormCreate, each step relying on the ones before.
 */
#include "gui/unpack.h"

#include "form/event_pump.h"
#include "form/settings_file.h"
#include "gui/anchors.h"
#include "gui/group_frame.h"
#include "gui/hotkey.h"
#include "gui/local_text.h"
#include "gui/window_setup.h"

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
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

namespace dromlet::gui {

TForm1* Form1 = nullptr;

namespace {

// Fits controls whose constructor takes a caption and then a parent. The parent owns the result
// and deletes it.
template <class Control>
Control* make(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* control = new Control(caption, parent);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

} // namespace

// form_ receives the window before any control exists, so it must not touch them until FormCreate.
// The settings path is made absolute here, so a later change of the working directory does not
// move it.
TForm1::TForm1(const QString& configFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      files_(nullptr),
      form_(*this, bytes(QDir::toNativeSeparators(
                        QDir(configFolder).absoluteFilePath(QLatin1String(form::kSettingsFileName)))))
{
    createControls();
    // The adapter has to be in its final place before the first row is appended, since its timer,
    // made on first use, keeps the adapter's address.
    files_ = ListBoxFileList(lb1);
    setAcceptDrops(true);

    hotkey_ = makeGlobalHotkey();
    // A press does exactly what the start button does, refusal of a nested
    // start included.
    connect(hotkey_.get(), &GlobalHotkey::pressed, this, [this] { Button3Click(); });

    // The global reference names this window from before its settings load
    // on, so everything the load sets off finds it.
    Form1 = this;
    // Runs last because loading the settings may change controls, and their signals already lead
    // to the handlers.
    FormCreate();
}

TForm1::~TForm1()
{
    // Leaves the global alone when it already names another window.
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::createControls()
{
    setUpWindow(*this, "Form1", QStringLiteral("Dromlet"), {406, 384}, {414, 411});

    // Anchors takes the window's size at this moment as the design size, so the window must have
    // been sized before.
    auto* windowAnchors = new Anchors(this);
    const Qt::Edges leftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
    const Qt::Edges topRight = Qt::TopEdge | Qt::RightEdge;

    GroupBox1 = make<QGroupBox>(this, "GroupBox1", QStringLiteral("Action"), {8, 120, 393, 57});
    rb1 = make<QRadioButton>(GroupBox1, "rb1", QStringLiteral("Pack"), {8, 16, 113, 17});
    // The starting states are set before the signals are connected below, so they run no handler.
    rb1->setChecked(true);
    rb2 = make<QRadioButton>(GroupBox1, "rb2", QStringLiteral("UnPack"), {8, 32, 113, 17});
    Button3 = make<QPushButton>(GroupBox1, "Button3", QLatin1String(form::kStartPack), {310, 16, 75, 25});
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
    // In line with Edit1 above it.
    Edit2->setGeometry(11, 17, 342, 21);
    Button5 = make<QPushButton>(gb3, "Button5", QStringLiteral("..."), {357, 16, 27, 25});

    gb4 = make<QGroupBox>(this, "gb4", QStringLiteral("Files"), {8, 184, 393, 193});
    lb1 = new QListWidget(gb4);
    lb1->setObjectName(QStringLiteral("lb1"));
    lb1->setGeometry(8, 16, 297, 169);
    // Rows stay in the order they were appended, which is the order the file list reads them back
    // in.
    lb1->setSortingEnabled(false);
    // Every row has the same height: the list lays out in constant time per
    // row however long the scan makes it.
    lb1->setUniformItemSizes(true);
    Button4 = make<QPushButton>(gb4, "Button4", QStringLiteral("Clear"), {312, 16, 75, 25});
    progressBar = new QProgressBar(gb4);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(312, 48, 75, 17);
    // The bar counts in tenths of a percent: a value of 250 shows as 25%.
    progressBar->setRange(0, 1000);
    progressBar->setValue(0);
    progressBar->setFormat(QStringLiteral("%p%"));

    for (QPushButton* button : {Button3, Button1, Button5, Button4}) button->setAutoDefault(false);
    for (QGroupBox* box : {GroupBox1, gb2, gb3, gb4}) putTitleOnFrameLine(box);

    windowAnchors->add(GroupBox1, leftTopRight);
    windowAnchors->add(gb2, leftTopRight);
    windowAnchors->add(gb3, leftTopRight);
    windowAnchors->add(gb4, leftTopRight | Qt::BottomEdge);
    // A child's geometry is relative to its direct parent, so each box needs its own Anchors. When
    // the window grows by 100, gb2 goes from 392 to 492 wide, and its resize then stretches Edit1
    // from 342 to 442 and moves Button1 from x 357 to 457.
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
    listAnchors->add(progressBar, topRight);

    QWidget* order[] = {rb1, rb2, Button3, cb1, cb2, Edit1, Button1, Edit2, Button5, lb1, Button4};
    // Each call puts one control right behind the one before it, so the chain has to be built from
    // front to back.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // A radio button reports only becoming checked; a check box every
    // change of state, also when the settings load sets it.
    connect(rb1, &QRadioButton::toggled, this, [this](bool checked) {
        // Switching between the two buttons sends two toggles, one off and one on; the test lets
        // the shared handler run once per switch.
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
    // Return, or the focus leaving the edit.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { Edit1Exit(); });
}

// ---- handlers

void TForm1::rb1Click()
{
    form_.rb1Click();
}

void TForm1::Button1Click()
{
    form_.Button1Click();
}

void TForm1::Button3Click()
{
    form_.Button3Click();
}

void TForm1::Button4Click()
{
    form_.Button4Click();
}

void TForm1::Button5Click()
{
    form_.Button5Click();
}

void TForm1::cb1Click()
{
    form_.cb1Click();
}

void TForm1::Edit1Exit()
{
    form_.Edit1Exit();
}

void TForm1::FormCreate()
{
    form_.FormCreate();
}

void TForm1::FormShow(const std::optional<form::OpenedContainer>& opened)
{
    form_.FormShow(opened);
}

bool TForm1::FormClose()
{
    return form_.FormClose();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // form_ may refuse the close, and an ignored event keeps the window open.
    if (form_.closeRequested())
        event->accept();
    else
        event->ignore();
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        form_.escapePressed();
    else
        QWidget::keyPressEvent(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!form_.acceptsDrops()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL counts, here and in the drop: a drag of several files is judged by that
    // one.
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    // Asked again because the answer may have changed since the drag entered the window.
    if (!form_.acceptsDrops()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return;
    // The path is copied out now and captured by value, as the event and its data are gone when
    // the queued call runs.
    const QString path = QDir::toNativeSeparators(urls.constFirst().toLocalFile());
    event->acceptProposedAction();
    // Taken once the drop is over: listing a container lets events through.
    QMetaObject::invokeMethod(
        this, [this, dropped = bytes(path), folder = QFileInfo(path).isDir()] { form_.FormDragDrop(dropped, folder); },
        Qt::QueuedConnection);
}

// ---- work routines

void TForm1::ScanDir(const QString& folder)
{
    // The callback holds a reference to this local pump, so the feedback must not be used after
    // the scan returns.
    form::EventPump pump(*this);
    Feedback feedback;
    feedback.processMessages = [&pump] { pump(); };
    dromlet::ScanDir(bytes(folder), files_, feedback);
    // Puts the rows still held back into the list at once, without waiting for the adapter's
    // timer.
    files_.flush();
}

Outcome TForm1::PackFiles(const QString& folder, const QString& container)
{
    // The namespace is spelled out because the plain name would find this member instead of the
    // engine's function.
    return dromlet::PackFiles(bytes(folder), bytes(container), files_, boxFeedback());
}

Outcome TForm1::UnpackFile(const QString& container, const QString& folder)
{
    return dromlet::UnpackFile(bytes(container), bytes(folder), boxFeedback());
}

Feedback TForm1::boxFeedback()
{
    Feedback feedback;
    // The callback keeps a pointer to this window, which must therefore outlive the feedback.
    feedback.message = [this](const std::string& text) { showMessage(text); };
    return feedback;
}

} // namespace dromlet::gui
