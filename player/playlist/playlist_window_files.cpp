// The playlist's commands that change files on disk.
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QUrl>

#include "analysis_batch.h"
#include "detail_rename.h"
#include "message_box.h"
#include "platform/file_ops.h"
#include "platform/file_operations.h"
#include "platform/local_path.h"
#include "playlist_table_model.h"
#include "playlist_window.h"
#include "transfer_job.h"

#include "platform/file_properties.h"

#include <cerrno>
#include "platform/translate.h"

namespace vortaq::playlist {

// Closes the player's current file only when both callbacks are set, the path is not empty and it
// equals the current file exactly; rename-by-details, delete and move call it before they touch a
// file on disk.
void TVRTQ_LIST::ReleaseFile(const QString& path) {
  if (currentFile_ && closeCurrent_ && !path.isEmpty() && currentFile_() == path) closeCurrent_();
}

void TVRTQ_LIST::S_RenameClick() {
  // No focused row, or one past the model's end, ends the command without asking anything.
  const int row = FocusedIndex();
  if (row < 0 || row >= model_->count()) return;
  const QString oldName = QFileInfo(model_->at(row).path()).fileName();
  bool ok = false;
  const QString answer = AskText(this, Tr("ファイル名の変更"), Tr("ファイル名"),
                                               oldName, &ok);
  // A cancelled dialog or an unchanged name leaves the disk and the list untouched.
  if (!ok || answer == oldName) return;
  // RenameEntry's name checks return before any file call, so a name rejected there leaves errno
  // at 0 and gets the generic text below instead of an error code left over from earlier.
  errno = 0;
  if (!RenameEntry(row, answer)) {
    // Why, in words: a name already taken is the common case.
    const int error = errno;
    const QString reason = error != 0 ? FileErrorText(error) : Tr("使えない名前です");
    ShowError(this, Tr("ファイル名の変更に失敗しました\n(%1)").arg(reason), Tr("エラー"));
  }
}

// Validates the name, renames the file inside its own folder with RenameNoReplace, and only after
// that succeeds replaces the row's entry and emits FileRenamed(from, to); every rejection returns
// false with the model unchanged.
bool TVRTQ_LIST::RenameEntry(int row, const QString& newName) {
  if (row < 0 || row >= model_->count()) return false;
  // A name with a separator would move the file elsewhere; "." and ".." name folders.
  if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".") ||
      newName == QLatin1String("..") || LocalFromPath(newName).size() > kMaxNameBytes)
    return false;
  const QString from = model_->at(row).path();
  // The target keeps the source's folder: only the last path part changes.
  const QString to = QFileInfo(from).absolutePath() + QLatin1Char('/') + newName;
  if (!RenameNoReplace(from, to)) return false;
  // The entry is copied, given the new path and put back, so its other fields survive the rename.
  Entry entry = model_->at(row);
  entry.setPath(to);
  model_->replace(row, std::move(entry));
  emit FileRenamed(from, to);
  return true;
}

void TVRTQ_LIST::S_RenameDetailClick() { RenameSelectedWithDetails(); }

// Renames each selected row to the target DetailRenameTarget builds from its path and detail; an
// empty or unchanged target, or a failed rename, skips that row without a message, and no
// FileRenamed is emitted here.
void TVRTQ_LIST::RenameSelectedWithDetails() {
  for (int row : SelectedRowsInOrder()) {
    if (row >= model_->count()) break;
    const Entry& entry = model_->at(row);
    const QString from = entry.path();
    const QString to = DetailRenameTarget(from, entry.detail());
    if (to.isEmpty() || to == from) continue;
    ReleaseFile(from);
    if (!RenameNoReplace(from, to)) continue;
    // Copied from the reference before replace overwrites the entry it points to.
    Entry renamed = entry;
    renamed.setPath(to);
    model_->replace(row, std::move(renamed));
  }
}

// Asks once for the whole selection with No as default, then gives DeleteSelectedFiles a callback
// that asks per file whether a file that cannot go to the trash is removed for good.
void TVRTQ_LIST::S_FileDeleteClick() {
  if (SelectedRowsInOrder().empty()) return;
  QMessageBox box(QMessageBox::Information, Tr("確認"),
                  Tr("選択してあるファイルを削除します。宜しいですか?"),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  if (box.exec() != QMessageBox::Yes) return;
  DeleteSelectedFiles([this](const QString& path) {
    QMessageBox ask(QMessageBox::Warning, Tr("確認"),
                    Tr("%1\nはごみ箱に移動できません。完全に削除しますか?").arg(path),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setDefaultButton(QMessageBox::No);
    return ask.exec() == QMessageBox::Yes;
  });
}

// Uses the selection mask twice: first to pick the rows whose files are deleted, then, with the
// flags of surviving files cleared, as the mask RemoveSelected drops from the list. Example: rows
// 0 and 2 selected, row 2 cannot be trashed and the user answers No, so the mask becomes 1,0,0 and
// only row 0 leaves the list.
void TVRTQ_LIST::DeleteSelectedFiles(const std::function<bool(const QString&)>& askDelete) {
  Selection selection = CurrentSelection();
  QStringList failed;
  // Bounded by both the mask size and the model count.
  for (size_t i = 0; i < selection.size() && i < static_cast<size_t>(model_->count()); ++i) {
    if (!selection[i]) continue;
    const QString path = model_->at(static_cast<int>(i)).path();
    ReleaseFile(path);
    // A path that no longer exists counts as gone without any file call, so its stale entry is
    // removed; askDelete is only called when the trash move fails.
    bool gone = !PathExists(path) || MoveToTrash(path);
    if (!gone && askDelete(path)) {
      gone = RemoveFile(path);
      // Only files the user agreed to delete for good and that still could not be removed are
      // reported; declined ones are not.
      if (!gone) failed << path;
    }
    // An entry whose file is still there stays in the list.
    if (!gone) selection[i] = 0;
  }
  // The model is edited only when at least one flag is still set, so a run where every file
  // survived changes nothing.
  if (std::find(selection.begin(), selection.end(), 1) != selection.end())
    model_->edit([&](Entries& entries) { RemoveSelected(entries, selection); });
  if (!failed.isEmpty())
    ShowError(this, failed.join(QLatin1Char('\n')) + Tr("\nを削除できませんでした"),
              Tr("ファイル削除中のエラー"));
}

}  // namespace vortaq::playlist

namespace vortaq::playlist {

// Collects the paths of the selected rows in order; for a move each file is released as it is
// collected, before the transfer starts.
QStringList TVRTQ_LIST::TransferSources(bool move) {
  QStringList sources;
  for (int row : SelectedRowsInOrder()) {
    if (row >= model_->count()) break;
    sources << model_->at(row).path();
    if (move) ReleaseFile(sources.back());
  }
  return sources;
}

// Runs the whole transfer at once through TransferFiles and applies its results; returns the
// joined error texts, empty when nothing was selected or nothing failed.
QString TVRTQ_LIST::TransferSelected(bool move, const QString& folder, const TransferHooks& hooks) {
  const QStringList sources = TransferSources(move);
  if (sources.isEmpty()) return QString();
  return ApplyTransfer(sources, TransferFiles(sources, folder, move, hooks), move);
}

// Pairs results with sources by index. Every error text is collected; for a move whose outcome is
// kDone, every row holding the source path, duplicates included, gets the target path, while
// copies leave the list as it is.
QString TVRTQ_LIST::ApplyTransfer(const QStringList& sources, const std::vector<TransferResult>& results,
                                  bool move) {
  QStringList errors;
  for (size_t i = 0; i < results.size() && i < static_cast<size_t>(sources.size()); ++i) {
    const TransferResult& r = results[i];
    if (!r.error.isEmpty()) errors << r.error;
    if (!move || r.outcome != TransferResult::kDone) continue;
    const QString& from = sources[static_cast<qsizetype>(i)];
    for (int row = 0; row < model_->count(); ++row) {
      if (model_->at(row).path() != from) continue;
      Entry entry = model_->at(row);
      entry.setPath(r.target);
      model_->replace(row, std::move(entry));
    }
  }
  return errors.join(QLatin1Char('\n'));
}

void TVRTQ_LIST::S_FileCopyClick() { TransferWithDialogs(false); }
void TVRTQ_LIST::S_FileMoveClick() { TransferWithDialogs(true); }

// Only one transfer runs at a time: a running job or an empty selection ends here. The folder
// dialog opens at the last chosen folder and remembers the new one.
void TVRTQ_LIST::TransferWithDialogs(bool move) {
  if (job_ || SelectedRowsInOrder().empty()) return;
  const QString folder = QFileDialog::getExistingDirectory(
      this, move ? Tr("移動先のフォルダを選択") : Tr("コピー先のフォルダを選択"), folderName_);
  if (folder.isEmpty()) return;
  folderName_ = folder;
  StartTransfer(move, folder);
}

// Starts a transfer in the background and returns false when a job is already running or nothing
// is selected. All job signals are connected before Start so none is missed: cancel goes to the
// job, Progress to the dialog, CollisionAsked to AskCollision and Finished to EndTransfer.
bool TVRTQ_LIST::StartTransfer(bool move, const QString& folder) {
  if (job_) return false;
  const QStringList sources = TransferSources(move);
  if (sources.isEmpty()) return false;
  // A "for all" answer from an earlier job must not answer this one's collisions.
  collisionForAll_.reset();
  job_ = new TransferJob(sources, folder, move, this);
  // Not modal: a modal progress box runs events inside each update.
  transferProgress_ = new QProgressDialog(move ? Tr("移動中...") : Tr("コピー中..."),
                                          Tr("キャンセル"), 0, 1000, this);
  // Closing the dialog deletes it; the Progress handler checks transferProgress_ for null before
  // using it.
  transferProgress_->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog appears only when the transfer takes longer than 300 ms.
  transferProgress_->setMinimumDuration(300);
  // Reaching the maximum neither hides nor resets the dialog; EndTransfer closes it.
  transferProgress_->setAutoClose(false);
  transferProgress_->setAutoReset(false);
  connect(transferProgress_, &QProgressDialog::canceled, job_, &TransferJob::Cancel);
  connect(job_, &TransferJob::Progress, this, [this](qint64 done, qint64 total, int filesDone, int filesTotal) {
    if (!transferProgress_) return;
    transferProgress_->setLabelText(Tr("%1 / %2 MB, %3 / %4 ファイル")
                                        .arg(done / 1048576.0, 0, 'f', 1)
                                        .arg(total / 1048576.0, 0, 'f', 1)
                                        .arg(filesDone)
                                        .arg(filesTotal));
    // The bar runs in thousandths: 512 MB done of 2048 MB gives 250; a zero total gives 0 instead
    // of dividing by zero.
    transferProgress_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
  });
  connect(job_, &TransferJob::CollisionAsked, this, &TVRTQ_LIST::AskCollision);
  connect(job_, &TransferJob::Finished, this, &TVRTQ_LIST::EndTransfer);
  job_->Start();
  return true;
}

// Every collision is answered from the stored "for all" choice, else from the collisionPrompt_
// hook at once, else from a dialog answered later. Nothing is answered once the job has ended.
void TVRTQ_LIST::AskCollision(const QString& target, bool several) {
  if (!job_) return;
  if (collisionForAll_) {
    job_->Answer(*collisionForAll_);
    return;
  }
  // The dialog's answer arrives later, when the job may already be gone, so job_ is checked again
  // at that moment.
  const auto answer = [this](Collision c, bool forAll) {
    if (forAll) collisionForAll_ = c;
    if (job_) job_->Answer(c);
  };
  if (collisionPrompt_) {
    const auto [c, forAll] = collisionPrompt_(target, several);
    answer(c, forAll);
    return;
  }
  // Window-modal and opened, not run: the transfer's other events go on.
  auto* box = new QMessageBox(QMessageBox::Question, Tr("確認"),
                              Tr("%1\nは既にあります。上書きしますか?").arg(target), QMessageBox::NoButton,
                              this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* overwrite = box->addButton(Tr("上書き"), QMessageBox::AcceptRole);
  QPushButton* skip = box->addButton(Tr("スキップ"), QMessageBox::RejectRole);
  box->addButton(Tr("キャンセル"), QMessageBox::DestructiveRole);
  box->setDefaultButton(skip);
  if (several) box->setCheckBox(new QCheckBox(Tr("以降のすべてに適用")));
  // Any way of closing the box other than the overwrite or skip button counts as cancel; "for all"
  // needs both several files and the box ticked.
  connect(box, &QMessageBox::finished, this, [box, overwrite, skip, answer, several] {
    const bool forAll = several && box->checkBox() && box->checkBox()->isChecked();
    if (box->clickedButton() == overwrite) answer(Collision::kOverwrite, forAll);
    else if (box->clickedButton() == skip) answer(Collision::kSkip, forAll);
    else answer(Collision::kCancel, forAll);
  });
  box->open();
}

// Runs on the job's Finished signal. It applies the results with the job's own sources and move
// flag, not the current selection, shows any errors and emits TransferDone with the error text,
// empty on success.
void TVRTQ_LIST::EndTransfer(const std::vector<TransferResult>& results) {
  TransferJob* job = job_;
  if (!job) return;
  // Cleared first so AskCollision and a new StartTransfer see no running job from here on.
  job_ = nullptr;
  const bool move = job->move();
  const QString errors = ApplyTransfer(job->sources(), results, move);
  // deleteLater because this runs inside the job's own signal; deleting it now would destroy the
  // sender mid-emission.
  job->deleteLater();
  if (transferProgress_) transferProgress_->close();
  transferProgress_ = nullptr;
  if (!errors.isEmpty())
    ShowErrorLater(this, errors, move ? Tr("ファイル移動中のエラー") : Tr("ファイルコピー中のエラー"));
  emit TransferDone(errors);
}

}  // namespace vortaq::playlist

namespace vortaq::playlist {

// Uses the focused row, else the first selected row; with neither, nothing opens.
void TVRTQ_LIST::S_PropertyClick() {
  int row = FocusedIndex();
  if (row < 0 || row >= model_->count()) {
    const std::vector<int> rows = SelectedRowsInOrder();
    if (rows.empty()) return;
    row = rows.front();
  }
  const QString path = model_->at(row).path();
  // The desktop's file manager shows its own properties; without one on the
  // session bus our window stands in.
  if (!AskFileManager(path)) ShowOwnProperties(row);
}

// Records which file the report is for, so detailsReady can open the dialog for it once the
// asynchronous report is done.
void TVRTQ_LIST::ShowOwnProperties(int row) {
  if (row < 0 || row >= model_->count()) return;
  propertiesPath_ = model_->at(row).path();
  // The report is made on a worker; detailsReady opens the dialog.
  batch_->report({row});
}

}  // namespace vortaq::playlist
