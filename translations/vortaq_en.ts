<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
  <context>
    <name>Vortaq</name>
    <message>
      <source>Speed 0× (pause)</source>
      <translation>Speed 0× (pause)</translation>
    </message>
    <message>
      <source>Speed %1×</source>
      <translation>Speed %1×</translation>
    </message>
    <message>
      <source>画面1/16</source>
      <translation>1/16 of the screen</translation>
    </message>
    <message>
      <source>画面1/4</source>
      <translation>1/4 of the screen</translation>
    </message>
    <message>
      <source>画面1/2</source>
      <translation>1/2 of the screen</translation>
    </message>
    <message>
      <source>コントロール</source>
      <translation>Controls</translation>
    </message>
    <message>
      <source>|◀</source>
      <translation>|◀</translation>
    </message>
    <message>
      <source>▶|</source>
      <translation>▶|</translation>
    </message>
    <message>
      <source>画面サイズ</source>
      <translation>Picture size</translation>
    </message>
    <message>
      <source>ダブルクリックで元に戻します</source>
      <translation>Double-click to reset</translation>
    </message>
    <message>
      <source>再生速度 ( [ と ] )</source>
      <translation>Playback speed ( [ and ] )</translation>
    </message>
    <message>
      <source>左右のバランス</source>
      <translation>Left/right balance</translation>
    </message>
    <message>
      <source>音量 ( 9 と 0、M で消音 )</source>
      <translation>Volume ( 9 and 0, M to mute )</translation>
    </message>
    <message>
      <source>区間リピートの開始位置: クリックで今の位置にします</source>
      <translation>Start of the A-B repeat: click to set it to the current position</translation>
    </message>
    <message>
      <source>区間リピートの終了位置: クリックで今の位置にします</source>
      <translation>End of the A-B repeat: click to set it to the current position</translation>
    </message>
    <message>
      <source>区間リピート: 開始位置から終了位置までを繰り返します</source>
      <translation>A-B repeat: repeats from the start to the end position</translation>
    </message>
    <message>
      <source>前のファイル (Page Up)</source>
      <translation>Previous file (Page Up)</translation>
    </message>
    <message>
      <source>次のファイル (Page Down)</source>
      <translation>Next file (Page Down)</translation>
    </message>
    <message>
      <source>Waylandではウインドウを常に最前面に置けません</source>
      <translation>Wayland does not let a window stay on top</translation>
    </message>
    <message>
      <source>[描画: %1 / デコード: %2]</source>
      <translation>[Drawing: %1 / Decoding: %2]</translation>
    </message>
    <message>
      <source>ソフトウェア</source>
      <translation>Software</translation>
    </message>
    <message>
      <source>バージョン情報</source>
      <translation>About</translation>
    </message>
    <message>
      <source>%1 を開くプログラムが見つかりません。
%2</source>
      <translation>No program was found to open %1.
%2</translation>
    </message>
    <message>
      <source>%1 が見つかりません。
(%2)</source>
      <translation>%1 was not found.
(%2)</translation>
    </message>
    <message>
      <source>情報</source>
      <translation>Information</translation>
    </message>
    <message>
      <source>ファイル以外を開く</source>
      <translation>Open Location</translation>
    </message>
    <message>
      <source>ファイル又はストリーミングファイルのURLを入力して下さい</source>
      <translation>Enter the address of a file or a stream</translation>
    </message>
    <message>
      <source>キャンセル</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>拡大鏡</source>
      <translation>Magnifier</translation>
    </message>
    <message>
      <source>エラー</source>
      <translation>Error</translation>
    </message>
    <message>
      <source>確認</source>
      <translation>Confirm</translation>
    </message>
    <message>
      <source>完了</source>
      <translation>Done</translation>
    </message>
    <message>
      <source>MediaPlayer内部からのエラー</source>
      <translation>Error from the player engine</translation>
    </message>
    <message>
      <source>FORMAT.INIが見つからないので詳細の表示ができません。</source>
      <translation>FORMAT.INI was not found, so no details can be shown.</translation>
    </message>
    <message>
      <source>CODECS.INIが見つからないのでCodec名の表示ができません。</source>
      <translation>CODECS.INI was not found, so no codec names can be shown.</translation>
    </message>
    <message>
      <source>無くても動きますが</source>
      <translation>Vortaq works without it</translation>
    </message>
    <message>
      <source>libprobex.soの読み込みに失敗しました(%1)</source>
      <translation>libprobex.so could not be loaded (%1)</translation>
    </message>
    <message>
      <source>libprobex.soが異常です。</source>
      <translation>libprobex.so is damaged.</translation>
    </message>
    <message>
      <source>Unicode対応前のlibprobex.soは使えません。</source>
      <translation>This libprobex.so predates Unicode and cannot be used.</translation>
    </message>
    <message>
      <source>ANSI版のlibprobex.soは使えません。</source>
      <translation>The ANSI build of libprobex.so cannot be used.</translation>
    </message>
    <message>
      <source>パスが長すぎるので詳細の表示ができません(%1文字、上限255文字)。</source>
      <translation>The path is too long for the details to be shown (%1 characters, at most 255).</translation>
    </message>
    <message>
      <source>%1
を開けませんでした。

(mpv: %2)</source>
      <translation>%1
could not be opened.

(mpv: %2)</translation>
    </message>
    <message>
      <source>%1
を開けませんでした。

(%2)</source>
      <translation>%1
could not be opened.

(%2)</translation>
    </message>
    <message>
      <source>なんか開く</source>
      <translation>Open Something</translation>
    </message>
    <message>
      <source>再生できそうなもの (*.*) (*)
PlayList File (*.vrtql) (*.vrtql)</source>
      <translation>Anything playable (*.*) (*)
PlayList File (*.vrtql) (*.vrtql)</translation>
    </message>
    <message>
      <source>カーソル左右時の移動量</source>
      <translation>Step of the Left and Right keys</translation>
    </message>
    <message>
      <source>秒/フレーム 0以上の整数値</source>
      <translation>Seconds, a whole number of 0 or more</translation>
    </message>
    <message>
      <source>'%1' は有効な整数値ではありません (0〜86400)</source>
      <translation>'%1' is not a valid whole number (0 to 86400)</translation>
    </message>
    <message>
      <source>Space	再生 / 一時停止
← →	移動量(カーソルキー移動量)だけ戻る / 進む
Ctrl+← →	60秒戻る / 進む
F, Alt+Enter	全画面の切り替え
Esc	全画面を終わる
1 2 3	x1 / x2 / x0.5
4 5 6	画面1/16 / 画面1/4 / 画面1/2
[ ]	速度を下げる / 上げる
9 0	音量を下げる / 上げる
M	消音の切り替え
, .	1コマ戻る / 進む
Page Up / Page Down	プレイリストの前 / 次のファイル
画面上のホイール	音量
画面のダブルクリック	全画面の切り替え
Ctrl+O / Ctrl+U	開く / ファイル以外のものを開く
Ctrl+P / Ctrl+Z	プレイリスト / 拡大鏡
Ctrl+T / Ctrl+H / Ctrl+C	常に最前面 / コントロール非表示 / 詳細のコピー</source>
      <translation>Space	play / pause
← →	back / forward by the step (Step of the Left and Right keys)
Ctrl+← →	back / forward 60 s
F, Alt+Enter	full screen on / off
Esc	leave full screen
1 2 3	x1 / x2 / x0.5
4 5 6	1/16 / 1/4 / 1/2 of the screen
[ ]	slower / faster
9 0	quieter / louder
M	mute on / off
, .	one picture back / forward
Page Up / Page Down	previous / next playlist entry
wheel over the picture	volume
double-click on the picture	full screen on / off
Ctrl+O / Ctrl+U	open a file / open a location
Ctrl+P / Ctrl+Z	playlist / magnifier
Ctrl+T / Ctrl+H / Ctrl+C	always on top / hide the controls / copy the details</translation>
    </message>
    <message>
      <source>ファイル(&amp;F)</source>
      <translation>&amp;File</translation>
    </message>
    <message>
      <source>開く(&amp;O)</source>
      <translation>&amp;Open...</translation>
    </message>
    <message>
      <source>閉じる(&amp;C)</source>
      <translation>&amp;Close</translation>
    </message>
    <message>
      <source>終了(&amp;X)</source>
      <translation>E&amp;xit</translation>
    </message>
    <message>
      <source>表示(&amp;V)</source>
      <translation>&amp;View</translation>
    </message>
    <message>
      <source>常に最前面に表示(&amp;T)</source>
      <translation>Always on &amp;Top</translation>
    </message>
    <message>
      <source>コントロール非表示(&amp;H)</source>
      <translation>&amp;Hide Controls</translation>
    </message>
    <message>
      <source>プレイリスト(&amp;P)</source>
      <translation>&amp;Playlist</translation>
    </message>
    <message>
      <source>半透明</source>
      <translation>Translucency</translation>
    </message>
    <message>
      <source>オフ</source>
      <translation>Off</translation>
    </message>
    <message>
      <source>メインウインドウも半透明</source>
      <translation>Main Window Too</translation>
    </message>
    <message>
      <source>ヒント設定</source>
      <translation>Hints</translation>
    </message>
    <message>
      <source>表示する</source>
      <translation>Show</translation>
    </message>
    <message>
      <source>通常表示ヒント</source>
      <translation>Normal Hints</translation>
    </message>
    <message>
      <source>文字色</source>
      <translation>Text Colour...</translation>
    </message>
    <message>
      <source>背景色</source>
      <translation>Background Colour...</translation>
    </message>
    <message>
      <source>半透明ヒント</source>
      <translation>Translucent Hints</translation>
    </message>
    <message>
      <source>縁取り色</source>
      <translation>Outline Colour...</translation>
    </message>
    <message>
      <source>詳細のコピー(&amp;C)</source>
      <translation>&amp;Copy Details</translation>
    </message>
    <message>
      <source>オプション(&amp;O)</source>
      <translation>&amp;Options</translation>
    </message>
    <message>
      <source>レジューム(&amp;R)</source>
      <translation>&amp;Resume</translation>
    </message>
    <message>
      <source>拡張子自動リネーム(&amp;E)</source>
      <translation>Correct File &amp;Extensions</translation>
    </message>
    <message>
      <source>多重起動を許可する(&amp;T)</source>
      <translation>Allow Several Ins&amp;tances</translation>
    </message>
    <message>
      <source>再生前に読取専用属性を付加する(&amp;A)</source>
      <translation>Make Files Read-Only Before Pl&amp;aying</translation>
    </message>
    <message>
      <source>ヘルプ(&amp;H)</source>
      <translation>&amp;Help</translation>
    </message>
    <message>
      <source>バージョン情報(&amp;A)</source>
      <translation>&amp;About</translation>
    </message>
    <message>
      <source>ファイル以外のものを開く(&amp;U)</source>
      <translation>Open Location (&amp;URL)...</translation>
    </message>
    <message>
      <source>プロパティ(&amp;P)</source>
      <translation>&amp;Properties</translation>
    </message>
    <message>
      <source>拡大鏡(&amp;Z)</source>
      <translation>Magnifier (&amp;Z)</translation>
    </message>
    <message>
      <source>タスクトレイアイコンを使用しない(&amp;I)</source>
      <translation>No Tray &amp;Icon</translation>
    </message>
    <message>
      <source>タスクトレイのバルーンヘルプを使用しない(&amp;B)</source>
      <translation>No Tray &amp;Balloons</translation>
    </message>
    <message>
      <source>実行中はスクリーンセーバー停止(&amp;V)</source>
      <translation>Keep the Screen Sa&amp;ver Off While Running</translation>
    </message>
    <message>
      <source>カーソルキー移動量(&amp;C)</source>
      <translation>Step of the &amp;Cursor Keys...</translation>
    </message>
    <message>
      <source>ハードウェアデコード(&amp;G)</source>
      <translation>Hardware Decoding (&amp;GPU)</translation>
    </message>
    <message>
      <source>画面にメッセージを表示(&amp;D)</source>
      <translation>On-Screen &amp;Display</translation>
    </message>
    <message>
      <source>関連付け(&amp;X)</source>
      <translation>File Associations (&amp;X)...</translation>
    </message>
    <message>
      <source>Readme.txt参照(&amp;R)</source>
      <translation>&amp;Readme.txt</translation>
    </message>
    <message>
      <source>History.txt参照(&amp;H)</source>
      <translation>&amp;History.txt</translation>
    </message>
    <message>
      <source>Format.txt参照(&amp;F)</source>
      <translation>&amp;Format.txt</translation>
    </message>
    <message>
      <source>キー操作(&amp;K)</source>
      <translation>&amp;Keys</translation>
    </message>
    <message>
      <source>キー操作</source>
      <translation>Keys</translation>
    </message>
    <message>
      <source>表示/非表示</source>
      <translation>Show/Hide</translation>
    </message>
    <message>
      <source>プレイリスト</source>
      <translation>Playlist</translation>
    </message>
    <message>
      <source>次のファイル</source>
      <translation>Next File</translation>
    </message>
    <message>
      <source>前のファイル</source>
      <translation>Previous File</translation>
    </message>
    <message>
      <source>ランダム</source>
      <translation>Random</translation>
    </message>
    <message>
      <source>終了</source>
      <translation>Exit</translation>
    </message>
    <message>
      <source>関連付け</source>
      <translation>File Associations</translation>
    </message>
    <message>
      <source>追加</source>
      <translation>Add</translation>
    </message>
    <message>
      <source>登録</source>
      <translation>Associate</translation>
    </message>
    <message>
      <source>元に戻す</source>
      <translation>Restore</translation>
    </message>
    <message>
      <source>全て選択</source>
      <translation>Select All</translation>
    </message>
    <message>
      <source>全て解除</source>
      <translation>Select None</translation>
    </message>
    <message>
      <source>選択を纏めて関連付けを実行します。よろしいですか?</source>
      <translation>Associate all the selected types with Vortaq?</translation>
    </message>
    <message>
      <source>関連付けしました。</source>
      <translation>The associations are made.</translation>
    </message>
    <message>
      <source>Vortaqで関連付けたものを元に戻します。宜しいですか?</source>
      <translation>Give back the associations that Vortaq took?</translation>
    </message>
    <message>
      <source>元に戻しました。</source>
      <translation>The associations are restored.</translation>
    </message>
    <message>
      <source>mp3infpの読み込み</source>
      <translation>Loading mp3infp</translation>
    </message>
    <message>
      <source>libvrtqtags.soが見つかりません
mp3infpをインストールするかlibvrtqtags.soをVortaqと同じフォルダに置いて下さい</source>
      <translation>libvrtqtags.so was not found
Install mp3infp or put libvrtqtags.so in Vortaq's folder</translation>
    </message>
    <message>
      <source>mp3infp v2.53以上が必要です
最新版にバージョンアップして下さい</source>
      <translation>mp3infp v2.53 or later is needed
Please update to the newest version</translation>
    </message>
    <message>
      <source>Skypeとの通信ができませんでした
Skypeで許可を出していない場合は出してください
(Vortaqの再起動が必要です)</source>
      <translation>Vortaq could not talk to Skype
Allow it in Skype if you have not
(Vortaq must be restarted)</translation>
    </message>
    <message>
      <source>Skype曲名送信</source>
      <translation>Sending titles to Skype</translation>
    </message>
    <message>
      <source>MirandaIMのWATrackに反応させる(&amp;W)</source>
      <translation>Tell MirandaIM's &amp;WATrack</translation>
    </message>
    <message>
      <source>MSN Messengerに反応させる(&amp;N)</source>
      <translation>Tell MSN Messe&amp;nger</translation>
    </message>
    <message>
      <source>Skypeに反応させる(&amp;S)</source>
      <translation>Tell &amp;Skype</translation>
    </message>
    <message>
      <source>関連付けの設定ファイルを書き込めませんでした。</source>
      <translation>The association settings could not be written.</translation>
    </message>
    <message>
      <source>ファイルが見つかりません</source>
      <translation>File not found</translation>
    </message>
    <message>
      <source>フォルダです</source>
      <translation>It is a folder</translation>
    </message>
    <message>
      <source>アクセス権がありません</source>
      <translation>Permission denied</translation>
    </message>
    <message>
      <source>同じ名前のファイルが既にあります</source>
      <translation>A file of that name already exists</translation>
    </message>
    <message>
      <source>書き込みできない場所です</source>
      <translation>The place cannot be written to</translation>
    </message>
    <message>
      <source>名前が長すぎます</source>
      <translation>The name is too long</translation>
    </message>
    <message>
      <source>別のドライブへは名前の変更で移せません</source>
      <translation>A rename cannot move it to another drive</translation>
    </message>
    <message>
      <source>使用中です</source>
      <translation>It is in use</translation>
    </message>
    <message>
      <source>パス: %1
サイズ: %2 バイト
作成日時: %3
更新日時: %4
アクセス日時: %5
アクセス権: %6 (%7:%8)

%9</source>
      <translation>Path: %1
Size: %2 bytes
Created: %3
Modified: %4
Accessed: %5
Permissions: %6 (%7:%8)

%9</translation>
    </message>
    <message>
      <source>プロパティ</source>
      <translation>Properties</translation>
    </message>
    <message>
      <source>%1: ファイルがありません</source>
      <translation>%1: the file is missing</translation>
    </message>
    <message>
      <source>%1: 元と先が同じです</source>
      <translation>%1: source and target are the same</translation>
    </message>
    <message>
      <source>%1: 移動元を削除できませんでした</source>
      <translation>%1: the source could not be removed after the move</translation>
    </message>
    <message>
      <source>▶</source>
      <translation>▶</translation>
    </message>
    <message>
      <source>■</source>
      <translation>■</translation>
    </message>
    <message>
      <source>再生 / 一時停止 (Space)</source>
      <translation>Play / pause (Space)</translation>
    </message>
    <message>
      <source>停止</source>
      <translation>Stop</translation>
    </message>
    <message>
      <source>再生位置</source>
      <translation>Position</translation>
    </message>
    <message>
      <source>❚❚</source>
      <translation>❚❚</translation>
    </message>
    <message>
      <source>詳細解析中...(ESCで中止)</source>
      <translation>Analysing... (Esc stops)</translation>
    </message>
    <message>
      <source>詳細解析中(ファイル種別判定)の例外:</source>
      <translation>Exception while analysing (detecting the format):</translation>
    </message>
    <message>
      <source>詳細解析中(解析,詳細組立)の例外:</source>
      <translation>Exception while analysing (analysis, details):</translation>
    </message>
    <message>
      <source>%1 に書き込めませんでした</source>
      <translation>%1 could not be written</translation>
    </message>
    <message>
      <source>*.vrtqlの書込時エラー</source>
      <translation>Error writing *.vrtql</translation>
    </message>
    <message>
      <source>*.plsの書込時エラー</source>
      <translation>Error writing *.pls</translation>
    </message>
    <message>
      <source>*.lst,*.bslの書込時エラー</source>
      <translation>Error writing *.lst,*.bsl</translation>
    </message>
    <message>
      <source>*.zplの書込時エラー</source>
      <translation>Error writing *.zpl</translation>
    </message>
    <message>
      <source>*.m3uの書込時エラー</source>
      <translation>Error writing *.m3u</translation>
    </message>
    <message>
      <source>*.m3u8の書込時エラー</source>
      <translation>Error writing *.m3u8</translation>
    </message>
    <message>
      <source>%1: リストファイルが大きすぎます</source>
      <translation>%1: the list file is too large</translation>
    </message>
    <message>
      <source>ファイル名</source>
      <translation>File name</translation>
    </message>
    <message>
      <source>詳細</source>
      <translation>Details</translation>
    </message>
    <message>
      <source>サイズ</source>
      <translation>Size</translation>
    </message>
    <message>
      <source>フルパス</source>
      <translation>Full path</translation>
    </message>
    <message>
      <source>前の曲へ戻ります</source>
      <translation>Back to the previous file</translation>
    </message>
    <message>
      <source>巻戻します</source>
      <translation>Rewind</translation>
    </message>
    <message>
      <source>再生します</source>
      <translation>Play</translation>
    </message>
    <message>
      <source>停止します</source>
      <translation>Stop</translation>
    </message>
    <message>
      <source>早送りします</source>
      <translation>Fast forward</translation>
    </message>
    <message>
      <source>次の曲へ進みます</source>
      <translation>On to the next file</translation>
    </message>
    <message>
      <source>ランダムで曲を選択します</source>
      <translation>Choose a file at random</translation>
    </message>
    <message>
      <source>登録ファイル数</source>
      <translation>Files in the list</translation>
    </message>
    <message>
      <source>選択中の番号</source>
      <translation>Number of the selected entry</translation>
    </message>
    <message>
      <source>再検査中... %1/%2 (ESCで中止)</source>
      <translation>Checking again... %1/%2 (Esc stops)</translation>
    </message>
    <message>
      <source>フォルダを開く(&amp;F)</source>
      <translation>Open &amp;Folder...</translation>
    </message>
    <message>
      <source>リストの保存(&amp;S)</source>
      <translation>&amp;Save List...</translation>
    </message>
    <message>
      <source>選択範囲のリスト保存(&amp;E)</source>
      <translation>Save S&amp;election...</translation>
    </message>
    <message>
      <source>選択ファイルのコピー(&amp;C)</source>
      <translation>&amp;Copy Selected Files...</translation>
    </message>
    <message>
      <source>選択ファイルを移動(&amp;M)</source>
      <translation>&amp;Move Selected Files...</translation>
    </message>
    <message>
      <source>選択ファイルを削除(&amp;D)</source>
      <translation>&amp;Delete Selected Files</translation>
    </message>
    <message>
      <source>閉じる(&amp;X)</source>
      <translation>Close (&amp;X)</translation>
    </message>
    <message>
      <source>リスト編集(&amp;L)</source>
      <translation>&amp;List</translation>
    </message>
    <message>
      <source>一つ上へ(&amp;U)</source>
      <translation>&amp;Up</translation>
    </message>
    <message>
      <source>一つ下へ(&amp;N)</source>
      <translation>Dow&amp;n</translation>
    </message>
    <message>
      <source>先頭へ(&amp;T)</source>
      <translation>To the &amp;Top</translation>
    </message>
    <message>
      <source>最下段へ(&amp;B)</source>
      <translation>To the &amp;Bottom</translation>
    </message>
    <message>
      <source>削除(&amp;D)</source>
      <translation>&amp;Delete</translation>
    </message>
    <message>
      <source>クリア(&amp;C)</source>
      <translation>&amp;Clear</translation>
    </message>
    <message>
      <source>シャッフル(&amp;S)</source>
      <translation>&amp;Shuffle</translation>
    </message>
    <message>
      <source>再検査(&amp;X)</source>
      <translation>Check Again (&amp;X)</translation>
    </message>
    <message>
      <source>全ファイル再検査(&amp;K)</source>
      <translation>Chec&amp;k All Again</translation>
    </message>
    <message>
      <source>詳細のコピー(&amp;P)</source>
      <translation>Co&amp;py Details</translation>
    </message>
    <message>
      <source>リネーム(&amp;F)</source>
      <translation>Rename (&amp;F)...</translation>
    </message>
    <message>
      <source>詳細付リネーム(&amp;R)</source>
      <translation>&amp;Rename with Details</translation>
    </message>
    <message>
      <source>全て選択(&amp;A)</source>
      <translation>Select &amp;All</translation>
    </message>
    <message>
      <source>選択の切り替え(&amp;I)</source>
      <translation>&amp;Invert Selection</translation>
    </message>
    <message>
      <source>検索(&amp;S)</source>
      <translation>&amp;Search</translation>
    </message>
    <message>
      <source>検索(&amp;F)</source>
      <translation>&amp;Find...</translation>
    </message>
    <message>
      <source>次の候補(&amp;N)</source>
      <translation>Find &amp;Next</translation>
    </message>
    <message>
      <source>前の候補(&amp;P)</source>
      <translation>Find &amp;Previous</translation>
    </message>
    <message>
      <source>演奏(&amp;P)</source>
      <translation>&amp;Play</translation>
    </message>
    <message>
      <source>再生/一時停止(&amp;P)</source>
      <translation>&amp;Play/Pause</translation>
    </message>
    <message>
      <source>停止(&amp;S)</source>
      <translation>&amp;Stop</translation>
    </message>
    <message>
      <source>早送り(&amp;F)</source>
      <translation>&amp;Fast Forward</translation>
    </message>
    <message>
      <source>巻戻し(&amp;R)</source>
      <translation>&amp;Rewind</translation>
    </message>
    <message>
      <source>次のファイル(&amp;N)</source>
      <translation>&amp;Next File</translation>
    </message>
    <message>
      <source>前のファイル(&amp;B)</source>
      <translation>Previous File (&amp;B)</translation>
    </message>
    <message>
      <source>ランダム(&amp;D)</source>
      <translation>Ran&amp;dom</translation>
    </message>
    <message>
      <source>動作(&amp;O)</source>
      <translation>&amp;Options</translation>
    </message>
    <message>
      <source>リスト順に再生(&amp;L)</source>
      <translation>Play in &amp;List Order</translation>
    </message>
    <message>
      <source>ランダム再生(&amp;A)</source>
      <translation>Play &amp;At Random</translation>
    </message>
    <message>
      <source>同じファイルは複数登録をしない(&amp;D)</source>
      <translation>No &amp;Duplicate Entries</translation>
    </message>
    <message>
      <source>フォルダ読込時にサブフォルダも検索(&amp;S)</source>
      <translation>Include &amp;Subfolders</translation>
    </message>
    <message>
      <source>表示フォント(&amp;F)</source>
      <translation>&amp;Font...</translation>
    </message>
    <message>
      <source>現在のリストをクリアします。よろしいですか?</source>
      <translation>Clear the current list?</translation>
    </message>
    <message>
      <source>シャッフルの取り消しは出来ませんがよろしいですか?</source>
      <translation>A shuffle cannot be undone. Shuffle?</translation>
    </message>
    <message>
      <source>検索</source>
      <translation>Find</translation>
    </message>
    <message>
      <source>ファイル名(部分一致)</source>
      <translation>File name (part of it)</translation>
    </message>
    <message>
      <source>対象が見つかりませんでした</source>
      <translation>Nothing was found</translation>
    </message>
    <message>
      <source>ファイルを開く</source>
      <translation>Open Files</translation>
    </message>
    <message>
      <source>開けそうなの全部 (*.*) (*)</source>
      <translation>Everything that might open (*.*) (*)</translation>
    </message>
    <message>
      <source>読み込むフォルダを選択</source>
      <translation>Choose the folder to add</translation>
    </message>
    <message>
      <source>名前を付けて保存</source>
      <translation>Save As</translation>
    </message>
    <message>
      <source>現在解析中のファイルを最後に解析を中止します。よろしいですか?</source>
      <translation>Stop the analysis after the file being analysed now?</translation>
    </message>
    <message>
      <source>ファイル名の変更</source>
      <translation>Rename</translation>
    </message>
    <message>
      <source>使えない名前です</source>
      <translation>The name cannot be used</translation>
    </message>
    <message>
      <source>ファイル名の変更に失敗しました
(%1)</source>
      <translation>The file could not be renamed
(%1)</translation>
    </message>
    <message>
      <source>選択してあるファイルを削除します。宜しいですか?</source>
      <translation>Delete the selected files?</translation>
    </message>
    <message>
      <source>%1
はごみ箱に移動できません。完全に削除しますか?</source>
      <translation>%1
cannot be moved to the trash. Delete it for good?</translation>
    </message>
    <message>
      <source>
を削除できませんでした</source>
      <translation>
could not be deleted</translation>
    </message>
    <message>
      <source>ファイル削除中のエラー</source>
      <translation>Error while deleting files</translation>
    </message>
    <message>
      <source>移動先のフォルダを選択</source>
      <translation>Choose the folder to move to</translation>
    </message>
    <message>
      <source>コピー先のフォルダを選択</source>
      <translation>Choose the folder to copy to</translation>
    </message>
    <message>
      <source>移動中...</source>
      <translation>Moving...</translation>
    </message>
    <message>
      <source>コピー中...</source>
      <translation>Copying...</translation>
    </message>
    <message>
      <source>%1 / %2 MB, %3 / %4 ファイル</source>
      <translation>%1 / %2 MB, %3 / %4 files</translation>
    </message>
    <message>
      <source>%1
は既にあります。上書きしますか?</source>
      <translation>%1
already exists. Replace it?</translation>
    </message>
    <message>
      <source>上書き</source>
      <translation>Replace</translation>
    </message>
    <message>
      <source>スキップ</source>
      <translation>Skip</translation>
    </message>
    <message>
      <source>以降のすべてに適用</source>
      <translation>Do the same for the rest</translation>
    </message>
    <message>
      <source>ファイル移動中のエラー</source>
      <translation>Error while moving files</translation>
    </message>
    <message>
      <source>ファイルコピー中のエラー</source>
      <translation>Error while copying files</translation>
    </message>
  </context>
</TS>
