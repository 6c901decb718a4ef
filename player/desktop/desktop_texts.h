// Texts of the desktop integration: the tag plug-in, the messengers and the
// file associations.
#pragma once

#include <QString>

#include "platform/translate.h"

namespace vortaq::texts {

inline QString kTagsCaption() { return Tr("mp3infpの読み込み"); }
inline QString kTagsMissing() { return Tr("libvrtqtags.soが見つかりません\nmp3infpをインストールするかlibvrtqtags.soをVortaqと同じフォルダに置いて下さい"); }
inline QString kTagsTooOld() { return Tr("mp3infp v2.53以上が必要です\n最新版にバージョンアップして下さい"); }

inline constexpr char16_t kSkypeNotInstalled[] = u"Skype is not installed!";
inline QString kSkypeNoReply() { return Tr("Skypeとの通信ができませんでした\nSkypeで許可を出していない場合は出してください\n(Vortaqの再起動が必要です)"); }
inline QString kSkypeCaption() { return Tr("Skype曲名送信"); }

inline QString kMenuWatrack() { return Tr("MirandaIMのWATrackに反応させる(&W)"); }
inline QString kMenuMsn() { return Tr("MSN Messengerに反応させる(&N)"); }
inline QString kMenuSkype() { return Tr("Skypeに反応させる(&S)"); }

// A write of mimeapps.list or of our record failed: the files are as before.
inline QString kAssociationFailed() { return Tr("関連付けの設定ファイルを書き込めませんでした。"); }

}  // namespace vortaq::texts
