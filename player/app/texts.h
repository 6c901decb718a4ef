// The program's own texts: captions, messages and menu items.
#pragma once

#include <QString>
#include "platform/translate.h"

namespace vortaq::texts {

inline const QString kApplicationTitle = QStringLiteral("Vortaq6.4 121014");
// Texts that pass through Tr are functions, so Tr runs at each call rather than once during static
// initialization; the QStringLiteral constants, such as the title and kChecking, never pass
// through Tr.
inline QString kError() { return Tr("エラー"); }
inline QString kConfirm() { return Tr("確認"); }
inline QString kDone() { return Tr("完了"); }
inline QString kPlayerError() { return Tr("MediaPlayer内部からのエラー"); }
inline const QString kChecking = QStringLiteral("Checking...");

// Each of the two INI messages says what cannot be shown without its file;
// kCodecsIniMissingCaption is a caption saying the program still works without it.
inline QString kFormatIniMissing() { return Tr("FORMAT.INIが見つからないので詳細の表示ができません。"); }
inline QString kCodecsIniMissing() { return Tr("CODECS.INIが見つからないのでCodec名の表示ができません。"); }
inline QString kCodecsIniMissingCaption() { return Tr("無くても動きますが"); }

// %1 takes the reason text unchanged, after the library name.
inline QString LoadFailed(const QString& reason) {
  return Tr("libprobex.soの読み込みに失敗しました(%1)").arg(reason);
}
// The refusals of the analysis library are complete sentences with no placeholder.
inline QString LibraryBroken() { return Tr("libprobex.soが異常です。"); }
inline QString LibraryNotUnicode() {
  return Tr("Unicode対応前のlibprobex.soは使えません。");
}
inline QString LibraryAnsi() { return Tr("ANSI版のlibprobex.soは使えません。"); }

// A path the analysis record cannot hold (255 UTF-16 units at most).
inline QString PathTooLong(qsizetype units) {
  return Tr("パスが長すぎるので詳細の表示ができません(%1文字、上限255文字)。").arg(units);
}
// The engine could not open a file: what failed, then the engine's reason.
inline QString OpenFailed(const QString& fileName, const QString& detail) {
  // The two-argument arg fills %1 and %2 in one pass, so a file name that itself contains "%2" is
  // shown as it is instead of receiving the engine's detail.
  return Tr("%1\nを開けませんでした。\n\n(mpv: %2)").arg(fileName, detail);
}

// A local file that cannot be read at all, with the reason in words.
inline QString CannotOpen(const QString& fileName, const QString& reason) {
  // Same layout as OpenFailed, with a plain reason in place of the engine's.
  return Tr("%1\nを開けませんでした。\n\n(%2)").arg(fileName, reason);
}

inline QString kOpenDialogTitle() { return Tr("なんか開く"); }
// Each name keeps its designed pattern text; the pattern that Qt applies is the
// last group (every file, dotted or not), hidden with HideNameFilterDetails.
inline QString kOpenDialogFilter() { return Tr("再生できそうなもの (*.*) (*)\nPlayList File (*.vrtql) (*.vrtql)"); }

// Caption and prompt of the step input; the prompt asks for a whole number of seconds or frames,
// zero or more.
inline QString kStepCaption() { return Tr("カーソル左右時の移動量"); }
inline QString kStepPrompt() { return Tr("秒/フレーム 0以上の整数値"); }
// The conversion message of a step that is no whole number of 0 to 86,400.
inline QString NotAStep(const QString& text) {
  return Tr("'%1' は有効な整数値ではありません (0〜86400)").arg(text);
}

// Adjacent literals join into one string before Tr, so the whole table is one translation unit; a
// tab separates each key from its action, and every row but the last ends in a newline.
inline QString kKeyList() { return Tr("Space\t再生 / 一時停止\n"
    "← →\t移動量(カーソルキー移動量)だけ戻る / 進む\n"
    "Ctrl+← →\t60秒戻る / 進む\n"
    "F, Alt+Enter\t全画面の切り替え\n"
    "Esc\t全画面を終わる\n"
    "1 2 3\tx1 / x2 / x0.5\n"
    "4 5 6\t画面1/16 / 画面1/4 / 画面1/2\n"
    "[ ]\t速度を下げる / 上げる\n"
    "9 0\t音量を下げる / 上げる\n"
    "M\t消音の切り替え\n"
    ", .\t1コマ戻る / 進む\n"
    "Page Up / Page Down\tプレイリストの前 / 次のファイル\n"
    "画面上のホイール\t音量\n"
    "画面のダブルクリック\t全画面の切り替え\n"
    "Ctrl+O / Ctrl+U\t開く / ファイル以外のものを開く\n"
    "Ctrl+P / Ctrl+Z\tプレイリスト / 拡大鏡\n"
    "Ctrl+T / Ctrl+H / Ctrl+C\t常に最前面 / コントロール非表示 / 詳細のコピー"); }

// The main window's menus.
namespace menu {
// An ampersand marks the following letter as the menu mnemonic; items without one, such as the
// transparency and hint entries, have no access key.
inline QString kFile() { return Tr("ファイル(&F)"); }
inline QString kFileOpen() { return Tr("開く(&O)"); }
inline QString kFileClose() { return Tr("閉じる(&C)"); }
inline QString kExit() { return Tr("終了(&X)"); }
inline QString kView() { return Tr("表示(&V)"); }
inline QString kAlwaysOnTop() { return Tr("常に最前面に表示(&T)"); }
inline QString kHideControl() { return Tr("コントロール非表示(&H)"); }
inline QString kPlayList() { return Tr("プレイリスト(&P)"); }
inline QString kTrans() { return Tr("半透明"); }
inline QString kTransOff() { return Tr("オフ"); }
// The percent labels are plain constants and are not translated.
inline const QString kTrans25 = QStringLiteral("25%");
inline const QString kTrans50 = QStringLiteral("50%");
inline const QString kTrans75 = QStringLiteral("75%");
inline QString kTransMain() { return Tr("メインウインドウも半透明"); }
inline QString kHint() { return Tr("ヒント設定"); }
inline QString kHintShow() { return Tr("表示する"); }
inline QString kHintNormal() { return Tr("通常表示ヒント"); }
inline QString kFontColor() { return Tr("文字色"); }
inline QString kBGColor() { return Tr("背景色"); }
inline QString kHintEx() { return Tr("半透明ヒント"); }
inline QString kShadowColor() { return Tr("縁取り色"); }
inline QString kCopyDetail() { return Tr("詳細のコピー(&C)"); }
inline QString kOption() { return Tr("オプション(&O)"); }
inline QString kResume() { return Tr("レジューム(&R)"); }
inline QString kCheckExt() { return Tr("拡張子自動リネーム(&E)"); }
inline QString kExec() { return Tr("多重起動を許可する(&T)"); }
inline QString kAddReadOnly() { return Tr("再生前に読取専用属性を付加する(&A)"); }
inline QString kHelp() { return Tr("ヘルプ(&H)"); }
inline QString kVersion() { return Tr("バージョン情報(&A)"); }
inline QString kOpenUrl() { return Tr("ファイル以外のものを開く(&U)"); }
inline QString kProperty() { return Tr("プロパティ(&P)"); }
inline QString kSeek() { return Tr("拡大鏡(&Z)"); }
inline QString kNoTaskTray() { return Tr("タスクトレイアイコンを使用しない(&I)"); }
inline QString kNoTaskTrayPopup() { return Tr("タスクトレイのバルーンヘルプを使用しない(&B)"); }
inline QString kStopScreenSaver() { return Tr("実行中はスクリーンセーバー停止(&V)"); }
inline QString kSeekLeftRight() { return Tr("カーソルキー移動量(&C)"); }
inline QString kHardwareDecoding() { return Tr("ハードウェアデコード(&G)"); }
inline QString kOsd() { return Tr("画面にメッセージを表示(&D)"); }
inline QString kKanren() { return Tr("関連付け(&X)"); }
inline QString kReadme() { return Tr("Readme.txt参照(&R)"); }
inline QString kHistory() { return Tr("History.txt参照(&H)"); }
inline QString kFormat() { return Tr("Format.txt参照(&F)"); }
// kKeysCaption repeats kKeys without the mnemonic, for a window caption where an ampersand would
// show as it is.
inline QString kKeys() { return Tr("キー操作(&K)"); }
inline QString kKeysCaption() { return Tr("キー操作"); }
// Items of the tray icon's menu, also without mnemonics.
inline QString kTrayShowHide() { return Tr("表示/非表示"); }
inline QString kTrayPlayList() { return Tr("プレイリスト"); }
inline QString kTrayNext() { return Tr("次のファイル"); }
inline QString kTrayPrev() { return Tr("前のファイル"); }
inline QString kTrayRandom() { return Tr("ランダム"); }
inline QString kExitTray() { return Tr("終了"); }
}  // namespace menu

}  // namespace vortaq::texts
