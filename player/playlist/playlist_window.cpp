/*
 * The playlist window: a table view over PlaylistTableModel, three status panels, a toolbar and
 * menus whose commands edit, search, save and play the list. Paths are added through
 * AnalysisBatch, which fills the model. Its signals drive the busy panel, the recheck-all
 * progress, detail reports to the clipboard or a properties window, and renames. Each edit of the
 * model starts a single-shot timer that writes the autosave list on a one-thread pool; SaveList
 * and the destructor wait for that pool before going on. Load restores the autosaved entries
 * before it sets autosaveArmed_, which ScheduleAutosave requires. Playback commands only emit
 * signals carrying paths.
 */
#include "playlist_window.h"
#include "transfer_job.h"

#include "platform/file_properties.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelection>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QDialog>
#include <QVBoxLayout>
#include <utility>
#include <numeric>

#include "analysis_batch.h"
#include "list_formats.h"
#include "message_box.h"
#include "playlist_settings.h"
#include "playlist_table_model.h"
#include "probex_binding.h"
#include "probex_formats.h"
#include "texts.h"
#include "platform/window_system.h"
#include "ui/desktop_font.h"
#include "platform/translate.h"

namespace vortaq::playlist {

namespace {

QString Caption() { return Tr("プレイリスト"); }

// name is the object name; the button's text is name without its first two characters, so "B_Prev"
// shows "Prev". slot is the window method the click calls.
struct ToolButton {
  const char* name;
  const char* image;
  const char* hint;
  void (TVRTQ_LIST::*slot)();
};

// Seven rows, matching buttons_ and the loops to 7 in CreateToolBar and Load. Each image is looked
// for under "IMG/" in the program folder.
const ToolButton kButtons[7] = {
    {"B_Prev", "button_prev.bmp", VQ_TR_NOOP("前の曲へ戻ります"), &TVRTQ_LIST::S_PrevClick},
    {"B_Rew", "button_rew.bmp", VQ_TR_NOOP("巻戻します"), &TVRTQ_LIST::S_RewClick},
    {"B_Play", "button_play.bmp", VQ_TR_NOOP("再生します"), &TVRTQ_LIST::S_PlayPauseClick},
    {"B_Stop", "button_stop.bmp", VQ_TR_NOOP("停止します"), &TVRTQ_LIST::S_StopClick},
    {"B_Ff", "button_ff.bmp", VQ_TR_NOOP("早送りします"), &TVRTQ_LIST::S_FfClick},
    {"B_Next", "button_next.bmp", VQ_TR_NOOP("次の曲へ進みます"), &TVRTQ_LIST::S_NextClick},
    {"B_Random", "button_random.bmp", VQ_TR_NOOP("ランダムで曲を選択します"), &TVRTQ_LIST::S_RandomClick},
};

}  // namespace

TVRTQ_LIST::TVRTQ_LIST(const ProbexBinding* binding, QWidget* parent)
    : QMainWindow(parent), binding_(binding), random_(TimeSeededGenerator()) {
  setObjectName(QStringLiteral("TVRTQ_LIST"));
  setWindowTitle(Caption());
  setAcceptDrops(true);
  model_ = new PlaylistTableModel(this);
  // The batch is given the model it fills, so the model must exist first.
  batch_ = new AnalysisBatch(binding_, model_, this);
  // One thread: background autosave writes run one after another, never two at once on the same
  // file.
  autosavePool_.setMaxThreadCount(1);
  autosaveTimer_ = new QTimer(this);
  // Single-shot, so one write follows kAutosaveDelayMs after the first edit and edits after that
  // do not restart it.
  autosaveTimer_->setSingleShot(true);
  autosaveTimer_->setInterval(kAutosaveDelayMs);
  connect(autosaveTimer_, &QTimer::timeout, this, &TVRTQ_LIST::WriteAutosaveInBackground);
  // Insertions, removals, moves, resets, layout changes and data changes all count as edits of the
  // list.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(model_, signal, this, &TVRTQ_LIST::ScheduleAutosave);
  connect(model_, &QAbstractItemModel::rowsMoved, this, &TVRTQ_LIST::ScheduleAutosave);
  // Only a change whose role list is exactly FontRole, as setPlayingPath sends, is skipped;
  // replace sends an empty role list and so is saved.
  connect(model_, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            // The playing mark is no edit of the list.
            if (roles != QList<int>{Qt::FontRole}) ScheduleAutosave();
          });
  // edit(), setEntries and clear all reset the model, so sorts, moves, deletions, shuffles and
  // clearing reach the autosave through here.
  connect(model_, &QAbstractItemModel::modelReset, this, &TVRTQ_LIST::ScheduleAutosave);
  connect(model_, &QAbstractItemModel::layoutChanged, this, &TVRTQ_LIST::ScheduleAutosave);

  LV = new QTableView(this);
  LV->setObjectName(QStringLiteral("LV"));
  LV->setModel(model_);
  LV->setSelectionBehavior(QAbstractItemView::SelectRows);
  LV->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LV->setShowGrid(false);
  LV->setWordWrap(false);
  LV->setAlternatingRowColors(false);
  LV->verticalHeader()->hide();
  // Uniform rows: the view never measures the rows it does not show.
  LV->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The fixed row height is the font's height plus 4 px; Load and S_FontClick recompute it after
  // setting a font.
  LV->verticalHeader()->setDefaultSectionSize(LV->fontMetrics().height() + 4);
  LV->horizontalHeader()->setSectionsClickable(true);
  LV->horizontalHeader()->setHighlightSections(false);
  LV->horizontalHeader()->setStretchLastSection(false);
  for (int c = 0; c < kColumnCount; ++c) LV->setColumnWidth(c, DefaultColumnWidth(c));
  // The details take the width the window has to spare, not a fixed 200 px.
  LV->horizontalHeader()->setSectionResizeMode(kColumnDetail, QHeaderView::Stretch);
  LV->horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 shows no sort arrow until a column is sorted.
  LV->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  LV->setContextMenuPolicy(Qt::CustomContextMenu);
  setCentralWidget(LV);

  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("SB_Panel%1").arg(i));
    // The third panel gets stretch 1, so it takes the width left over; it carries the busy and
    // recheck texts.
    statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
  panels_[0]->setMinimumWidth(60);
  panels_[1]->setMinimumWidth(60);
  panels_[0]->setToolTip(Tr("登録ファイル数"));
  panels_[1]->setToolTip(Tr("選択中の番号"));
  // The count panel shows "0" before any entry arrives.
  SetCount(0);

  // The menus come after batch_ is made, because CreateMenu connects the no-same-file option to
  // it.
  CreateToolBar();
  CreateMenu();

  connect(model_, &PlaylistTableModel::countChanged, this, &TVRTQ_LIST::SetCount);
  connect(batch_, &AnalysisBatch::busyChanged, this, [this](bool busy) {
    // The end of a busy spell also ends a recheck of all rows: the total is cleared and the view,
    // disabled at the start, is enabled again.
    panels_[2]->setText(busy ? BusyText() : QString());
    if (!busy && recheckAllTotal_ > 0) {
      recheckAllTotal_ = 0;
      LV->setEnabled(true);
    }
  });
  connect(batch_, &AnalysisBatch::progress, this, [this](int done, int left) {
    // Progress shows only during a recheck of all rows, and done is capped one below the total
    // while work is left; for example, total 10, done 10 and left 1 shows "9/10".
    if (recheckAllTotal_ > 0 && left > 0)
      panels_[2]->setText(Tr("再検査中... %1/%2 (ESCで中止)")
                              .arg(std::min(done, recheckAllTotal_ - 1))
                              .arg(recheckAllTotal_));
  });
  connect(batch_, &AnalysisBatch::detailsReady, this, [this](const QString& text) {
    // When a properties request is waiting, its report opens that window. std::exchange clears the
    // path so the next report goes to the clipboard.
    if (!propertiesPath_.isEmpty()) {
      ShowPropertiesWindow(std::exchange(propertiesPath_, QString()), text, this);
      return;
    }
    // Otherwise the report goes to the clipboard followed by the program and library version line.
    QGuiApplication::clipboard()->setText(text + DetailsTail());
  });
  connect(batch_, &AnalysisBatch::renamed, this, &TVRTQ_LIST::FileRenamed);
  connect(batch_, &AnalysisBatch::analysisError, this,
          [this](const QString& caption, const QString& message) { ShowError(this, message, caption); });
  connect(LV->horizontalHeader(), &QHeaderView::sectionClicked, this, &TVRTQ_LIST::LVColumnClick);
  connect(LV, &QTableView::doubleClicked, this, &TVRTQ_LIST::LVDblClick);
  connect(LV, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PM_List->popup(LV->viewport()->mapToGlobal(at)); });
  // A starting size only; Load then applies the stored geometry or places the window beside its
  // owner.
  resize(480, 250);
}

TVRTQ_LIST::~TVRTQ_LIST() {
  // Any timed autosave write still running finishes before members go; the worker holds its own
  // copy of the path and entries.
  autosavePool_.waitForDone();
  // A transfer under way is cancelled; its worker ends before the list goes.
  delete job_;
  job_ = nullptr;
  // The batch goes before the model it fills.
  delete batch_;
  batch_ = nullptr;
}

// Adds a command to menu and, with popup, a twin there. The twin's name is "S2_" plus the name
// from its third character, so "S_Open" gives "S2_Open". Without a slot both stay disabled.
QAction* TVRTQ_LIST::AddItem(QMenu* menu, QMenu* popup, const char* name, const QString& text,
                             void (TVRTQ_LIST::*slot)(), const QKeySequence& shortcut) {
  QAction* item = menu->addAction(text);
  item->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) item->setShortcut(shortcut);
  if (slot) connect(item, &QAction::triggered, this, slot);
  if (!slot) item->setEnabled(false);
  if (popup) {
    // The pop-up offers the same command without its shortcut.
    QAction* twin = popup->addAction(text);
    twin->setObjectName(QStringLiteral("S2_") + QString::fromLatin1(name + 2));
    if (slot) connect(twin, &QAction::triggered, this, slot);
    if (!slot) twin->setEnabled(false);
  }
  return item;
}

// A checkable option with no slot; its state is read where it is needed and stored by
// WriteSettings.
QAction* TVRTQ_LIST::AddOption(QMenu* menu, const char* name, const QString& text) {
  QAction* item = menu->addAction(text);
  item->setObjectName(QString::fromLatin1(name));
  item->setCheckable(true);
  return item;
}

void TVRTQ_LIST::CreateMenu() {
  // The pop-up is made before any AddItem call, since each call adds the twin to it; its
  // separators group the twins as the menus are grouped.
  PM_List = new QMenu(this);
  PM_List->setObjectName(QStringLiteral("PM_List"));
  QMenu* file = menuBar()->addMenu(Tr("ファイル(&F)"));
  AddItem(file, PM_List, "S_Open", Tr("開く(&O)"), &TVRTQ_LIST::S_OpenClick,
          QKeySequence(Qt::CTRL | Qt::Key_O));
  AddItem(file, PM_List, "S_OpenFolder", Tr("フォルダを開く(&F)"), &TVRTQ_LIST::S_OpenFolderClick);
  AddItem(file, PM_List, "S_Property", Tr("プロパティ(&P)"), &TVRTQ_LIST::S_PropertyClick);
  file->addSeparator();
  AddItem(file, PM_List, "S_Save", Tr("リストの保存(&S)"), &TVRTQ_LIST::S_SaveClick,
          QKeySequence(Qt::CTRL | Qt::Key_S));
  AddItem(file, PM_List, "S_SaveSelected", Tr("選択範囲のリスト保存(&E)"),
          &TVRTQ_LIST::S_SaveSelectedClick, QKeySequence(Qt::CTRL | Qt::Key_E));
  file->addSeparator();
  AddItem(file, PM_List, "S_FileCopy", Tr("選択ファイルのコピー(&C)"), &TVRTQ_LIST::S_FileCopyClick);
  AddItem(file, PM_List, "S_FileMove", Tr("選択ファイルを移動(&M)"), &TVRTQ_LIST::S_FileMoveClick);
  AddItem(file, PM_List, "S_FileDelete", Tr("選択ファイルを削除(&D)"), &TVRTQ_LIST::S_FileDeleteClick);
  file->addSeparator();
  // Close has no pop-up twin.
  AddItem(file, nullptr, "S_Close", Tr("閉じる(&X)"), &TVRTQ_LIST::S_CloseClick);

  PM_List->addSeparator();
  QMenu* edit = menuBar()->addMenu(Tr("リスト編集(&L)"));
  AddItem(edit, PM_List, "S_Up", Tr("一つ上へ(&U)"), &TVRTQ_LIST::S_UpClick,
          QKeySequence(Qt::ALT | Qt::Key_Up));
  AddItem(edit, PM_List, "S_Down", Tr("一つ下へ(&N)"), &TVRTQ_LIST::S_DownClick,
          QKeySequence(Qt::ALT | Qt::Key_Down));
  AddItem(edit, PM_List, "S_Top", Tr("先頭へ(&T)"), &TVRTQ_LIST::S_TopClick,
          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
  AddItem(edit, PM_List, "S_Bottom", Tr("最下段へ(&B)"), &TVRTQ_LIST::S_BottomClick,
          QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down));
  edit->addSeparator();
  AddItem(edit, PM_List, "S_Delete", Tr("削除(&D)"), &TVRTQ_LIST::S_DeleteClick,
          QKeySequence(Qt::Key_Delete));
  AddItem(edit, PM_List, "S_Clear", Tr("クリア(&C)"), &TVRTQ_LIST::S_ClearClick,
          QKeySequence(Qt::CTRL | Qt::Key_Delete));
  AddItem(edit, PM_List, "S_Shuffle", Tr("シャッフル(&S)"), &TVRTQ_LIST::S_ShuffleClick);
  edit->addSeparator();
  AddItem(edit, PM_List, "S_Recheck", Tr("再検査(&X)"), &TVRTQ_LIST::S_RecheckClick,
          QKeySequence(Qt::Key_F5));
  AddItem(edit, PM_List, "S_RecheckAll", Tr("全ファイル再検査(&K)"), &TVRTQ_LIST::S_RecheckAllClick,
          QKeySequence(Qt::CTRL | Qt::Key_F5));
  AddItem(edit, PM_List, "S_CopyDetail", Tr("詳細のコピー(&P)"), &TVRTQ_LIST::S_CopyDetailClick,
          QKeySequence(Qt::CTRL | Qt::Key_C));
  AddItem(edit, PM_List, "S_Rename", Tr("リネーム(&F)"), &TVRTQ_LIST::S_RenameClick, QKeySequence(Qt::Key_F2));
  AddItem(edit, PM_List, "S_RenameDetail", Tr("詳細付リネーム(&R)"), &TVRTQ_LIST::S_RenameDetailClick,
          QKeySequence(Qt::CTRL | Qt::Key_R));
  edit->addSeparator();
  AddItem(edit, PM_List, "S_SelectAll", Tr("全て選択(&A)"), &TVRTQ_LIST::S_SelectAllClick,
          QKeySequence(Qt::CTRL | Qt::Key_A));
  AddItem(edit, PM_List, "S_InvertSelection", Tr("選択の切り替え(&I)"),
          &TVRTQ_LIST::S_InvertSelectionClick);

  PM_List->addSeparator();
  QMenu* search = menuBar()->addMenu(Tr("検索(&S)"));
  AddItem(search, PM_List, "S_Search", Tr("検索(&F)"), &TVRTQ_LIST::S_SearchClick,
          QKeySequence(Qt::CTRL | Qt::Key_F));
  AddItem(search, PM_List, "S_SearchNext", Tr("次の候補(&N)"), &TVRTQ_LIST::S_SearchNextClick,
          QKeySequence(Qt::Key_F3));
  AddItem(search, PM_List, "S_SearchPrev", Tr("前の候補(&P)"), &TVRTQ_LIST::S_SearchPrevClick,
          QKeySequence(Qt::SHIFT | Qt::Key_F3));

  PM_List->addSeparator();
  QMenu* play = menuBar()->addMenu(Tr("演奏(&P)"));
  // Space plays and pauses here as in the player window; stopping has a key of its own.
  AddItem(play, PM_List, "S_PlayPause", Tr("再生/一時停止(&P)"), &TVRTQ_LIST::S_PlayPauseClick,
          QKeySequence(Qt::Key_Return))
      ->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Space)});
  AddItem(play, PM_List, "S_Stop", Tr("停止(&S)"), &TVRTQ_LIST::S_StopClick,
          QKeySequence(Qt::SHIFT | Qt::Key_Space));
  AddItem(play, PM_List, "S_Ff", Tr("早送り(&F)"), &TVRTQ_LIST::S_FfClick,
          QKeySequence(Qt::Key_Right));
  AddItem(play, PM_List, "S_Rew", Tr("巻戻し(&R)"), &TVRTQ_LIST::S_RewClick,
          QKeySequence(Qt::Key_Left));
  AddItem(play, PM_List, "S_Next", Tr("次のファイル(&N)"), &TVRTQ_LIST::S_NextClick,
          QKeySequence(Qt::CTRL | Qt::Key_Down));
  AddItem(play, PM_List, "S_Prev", Tr("前のファイル(&B)"), &TVRTQ_LIST::S_PrevClick,
          QKeySequence(Qt::CTRL | Qt::Key_Up));
  AddItem(play, PM_List, "S_Random", Tr("ランダム(&D)"), &TVRTQ_LIST::S_RandomClick,
          QKeySequence(Qt::CTRL | Qt::Key_Right));

  QMenu* options = menuBar()->addMenu(Tr("動作(&O)"));
  S_ListPlay = AddOption(options, "S_ListPlay", Tr("リスト順に再生(&L)"));
  S_RandomPlay = AddOption(options, "S_RandomPlay", Tr("ランダム再生(&A)"));
  S_NoSameFile = AddOption(options, "S_NoSameFile", Tr("同じファイルは複数登録をしない(&D)"));
  S_DirRecursive = AddOption(options, "S_DirRecursive", Tr("フォルダ読込時にサブフォルダも検索(&S)"));
  // The option's state goes straight to the batch; Load's setChecked also emits toggled when it
  // changes the state.
  connect(S_NoSameFile, &QAction::toggled, batch_, &AnalysisBatch::setNoSameFile);
  options->addSeparator();
  AddItem(options, nullptr, "S_Font", Tr("表示フォント(&F)"), &TVRTQ_LIST::S_FontClick);
}

void TVRTQ_LIST::CreateToolBar() {
  QToolBar* bar = addToolBar(QStringLiteral("TB"));
  bar->setObjectName(QStringLiteral("TB"));
  bar->setMovable(false);
  // One button per row of kButtons; icons come later in Load, when the image files exist.
  for (int i = 0; i < 7; ++i) {
    const ToolButton& b = kButtons[i];
    buttons_[i] = new QToolButton(bar);
    buttons_[i]->setObjectName(QString::fromLatin1(b.name));
    buttons_[i]->setToolTip(Tr(b.hint));
    buttons_[i]->setText(QString::fromLatin1(b.name + 2));
    connect(buttons_[i], &QToolButton::clicked, this, b.slot);
    bar->addWidget(buttons_[i]);
  }
}

// Load restores the entries first, then arms autosaving, then applies the stored settings.
void TVRTQ_LIST::Load(const IniFile& ini, const QString& autosavePath, const QString& programDir) {
  autosavePath_ = autosavePath;
  // With an empty autosave path nothing is restored, and ScheduleAutosave never starts the timer.
  if (!autosavePath.isEmpty()) model_->append(LoadAutosave(autosavePath));
  autosaveArmed_ = true;
  const PlayListSettings s = ReadPlayListSettings(ini);
  // The stored place is kept for WriteSettings, which writes it back where the window system gives
  // no position.
  storedPlace_ = QPoint(s.x, s.y);
  // The stored geometry is used only when the ini holds a PlayListX key (case ignored); otherwise
  // the window takes its first-time place.
  if (ini.Keys(QStringLiteral("PlayList")).contains(QStringLiteral("PlayListX"), Qt::CaseInsensitive))
    setGeometry(s.x, s.y, s.w, s.h);
  else
    PlaceBesideOwner();
  for (int c = 0; c < kColumnCount; ++c) LV->setColumnWidth(c, s.columns[c]);
  openDir_ = s.dir;
  S_ListPlay->setChecked(s.listPlay);
  S_RandomPlay->setChecked(s.randomPlay);
  S_NoSameFile->setChecked(s.noSameFile);
  S_DirRecursive->setChecked(s.dirRecursive);
  QFont font = DesktopFont(s.fontName);
  // The stored name stays in the settings while the stand-in is in use.
  storedFontName_ = FontIsStandIn(s.fontName) ? s.fontName : QString();
  // The family actually in use is remembered so WriteSettings can tell whether the user has since
  // picked another font.
  standInFamily_ = font.family();
  // A stored size of 0 or less keeps the font's own size.
  if (s.fontSize > 0) font.setPointSize(s.fontSize);
  font.setBold(s.bold);
  font.setItalic(s.italic);
  font.setUnderline(s.underline);
  font.setStrikeOut(s.strikeOut);
  LV->setFont(font);
  // The row height follows the loaded font.
  LV->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
  for (int i = 0; i < 7; ++i) {
    const QString image = QDir(programDir).filePath(QStringLiteral("IMG/") + QLatin1String(kButtons[i].image));
    if (QFileInfo::exists(image)) buttons_[i]->setIcon(QIcon(image));
  }
  // A stored position inside the restored rows gets focus and a selection of that row alone; for
  // example, position 2 with 5 entries selects row 2 and scrolls to it.
  if (s.listPos >= 0 && s.listPos < model_->count()) {
    Selection selection(static_cast<size_t>(model_->count()), 0);
    selection[static_cast<size_t>(s.listPos)] = 1;
    ApplySelection(selection, s.listPos);
  }
}

// For example, with a 1920×1040 work area at 0,0 and the owner at x 100 to 499, top 50, height
// 300: w = 900, h = 480, x = 507, y = 50. With the owner's right edge at 1500, x = 1508 would
// overrun 1919, so x becomes 1019. y is clamped so the bottom stays inside the work area.
void TVRTQ_LIST::PlaceBesideOwner() {
  // The first time: beside the player, tall enough for a screenful of rows.
  QWidget* owner = parentWidget();
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  // With no screen the window keeps its present geometry.
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  // With no owner, a zero-sized rectangle at the work area's top left stands for it.
  const QRect beside = owner ? owner->frameGeometry() : QRect(work.topLeft(), QSize(0, 0));
  const int w = std::min(900, work.width()), h = std::min(std::max(480, beside.height()), work.height());
  int x = beside.right() + 8, y = beside.top();
  if (x + w > work.right()) x = std::max(work.left(), work.right() - w);
  y = std::clamp(y, work.top(), std::max(work.top(), work.bottom() - h));
  setGeometry(x, y, w, h);
}

void TVRTQ_LIST::SetPlayingPath(const QString& path) { model_->setPlayingPath(path); }

void TVRTQ_LIST::Save(IniFile& ini) {
  // The list is written before the settings.
  SaveList();
  WriteSettings(ini);
}

bool TVRTQ_LIST::SaveList() {
  // The batch is shut down first, so no more rows arrive. Then the pending timer is stopped and
  // the pool drained before the list is written on this thread. With no autosave path this returns
  // true.
  batch_->shutdown();
  autosaveTimer_->stop();
  // A background write still running would land after this one.
  autosavePool_.waitForDone();
  return autosavePath_.isEmpty() || SaveAutosave(autosavePath_, model_->entries());
}

// Does nothing until Load has armed autosaving and an autosave path is set.
void TVRTQ_LIST::ScheduleAutosave() {
  // Started at the first edit, not pushed back by the next ones: a batch that
  // adds a file every few milliseconds still gets its list written.
  if (autosaveArmed_ && !autosavePath_.isEmpty() && !autosaveTimer_->isActive()) autosaveTimer_->start();
}

// If the list is empty when the timer fires, SaveAutosave removes the file instead of writing it.
void TVRTQ_LIST::WriteAutosaveInBackground() {
  // The entries share their strings with the model: the copy is cheap, and
  // the worker never touches the model itself.
  autosavePool_.start([path = autosavePath_, entries = model_->entries()] { SaveAutosave(path, entries); });
}

// True while the timer is running or a write is still on the pool.
bool TVRTQ_LIST::autosavePending() const {
  return autosaveTimer_->isActive() || autosavePool_.activeThreadCount() > 0;
}

void TVRTQ_LIST::WriteSettings(IniFile& ini) const {
  PlayListSettings s;
  const QRect g = geometry();
  // Wayland tells no window its place: the stored one stays for X11.
  if (WindowPlacementAllowed()) {
    s.x = g.x();
    s.y = g.y();
  } else {
    s.x = storedPlace_.x();
    s.y = storedPlace_.y();
  }
  s.w = g.width();
  s.h = g.height();
  for (int c = 0; c < kColumnCount; ++c) s.columns[c] = LV->columnWidth(c);
  s.dir = openDir_;
  // The focused row, or -1 when there is none, is what Load restores.
  s.listPos = FocusedIndex();
  s.listPlay = S_ListPlay->isChecked();
  s.randomPlay = S_RandomPlay->isChecked();
  s.noSameFile = S_NoSameFile->isChecked();
  s.dirRecursive = S_DirRecursive->isChecked();
  const QFont font = LV->font();
  // While the family is still the one Load fell back to, the name from the settings is written
  // back, so the choice is not lost. Once the user picks another family, that family is written.
  s.fontName = !storedFontName_.isEmpty() && font.family() == standInFamily_ ? storedFontName_ : font.family();
  // A font sized in pixels reports a point size of -1, so the default size in s is kept.
  s.fontSize = font.pointSize() > 0 ? font.pointSize() : s.fontSize;
  s.bold = font.bold();
  s.italic = font.italic();
  s.underline = font.underline();
  s.strikeOut = font.strikeOut();
  WritePlayListSettings(ini, s);
}

void TVRTQ_LIST::AddBatch(const QStringList& paths) { batch_->add(paths); }

// Whether subfolders are searched follows the option at the moment of adding.
void TVRTQ_LIST::AddFolder(const QString& folder) { batch_->addFolder(folder, S_DirRecursive->isChecked()); }

void TVRTQ_LIST::SetCheckExt(bool on) { batch_->setCheckExt(on); }

// The focus is the current index, which need not be selected.
int TVRTQ_LIST::FocusedIndex() const {
  const QModelIndex current = LV->selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

QString TVRTQ_LIST::PanelText(int panel) const {
  return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

void TVRTQ_LIST::UpdateFocusPanel() {
  const int focus = FocusedIndex();
  // Shown 1-based; empty when no row has focus.
  panels_[1]->setText(focus >= 0 ? QString::number(focus + 1) : QString());
}

void TVRTQ_LIST::SetCount(int count) { panels_[0]->setText(QString::number(count)); }

// One flag per row. Ranges are clipped to the current count, so a range left over from before a
// removal cannot index past the vector.
Selection TVRTQ_LIST::CurrentSelection() const {
  Selection selection(static_cast<size_t>(model_->count()), 0);
  for (const QItemSelectionRange& range : LV->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom() && row < model_->count(); ++row)
      selection[static_cast<size_t>(row)] = 1;
  return selection;
}

// Runs of set flags become one range each; for example, flags 0,1,1,0,1 give rows 1 to 2 and row
// 4. The current index is set with NoUpdate before ClearAndSelect so focusing adds nothing to the
// selection. A focus outside the rows clears it.
void TVRTQ_LIST::ApplySelection(const Selection& selection, int focus) {
  QItemSelection ranges;
  const int n = static_cast<int>(selection.size());
  for (int i = 0; i < n;) {
    if (!selection[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    int end = i;
    while (end + 1 < n && selection[static_cast<size_t>(end + 1)]) ++end;
    ranges.select(model_->index(i, 0), model_->index(end, kColumnCount - 1));
    i = end + 1;
  }
  QItemSelectionModel* model = LV->selectionModel();
  if (focus >= 0 && focus < n)
    model->setCurrentIndex(model_->index(focus, 0), QItemSelectionModel::NoUpdate);
  else
    model->clearCurrentIndex();
  model->select(ranges, QItemSelectionModel::ClearAndSelect);
  if (focus >= 0 && focus < n) LV->scrollTo(model_->index(focus, 0));
}

// Builds the identity order and lets move rearrange it and the selection; move returns false when
// nothing moves, and then nothing changes. The focus follows its entry: it goes to the position i
// where order[i] is the old focused row.
template <typename Move>
void TVRTQ_LIST::MoveRows(Move move, bool focusStart, bool focusEnd) {
  const int n = model_->count();
  if (n == 0) return;
  Selection selection = CurrentSelection();
  std::vector<uint32_t> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0u);
  if (!move(order, selection)) return;
  const int oldFocus = FocusedIndex();
  int focus = -1;
  for (int i = 0; i < n && oldFocus >= 0; ++i)
    if (order[static_cast<size_t>(i)] == static_cast<uint32_t>(oldFocus)) focus = i;
  // Top and bottom moves put the focus on the first or last row and select it, whatever row had it
  // before.
  if (focusStart) focus = 0;
  if (focusEnd) focus = n - 1;
  if (focusStart || focusEnd) selection[static_cast<size_t>(focus)] = 1;
  // The edit resets the model, which drops the view's selection, so the rearranged selection is
  // applied again afterwards.
  model_->edit([&](Entries& entries) { Permute(entries, order); });
  ApplySelection(selection, focus);
}

void TVRTQ_LIST::S_UpClick() { MoveRows([](auto& o, Selection& s) { return MoveUp(o, s); }, false, false); }
void TVRTQ_LIST::S_DownClick() { MoveRows([](auto& o, Selection& s) { return MoveDown(o, s); }, false, false); }
void TVRTQ_LIST::S_TopClick() { MoveRows([](auto& o, Selection& s) { return MoveToTop(o, s); }, true, false); }
void TVRTQ_LIST::S_BottomClick() {
  MoveRows([](auto& o, Selection& s) { return MoveToBottom(o, s); }, false, true);
}

void TVRTQ_LIST::S_DeleteClick() {
  Selection selection = CurrentSelection();
  // With nothing selected the model is not reset and no autosave starts.
  if (std::find(selection.begin(), selection.end(), 1) == selection.end()) return;
  model_->edit([&](Entries& entries) { RemoveSelected(entries, selection); });
}

void TVRTQ_LIST::S_ClearClick() {
  if (!Confirm(this, Tr("現在のリストをクリアします。よろしいですか?"))) return;
  model_->clear();
}

void TVRTQ_LIST::S_ShuffleClick() {
  if (!Confirm(this, Tr("シャッフルの取り消しは出来ませんがよろしいですか?"))) return;
  model_->edit([this](Entries& entries) { Shuffle(entries, random_); });
  setWindowTitle(Caption());
}

// Selected rows in ascending order.
std::vector<int> TVRTQ_LIST::SelectedRowsInOrder() const {
  const Selection selection = CurrentSelection();
  std::vector<int> rows;
  for (size_t i = 0; i < selection.size(); ++i)
    if (selection[i]) rows.push_back(static_cast<int>(i));
  return rows;
}

// The title comes from titleSource_ when set, else the application title. The library version is
// padded to six digits, so 123 gives "000123", and 0 with no binding. The line ends in CRLF.
QString TVRTQ_LIST::DetailsTail() const {
  const QString title = titleSource_ ? titleSource_() : texts::kApplicationTitle;
  const int version = binding_ ? binding_->version() : 0;
  return QStringLiteral("%1 / DLL %2 Unicode\r\n").arg(title).arg(version, 6, 10, QLatin1Char('0'));
}

void TVRTQ_LIST::S_RecheckClick() { batch_->recheck(SelectedRowsInOrder()); }

// The view is disabled until the batch reports it is no longer busy; the total is set before the
// recheck starts so progress reports are shown against it.
void TVRTQ_LIST::S_RecheckAllClick() {
  const int n = model_->count();
  if (n == 0) return;
  std::vector<int> rows(static_cast<size_t>(n));
  std::iota(rows.begin(), rows.end(), 0);
  recheckAllTotal_ = n;
  LV->setEnabled(false);
  batch_->recheck(rows);
  // The panel starts at "0/n".
  panels_[2]->setText(Tr("再検査中... %1/%2 (ESCで中止)").arg(0).arg(n));
}

void TVRTQ_LIST::S_CopyDetailClick() {
  // With an empty list nothing is copied; with rows but no selection only the version line is
  // copied.
  if (model_->count() == 0) return;
  const std::vector<int> rows = SelectedRowsInOrder();
  if (rows.empty()) {
    QGuiApplication::clipboard()->setText(DetailsTail());
    return;
  }
  // The reports are made on the workers; detailsReady fills the clipboard.
  batch_->report(rows);
}

void TVRTQ_LIST::S_SelectAllClick() { LV->selectAll(); }

void TVRTQ_LIST::S_InvertSelectionClick() {
  Selection selection = CurrentSelection();
  InvertSelection(selection);
  ApplySelection(selection, FocusedIndex());
}

// Clicking a new column resets the others' flags, so its first sort is ascending; clicking it
// again flips the direction. For example, Name ascending, Name descending, then Size ascending.
// The flags change even when the list is empty.
void TVRTQ_LIST::LVColumnClick(int column) {
  if (column < 0 || column >= kColumnCount) return;
  for (int c = 0; c < kColumnCount; ++c)
    if (c != column) ascending_[c] = false;
  ascending_[column] = !ascending_[column];
  const int n = model_->count();
  if (n == 0) return;
  const std::vector<uint32_t> order = SortOrder(model_->entries(), column, ascending_[column]);
  const Selection before = CurrentSelection();
  const int oldFocus = FocusedIndex();
  Selection after(static_cast<size_t>(n), 0);
  int focus = -1;
  // after[i] = before[order[i]], so the selection and the focus follow their entries to the new
  // positions.
  for (int i = 0; i < n; ++i) {
    const uint32_t from = order[static_cast<size_t>(i)];
    after[static_cast<size_t>(i)] = before[from];
    if (static_cast<int>(from) == oldFocus) focus = i;
  }
  model_->edit([&](Entries& entries) { Permute(entries, order); });
  ApplySelection(after, focus);
  // The arrow shows the column and direction just applied.
  LV->horizontalHeader()->setSortIndicator(column, ascending_[column] ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Deselects the focused entry (entry 0 when asked and none has it), then
// selects, focuses and shows index.
void TVRTQ_LIST::Choose(int index, bool deselectOld) {
  // setCurrentIndex with Select|Rows makes the row both current and selected across all columns.
  QItemSelectionModel* selection = LV->selectionModel();
  if (deselectOld) {
    const int old = FocusedIndex() >= 0 ? FocusedIndex() : 0;
    selection->select(model_->index(old, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  }
  selection->setCurrentIndex(model_->index(index, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  LV->scrollTo(model_->index(index, 0));
}

void TVRTQ_LIST::S_SearchClick() {
  bool ok = false;
  const QString text = AskText(this, Tr("検索"), Tr("ファイル名(部分一致)"),
                                             lastSearch_, &ok);
  if (!ok) return;
  // The text is kept lower-cased; it is also the default offered the next time the dialog opens.
  lastSearch_ = text.toLower();
  SearchStep(true);
}

void TVRTQ_LIST::S_SearchNextClick() { SearchStep(true); }
void TVRTQ_LIST::S_SearchPrevClick() { SearchStep(false); }

void TVRTQ_LIST::SearchStep(bool forward) {
  // An empty list is not searched.
  if (model_->count() == 0) return;
  const int focus = FocusedIndex();
  const int found = forward ? SearchForward(model_->entries(), lastSearch_, focus)
                            : SearchBackward(model_->entries(), lastSearch_, focus);
  // When nothing matches, an error is shown and the focus stays where it was.
  if (found < 0) {
    ShowError(this, Tr("対象が見つかりませんでした"), Tr("検索"));
    return;
  }
  Choose(found, true);
}

// Without a focused row nothing is requested.
void TVRTQ_LIST::S_PlayPauseClick() {
  const int focus = FocusedIndex();
  if (focus < 0) return;
  emit PlayPauseRequested(model_->at(focus).path());
}

void TVRTQ_LIST::S_StopClick() { emit StopRequested(); }
void TVRTQ_LIST::S_FfClick() { emit FastForwardRequested(); }
void TVRTQ_LIST::S_RewClick() { emit RewindRequested(); }

void TVRTQ_LIST::S_NextClick() {
  const int n = model_->count();
  if (n == 0) return;
  const int index = NextIndex(n, FocusedIndex());
  // With no focus, row n-1 is made current first, so the deselection in the next Choose falls on
  // it rather than on row 0.
  if (FocusedIndex() < 0) Choose(n - 1, false);
  Choose(index, true);
  emit OpenRequested(model_->at(index).path());
}

void TVRTQ_LIST::S_PrevClick() {
  const int n = model_->count();
  if (n == 0) return;
  const int index = PreviousIndex(n, FocusedIndex());
  // With no focus, row 0 is made current first, so the next Choose deselects that row.
  if (FocusedIndex() < 0) Choose(0, false);
  Choose(index, true);
  emit OpenRequested(model_->at(index).path());
}

void TVRTQ_LIST::S_RandomClick() {
  const int n = model_->count();
  if (n == 0) return;
  const bool hadFocus = FocusedIndex() >= 0;
  // The focused row is deselected before a random row is chosen, so only the new row is added to
  // the selection.
  if (hadFocus)
    LV->selectionModel()->select(model_->index(FocusedIndex(), 0),
                                 QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  const int index = RandomIndex(n, random_);
  Choose(index, false);
  emit OpenRequested(model_->at(index).path());
}

bool TVRTQ_LIST::ContinueAfterEndOfFile() {
  const int n = model_->count();
  // Continues only while the window is shown, list play is on and the list has rows.
  if (!isVisible() || !S_ListPlay->isChecked() || n == 0) return false;
  const int focus = FocusedIndex();
  const int index = ContinuationIndex(n, focus, S_RandomPlay->isChecked(), random_);
  // A negative index means playback ends here.
  if (index < 0) return false;
  // The old row is deselected only when one had focus.
  Choose(index, focus >= 0);
  const QString path = model_->at(index).path();
  if (!path.isEmpty()) emit OpenRequested(path);
  // True only when a path was requested.
  return !path.isEmpty();
}

void TVRTQ_LIST::LVDblClick() {
  const int focus = FocusedIndex();
  if (focus >= 0) emit OpenRequested(model_->at(focus).path());
}

void TVRTQ_LIST::S_OpenClick() {
  const QStringList paths = QFileDialog::getOpenFileNames(
      this, Tr("ファイルを開く"), openDir_, Tr("開けそうなの全部 (*.*) (*)"), nullptr,
      QFileDialog::HideNameFilterDetails);
  if (paths.isEmpty()) return;
  // The next open dialog starts in the folder of the first chosen file.
  openDir_ = QFileInfo(paths.first()).absolutePath();
  AddBatch(paths);
}

void TVRTQ_LIST::S_OpenFolderClick() {
  // This folder is remembered apart from openDir_, which the file dialogs share.
  const QString folder = QFileDialog::getExistingDirectory(this, Tr("読み込むフォルダを選択"), folderName_);
  if (folder.isEmpty()) return;
  folderName_ = folder;
  AddFolder(folder);
}

void TVRTQ_LIST::S_SaveClick() { SaveList(false); }
void TVRTQ_LIST::S_SaveSelectedClick() { SaveList(true); }

// The filters must stay in kFormats order, because the chosen filter's position picks the format.
// Two filters share the "WinAMP" name, but the patterns keep the strings distinct, so indexOf
// finds each one.
void TVRTQ_LIST::SaveList(bool selectedOnly) {
  const QStringList filters = {
      QStringLiteral("Vortaq (*.vrtql)"),        QStringLiteral("Media Player Classic (*.pls)"),
      QStringLiteral("DV (*.lst)"),              QStringLiteral("Zoom Player (*.zpl)"),
      QStringLiteral("BSPlayer (*.bsl)"),        QStringLiteral("WinAMP (*.m3u)"),
      QStringLiteral("WinAMP (*.m3u8)")};
  QFileDialog dialog(this, Tr("名前を付けて保存"), openDir_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("vrtql"));
  // A name typed without an extension takes the chosen type's.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
    // Changing the filter changes the default suffix; for example, the sixth filter gives "m3u",
    // the row's extension without its dot.
    if (const ListFormat* f = ListFormatAt(static_cast<int>(filters.indexOf(filter))))
      dialog.setDefaultSuffix(QString::fromLatin1(f->extension + 1));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  // A filter string not in the list gives -1, which falls back to the own format.
  const int filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  openDir_ = QFileInfo(path).absolutePath();
  QString caption;
  const QString error = SaveListAs(path, filterIndex < 0 ? 0 : filterIndex, selectedOnly, &caption);
  if (!error.isEmpty()) ShowError(this, error, caption);
}

// Falls back to the first row when the index finds none. The caption is set before writing so the
// caller has it for any error.
QString TVRTQ_LIST::SaveListAs(const QString& path, int filterIndex, bool selectedOnly, QString* caption) {
  const ListFormat* format = ListFormatAt(filterIndex);
  if (!format) format = ListFormatAt(0);
  *caption = Tr(format->writeErrorCaption);
  // Without an extension the list would be read back as something else.
  const QString target = QFileInfo(path).suffix().isEmpty() ? path + QLatin1String(format->extension) : path;
  Entries entries;
  const Selection selection = CurrentSelection();
  // With only the selection wanted and none selected, entries stay empty, so WriteList writes no
  // file and returns "", and no error appears.
  for (int i = 0; i < model_->count(); ++i)
    if (!selectedOnly || selection[static_cast<size_t>(i)]) entries.push_back(model_->at(i));
  return WriteList(*format, target, entries);
}

void TVRTQ_LIST::S_CloseClick() { close(); }

void TVRTQ_LIST::S_FontClick() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, LV->font(), this);
  // A cancelled dialog keeps the current font.
  if (!ok) return;
  LV->setFont(font);
  // The row height follows the new font.
  LV->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
}

void TVRTQ_LIST::closeEvent(QCloseEvent* event) {
  // Closing only hides: the list lives as long as the program.
  event->ignore();
  hide();
  // Hidden tells listeners that the window has gone from view.
  emit Hidden();
}

void TVRTQ_LIST::keyPressEvent(QKeyEvent* event) {
  // Escape is taken only while the batch is busy; after a confirmation the batch stops. Either way
  // the key goes no further. Otherwise keys go to the window as usual.
  if (event->key() == Qt::Key_Escape && batch_->busy()) {
    if (Confirm(this, Tr("現在解析中のファイルを最後に解析を中止します。よろしいですか?")))
      batch_->stop();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TVRTQ_LIST::dragEnterEvent(QDragEnterEvent* event) {
  // Only drops carrying URLs are accepted.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TVRTQ_LIST::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Non-local URLs are skipped. Each folder is handed to the batch at once, while files are
    // gathered and added in one call after the loop.
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (QFileInfo(path).isDir())
      AddFolder(path);
    else
      files << path;
  }
  AddBatch(files);
  event->acceptProposedAction();
}

}  // namespace vortaq::playlist
