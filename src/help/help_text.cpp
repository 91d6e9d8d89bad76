/*
 * Holds the help manual as fixed tables and joins their lines into texts, each line ended by CR
 * LF. A topic is a range of line numbers in one shared table, with a list of the lines that an
 * empty line follows; an addition has its own array of lines and names the topic it stands beside.
 * The functions at the end check the index before they touch a table, so an unknown topic or
 * addition gives an empty text or 0.
 */
#include "help/help_text.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace qv {
namespace {

// The number is the line's identity, not its index in the table: 34 is followed directly by 48, so
// lines must be found by comparing numbers.
struct help_line {
    int number;
    std::u16string_view text;
};

// Numbers 35 to 47 carry no line; no topic reaches them.
constexpr help_line help_lines[] = {
    {1, u"*メールの書き方"},
    {2, u"　　1).「Common」メニューで「タイトル」「自分の名前」「相手のID」"},
    {3, u"　　　を入力します。"},
    {4, u"　　2).メールの本文を書きます。"},
    {5, u"　　3).保存します。"},
    {6, u"　　簡単！簡単！"},
    {7, u"*Fileメニュー"},
    {8, u"　　1).「New Male」…"},
    {9, u"　　　　新しいメールを書きます。"},
    {10, u"　　2).「Open」…"},
    {11, u"　　　　保存してあるメールを読み込んで編集します。"},
    {12, u"　　3).「Over Write」…"},
    {13, u"　　　　上書き保存します。"},
    {14, u"　　4).「Save」…"},
    {15, u"　　　　名前を付けて保存します。"},
    {16, u"　　5).「Quit」…"},
    {17, u"　　　　Quondelvaneを終了します。"},
    {18, u"*Editメニュー"},
    {19, u"　　1).「Cut」(Ctrl+X)…"},
    {20, u"　　　　選択範囲をクリップボードへ切り取ります。"},
    {21, u"　　2).「Copy」(Ctrl+C)…"},
    {22, u"　　　　選択範囲をクリップボードへコピーします。"},
    {23, u"　　3).「Paste」(CTrl+V)…"},
    {24, u"　　　　クリップボードの内容を貼り付けます。"},
    {25, u"　　4).「Width」…"},
    {26, u"　　　　「Option」で設定した一行の長さに整形します。"},
    {27, u"　　5).「Centering」…"},
    {28, u"　　　　いわゆるｾﾝﾀﾘﾝｸﾞを行います。（多少いい加減）"},
    {29, u"*Commonメニュー"},
    {30, u"　　メールのタイトル，自分の名前，相手のIDを設定します。"},
    {31, u"　　これらを設定しないと、オートパイロットで送信できません。"},
    {32, u"　　よく使う相手のIDは「Sign Up」ボタンで登録できます。"},
    {33, u"*Optionメニュー"},
    {34, u"　　定型文字，カスタマイズ，フォント，色の設定ができます。"},
    {48, u"*?メニュー"},
    {49, u"　　1).「Help」…"},
    {50, u"　　　　これです……………"},
    {51, u"　　2).「Version」…"},
    {52, u"　　　　バージョン情報です。"},
    {53, u"　　　　凝ってみたんで是非見て下さい。"},
    {54, u"　　1).「String」…"},
    {55, u"　　　　よく使う定型文字列を登録します。"},
    {56, u"　　　　メールでのヘッダー，フッターに使用すると便利です。"},
    {57, u"　　　　「Paste」ボタンで本文に挿入できます。"},
    {58, u"　　　　「Sign Up」ボタンで登録できます。"},
    {59, u"　　　　「Delete」ボタンで登録したものを削除できます。"},
    {60, u"　　　　以下の定型文字があります。"},
    {61, u"　　　　　　「%Y」…西暦，「%M」…月，「%D」…日"},
    {62, u"　　　　　　「%H」…時間，「%F」…分"},
    {63, u"　　2).「Customize」…"},
    {64, u"　　　　整形するときの一行幅やデータフォルダ，フッターの設定をします。"},
    {65, u"　　　　フッター…「/POST」　オートパイロット時、普通はこれです。"},
    {66, u"　　　　　　　　　　「/E」　　　メール送信の確認を自分で入力する場合です。"},
    {67, u"　　　　　　　　　　「none」　　なにもつけません。"},
    {68, u"　　3).「Font」…"},
    {69, u"　　　　フォント，大きさ，色の変更ができます。"},
    {70, u"　　4).「Color」…"},
    {71, u"　　　　フォントの色，背景色を変更できます。"},
};

struct help_topic_entry {
    std::u16string_view link_caption;
    int first_line;
    int last_line;
    std::array<int, 5> empty_line_after;  // unused places hold 0, which is no line
};

// Index 0 is no topic.
constexpr std::array<help_topic_entry, help_topic_count + 1> help_topics = {{
    {u"", 0, -1, {}},
    {u"メールの作成方法", 1, 6, {1, 3, 4, 5}},
    {u"Fileメニュー", 7, 17, {7, 9, 11, 13, 15}},
    {u"Editメニュー", 18, 28, {18, 20, 22, 24, 26}},
    {u"Commonメニュー", 29, 32, {29}},
    {u"Optionメニュー", 33, 34, {33}},
    {u"?メニュー", 48, 53, {48, 50}},
    {u"Stringsメニュー", 54, 62, {54}},
    {u"Custmizeメニュー", 63, 67, {63}},
    {u"Fontメニュー", 68, 69, {68}},
    {u"Colorメニュー", 70, 71, {70}},
}};

// Guards the unchecked array index. It also turns away 0, whose entry only fills the place so that
// topic numbers can serve as indexes.
bool is_topic(int16_t help_topic) { return help_topic >= 1 && help_topic <= help_topic_count; }

// The additions' lines in the manual's own style; an empty view is an empty line.
constexpr std::u16string_view edit_addition_lines[] = {
    u"*Editメニュー（この版で追加されたコマンド）",
    u"",
    u"　　6).「Undo」(Ctrl+Z)，「Redo」(Ctrl+Y)…",
    u"　　　　直前の編集を取り消し，やり直します。",
    u"　　7).「Select All」(Ctrl+A)…",
    u"　　　　本文をすべて選択します。",
    u"　　8).「Find」(Ctrl+F)，「Replace」(Ctrl+H)…",
    u"　　　　文字列を探し，置き換えます。全角と半角なども同じとみなせます。",
    u"　　9).「Find Next」(F3)，「Find Previous」(Shift+F3)…",
    u"　　　　同じ文字列の次，前を探します。",
    u"　　10).「Make Common」…",
    u"　　　　機種依存文字と半角カナを，どこでも読める文字に直します。",
    u"　　　　（①→(1)，ｶﾞ→ガ）選択範囲があればそこだけを直します。",
    u"　　11).「Make Common with Letters and Digits」…",
    u"　　　　全角の英数字も半角にします。",
};

// The item numbers carry on from the manual's own: its Option items end at 4) and its Edit items
// at 5), so the additions begin at 5) here and at 6) above.
constexpr std::u16string_view option_addition_lines[] = {
    u"*Optionメニュー（この版で追加された設定）",
    u"",
    u"　　5).「Width Guide」…",
    u"　　　　一行の長さに線を引き，「Width」で動く所に色を付けます。",
    u"　　6).「Line-Break Rules」…",
    u"　　　　「Width」で「。」や「」」が行頭に来ないように改行します。",
    u"　　7).「Splash at Start」…",
    u"　　　　起動時のスプラッシュを表示します。",
    u"　　8).「Mark Machine-Dependent Characters」…",
    u"　　　　機種依存文字と半角カナを青い枠で示し，その数を表示します。",
    u"　　　　「Edit」の「Make Common」で直せます。",
    u"　　どの設定も，選んだ状態が次の起動にも残ります。",
};

// The span refers to one of the arrays above and takes its length from it, so a line added there
// needs no other change. The arrays are static, so the span stays valid for the whole run.
struct help_addition_entry {
    int16_t beside;
    std::u16string_view link_caption;
    std::span<const std::u16string_view> lines;
};

// Index 0 is no addition.
constexpr std::array<help_addition_entry, help_addition_count + 1> help_additions = {{
    {0, u"", {}},
    {3, u"追加されたコマンド", edit_addition_lines},
    {5, u"追加された設定", option_addition_lines},
}};

// The table is sized by help_addition_count, so a count raised without a new entry still compiles;
// the extra addition would pass this check with an empty caption, no lines and topic 0.
bool is_addition(int addition) { return addition >= 1 && addition <= help_addition_count; }

}  // namespace

// Gives the number of the topic the addition belongs with, such as 3 for addition 1; 0 is no topic
// and so can stand for an unknown addition.
int16_t help_addition_beside(int addition) { return is_addition(addition) ? help_additions[addition].beside : 0; }

std::u16string help_addition_caption(int addition) {
    if (!is_addition(addition)) return {};
    return std::u16string(help_additions[addition].link_caption);
}

// Empty lines are entries of their own here, unlike in build_help_text: an empty view adds just
// its CR LF.
std::u16string build_addition_text(int addition) {
    std::u16string text;
    if (!is_addition(addition)) return text;
    for (const std::u16string_view line : help_additions[addition].lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

std::u16string help_link_caption(int16_t help_topic) {
    if (!is_topic(help_topic)) return {};
    return std::u16string(help_topics[help_topic].link_caption);
}

std::u16string build_help_text(int16_t help_topic) {
    std::u16string text;
    if (!is_topic(help_topic)) return text;
    const help_topic_entry& topic = help_topics[help_topic];
    for (const help_line& line : help_lines) {
        if (line.number < topic.first_line || line.number > topic.last_line) continue;
        text += line.text;
        text += u"\r\n";
        const auto& after = topic.empty_line_after;
        // Unused places in the list hold 0 and match nothing, because the line numbers start at 1.
        if (std::find(after.begin(), after.end(), line.number) != after.end()) text += u"\r\n";
    }
    return text;
}

}  // namespace qv
