/*
 * Manages the "now playing" broadcast for opened files. Start switches on the chosen outputs and,
 * once any output is active, binds a tag library and a TagReader. Opened asks that reader for a
 * file's tags, and OnValues sends what comes back to the broadcast and re-emits it as TagsRead.
 * Closed and Shutdown cancel any read in progress, and Shutdown also releases every resource Start
 * created.
 */
#include "now_playing_session.h"

#include "desktop_texts.h"

namespace vortaq {

NowPlayingSession::NowPlayingSession(std::unique_ptr<MessengerTransport> transport, QObject* parent)
    : QObject(parent), transport_(std::move(transport)), broadcast_(transport_.get()) {}

NowPlayingSession::~NowPlayingSession() = default;

// Problems are collected as caption/text pairs rather than stopping the run, so a Skype failure
// still lets MSN and the tag binding go ahead.
QList<DesktopMessage> NowPlayingSession::Start(bool watrack, bool msn, bool skype,
                                               const QStringList& tagCandidates) {
  QList<DesktopMessage> messages;
  // The window is created only once, and it stays even when a later Start passes false.
  if (watrack && !watrack_) watrack_ = CreateWatrackWindow();
  broadcast_.SetMsn(msn);
  if (skype) {
    const QString error = broadcast_.SetSkype(true);
    if (!error.isEmpty()) messages.append({error, texts::kSkypeCaption()});
  }
  // Binding happens only after the outputs are set, and only if one of them is active. A failed
  // Bind leaves tags_ null, so the next Start tries the candidates again.
  if (broadcast_.active() && !tags_) {
    auto tags = std::make_shared<Mp3Infp>();
    const QString error = tags->Bind(tagCandidates);
    if (error.isEmpty()) {
      tags_ = tags;
      broadcast_.SetTagsBound(true);
      reader_ = std::make_unique<TagReader>(tags_);
      connect(reader_.get(), &TagReader::ValuesRead, this, &NowPlayingSession::OnValues);
    } else {
      messages.append({error, texts::kTagsCaption()});
    }
  }
  return messages;
}

void NowPlayingSession::Opened(const QString& path) {
  // With no active output there is nothing to clear or send.
  if (!broadcast_.active()) return;
  broadcast_.Clear();
  if (!reader_) return;
  // Remembered until OnValues, Closed or Shutdown clears it.
  pendingPath_ = path;
  reader_->Request(path);
}

void NowPlayingSession::Closed() {
  if (reader_) reader_->Cancel();
  pendingPath_.clear();
  if (broadcast_.active()) broadcast_.Clear();
}

void NowPlayingSession::Shutdown() {
  if (reader_) reader_->Cancel();
  pendingPath_.clear();
  if (broadcast_.active()) broadcast_.Clear();
  broadcast_.SetSkype(false);
  broadcast_.SetMsn(false);
  broadcast_.SetTagsBound(false);
  // A read still under way keeps the plug-in loaded until it returns.
  reader_.reset();
  tags_.reset();
  watrack_.reset();
}

void NowPlayingSession::OnValues(const QString& path, const TagValues& values) {
  pendingPath_.clear();
  // The Unicode flag comes from the bound library; it is false if Shutdown has already dropped it.
  broadcast_.Send(values, tags_ && tags_->unicode());
  emit TagsRead(path, values);
}

}  // namespace vortaq
