/*
 * Shows the program's message boxes and a one-line text question. Every box first goes through
 * ToStandardError, which records the text for LastMessage. When VORTAQ_MESSAGES is "stderr", it
 * prints the caption and text instead and takes the default answer: nothing for plain boxes and No
 * for Confirm. Each box gets a spacer row so the caption fits. AskText bypasses that routing, so
 * it always shows its dialog.
 */
#include "message_box.h"

#include <QInputDialog>
#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <cstdio>

#include "texts.h"

namespace vortaq {

namespace {

QString g_last;

// A true result means the text went to standard error and the caller must show no box.
bool ToStandardError(const QString& caption, const QString& text) {
  g_last = text;
  if (qEnvironmentVariable("VORTAQ_MESSAGES") != QLatin1String("stderr")) return false;
  std::fprintf(stderr, "vortaq: %s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  return true;
}

// Window managers cut a caption wider than the box; a box is sized by its
// text alone, so make room for the caption too.
void FitCaption(QMessageBox* box, const QString& caption) {
  // The spacer fills a new bottom row across every column, so the box is at least the caption's
  // pixel width plus 160 wide. A layout that is not a grid is left alone.
  const int want = QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 160;
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void Show(QWidget* owner, QMessageBox::Icon icon, const QString& text, const QString& caption) {
  if (ToStandardError(caption, text)) return;
  QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
  FitCaption(&box, caption);
  box.exec();
}

}  // namespace

void ShowError(QWidget* owner, const QString& text, const QString& caption) {
  Show(owner, QMessageBox::Critical, text, caption);
}

void ShowWarning(QWidget* owner, const QString& text, const QString& caption) {
  Show(owner, QMessageBox::Warning, text, caption);
}

void ShowInformation(QWidget* owner, const QString& text, const QString& caption) {
  Show(owner, QMessageBox::Information, text, caption);
}

// ShowErrorLater returns as soon as show() does, and the box deletes itself when closed.
void ShowErrorLater(QWidget* owner, const QString& text, const QString& caption) {
  if (ToStandardError(caption, text)) return;
  auto* box = new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  FitCaption(box, caption);
  box->show();
}

bool Confirm(QWidget* owner, const QString& text) {
  // In stderr mode the answer is false, meaning No.
  if (ToStandardError(texts::kConfirm(), text)) return false;
  QMessageBox box(QMessageBox::Question, texts::kConfirm(), text,
                  QMessageBox::Yes | QMessageBox::No, owner);
  FitCaption(&box, texts::kConfirm());
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QString LastMessage() { return g_last; }

QString AskText(QWidget* owner, const QString& caption, const QString& label, const QString& text, bool* ok) {
  QInputDialog dialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog.setWindowTitle(caption);
  dialog.setLabelText(label);
  dialog.setTextValue(text);
  const QFontMetrics metrics(dialog.font());
  // The width is the text's width plus 80, clamped to 420–900 px. A 100 px file name gives 420,
  // and a 1000 px one gives 900.
  dialog.resize(std::clamp(metrics.horizontalAdvance(text) + 80, 420, 900), dialog.sizeHint().height());
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (ok) *ok = accepted;
  // On cancel it returns an empty string and sets *ok to false; ok may be null.
  return accepted ? dialog.textValue() : QString();
}

}  // namespace vortaq
