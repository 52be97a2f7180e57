#include "tray/tray_texts.h"

#include <gtest/gtest.h>

using tray::tr;

TEST(TrayTexts, OnlyTheExactTwoLetterCodesLeaveEnglish) {
  const struct {
    const char* locale;
    const char* expected;
  } cases[] = {
      {"en", "Stop"},
      {"zh", "停止"},
      {"ja", "停止"},
      {"vi", "Dừng"},
      {"id", "Hentikan"},
      {"fr", "Arrêter"},
      {"es", "Detener"},
      {"uz", "To‘xtatish"},
      {"ru", "Остановить"},
      // Everything else falls back to English.
      {"", "Stop"},
      {"ZH", "Stop"},
      {"zh-CN", "Stop"},
      {"pt-BR", "Stop"},
      {"de", "Stop"},
      {"z", "Stop"},
      {"zh ", "Stop"},
  };
  for (const auto& c : cases) EXPECT_EQ(tr(c.locale, "stop"), c.expected) << "locale '" << c.locale << "'";
}

TEST(TrayTexts, UnknownKeysComeBackUnchanged) {
  for (const char* key : {"Open", "open ", "STOP", "tip_unknown", ""}) {
    EXPECT_EQ(tr("fr", key), key);
    EXPECT_EQ(tr("en", key), key);
  }
}

TEST(TrayTexts, KeepsTheExactCharactersOfEachLanguage) {
  const struct {
    const char* locale;
    const char* key;
    const char* expected;
  } cases[] = {
      {"en", "open", "Open main UI"},
      {"en", "tip_idle", "idle (not counting)"},
      {"zh", "tip_idle", "空闲\uff08未计数\uff09"},
      {"zh", "quit", "退出 VemtoTracking"},
      {"ja", "quit", "VemtoTracking を終了"},
      {"ja", "tip_idle", "アイドル\uff08カウントなし\uff09"},
      {"vi", "tip_task_idle", "không có thao tác gần đây"},
      {"vi", "stopTimer", "Dừng bộ đếm"},
      {"id", "startTask", "Mulai tugas"},
      {"id", "tip_stopped", "timer berhenti"},
      {"fr", "open", "Ouvrir l'interface"},
      {"fr", "version", "Version"},
      {"es", "version", "Versión"},
      {"es", "tip_paused", "en pausa"},
      {"uz", "quit", "VemtoTracking\u2019dan chiqish"},
      {"uz", "stopTimer", "Taymerni to\u2018xtatish"},
      {"ru", "tip_tracking", "идёт учёт"},
      {"ru", "start", "Начать"},
  };
  for (const auto& c : cases) EXPECT_EQ(tr(c.locale, c.key), c.expected) << c.locale << " " << c.key;
}

TEST(TrayTexts, PrecomposedLettersAreSingleCodePoints) {
  // "é" as U+00E9 (two bytes), not "e" followed by a combining accent (three bytes).
  EXPECT_EQ(tr("fr", "start"), "D\xc3\xa9marrer");
  EXPECT_EQ(tr("vi", "stop"),
            "D\xe1\xbb\xab"
            "ng");
}
