#include "tray/tray_texts.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tray {
namespace {

constexpr std::size_t kLocaleCount = 9;

// Column order of the table; column 0 is the fallback.
constexpr std::array<std::string_view, kLocaleCount> kLocales = {"en", "zh", "ja", "vi", "id",
                                                                 "fr", "es", "uz", "ru"};

struct Entry {
  std::string_view key;
  std::array<std::string_view, kLocaleCount> texts;
};

// UTF-8, byte for byte: the Uzbek o‘ is U+2018 and its suffix quote U+2019, the Chinese and
// Japanese idle texts use full-width parentheses, accented letters are precomposed.
constexpr std::array<Entry, 15> kTexts = {{
    {"open",
     {"Open main UI", "打开主界面", "メイン画面を開く", "Mở giao diện chính", "Buka antarmuka utama",
      "Ouvrir l'interface", "Abrir la interfaz", "Asosiy oynani ochish", "Открыть главное окно"}},
    {"start", {"Start", "开始", "開始", "Bắt đầu", "Mulai", "Démarrer", "Iniciar", "Boshlash", "Начать"}},
    {"stop", {"Stop", "停止", "停止", "Dừng", "Hentikan", "Arrêter", "Detener", "To‘xtatish", "Остановить"}},
    {"version",
     {"Version", "版本", "バージョン", "Phiên bản", "Versi", "Version", "Versión", "Versiya", "Версия"}},
    {"quit",
     {"Quit VemtoTracking", "退出 VemtoTracking", "VemtoTracking を終了", "Thoát VemtoTracking",
      "Keluar dari VemtoTracking", "Quitter VemtoTracking", "Salir de VemtoTracking",
      "VemtoTracking’dan chiqish", "Выйти из VemtoTracking"}},
    {"startTask",
     {"Start a task", "开始任务", "タスクを開始", "Bắt đầu một việc", "Mulai tugas", "Démarrer une tâche",
      "Iniciar una tarea", "Vazifani boshlash", "Начать задачу"}},
    {"stopTimer",
     {"Stop timer", "停止计时", "タイマーを停止", "Dừng bộ đếm", "Hentikan timer", "Arrêter le minuteur",
      "Detener el temporizador", "Taymerni to‘xtatish", "Остановить таймер"}},
    {"tip_tracking",
     {"tracking", "正在跟踪", "トラッキング中", "đang theo dõi", "melacak", "suivi en cours",
      "en seguimiento", "kuzatuv faol", "идёт учёт"}},
    {"tip_idle",
     {"idle (not counting)", "空闲（未计数）", "アイドル（カウントなし）", "không hoạt động (không tính)",
      "diam (tidak menghitung)", "inactif (pas de comptage)", "inactivo (sin contar)",
      "faollik yo‘q (vaqt hisoblanmaydi)", "простой (время не учитывается)"}},
    {"tip_task_idle",
     {"no recent input", "近期无输入", "最近の入力なし", "không có thao tác gần đây", "tidak ada input baru",
      "aucune saisie récente", "sin actividad reciente", "yaqinda kiritish bo‘lmadi",
      "нет недавних действий"}},
    {"tip_paused",
     {"paused", "已暂停", "一時停止中", "đã tạm dừng", "dijeda", "en pause", "en pausa",
      "vaqtincha to‘xtatilgan", "на паузе"}},
    {"tip_stopped",
     {"timer stopped", "计时器已停止", "タイマー停止中", "bộ đếm giờ đã dừng", "timer berhenti",
      "minuteur arrêté", "temporizador detenido", "taymer to‘xtagan", "таймер остановлен"}},
    {"tip_no_room",
     {"recording stopped: the disk is full", "记录已停止：磁盘已满", "記録停止中：ディスクがいっぱいです",
      "đã dừng ghi: ổ đĩa đầy", "perekaman berhenti: disk penuh", "enregistrement arrêté : disque plein",
      "registro detenido: el disco está lleno", "yozish to‘xtatildi: disk to‘lgan",
      "запись остановлена: диск заполнен"}},
    {"tip_held",
     {"recording held: the disk is full, free up %size%", "记录已暂存：磁盘已满，请释放 %size%",
      "記録を保留中：ディスクがいっぱいです。%size% を空けてください",
      "đang giữ bản ghi: ổ đĩa đầy, hãy giải phóng %size%", "perekaman ditahan: disk penuh, kosongkan %size%",
      "enregistrement en attente : disque plein, libérez %size%",
      "registro en espera: el disco está lleno, libera %size%",
      "yozuv kutishda: disk to‘lgan, %size% joy bo‘shating",
      "запись удерживается: диск заполнен, освободите %size%"}},
    {"tip_no_storage",
     {"recording stopped: local storage unavailable", "记录已停止：本地存储不可用",
      "記録停止中：ローカル保存領域を利用できません", "đã dừng ghi: bộ nhớ trên máy không dùng được",
      "perekaman berhenti: penyimpanan lokal tidak tersedia",
      "enregistrement arrêté : stockage local indisponible",
      "registro detenido: almacenamiento local no disponible",
      "yozish to‘xtatildi: mahalliy ombor mavjud emas",
      "запись остановлена: локальное хранилище недоступно"}},
}};

std::size_t column_of(std::string_view locale) {
  const auto found = std::find(kLocales.begin(), kLocales.end(), locale);
  return found == kLocales.end() ? 0 : static_cast<std::size_t>(found - kLocales.begin());
}

}  // namespace

std::string tr(std::string_view locale, std::string_view key) {
  const auto entry = std::find_if(kTexts.begin(), kTexts.end(),
                                  [key](const Entry& candidate) { return candidate.key == key; });
  if (entry == kTexts.end()) return std::string(key);
  return std::string(entry->texts[column_of(locale)]);
}

}  // namespace tray
