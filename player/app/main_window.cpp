/*
 * The player's main window, TVRTQ_MAIN, builds its controls and menus in the constructor and does
 * the real start-up in FormFirstShow, queued after the first show. FormFirstShow binds the
 * analysis library, reads and applies the settings, creates the playlist and seek windows, listens
 * for hand-overs and opens the command-line files. Open analyses a file on a one-thread pool. A
 * serial number lets only the newest analysis reach FinishOpen on the GUI thread, which hands the
 * file to WMP64. A 50 ms idle timer keeps the playlist, MPRIS, volume, section repeat and end of
 * file in step, and a 2 s timer saves settings that changed. Keys reach FormKeyDown and FormKeyUp
 * through an application-wide event filter.
 */
#include "main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>
#include <QDir>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "bars.h"
#include "desktop/association_dialog.h"
#include "desktop/desktop_texts.h"
#include "message_box.h"
#include "open_location.h"
#include "seek_magnifier.h"
#include "step_input.h"
#include "platform/file_ops.h"
#include "platform/file_properties.h"
#include "platform/local_path.h"
#include "platform/single_instance.h"
#include "platform/window_system.h"
#include "texts.h"
#include "playlist/playlist_table_model.h"
#include "playlist/playlist_window.h"
#include "ui/desktop_font.h"
#include "ui/hint_window.h"
#include "platform/translate.h"

// The icon lives in the player's static library: its resources need a call.
static void InitPlayerResources() { Q_INIT_RESOURCE(vortaq); }

namespace vortaq {

namespace {

// The group box's fixed size; every control geometry below lies inside it, e.g. the bottom buttons
// end at 226 + 28 = 254.
constexpr int kGroupWidth = 200;
constexpr int kGroupHeight = 264;

// The combo box index is cast straight to MovieSize in Layout and back in SelectMovieSize, so
// these entries must follow that enum's order; only the last three are marked for translation.
const char* const kMovieSizes[] = {"x1", "x0.5", "x2", "FullScreen", VQ_TR_NOOP("画面1/16"), VQ_TR_NOOP("画面1/4"),
                                    VQ_TR_NOOP("画面1/2")};

}  // namespace

// settings_ is built from options_.settingsPath after options_ has taken the moved options, so
// options_ must be declared before settings_ in the class. Library binding and settings come
// later, in FormFirstShow.
TVRTQ_MAIN::TVRTQ_MAIN(MainWindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), settings_(options_.settingsPath) {
  setObjectName(QStringLiteral("TVRTQ_MAIN"));
  // One open at a time, in the order asked.
  openPool_.setMaxThreadCount(1);
  // Fixed border, system menu and minimise button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // titleCopy_ is the caption restored whenever no file is shown; appTitle_ becomes the file's
  // name in FinishOpen and goes into the copied details.
  titleCopy_ = texts::kApplicationTitle;
  appTitle_ = texts::kApplicationTitle;
  setAcceptDrops(true);
  setWindowTitle(titleCopy_);
  InitPlayerResources();
  setWindowIcon(QIcon(QStringLiteral(":/vortaq.svg")));

  // These styles are only defaults; ApplyHintStyle overwrites colours and style once the settings
  // have been read.
  AppHint = new TAppHint(this);
  AppHint->setObjectName(QStringLiteral("AppHint"));
  AppHint->SetBGColor(Qt::green);
  AppHint->SetBrushColor(QColor(0, 0, 0x80));
  QFont font = DesktopFont(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  AppHint->SetFont(font, Qt::white);
  AppHint->SetPenColor(Qt::white);
  AppHint->SetShadowColor(QColor(0x80, 0, 0));
  AppHint->SetShadowVisible(true);
  AppHint->SetHintStyle(hsLineString);
  AppHint->hintPause = 500;
  AppHint->hintHidePause = 30000;
  AppHint->hintShortPause = 50;
  // Hints start off; the stored "Hint" switches them on.
  AppHint->SetShowHint(false);

  // Must come before the event filters below, which reach body_ and WMP64's picture that
  // CreateControls makes.
  CreateControls();
  CreateMenu();
  // The window takes the fixed size of its body, which Layout sets; EnterFullScreen lifts this
  // constraint and LeaveFullScreen puts it back.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  idleTimer_ = new QTimer(this);
  // Key preview: the window sees its keys before any of its controls.
  qApp->installEventFilter(this);
  body_->installEventFilter(this);
  // The picture child gets the filter too, so its wheel turns reach eventFilter, which recognises
  // it by the name "Picture".
  WMP64->findChild<QWidget*>(QStringLiteral("Picture"))->installEventFilter(this);
  CreateTray();
  // Both timers are only configured here; FormFirstShow starts them once the settings are applied,
  // so no idle pass or save runs on defaults.
  idleTimer_->setInterval(50);
  connect(idleTimer_, &QTimer::timeout, this, &TVRTQ_MAIN::ApplicationIdle);
  settingsTimer_ = new QTimer(this);
  settingsTimer_->setInterval(2000);
  connect(settingsTimer_, &QTimer::timeout, this, &TVRTQ_MAIN::SaveSettingsIfChanged);
}

// PlayList was built with a pointer to binding_, so it is deleted here, before the members go.
TVRTQ_MAIN::~TVRTQ_MAIN() {
  // The playlist's batch stops while the binding it uses is still here.
  delete PlayList;
  PlayList = nullptr;
}

void TVRTQ_MAIN::CreateControls() {
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("Body"));
  setCentralWidget(body_);

  // A 1×1 button that only holds the keyboard focus: setting focus on it hands keys back to the
  // window without any visible control taking them.
  B_Dummy = new QPushButton(body_);
  B_Dummy->setObjectName(QStringLiteral("B_Dummy"));
  B_Dummy->setGeometry(0, 0, 1, 1);

  // The player control is created with the engine from the options; all playback goes through
  // WMP64.
  WMP64 = new MediaPlayerControl(body_, options_.engine);
  WMP64->move(0, 0);
  WMP64->SetAutoStart(false);
  // One play per open; PM_AutoRepeatClick sets the count to 0 while AutoRepeat is ticked.
  WMP64->SetPlayCount(1);
  // The picture is a window of its own; its hint comes by this way.
  connect(WMP64, &MediaPlayerControl::PictureHovered, this, [this](const QPoint& global) {
    // Shows the window's tool tip, which UpdateHint fills with the analysis hint; with no file
    // open it is empty and nothing shows.
    if (AppHint && AppHint->ShowHint() && !toolTip().isEmpty())
      AppHint->ShowHintFor(this, global);
  });
  connect(WMP64, &MediaPlayerControl::OpenStateChange, this, &TVRTQ_MAIN::WMP64OpenStateChange);
  connect(WMP64, &MediaPlayerControl::EndOfStream, this, &TVRTQ_MAIN::WMP64EndOfStream);
  connect(WMP64, &MediaPlayerControl::Error, this, &TVRTQ_MAIN::WMP64Error);
  connect(WMP64, &MediaPlayerControl::DisplaySizeChange, this, &TVRTQ_MAIN::WMP64DisplaySizeChange);

  // The group's children are positioned by hand inside the kGroupWidth × kGroupHeight box.
  GB = new QGroupBox(Tr("コントロール"), body_);
  GB->setObjectName(QStringLiteral("GB"));
  GB->setGeometry(0, 0, kGroupWidth, kGroupHeight);

  CB_MovieSize = new QComboBox(GB);
  CB_MovieSize->setObjectName(QStringLiteral("CB_MovieSize"));
  // Tr translates each entry at run time.
  for (const char* item : kMovieSizes) CB_MovieSize->addItem(Tr(item));
  CB_MovieSize->setGeometry(8, 22, 112, 24);
  connect(CB_MovieSize, &QComboBox::currentIndexChanged, this, &TVRTQ_MAIN::CB_MovieSizeChange);

  B_Option = new QPushButton(QStringLiteral("Option"), GB);
  B_Option->setObjectName(QStringLiteral("B_Option"));
  B_Option->setGeometry(124, 22, 68, 24);
  connect(B_Option, &QPushButton::clicked, this, &TVRTQ_MAIN::B_OptionClick);

  // Builds a label with its horizontal bar 18 pixels below it; the label gets the event filter for
  // its double-click reset.
  auto bar = [this](const char* name, const char* labelName, int y, QScrollBar** sc, QLabel** l) {
    *l = new QLabel(GB);
    (*l)->setObjectName(QString::fromLatin1(labelName));
    (*l)->setGeometry(8, y, 184, 16);
    (*l)->installEventFilter(this);
    *sc = new QScrollBar(Qt::Horizontal, GB);
    (*sc)->setObjectName(QString::fromLatin1(name));
    (*sc)->setGeometry(8, y + 18, 184, 17);
  };
  // The three bars sit 42 pixels apart: a 16-pixel label, then a 17-pixel bar.
  bar("SC_Rate", "L_Rate", 54, &SC_Rate, &L_Rate);
  bar("SC_Balance", "L_Balance", 96, &SC_Balance, &L_Balance);
  bar("SC_Volume", "L_Volume", 138, &SC_Volume, &L_Volume);
  // Positions 0 to 20 are rates 0.0 to 2.0, with 10 as normal speed; ApplyMainSettings replaces
  // the maximum with the stored one.
  SC_Rate->setRange(0, 20);
  SC_Rate->setPageStep(5);
  SC_Rate->setValue(10);
  // BalanceLabel divides by 100, so one single step is 1 % and one page step 20 %.
  SC_Balance->setRange(-10000, 10000);
  SC_Balance->setSingleStep(100);
  SC_Balance->setPageStep(2000);
  SC_Balance->setValue(0);
  // VolumeLabel maps -5000 to 0 onto 0 to 100 %, so one step is 1 % and one page step 10 %.
  SC_Volume->setRange(-5000, 0);
  SC_Volume->setSingleStep(50);
  SC_Volume->setPageStep(500);
  SC_Volume->setValue(0);
  // The labels are set by hand because the values were set before the slots are connected below,
  // so no change signal filled them.
  L_Rate->setText(RateLabel(10));
  L_Balance->setText(BalanceLabel(0));
  L_Volume->setText(VolumeLabel(0));
  connect(SC_Rate, &QScrollBar::valueChanged, this, &TVRTQ_MAIN::SC_RateChange);
  connect(SC_Balance, &QScrollBar::valueChanged, this, &TVRTQ_MAIN::SC_BalanceChange);
  connect(SC_Volume, &QScrollBar::valueChanged, this, &TVRTQ_MAIN::SC_VolumeChange);

  // Captions start at "0", the same text ResetRepeat writes.
  B_RepeatStart = new QPushButton(QStringLiteral("0"), GB);
  B_RepeatStart->setObjectName(QStringLiteral("B_RepeatStart"));
  B_RepeatStart->setGeometry(8, 190, 68, 26);
  B_RepeatEnd = new QPushButton(QStringLiteral("0"), GB);
  B_RepeatEnd->setObjectName(QStringLiteral("B_RepeatEnd"));
  B_RepeatEnd->setGeometry(80, 190, 68, 26);
  C_Repeat = new QCheckBox(GB);
  C_Repeat->setObjectName(QStringLiteral("C_Repeat"));
  C_Repeat->setGeometry(156, 194, 36, 20);
  connect(B_RepeatStart, &QPushButton::clicked, this, &TVRTQ_MAIN::B_RepeatStartClick);
  connect(B_RepeatEnd, &QPushButton::clicked, this, &TVRTQ_MAIN::B_RepeatEndClick);
  connect(C_Repeat, &QCheckBox::clicked, this, &TVRTQ_MAIN::C_RepeatClick);

  // Previous and next playlist entry; images from IMG/ when present.
  B_Prev = new QPushButton(Tr("|◀"), GB);
  B_Prev->setObjectName(QStringLiteral("B_Prev"));
  B_Prev->setGeometry(8, 226, 88, 28);
  B_Next = new QPushButton(Tr("▶|"), GB);
  B_Next->setObjectName(QStringLiteral("B_Next"));
  B_Next->setGeometry(104, 226, 88, 28);
  connect(B_Prev, &QPushButton::clicked, this, &TVRTQ_MAIN::B_PrevClick);
  connect(B_Next, &QPushButton::clicked, this, &TVRTQ_MAIN::B_NextClick);

  // Every control says what it is: the analysis hint is the picture's.
  CB_MovieSize->setToolTip(Tr("画面サイズ"));
  B_Option->setToolTip(QStringLiteral("AutoStart / AutoRepeat"));
  for (QLabel* label : {L_Rate, L_Balance, L_Volume}) label->setToolTip(Tr("ダブルクリックで元に戻します"));
  SC_Rate->setToolTip(Tr("再生速度 ( [ と ] )"));
  SC_Balance->setToolTip(Tr("左右のバランス"));
  SC_Volume->setToolTip(Tr("音量 ( 9 と 0、M で消音 )"));
  B_RepeatStart->setToolTip(Tr("区間リピートの開始位置: クリックで今の位置にします"));
  B_RepeatEnd->setToolTip(Tr("区間リピートの終了位置: クリックで今の位置にします"));
  C_Repeat->setToolTip(Tr("区間リピート: 開始位置から終了位置までを繰り返します"));
  B_Prev->setToolTip(Tr("前のファイル (Page Up)"));
  B_Next->setToolTip(Tr("次のファイル (Page Down)"));

  // Keys belong to the window, never to a control that happened to be first:
  // Space would open the size list and the arrows would resize the window.
  for (QWidget* control : GB->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    control->setFocusPolicy(Qt::NoFocus);

  // The popup that B_Option opens; its two items are checkable and are ticked by trigger in
  // ApplyMainSettings.
  PM_Option = new QMenu(this);
  PM_Option->setObjectName(QStringLiteral("PM_Option"));
  PM_AutoStart = PM_Option->addAction(QStringLiteral("AutoStart"), this, &TVRTQ_MAIN::PM_AutoStartClick);
  PM_AutoStart->setObjectName(QStringLiteral("PM_AutoStart"));
  PM_AutoStart->setCheckable(true);
  PM_AutoRepeat = PM_Option->addAction(QStringLiteral("AutoRepeat"), this, &TVRTQ_MAIN::PM_AutoRepeatClick);
  PM_AutoRepeat->setObjectName(QStringLiteral("PM_AutoRepeat"));
  PM_AutoRepeat->setCheckable(true);
}

// Creates a named menu item with an optional shortcut and tick, wired to one handler of this
// window.
QAction* TVRTQ_MAIN::AddItem(QMenu* menu, const char* name, const QString& text,
                             void (TVRTQ_MAIN::*slot)(), const QKeySequence& shortcut,
                             bool checkable) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(shortcut);
  a->setCheckable(checkable);
  // A checkable item has its new tick when the handler runs.
  connect(a, &QAction::triggered, this, slot);
  return a;
}

// Builds the File, View, Option and Help menus; the actions kept in members are read back by
// CurrentMainSettings.
void TVRTQ_MAIN::CreateMenu() {
  QMenu* file = menuBar()->addMenu(texts::menu::kFile());
  file->setObjectName(QStringLiteral("S_File"));
  AddItem(file, "S_FileOpen", texts::menu::kFileOpen(), &TVRTQ_MAIN::S_FileOpenClick,
          QKeySequence(Qt::CTRL | Qt::Key_O));
  AddItem(file, "S_OpenURL", texts::menu::kOpenUrl(), &TVRTQ_MAIN::S_OpenURLClick,
          QKeySequence(Qt::CTRL | Qt::Key_U));
  AddItem(file, "S_Property", texts::menu::kProperty(), &TVRTQ_MAIN::S_PropertyClick);
  AddItem(file, "S_FileClose", texts::menu::kFileClose(), &TVRTQ_MAIN::S_FileCloseClick);
  file->addSeparator();
  AddItem(file, "S_Exit", texts::menu::kExit(), &TVRTQ_MAIN::S_ExitClick);

  QMenu* view = menuBar()->addMenu(texts::menu::kView());
  view->setObjectName(QStringLiteral("S_View"));
  S_AlwaysOnTop = AddItem(view, "S_AlwaysOnTop", texts::menu::kAlwaysOnTop(),
                          &TVRTQ_MAIN::S_AlwaysOnTopClick, QKeySequence(Qt::CTRL | Qt::Key_T), true);
  // Where windows cannot be placed, the item stays disabled and explains why in its tool tip.
  if (!WindowPlacementAllowed()) {
    S_AlwaysOnTop->setEnabled(false);
    S_AlwaysOnTop->setToolTip(Tr("Waylandではウインドウを常に最前面に置けません"));
    view->setToolTipsVisible(true);
  }
  S_HideControl = AddItem(view, "S_HideControl", texts::menu::kHideControl(),
                          &TVRTQ_MAIN::S_HideControlClick, QKeySequence(Qt::CTRL | Qt::Key_H), true);
  S_PlayList = AddItem(view, "S_PlayList", texts::menu::kPlayList(),
                       &TVRTQ_MAIN::S_PlayListClick, QKeySequence(Qt::CTRL | Qt::Key_P), true);
  S_Seek = AddItem(view, "S_Seek", texts::menu::kSeek(), &TVRTQ_MAIN::S_SeekClick,
                   QKeySequence(Qt::CTRL | Qt::Key_Z), true);
  QMenu* trans = view->addMenu(texts::menu::kTrans());
  trans->setObjectName(QStringLiteral("S_Trans"));
  // The four levels are plain checkable items with no action group; ChooseTranslucency ticks
  // exactly one of them by hand.
  S_TransOff = AddItem(trans, "S_TransOff", texts::menu::kTransOff(), &TVRTQ_MAIN::S_TransOffClick, {}, true);
  S_Trans25 = AddItem(trans, "S_Trans25", texts::menu::kTrans25, &TVRTQ_MAIN::S_Trans25Click, {}, true);
  S_Trans50 = AddItem(trans, "S_Trans50", texts::menu::kTrans50, &TVRTQ_MAIN::S_Trans50Click, {}, true);
  S_Trans75 = AddItem(trans, "S_Trans75", texts::menu::kTrans75, &TVRTQ_MAIN::S_Trans75Click, {}, true);
  // Off starts ticked; ChooseTranslucency takes over from here.
  S_TransOff->setChecked(true);
  trans->addSeparator();
  S_TransMain = AddItem(trans, "S_TransMain", texts::menu::kTransMain(),
                        &TVRTQ_MAIN::S_TransMainClick, {}, true);
  QMenu* hint = view->addMenu(texts::menu::kHint());
  hint->setObjectName(QStringLiteral("S_Hint"));
  S_HintShow = AddItem(hint, "S_HintShow", texts::menu::kHintShow(), &TVRTQ_MAIN::S_HintShowClick, {}, true);
  hint->addSeparator();
  // ApplyHintStyle keeps exactly one of Normal and Ex ticked.
  S_HintNormal = AddItem(hint, "S_HintNormal", texts::menu::kHintNormal(),
                         &TVRTQ_MAIN::S_HintNormalClick, {}, true);
  AddItem(hint, "S_HintNormalFontColor", texts::menu::kFontColor(), &TVRTQ_MAIN::S_HintNormalFontColorClick);
  AddItem(hint, "S_HintNormalBGColor", texts::menu::kBGColor(), &TVRTQ_MAIN::S_HintNormalBGColorClick);
  hint->addSeparator();
  S_HintEx = AddItem(hint, "S_HintEx", texts::menu::kHintEx(), &TVRTQ_MAIN::S_HintExClick, {}, true);
  AddItem(hint, "S_HintExFontColor", texts::menu::kFontColor(), &TVRTQ_MAIN::S_HintExFontColorClick);
  AddItem(hint, "S_HintExShadowColor", texts::menu::kShadowColor(), &TVRTQ_MAIN::S_HintExShadowColorClick);
  view->addSeparator();
  AddItem(view, "S_CopyDetail", texts::menu::kCopyDetail(), &TVRTQ_MAIN::S_CopyDetailClick,
          QKeySequence(Qt::CTRL | Qt::Key_C));

  QMenu* option = menuBar()->addMenu(texts::menu::kOption());
  option->setObjectName(QStringLiteral("S_Option"));
  // These only keep their tick; the places that use the options read it.
  for (auto [name, text, item] :
       {std::tuple{"S_Resume", texts::menu::kResume(), &S_Resume},
        std::tuple{"S_CheckExt", texts::menu::kCheckExt(), &S_CheckExt},
        std::tuple{"S_Exec", texts::menu::kExec(), &S_Exec},
        std::tuple{"S_AddReadOnly", texts::menu::kAddReadOnly(), &S_AddReadOnly},
        std::tuple{"S_NoTaskTray", texts::menu::kNoTaskTray(), &S_NoTaskTray},
        std::tuple{"S_NoTaskTrayPopup", texts::menu::kNoTaskTrayPopup(), &S_NoTaskTrayPopup},
        std::tuple{"S_WATrack", texts::kMenuWatrack(), &S_WATrack},
        std::tuple{"S_MSN", texts::kMenuMsn(), &S_MSN},
        std::tuple{"S_Skype", texts::kMenuSkype(), &S_Skype}}) {
    *item = option->addAction(text);
    (*item)->setObjectName(QString::fromLatin1(name));
    (*item)->setCheckable(true);
  }

  option->addSeparator();
  S_StopScreenSaver = AddItem(option, "S_StopScreenSaver", texts::menu::kStopScreenSaver(),
                              &TVRTQ_MAIN::S_StopScreenSaverClick, {}, true);
  AddItem(option, "S_SeekLeftRight", texts::menu::kSeekLeftRight(), &TVRTQ_MAIN::S_SeekLeftRightClick);
  // Added without a handler: Osd reads the tick each time it would show a text.
  S_Osd = option->addAction(texts::menu::kOsd());
  S_Osd->setObjectName(QStringLiteral("S_Osd"));
  S_Osd->setCheckable(true);
  S_Osd->setChecked(true);
  S_HardwareDecoding = AddItem(option, "S_HardwareDecoding", texts::menu::kHardwareDecoding(),
                               &TVRTQ_MAIN::S_HardwareDecodingClick, {}, true);
  option->addSeparator();
  AddItem(option, "S_Kanren", texts::menu::kKanren(), &TVRTQ_MAIN::S_KanrenClick);

  CreateTrackMenus(option->menuAction());

  QMenu* help = menuBar()->addMenu(texts::menu::kHelp());
  help->setObjectName(QStringLiteral("S_Help"));
  AddItem(help, "S_Version", texts::menu::kVersion(), &TVRTQ_MAIN::S_VersionClick);
  help->addSeparator();
  AddItem(help, "S_Readme", texts::menu::kReadme(), &TVRTQ_MAIN::S_ReadmeClick);
  AddItem(help, "S_History", texts::menu::kHistory(), &TVRTQ_MAIN::S_HistoryClick);
  AddItem(help, "S_Format", texts::menu::kFormat(), &TVRTQ_MAIN::S_FormatClick);
  AddItem(help, "S_Keys", texts::menu::kKeys(), &TVRTQ_MAIN::S_KeysClick);
}

// ---- Start-up and shutdown ----

void TVRTQ_MAIN::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!firstShow_) return;
  firstShow_ = false;
  // After the show has been processed, so that message boxes have an owner on
  // screen and the video surface has its context.
  QTimer::singleShot(0, this, &TVRTQ_MAIN::FormFirstShow);
}

// Runs once, queued from the first show. The window only closes, without saving, when the library
// cannot be bound.
void TVRTQ_MAIN::FormFirstShow() {
  // A close that came before this queued call leaves nothing to start.
  if (closing_) return;
  // Bind returns an error text on failure; fatalStart_ then makes closeEvent skip saving.
  const QString error = binding_.Bind(options_.libraries, options_.programDir);
  if (!error.isEmpty()) {
    ShowError(this, error, texts::kError());
    fatalStart_ = true;
    close();
    return;
  }
  // From Begin to End, closeEvent asks startupGuard_.Defer and ignores the close; when End returns
  // true, the window closes at the end of this method.
  startupGuard_.Begin();
  // The file must be loaded before ReadMainSettings and the playlist and seek windows read from
  // settings_.ini().
  settings_.Load();
  const MainSettings s = ReadMainSettings(settings_.ini());
  ApplyMainSettings(s);
  // Each start-up message of the now-playing session is shown without blocking the rest of the
  // start.
  for (const DesktopMessage& m :
       nowPlaying_.Start(s.waTrack, s.msn, s.skype, TagPluginCandidates(options_.programDir)))
    ShowErrorLater(this, m.text, m.caption);
  // The tags are kept with their path, so UpdateTrackNames uses them only while that same file
  // plays.
  connect(&nowPlaying_, &NowPlayingSession::TagsRead, this, [this](const QString& path, const TagValues& v) {
    tagsPath_ = path;
    tags_ = v;
    UpdateTrackNames();
  });
  ConnectMpris();
  urlHistory_ = ReadUrlHistory(settings_.ini());

  // The previous and next buttons' own images, when the program has them.
  for (auto [button, file] : {std::pair{B_Prev, "IMG/button_prev.bmp"}, std::pair{B_Next, "IMG/button_next.bmp"}}) {
    const QPixmap image(QDir(options_.programDir).filePath(QLatin1String(file)));
    if (image.isNull()) continue;
    button->setText(QString());
    button->setIcon(image);
    button->setIconSize(image.size());
  }
  // Created after ApplyMainSettings: the playlist reads S_CheckExt and transLevel_, and the seek
  // window reads step_, which were set there.
  CreatePlayList(s.playList);
  CreateSeek(s.seek);

  // A path handed over by a second process opens here and brings this window forward.
  instance_ = new InstanceServer(
      [this](const QString& path) {
        Open(path);
        // The user asked for this file: the window comes to the front.
        BringToFront();
      },
      this);
  // A second process checks only for "VRTQ_NoMultiRun" (see main), so with S_Exec ticked this
  // instance listens under "VRTQ" and a new one runs on its own.
  instance_->Listen(s.exec ? QStringLiteral("VRTQ") : QStringLiteral("VRTQ_NoMultiRun"));

  // Sized before any file opens, so the window starts at its empty layout.
  Layout();
  // With [a, b, c] the first file opens; once its analysis is back the batch becomes [a', b, c],
  // with a' the path the extension check settled on.
  if (options_.arguments.size() >= 2) {
    // Every argument goes to the playlist as one batch; the first plays too,
    // under the name the extension correction gave it.
    Open(options_.arguments.first(), [this](const OpenAnalysis& a) {
      QStringList batch = options_.arguments;
      // A list named first went to the playlist through Open already.
      if (a.playlist) batch.removeFirst();
      else batch.first() = a.path;
      PlayList->AddBatch(batch);
      // trigger ticks the item and runs S_PlayListClick, which shows the list.
      if (!PlayList->isVisible()) S_PlayList->trigger();
    });
  } else if (options_.arguments.isEmpty()) {
    // Resume: AutoStart is held off during the open so the file does not start before the stored
    // position is set. FinishOpen runs the callback on a failed open too, so AutoStart is restored
    // either way.
    if (S_Resume->isChecked() && !s.resumeFileName.isEmpty()) {
      const bool autoStart = WMP64->AutoStart();
      const int pos = s.resumePos;
      const bool play = s.resumeState == MediaPlayerControl::kPlaying;
      WMP64->SetAutoStart(false);
      const bool paused = s.resumeState == MediaPlayerControl::kPaused;
      Open(s.resumeFileName, [this, autoStart, pos, play, paused](const OpenAnalysis&) {
        WMP64->SetCurrentPosition(pos);
        if (play) WMP64->Play();
        else if (paused) WMP64->Pause();  // paused where it was, and said so
        WMP64->SetAutoStart(autoStart);
      });
    }
  } else {
    Open(options_.arguments.first());
  }
  // Set once the opens are queued, not when they finish; key handling, minimising into the tray
  // and saving wait for it.
  started_ = true;
  // The keys start with the window.
  B_Dummy->setFocus();
  idleTimer_->start();
  settingsTimer_->start();
  if (startupGuard_.End()) close();
}

// Copies a MainSettings into the widgets, the engine and the members; FormFirstShow calls it once,
// before the playlist and seek windows exist.
void TVRTQ_MAIN::ApplyMainSettings(const MainSettings& s) {
  // Keeps every stored field, including those this window never shows, for CurrentMainSettings to
  // start from.
  carried_ = s;
  defaultSize_ = {s.wmpDefaultWidth, s.wmpDefaultHeight};
  SC_Rate->setMaximum(s.wmpRateMax);
  // Moves a stored place that lies on no monitor back onto one.
  PlaceClient(OnSomeMonitor(QPoint(s.mainX, s.mainY)));
  // Toggle options start unticked; running the toggle once switches them on.
  if (s.autoStart) PM_AutoStart->trigger();
  if (s.autoRepeat) PM_AutoRepeat->trigger();
  // Volume is stored as a percent and converted to a bar position.
  SC_Volume->setValue(VolumeBarFromPercent(s.volume));
  // trigger also runs the handler that sets the window flag; setChecked leaves the item unticked
  // where it is disabled.
  if (s.alwaysOnTop && S_AlwaysOnTop->isEnabled()) S_AlwaysOnTop->trigger();
  S_AlwaysOnTop->setChecked(s.alwaysOnTop && S_AlwaysOnTop->isEnabled());
  if (s.hideControl) S_HideControl->trigger();
  // Index 0 and 1 are the normal hint's font and background, 2 and 3 the Ex hint's font and
  // shadow; ApplyHintStyle and the colour items use the same order.
  hintColors_[0] = s.hintFontColor;
  hintColors_[1] = s.hintBGColor;
  hintColors_[2] = s.hintExFontColor;
  hintColors_[3] = s.hintExShadowColor;
  // The style is applied before hints are switched on, so the first hint already has it.
  ApplyHintStyle(s.hintStyle);
  if (s.hint) S_HintShow->trigger();
  S_Resume->setChecked(s.resume);
  S_CheckExt->setChecked(s.checkExt);
  S_Exec->setChecked(s.exec);
  S_AddReadOnly->setChecked(s.addReadOnly);
  S_NoTaskTray->setChecked(s.noTaskTray);
  S_NoTaskTrayPopup->setChecked(s.noTaskTrayPopup);
  S_WATrack->setChecked(s.waTrack);
  S_MSN->setChecked(s.msn);
  S_Skype->setChecked(s.skype);
  if (s.stopScreenSaver) S_StopScreenSaver->trigger();
  // The one seek step shared by WMP64, the arrow keys, the seek window and the playlist's rewind
  // and fast forward.
  step_ = s.seekLeftRight;
  WMP64->SetSeekStep(step_);
  openDir_ = s.dir;
  S_TransMain->setChecked(s.transMain);
  S_Osd->setChecked(s.osd);
  S_HardwareDecoding->setChecked(s.hardwareDecoding);
  audioLanguages_ = s.audioLanguages;
  subtitleLanguages_ = s.subtitleLanguages;
  WMP64->engineClient()->SetPreferredLanguages(audioLanguages_, subtitleLanguages_);
  WMP64->engineClient()->SetSubtitlesVisible(s.subtitlesVisible);
  WMP64->engineClient()->SetHardwareDecoding(s.hardwareDecoding);
  // Only levels 1 to 3 are applied; 0 keeps the Off tick set in CreateMenu.
  if (s.transWindow >= 1 && s.transWindow <= 3) ChooseTranslucency(s.transWindow);
}

// Reads the widgets back into a MainSettings; fields not set here keep what carried_ held.
MainSettings TVRTQ_MAIN::CurrentMainSettings() const {
  MainSettings s = carried_;
  // Wayland tells no window its place: the stored one stays for X11.
  if (WindowPlacementAllowed()) {
    const QPoint at = NormalPosition();
    s.mainX = at.x();
    s.mainY = at.y();
  }
  // The ticks are read as they stand; the handlers already acted on them.
  s.autoStart = PM_AutoStart->isChecked();
  s.autoRepeat = PM_AutoRepeat->isChecked();
  // The bar position back to the stored percent.
  s.volume = PercentFromVolumeBar(SC_Volume->value());
  // Kept as stored where it cannot be had.
  s.alwaysOnTop = S_AlwaysOnTop->isEnabled() ? S_AlwaysOnTop->isChecked() : carried_.alwaysOnTop;
  s.hideControl = S_HideControl->isChecked();
  s.transWindow = transLevel_;
  s.transMain = S_TransMain->isChecked();
  s.hint = S_HintShow->isChecked();
  s.hintFontColor = hintColors_[0];
  s.hintBGColor = hintColors_[1];
  s.hintExFontColor = hintColors_[2];
  s.hintExShadowColor = hintColors_[3];
  // Only the two style codes are stored, taken from which item is ticked.
  s.hintStyle = S_HintEx->isChecked() ? kHintStyleTranslucent : kHintStyleNormal;
  s.resume = S_Resume->isChecked();
  s.checkExt = S_CheckExt->isChecked();
  s.exec = S_Exec->isChecked();
  s.addReadOnly = S_AddReadOnly->isChecked();
  s.noTaskTray = S_NoTaskTray->isChecked();
  s.noTaskTrayPopup = S_NoTaskTrayPopup->isChecked();
  s.waTrack = S_WATrack->isChecked();
  s.msn = S_MSN->isChecked();
  s.skype = S_Skype->isChecked();
  s.stopScreenSaver = S_StopScreenSaver->isChecked();
  s.seekLeftRight = step_;
  s.dir = openDir_;
  s.osd = S_Osd->isChecked();
  s.hardwareDecoding = S_HardwareDecoding->isChecked();
  s.audioLanguages = audioLanguages_;
  s.subtitleLanguages = subtitleLanguages_;
  // Without an engine, subtitles are stored as shown.
  s.subtitlesVisible = WMP64->engineClient() ? WMP64->engineClient()->subtitlesVisible() : true;
  // The playlist and seek windows are absent before FormFirstShow creates them; their stored
  // visibility is then kept.
  if (PlayList) s.playList = PlayList->isVisible();
  if (Seek) s.seek = Seek->isVisible();
  return s;
}

void TVRTQ_MAIN::closeEvent(QCloseEvent* event) {
  // During FormFirstShow the close is ignored here and made once start-up ends.
  if (startupGuard_.Defer()) {
    event->ignore();
    return;
  }
  // Before the start-up has read the settings there is nothing to save, and
  // saving would put defaults over what was never read.
  if (fatalStart_ || closing_ || !started_) {
    // Marks the window closing so a later close takes this path again, and queued open results and
    // hand-overs are dropped.
    closing_ = true;
    event->accept();
    return;
  }
  closing_ = true;
  idleTimer_->stop();
  settingsTimer_->stop();
  // An analysis under way uses the library and the session; its answer is
  // dropped once it is back.
  openPool_.clear();
  // Blocks until a running analysis has returned; its queued answer then finds closing_ set and is
  // dropped in Open.
  openPool_.waitForDone();
  // Taken first: leaving full screen settles the window only later.
  MainSettings s = CurrentMainSettings();
  // Leaving full screen comes after the settings were taken, so the stored place is the windowed
  // one.
  if (WMP64->DisplaySize() == MediaPlayerControl::kFullScreen)
    WMP64->SetDisplaySize(MediaPlayerControl::kDefaultSize);
  // The resume fields are written only with Resume ticked; otherwise they are cleared.
  if (S_Resume->isChecked()) {
    s.resumeFileName = WMP64->FileName();
    s.resumeState = WMP64->PlayState();
    // The position is kept in whole seconds: 83.9 s is stored as 83.
    s.resumePos = static_cast<int>(WMP64->CurrentPosition());
  } else {
    s.resumeFileName.clear();
    s.resumeState = 0;
    s.resumePos = 0;
  }
  // Stops the file before the sessions that follow it are shut down.
  Close();
  nowPlaying_.Shutdown();
  mpris_.Unregister();
  // The list is kept even when the settings file cannot be written; a batch
  // still running stops here, and what it analysed is listed.
  PlayList->SaveList();
  // Only our own inhibition goes; the user's screen saver settings stay theirs.
  screenSaver_.Release();
  // Written unconditionally, unlike the periodic saves.
  StoreSettings(s, false);
  session_.TakeBackMarks();
  // PlayList and Seek are used unchecked: started_ is set only after FormFirstShow created them.
  PlayList->close();
  Seek->hide();
  if (tray_) tray_->hide();
  if (instance_) instance_->Close();
  event->accept();
}

// The keys this window owns in the settings file: the main settings, the playlist's and the seek
// window's. SaveSettingsIfChanged renders the same keys in memory to compare.
void TVRTQ_MAIN::WriteOwnKeys(IniFile& ini, const MainSettings& s) const {
  WriteMainSettings(ini, s);
  PlayList->WriteSettings(ini);
  Seek->Save(ini);
}

// UpdateIfChanged writes only when the file would change; Update always writes.
void TVRTQ_MAIN::StoreSettings(const MainSettings& s, bool onlyIfChanged) {
  auto edit = [this, &s](IniFile& ini) { WriteOwnKeys(ini, s); };
  if (onlyIfChanged) settings_.UpdateIfChanged(edit);
  else settings_.Update(edit);
}

void TVRTQ_MAIN::SaveSettingsIfChanged() {
  // Full screen and its way back keep the place from before; a window in
  // between would store the screen's corner.
  if (!started_ || closing_ || fatalStart_ || restoreTo_) return;
  // Our own keys, rendered in memory: the file is read and compared only
  // when they differ from the last pass, not every two seconds.
  const MainSettings s = CurrentMainSettings();
  // Rendered into an empty IniFile, so only this window's keys are compared.
  IniFile ours;
  WriteOwnKeys(ours, s);
  QByteArray now = ours.ToBytes();
  // No change since the last pass: the file is neither read nor written.
  if (now == lastSettings_) return;
  lastSettings_ = std::move(now);
  StoreSettings(s, true);
}

// ---- Files ----

void TVRTQ_MAIN::Open(const QString& path, std::function<void(const OpenAnalysis&)> then) {
  // A file chosen in a dialog that outlived the close (a signal ended the run)
  // would otherwise start playing after the settings were written.
  if (closing_ || path.isEmpty()) return;
  // Stops the current file and bumps openSerial_, so an analysis still under way is dropped when
  // it returns.
  Close();
  ResetRepeat();
  // The tick is read here on the GUI thread and carried to the worker as a value.
  const bool checking = S_CheckExt->isChecked();
  setWindowTitle(texts::kChecking);
  // The number this open must still hold when its analysis returns.
  const quint64 serial = ++openSerial_;
  // The file is read on a worker: a slow or hung mount must not freeze the
  // window. Only the latest open goes on when its analysis is back.
  opening_.fetch_add(1);
  // The pool has one thread, so analyses run one after another in the order asked.
  openPool_.start([this, serial, path, checking, then = std::move(then)] {
    // Runs on the worker; session_ is the only state it touches, and closeEvent waits for it
    // before shutting down.
    OpenAnalysis a = session_.Analyse(path, checking);
    // The result is queued back to the GUI thread, where every widget is touched.
    QMetaObject::invokeMethod(this, [this, serial, a = std::move(a), then] {
      // Open(a) holds serial 5 and Open(b) serial 6: a's answer then finds 6 and is dropped, and
      // so is any answer after a Close or while closing.
      if (serial == openSerial_ && !closing_) FinishOpen(a, then);
      opening_.fetch_sub(1);
      // Emitted once every queued open has come back, dropped ones included.
      if (opening_.load() == 0) emit OpenSettled();
    }, Qt::QueuedConnection);
  });
}

// Three outcomes: a problem clears the window and reports it, a list file goes to the playlist,
// and a media file goes to WMP64. The callback runs in all three.
void TVRTQ_MAIN::FinishOpen(const OpenAnalysis& a, const std::function<void(const OpenAnalysis&)>& then) {
  if (!a.problem.isEmpty()) {
    // Nothing of the previous file stays: caption, hint and picture go.
    setWindowTitle(titleCopy_);
    analysisHint_.clear();
    setToolTip(QString());
    // The analysis name is used when there is one, else the path as shown to the user.
    ShowErrorLater(this, texts::CannotOpen(a.name.isEmpty() ? DisplayPath(a.path) : a.name, a.problem),
                   texts::kPlayerError());
    if (then) then(a);
    return;
  }
  // A list file plays nothing; PlaylistFileOpened adds it to the playlist and shows the list.
  if (a.playlist) {
    setWindowTitle(titleCopy_);
    emit PlaylistFileOpened(a.path, a.formatId);
    if (then) then(a);
    return;
  }
  const QString& current = a.path;
  setWindowTitle(a.name);
  analysisHint_ = a.hint;
  // Rebuilds the tool tip from the new hint and the current render path.
  UpdateHint();
  appTitle_ = a.name;
  // The tray message appears only while the window is hidden and popups are allowed; its text is
  // the hint after the first CRLF, so "name\r\nrest" shows "rest".
  if (tray_) {
    tray_->setToolTip(a.name);
    if (!S_NoTaskTrayPopup->isChecked() && !isVisible())
      tray_->showMessage(a.name, a.hint.section(QStringLiteral("\r\n"), 1), QSystemTrayIcon::Information);
  }
  // Marks the file read-only when that option is ticked.
  if (S_AddReadOnly->isChecked()) session_.MarkReadOnly(current);
  // The bar's rate is applied again for the new file.
  WMP64->SetFileName(current);
  WMP64->SetRate(RateFromPosition(SC_Rate->value()));
  nowPlaying_.Opened(current);
  // Tells MPRIS of the file under its path-derived names until tags arrive.
  AnnounceTrack(current);
  if (then) then(a);
}

// Drops any pending open and unloads the current file, clearing its caption, hint, tags and MPRIS
// track.
void TVRTQ_MAIN::Close() {
  // An open still being analysed is dropped too.
  ++openSerial_;
  // The "Checking" caption goes even when nothing plays, since its open was just dropped.
  if (windowTitle() == texts::kChecking) setWindowTitle(titleCopy_);
  // With no file there is nothing more to clear.
  if (WMP64->FileName().isEmpty()) return;
  WMP64->SetFileName(QString());
  analysisHint_.clear();
  setToolTip(QString());
  setWindowTitle(titleCopy_);
  nowPlaying_.Closed();
  tags_ = {};
  tagsPath_.clear();
  mpris_.ClearTrack();
  mpris_.SetStatus(MprisService::Status::Stopped);
}

void TVRTQ_MAIN::S_FileOpenClick() {
  const QString path = QFileDialog::getOpenFileName(this, texts::kOpenDialogTitle(), openDir_,
                                                    texts::kOpenDialogFilter(), nullptr,
                                                    QFileDialog::HideNameFilterDetails);
  if (path.isEmpty()) return;
  // The next open dialog starts in this file's folder.
  openDir_ = QFileInfo(path).absolutePath();
  Open(path);
}

void TVRTQ_MAIN::S_FileCloseClick() { Close(); }

void TVRTQ_MAIN::S_ExitClick() { close(); }

// The tool tip is the analysis hint plus how the picture is made and the current chapter; without
// a hint the tip is empty.
void TVRTQ_MAIN::UpdateHint() {
  if (analysisHint_.isEmpty()) {
    setToolTip(QString());
    return;
  }
  // How the picture comes about, after the analysis: drawn with OpenGL or in
  // software, decoded by the graphics hardware or not.
  const QString path = WMP64->RenderPath();
  const QString decoder = WMP64->engineClient() ? WMP64->engineClient()->hardwareDecoder() : QString();
  QString how;
  // Any render path other than "OpenGL" reads as software, and so does an empty hardware decoder
  // name.
  if (!path.isEmpty())
    how = (QStringLiteral("\r\n\r\n") + Tr("[描画: %1 / デコード: %2]"))
              .arg(path == QLatin1String("OpenGL") ? path : Tr("ソフトウェア"),
                   decoder.isEmpty() ? Tr("ソフトウェア") : decoder);
  // The chapter line is added only while a chapter title is known.
  if (!chapterTitle_.isEmpty()) how += QStringLiteral("\r\n") + Tr("[チャプター: %1]").arg(chapterTitle_);
  setToolTip(analysisHint_ + how);
}

void TVRTQ_MAIN::S_HardwareDecodingClick() {
  WMP64->engineClient()->SetHardwareDecoding(S_HardwareDecoding->isChecked());
}

// Copies the analysis hint and the title line with the library version, printed as six digits:
// 1234 becomes "001234".
void TVRTQ_MAIN::S_CopyDetailClick() {
  // The analysis as the library gave it; how it plays is no part of it.
  QString text = QString::asprintf("%s\r\n\r\n%s / DLL %06d %s\r\n", analysisHint_.toUtf8().constData(),
                                   appTitle_.toUtf8().constData(), binding_.version(), "Unicode");
  // Linux programs expect plain line feeds on the clipboard.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QGuiApplication::clipboard()->setText(text);
}

void TVRTQ_MAIN::S_VersionClick() {
  // Off for good, tick included, so that the box is not hidden behind us.
  if (S_AlwaysOnTop->isChecked()) S_AlwaysOnTop->trigger();
  // The title keeps its designed form; here the name and version read apart.
  QString title = texts::kApplicationTitle;
  // Inserts a space only where "Vortaq" at the start is followed directly by a digit.
  title.replace(QRegularExpression(QStringLiteral("^Vortaq(?=\\d)")), QStringLiteral("Vortaq "));
  // The library version is zero-padded to six digits, as in the copied details.
  ShowInformation(this, QStringLiteral("%1\nbuild %2\nlibprobex.so %3")
                            .arg(title, QStringLiteral(VORTAQ_VERSION))
                            .arg(binding_.version(), 6, 10, QLatin1Char('0')),
                  Tr("バージョン情報"));
}

// ---- Layout ----

void TVRTQ_MAIN::Layout() {
  // In full screen resizeEvent sizes the picture instead.
  if (inFullScreen_) return;
  LayoutInput in;
  // A picture needs an open file with at least one known image dimension.
  in.hasPicture = !WMP64->FileName().isEmpty() &&
                  (WMP64->ImageSourceWidth() != 0 || WMP64->ImageSourceHeight() != 0);
  in.imageWidth = WMP64->ImageSourceWidth();
  in.imageHeight = WMP64->ImageSourceHeight();
  // No selection (index -1) counts as the first entry.
  in.choice = static_cast<MovieSize>(std::max(0, CB_MovieSize->currentIndex()));
  std::vector<Box> monitors;
  const QList<QScreen*> screens = QGuiApplication::screens();
  int primary = 0;
  // The monitors' full geometries, with the primary's index for FindMonitor to fall back on.
  for (int i = 0; i < screens.size(); ++i) {
    const QRect g = screens[i]->geometry();
    monitors.push_back({g.x(), g.y(), g.width(), g.height()});
    if (screens[i] == QGuiApplication::primaryScreen()) primary = i;
  }
  // With no monitor found (-1), work stays empty and neither the fit nor the edge check below
  // applies.
  const int index = FindMonitor(monitors, pos().x(), pos().y(), primary);
  QRect work;
  if (index >= 0) {
    in.monitor = monitors[index];
    work = screens[index]->availableGeometry();
  }
  const QSize decoration = Decoration();
  // The largest client size that fits the monitor's working area beside the frame and menu; full
  // screen needs no fit.
  if (!work.isEmpty() && in.choice != MovieSize::kFullScreen)
    in.fit = {work.width() - decoration.width(), work.height() - decoration.height()};
  in.controlLeft = WMP64->x();
  in.controlTop = WMP64->y();
  in.gbTop = GB->y();
  in.gbWidth = GB->width();
  in.gbHeight = GB->height();
  in.hideControls = S_HideControl->isChecked();
  in.defaultSize = defaultSize_;
  // Remembered so that leaving full screen goes back to this size.
  if (in.choice != MovieSize::kFullScreen) windowedChoice_ = in.choice;
  LayoutResult r = ComputeLayout(in);
  // Without the controls a small picture would cut the menu bar down to "»":
  // the control takes the menu's width, the picture centred in it.
  const int menuWidth = menuBar()->sizeHint().width();
  // With controls hidden, a menu 300 pixels wide and a client 200 wide, both the control and the
  // client grow by 100.
  if (in.hideControls && in.choice != MovieSize::kFullScreen && r.client.width < menuWidth) {
    r.control.width += menuWidth - r.client.width;
    r.client.width = menuWidth;
  }
  GB->move(r.gbLeft, GB->y());
  body_->setFixedSize(r.client.width, r.client.height);
  // The picture is hidden while resized, and B_Dummy goes back below it, where it holds the focus
  // unseen.
  B_Dummy->hide();
  WMP64->hide();
  WMP64->resize(r.control.width, r.control.height);
  WMP64->show();
  B_Dummy->show();
  B_Dummy->lower();
  // Keys go back to the window, unless the playlist's list has them.
  if (!PlayList || !PlayList->view()->hasFocus()) B_Dummy->setFocus();
  if (in.hasPicture && in.choice == MovieSize::kFullScreen) {
    // Leaving full screen comes back here, not to the monitor's corner.
    if (!inFullScreen_) beforeFullScreen_ = QRect(NormalPosition(), geometry().size());
    // Tells EnterFullScreen that the place before full screen is already recorded, since the
    // window is about to move to the monitor's corner.
    keepBeforeFullScreen_ = true;
    PlaceClient(QPoint(in.monitor.left, in.monitor.top));
    // The list shows the size that leaving full screen goes back to.
    SelectMovieSize(windowedChoice_);
    // Stops WMP64DisplaySizeChange and ApplicationIdle from laying out full screen a second time.
    fullScreenLaidOut_ = true;
    // The control's change comes back through WMP64DisplaySizeChange, which calls EnterFullScreen.
    WMP64->SetDisplaySize(MediaPlayerControl::kFullScreen);
    return;
  }
  // A window grown past the working area's right or bottom edge moves back in.
  if (!work.isEmpty() && isVisible() && !restoreTo_ && !isFullScreen()) {
    const QSize outer(r.client.width + decoration.width(), r.client.height + decoration.height());
    const QRect frame = frameGeometry();
    QPoint at = frame.topLeft();
    // Work area left 0 and width 1920, window 800 wide at x 1500: x becomes min(1500, 1120) =
    // 1120; a window wider than the area is kept at the left edge.
    at.setX(std::max(work.left(), std::min(at.x(), work.left() + work.width() - outer.width())));
    at.setY(std::max(work.top(), std::min(at.y(), work.top() + work.height() - outer.height())));
    // The frame's offset is applied to the client corner, because PlaceClient places the client
    // area.
    if (at != frame.topLeft()) PlaceClient(geometry().topLeft() + (at - frame.topLeft()));
  }
}

// Before the window manager has framed the window, frame and client are equal and only the menu
// height counts.
QSize TVRTQ_MAIN::Decoration() const {
  // The frame's share once the window manager has framed us; the menu bar is
  // outside the body either way.
  const QRect frame = frameGeometry(), client = geometry();
  const int menu = menuBar()->isVisible() ? menuBar()->sizeHint().height() : 0;
  return {frame.width() - client.width(), frame.height() - client.height() + menu};
}

void TVRTQ_MAIN::PlaceClient(const QPoint& at) {
  // The client area's place, the same geometry that is saved: a window
  // manager's frame never shifts it between runs.
  setGeometry(QRect(at, geometry().size()));
}

// The windowed place: the one saved before full screen, the one being restored to, or the current
// corner.
QPoint TVRTQ_MAIN::NormalPosition() const {
  if (inFullScreen_) return beforeFullScreen_.topLeft();
  return restoreTo_ ? *restoreTo_ : geometry().topLeft();
}

// A place on a monitor's working area stays as it is; otherwise it is pulled onto the monitor
// FindMonitor chooses.
QPoint TVRTQ_MAIN::OnSomeMonitor(const QPoint& at) const {
  const QList<QScreen*> screens = QGuiApplication::screens();
  std::vector<Box> work;
  int primary = 0;
  for (int i = 0; i < screens.size(); ++i) {
    const QRect g = screens[i]->availableGeometry();
    work.push_back({g.x(), g.y(), g.width(), g.height()});
    if (screens[i] == QGuiApplication::primaryScreen()) primary = i;
  }
  for (const Box& m : work)
    if (m.left <= at.x() && at.x() < m.left + m.width && m.top <= at.y() && at.y() < m.top + m.height)
      return at;  // where the user left it
  const int index = FindMonitor(work, at.x(), at.y(), primary);
  if (index < 0) return at;
  // The title bar must be reachable: the client corner low enough for the
  // frame above it, and at least 48 pixels inside.
  const Box& m = work[index];
  const int margin = 48;
  // Before the window is framed the difference is 0, so at least 32 pixels are kept for the title
  // bar.
  const int title = std::max(geometry().y() - frameGeometry().y(), 32);
  QPoint p = at;
  // Work area 0,0,1920,1040 and a stored place (5000, -100): x clamps to 1872 and y to 32.
  p.setX(std::clamp(p.x(), m.left, std::max(m.left, m.left + m.width - margin)));
  p.setY(std::clamp(p.y(), m.top + title, std::max(m.top + title, m.top + m.height - margin)));
  return p;
}

void TVRTQ_MAIN::SelectMovieSize(MovieSize choice) {
  // No change signal, so choosing the entry does not run Layout.
  const QSignalBlocker quiet(CB_MovieSize);
  CB_MovieSize->setCurrentIndex(static_cast<int>(choice));
}

// A size picked from the list lays the window out again.
void TVRTQ_MAIN::CB_MovieSizeChange() { Layout(); }

void TVRTQ_MAIN::WMP64OpenStateChange(int, int newState) {
  // Once a file is open its picture size is known and the layout follows it.
  if (newState == MediaPlayerControl::kOpen) Layout();
}

// Only noted here; ApplicationIdle acts on it on its next pass.
void TVRTQ_MAIN::WMP64EndOfStream(int) { endOfFile_ = true; }

void TVRTQ_MAIN::WMP64Error(const QString& detail, const QString& path) {
  // An address that cannot be opened leaves no window captioned "Streaming".
  if (path == WMP64->FileName() && path == locationText_) Close();
  // Not modal: a hand-over or an end of stream must not wait for the click.
  ShowErrorLater(this, texts::OpenFailed(DisplayPath(QFileInfo(path).fileName()), detail),
                 texts::kPlayerError());
}

// The control reports each change of display size, whether Layout or the control itself asked for
// it.
void TVRTQ_MAIN::WMP64DisplaySizeChange(int size) {
  if (size == MediaPlayerControl::kFullScreen) {
    // Full screen asked for by the control itself: lay out as for the choice.
    if (!fullScreenLaidOut_ && !WMP64->FileName().isEmpty()) {
      // Puts the list on full screen without a signal, then lays out as for that choice.
      SelectMovieSize(MovieSize::kFullScreen);
      Layout();
    }
    // Does nothing when full screen is already on.
    EnterFullScreen();
  } else {
    // The next full screen must be laid out again.
    fullScreenLaidOut_ = false;
    LeaveFullScreen();
    Layout();
  }
}

// Lifts every size limit so the window can cover the monitor, and hides the menu, the control
// group and the control's strip.
void TVRTQ_MAIN::EnterFullScreen() {
  if (inFullScreen_) return;
  // Layout may have recorded the place already, before moving to the monitor's corner; it is kept
  // then.
  if (!keepBeforeFullScreen_) beforeFullScreen_ = QRect(NormalPosition(), geometry().size());
  keepBeforeFullScreen_ = false;
  inFullScreen_ = true;
  menuBar()->hide();
  GB->hide();
  WMP64->SetStripVisible(false);
  // The fixed-size constraint would hold the window at its body's size.
  layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  body_->setMinimumSize(0, 0);
  body_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  showFullScreen();
  // The picture fills the body; resizeEvent keeps it so while the size settles.
  WMP64->setGeometry(body_->rect());
}

// Shows everything EnterFullScreen hid and puts the window back where it was; SettleRestore then
// holds that place.
void TVRTQ_MAIN::LeaveFullScreen() {
  if (!inFullScreen_) return;
  inFullScreen_ = false;
  showNormal();
  menuBar()->show();
  // The control group comes back only if Hide control is not ticked.
  GB->setVisible(!S_HideControl->isChecked());
  WMP64->SetStripVisible(true);
  WMP64->move(0, 0);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // Back exactly where the window was, whatever the window manager restores
  // on its own schedule: placed again until the place holds.
  restoreTo_ = beforeFullScreen_.topLeft();
  PlaceClient(*restoreTo_);
  restoreTries_ = 0;
  // Checked again every 50 ms until the place holds or the tries run out.
  QTimer::singleShot(50, this, &TVRTQ_MAIN::SettleRestore);
}

// restoreTries_ rises on every pass and once more on a pass where the place holds; past 2 on such
// a pass the restore ends. Holding from the first pass, the second pass, at 100 ms, ends it.
void TVRTQ_MAIN::SettleRestore() {
  if (inFullScreen_ || !restoreTo_) return;
  if (geometry().topLeft() == *restoreTo_ && !isFullScreen() && ++restoreTries_ > 2) {
    restoreTo_.reset();
    // Layout's edge check waits for restoreTo_ to clear, so it runs now.
    Layout();
    return;
  }
  if (restoreTries_ > 40) {  // two seconds: leave it to the window manager
    restoreTo_.reset();
    return;
  }
  // A window manager that moved the window away is answered by placing it again.
  if (!isFullScreen() && geometry().topLeft() != *restoreTo_) PlaceClient(*restoreTo_);
  ++restoreTries_;
  QTimer::singleShot(50, this, &TVRTQ_MAIN::SettleRestore);
}

void TVRTQ_MAIN::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Keeps the picture filling the body while the full-screen size settles.
  if (inFullScreen_) WMP64->setGeometry(body_->rect());
}

// ---- Playlist ----

void TVRTQ_MAIN::CreatePlayList(bool show) {
  // The playlist shares the library binding; the destructor deletes it first.
  PlayList = new playlist::TVRTQ_LIST(&binding_, this);
  PlayList->setWindowFlag(Qt::Window);
  PlayList->SetCheckExt(S_CheckExt->isChecked());
  // The list's extension check follows the menu tick from now on.
  connect(S_CheckExt, &QAction::toggled, PlayList, &playlist::TVRTQ_LIST::SetCheckExt);
  PlayList->SetTitleSource([this] { return applicationTitle(); });
  // The playing file is closed before the list renames, moves or deletes it.
  PlayList->SetPlayerHooks([this] { return WMP64->FileName(); }, [this] { Close(); });
  // The list itself lives in vortaq.vrtql beside the settings file.
  PlayList->Load(settings_.ini(), QFileInfo(options_.settingsPath).dir().filePath(QStringLiteral("vortaq.vrtql")),
                 options_.programDir);
  connect(PlayList, &playlist::TVRTQ_LIST::OpenRequested, this, [this](const QString& path) { Open(path); });
  // Play/pause on another entry opens it; on the playing file it toggles.
  connect(PlayList, &playlist::TVRTQ_LIST::PlayPauseRequested, this, [this](const QString& path) {
    if (path != WMP64->FileName()) {
      Open(path);
      return;
    }
    const int state = WMP64->PlayState();
    if (state == MediaPlayerControl::kStopped || state == MediaPlayerControl::kPaused) WMP64->Play();
    else if (state == MediaPlayerControl::kPlaying) WMP64->Pause();
  });
  // Stopping also rewinds to 0, and only acts while playing or paused.
  connect(PlayList, &playlist::TVRTQ_LIST::StopRequested, this, [this] {
    const int state = WMP64->PlayState();
    if (state != MediaPlayerControl::kPlaying && state != MediaPlayerControl::kPaused) return;
    WMP64->Stop();
    WMP64->SetCurrentPosition(0);
  });
  // Rewind stops at 0; fast forward is not clamped here.
  connect(PlayList, &playlist::TVRTQ_LIST::RewindRequested, this,
          [this] { WMP64->SetCurrentPosition(std::max(0.0, WMP64->CurrentPosition() - step_)); });
  connect(PlayList, &playlist::TVRTQ_LIST::FastForwardRequested, this,
          [this] { WMP64->SetCurrentPosition(WMP64->CurrentPosition() + step_); });
  // Closing the list window unticks its menu item.
  connect(PlayList, &playlist::TVRTQ_LIST::Hidden, this, [this] { S_PlayList->setChecked(false); });
  // A list file opened through Open is added to the list, which is shown.
  connect(this, &TVRTQ_MAIN::PlaylistFileOpened, this, [this](const QString& path) {
    PlayList->AddBatch({path});
    if (!PlayList->isVisible()) S_PlayList->trigger();
  });
  // The list follows the translucency level, and starts at the current one.
  connect(this, &TVRTQ_MAIN::TranslucencyChange, PlayList,
          [this](int opacity) { PlayList->setWindowOpacity(opacity / 255.0); });
  PlayList->setWindowOpacity(TranslucencyOpacity(transLevel_) / 255.0);
  // trigger ticks the item and shows the list through S_PlayListClick.
  if (show) S_PlayList->trigger();
}

// Before the playlist exists the tick is taken back.
void TVRTQ_MAIN::S_PlayListClick() {
  if (!PlayList) {
    S_PlayList->setChecked(false);
    return;
  }
  PlayList->setVisible(S_PlayList->isChecked());
  if (PlayList->isVisible()) PlayList->raise();
}

// Previous and next go through the playlist, which opens its entry.
void TVRTQ_MAIN::B_PrevClick() {
  if (PlayList) PlayList->S_PrevClick();
}

void TVRTQ_MAIN::B_NextClick() {
  if (PlayList) PlayList->S_NextClick();
}

// ---- Keys, drops, tray ----

bool TVRTQ_MAIN::FormKeyDown(QKeyEvent* key) {
  // Handles a key press seen by the event filter; true means it was used and goes no further.
  const int k = key->key();
  // The keypad flag is dropped so keypad keys act like their main-keyboard twins.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if ((k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::AltModifier) {
    ToggleFullScreen();
    return true;
  }
  // The mpv family's track, subtitle, chapter and screenshot keys; some of
  // them are shifted characters.
  if (k == Qt::Key_NumberSign) {
    // Cycles the audio track forward.
    WMP64->engineClient()->CycleTrack(MediaTrack::kAudio, false);
    return true;
  }
  // j cycles subtitles forward and J (Shift) backward.
  if (k == Qt::Key_J && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    WMP64->engineClient()->CycleTrack(MediaTrack::kSubtitle, mods == Qt::ShiftModifier);
    return true;
  }
  if (k == Qt::Key_S && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    // The unshifted and shifted S take different screenshot kinds.
    TakeScreenshot(mods == Qt::NoModifier);
    return true;
  }
  if ((k == Qt::Key_PageUp || k == Qt::Key_PageDown) && mods == Qt::ShiftModifier) {
    // Shift with Page Down goes to the next chapter, with Page Up to the previous.
    SeekChapter(k == Qt::Key_PageDown ? 1 : -1);
    return true;
  }
  if ((k == Qt::Key_Left || k == Qt::Key_Right) && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    // Ctrl+Shift with an arrow steps subtitles back or forward.
    WMP64->engineClient()->StepSubtitle(k == Qt::Key_Left ? -1 : 1);
    return true;
  }
  if ((k == Qt::Key_Left || k == Qt::Key_Right) && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
    // They act when released, with the modifiers they were pressed with:
    // letting Ctrl go a hair early must still step 60 s.
    arrowPressMods_ = mods;
    // FormKeyUp uses the saved modifiers while this is set.
    arrowPressed_ = true;
    return true;
  }
  if (mods != Qt::NoModifier) return false;  // menu shortcuts and the like
  switch (k) {
    // F toggles full screen without modifiers; Alt+Enter does the same above.
    case Qt::Key_F: ToggleFullScreen(); return true;
    case Qt::Key_Escape:
      // Escape only leaves full screen; elsewhere it is used up and does nothing.
      if (WMP64->DisplaySize() == MediaPlayerControl::kFullScreen) {
        SelectMovieSize(windowedChoice_);
        WMP64->SetDisplaySize(MediaPlayerControl::kDefaultSize);
      }
      return true;
    case Qt::Key_Space: {
      const int state = WMP64->PlayState();
      if (state == MediaPlayerControl::kStopped || state == MediaPlayerControl::kPaused) WMP64->Play();
      else if (state == MediaPlayerControl::kPlaying) WMP64->Pause();
      return true;
    }
    // The keys do not follow the list order: 2 is x2 and 3 is x0.5.
    case Qt::Key_1: ChooseSizeByKey(MovieSize::kX1); return true;
    case Qt::Key_2: ChooseSizeByKey(MovieSize::kX2); return true;
    case Qt::Key_3: ChooseSizeByKey(MovieSize::kHalf); return true;
    case Qt::Key_4: ChooseSizeByKey(MovieSize::kScreen16); return true;
    case Qt::Key_5: ChooseSizeByKey(MovieSize::kScreen4); return true;
    case Qt::Key_6: ChooseSizeByKey(MovieSize::kScreen2); return true;
    // The keys of the mpv family, where they clash with none of the above.
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
      // One step is 0.1×: from 10 to 11 the OSD reads "Speed 1.1×"; setValue keeps the value in
      // the bar's range, and SC_RateChange applies it.
      SC_Rate->setValue(SC_Rate->value() + (k == Qt::Key_BracketLeft ? -1 : 1));
      Osd(SpeedOsd(SC_Rate->value()));
      return true;
    case Qt::Key_M:
      // Toggles mute in the engine; the bar keeps its position and only the label changes.
      WMP64->engineClient()->SetMute(!WMP64->engineClient()->muted());
      UpdateVolumeLabel();
      Osd(VolumeOsd(SC_Volume->value(), WMP64->engineClient()->muted()));
      return true;
    case Qt::Key_9:
    // 250 positions are 5 % of volume.
    case Qt::Key_0: ChangeVolumeBy(k == Qt::Key_9 ? -250 : 250); return true;
    case Qt::Key_Period: WMP64->engineClient()->FrameStep(1); return true;
    case Qt::Key_Comma: WMP64->engineClient()->FrameStep(-1); return true;
    // Shows or hides subtitles; SetSubtitlesShown also gets the current state.
    case Qt::Key_V: SetSubtitlesShown(!WMP64->engineClient()->subtitlesVisible()); return true;
    case Qt::Key_Z:
    case Qt::Key_X:
      // Each press moves subtitles 0.1 s earlier (Z) or later (X).
      WMP64->engineClient()->AddSubtitleDelay(k == Qt::Key_Z ? -0.1 : 0.1);
      Osd(k == Qt::Key_Z ? Tr("字幕を 100 ms 早く") : Tr("字幕を 100 ms 遅く"));
      return true;
    case Qt::Key_L: StepAbLoop(); return true;
    case Qt::Key_PageUp: B_PrevClick(); return true;
    case Qt::Key_PageDown: B_NextClick(); return true;
    case Qt::Key_Left:
    case Qt::Key_Right: return true;  // they act when released
    default: return false;
  }
}

// Handles a key release: only the arrows act here, stepping by step_ or, with Ctrl, by kLongStep.
bool TVRTQ_MAIN::FormKeyUp(QKeyEvent* key) {
  const int k = key->key();
  Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (k != Qt::Key_Left && k != Qt::Key_Right) return false;
  // The modifiers held at the press decide, not those at the release.
  if (arrowPressed_) {
    mods = arrowPressMods_;
    // Auto-repeat sends a release before each repeated press.
    if (!key->isAutoRepeat()) arrowPressed_ = false;
  }
  // Any other modifier leaves the key to others.
  if (mods != Qt::NoModifier && mods != Qt::ControlModifier) return false;
  const int seconds = mods == Qt::ControlModifier ? kLongStep : step_;
  StepBy(k == Qt::Key_Left ? -seconds : seconds);
  return true;
}

// With no file nothing moves. From 10 s a step of -15 lands on 0; from 95 s of a 100 s file a step
// of +10 lands on 100. An unknown duration (0) leaves the target unclamped.
void TVRTQ_MAIN::StepBy(int seconds) {
  if (WMP64->FileName().isEmpty()) return;
  double target = std::max(0.0, WMP64->CurrentPosition() + seconds);
  // Past the end the engine would end the file and the playlist move on.
  const double duration = WMP64->Duration();
  if (duration > 0 && target > duration) target = duration;
  WMP64->SetCurrentPosition(target);
  Osd(PositionOsd(target, duration));
}

void TVRTQ_MAIN::ChooseSize(MovieSize size) {
  SelectMovieSize(size);
  Layout();
}

// The OSD shows the list's text for the size, e.g. "x2".
void TVRTQ_MAIN::ChooseSizeByKey(MovieSize size) {
  ChooseSize(size);
  Osd(CB_MovieSize->itemText(static_cast<int>(size)));
}

// setValue keeps the bar in -5000 to 0, so the OSD reports the clamped volume.
void TVRTQ_MAIN::ChangeVolumeBy(int step) {
  SC_Volume->setValue(SC_Volume->value() + step);
  Osd(VolumeOsd(SC_Volume->value(), WMP64->engineClient()->muted()));
}

// Texts appear only with OSD ticked and a file open.
void TVRTQ_MAIN::Osd(const QString& text) {
  if (S_Osd->isChecked() && !WMP64->FileName().isEmpty()) WMP64->engineClient()->ShowText(text);
}

// The muted label wins while the engine is muted.
void TVRTQ_MAIN::UpdateVolumeLabel() {
  const MpvEngine* engine = WMP64->engineClient();
  L_Volume->setText(engine && engine->muted() ? MutedVolumeLabel() : VolumeLabel(SC_Volume->value()));
}

// Leaving goes back to the size chosen before full screen.
void TVRTQ_MAIN::ToggleFullScreen() {
  if (WMP64->DisplaySize() == MediaPlayerControl::kFullScreen) {
    SelectMovieSize(windowedChoice_);
    WMP64->SetDisplaySize(MediaPlayerControl::kDefaultSize);
    return;
  }
  ChooseSize(MovieSize::kFullScreen);
}

void TVRTQ_MAIN::dragEnterEvent(QDragEnterEvent* event) {
  // Only drops that carry URLs are accepted.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TVRTQ_MAIN::dropEvent(QDropEvent* event) {
  // The first dropped file plays; the rest of the drop is left alone. A
  // subtitle file goes to the film that plays instead.
  for (const QUrl& url : event->mimeData()->urls()) {
    // Addresses other than local files are skipped.
    if (!url.isLocalFile()) continue;
    // The name's own bytes: QUrl's decoding would lose those that are no UTF-8.
    const QString path =
        PathFromLocal(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    event->acceptProposedAction();
    // A subtitle file is added only while a film is open; otherwise it opens like any file.
    if (IsSubtitleFile(path) && !WMP64->FileName().isEmpty()) AddSubtitleFile(path);
    else Open(path);
    return;
  }
}

// The tray icon is created hidden and shown only while the window hides in the tray; its menu
// shows, hides, steps the playlist and exits.
void TVRTQ_MAIN::CreateTray() {
  tray_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/vortaq.svg")), this);
  tray_->setObjectName(QStringLiteral("Tray"));
  tray_->setToolTip(titleCopy_);
  PM_Tray = new QMenu(this);
  PM_Tray->setObjectName(QStringLiteral("PM_Tray"));
  PM_Tray->addAction(texts::menu::kTrayShowHide(), this, &TVRTQ_MAIN::ToggleFromTray);
  PM_Tray->addSeparator();
  QMenu* list = PM_Tray->addMenu(texts::menu::kTrayPlayList());
  list->addAction(texts::menu::kTrayNext(), this, &TVRTQ_MAIN::B_NextClick);
  list->addAction(texts::menu::kTrayPrev(), this, &TVRTQ_MAIN::B_PrevClick);
  list->addAction(texts::menu::kTrayRandom(), this, [this] {
    if (PlayList) PlayList->S_RandomClick();
  });
  PM_Tray->addSeparator();
  PM_Tray->addAction(texts::menu::kExitTray(), this, &TVRTQ_MAIN::S_ExitClick);
  tray_->setContextMenu(PM_Tray);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // A double click on the icon shows the window again.
    if (reason == QSystemTrayIcon::DoubleClick) ToggleFromTray();
  });
}

// Also false when the tray option is switched off.
bool TVRTQ_MAIN::TrayUsable() const {
  // Without a system tray the window could be hidden with no way back.
  return tray_ && !S_NoTaskTray->isChecked() && QSystemTrayIcon::isSystemTrayAvailable();
}

// Hides the window into the tray, or brings it back and hides the icon.
void TVRTQ_MAIN::ToggleFromTray() {
  if (isVisible()) {
    // Without a usable tray the window stays.
    if (!TrayUsable()) return;
    hide();
    tray_->show();
    return;
  }
  show();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
  tray_->hide();
  // Keys go back to the window once it is shown again.
  WMP64->setFocus();
  B_Dummy->setFocus();
}

// Used for hand-overs and MPRIS raise requests; a window in the tray comes back first.
void TVRTQ_MAIN::BringToFront() {
  if (closing_) return;
  if (!isVisible() && tray_) ToggleFromTray();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

// Minimising sends the window into the tray once start-up is done and a tray is usable.
void TVRTQ_MAIN::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && TrayUsable() && started_ &&
      !closing_) {
    // Into the tray once the minimising is done.
    QTimer::singleShot(0, this, [this] {
      // Checked again, since the state may have changed before this runs.
      if (!isMinimized() || !TrayUsable()) return;
      hide();
      tray_->show();
    });
  }
}

// ---- Magnifier, location, screen saver, step, help ----

void TVRTQ_MAIN::CreateSeek(bool show) {
  // The seek window reads its saved state and starts with the shared step.
  Seek = new TVRTQ_SEEK(this);
  Seek->Load(settings_.ini());
  Seek->SetStep(step_);
  connect(Seek, &TVRTQ_SEEK::SeekRequested, this, [this](double seconds) { WMP64->SetCurrentPosition(seconds); });
  // Steps go through StepBy, so they are clamped and shown like the arrow keys.
  connect(Seek, &TVRTQ_SEEK::StepRequested, this, [this](int direction) { StepBy(direction * step_); });
  connect(Seek, &TVRTQ_SEEK::Hidden, this, [this] { S_Seek->setChecked(false); });
  connect(this, &TVRTQ_MAIN::TranslucencyChange, Seek,
          [this](int opacity) { Seek->setWindowOpacity(opacity / 255.0); });
  Seek->setWindowOpacity(TranslucencyOpacity(transLevel_) / 255.0);
  if (show) S_Seek->trigger();
}

// Before its creation the tick is taken back.
void TVRTQ_MAIN::S_SeekClick() {
  if (!Seek) {
    S_Seek->setChecked(false);
    return;
  }
  if (S_Seek->isChecked()) {
    // The step may have changed since the window was last shown.
    Seek->SetStep(step_);
    Seek->show();
    Seek->raise();
  } else {
    Seek->hide();
  }
}

void TVRTQ_MAIN::S_OpenURLClick() {
  // Always on top is switched off for good, so the dialog is not hidden behind the window.
  if (S_AlwaysOnTop->isChecked()) S_AlwaysOnTop->trigger();  // off for good
  // The dialog gets the address history; the window's frame corner places it.
  auto* dialog = new TVRTQ_OPENURL(urlHistory_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->move(frameGeometry().topLeft());
  // Window-modal and without a loop of its own: hand-overs keep arriving.
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
    // Cancelled dialogs and those closed during shutdown change nothing.
    if (result != QDialog::Accepted || closing_) return;
    locationText_ = dialog->address();
    // The history is written at once, not at the next save.
    urlHistory_ = PushUrl(urlHistory_, locationText_);
    settings_.Update([this](IniFile& ini) { WriteUrlHistory(ini, urlHistory_); });
    // An address is not analysed: the caption becomes "[address] Streaming" and the hint is the
    // address.
    setWindowTitle(QStringLiteral("[") + locationText_ + QStringLiteral("] Streaming"));
    analysisHint_ = locationText_ + QStringLiteral("\r\nStreaming");
    setToolTip(analysisHint_);
    // Goes straight to the engine; WMP64Error closes it when this address fails.
    WMP64->SetFileName(locationText_);
    // The messengers keep the previous text; the desktop is told of the stream.
    AnnounceTrack(locationText_);
  });
  dialog->open();
}

// The file manager's properties first; the program's own window with the current hint when it
// declines.
void TVRTQ_MAIN::S_PropertyClick() {
  if (WMP64->FileName().isEmpty()) return;
  if (!AskFileManager(WMP64->FileName())) ShowPropertiesWindow(WMP64->FileName(), toolTip(), this);
}

void TVRTQ_MAIN::S_KanrenClick() {
  // The association dialog works on the user's settings folder and this program's path.
  auto* dialog = new AssociationDialog(
      Associations(AssociationPaths::ForUser(QFileInfo(options_.settingsPath).absolutePath()),
                   QCoreApplication::applicationFilePath()),
      this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Window-modal without a loop of its own, like the other dialogs of the window.
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
}

// ---- MPRIS ----

void TVRTQ_MAIN::ConnectMpris() {
  // MPRIS asks for microseconds: 12.5 s is 12500000, and 0 with no file.
  mpris_.SetPositionSource([this] {
    return WMP64->FileName().isEmpty() ? 0 : static_cast<qint64>(WMP64->CurrentPosition() * 1e6);
  });
  connect(&mpris_, &MprisService::RaiseRequested, this, &TVRTQ_MAIN::BringToFront);
  // Queued, so the close runs after MPRIS's call has returned.
  connect(&mpris_, &MprisService::QuitRequested, this, &QWidget::close, Qt::QueuedConnection);
  connect(&mpris_, &MprisService::PlayRequested, WMP64, &MediaPlayerControl::Play);
  connect(&mpris_, &MprisService::PauseRequested, WMP64, &MediaPlayerControl::Pause);
  connect(&mpris_, &MprisService::PlayPauseRequested, this, [this] {
    if (WMP64->PlayState() == MediaPlayerControl::kPlaying) WMP64->Pause();
    else WMP64->Play();
  });
  connect(&mpris_, &MprisService::StopRequested, WMP64, &MediaPlayerControl::Stop);
  connect(&mpris_, &MprisService::NextRequested, this, &TVRTQ_MAIN::B_NextClick);
  connect(&mpris_, &MprisService::PreviousRequested, this, &TVRTQ_MAIN::B_PrevClick);
  // Seeked goes out once the engine has landed.
  connect(&mpris_, &MprisService::PositionRequested, this,
          [this](qint64 us) { WMP64->SetCurrentPosition(us / 1e6); });
  connect(&mpris_, &MprisService::OpenUriRequested, this, [this](const QString& uri) {
    const QUrl url(uri);
    Open(url.isLocalFile() ? url.toLocalFile() : uri);
  });
  connect(&mpris_, &MprisService::RateRequested, this, [this](double rate) {
    // Rate 1.25 becomes lround(12.5) = 13, a 1.3× position; at least 1, so MPRIS can never pause
    // through the rate.
    SC_Rate->setValue(std::max(1, static_cast<int>(std::lround(rate * 10))));
  });
  connect(&mpris_, &MprisService::VolumeRequested, this, [this](double volume) {
    // 0.8 becomes 80 %, then a bar position.
    SC_Volume->setValue(VolumeBarFromPercent(static_cast<int>(std::lround(volume * 100))));
  });
  // Engine signals are wired only when the control has an engine.
  if (MpvEngine* engine = WMP64->engineClient()) {
    connect(engine, &MpvEngine::MetadataChanged, this, &TVRTQ_MAIN::UpdateTrackNames);
    connect(engine, &MpvEngine::DecoderChanged, this, [this] {
      // The decoder line is refreshed for files; a stream address keeps its own hint.
      if (!WMP64->FileName().isEmpty() && WMP64->FileName() != locationText_) UpdateHint();
    });
    connect(engine, &MpvEngine::Seeked, this,
            [this](double seconds) { mpris_.NotifySeeked(static_cast<qint64>(seconds * 1e6)); });
  }
  // Registered after every handler is connected.
  mpris_.Register();
}

// Drops the previous file's tags and announces names taken from the path alone, with no length
// yet.
void TVRTQ_MAIN::AnnounceTrack(const QString& path) {
  tags_ = {};
  tagsPath_.clear();
  const TrackNames names = ChooseTrackNames({}, {}, {}, {}, path);
  mpris_.SetTrack(path, names.title, names.artist, 0);
}

// Tags from the plug-in win over the engine's, which win over the file name.
void TVRTQ_MAIN::UpdateTrackNames() {
  const QString path = WMP64->FileName();
  if (path.isEmpty()) return;
  // Plug-in tags count only when they were read for the file playing now.
  const bool ours = tagsPath_ == path;
  const MpvEngine* engine = WMP64->engineClient();
  const TrackNames names =
      ChooseTrackNames(ours ? tags_.title : QString(), ours ? tags_.artist : QString(),
                       engine ? engine->metadataTitle() : QString(), engine ? engine->metadataArtist() : QString(), path);
  mpris_.SetNames(names.title, names.artist);
}

// Refreshed on each idle pass: capabilities, volume and rate always, state and length only with a
// file open.
void TVRTQ_MAIN::UpdateMpris() {
  // Next and previous are offered while the list has entries.
  const bool listed = PlayList && PlayList->model()->count() > 0;
  const bool hasFile = !WMP64->FileName().isEmpty();
  // Seeking is offered only for a file with a known duration.
  mpris_.SetCapabilities(listed, listed, hasFile && WMP64->Duration() > 0);
  mpris_.SetVolume(PercentFromVolumeBar(SC_Volume->value()) / 100.0);
  // The bar's lowest position pauses: the slowest speed is the next one.
  const double slowest = RateFromPosition(1);
  // With the bar's maximum at 20 the top rate offered is 2.0×.
  mpris_.SetRate(std::max(slowest, RateFromPosition(SC_Rate->value())), slowest,
                 std::max(slowest, RateFromPosition(SC_Rate->maximum())));
  // With no file the status stays what Close set.
  if (!hasFile) return;
  switch (WMP64->PlayState()) {
    case MediaPlayerControl::kPlaying: mpris_.SetStatus(MprisService::Status::Playing); break;
    case MediaPlayerControl::kPaused: mpris_.SetStatus(MprisService::Status::Paused); break;
    default: mpris_.SetStatus(MprisService::Status::Stopped); break;
  }
  // The length in microseconds.
  mpris_.SetLength(static_cast<qint64>(WMP64->Duration() * 1e6));
}

// Both the engine and the desktop's screen-saver inhibition follow the tick.
void TVRTQ_MAIN::S_StopScreenSaverClick() {
  const bool on = S_StopScreenSaver->isChecked();
  WMP64->engineClient()->SetStopScreenSaver(on);
  if (on) screenSaver_.Inhibit();
  else screenSaver_.Release();
}

void TVRTQ_MAIN::S_SeekLeftRightClick() {
  // Always on top goes off for good, so the prompt is not hidden behind the window.
  if (S_AlwaysOnTop->isChecked()) S_AlwaysOnTop->trigger();
  // With messages going to standard error no prompt is shown.
  if (qEnvironmentVariable("VORTAQ_MESSAGES") == QLatin1String("stderr")) return;
  bool ok = false;
  const QString text = AskText(this, texts::kStepCaption(), texts::kStepPrompt(),
                                             QString::number(step_), &ok);
  if (!ok) return;
  SetStepFromText(text);
}

// An unparsable text is reported and the step stays as it was; otherwise WMP64 gets the new step.
bool TVRTQ_MAIN::SetStepFromText(const QString& text) {
  int seconds = 0;
  if (!ParseStep(text, &seconds)) {
    ShowError(this, texts::NotAStep(text), texts::kError());
    return false;
  }
  step_ = seconds;
  WMP64->SetSeekStep(step_);
  return true;
}

// Opens a text file of the program folder in the desktop's viewer, or says that the file or a
// viewer is missing.
void TVRTQ_MAIN::OpenSideFile(const QString& name) {
  const QString path = QDir(options_.programDir).filePath(name);
  // Without a viewer for text files the click would do nothing visible.
  if (QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
  ShowInformation(this,
                  QFileInfo::exists(path) ? Tr("%1 を開くプログラムが見つかりません。\n%2").arg(name, path)
                                          : Tr("%1 が見つかりません。\n(%2)").arg(name, path),
                  Tr("情報"));
}

void TVRTQ_MAIN::S_ReadmeClick() { OpenSideFile(QStringLiteral("README.TXT")); }
void TVRTQ_MAIN::S_HistoryClick() { OpenSideFile(QStringLiteral("HISTORY.TXT")); }
void TVRTQ_MAIN::S_FormatClick() { OpenSideFile(QStringLiteral("FORMAT.TXT")); }

void TVRTQ_MAIN::S_KeysClick() {
  // A table: one alignment for every row, and no line broken inside a word.
  QString html = QStringLiteral("<table cellspacing=0 cellpadding=2>");
  // Each line is "key<TAB>action", split into two cells; text after the first tab is all action.
  for (const QString& line : texts::kKeyList().split(QLatin1Char('\n'))) {
    const QString key = line.section(QLatin1Char('\t'), 0, 0), action = line.section(QLatin1Char('\t'), 1);
    html += QStringLiteral("<tr><td style='white-space:pre; padding-right:16px'>%1</td><td style='white-space:pre'>%2</td></tr>")
                .arg(key.toHtmlEscaped(), action.toHtmlEscaped());
  }
  html += QStringLiteral("</table>");
  // With messages going to standard error the plain list goes there instead.
  if (qEnvironmentVariable("VORTAQ_MESSAGES") == QLatin1String("stderr")) {
    ShowInformation(this, texts::kKeyList(), texts::menu::kKeysCaption());
    return;
  }
  // Opened without blocking and deleted when closed.
  auto* box = new QMessageBox(QMessageBox::Information, texts::menu::kKeysCaption(), html, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("KeyList"));
  box->setTextFormat(Qt::RichText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

// ---- Options ----

void TVRTQ_MAIN::PM_AutoStartClick() { WMP64->SetAutoStart(PM_AutoStart->isChecked()); }

// Play count 0 repeats without end, 1 plays once.
void TVRTQ_MAIN::PM_AutoRepeatClick() { WMP64->SetPlayCount(PM_AutoRepeat->isChecked() ? 0 : 1); }

void TVRTQ_MAIN::B_OptionClick() {
  // The popup opens under the button's lower left corner.
  const QPoint at = B_Option->mapToGlobal(QPoint(0, B_Option->height()));
  PM_Option->popup(at);
}

void TVRTQ_MAIN::S_AlwaysOnTopClick() {
  const bool on = S_AlwaysOnTop->isChecked();
  Qt::WindowFlags flags = windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, on);
  // An existing native window gets the flag in place.
  if (QWindow* native = windowHandle(); native && testAttribute(Qt::WA_WState_Created)) {
    // Told to the window manager in place: re-creating the native window would
    // take the picture's surface away while it plays.
    overrideWindowFlags(flags);
    native->setFlags(flags);
    return;
  }
  // Changing window flags hides the window: keep its place and visibility.
  const QPoint at = pos();
  const bool visible = isVisible();
  setWindowFlags(flags);
  move(at);
  if (visible) show();
}

void TVRTQ_MAIN::S_HideControlClick() {
  // The group's visibility changes the layout, so it is computed again.
  GB->setVisible(!S_HideControl->isChecked());
  Layout();
}

// ---- Bars ----

void TVRTQ_MAIN::SC_RateChange() {
  const int p = SC_Rate->value();
  // Position 0 sets rate 0.0, which the labels describe as a pause.
  WMP64->SetRate(RateFromPosition(p));
  L_Rate->setText(RateLabel(p));
}

void TVRTQ_MAIN::SC_BalanceChange() {
  // The balance position goes to the control as it is, -10000 to 10000.
  WMP64->SetBalance(SC_Balance->value());
  L_Balance->setText(BalanceLabel(SC_Balance->value()));
}

void TVRTQ_MAIN::SC_VolumeChange() {
  WMP64->SetVolume(SC_Volume->value());
  UpdateVolumeLabel();
}

// Double-clicking a label resets its bar: normal speed, centre, full volume.
void TVRTQ_MAIN::L_RateDblClick() { SC_Rate->setValue(10); }
void TVRTQ_MAIN::L_BalanceDblClick() { SC_Balance->setValue(0); }
void TVRTQ_MAIN::L_VolumeDblClick() { SC_Volume->setValue(SC_Volume->maximum()); }

// Installed on the application, so it sees every object's events and must filter them itself.
bool TVRTQ_MAIN::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys of this window only: its menus and dialogs keep theirs.
    if (widget && widget->window() == this && started_ && !closing_) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool handled = type == QEvent::KeyPress ? FormKeyDown(key) : FormKeyUp(key);
      if (handled) {
        // A used key hands focus back to B_Dummy so no control keeps it.
        B_Dummy->setFocus();
        return true;
      }
    }
    return QMainWindow::eventFilter(watched, event);
  }
  if (type == QEvent::ToolTip) {
    // The analysis hint belongs to the picture and the title area: over the
    // controls and the control's strip a widget without a hint shows none.
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* strip = WMP64->findChild<QWidget*>(QStringLiteral("Strip"));
    // Over the control group or the control's strip, a widget without its own tip shows nothing
    // instead of the window's analysis hint.
    if (widget && widget->toolTip().isEmpty() &&
        (widget == GB || GB->isAncestorOf(widget) || widget == strip || (strip && strip->isAncestorOf(widget))))
      return true;
  }
  if (type == QEvent::MouseButtonPress && watched == body_) {
    // A click on the window body gives the keys back to the window.
    if (!tray_ || !tray_->isVisible()) {
      WMP64->setFocus();
      B_Dummy->setFocus();
    }
  }
  if (type == QEvent::Wheel && watched != SC_Volume && qobject_cast<QWidget*>(watched) &&
      watched->objectName() == QLatin1String("Picture")) {
    // 120 units per notch: a delta of 240 is 2 notches, +500 positions, 10 %; a finer turn under
    // 120 gives 0 and only is eaten.
    const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
    if (notches != 0) ChangeVolumeBy(notches * 250);
    return true;
  }
  if (type == QEvent::MouseButtonDblClick) {
    // Double clicks on the three labels reset their bars.
    if (watched == L_Rate) L_RateDblClick();
    else if (watched == L_Balance) L_BalanceDblClick();
    else if (watched == L_Volume) L_VolumeDblClick();
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- Section repeat ----

void TVRTQ_MAIN::ResetRepeat() {
  // Clears both marks, their captions, the engine's loop marks and the Repeat tick.
  abMarked_ = 0;
  repeatStart_ = repeatEnd_ = 0;
  WMP64->SetLoopMarks({});
  B_RepeatStart->setText(QStringLiteral("0"));
  B_RepeatEnd->setText(QStringLiteral("0"));
  C_Repeat->setChecked(false);
}

void TVRTQ_MAIN::B_RepeatStartClick() {
  repeatStart_ = WMP64->CurrentPosition();
  B_RepeatStart->setText(RepeatCaption(repeatStart_));
  // Until an end is set, only the start mark is shown.
  WMP64->SetLoopMarks(repeatEnd_ > 0 ? std::vector<double>{repeatStart_, repeatEnd_} : std::vector<double>{repeatStart_});
}

void TVRTQ_MAIN::B_RepeatEndClick() {
  repeatEnd_ = WMP64->CurrentPosition();
  B_RepeatEnd->setText(RepeatCaption(repeatEnd_));
  // Both marks are shown on the control.
  WMP64->SetLoopMarks({repeatStart_, repeatEnd_});
}

void TVRTQ_MAIN::C_RepeatClick() {
  // A start after the end, or no marks at all, clears everything and unticks Repeat.
  if (repeatStart_ > repeatEnd_ || (repeatStart_ == 0 && repeatEnd_ == 0)) {
    ResetRepeat();
    return;
  }
  // Unticking goes back to the start mark; while ticked, ApplicationIdle does the looping.
  if (!C_Repeat->isChecked()) WMP64->SetCurrentPosition(repeatStart_);
}

// ---- Idle pass ----

void TVRTQ_MAIN::ApplicationIdle() {
  // The playlist is told of focus and the playing path on every pass.
  if (PlayList) {
    PlayList->UpdateFocusPanel();
    PlayList->SetPlayingPath(WMP64->FileName());
  }
  // MPRIS is updated even with no file.
  UpdateMpris();
  if (WMP64->FileName().isEmpty()) return;
  // A volume the engine changed on its own shows on the bar, never below -5000.
  if (WMP64->Volume() != SC_Volume->value()) SC_Volume->setValue(std::max(-5000, WMP64->Volume()));
  // Marks at 10 and 20 s: a position of 20.05 jumps back to 10; the check runs every 50 ms.
  if (C_Repeat->isChecked() && WMP64->CurrentPosition() > repeatEnd_)
    WMP64->SetCurrentPosition(repeatStart_);
  // The end of stream noted earlier is acted on once: the flag is cleared first, then the playlist
  // may go on.
  if (endOfFile_) {
    endOfFile_ = false;
    emit EndOfFile();
    if (PlayList) PlayList->ContinueAfterEndOfFile();
  }
  // Full screen the control entered on its own is laid out as a choice.
  if (WMP64->DisplaySize() == MediaPlayerControl::kFullScreen && !fullScreenLaidOut_) {
    SelectMovieSize(MovieSize::kFullScreen);
    Layout();
  }
  // The seek window follows duration and position while shown.
  if (Seek && Seek->isVisible()) Seek->Update(WMP64->Duration(), WMP64->CurrentPosition());
}

// ---- Translucency and hints ----

void TVRTQ_MAIN::ChooseTranslucency(int level) {
  QAction* items[] = {S_TransOff, S_Trans25, S_Trans50, S_Trans75};
  // Levels outside 0 to 3 count as off.
  if (level < 0 || level > 3) level = 0;
  for (int i = 0; i < 4; ++i) items[i]->setChecked(i == level);
  // Picking the current level again changes nothing; off always runs through.
  if (level != 0 && level == transLevel_) return;
  transLevel_ = level;
  // The playlist window and the seek magnifier follow the same level.
  emit TranslucencyChange(TranslucencyOpacity(level));
  // Off also makes the main window opaque and unticks Main.
  if (level == 0) {
    if (S_TransMain->isChecked()) {
      setWindowOpacity(1.0);
      S_TransMain->setChecked(false);
    }
    return;
  }
  // The main window goes translucent only while Main is ticked.
  if (S_TransMain->isChecked()) setWindowOpacity(TranslucencyOpacity(level) / 255.0);
}

void TVRTQ_MAIN::S_TransOffClick() { ChooseTranslucency(0); }

void TVRTQ_MAIN::S_Trans25Click() { ChooseTranslucency(1); }
void TVRTQ_MAIN::S_Trans50Click() { ChooseTranslucency(2); }
void TVRTQ_MAIN::S_Trans75Click() { ChooseTranslucency(3); }
// Nothing acts on the click itself; ChooseTranslucency reads the Main tick when it next applies a
// level.
void TVRTQ_MAIN::S_TransMainClick() {}

void TVRTQ_MAIN::ApplyHintStyle(int code) {
  // Ex draws outlined text with font and shadow colours 2 and 3; Normal draws a box with font and
  // background colours 0 and 1.
  const bool ex = code == kHintStyleTranslucent;
  S_HintEx->setChecked(ex);
  S_HintNormal->setChecked(!ex);
  if (ex) {
    AppHint->SetFontColor(FromWinColor(hintColors_[2]));
    AppHint->SetShadowColor(FromWinColor(hintColors_[3]));
    AppHint->SetHintStyle(hsLineString);
  } else {
    AppHint->SetFontColor(FromWinColor(hintColors_[0]));
    AppHint->SetBrushColor(FromWinColor(hintColors_[1]));
    AppHint->SetHintStyle(hsRect);
  }
}

void TVRTQ_MAIN::S_HintShowClick() { AppHint->SetShowHint(S_HintShow->isChecked()); }

void TVRTQ_MAIN::S_HintNormalClick() { ChooseHintStyle(kHintStyleNormal); }
void TVRTQ_MAIN::S_HintExClick() { ChooseHintStyle(kHintStyleTranslucent); }

void TVRTQ_MAIN::ChooseHintStyle(int code) {
  ApplyHintStyle(code);
  // Switching hints off and on again shows the next one in the new style.
  S_HintShow->trigger();
  S_HintShow->trigger();
}

namespace {

// With messages going to standard error no dialog opens; a cancelled dialog leaves the colour
// unchanged and returns false.
bool PickColor(QWidget* owner, int* color) {
  if (qEnvironmentVariable("VORTAQ_MESSAGES") == QLatin1String("stderr")) return false;
  const QColor chosen = QColorDialog::getColor(FromWinColor(*color), owner);
  if (!chosen.isValid()) return false;
  *color = ToWinColor(chosen);
  return true;
}

}  // namespace

void TVRTQ_MAIN::S_HintNormalFontColorClick() {
  // The hint is restyled only when the edited style is the one in use.
  if (PickColor(this, &hintColors_[0]) && S_HintNormal->isChecked()) ApplyHintStyle(kHintStyleNormal);
}
void TVRTQ_MAIN::S_HintNormalBGColorClick() {
  if (PickColor(this, &hintColors_[1]) && S_HintNormal->isChecked()) ApplyHintStyle(kHintStyleNormal);
}
void TVRTQ_MAIN::S_HintExFontColorClick() {
  if (PickColor(this, &hintColors_[2]) && S_HintEx->isChecked()) ApplyHintStyle(kHintStyleTranslucent);
}
void TVRTQ_MAIN::S_HintExShadowColorClick() {
  if (PickColor(this, &hintColors_[3]) && S_HintEx->isChecked()) ApplyHintStyle(kHintStyleTranslucent);
}

}  // namespace vortaq
