#include "qt/main_window.h"

#include "form/controls.h"
#include "form/settings_file.h"
#include "qt/form_window.h"
#include "qt/hotkey.h"
#include "qt/launcher_entry.h"
#include "qt/text.h"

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

namespace dromlet::qt {

TForm1::TForm1(const QString& configFolder, QWidget* parent, bool oneWork)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      files_(nullptr),
      form_(*this, bytes(QDir::toNativeSeparators(
                        QDir(configFolder).absoluteFilePath(QLatin1String(form::kSettingsFileName)))),
            oneWork)
{
    createControls();
    files_ = ListBoxFileList(lb1);
    // A path dropped anywhere, on "Fir-File" and the edits too, is the
    // window's: an edit would take it as text.
    setAcceptDrops(true);
    Edit1->setAcceptDrops(false);
    Edit2->setAcceptDrops(false);

    launcher_ = std::make_unique<LauncherEntry>(QStringLiteral("dromlet.desktop"));
    hotkey_ = makeGlobalHotkey();
    // A press does exactly what the start button does, refusal of a nested
    // start included; the boxes of what it starts come to the front, since
    // another program may have the focus.
    connect(hotkey_.get(), &GlobalHotkey::pressed, this, [this] {
        startedByHotkey_ = true;
        form_.Button3Click();
    });

    FormCreate();
}

TForm1::~TForm1()
{
    // The work's thread posts to this window: it ends before the window goes.
    form_.endWork();
}

void TForm1::createControls()
{
    namespace ids = form::form1;
    controls_ = new FormControls(*this, ids::kWindowDesign, ids::kControls);
    GroupBox1 = controls_->at<QGroupBox>(ids::GroupBox1);
    rb1 = controls_->at<QRadioButton>(ids::rb1);
    rb2 = controls_->at<QRadioButton>(ids::rb2);
    Button3 = controls_->at<QPushButton>(ids::Button3);
    cb1 = controls_->at<QCheckBox>(ids::cb1);
    cb2 = controls_->at<QCheckBox>(ids::cb2);
    gb2 = controls_->at<QGroupBox>(ids::gb2);
    Edit1 = controls_->at<QLineEdit>(ids::Edit1);
    Button1 = controls_->at<QPushButton>(ids::Button1);
    gb3 = controls_->at<QGroupBox>(ids::gb3);
    Edit2 = controls_->at<QLineEdit>(ids::Edit2);
    Button5 = controls_->at<QPushButton>(ids::Button5);
    gb4 = controls_->at<QGroupBox>(ids::gb4);
    lb1 = controls_->at<QListWidget>(ids::lb1);
    Button4 = controls_->at<QPushButton>(ids::Button4);
    progressBar = controls_->at<QProgressBar>(ids::progressBar);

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
    startedByHotkey_ = false;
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
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    if (!form_.acceptsDrops()) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile()) return;
    const QString path = QDir::toNativeSeparators(urls.constFirst().toLocalFile());
    event->acceptProposedAction();
    // Taken once the drop is over.
    QMetaObject::invokeMethod(
        this, [this, dropped = bytes(path), folder = QFileInfo(path).isDir()] { form_.pathDropped(dropped, folder); },
        Qt::QueuedConnection);
}

} // namespace dromlet::qt
