/*
 * Lets the user pick file extensions from a multi-selection list, seeded with the default set and
 * extendable by typing, and then register or restore associations for the picked ones. Both
 * actions go the same way: ask through confirm_, pass Selected() to the Associations object held
 * by value, and either report failure and keep the dialog open or report success and accept.
 */
#include "association_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop_texts.h"
#include "message_box.h"
#include "platform/translate.h"

namespace vortaq {

// confirm_ is a member, so the two actions ask through one callable; as built here it shows a
// Confirm box over this dialog.
AssociationDialog::AssociationDialog(Associations associations, QWidget* parent)
    : QDialog(parent), associations_(std::move(associations)), confirm_([this](const QString& text) {
        return Confirm(this, text);
      }) {
  setObjectName(QStringLiteral("TVRTQ_KANREN"));
  setWindowTitle(Tr("関連付け"));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("LIST"));
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  list_->addItems(DefaultAssociationExtensions());
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("E_Ext"));
  auto* add = new QPushButton(Tr("追加"), this);
  auto* registerButton = new QPushButton(Tr("登録"), this);
  auto* restore = new QPushButton(Tr("元に戻す"), this);
  auto* cancel = new QPushButton(Tr("キャンセル"), this);
  auto* all = new QPushButton(Tr("全て選択"), this);
  auto* none = new QPushButton(Tr("全て解除"), this);
  // As the default button, Register is what Enter activates, also while the extension field has
  // focus.
  registerButton->setDefault(true);

  auto* addRow = new QHBoxLayout;
  addRow->addWidget(edit_);
  addRow->addWidget(add);
  auto* selectRow = new QHBoxLayout;
  selectRow->addWidget(all);
  selectRow->addWidget(none);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(registerButton);
  buttons->addWidget(restore);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(selectRow);
  layout->addLayout(addRow);
  layout->addLayout(buttons);

  connect(add, &QPushButton::clicked, this, &AssociationDialog::Add);
  connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(registerButton, &QPushButton::clicked, this, &AssociationDialog::RegisterSelected);
  connect(restore, &QPushButton::clicked, this, &AssociationDialog::RestoreSelected);
}

// An empty field adds nothing; otherwise the typed text becomes the last row, unselected, and the
// field is cleared for the next entry.
void AssociationDialog::Add() {
  if (edit_->text().isEmpty()) return;
  list_->addItem(edit_->text());
  edit_->clear();
}

void AssociationDialog::SelectAll(bool select) {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(select);
}

// Returns the selected texts in list order, top to bottom; with no selection the list is empty.
QStringList AssociationDialog::Selected() const {
  QStringList out;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) out << list_->item(i)->text();
  return out;
}

// Declining the confirmation leaves everything as it was; only success closes the dialog, through
// accept.
void AssociationDialog::RegisterSelected() {
  if (!confirm_(Tr("選択を纏めて関連付けを実行します。よろしいですか?"))) return;
  if (!associations_.Register(Selected())) {
    ShowError(this, texts::kAssociationFailed(), Tr("関連付け"));
    return;
  }
  ShowInformation(this, Tr("関連付けしました。"), Tr("完了"));
  accept();
}

void AssociationDialog::RestoreSelected() {
  if (!confirm_(Tr("Vortaqで関連付けたものを元に戻します。宜しいですか?"))) return;
  if (!associations_.Restore(Selected())) {
    ShowError(this, texts::kAssociationFailed(), Tr("関連付け"));
    return;
  }
  ShowInformation(this, Tr("元に戻しました。"), Tr("完了"));
  accept();
}

}  // namespace vortaq
