/*
 * Shows a file to the user, either in the desktop's file manager over the session D-Bus or in a
 * text window of its properties. PropertiesText builds that text from QFileInfo plus a
 * caller-supplied report, and ShowPropertiesWindow puts it in a self-deleting dialog.
 */
#include "file_properties.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPlainTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "local_path.h"
#include "platform/translate.h"

namespace vortaq {

namespace {

// Used as both the service name and the interface name of the call.
const QString kManager = QStringLiteral("org.freedesktop.FileManager1");

}  // namespace

bool AskFileManager(const QString& path) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // False tells the caller that no file manager could be asked, so it can fall back to something
  // else.
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kManager))
    return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      kManager, QStringLiteral("/org/freedesktop/FileManager1"), kManager, QStringLiteral("ShowItems"));
  // ShowItems takes a list of file URIs and a startup id, here empty.
  call << QStringList{QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded())} << QString();
  // No reply is awaited, so true means only that the request was sent.
  bus.call(call, QDBus::NoBlock);
  return true;
}

QString PropertiesText(const QString& path, const QString& report) {
  const QFileInfo info(path);
  const QFileDevice::Permissions p = info.permissions();
  QString mode;
  const std::pair<QFileDevice::Permission, char> bits[] = {
      {QFileDevice::ReadOwner, 'r'}, {QFileDevice::WriteOwner, 'w'}, {QFileDevice::ExeOwner, 'x'},
      {QFileDevice::ReadGroup, 'r'}, {QFileDevice::WriteGroup, 'w'}, {QFileDevice::ExeGroup, 'x'},
      {QFileDevice::ReadOther, 'r'}, {QFileDevice::WriteOther, 'w'}, {QFileDevice::ExeOther, 'x'}};
  // Builds the ls-style triple for owner, group and others: permissions 0644 give "rw-r--r--".
  for (const auto& [bit, c] : bits) mode += QLatin1Char(p.testFlag(bit) ? c : '-');
  const auto date = [](const QDateTime& t) {
    // Times the file system doesn't record, such as a missing birth time, show as "-".
    return t.isValid() ? t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QStringLiteral("-");
  };
  return Tr("パス: %1\nサイズ: %2 バイト\n作成日時: %3\n更新日時: %4\nアクセス日時: %5\n"
                        "アクセス権: %6 (%7:%8)\n\n%9")
      .arg(DisplayPath(path), QLocale(QLocale::English).toString(info.size()), date(info.birthTime()),
           date(info.lastModified()), date(info.lastRead()), mode, info.owner(), info.group(), report);
}

void ShowPropertiesWindow(const QString& path, const QString& report, QWidget* owner) {
  // A separate top-level window owned by owner. WA_DeleteOnClose frees it on close, so no pointer
  // to it is kept.
  auto* dialog = new QDialog(owner, Qt::Window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("Properties"));
  dialog->setWindowTitle(Tr("プロパティ"));
  auto* view = new QPlainTextEdit(PropertiesText(path, report), dialog);
  view->setReadOnly(true);
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(view);
  dialog->resize(560, 420);
  dialog->show();
}

}  // namespace vortaq
